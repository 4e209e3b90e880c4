/*
 * Caches parsed client entries in an SQLite file so that unchanged client files need no second
 * parsing. Writes are queued by store() and carried out in short transactions from a timer, or all
 * at once by flush(). After the queue is empty, seal() stamps the folder with a fresh generation,
 * and read() uses that stamp to decide whether a snapshot can stand in for the rows. The file can
 * be rebuilt at any time, so an unusable index is deleted instead of repaired.
 */
#include "clients/ClientIndex.h"

#include "clients/ClientFolderScan.h"
#include "clients/ClientSnapshot.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

const QString Driver = QStringLiteral("QSQLITE");

// The nine texts travel as one blob: where each ends, then the texts back to back in UTF-16,
// as ClientEntry holds them; reading a row converts nothing.
QByteArray packTexts(const ClientEntry &e) {
    const ClientEntry::Ends &ends = e.textEnds();
    // The head is nine 32-bit ends, 36 bytes, followed by two bytes for each UTF-16 unit.
    QByteArray blob(reinterpret_cast<const char *>(ends.data()), sizeof(ends));
    blob.append(reinterpret_cast<const char *>(e.packedTexts().utf16()),
                e.packedTexts().size() * qsizetype(sizeof(char16_t)));
    return blob;
}

bool unpackTexts(const QByteArray &blob, ClientEntry &e) {
    ClientEntry::Ends ends{};
    constexpr qsizetype Head = sizeof(ends);
    // Rejects a blob too short for the head or with half a UTF-16 unit at its end. Whether the
    // ends fit the texts is left to setPacked().
    if (blob.size() < Head || (blob.size() - Head) % qsizetype(sizeof(char16_t)) != 0)
        return false;
    std::memcpy(ends.data(), blob.constData(), sizeof(ends));
    return e.setPacked(QString(reinterpret_cast<const QChar *>(blob.constData() + Head),
                               (blob.size() - Head) / qsizetype(sizeof(char16_t))),
                       ends);
}

static_assert(std::endian::native == std::endian::little, "texts are stored as in memory");

// Qt keeps connections in one table by name, and adding a name twice replaces the earlier
// connection. The random part keeps simultaneous reads and several index objects apart.
QString uniqueConnection(const char *role) {
    return QStringLiteral("clients-index-%1-%2")
        .arg(QLatin1String(role), QUuid::createUuid().toString(QUuid::Id128));
}

// The SQL is fixed; every value is bound.
bool exec(QSqlQuery &q, const QString &sql) {
    return q.exec(sql);
}

} // namespace

namespace {

// The folder's stamp: a new one is drawn by every seal and dropped by every write, so a
// snapshot taken at a seal is known to hold what the index holds.
QString readGeneration(QSqlQuery &q, const QString &folder, const QString &codePage, bool *ok) {
    *ok = q.prepare(
        QStringLiteral("SELECT generation FROM stamps WHERE folder = ? AND codepage = ?"));
    if (!*ok)
        return {};
    q.addBindValue(folder);
    q.addBindValue(codePage);
    *ok = q.exec();
    // A folder without a stamp gives an empty generation with *ok still true: not being sealed
    // since the last write is no error.
    const QString generation = *ok && q.next() ? q.value(0).toString() : QString();
    q.finish();
    return generation;
}

bool readRows(QSqlQuery &q, const QString &folder, const QString &codePage,
              ClientEntries &entries) {
    // Rows stored under another code page are not returned, since their texts were decoded
    // differently.
    if (!q.prepare(QStringLiteral("SELECT name, size, modified, readable, configuration, texts "
                                  "FROM clients WHERE folder = ? AND codepage = ?")))
        return false;
    q.addBindValue(folder);
    q.addBindValue(codePage);
    if (!q.exec())
        return false;
    while (q.next()) {
        ClientEntry e;
        e.fileName = q.value(0).toString();
        e.size = q.value(1).toLongLong();
        e.modified = q.value(2).toLongLong();
        e.readable = q.value(3).toBool();
        e.configuration = q.value(4).toBool();
        // One damaged blob fails the whole read; the caller then drops the rows gathered so far.
        if (!unpackTexts(q.value(5).toByteArray(), e))
            return false;
        entries.append(std::move(e));
    }
    // next() returns false both at the end of the rows and on an error, so only lastError() tells
    // a complete read from a broken one.
    return !q.lastError().isValid();
}

} // namespace

// Opens a connection of its own, read-only, and closes it before returning. Qt ties a connection
// to the thread that made it, so this one cannot be shared with the writing side.
ClientIndex::Read ClientIndex::read(const QString &indexPath, const QString &folder,
                                    const QString &codePage) {
    Read result;
    if (!QFileInfo::exists(indexPath))
        return result;
    const QString name = uniqueConnection("read");
    {
        // The database and query handles must be gone before removeDatabase() is called, hence the
        // inner block.
        QSqlDatabase db = QSqlDatabase::addDatabase(Driver, name);
        db.setDatabaseName(indexPath);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        if (!db.open()) {
            result.usable = false;
        } else {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // An index of another schema version is only reported as unusable here; deleting it is
            // up to open().
            bool ok = exec(q, QStringLiteral("PRAGMA user_version")) && q.next() &&
                      q.value(0).toInt() == SchemaVersion;
            q.finish();
            if (ok)
                result.generation = readGeneration(q, folder, codePage, &ok);
            if (ok) {
                // The generation goes along so that the snapshot can be matched with the index.
                // Without a matching one the rows are read and the search index is built below.
                auto snapshot = ClientSnapshot::read(ClientSnapshot::pathFor(indexPath), folder,
                                                     codePage, result.generation);
                if (snapshot) {
                    result.entries = std::move(snapshot->entries);
                    result.search = std::move(snapshot->search);
                    result.fromSnapshot = true;
                } else {
                    ok = readRows(q, folder, codePage, result.entries);
                }
            }
            result.usable = ok;
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!result.usable) {
        // Starts over from empty, because readRows() may have appended some entries before it
        // failed.
        result = Read{false, {}, {}, {}, false};
        return result;
    }
    if (!result.fromSnapshot) {
        // Both the entries and the search built from them follow file name order, which the query
        // does not ask for. The check spares a sort when the rows happen to arrive that way.
        if (!std::is_sorted(result.entries.cbegin(), result.entries.cend(),
                            ClientFolderScan::lessByName))
            std::sort(result.entries.begin(), result.entries.end(), ClientFolderScan::lessByName);
        result.search = ClientSearchIndex(result.entries);
    }
    return result;
}

// Returns the new generation, or an empty string when nothing was stamped. It refuses while writes
// are queued, as a snapshot taken then would claim rows the index does not hold yet.
QString ClientIndex::seal(const QString &folder, const QString &codePage) {
    if (!m_pending.isEmpty() || !open())
        return {};
    const QString generation = QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT OR REPLACE INTO stamps (folder, codepage, generation) "
                                  "VALUES (?, ?, ?)")))
        return {};
    q.addBindValue(folder);
    q.addBindValue(codePage);
    q.addBindValue(generation);
    return q.exec() ? generation : QString();
}

ClientIndex::ClientIndex(QString indexPath, QObject *parent)
    : QObject(parent)
    , m_path(std::move(indexPath))
    , m_connection(uniqueConnection("write")) {
    m_turn.setSingleShot(true);
    // A zero interval fires once the event loop has handled what is waiting, so other events get
    // their turn between two batches.
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &ClientIndex::writeTurn);
}

ClientIndex::~ClientIndex() {
    close();
}

bool ClientIndex::open() {
    if (m_open)
        return true;
    // The first failure deletes the files, and the second attempt then starts with a new database.
    // If that fails as well, the index stays closed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            QSqlDatabase db = QSqlDatabase::contains(m_connection)
                                  ? QSqlDatabase::database(m_connection, false)
                                  : QSqlDatabase::addDatabase(Driver, m_connection);
            db.setDatabaseName(m_path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
            if (db.open()) {
                QSqlQuery q(db);
                bool ok = exec(q, QStringLiteral("PRAGMA user_version")) && q.next();
                const int version = ok ? q.value(0).toInt() : -1;
                q.finish();
                // SQLite gives a new database version 0, so 0 means that the tables are still to
                // be created, not that the layout is foreign.
                if (ok && version != SchemaVersion && version != 0)
                    ok = false; // another layout: start again
                if (ok && version == 0)
                    ok = exec(q,
                              QStringLiteral("CREATE TABLE IF NOT EXISTS clients ("
                                             "folder TEXT NOT NULL, name TEXT NOT NULL, "
                                             "size INTEGER NOT NULL, modified INTEGER NOT NULL, "
                                             "codepage TEXT NOT NULL, readable INTEGER NOT NULL, "
                                             "configuration INTEGER NOT NULL, texts BLOB NOT NULL, "
                                             "PRIMARY KEY (folder, name))")) &&
                         exec(q, QStringLiteral("CREATE TABLE IF NOT EXISTS stamps ("
                                                "folder TEXT NOT NULL, codepage TEXT NOT NULL, "
                                                "generation TEXT NOT NULL, "
                                                "PRIMARY KEY (folder, codepage))")) &&
                         exec(q, QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
                if (ok) {
                    // A cache: a write-ahead log without a sync per commit keeps each batch
                    // short; a crash loses at most the last batches, never the file.
                    exec(q, QStringLiteral("PRAGMA journal_mode = WAL"));
                    exec(q, QStringLiteral("PRAGMA synchronous = NORMAL"));
                    m_open = true;
                    return true;
                }
                qWarning("Clients index %s unusable (%s): built again", qPrintable(m_path),
                         qPrintable(q.lastError().text()));
            }
            db.close();
        }
        // The connection has to be released before its files are deleted; some platforms refuse to
        // remove an open file.
        QSqlDatabase::removeDatabase(m_connection);
        deleteFiles();
    }
    return false;
}

void ClientIndex::close() {
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_open = false;
}

void ClientIndex::deleteFiles() const {
    // The journal, log and shared-memory files belong to the database. Left behind, they could be
    // applied to a new file of the same name.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(m_path + QLatin1String(suffix));
    QFile::remove(ClientSnapshot::pathFor(m_path));
}

void ClientIndex::discard() {
    close();
    deleteFiles();
}

// Only queues the change and starts the timer; nothing reaches the disk before the next turn or
// flush(). Queued items are written in the order they came.
void ClientIndex::store(const QString &folder, const QString &codePage, const ClientEntries &rows,
                        const QStringList &removed) {
    if (rows.isEmpty() && removed.isEmpty())
        return;
    m_pending.append({folder, codePage, rows, removed});
    if (!m_turn.isActive())
        m_turn.start();
}

// Writes everything queued before it returns, without regard to the time of a single turn.
// written() is emitted even when a batch failed, so it means that the queue is empty, not that all
// rows were stored.
void ClientIndex::flush() {
    while (!m_pending.isEmpty())
        if (!writeBatch())
            break;
    m_turn.stop();
    emit written();
}

void ClientIndex::writeTurn() {
    writeBatch();
    if (!m_pending.isEmpty())
        m_turn.start();
    else
        emit written();
}

// One transaction of at most RowsPerTurn rows, cut short after TurnBudgetMs so that the
// window never waits for a long turn on a slow or busy machine. A failed write drops what is queued
// and the index with it: the next run finds those files absent there and parses them again.
bool ClientIndex::writeBatch() {
    if (m_pending.isEmpty())
        return true;
    if (!open()) {
        m_pending.clear();
        return false;
    }
    // p refers to an element of the queue and must not be used once the queue is cleared or its
    // first item removed.
    Pending &p = m_pending.first();
    qsizetype end = std::min(p.rows.size(), m_rowDone + RowsPerTurn);
    QString error;
    if (!writeRows(p, m_rowDone, &end, &error)) {
        qWarning("Clients index %s not written (%s): built again", qPrintable(m_path),
                 qPrintable(error));
        m_pending.clear();
        m_rowDone = 0;
        discard();
        return false;
    }
    // writeRows() may have lowered end, so progress follows what was committed and not what was
    // planned.
    m_rowDone = end;
    // An item with removals but no rows is finished after one batch, since 0 >= 0 holds.
    if (m_rowDone >= p.rows.size()) {
        m_pending.removeFirst();
        m_rowDone = 0;
    }
    return true;
}

// Writes rows from first up to *end in one transaction and lowers *end when time runs out. On
// failure it rolls back and fills *error, so a batch is stored whole or not at all.
bool ClientIndex::writeRows(const Pending &p, qsizetype first, qsizetype *end, QString *error) {
    QElapsedTimer clock;
    clock.start();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    bool ok = db.transaction();
    {
        QSqlQuery q(db);
        // Any write makes a snapshot of this folder stale.
        if (ok && first == 0) {
            // Drops the stamps of the folder under every code page. Doing so in the first batch of
            // an item is enough, because seal() draws no new one while the item is queued.
            ok = q.prepare(QStringLiteral("DELETE FROM stamps WHERE folder = ?"));
            q.addBindValue(p.folder);
            ok = ok && q.exec();
        }
        if (ok && first == 0 && !p.removed.isEmpty()) {
            ok = q.prepare(QStringLiteral("DELETE FROM clients WHERE folder = ? AND name = ?"));
            for (qsizetype i = 0; ok && i < p.removed.size(); ++i) {
                q.bindValue(0, p.folder);
                q.bindValue(1, p.removed.at(i));
                ok = q.exec();
            }
        }
        if (ok && first < *end) {
            // The primary key is folder and name without the code page, so a file has one row, and
            // storing it under another code page replaces the earlier one.
            ok = q.prepare(QStringLiteral("INSERT OR REPLACE INTO clients (folder, name, size, "
                                          "modified, codepage, readable, configuration, texts) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
            for (qsizetype i = first; ok && i < *end; ++i) {
                // The i > first condition lets at least one row through per batch, or a slow
                // machine could make no progress. If a batch starts at row 4 and time runs out
                // before row 7, rows 4 to 6 are committed and the next batch starts at 7.
                if (i > first && clock.elapsed() >= TurnBudgetMs) {
                    *end = i;
                    break;
                }
                const ClientEntry &e = p.rows.at(i);
                q.bindValue(0, p.folder);
                q.bindValue(1, e.fileName);
                q.bindValue(2, e.size);
                q.bindValue(3, e.modified);
                q.bindValue(4, p.codePage);
                q.bindValue(5, e.readable);
                q.bindValue(6, e.configuration);
                q.bindValue(7, packTexts(e));
                ok = q.exec();
            }
        }
        if (!ok)
            *error = q.lastError().text();
    }
    // The query is destroyed by now, so no statement is still active when the transaction is
    // committed or rolled back.
    if (ok && !db.commit()) {
        ok = false;
        *error = db.lastError().text();
    }
    if (!ok)
        db.rollback();
    return ok;
}
