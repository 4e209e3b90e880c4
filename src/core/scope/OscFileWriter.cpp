/*
 * Encodes samples to bytes and stores them as one block, either through a temporary file that
 * takes the old one's place or at the end of the existing file. write() checks the size limit
 * before any file is opened.
 */
#include "scope/OscFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

OscFileWriter::Result failed(const QFileDevice &file) {
    const QString reason =
        file.error() == QFileDevice::NoError ? QStringLiteral("write failed") : file.errorString();
    return {OscFileWriter::Status::Failed, reason};
}

OscFileWriter::Result replace(const QString &path, const QByteArray &bytes) {
    // Unbuffered, so a short write (full disk) shows in write()'s count.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        // The reason is taken first, because cancelling may overwrite the file's error.
        const auto result = failed(file);
        file.cancelWriting();
        return result;
    }
    return {};
}

OscFileWriter::Result append(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return failed(file);
    const qint64 before = file.size();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const auto result = failed(file);
        // Take back a partly written block, so the file ends where it ended before.
        file.resize(before);
        return result;
    }
    return {};
}

} // namespace

QByteArray OscFileWriter::encode(const QList<TraceSample> &samples) {
    QByteArray bytes(samples.size() * TraceSample::Bytes, Qt::Uninitialized);
    for (qsizetype k = 0; k < samples.size(); ++k)
        samples.at(k).writeTo(bytes.data() + k * TraceSample::Bytes);
    return bytes;
}

OscFileWriter::Result OscFileWriter::write(const QString &path, const QList<TraceSample> &samples,
                                           Mode mode) {
    const QByteArray bytes = encode(samples);
    const qint64 existing = mode == Mode::Append ? QFileInfo(path).size() : 0;
    // The limit counts 2-byte units and a sample takes 8, so 268435454 samples fit. A block that
    // would pass it is refused whole.
    if ((existing + bytes.size()) / 2 > LimitUnits)
        return {Status::Full, {}};
    // An empty block counts as written and touches no file, even in Replace mode.
    if (bytes.isEmpty())
        return {};
    return mode == Mode::Replace ? replace(path, bytes) : append(path, bytes);
}
