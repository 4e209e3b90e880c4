#pragma once

#include "clients/ClientEntry.h"
#include "clients/ClientSearchIndex.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// The clients index: the client texts of every configuration file, keyed by folder and file
// name and stamped with the file's size and modification time, in an SQLite file of the
// program's start folder. The .cfg files stay the only truth: the index only spares parsing
// files that did not change, and can be deleted at any time.
//
// Reading is a static function a scan worker calls on a connection of its own. Writing runs
// on the thread that owns the object, a batch of rows per event-loop turn, so a large write
// never stalls the window. An index that cannot be opened, is not our database or reports an
// error is deleted and built again, never trusted.
class ClientIndex : public QObject {
    Q_OBJECT
public:
    static constexpr int SchemaVersion = 3;
    static constexpr int RowsPerTurn = 500;
    static constexpr int TurnBudgetMs = 15;
    // How long a write waits for another program holding the file.
    static constexpr int BusyTimeoutMs = 200;

    struct Read {
        bool usable = true; // false: broken or foreign, rebuild it
        ClientEntries entries;
        ClientSearchIndex search; // of entries
        QString generation;       // the folder's stamp; empty when not sealed since its last write
        bool fromSnapshot = false;
    };
    // The rows of one folder read in the given code page, sorted by file name: from the
    // folder's snapshot (ClientSnapshot) when it carries the index's stamp, else row by row.
    // A missing index is usable and empty.
    static Read read(const QString &indexPath, const QString &folder, const QString &codePage);

    explicit ClientIndex(QString indexPath, QObject *parent = nullptr);
    ~ClientIndex() override;

    QString path() const { return m_path; }

    // Queues rows to store and names to forget for a folder; written over the next turns.
    void store(const QString &folder, const QString &codePage, const ClientEntries &rows,
               const QStringList &removed);
    // Nothing queued: draws a new stamp for the folder and returns it (empty on failure). A
    // snapshot of the folder's rows taken now may carry it; the next write drops it.
    QString seal(const QString &folder, const QString &codePage);
    // The index is broken: delete it (and its snapshot); the next store() starts a new one.
    void discard();
    // Writes what is queued now (tests, exit).
    void flush();
    bool idle() const { return m_pending.isEmpty(); }

signals:
    // Everything queued so far is in the file.
    void written();

private:
    struct Pending {
        QString folder;
        QString codePage;
        ClientEntries rows;
        QStringList removed;
    };
    bool open();
    void close();
    bool writeBatch();
    // Writes rows first..*end, or fewer when the turn's time is up (*end tells).
    bool writeRows(const Pending &p, qsizetype first, qsizetype *end, QString *error);
    void writeTurn();
    void deleteFiles() const;

    QString m_path;
    QString m_connection;
    bool m_open = false;
    QList<Pending> m_pending;
    qsizetype m_rowDone = 0; // rows of m_pending.first() already written
    QTimer m_turn;
};
