#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The keyed text store of the settings and configuration files: one entry per line, the key
// padded to 29 columns, the value, then " {remark}". Lines end in CR LF; the text is 8-bit in
// the chosen code page (UTF-8 when the file starts with a byte-order mark).
//
// A store holds one file between an open and the following save or close. Keys read from a file
// are held in upper case, keys set by the program as given; look-up ignores letter case.
class Key_Store {
public:
    static constexpr int KeyColumns = 29;

    explicit Key_Store(QString codePage = QString());

    QString codePage() const { return codePage_; }
    void setCodePage(const QString &codePage);

    // Reads and parses the whole file; false (and no entries) when it does not exist or cannot
    // be read.
    bool Store_Open(const QString &path);
    // Store_Open, or an empty store when the file does not exist. False when the file exists but
    // cannot be read: saving then would lose its entries.
    bool Store_Open_Or_New(const QString &path);
    // As Store_Open, but the value is the first n characters after the key (trimmed) and the
    // remark a blank: for scanning files by a fixed-width field.
    bool Store_Open_Fixed(const QString &path, int n);
    // Parses a file's bytes held in memory, as Store_Open would read them.
    void Store_Open_Bytes(const QByteArray &bytes, int fixedWidth = -1);
    // False when the file opened last is no clean text of ours (binary data, a broken
    // encoding): what could be read is there, and saving over the file first keeps it whole as
    // backupPathFor().
    bool understood() const { return understood_; }
    static QString backupPathFor(const QString &path) { return path + QStringLiteral(".bak"); }

    struct Entry {
        QString value;
        QString remark;
    };
    // Case-insensitive look-up; remembers the index found (lastIndex()).
    std::optional<Entry> Store_Find(const QString &key);
    // Found only when the whole value is a decimal integer (optional minus sign).
    std::optional<int> Store_Get_Int(const QString &key);
    // Found only when the value is TRUE or FALSE in any letter case.
    std::optional<bool> Store_Get_Bool(const QString &key);
    // Case-insensitive search of a value.
    bool Store_Find_Value(const QString &text) const;
    // Whether any key starts with prefix, in any letter case: readers of whole families of
    // keys (table cells) skip their look-ups when a file holds none of them.
    bool hasKeyStartingWith(QStringView prefix) const;

    // Replaces the entry in place (the key takes the spelling given) or appends it.
    void Store_Set(const QString &key, const QString &value, const QString &remark = QString());
    void Store_Set_Int(const QString &key, int value, const QString &remark = QString());
    void Store_Set_Bool(const QString &key, bool value, const QString &remark = QString());
    bool Store_Delete(const QString &key);

    // Writes every entry as a line, in order, to a temporary file that then replaces the file,
    // so a failure never leaves a half-written file. A file that was not understood is first
    // copied to backupPathFor(path). On success the entries are released; on failure they are
    // kept, false is returned and errorString() says why.
    bool Store_Save(const QString &path);
    void Store_Close();

    QString errorString() const { return error_; }
    int lastIndex() const { return lastIndex_; }
    int count() const { return keys_.size(); }
    QStringList keys() const;

    // One open-set-save of a single key.
    static bool Store_Set_One(const QString &path, const QString &key, const QString &value,
                              const QString &remark = QString(),
                              const QString &codePage = QString());
    // One open-find-close of a single key.
    static std::optional<QString> Store_Get_One(const QString &path, const QString &key,
                                                const QString &codePage = QString());

    // Parses one line; nothing for blank lines and lines starting with "{" or "[".
    struct Line {
        QString key;
        QString value;
        QString remark;
    };
    static std::optional<Line> parseLine(const QString &text, int fixedWidth = -1);
    static std::optional<Line> parseLine(QStringView text, int fixedWidth = -1);
    static QString formatLine(const QString &key, const QString &value, const QString &remark);

    // The name up to its last "."; the name itself when it has none.
    static QString Strip_Extension(const QString &name);
    struct SplitPath {
        QString folder;
        QString name;
    };
    // Splits at the last "\" or "/"; nothing when there is none.
    static std::optional<SplitPath> Split_Path(const QString &path);

private:
    bool openFile(const QString &path, int fixedWidth);
    bool backUp(const QString &path);
    int indexOf(const QString &key) const;
    void append(const QString &key, const QString &value, const QString &remark);
    void rebuildIndex();
    // One formatted line and its CR LF.
    static void appendLine(QString &text, QStringView key, QStringView value, QStringView remark);

    QString codePage_;
    bool utf8File_ = false;
    bool understood_ = true;
    // The text of the file read last; entries read from it are views into it (copied out by
    // Store_Find() and keys()), entries set by the program hold their own strings.
    QString text_;
    QStringList keys_;
    QStringList values_;
    QStringList remarks_;
    // Upper-cased key to the line of its first entry: look-ups stay fast in huge files while
    // the lines keep their order.
    QHash<QString, int> index_;
    int lastIndex_ = -1;
    QString error_;
    mutable QString upperKey_; // look-up buffer of indexOf()
};
