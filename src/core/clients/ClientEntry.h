#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>

// One configuration file of the clients folder as the clients database sees it: its name,
// the stamp that tells whether it changed (size and modification time), and the client texts
// it holds. Plain value, so a scan worker can build it. The nine texts live in one string:
// a folder of 100 000 files is then a few hundred thousand allocations, not millions.
struct ClientEntry {
    // The nine client texts, each under the configuration-file key of the same name.
    enum Text {
        Car_Model,
        Car_Engine,
        Car_Jet,
        Date_Save,
        Date_Mounting,
        User_Name,
        User_Phone,
        User_Address,
        Car_Comments,
        TextCount
    };
    // The search looks at every text but the comments.
    static constexpr int SearchedTexts = Car_Comments;
    using Texts = std::array<QString, TextCount>;
    using Ends = std::array<quint32, TextCount>;

    static QLatin1String key(int text);

    QString fileName; // with its extension, as the folder lists it
    qint64 size = -1;
    qint64 modified = 0; // ms since the epoch
    // The file could be opened and read within the size limit.
    bool readable = false;
    // It holds configuration keys (not empty, not garbage); otherwise the texts are empty.
    bool configuration = false;

    QStringView text(int which) const;
    void setTexts(const Texts &texts);
    // The nine texts back to back and where each ends: the stored form.
    const QString &packedTexts() const { return m_packed; }
    const Ends &textEnds() const { return m_ends; }
    // False when the ends do not fit the packed texts (a damaged store).
    bool setPacked(QString packed, const Ends &ends);

    // The file name without its extension.
    QStringView carNumber() const;
    bool sameStamp(const ClientEntry &other) const {
        return size == other.size && modified == other.modified;
    }
    // Listed in the window's status line as unreadable.
    bool unreadable() const { return !readable || !configuration; }

private:
    QString m_packed;
    Ends m_ends{};
};

using ClientEntries = QList<ClientEntry>;
