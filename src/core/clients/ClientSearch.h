#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

class ClientsDatabase;
class ConfigFileService;
class ConfigModel;
class Settings_Class;

// The client card's Find, Again and New: a search of the clients folder by the first letters
// of a client text or by the car number, which takes the matching file's client texts over
// and makes it the current file. Answers from the clients database (no walk of the folder per
// key typed); the file found is read whole when its texts are taken over.
//
// Find has two states. Up: New usable, Again not. Down: the find text is shown, every change
// of it searches again from the first file (by name), Again goes on after the last match and
// wraps to the top; releasing Find brings back the file chosen before when the search left
// the card without a car number.
class ClientSearch : public QObject {
    Q_OBJECT
public:
    struct Parts {
        ClientsDatabase &database;
        ConfigFileService &files;
        ConfigModel &model;
        Settings_Class &settings;
    };
    explicit ClientSearch(const Parts &parts, QObject *parent = nullptr);

    bool findDown() const { return m_down; }
    QString findText() const { return m_text; }
    // Client_Search_Open: the last step matched; Again goes on after that file.
    bool searchOpen() const { return m_open; }
    QString Client_Saved_Name() const { return m_savedName; }
    // The labels the last match colours blue (none after Find is released).
    QStringList highlighted() const { return m_highlighted; }

    // Button_CFG_User_Find pressed in or released.
    void setFindDown(bool down);
    // Edit_CFG_User_Find changed; acts only while Find is down.
    void setFindText(const QString &text);
    // Button_CFG_User_Again.
    void again();
    // Button_CFG_User_New (only while Find is up): an empty card for a new client.
    void newClient();

signals:
    void stateChanged();
    void highlightChanged();

private:
    void searchFirst();
    void searchNext();
    // Takes over the first file from position first on that matches and can be read.
    bool takeFirstFrom(std::optional<qsizetype> candidate);
    void emptyCard();
    void closeListing();
    void setHighlight(const QStringList &labels);

    Parts m_parts;
    bool m_down = false;
    QString m_text;
    bool m_open = false;
    QString m_position; // file name of the last match
    QString m_savedName;
    QStringList m_highlighted;
    // A search found nothing while the folder was being looked at.
    bool m_awaitingList = false;
};
