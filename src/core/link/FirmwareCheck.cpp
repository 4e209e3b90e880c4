/*
 * Decides whether a parsed firmware file may be loaded and words the refusal. check() goes from
 * the file's condition to its device letter to its version, and the first failure ends it, so
 * later steps can rely on the earlier ones. versionRefusal() works on codes of the form family x
 * 100 + minor, and versionLine() turns the range it returns into text.
 */
#include "FirmwareCheck.h"

#include "link/FirmwareFile.h"

namespace {

constexpr int SplitMinor = 10;
constexpr int LowestCheckedFamily = 4;
constexpr int HighestCheckedFamily = 8;

bool takesAnyFamily(int family) {
    return family == 4 || family == 6 || family == 8;
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

namespace FirmwareCheck {

std::optional<MinorRange> versionRefusal(int ecuVersionCode, int fileVersionCode,
                                         bool checkVersion) {
    const int family = ecuVersionCode / 100;
    if (family == 0)
        return std::nullopt;
    const int minor = ecuVersionCode % 100;
    // An ECU code of 412 gives family 4 with minors 10 ... 99, so a file code of 409 is refused
    // whatever checkVersion says.
    const MinorRange range = minor < SplitMinor ? MinorRange{family, 0, SplitMinor - 1}
                                                : MinorRange{family, SplitMinor, 99};
    const int fileFamily = fileVersionCode / 100;
    const int fileMinor = fileVersionCode % 100;
    if (fileMinor < range.low || fileMinor > range.high)
        return range;
    // Without checkVersion the file's family is not compared; only the ECU's own family decides
    // here.
    const bool accepted = checkVersion ? family >= LowestCheckedFamily &&
                                             family <= HighestCheckedFamily && fileFamily == family
                                       : takesAnyFamily(family);
    if (accepted)
        return std::nullopt;
    return range;
}

QString versionLine(const MinorRange &range, const TextLookup &text) {
    const QString family = QString::number(range.family) + QLatin1Char('.');
    return text(QStringLiteral("Loader_Error_Version_From")) + QLatin1Char(' ') + family +
           twoDigits(range.low) + QLatin1Char(' ') +
           text(QStringLiteral("Loader_Error_Version_To")) + QLatin1Char(' ') + family +
           twoDigits(range.high);
}

Verdict check(const FirmwareFile &file, const QString &path, std::uint8_t bootDevice,
              int ecuVersionCode, bool checkVersion, const TextLookup &text) {
    const QString incompatible =
        text(QStringLiteral("Compatible_File_Error")) + QLatin1Char(' ') + path;
    const QString damaged = text(QStringLiteral("Loader_File_Error")) + QLatin1Char(' ') + path;
    using P = FirmwareFile::Problem;
    // These leave no device letter to compare, so they are reported before the comparison below.
    if (file.problem() == P::Unreadable || file.problem() == P::Empty)
        return {false, damaged};
    if (std::uint8_t(file.device()) != bootDevice || file.problem() == P::BadSum)
        return {false, incompatible};
    // Not a whole program file: nothing of it may reach the ECU.
    if (!file.isSound())
        return {false, damaged};
    // A file with no information record counts as version 0, which still passes when the ECU's
    // version is unknown.
    const int fileVersion = file.info() ? file.info()->versionCode : 0;
    if (const auto range = versionRefusal(ecuVersionCode, fileVersion, checkVersion))
        return {false, incompatible + QLatin1Char('\n') + versionLine(*range, text)};
    return {true, QString()};
}

} // namespace FirmwareCheck
