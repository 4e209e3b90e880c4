#include "config/CarNumberRule.h"

#include "config/CarFileName.h"

#include <QDir>
#include <QFileInfo>

CarNumberRule::Outcome CarNumberRule::apply(const QString &text, const QString &carNum,
                                            const QString &cfgFolder) {
    Outcome out;
    out.text = text.left(CarFileName::MaxCarNumLength);
    out.fileNameKnown = !out.text.isEmpty();
    out.carNumberEdited = out.fileNameKnown;
    // An empty car number leaves the bare extension, as the Load dialog expects.
    out.cfgFileName =
        out.text.isEmpty() ? QStringLiteral(".cfg") : CarFileName::fileNameFor(out.text);
    if (out.text.isEmpty())
        return out;
    if (carNum.toUpper() == out.text.toUpper()) {
        out.state = FileState::Current;
        out.carNumberEdited = false;
        return out;
    }
    out.state = QFileInfo::exists(QDir(cfgFolder).filePath(out.cfgFileName)) ? FileState::Exists
                                                                             : FileState::New;
    return out;
}

QString CarNumberRule::labelKey(FileState state) {
    switch (state) {
    case FileState::Exists:
        return QStringLiteral("Error_ExistWrite");
    case FileState::New:
        return QStringLiteral("Error_NewWrite");
    case FileState::Current:
        return QStringLiteral("Error_CurrentWrite");
    case FileState::Hidden:
        break;
    }
    return {};
}

quint32 CarNumberRule::labelColour(FileState state) {
    switch (state) {
    case FileState::Exists:
        return 0xFF0000;
    case FileState::New:
        return 0x0000FF;
    case FileState::Current:
        return 0x008000;
    case FileState::Hidden:
        break;
    }
    return 0x000000;
}
