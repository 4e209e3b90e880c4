// Firmware files come from anywhere: any bytes must be checked without a crash, and a file the
// check accepts must split exactly into its records.
#include "link/FirmwareCheck.h"
#include "link/FirmwareFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const FirmwareFile file = FirmwareFile::parse(bytes);
    if (file.isSound()) {
        qsizetype total = 1;
        for (const FirmwareFile::Record &record : file.records()) {
            if (record.offset != total ||
                FirmwareFile::sum(FirmwareFile::plainData(record)) != record.check)
                abort();
            total += record.fileBytes();
        }
        if (total != bytes.size())
            abort();
    }
    const auto text = [](const QString &key) { return key; };
    for (const bool checkVersion : {false, true})
        (void)FirmwareCheck::check(file, QStringLiteral("f"), bytes.isEmpty() ? 0 : data[0], 615,
                                   checkVersion, text);
    return 0;
}
