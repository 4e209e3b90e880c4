#pragma once

#include <QString>

// Passwords remembered on this PC, in the keyed text file Passwords.txt: one entry per password,
// value = when it was remembered ("yyyy.MM.dd hh:mm:ss"), remark = the note.
//
// The key never holds the password: it is a salted PBKDF2-HMAC-SHA256 hash with its cost,
// "PB<log2 iterations>$<salt and hash>", so the cost can be raised later. The file cuts keys at
// 29 characters and reads them in upper case, so salt (6 bytes) and hash (9 bytes) are written
// in base32: "PB16$" and 24 characters. Entries of older files (an unsalted SHA-256 of the
// password, cut to 29 characters, or the password itself) still count; a matching one is
// rewritten in the salted form at once.
class PasswordMemory {
public:
    static constexpr int CostLog2 = 16; // 65536 iterations, ~50-100 ms per check
    static constexpr int SaltBytes = 6;
    static constexpr int HashBytes = 9;

    explicit PasswordMemory(QString path, QString codePage = QString());

    QString path() const { return m_path; }
    // Whether password was remembered; an old-form match is upgraded in the file.
    bool isRemembered(const QString &password);
    // Adds or replaces the entry of password, keeping every other line. False when the file
    // exists but cannot be read (it is then left alone) or cannot be written.
    bool remember(const QString &password, const QString &note);

    static QString saltedKey(const QString &password, const QByteArray &salt, int costLog2);
    static QString newKey(const QString &password);
    static bool keyMatches(const QString &key, const QString &password);
    static QString legacyHash(const QString &password);

private:
    QString m_path;
    QString m_codePage;
};
