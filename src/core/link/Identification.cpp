/*
 * Turns an identification reply into the record's fields by reading fixed byte offsets. decode
 * checks the length once, reads the texts, numbers and axes, then the optional tail. The version
 * text becomes a numeric code, which in turn decides the feature levels and the cylinder limit, so
 * the texts have to be decoded before anything that depends on that code. The static helpers keep
 * no state and also serve callers with values of their own.
 */
#include "link/Identification.h"

namespace {

constexpr int GenerationOffset = 2;
constexpr int TextOffset = 3;
constexpr int NameLength = 16;
constexpr int DateLength = 10;
constexpr int VersionLength = 4;
constexpr int WorkGasOffset = 33;
constexpr int WorkPetrolOffset = 36;
constexpr int LiveLengthOffset = 39;
constexpr int ParamLengthOffset = 40;
constexpr int AccidentOffset = 42;
constexpr int AxesOffset = 44;
constexpr int RequiredVersionOffset = 68;
constexpr int SecondBlockOffset = 70;
constexpr int SecondBlockFeatureLevel = 20;

int byteAt(const QByteArray &frame, int offset) {
    return quint8(frame.at(offset));
}

// Low byte first, unlike the 24-bit counters: bytes 46 and 1 give 46 + 256 = 302.
int dec16(const QByteArray &frame, int offset) {
    return byteAt(frame, offset) + 256 * byteAt(frame, offset + 1);
}

int msbFirst24(const QByteArray &frame, int offset) {
    return (byteAt(frame, offset) << 16) | (byteAt(frame, offset + 1) << 8) |
           byteAt(frame, offset + 2);
}

// Trims control characters and blanks at both ends, as the ECU pads its texts.
QString trimmedText(const QByteArray &bytes) {
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    // The unsigned cast keeps Latin-1 letters above 127 from counting as negative and being
    // trimmed where char is signed. A field of nothing but padding ends up empty.
    while (begin < end && quint8(bytes.at(begin)) <= ' ')
        ++begin;
    while (end > begin && quint8(bytes.at(end - 1)) <= ' ')
        --end;
    return QString::fromLatin1(bytes.mid(begin, end - begin));
}

// A whole non-negative number of decimal digits, or -1.
int wholeNumber(const QString &text) {
    // Six digits at most keep the value, and the major x 100 built from it, well inside an int.
    if (text.isEmpty() || text.size() > 6)
        return -1;
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Checksum excluded: an optional field is read only when the payload really holds it.
bool payloadHolds(const QByteArray &frame, int offset, int size) {
    return frame.size() - 1 >= offset + size;
}

} // namespace

bool Identification::decode(const QByteArray &frame, const ModelNames &names) {
    // This one check covers every fixed offset read below, since byteAt does no range check of its
    // own. It comes before the first assignment, so a short frame leaves the record untouched.
    if (frame.size() < MinimumLength)
        return false;
    m_generation = byteAt(frame, GenerationOffset);
    decodeTexts(frame, names);
    m_workGas = msbFirst24(frame, WorkGasOffset);
    m_workPetrol = msbFirst24(frame, WorkPetrolOffset);
    m_liveDataLength = byteAt(frame, LiveLengthOffset);
    m_paramBlockLength = byteAt(frame, ParamLengthOffset);
    m_accidentCounter = byteAt(frame, AccidentOffset);
    for (int i = 0; i < CorrectionAxes::Count; ++i)
        m_axes.v[i] = dec16(frame, AxesOffset + 2 * i);
    decodeOptionalFields(frame);
    m_maxCylinders = maxCylindersOf(m_versionCode);
    return true;
}

void Identification::decodeTexts(const QByteArray &frame, const ModelNames &names) {
    m_deviceName = trimmedText(frame.mid(TextOffset, NameLength));
    m_programDate = QString::fromLatin1(frame.mid(TextOffset + NameLength, DateLength));
    m_programVersion =
        QString::fromLatin1(frame.mid(TextOffset + NameLength + DateLength, VersionLength));
    m_modelName = modelNameOf(m_deviceName, names);
    // Computed even for a nameless ECU, so no feature of a previous ECU stays switched on.
    m_versionCode = versionCodeOf(m_programVersion);
    m_showAboutProgram = !m_deviceName.isEmpty() && !m_programVersion.isEmpty();
}

void Identification::decodeOptionalFields(const QByteArray &frame) {
    // Needs a frame of at least 71 bytes: 68 before the field, two for it and the checksum. In a
    // 69-byte frame the offset would land on the checksum.
    if (payloadHolds(frame, RequiredVersionOffset, 2))
        m_requiredVersion = dec16(frame, RequiredVersionOffset);
    // The length alone is not enough: the version code set by decodeTexts must also reach level 20
    // of its family, as 420 does and 419 does not.
    if (payloadHolds(frame, SecondBlockOffset, 1) && hasFeatureLevel(SecondBlockFeatureLevel))
        m_secondParamBlockLength = byteAt(frame, SecondBlockOffset);
}

int Identification::versionCodeOf(const QString &version) {
    const QString text = version.trimmed();
    if (text.isEmpty())
        return 0;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // Without a dot the number is taken as the finished code, so "420" gives 420; qMax turns the
    // -1 of an unreadable text into 0.
    if (dot < 0)
        return qMax(0, wholeNumber(text));
    const int major = wholeNumber(text.left(dot));
    const int minor = wholeNumber(text.mid(dot + 1));
    // A missing part or a second dot makes one half unreadable, so "4." and "4.20.1" both give 0.
    if (major < 0 || minor < 0)
        return 0;
    return major * 100 + minor;
}

bool Identification::featureLevel(int versionCode, int level) {
    for (const int family : {400, 600, 800}) {
        // The upper bound keeps families apart: for level 20, 450 passes, while 520 lies above 499
        // and below 620 and fails.
        if (versionCode >= family + level && versionCode <= family + 99)
            return true;
    }
    return false;
}

QString Identification::modelNameOf(const QString &deviceName, const ModelNames &names) {
    QString compact = deviceName;
    compact.remove(QLatin1Char(' '));
    const auto is = [&compact](const char *name) {
        return compact.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("MirelantLG4") || is("MirelantLG44"))
        return names.fourCylinders;
    if (is("MirelantLG6"))
        return names.sixCylinders;
    if (is("MirelantLG8"))
        return names.eightCylinders;
    return UnknownModel;
}

int Identification::maxCylindersOf(int versionCode) {
    // Later checks override earlier ones, so their rising order matters: 650 is first given 4,
    // then 6. Codes below 400, including the 0 of an unreadable version, keep the default.
    int cylinders = DefaultMaxCylinders;
    if (versionCode >= 400)
        cylinders = 4;
    if (versionCode >= 600)
        cylinders = 6;
    if (versionCode >= 800)
        cylinders = 8;
    return cylinders;
}

QString Identification::requiredVersionTextOf(int requiredVersion) {
    if (requiredVersion == 0)
        return {};
    const QString digits = QString::number(requiredVersion);
    return digits.left(1) + QLatin1Char('.') + digits.mid(1, 2);
}

QString Identification::refusalMessage(const QString &errorVersion,
                                       const QString &errorVersionNew) const {
    const QString required = requiredVersionText();
    // A required version of 0 gives an empty text. With 230 the text equals this program's own
    // "2.30", and naming it would tell the user nothing new.
    if (required.isEmpty() || required == ThisProgramVersion)
        return errorVersion;
    return errorVersion + QLatin1Char(' ') + required + QLatin1Char(' ') + errorVersionNew;
}
