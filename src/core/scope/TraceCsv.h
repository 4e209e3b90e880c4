#pragma once

#include "scope/TraceSample.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A trace as a comma-separated table for spreadsheets: a header line, then one line per sample
// with its time in seconds and the eight values in their units (rpm, ms, degC, bar, V).
class TraceCsv {
public:
    static QByteArray header();
    // The lines of samples first .. first + count - 1, sampleMs apart.
    static QByteArray lines(const QList<TraceSample> &samples, qint64 first, int sampleMs);

    // The whole .osc file at oscPath into csvPath, written whole or not at all. False (and the
    // csv file as it was) when either file fails; errorString() says which and why.
    bool exportFile(const QString &oscPath, const QString &csvPath, int sampleMs);
    QString errorString() const { return m_error; }

private:
    QString m_error;
};
