#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class FirmwareFile;

// Whether a firmware file may go into the ECU: its device letter must be the boot loader's,
// every record sound, and its version must fit the ECU last identified.
namespace FirmwareCheck {

using TextLookup = std::function<QString(const QString &key)>;

// The minor versions an ECU family takes: 00 ... 09 or 10 ... 99.
struct MinorRange {
    int family = 0;
    int low = 0;
    int high = 0;
    bool operator==(const MinorRange &) const = default;
};

// Nothing when the file's version is accepted, otherwise the range the ECU would take.
// An ECU version of 0 (none known) accepts any file. With checkVersion the file must be of the
// ECU's family (4 ... 8); without it families 4, 6 and 8 take any family.
std::optional<MinorRange> versionRefusal(int ecuVersionCode, int fileVersionCode,
                                         bool checkVersion);
// "<From> F.lo <To> F.hi".
QString versionLine(const MinorRange &range, const TextLookup &text);

struct Verdict {
    bool accepted = false;
    QString message; // the refusal's text, empty when accepted
};

// The whole check of a file chosen at path.
Verdict check(const FirmwareFile &file, const QString &path, std::uint8_t bootDevice,
              int ecuVersionCode, bool checkVersion, const TextLookup &text);

} // namespace FirmwareCheck
