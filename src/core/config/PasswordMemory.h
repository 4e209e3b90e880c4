#pragma once

#include <QString>

// Passwords remembered on this PC, in the keyed text file Passwords.txt: one entry per password,
// value = when it was remembered ("yyyy.MM.dd hh:mm:ss"), remark = the note.
//
// The key never holds the password: it is a PBKDF2-HMAC-SHA256 hash with its cost,
// "PF<log2 iterations>$<hash>", so the cost can be raised later. The hash is salted with the
// file's own random salt, kept in one entry "PS$<salt>": a check is one derivation however many
// passwords the file holds (a salt per entry made it one per entry, seconds of a frozen window
// with a few dozen cars). The file cuts keys at 29 characters and reads them in upper case, so
// salt and hash (15 bytes each) are written in base32, 24 characters.
//
// Older entries still count, and a matching one is rewritten in the current form at once: a
// hash salted per entry ("PB16$" with salt and hash), an unsalted SHA-256 of the password cut
// to 29 characters, or the password itself.
class PasswordMemory {
public:
    static constexpr int CostLog2 = 16; // 65536 iterations, ~50-100 ms per check
    static constexpr int SaltBytes = 15;
    static constexpr int HashBytes = 15;

    explicit PasswordMemory(QString path, QString codePage = QString());

    QString path() const { return m_path; }
    // Whether password was remembered; an old-form match is upgraded in the file.
    bool isRemembered(const QString &password);
    // Adds or replaces the entry of password, keeping every other line. False when the file
    // exists but cannot be read (it is then left alone) or cannot be written.
    bool remember(const QString &password, const QString &note);

    static QString fileKey(const QString &password, const QByteArray &salt, int costLog2);
    static QString legacyHash(const QString &password);
    // The older form salted per entry, as files of earlier versions hold it.
    static QString entrySaltedKey(const QString &password, const QByteArray &salt);

private:
    QString m_path;
    QString m_codePage;
};
