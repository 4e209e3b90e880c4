#include "clients/ClientSearchIndex.h"

#include <cstring>

ClientSearchIndex::ClientSearchIndex(const ClientEntries &entries) {
    qsizetype total = 0;
    for (const ClientEntry &e : entries)
        total += e.textEnds()[ClientEntry::SearchedTexts - 1] + e.fileName.size();
    m_chars.reserve(total);
    m_ends.reserve(entries.size() * PerRow);
    for (const ClientEntry &e : entries)
        append(e);
}

void ClientSearchIndex::append(const ClientEntry &e) {
    if (!e.readable) {
        // Empty texts and car number: nothing typed matches them.
        for (int i = 0; i < PerRow; ++i)
            m_ends.append(quint32(m_chars.size()));
        return;
    }
    const qsizetype base = m_chars.size();
    const quint32 searched = e.textEnds()[ClientEntry::SearchedTexts - 1];
    // One conversion per row; a letter that grows in upper case (ß) moves the ends, so such a
    // row is converted text by text.
    const QString upper = QStringView(e.packedTexts()).first(searched).toString().toUpper();
    if (upper.size() == qsizetype(searched)) {
        m_chars += upper;
        for (int i = 0; i < ClientEntry::SearchedTexts; ++i)
            m_ends.append(quint32(base + e.textEnds()[size_t(i)]));
    } else {
        for (int i = 0; i < ClientEntry::SearchedTexts; ++i) {
            m_chars += e.text(i).toString().toUpper();
            m_ends.append(quint32(m_chars.size()));
        }
    }
    m_chars += e.carNumber();
    m_ends.append(quint32(m_chars.size()));
}

std::optional<ClientSearchIndex> ClientSearchIndex::fromStored(QString chars, QList<quint32> ends,
                                                               qsizetype rows) {
    if (ends.size() != rows * PerRow)
        return std::nullopt;
    quint32 previous = 0;
    for (const quint32 end : std::as_const(ends)) {
        if (end < previous)
            return std::nullopt;
        previous = end;
    }
    if (previous != quint32(chars.size()))
        return std::nullopt;
    ClientSearchIndex index;
    index.m_chars = std::move(chars);
    index.m_ends = std::move(ends);
    return index;
}

std::optional<qsizetype> ClientSearchIndex::find(qsizetype first, QStringView typed,
                                                 QStringView upperTyped) const {
    if (typed.isEmpty() || first < 0)
        return std::nullopt;
    const char16_t *chars = reinterpret_cast<const char16_t *>(m_chars.constData());
    const quint32 *ends = m_ends.constData();
    const qsizetype n = upperTyped.size();
    const size_t bytes = size_t(n) * sizeof(char16_t);
    const char16_t lead = upperTyped.isEmpty() ? u'\0' : upperTyped.front().unicode();
    for (qsizetype row = first; row < rows(); ++row) {
        const quint32 *rowEnds = ends + row * PerRow;
        quint32 begin = row == 0 ? 0 : rowEnds[-1];
        for (int i = 0; i < ClientEntry::SearchedTexts; ++i) {
            const quint32 end = rowEnds[i];
            if (end - begin >= quint32(n) && n > 0 && chars[begin] == lead &&
                std::memcmp(chars + begin, upperTyped.utf16(), bytes) == 0)
                return row;
            begin = end;
        }
        const quint32 end = rowEnds[ClientEntry::SearchedTexts];
        if (end - begin == quint32(typed.size()) &&
            std::memcmp(chars + begin, typed.utf16(), size_t(typed.size()) * sizeof(char16_t)) == 0)
            return row;
    }
    return std::nullopt;
}
