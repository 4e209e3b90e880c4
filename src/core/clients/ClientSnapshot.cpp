/*
 * Stores a folder's client entries together with their search index in one binary file and reads
 * them back. write() collects everything in a Writer, then puts the magic bytes and a checksum
 * before it. read() maps the file and walks the same order with a Reader, giving up at the first
 * thing that does not fit. Entries are copied out, while the search index keeps views into the
 * mapping and shares its ownership. Any change of order or alignment has to be made in both
 * functions.
 */
#include "clients/ClientSnapshot.h"

#include <QFile>
#include <QSaveFile>

#include <bit>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first bytes of the file; read() turns down a file that starts differently before it looks at
// anything else.
constexpr char Magic[8] = {'K', 'G', 'C', 'L', 'S', 'N', 'P', '3'};
static_assert(std::endian::native == std::endian::little, "the snapshot is stored as in memory");

// A cheap 64-bit checksum over whole words: catches a damaged or cut file, not an attacker.
quint64 checksum(const char *data, qsizetype size) {
    std::array<quint64, 4> lanes{0x9E3779B97F4A7C15ull, 1, 2, 3};
    // Blocks of 32 bytes feed four lanes with one word each, and the rest goes in byte by byte: 70
    // bytes are two blocks and 6 single bytes.
    qsizetype i = 0;
    for (; i + 32 <= size; i += 32) {
        for (size_t k = 0; k < lanes.size(); ++k) {
            quint64 word;
            std::memcpy(&word, data + i + qsizetype(k) * 8, 8);
            lanes[k] = (lanes[k] ^ word) * 0x100000001B3ull;
        }
    }
    // Each lane is shifted by a different amount, so that equal lanes do not cancel each other
    // out.
    quint64 sum = lanes[0] ^ (lanes[1] << 1) ^ (lanes[2] << 2) ^ (lanes[3] << 3);
    for (; i < size; ++i)
        sum = (sum ^ quint8(data[i])) * 0x100000001B3ull;
    return sum;
}

#ifdef MAP_POPULATE
constexpr int Populate = MAP_POPULATE;
#else
// Adds nothing to the mmap flags, so pages are loaded as they are touched.
constexpr int Populate = 0;
#endif

// The file mapped read-only with its pages in place: no copy and no page faults one by one.
// The search index is read from it where it lies, so the mapping lives as long as that does.
class Mapping {
public:
    // On any failure, and for an empty file, the data stays null and the size 0, which read()
    // turns down as too short. The descriptor can be closed at once because a mapping does not
    // need it.
    explicit Mapping(const QString &path) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            void *at =
                ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | Populate, fd, 0);
            if (at != MAP_FAILED) {
                m_data = static_cast<const char *>(at);
                m_size = qsizetype(st.st_size);
            }
        }
        ::close(fd);
    }
    ~Mapping() {
        if (m_data)
            ::munmap(const_cast<char *>(m_data), size_t(m_size));
    }
    // A copy would unmap the same range a second time.
    Mapping(const Mapping &) = delete;
    Mapping &operator=(const Mapping &) = delete;
    QByteArrayView bytes() const { return {m_data, m_size}; }

private:
    const char *m_data = nullptr;
    qsizetype m_size = 0;
};

// Magic and checksum, 16 bytes, are not part of what Writer and Reader hold, so their align()
// functions add them to get the position in the file.
constexpr qsizetype HeadBytes = sizeof(Magic) + sizeof(quint64);

// The fixed part of a row, copied as raw memory, so it must stay trivially copyable. Name length
// counts characters, not bytes; the length of the packed texts has no field because the last of
// ends gives it.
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
    // The count is in characters; Reader::chars() doubles it to get bytes.
    void chars(QStringView text) {
        raw(quint64(text.size()));
        m_bytes.append(reinterpret_cast<const char *>(text.utf16()),
                       text.size() * qsizetype(sizeof(char16_t)));
    }
    // Arrays read in place start on a word.
    void align() {
        // With 29 bytes collected the position in the file is 45, so three zero bytes bring it to
        // 48.
        while ((m_bytes.size() + HeadBytes) % 8 != 0)
            m_bytes.append('\0');
    }
    QByteArray &bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Walks the bytes from front to back. Each read or skip first checks that enough bytes are left
// and answers false if not, so a short file ends the reading instead of running past its end.
class Reader {
public:
    explicit Reader(QByteArrayView bytes)
        : m_bytes(bytes) {}
    template <typename T> bool raw(T &value) {
        if (m_bytes.size() - m_at < qsizetype(sizeof(T)))
            return false;
        // Copied rather than read through a pointer, because a value after texts of any length may
        // not be aligned for its type.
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
        // A count above the size of all bytes is refused before the conversion, so doubling it for
        // the byte length cannot overflow.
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
    // The outer remainder matters on a boundary: position 45 skips 3 bytes, position 48 skips 0
    // and not 8. Has to match Writer::align().
    bool align() { return skip((8 - (m_at + HeadBytes) % 8) % 8); }
    // Unlike chars() this copies nothing: the view holds while the bytes exist, and the position
    // must be aligned for char16_t.
    bool view(qsizetype count, QStringView &text) {
        const qsizetype bytes = count * qsizetype(sizeof(char16_t));
        if (count < 0 || m_bytes.size() - m_at < bytes)
            return false;
        text = QStringView(reinterpret_cast<const char16_t *>(m_bytes.data() + m_at), count);
        m_at += bytes;
        return true;
    }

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
        // Bit 0 of the flags tells readable, bit 1 configuration; read() tests the same bits.
        const RowHead head{e.size, e.modified,
                           quint32(e.readable ? 1 : 0) | quint32(e.configuration ? 2 : 0),
                           quint32(e.fileName.size()), e.textEnds()};
        w.raw(head);
    }
    // All heads lie together before the names and texts, so read() can compute the place of any
    // head from its row number.
    for (const ClientEntry &e : content.entries)
        w.bytes().append(reinterpret_cast<const char *>(e.fileName.utf16()),
                         e.fileName.size() * qsizetype(sizeof(char16_t)));
    for (const ClientEntry &e : content.entries)
        w.bytes().append(reinterpret_cast<const char *>(e.packedTexts().utf16()),
                         e.packedTexts().size() * qsizetype(sizeof(char16_t)));
    // The three counts come first, so that read() can check the sizes before it points into the
    // arrays.
    w.raw(quint64(content.search.ends().size()));
    w.raw(quint64(content.search.leads().size()));
    w.raw(quint64(content.search.chars().size()));
    w.align();
    w.bytes().append(reinterpret_cast<const char *>(content.search.ends().data()),
                     qsizetype(content.search.ends().size_bytes()));
    w.align();
    w.bytes().append(reinterpret_cast<const char *>(content.search.leads().data()),
                     qsizetype(content.search.leads().size_bytes()));
    w.align();
    w.bytes().append(reinterpret_cast<const char *>(content.search.chars().utf16()),
                     content.search.chars().size() * qsizetype(sizeof(char16_t)));

    // QSaveFile writes to a temporary file and replaces the old one in commit(), so a mapping of
    // the earlier snapshot keeps its contents. A failed write makes commit() return false.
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
    // An empty stamp identifies no state of the folder, and would otherwise equal an empty one in
    // the file.
    if (generation.isEmpty())
        return std::nullopt;
    auto mapping = std::make_shared<const Mapping>(path);
    const QByteArrayView bytes = mapping->bytes();
    constexpr qsizetype Head = HeadBytes;
    if (bytes.size() < Head || std::memcmp(bytes.data(), Magic, sizeof(Magic)) != 0)
        return std::nullopt;
    quint64 sum = 0;
    std::memcpy(&sum, bytes.data() + sizeof(Magic), sizeof(sum));
    Reader r(bytes.sliced(Head));
    Content c;
    quint64 rows = 0;
    // Folder, code page and stamp are compared before the checksum, which has to walk the whole
    // file. The limit on rows keeps a wrong count from resizing the list beyond what the file
    // could hold.
    if (!r.chars(c.folder) || !r.chars(c.codePage) || !r.chars(c.generation) ||
        c.folder != folder || c.codePage != codePage || c.generation != generation ||
        sum != checksum(bytes.data() + Head, bytes.size() - Head) || !r.raw(rows) ||
        rows > quint64(bytes.size()) / sizeof(RowHead))
        return std::nullopt;
    const char *heads = r.here();
    if (!r.skip(qsizetype(rows) * qsizetype(sizeof(RowHead))))
        return std::nullopt;
    // Copies the head out, since the texts before the heads can leave them unaligned.
    const auto head = [heads](qsizetype i) {
        RowHead h;
        std::memcpy(&h, heads + i * qsizetype(sizeof(RowHead)), sizeof(h));
        return h;
    };
    c.entries.resize(qsizetype(rows));
    for (qsizetype i = 0; i < qsizetype(rows); ++i) {
        if (!r.chars(head(i).nameLength, c.entries[i].fileName))
            return std::nullopt;
    }
    for (qsizetype i = 0; i < qsizetype(rows); ++i) {
        const RowHead h = head(i);
        ClientEntry &e = c.entries[i];
        QString packed;
        // The last end is the length of the row's packed texts. If setPacked() refuses them, the
        // whole snapshot is dropped, not just the row.
        if (!r.chars(h.ends.back(), packed) || !e.setPacked(std::move(packed), h.ends))
            return std::nullopt;
        e.size = h.size;
        e.modified = h.modified;
        e.readable = h.flags & 1;
        e.configuration = h.flags & 2;
    }
    quint64 endCount = 0, leadCount = 0, charCount = 0;
    // Counts limited by the file's size keep the multiplications below from overflowing.
    if (!r.raw(endCount) || !r.raw(leadCount) || !r.raw(charCount) || !r.align() ||
        endCount > quint64(bytes.size()) / sizeof(quint32) ||
        leadCount > quint64(bytes.size()) / sizeof(char16_t))
        return std::nullopt;
    // May be read in place because a mapping starts on a page and align() counts from the start of
    // the file.
    const auto *ends = reinterpret_cast<const quint32 *>(r.here());
    if (!r.skip(qsizetype(endCount) * qsizetype(sizeof(quint32))) || !r.align())
        return std::nullopt;
    const auto *leads = reinterpret_cast<const char16_t *>(r.here());
    QStringView chars;
    // Bytes left over after the last array mean another layout, so they are refused as well.
    if (!r.skip(qsizetype(leadCount) * qsizetype(sizeof(char16_t))) || !r.align() ||
        charCount > quint64(bytes.size()) || !r.view(qsizetype(charCount), chars) || !r.atEnd())
        return std::nullopt;
    // Passing the mapping on keeps it alive as long as the index or a copy of it exists. The row
    // count comes from the entries, so index and list cannot differ in length.
    auto search = ClientSearchIndex::fromStored(mapping, chars, {ends, size_t(endCount)},
                                                {leads, size_t(leadCount)}, c.entries.size());
    if (!search)
        return std::nullopt;
    c.search = std::move(*search);
    return c;
}
