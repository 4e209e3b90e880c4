/*
 * Prepares the texts of a client list for fast prefix search and runs that search. The constructor
 * lets Built::append() lay out row after row in three arrays, and then points its views at them;
 * fromStored() points the same views at arrays that already lie in memory. find() works on the
 * views alone, so it does not matter where they came from, and m_keep holds their memory alive.
 */
#include "clients/ClientSearchIndex.h"

#include <cstring>

ClientSearchIndex::ClientSearchIndex(const ClientEntries &entries) {
    auto built = std::make_shared<Built>();
    // An estimate for reserve(): it counts the whole file name where the car number alone is
    // stored. Texts that grow in upper case may still exceed it, and the string then grows by
    // itself.
    qsizetype total = 0;
    for (const ClientEntry &e : entries)
        total += e.textEnds()[ClientEntry::SearchedTexts - 1] + e.fileName.size();
    built->chars.reserve(total);
    built->ends.reserve(entries.size() * PerRow);
    built->leads.reserve(entries.size() * ClientEntry::SearchedTexts);
    for (const ClientEntry &e : entries)
        built->append(e);
    // The views are taken after the last append, since growing an array can move it. Moving the
    // shared pointer afterwards leaves the arrays where they are.
    m_chars = built->chars;
    m_ends = std::span<const quint32>(built->ends.constData(), size_t(built->ends.size()));
    m_leads = std::span<const char16_t>(built->leads.constData(), size_t(built->leads.size()));
    m_keep = std::move(built);
}

void ClientSearchIndex::Built::append(const ClientEntry &e) {
    // An unreadable row still gets its full number of ends and leads, because find() computes a
    // row's place by multiplication.
    if (!e.readable) {
        // Empty texts and car number: nothing typed matches them.
        for (int i = 0; i < PerRow; ++i)
            ends.append(quint32(chars.size()));
        leads.append(QList<char16_t>(ClientEntry::SearchedTexts, u'\0'));
        return;
    }
    const qsizetype base = chars.size();
    const quint32 searched = e.textEnds()[ClientEntry::SearchedTexts - 1];
    // One conversion per row; a letter that grows in upper case (ß) moves the ends, so such a
    // row is converted text by text.
    const QString upper = QStringView(e.packedTexts()).first(searched).toString().toUpper();
    if (upper.size() == qsizetype(searched)) {
        chars += upper;
        // A row's ends count from its own start; adding base makes them positions in chars. With
        // base 40, ends 3 and 10 become 43 and 50.
        for (int i = 0; i < ClientEntry::SearchedTexts; ++i)
            ends.append(quint32(base + e.textEnds()[size_t(i)]));
    } else {
        for (int i = 0; i < ClientEntry::SearchedTexts; ++i) {
            chars += e.text(i).toString().toUpper();
            ends.append(quint32(chars.size()));
        }
    }
    quint32 begin = quint32(base);
    // Has to run before the car number's end is appended: until then the last SearchedTexts ends
    // are this row's texts.
    for (qsizetype i = ends.size() - ClientEntry::SearchedTexts; i < ends.size(); ++i) {
        leads.append(ends.at(i) > begin ? chars.at(begin).unicode() : u'\0');
        begin = ends.at(i);
    }
    chars += e.carNumber();
    ends.append(quint32(chars.size()));
}

std::optional<ClientSearchIndex> ClientSearchIndex::fromStored(std::shared_ptr<const void> keep,
                                                               QStringView chars,
                                                               std::span<const quint32> ends,
                                                               std::span<const char16_t> leads,
                                                               qsizetype rows) {
    if (qsizetype(ends.size()) != rows * PerRow ||
        qsizetype(leads.size()) != rows * ClientEntry::SearchedTexts)
        return std::nullopt;
    // Ends that never fall, with the last one equal to the length of chars, let find() subtract
    // and compare without bounds checks. Zero rows need empty chars.
    quint32 previous = 0;
    for (const quint32 end : ends) {
        if (end < previous)
            return std::nullopt;
        previous = end;
    }
    if (previous != quint32(chars.size()))
        return std::nullopt;
    ClientSearchIndex index;
    index.m_keep = std::move(keep);
    index.m_chars = chars;
    index.m_ends = ends;
    index.m_leads = leads;
    return index;
}

std::optional<qsizetype> ClientSearchIndex::find(qsizetype first, QStringView typed,
                                                 QStringView upperTyped) const {
    if (typed.isEmpty() || first < 0)
        return std::nullopt;
    const char16_t *chars = m_chars.utf16();
    const quint32 *ends = m_ends.data();
    const qsizetype n = upperTyped.size();
    const size_t bytes = size_t(n) * sizeof(char16_t);
    const char16_t lead = upperTyped.isEmpty() ? u'\0' : upperTyped.front().unicode();
    const char16_t *leads = m_leads.data();
    for (qsizetype row = first; row < rows(); ++row) {
        const quint32 *rowEnds = ends + row * PerRow;
        const char16_t *rowLeads = leads + row * ClientEntry::SearchedTexts;
        for (int i = 0; i < ClientEntry::SearchedTexts; ++i) {
            // An empty text has lead 0, so it drops out here for typed text that starts with a
            // letter or digit.
            if (rowLeads[i] != lead)
                continue;
            // A text begins where the one before it ends. For a row's first text that is the car
            // number's end of the previous row, hence index -1; the very first text begins at 0.
            const quint32 begin = i == 0 ? (row == 0 ? 0 : rowEnds[-1]) : rowEnds[i - 1];
            if (rowEnds[i] - begin >= quint32(n) &&
                std::memcmp(chars + begin, upperTyped.utf16(), bytes) == 0)
                return row;
        }
        // The car number lies between the row's last two ends and must match in full length and
        // letter case: AB1 does not find the car number AB12.
        const quint32 begin = rowEnds[ClientEntry::SearchedTexts - 1];
        const quint32 end = rowEnds[ClientEntry::SearchedTexts];
        if (end - begin == quint32(typed.size()) &&
            std::memcmp(chars + begin, typed.utf16(), size_t(typed.size()) * sizeof(char16_t)) == 0)
            return row;
    }
    return std::nullopt;
}
