#include "clients/ClientsDatabase.h"

#include "clients/ClientIndex.h"
#include "clients/ClientRules.h"

#include <QFileInfo>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

ClientsDatabase::ClientsDatabase(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_index(std::make_unique<ClientIndex>(m_parts.indexPath)) {
    m_poll.setInterval(PollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &ClientsDatabase::poll);
    connect(&m_fsWatcher, &QFileSystemWatcher::directoryChanged, this, &ClientsDatabase::refresh);
}

ClientsDatabase::~ClientsDatabase() {
    if (m_watcher) {
        m_watcher->cancel();
        m_watcher->waitForFinished();
    }
    m_index->flush();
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
    const bool fromIndex = folder != m_knownFolder || codePage != m_knownCodePage;
    if (fromIndex) {
        m_known.clear();
        m_knownFolder = folder;
        m_knownCodePage = codePage;
    }
    m_folder = folder;
    const QFileInfo info(folder);
    m_folderStamp = info.lastModified();
    m_folderSeen = info.isDir();
    if (m_fsWatcher.directories() != QStringList{folder}) {
        if (!m_fsWatcher.directories().isEmpty())
            m_fsWatcher.removePaths(m_fsWatcher.directories());
        if (m_folderSeen)
            m_fsWatcher.addPath(folder);
    }
    const ClientEntries known = m_known;
    const QString indexPath = m_index->path();
    // A folder read from the index anew sees every row of ours written.
    if (fromIndex)
        m_index->flush();
    m_watcher = new QFutureWatcher<Step>(this);
    connect(m_watcher, &QFutureWatcherBase::resultReadyAt, this,
            [this](int at) { takeStep(m_watcher->resultAt(at)); });
    connect(m_watcher, &QFutureWatcherBase::progressValueChanged, this,
            [this](int done) { emit scanProgress(done, m_watcher->progressMaximum()); });
    connect(m_watcher, &QFutureWatcherBase::finished, this, &ClientsDatabase::finished);
    m_watcher->setFuture(
        QtConcurrent::run([folder, codePage, known, indexPath, fromIndex](QPromise<Step> &promise) {
            ClientEntries base = known;
            if (fromIndex) {
                ClientIndex::Read read = ClientIndex::read(indexPath, folder, codePage);
                Step step;
                step.fromIndex = true;
                step.indexUsable = read.usable;
                step.scan.folderFound = QFileInfo(folder).isDir();
                step.scan.entries = read.entries;
                base = std::move(read.entries);
                promise.addResult(std::move(step));
            }
            ClientFolderScan::Hooks hooks;
            hooks.cancelled = [&promise] { return promise.isCanceled(); };
            hooks.progress = [&promise](int done, int total) {
                promise.setProgressRange(0, total);
                promise.setProgressValue(done);
            };
            Step step;
            step.scan = ClientFolderScan::run(folder, codePage, base, hooks);
            if (!promise.isCanceled())
                promise.addResult(std::move(step));
        }));
    emit scanningChanged(true);
}

void ClientsDatabase::takeStep(const Step &step) {
    if (step.fromIndex) {
        if (!step.indexUsable)
            m_index->discard();
        m_known = step.scan.entries;
        // The index's rows show at once; files that changed follow with the scan.
        show(step.scan.folderFound ? m_known : ClientEntries{}, step.scan.folderFound);
        return;
    }
    const ClientFolderScan::Result &scan = step.scan;
    if (!scan.folderFound) {
        // The folder is away: an empty list, and the index is kept for when it returns.
        show({}, false);
        return;
    }
    m_known = scan.entries;
    m_index->store(m_knownFolder, m_knownCodePage, scan.changed, scan.removed);
    show(m_known, true);
}

void ClientsDatabase::show(const ClientEntries &entries, bool folderFound) {
    m_shown = entries;
    m_folderFound = folderFound;
    m_unreadable = int(std::count_if(m_shown.cbegin(), m_shown.cend(),
                                     [](const ClientEntry &e) { return e.unreadable(); }));
    emit entriesChanged();
}

void ClientsDatabase::finished() {
    m_watcher->deleteLater();
    m_watcher = nullptr;
    m_scanned = true;
    emit scanningChanged(false);
    emit scanFinished();
    if (m_again)
        start();
}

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
    const QString folder = m_parts.folder ? m_parts.folder() : QString();
    const QFileInfo info(folder);
    if (folder != m_folder || info.isDir() != m_folderSeen || info.lastModified() != m_folderStamp)
        refresh();
}

std::optional<qsizetype> ClientsDatabase::findFrom(qsizetype first, const QString &typed) const {
    const QString upper = typed.toUpper();
    for (qsizetype i = first; i < m_shown.size(); ++i) {
        if (ClientRules::matches(m_shown.at(i), typed, upper))
            return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> ClientsDatabase::findFirst(const QString &typed) const {
    return findFrom(0, typed);
}

std::optional<qsizetype> ClientsDatabase::findAfter(const QString &fileName,
                                                    const QString &typed) const {
    const auto after = std::upper_bound(
        m_shown.cbegin(), m_shown.cend(), fileName,
        [](const QString &name, const ClientEntry &e) { return name < e.fileName; });
    return findFrom(after - m_shown.cbegin(), typed);
}
