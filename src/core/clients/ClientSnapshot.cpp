#include "clients/ClientSnapshot.h"

#include <QFile>
#include <QSaveFile>

#include <bit>
#include <cstring>

namespace {

constexpr char Magic[8] = {'K', 'G', 'C', 'L', 'S', 'N', 'P', '1'};
static_assert(std::endian::native == std::endian::little, "the snapshot is stored as in memory");

// A cheap 64-bit checksum over whole words: catches a damaged or cut file, not an attacker.
quint64 checksum(const char *data, qsizetype size) {
    quint64 sum = 0x9E3779B97F4A7C15ull;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        sum = (sum ^ word) * 0x100000001B3ull + (sum >> 29);
    }
    for (; i < size; ++i)
        sum = (sum ^ quint8(data[i])) * 0x100000001B3ull;
    return sum;
}

struct RowHead {
    qint64 size;
    qint64 modified;
    quint32 flags;
    quint32 nameLength;
    ClientEntry::Ends ends;
};

class Writer {
public:
    template <typename T> void raw(const T &value) {
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof(T));
    }
    void chars(QStringView text) {
        raw(quint64(text.size()));
        m_bytes.append(reinterpret_cast<const char *>(text.utf16()),
                       text.size() * qsizetype(sizeof(char16_t)));
    }
    QByteArray &bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

class Reader {
public:
    explicit Reader(QByteArrayView bytes)
        : m_bytes(bytes) {}
    template <typename T> bool raw(T &value) {
        if (m_bytes.size() - m_at < qsizetype(sizeof(T)))
            return false;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    bool chars(qsizetype count, QString &text) {
        const qsizetype bytes = count * qsizetype(sizeof(char16_t));
        if (count < 0 || m_bytes.size() - m_at < bytes)
            return false;
        text = QString(reinterpret_cast<const QChar *>(m_bytes.data() + m_at), count);
        m_at += bytes;
        return true;
    }
    bool chars(QString &text) {
        quint64 count = 0;
        return raw(count) && count <= quint64(m_bytes.size()) && chars(qsizetype(count), text);
    }
    const char *here() const { return m_bytes.data() + m_at; }
    bool skip(qsizetype bytes) {
        if (bytes < 0 || m_bytes.size() - m_at < bytes)
            return false;
        m_at += bytes;
        return true;
    }
    bool atEnd() const { return m_at == m_bytes.size(); }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

} // namespace

bool ClientSnapshot::write(const QString &path, const Content &content) {
    Writer w;
    w.chars(content.folder);
    w.chars(content.codePage);
    w.chars(content.generation);
    w.raw(quint64(content.entries.size()));
    for (const ClientEntry &e : content.entries) {
        const RowHead head{e.size, e.modified,
                           quint32(e.readable ? 1 : 0) | quint32(e.configuration ? 2 : 0),
                           quint32(e.fileName.size()), e.textEnds()};
        w.raw(head);
    }
    for (const ClientEntry &e : content.entries)
        w.bytes().append(reinterpret_cast<const char *>(e.fileName.utf16()),
                         e.fileName.size() * qsizetype(sizeof(char16_t)));
    for (const ClientEntry &e : content.entries)
        w.bytes().append(reinterpret_cast<const char *>(e.packedTexts().utf16()),
                         e.packedTexts().size() * qsizetype(sizeof(char16_t)));
    w.raw(quint64(content.search.ends().size()));
    w.bytes().append(reinterpret_cast<const char *>(content.search.ends().constData()),
                     content.search.ends().size() * qsizetype(sizeof(quint32)));
    w.chars(content.search.chars());

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const quint64 sum = checksum(w.bytes().constData(), w.bytes().size());
    file.write(Magic, sizeof(Magic));
    file.write(reinterpret_cast<const char *>(&sum), sizeof(sum));
    file.write(w.bytes());
    return file.commit();
}

std::optional<ClientSnapshot::Content> ClientSnapshot::read(const QString &path,
                                                            const QString &folder,
                                                            const QString &codePage,
                                                            const QString &generation) {
    if (generation.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    constexpr qsizetype Head = sizeof(Magic) + sizeof(quint64);
    if (bytes.size() < Head || std::memcmp(bytes.constData(), Magic, sizeof(Magic)) != 0)
        return std::nullopt;
    quint64 sum = 0;
    std::memcpy(&sum, bytes.constData() + sizeof(Magic), sizeof(sum));
    Reader r(QByteArrayView(bytes).sliced(Head));
    Content c;
    quint64 rows = 0;
    if (!r.chars(c.folder) || !r.chars(c.codePage) || !r.chars(c.generation) ||
        c.folder != folder || c.codePage != codePage || c.generation != generation ||
        sum != checksum(bytes.constData() + Head, bytes.size() - Head) || !r.raw(rows) ||
        rows > quint64(bytes.size()) / sizeof(RowHead))
        return std::nullopt;
    QList<RowHead> heads(qsizetype(rows), RowHead{});
    for (RowHead &h : heads) {
        if (!r.raw(h))
            return std::nullopt;
    }
    c.entries.resize(qsizetype(rows));
    for (qsizetype i = 0; i < qsizetype(rows); ++i) {
        if (!r.chars(heads.at(i).nameLength, c.entries[i].fileName))
            return std::nullopt;
    }
    for (qsizetype i = 0; i < qsizetype(rows); ++i) {
        const RowHead &h = heads.at(i);
        ClientEntry &e = c.entries[i];
        QString packed;
        if (!r.chars(h.ends.back(), packed) || !e.setPacked(std::move(packed), h.ends))
            return std::nullopt;
        e.size = h.size;
        e.modified = h.modified;
        e.readable = h.flags & 1;
        e.configuration = h.flags & 2;
    }
    quint64 endCount = 0;
    if (!r.raw(endCount) || endCount > quint64(bytes.size()) / sizeof(quint32))
        return std::nullopt;
    QList<quint32> ends;
    ends.resize(qsizetype(endCount));
    const qsizetype endBytes = qsizetype(endCount) * qsizetype(sizeof(quint32));
    const char *at = r.here();
    if (!r.skip(endBytes))
        return std::nullopt;
    std::memcpy(ends.data(), at, size_t(endBytes));
    QString chars;
    if (!r.chars(chars) || !r.atEnd())
        return std::nullopt;
    auto search =
        ClientSearchIndex::fromStored(std::move(chars), std::move(ends), c.entries.size());
    if (!search)
        return std::nullopt;
    c.search = std::move(*search);
    return c;
}
