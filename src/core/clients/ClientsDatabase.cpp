/*
 * Keeps the shown list of client files in step with a folder, one look at a time, without blocking
 * the owner's thread. refresh() leads to start(), whose worker gets copies and hands back steps;
 * takeStep() puts each into the members, and finished() starts the next look or writes the
 * snapshot. m_known is what the next scan builds on and outlives an absent folder, while m_shown
 * is what callers see and search. A non-null m_watcher means that a look runs, and m_snapshotStale
 * that the snapshot file lags behind m_known.
 */
#include "clients/ClientsDatabase.h"

#include "clients/ClientIndex.h"
#include "clients/ClientRules.h"
#include "clients/ClientSnapshot.h"

#include <QFileInfo>
#include <QPromise>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

ClientsDatabase::ClientsDatabase(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_index(std::make_unique<ClientIndex>(m_parts.indexPath)) {
    m_poll.setInterval(PollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &ClientsDatabase::poll);
    connect(&m_fsWatcher, &QFileSystemWatcher::directoryChanged, this, &ClientsDatabase::refresh);
    connect(m_index.get(), &ClientIndex::written, this, &ClientsDatabase::writeSnapshot);
    connect(&m_snapshotWriter, &QFutureWatcherBase::finished, this,
            &ClientsDatabase::writeSnapshot);
}

// The order matters: the scan ends first, then the signals that lead to writeSnapshot() are cut,
// so that the flush cannot start a new snapshot while the object goes down. A snapshot already
// being written is waited for.
ClientsDatabase::~ClientsDatabase() {
    if (m_watcher) {
        m_watcher->cancel();
        m_watcher->waitForFinished();
    }
    m_index->disconnect(this);
    m_snapshotWriter.disconnect(this);
    m_index->flush();
    m_snapshotWriter.waitForFinished();
}

bool ClientsDatabase::settled() const {
    return !m_watcher && m_index->idle() && !m_snapshotWriter.isRunning() && !m_snapshotStale;
}

ClientsDatabase::Listing ClientsDatabase::listing(ClientEntries entries, ClientSearchIndex search) {
    Listing l;
    l.unreadable = int(std::count_if(entries.cbegin(), entries.cend(),
                                     [](const ClientEntry &e) { return e.unreadable(); }));
    l.entries = std::move(entries);
    l.search = std::move(search);
    return l;
}

// Gives up quietly while a scan, the index or an earlier snapshot is busy, because finished(), the
// index's written signal and the writer's finished signal each call it again.
void ClientsDatabase::writeSnapshot() {
    if (!m_snapshotStale || m_watcher || !m_index->idle() || m_snapshotWriter.isRunning())
        return;
    const QString generation = m_index->seal(m_knownFolder, m_knownCodePage);
    // Cleared before the write starts: a change that arrives meanwhile sets it again, and the
    // writer's finished signal then brings another round.
    m_snapshotStale = false;
    if (generation.isEmpty())
        return;
    // Copied for the worker, so that m_known may be replaced while the file is being written.
    const ClientSnapshot::Content content{m_knownFolder, m_knownCodePage, generation,
                                          m_known.entries, m_known.search};
    const QString path = ClientSnapshot::pathFor(m_index->path());
    m_snapshotWriter.setFuture(
        QtConcurrent::run([path, content] { return ClientSnapshot::write(path, content); }));
}

void ClientsDatabase::refresh() {
    if (m_watcher) {
        m_again = true;
        return;
    }
    start();
}

void ClientsDatabase::start() {
    m_again = false;
    const QString folder = m_parts.folder ? m_parts.folder() : QString();
    const QString codePage = m_parts.codePage ? m_parts.codePage() : QString();
    // Only another folder or code page needs the index read; otherwise m_known is already the base
    // for the scan.
    const bool fromIndex = folder != m_knownFolder || codePage != m_knownCodePage;
    if (fromIndex) {
        m_known = {};
        // What was known of another folder is not this one's to snapshot.
        m_snapshotStale = false;
        m_knownFolder = folder;
        m_knownCodePage = codePage;
    }
    m_folder = folder;
    const QFileInfo info(folder);
    // Taken before the worker lists the folder: a file saved during the scan gives the folder a
    // newer time than this one, and the next poll() looks again.
    m_folderStamp = info.lastModified();
    m_folderSeen = info.isDir();
    // QFileSystemWatcher drops a directory that is removed, so its list is compared at each start
    // and the path is added again once the folder is back.
    if (m_fsWatcher.directories() != QStringList{folder}) {
        if (!m_fsWatcher.directories().isEmpty())
            m_fsWatcher.removePaths(m_fsWatcher.directories());
        if (m_folderSeen)
            m_fsWatcher.addPath(folder);
    }
    const Listing known = m_known;
    const QString indexPath = m_index->path();
    // A folder read from the index anew sees every row of ours written.
    if (fromIndex)
        m_index->flush();
    m_watcher = new QFutureWatcher<Step>(this);
    // Connected before setFuture(), so that no result is missed. One look yields up to two steps:
    // the index's rows, if they were read, then the scan's outcome.
    connect(m_watcher, &QFutureWatcherBase::resultReadyAt, this,
            [this](int at) { takeStep(m_watcher->resultAt(at)); });
    connect(m_watcher, &QFutureWatcherBase::progressValueChanged, this,
            [this](int done) { emit scanProgress(done, m_watcher->progressMaximum()); });
    connect(m_watcher, &QFutureWatcherBase::finished, this, &ClientsDatabase::finished);
    m_watcher->setFuture(
        QtConcurrent::run([folder, codePage, known, indexPath, fromIndex](QPromise<Step> &promise) {
            Listing base = known;
            if (fromIndex) {
                ClientIndex::Read read = ClientIndex::read(indexPath, folder, codePage);
                Step step;
                step.fromIndex = true;
                step.indexUsable = read.usable;
                step.fromSnapshot = read.fromSnapshot;
                step.folderFound = QFileInfo(folder).isDir();
                step.listing = listing(std::move(read.entries), std::move(read.search));
                // The scan below works against the rows just read, not against the emptied list
                // captured at the start.
                base = step.listing;
                promise.addResult(std::move(step));
            }
            ClientFolderScan::Hooks hooks;
            hooks.cancelled = [&promise] { return promise.isCanceled(); };
            hooks.progress = [&promise](int done, int total) {
                promise.setProgressRange(0, total);
                promise.setProgressValue(done);
            };
            ClientFolderScan::Result scan =
                ClientFolderScan::run(folder, codePage, base.entries, hooks);
            // A cancelled scan may have stopped halfway; its list must not be taken for the
            // folder's contents.
            if (promise.isCanceled())
                return;
            Step step;
            step.folderFound = scan.folderFound;
            const bool same = scan.changed.isEmpty() && scan.removed.isEmpty() &&
                              scan.entries.size() == base.entries.size();
            // Nothing changed: the list is the one known, search index and all.
            step.listing = same ? base : listing(scan.entries, ClientSearchIndex(scan.entries));
            step.changed = std::move(scan.changed);
            step.removed = std::move(scan.removed);
            promise.addResult(std::move(step));
        }));
    emit scanningChanged(true);
}

void ClientsDatabase::takeStep(const Step &step) {
    // The list shown until now is freed by a worker: a hundred thousand entries take a while.
    Listing previous = m_shown;
    // Runs at every return, after show() has replaced m_shown, and moves the old list into the
    // pool's task instead of destroying it here.
    const auto release = qScopeGuard(
        [&previous] { QThreadPool::globalInstance()->start([dropped = std::move(previous)] {}); });
    if (step.fromIndex) {
        if (!step.indexUsable)
            m_index->discard();
        // Rows that did not come from the snapshot file leave one to be written, even when the
        // scan then finds no change.
        m_snapshotStale = !step.fromSnapshot;
        m_known = step.listing;
        // The index's rows show at once; files that changed follow with the scan.
        show(step.folderFound ? m_known : Listing{}, step.folderFound);
        return;
    }
    if (!step.folderFound) {
        // The folder is away: an empty list, and the index is kept for when it returns.
        show({}, false);
        return;
    }
    m_known = step.listing;
    if (!step.changed.isEmpty() || !step.removed.isEmpty()) {
        m_index->store(m_knownFolder, m_knownCodePage, step.changed, step.removed);
        m_snapshotStale = true;
    }
    show(m_known, true);
}

void ClientsDatabase::show(const Listing &listing, bool folderFound) {
    m_shown = listing;
    m_folderFound = folderFound;
    emit entriesChanged();
}

// m_watcher is cleared before the signals go out, so slots see scanning() as false. A slot may
// call refresh() and start a look at once; start() clears m_again, so no second one begins below,
// and writeSnapshot() backs off.
void ClientsDatabase::finished() {
    m_watcher->deleteLater();
    m_watcher = nullptr;
    m_scanned = true;
    emit scanningChanged(false);
    emit scanFinished();
    if (m_again)
        start();
    else
        writeSnapshot();
}

// Users are kept as a set: watching twice counts once, and a single unwatch() ends it.
void ClientsDatabase::watch(const QObject *user) {
    m_users.insert(user);
    if (!m_poll.isActive())
        m_poll.start();
}

void ClientsDatabase::unwatch(const QObject *user) {
    m_users.remove(user);
    if (m_users.isEmpty())
        m_poll.stop();
}

// One stat of the folder: a file saved into it (written aside and renamed) changes the
// folder's own time; a folder that comes or goes is seen too.
void ClientsDatabase::poll() {
    // The folder is asked for anew, so a changed setting leads to a look just as a changed folder
    // does.
    const QString folder = m_parts.folder ? m_parts.folder() : QString();
    const QFileInfo info(folder);
    if (folder != m_folder || info.isDir() != m_folderSeen || info.lastModified() != m_folderStamp)
        refresh();
}

std::optional<qsizetype> ClientsDatabase::findFrom(qsizetype first, const QString &typed) const {
    return m_shown.search.find(first, typed, typed.toUpper());
}

std::optional<qsizetype> ClientsDatabase::findFirst(const QString &typed) const {
    return findFrom(0, typed);
}

std::optional<qsizetype> ClientsDatabase::findAfter(const QString &fileName,
                                                    const QString &typed) const {
    // Needs the rows sorted by the same comparison, but not the name among them: with files A, C
    // and E, both B and A give row 1, and C gives row 2.
    const ClientEntries &shown = m_shown.entries;
    const auto after = std::upper_bound(
        shown.cbegin(), shown.cend(), fileName,
        [](const QString &name, const ClientEntry &e) { return name < e.fileName; });
    return findFrom(after - shown.cbegin(), typed);
}
