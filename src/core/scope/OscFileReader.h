#pragma once

#include "scope/TraceSample.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

// Reads .osc files: no header, 16-byte samples. Only the samples asked for are read, so a
// file of any size opens at once. A trailing incomplete sample is not a sample.
class OscFileReader {
public:
    // The whole samples in bytes; reading stops at the first incomplete one.
    static QList<TraceSample> decode(QByteArrayView bytes);

    // Remembers the file and its size; false (errorString() says why) when it cannot be read.
    bool open(const QString &path);
    QString path() const { return m_path; }
    qint64 sampleCount() const { return m_count; }
    QString errorString() const { return m_error; }

    // Up to count samples from sample first on; fewer at the file's end or when the file
    // cannot be read any more.
    QList<TraceSample> read(qint64 first, qint64 count);

private:
    QString m_path;
    qint64 m_count = 0;
    QString m_error;
};
