#pragma once

#include <QString>

// Where the tests find the source tree (fixtures) and the build tree (helper programs).
namespace TestPaths {
inline QString sourceDir() { return QStringLiteral(KESTRO_SOURCE_DIR); }
inline QString binaryDir() { return QStringLiteral(KESTRO_BINARY_DIR); }
} // namespace TestPaths
