// Configuration files come from customers and other installations: any bytes must load
// without a crash, and loading twice must give the same record.
#include "config/Catalogues.h"
#include "config/ConfigFile.h"
#include "config/Configuration_Class.h"
#include "config/Key_Store.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {
QString scratchFile() {
    static const QString path =
        QDir::temp().filePath(QStringLiteral("fuzz_cfg_%1.cfg").arg(getpid()));
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &line : QString::fromLatin1(bytes).split(QLatin1Char('\n')))
        (void)Key_Store::parseLine(line);

    QFile file(scratchFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();

    for (const bool connected : {false, true}) {
        Configuration_Class first;
        Catalogues catalogues;
        ConfigFile reader(first, catalogues);
        reader.Load_Config(scratchFile(), ConfigFile::LoadScope::ConfigurationAndMap, connected);
        Configuration_Class second = first;
        ConfigFile again(second, catalogues);
        again.Load_Config(scratchFile(), ConfigFile::LoadScope::ConfigurationAndMap, connected);
        if (!(first == second))
            std::abort();
    }
    return 0;
}
