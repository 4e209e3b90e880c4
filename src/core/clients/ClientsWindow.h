#pragma once

#include "clients/ClientListModel.h"

#include <QObject>

class ClientsDatabase;
class ConfigFileService;

// The state of the clients window (Form_DTB): its rows, whether Load is usable, what Load
// does and the status line. The window follows it.
class ClientsWindow : public QObject {
    Q_OBJECT
public:
    ClientsWindow(ClientsDatabase &database, ConfigFileService &files,
                  ClientListModel::TextLookup text, QObject *parent = nullptr);

    ClientListModel &model() { return m_model; }
    // The last look at the folder listed at least one file.
    bool found() const { return m_found; }
    // Enabled by the first look that found a file, and stays so.
    bool loadEnabled() const { return m_loadEnabled; }

    // The window became active: look at the folder again.
    void activated();
    void setShown(bool shown);
    // Load or a double click with the given row selected (-1: none). True when the window
    // closes: a file was chosen, or the list is empty and the file last chosen loads again.
    bool load(int selectedRow);

    // The status line: files, unreadable ones, a look in progress, a missing folder.
    struct Status {
        enum class Kind { Listed, Scanning, FolderMissing } kind = Kind::Listed;
        int files = 0;
        int unreadable = 0;
        int done = 0;
        int total = 0;
        QString folder;
    };
    Status status() const { return m_status; }
    QString statusText() const;

signals:
    void changed();

private:
    void follow();

    ClientsDatabase &m_database;
    ConfigFileService &m_files;
    ClientListModel::TextLookup m_text;
    ClientListModel m_model;
    bool m_found = false;
    bool m_loadEnabled = false;
    Status m_status;
};
