/*
 * Turns the database's state into what the clients window shows, and a chosen row into a file to
 * load. Every signal from the database ends in follow(), which takes the state over afresh and
 * emits changed(); statusText() then builds its line from the stored status alone. Showing the
 * window registers it as a watcher, and hiding it ends that.
 */
#include "clients/ClientsWindow.h"

#include "clients/ClientsDatabase.h"
#include "session/ConfigFileService.h"

// The model is built from m_text, as the parameter has been moved from by then; m_text must
// therefore stay declared before m_model.
ClientsWindow::ClientsWindow(ClientsDatabase &database, ConfigFileService &files,
                             ClientListModel::TextLookup text, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_files(files)
    , m_text(std::move(text))
    , m_model(database, m_text) {
    connect(&database, &ClientsDatabase::entriesChanged, this, &ClientsWindow::follow);
    connect(&database, &ClientsDatabase::scanningChanged, this, &ClientsWindow::follow);
    connect(&database, &ClientsDatabase::scanProgress, this, [this](int done, int total) {
        m_status.done = done;
        m_status.total = total;
        follow();
    });
    // The database may already hold a list, which no signal would announce again.
    follow();
}

void ClientsWindow::activated() {
    m_database.refresh();
}

void ClientsWindow::setShown(bool shown) {
    if (shown)
        m_database.watch(this);
    else
        m_database.unwatch(this);
}

void ClientsWindow::follow() {
    const ClientEntries &entries = m_database.entries();
    m_found = !entries.isEmpty();
    m_loadEnabled = m_loadEnabled || m_found;
    m_status.files = int(entries.size());
    m_status.unreadable = m_database.unreadableCount();
    m_status.folder = m_database.folder();
    m_status.kind = m_database.scanning()       ? Status::Kind::Scanning
                    : !m_database.folderFound() ? Status::Kind::FolderMissing
                                                : Status::Kind::Listed;
    // Cleared between looks, so that the next one starts as "looking" and not with the counts of
    // the last.
    if (!m_database.scanning())
        m_status.done = m_status.total = 0;
    emit changed();
}

bool ClientsWindow::load(int selectedRow) {
    if (!m_loadEnabled)
        return false;
    if (!m_found) {
        // An empty list with Load still usable from an earlier look: the file last chosen.
        m_files.loadClient(QString());
        return true;
    }
    // No name means no row to load, so false keeps the window open.
    const QString name = m_model.fileName(selectedRow);
    if (name.isEmpty())
        return false;
    m_files.loadClient(name);
    return true;
}

// A missing folder replaces the whole line; otherwise parts are appended in turn: files,
// unreadable ones if there are some, then the progress. Until a total is known, the progress has
// no numbers.
QString ClientsWindow::statusText() const {
    const auto text = [this](const char *key) { return m_text(QLatin1String(key)); };
    using Kind = Status::Kind;
    if (m_status.kind == Kind::FolderMissing)
        return text("DTB_Status_No_Folder").arg(m_status.folder);
    QString line = text("DTB_Status_Clients").arg(m_status.files);
    if (m_status.unreadable > 0)
        line += QStringLiteral(", ") + text("DTB_Status_Unreadable").arg(m_status.unreadable);
    if (m_status.kind == Kind::Scanning)
        line +=
            QStringLiteral(" - ") +
            (m_status.total > 0 ? text("DTB_Status_Reading").arg(m_status.done).arg(m_status.total)
                                : text("DTB_Status_Looking"));
    return line;
}
