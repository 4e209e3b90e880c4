/*
 * Turns a recorded trace into CSV text, block by block. exportFile() opens the source first, then
 * writes through a QSaveFile, so the target is replaced only when commit() succeeds. Each block is
 * read, formatted by lines() and written before the next one is read, and the failure paths fill
 * m_error before they return.
 */
#include "scope/TraceCsv.h"

#include "scope/OscFileReader.h"

#include <QDir>
#include <QSaveFile>

namespace {

// Samples read and written per step: a day-long file never sits in memory whole.
constexpr qint64 ChunkSamples = 8192;

// A value in its unit, as the value edits show it; the reserved temperature like the other one.
QByteArray valueText(TraceSample::Value index, qint16 raw) {
    switch (index) {
    case TraceSample::Rpm:
        return QByteArray::number(raw);
    case TraceSample::Gas:
    case TraceSample::Petrol:
        // Read as unsigned: a stored -25536 stands for 40000 and prints as 400.00.
        return QByteArray::number(quint16(raw) / 100.0, 'f', 2);
    case TraceSample::TempAux1:
    case TraceSample::Reserved:
        return QByteArray::number(raw / 10.0, 'f', 1);
    default:
        return QByteArray::number(raw / 100.0, 'f', 2);
    }
}

} // namespace

// The degree sign is given as its two UTF-8 bytes; the literal is split after it because the C
// would otherwise be taken as another hex digit.
QByteArray TraceCsv::header() {
    return QByteArrayLiteral("Time [s],RPM [rpm],Gas [ms],Petrol [ms],TempAUX1 [\xC2\xB0"
                             "C],Temp2 [\xC2\xB0"
                             "C],PressInject [bar],Power [V],Lambda [V]\r\n");
}

QByteArray TraceCsv::lines(const QList<TraceSample> &samples, qint64 first, int sampleMs) {
    QByteArray out;
    out.reserve(samples.size() * 56);
    for (qsizetype k = 0; k < samples.size(); ++k) {
        // Counted from the start of the file, so times run on across blocks: sample 8192 at 100 ms
        // apart gives 819.200.
        out += QByteArray::number((first + k) * sampleMs / 1000.0, 'f', 3);
        for (int v = 0; v < TraceSample::ValueCount; ++v) {
            out += ',';
            out += valueText(TraceSample::Value(v), samples.at(k).values[std::size_t(v)]);
        }
        out += "\r\n";
    }
    return out;
}

bool TraceCsv::exportFile(const QString &oscPath, const QString &csvPath, int sampleMs) {
    m_error.clear();
    OscFileReader reader;
    if (!reader.open(oscPath)) {
        m_error = QDir::toNativeSeparators(oscPath) + QStringLiteral(": ") + reader.errorString();
        return false;
    }
    QSaveFile file(csvPath);
    const auto failed = [&] {
        m_error = QDir::toNativeSeparators(csvPath) + QStringLiteral(": ") + file.errorString();
        file.cancelWriting();
        return false;
    };
    // Unbuffered, so a short write (full disk) shows in write()'s count.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed();
    // The header goes out with the first block; a file without samples skips the loop and leaves
    // it for the last write.
    QByteArray chunk = header();
    for (qint64 first = 0; first < reader.sampleCount(); first += ChunkSamples) {
        const QList<TraceSample> samples = reader.read(first, ChunkSamples);
        if (samples.isEmpty()) {
            // The source failed here, so the message names it instead of going through failed(),
            // which reports the CSV file.
            m_error =
                QDir::toNativeSeparators(oscPath) + QStringLiteral(": ") + reader.errorString();
            file.cancelWriting();
            return false;
        }
        chunk += lines(samples, first, sampleMs);
        if (file.write(chunk) != chunk.size())
            return failed();
        chunk.clear();
    }
    if ((!chunk.isEmpty() && file.write(chunk) != chunk.size()) || !file.commit())
        return failed();
    return true;
}
