#pragma once

#include "clients/ClientEntry.h"
#include "clients/ClientFolderScan.h"
#include "clients/ClientSearchIndex.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ClientIndex;

// The clients database: every configuration file of the configuration folder with its client
// texts, for the client search and the clients window. The files are the only truth; the
// index (ClientIndex) only spares parsing files that did not change.
//
// A look at the folder (refresh()) runs in a worker: it reads the index when the folder is
// new to this run, then lists the folder and parses new and changed files; the list follows
// each step. While a user watches (the clients window shown, Find down), the folder is also
// polled, so that a file another program saves shows within a second; a folder on a network
// share does not report changes by itself.
class ClientsDatabase : public QObject {
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 1000;

    struct Parts {
        std::function<QString()> folder;   // CFG_File_Path
        std::function<QString()> codePage; // of the current language
        QString indexPath;
    };

    explicit ClientsDatabase(Parts parts, QObject *parent = nullptr);
    ~ClientsDatabase() override;

    // The listed files, sorted by file name; empty while the folder cannot be reached.
    const ClientEntries &entries() const { return m_shown.entries; }
    QString folder() const { return m_folder; }
    // False when the folder is missing or cannot be reached (a disconnected share).
    bool folderFound() const { return m_folderFound; }
    bool scanning() const { return m_watcher != nullptr; }
    // No look at the folder runs and the index and its snapshot hold what is listed.
    bool settled() const;
    // A first look at the folder has finished since start.
    bool scanned() const { return m_scanned; }
    int unreadableCount() const { return m_shown.unreadable; }

    // Looks at the folder again; while a look runs, another follows it.
    void refresh();
    // Someone shows or searches the list: the folder is watched until the last one leaves.
    void watch(const QObject *user);
    void unwatch(const QObject *user);

    // The first listed file, by name, that matches T; after: the first after that name.
    std::optional<qsizetype> findFirst(const QString &typed) const;
    std::optional<qsizetype> findAfter(const QString &fileName, const QString &typed) const;

    ClientIndex &index() { return *m_index; }

signals:
    // The list changed (a step of a look at the folder, or the folder went away).
    void entriesChanged();
    void scanningChanged(bool on);
    // New or changed files parsed so far, of total.
    void scanProgress(int done, int total);
    // A look at the folder has finished.
    void scanFinished();

private:
    // A list as a worker hands it over whole: nothing of it is computed on this thread.
    struct Listing {
        ClientEntries entries;
        ClientSearchIndex search;
        int unreadable = 0;
    };
    struct Step {
        bool fromIndex = false;
        bool indexUsable = true;
        bool fromSnapshot = false;
        bool folderFound = false;
        Listing listing;
        ClientEntries changed;
        QStringList removed;
    };
    static Listing listing(ClientEntries entries, ClientSearchIndex search);
    void start();
    void takeStep(const Step &step);
    void finished();
    void poll();
    void show(const Listing &listing, bool folderFound);
    // Once the index holds what is known, a snapshot of it is written aside by a worker.
    void writeSnapshot();
    std::optional<qsizetype> findFrom(qsizetype first, const QString &typed) const;

    Parts m_parts;
    std::unique_ptr<ClientIndex> m_index;
    // What the index and the last scans know, of m_knownFolder (kept while the folder is away).
    Listing m_known;
    QString m_knownFolder;
    QString m_knownCodePage;
    bool m_snapshotStale = false;
    QFutureWatcher<bool> m_snapshotWriter;
    Listing m_shown;
    QString m_folder;
    bool m_folderFound = false;
    bool m_scanned = false;
    QFutureWatcher<Step> *m_watcher = nullptr;
    bool m_again = false;
    QSet<const QObject *> m_users;
    QTimer m_poll;
    QFileSystemWatcher m_fsWatcher;
    QDateTime m_folderStamp;
    bool m_folderSeen = false;
};
