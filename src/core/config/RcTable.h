#pragma once

#include "config/Configuration_Class.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <array>

class ConfigModel;
class EcuLink;
class ScriptEngine;

// The remote-control table as the tab's grid holds it: 128 values 0..127, taken into the
// record's RC_Level when it is written to the ECU. The exchange asks whether it differs
// (condition 221) before a write, writes it (action 111) and decodes a read (action 113).
class RcTable : public QObject {
    Q_OBJECT
public:
    static constexpr int Rows = Configuration_Class::RC_Level_Size;
    static constexpr int MaxValue = 127;
    using Values = std::array<std::uint8_t, Rows>;

    explicit RcTable(ConfigModel &model, QObject *parent = nullptr);
    void installHooks(ScriptEngine &engine, const EcuLink &link);

    const Values &values() const { return m_values; }
    // One grid value, limited to 0..127.
    void setValue(int row, int value);
    // Button_CFG_RC_Default: row r holds r.
    void fillDefault();
    // The grid from the record, as after a read or a file load.
    void takeRecord();
    // Under rule .28, whether any grid value differs from RC_Level.
    bool differsFromRecord() const;
    // The grid into RC_Level and its 128 bytes in row order.
    QByteArray takeIntoRecord();
    // Copies a Read_RC_Table reply's 128 bytes into RC_Level and the grid; false when short.
    bool decode(QByteArrayView reply);

    struct LoadResult {
        int loaded = 0;
        QStringList skipped; // "line n: reason"
        QString error;       // the file could not be read
    };
    // One value per line from row 0; blank lines, non-numbers, values above 127 and lines
    // beyond the 128th are skipped and named. Nothing changes when the file cannot be read.
    LoadResult loadCsv(const QString &path);
    static LoadResult parseCsv(const QByteArray &text, Values &values);

signals:
    void changed();

private:
    ConfigModel &m_model;
    Values m_values{};
};
