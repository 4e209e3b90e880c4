/*
 * Turns the simulated ECU's settings into its identification reply. The firmware version text is
 * the source of other answers: versionCode makes a number of it, and the cylinders, the feature
 * levels and the default payload length follow from that number. payload writes the fields in a
 * fixed order and then fits the result to identLength.
 */
#include "EcuIdentity.h"

#include "SimParameterTable.h"

namespace {

// Gives exactly width bytes: longer text is cut, shorter text is padded with spaces, so the fields
// behind it keep their offsets.
void appendText(QByteArray &out, const QString &text, int width) {
    QByteArray bytes = text.toLatin1().left(width);
    bytes.append(QByteArray(width - bytes.size(), ' '));
    out.append(bytes);
}

// High byte first, unlike append16: 0x123456 goes out as 12 34 56.
void append24(QByteArray &out, quint32 value) {
    out.append(static_cast<char>((value >> 16) & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

void append16(QByteArray &out, quint16 value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

} // namespace

EcuIdentity EcuIdentity::forModel(int cylinders) {
    EcuIdentity id;
    switch (cylinders) {
    case 4:
        break;
    case 6:
        id.deviceName = QStringLiteral("MirelantLG6");
        id.firmwareVersion = QStringLiteral("6.05");
        break;
    case 8:
        id.deviceName = QStringLiteral("MirelantLG8");
        id.firmwareVersion = QStringLiteral("8.99");
        break;
    default:
        id.deviceName = QStringLiteral("SimGas Unknown");
        break;
    }
    return id;
}

// "4.30" gives 4 * 100 + 30 = 430. The part after the dot is read as a whole number, so "4.5"
// gives 405. Text that is no number gives 0, which cylinders() takes as four.
int EcuIdentity::versionCode() const {
    const int dot = firmwareVersion.indexOf(QLatin1Char('.'));
    bool okMajor = false;
    bool okMinor = false;
    if (dot < 0) {
        const int whole = firmwareVersion.trimmed().toInt(&okMajor);
        return okMajor ? whole : 0;
    }
    const int major = firmwareVersion.left(dot).toInt(&okMajor);
    const int minor = firmwareVersion.mid(dot + 1).toInt(&okMinor);
    return okMajor && okMinor ? major * 100 + minor : 0;
}

bool EcuIdentity::hasFeatureLevel(int level) const {
    return SimParameterTable::hasFeatureLevel(versionCode(), level);
}

int EcuIdentity::cylinders() const {
    const int code = versionCode();
    if (code >= 800)
        return 8;
    if (code >= 600)
        return 6;
    return 4;
}

int EcuIdentity::identLength() const {
    if (identLengthOverride > 0)
        return qMin(identLengthOverride, 255);
    return hasFeatureLevel(20) ? LongIdentLength : ShortIdentLength;
}

QByteArray EcuIdentity::payload(int paramBlockLength, int block2Length) const {
    QByteArray out;
    out.append(static_cast<char>(generation));
    appendText(out, deviceName, 16);
    appendText(out, firmwareDate, 10);
    appendText(out, firmwareVersion, 4);
    append24(out, gasMinutes);
    append24(out, petrolMinutes);
    out.append(static_cast<char>(LiveDataLength));
    out.append(static_cast<char>(qMin(paramBlockLength, 255)));
    out.append('\0');
    out.append(static_cast<char>(accidentCounter));
    out.append('\0');
    for (const quint16 axis : axes)
        append16(out, axis);
    append16(out, requiredVersion);
    out.append(static_cast<char>(qMin(block2Length, 255)));
    // The fields above add up to 69 bytes, so the 68-byte form loses just the last one, the second
    // block's length. A longer override is filled up with zeros.
    const int length = identLength();
    if (out.size() > length)
        out.truncate(length);
    else
        out.append(QByteArray(length - out.size(), '\0'));
    return out;
}
