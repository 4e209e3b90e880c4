#pragma once

#include "scope/TraceSample.h"

#include <QList>
#include <QString>

// Appends blocks of samples to an .osc file. A failed write leaves the file as it was before
// the block: an existing recording is never cut or corrupted.
class OscFileWriter {
public:
    // A record file stops growing at this many 2-byte units (about 4 GiB).
    static constexpr qint64 LimitUnits = 0x7FFFFFF0;

    enum class Mode {
        Append,  // after the file's last byte; the file is created when missing
        Replace, // a new recording: the old file is replaced only once this block is written
    };
    enum class Status { Written, Full, Failed };
    struct Result {
        Status status = Status::Written;
        QString error; // Failed: the system's reason
    };

    static Result write(const QString &path, const QList<TraceSample> &samples, Mode mode);
    static QByteArray encode(const QList<TraceSample> &samples);
};
