/*
 * Runs the client card's search as a small state machine over the clients database. While Find is
 * down, a changed text searches from the top and Again goes on after m_position; both end in
 * takeFirstFrom(), which takes over the first candidate that can be read and sets the highlight.
 * When nothing matches, the card is emptied. Releasing Find ends the search and may bring back the
 * file remembered when it was pressed.
 */
#include "clients/ClientSearch.h"

#include "clients/ClientRules.h"
#include "clients/ClientsDatabase.h"
#include "config/ConfigModel.h"
#include "session/ConfigFileService.h"
#include "settings/Settings_Class.h"

#include <utility>

ClientSearch::ClientSearch(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {
    // Text typed while the folder was still being looked at, that found nothing, is tried
    // again on what the look brought.
    connect(&parts.database, &ClientsDatabase::scanFinished, this, [this] {
        // The flag is cleared by any finished scan, so one search is repeated at most once. A
        // match found meanwhile or a released Find leaves the card alone.
        if (std::exchange(m_awaitingList, false) && m_down && !m_text.isEmpty() && !m_open) {
            searchFirst();
            emit stateChanged();
        }
    });
}

void ClientSearch::setFindDown(bool down) {
    if (down == m_down)
        return;
    m_down = down;
    if (down) {
        m_text.clear();
        // Kept before the first search, because both a match and emptyCard() change the current
        // file name.
        m_savedName = m_parts.settings.CFG_File_Name;
        m_parts.database.watch(this);
        // Activation: files saved elsewhere since the last look are found too.
        m_parts.database.refresh();
    } else {
        closeListing();
        m_parts.database.unwatch(this);
        // A car number on the card means that a client is chosen, and that choice stays.
        if (m_parts.files.carNumberText().isEmpty())
            m_parts.files.restoreClient(m_savedName);
        m_text.clear();
        setHighlight({});
    }
    emit stateChanged();
}

void ClientSearch::setFindText(const QString &text) {
    if (!m_down || text == m_text)
        return;
    m_text = text;
    if (!text.isEmpty()) {
        searchFirst();
    } else {
        emptyCard();
        closeListing();
    }
    emit stateChanged();
}

void ClientSearch::again() {
    if (!m_down || m_text.isEmpty())
        return;
    searchNext();
    emit stateChanged();
}

void ClientSearch::newClient() {
    if (m_down)
        return;
    emptyCard();
    emit stateChanged();
}

// Clears the record's client texts, the current file name and the car number text together, so the
// card does not mix an old file's name with empty fields.
void ClientSearch::emptyCard() {
    m_parts.model.edit([](Configuration_Class &c) { c.clearCarAndOwner(); });
    m_parts.settings.CFG_File_Name.clear();
    m_parts.files.setCarNumberText(QString());
}

void ClientSearch::closeListing() {
    m_open = false;
    m_position.clear();
}

void ClientSearch::searchFirst() {
    closeListing();
    const ClientsDatabase &db = m_parts.database;
    // Set before the empty-list return below, so that a search made before the first scan has
    // brought any entries is tried again too. A match clears it.
    m_awaitingList = db.scanning() || !db.scanned();
    // A folder without configuration files leaves the card as it is.
    if (m_parts.database.entries().isEmpty())
        return;
    if (takeFirstFrom(m_parts.database.findFirst(m_text))) {
        m_awaitingList = false;
        return;
    }
    emptyCard();
    setHighlight({});
}

// When nothing follows the last match, the search starts over from the top; with a single matching
// file, Again therefore finds that same file.
void ClientSearch::searchNext() {
    const QString after = m_position;
    m_open = false;
    if (!after.isEmpty() && takeFirstFrom(m_parts.database.findAfter(after, m_text)))
        return;
    // The end of the list: on from the top.
    searchFirst();
}

// Tries candidates until one can be taken over. After a failure it goes on by file name rather
// than by position, and gives false when no candidate is left.
bool ClientSearch::takeFirstFrom(std::optional<qsizetype> candidate) {
    const ClientsDatabase &db = m_parts.database;
    while (candidate) {
        const QString name = db.entries().at(*candidate).fileName;
        if (m_parts.files.takeOverClient(name)) {
            m_open = true;
            m_position = name;
            setHighlight(ClientRules::highlightedLabels(m_text, m_parts.model.record(),
                                                        m_parts.settings.CFG_File_Name));
            return true;
        }
        // Gone or unreadable since the last look: not a match.
        candidate = db.findAfter(name, m_text);
    }
    return false;
}

void ClientSearch::setHighlight(const QStringList &labels) {
    if (labels == m_highlighted)
        return;
    m_highlighted = labels;
    emit highlightChanged();
}
