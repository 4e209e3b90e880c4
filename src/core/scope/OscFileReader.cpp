/*
 * Reads stored samples in slices. open() checks the file and counts its samples; read() opens it
 * anew for each slice, so no handle is held between calls.
 */
#include "scope/OscFileReader.h"

#include <QFile>

QList<TraceSample> OscFileReader::decode(QByteArrayView bytes) {
    QList<TraceSample> samples;
    // Integer division drops an incomplete tail: 40 bytes give 2 samples.
    const qsizetype whole = bytes.size() / TraceSample::Bytes;
    samples.reserve(whole);
    for (qsizetype k = 0; k < whole; ++k)
        samples.append(TraceSample::readFrom(bytes.data() + k * TraceSample::Bytes));
    return samples;
}

bool OscFileReader::open(const QString &path) {
    m_path = path;
    m_count = 0;
    m_error.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    m_count = file.size() / TraceSample::Bytes;
    return true;
}

QList<TraceSample> OscFileReader::read(qint64 first, qint64 count) {
    if (first < 0 || count <= 0 || m_path.isEmpty())
        return {};
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(first * TraceSample::Bytes)) {
        m_error = file.errorString();
        return {};
    }
    // Near the end fewer bytes arrive, and decode() returns fewer samples.
    return decode(file.read(count * TraceSample::Bytes));
}
