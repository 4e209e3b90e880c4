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

constexpr QLatin1StringView KeyPrefix("PF");
constexpr QLatin1StringView SaltPrefix("PS$");
constexpr QLatin1StringView EntrySaltedPrefix("PB");
constexpr char Base32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr int CostMin = 10;
constexpr int CostMax = 24;
// The older per-entry form: 6 bytes of salt and 9 of hash in the key.
constexpr int EntrySaltBytes = 6;
constexpr int EntryHashBytes = 9;

QByteArray digest(const QString &password, const QByteArray &salt, int costLog2, int bytes) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              1 << costLog2, bytes);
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

QByteArray randomBytes(int size) {
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return bytes;
}

// "<prefix><cost>$<base32>": the cost and the decoded bytes, when the key has that form.
std::optional<std::pair<int, QByteArray>> costAndBytes(const QString &key, QLatin1StringView prefix,
                                                       int size) {
    if (!key.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype dollar = key.indexOf(u'$');
    bool ok = false;
    const int cost = key.mid(prefix.size(), dollar - prefix.size()).toInt(&ok);
    if (dollar < 0 || !ok || cost < CostMin || cost > CostMax)
        return std::nullopt;
    const auto bytes = fromBase32(QStringView(key).mid(dollar + 1));
    if (!bytes || bytes->size() != size)
        return std::nullopt;
    return std::pair{cost, *bytes};
}

std::optional<QByteArray> saltIn(const QString &key) {
    if (!key.startsWith(SaltPrefix, Qt::CaseInsensitive))
        return std::nullopt;
    const auto salt = fromBase32(QStringView(key).mid(SaltPrefix.size()));
    if (!salt || salt->size() != PasswordMemory::SaltBytes)
        return std::nullopt;
    return salt;
}

std::optional<QByteArray> fileSalt(const QStringList &keys) {
    for (const QString &key : keys) {
        if (const auto salt = saltIn(key))
            return salt;
    }
    return std::nullopt;
}

bool entrySaltedMatches(const QString &key, const QString &password) {
    const auto parts = costAndBytes(key, EntrySaltedPrefix, EntrySaltBytes + EntryHashBytes);
    if (!parts)
        return false;
    const auto &[cost, bytes] = *parts;
    return sameBytes(digest(password, bytes.left(EntrySaltBytes), cost, EntryHashBytes),
                     bytes.mid(EntrySaltBytes));
}

// Older files: the SHA-256 in hexadecimal as the file kept it (cut to the key width), or the
// password itself; keys are read in upper case.
bool legacyMatches(const QString &key, const QString &password) {
    const QString hash = PasswordMemory::legacyHash(password);
    return key.compare(hash.left(Key_Store::KeyColumns), Qt::CaseInsensitive) == 0 ||
           key.compare(hash, Qt::CaseInsensitive) == 0 ||
           key.compare(password, Qt::CaseInsensitive) == 0;
}

QString timeStamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
}

// The key of password in this store, giving the store its salt if it has none yet (a damaged
// salt entry is replaced: the keys made with it can no longer be checked anyway).
QString currentKey(Key_Store &store, const QString &password) {
    const QStringList keys = store.keys();
    std::optional<QByteArray> salt = fileSalt(keys);
    if (!salt) {
        for (const QString &key : keys) {
            if (key.startsWith(SaltPrefix, Qt::CaseInsensitive))
                store.Store_Delete(key);
        }
        salt = randomBytes(PasswordMemory::SaltBytes);
        store.Store_Set(SaltPrefix + toBase32(*salt), timeStamp());
    }
    return PasswordMemory::fileKey(password, *salt, PasswordMemory::CostLog2);
}

} // namespace

PasswordMemory::PasswordMemory(QString path, QString codePage)
    : m_path(std::move(path))
    , m_codePage(std::move(codePage)) {}

QString PasswordMemory::fileKey(const QString &password, const QByteArray &salt, int costLog2) {
    return KeyPrefix + QString::number(costLog2) + u'$' +
           toBase32(digest(password, salt, costLog2, HashBytes));
}

QString PasswordMemory::entrySaltedKey(const QString &password, const QByteArray &salt) {
    return EntrySaltedPrefix + QString::number(CostLog2) + u'$' +
           toBase32(salt + digest(password, salt, CostLog2, EntryHashBytes));
}

QString PasswordMemory::legacyHash(const QString &password) {
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool PasswordMemory::isRemembered(const QString &password) {
    if (password.isEmpty())
        return false;
    Key_Store store(m_codePage);
    if (!store.Store_Open(m_path))
        return false; // missing or unreadable: nothing remembered
    const QStringList keys = store.keys();
    if (const auto salt = fileSalt(keys)) {
        const QString key = fileKey(password, *salt, CostLog2);
        for (const QString &k : keys) {
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    for (const QString &key : keys) {
        if (entrySaltedMatches(key, password) || legacyMatches(key, password)) {
            // Replaced in place, so no trace of the password stays in the file.
            const Key_Store::Entry entry = store.Store_Find(key).value_or(Key_Store::Entry{});
            store.Store_Delete(key);
            store.Store_Set(currentKey(store, password), entry.value, entry.remark);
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
    // An entry salted per entry is left as it is: finding it would cost a key derivation per
    // such entry, and the current key is found first from now on.
    const QString key = currentKey(store, password);
    for (const QString &k : store.keys()) {
        if (k.compare(key, Qt::CaseInsensitive) == 0 || legacyMatches(k, password))
            store.Store_Delete(k);
    }
    store.Store_Set(key, timeStamp(), note);
    return store.Store_Save(m_path);
}
