/*
 * Works out what a save would do while the car number is being edited. The text is cut first, the
 * file name is derived from the cut text, and the state follows from comparing the text with the
 * current car number and then looking on disk. The label's text key and colour depend on that
 * state alone.
 */
#include "config/CarNumberRule.h"

#include "config/CarFileName.h"

#include <QDir>
#include <QFileInfo>

CarNumberRule::Outcome CarNumberRule::apply(const QString &text, const QString &carNum,
                                            const QString &cfgFolder) {
    Outcome out;
    out.text = text.left(CarFileName::MaxCarNumLength);
    out.fileNameKnown = !out.text.isEmpty();
    // Any text counts as an edit at first, and this is withdrawn below when it matches the current
    // car. With "AB12" current, typing "ab12" leaves it false and "AB13" leaves it true.
    out.carNumberEdited = out.fileNameKnown;
    // An empty car number leaves the bare extension, as the Load dialog expects.
    out.cfgFileName =
        out.text.isEmpty() ? QStringLiteral(".cfg") : CarFileName::fileNameFor(out.text);
    out.state = stateFor(out.text, carNum, QDir(cfgFolder).filePath(out.cfgFileName));
    if (out.state == FileState::Current)
        out.carNumberEdited = false;
    return out;
}

CarNumberRule::FileState CarNumberRule::stateFor(const QString &text, const QString &carNum,
                                                 const QString &filePath) {
    if (text.isEmpty())
        return FileState::Hidden;
    // Compared before the disk is consulted, so the current car's number gives Current whether or
    // not its file exists. Letter case is ignored.
    if (carNum.toUpper() == text.toUpper())
        return FileState::Current;
    return QFileInfo::exists(filePath) ? FileState::Exists : FileState::New;
}

QString CarNumberRule::labelKey(FileState state) {
    switch (state) {
    case FileState::Exists:
        return QStringLiteral("Error_ExistWrite");
    case FileState::New:
        return QStringLiteral("Error_NewWrite");
    case FileState::Current:
        return QStringLiteral("Error_CurrentWrite");
    // Hidden has no text of its own and gets the empty key below.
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
