#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The ECU's 64-byte access block: the password (bytes 0..7) and a short note (bytes 8..63),
// both filled up with 0xFF. The note is the setting date (10 characters), then "/" + name,
// "//" + phone and "///" + comments for the fields that are not empty; the number of slashes
// tells the fields apart, so the name and the phone cannot hold a "/".
struct PasswordBlock {
    static constexpr int BlockLength = 64;
    static constexpr int PasswordMax = 8;
    static constexpr int NoteShared = 46; // name, phone and comments with their separators
    static constexpr int DateLength = 10;
    static constexpr char Filler = char(0xFF);

    QString password;
    QString date;
    QString name;
    QString phone;
    QString comments; // lines separated by "\r\n"

    bool hasPassword() const { return !password.isEmpty(); }

    // 1..8 characters of the 8-bit range, none of them the filler.
    static bool isValidPassword(const QString &password);
    // A name or phone with "/" would read back as another field.
    static bool isValidField(const QString &text) { return !text.contains(u'/'); }
    // Characters of the shared 46 that the fields use, separators included.
    static int noteUsed(const QString &name, const QString &phone, const QString &comments);
    int noteUsed() const { return noteUsed(name, phone, comments); }
    // Everything fits the block and the fields can be told apart on reading.
    bool isEncodable() const;

    QString noteText() const;
    // The 64 bytes of the write (command 56); the note is cut at the block's end.
    QByteArray payload() const;

    // From the 64 bytes of the block: 0xFF bytes are skipped, other bytes that are not
    // printable are dropped, so a garbled block shows what it can.
    static PasswordBlock fromBlock(QByteArrayView block);
    // From the whole reply frame of command 50 (address, 50, block, checksum).
    static PasswordBlock fromReply(QByteArrayView reply);
    static void parseNote(const QString &note, PasswordBlock &into);

    // The note as shown and remembered: line breaks of the comments become blanks.
    QString noteOneLine() const;
    // Today's date in a fixed 10-character form, so the reader finds the fields after it.
    static QString today();

    bool operator==(const PasswordBlock &) const = default;
};
