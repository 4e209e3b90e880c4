#include "config/PasswordMemory.h"

#include "config/Key_Store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <cstring>
#include <optional>

namespace {

constexpr QLatin1StringView Prefix("PB");
constexpr char Base32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr int CostMin = 10;
constexpr int CostMax = 24;

QByteArray digest(const QString &password, const QByteArray &salt, int costLog2) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              1 << costLog2, PasswordMemory::HashBytes);
}

// 15 bytes make 24 characters exactly.
QString toBase32(const QByteArray &bytes) {
    QString out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        buffer = (buffer << 8) | std::uint8_t(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out += QLatin1Char(Base32[(buffer >> bits) & 31]);
        }
    }
    if (bits > 0)
        out += QLatin1Char(Base32[(buffer << (5 - bits)) & 31]);
    return out;
}

std::optional<QByteArray> fromBase32(QStringView text) {
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        const char *at = std::strchr(Base32, c.toUpper().toLatin1());
        if (c.isNull() || !at || !*at)
            return std::nullopt;
        buffer = (buffer << 5) | quint32(at - Base32);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// Compares without an early exit, so the time does not tell how much matched.
bool sameBytes(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray randomSalt() {
    QByteArray salt(PasswordMemory::SaltBytes, '\0');
    for (char &byte : salt)
        byte = char(QRandomGenerator::system()->bounded(256));
    return salt;
}

} // namespace

PasswordMemory::PasswordMemory(QString path, QString codePage)
    : m_path(std::move(path))
    , m_codePage(std::move(codePage)) {}

QString PasswordMemory::saltedKey(const QString &password, const QByteArray &salt, int costLog2) {
    return Prefix + QString::number(costLog2) + u'$' +
           toBase32(salt + digest(password, salt, costLog2));
}

QString PasswordMemory::newKey(const QString &password) {
    return saltedKey(password, randomSalt(), CostLog2);
}

QString PasswordMemory::legacyHash(const QString &password) {
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool PasswordMemory::keyMatches(const QString &key, const QString &password) {
    if (!key.startsWith(Prefix, Qt::CaseInsensitive))
        return false;
    const qsizetype dollar = key.indexOf(u'$');
    bool ok = false;
    const int cost = key.mid(Prefix.size(), dollar - Prefix.size()).toInt(&ok);
    if (dollar < 0 || !ok || cost < CostMin || cost > CostMax)
        return false;
    const auto bytes = fromBase32(QStringView(key).mid(dollar + 1));
    if (!bytes || bytes->size() != SaltBytes + HashBytes)
        return false;
    return sameBytes(digest(password, bytes->left(SaltBytes), cost), bytes->mid(SaltBytes));
}

namespace {

// Older files: the SHA-256 in hexadecimal as the file kept it (cut to the key width), or the
// password itself; keys are read in upper case.
bool legacyMatches(const QString &key, const QString &password) {
    const QString hash = PasswordMemory::legacyHash(password);
    return key.compare(hash.left(Key_Store::KeyColumns), Qt::CaseInsensitive) == 0 ||
           key.compare(hash, Qt::CaseInsensitive) == 0 ||
           key.compare(password, Qt::CaseInsensitive) == 0;
}

} // namespace

bool PasswordMemory::isRemembered(const QString &password) {
    if (password.isEmpty())
        return false;
    Key_Store store(m_codePage);
    if (!store.Store_Open(m_path))
        return false; // missing or unreadable: nothing remembered
    const QStringList keys = store.keys();
    for (const QString &key : keys) {
        if (keyMatches(key, password))
            return true;
    }
    for (const QString &key : keys) {
        if (legacyMatches(key, password)) {
            // Replaced in place, so no trace of the password stays in the file.
            const Key_Store::Entry entry = store.Store_Find(key).value_or(Key_Store::Entry{});
            store.Store_Delete(key);
            store.Store_Set(newKey(password), entry.value, entry.remark);
            store.Store_Save(m_path);
            return true;
        }
    }
    return false;
}

bool PasswordMemory::remember(const QString &password, const QString &note) {
    if (password.isEmpty())
        return false;
    Key_Store store(m_codePage);
    if (!store.Store_Open_Or_New(m_path))
        return false;
    for (const QString &key : store.keys()) {
        if (keyMatches(key, password) || legacyMatches(key, password))
            store.Store_Delete(key);
    }
    const QString when =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
    store.Store_Set(newKey(password), when, note);
    return store.Store_Save(m_path);
}
