/*
 * Derives a file name from a car number by replacing unsuitable characters one for one, and
 * separately tests finished file names. Both paths share the same set of refused characters. Only
 * a reserved device name makes the base longer, by one character.
 */
#include "config/CarFileName.h"

#include <QRegularExpression>

namespace {
bool refused(QChar c) {
    static const QString reserved = QStringLiteral("/\\<>:\"|?*");
    return c.unicode() < 32 || c.unicode() == 127 || reserved.contains(c);
}

// The pattern is anchored at both ends, so "com1" matches but "COM10" does not.
bool isDeviceName(const QString &base) {
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(base).hasMatch();
}
} // namespace

QString CarFileName::safeBaseName(const QString &carNum) {
    QString base = carNum;
    for (QChar &c : base) {
        if (refused(c))
            c = QLatin1Char('_');
    }
    // Each dot of the leading run is replaced: "..\A" is ".._A" after the first loop and "___A"
    // after this one.
    for (qsizetype i = 0; i < base.size() && base.at(i) == QLatin1Char('.'); ++i)
        base[i] = QLatin1Char('_');
    // Works backwards until another character appears, so "AB. " becomes "AB__".
    for (qsizetype i = base.size() - 1;
         i >= 0 && (base.at(i) == QLatin1Char('.') || base.at(i) == QLatin1Char(' ')); --i)
        base[i] = QLatin1Char('_');
    // Windows reserves a device name before any extension too ("CON.x").
    if (isDeviceName(base.section(QLatin1Char('.'), 0, 0)))
        base.prepend(QLatin1Char('_'));
    return base;
}

QString CarFileName::fileNameFor(const QString &carNum) {
    const QString base = safeBaseName(carNum);
    return base.isEmpty() ? QString() : base + QStringLiteral(".cfg");
}

// Refusing a leading dot rules out "." and "..", and also the bare ".cfg" that stands for an empty
// car number.
bool CarFileName::isSafeFileName(const QString &fileName) {
    if (fileName.isEmpty() || fileName.startsWith(QLatin1Char('.')))
        return false;
    for (QChar c : fileName) {
        if (refused(c))
            return false;
    }
    return true;
}
