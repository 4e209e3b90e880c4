#pragma once

#include "clients/ClientEntry.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <span>

// What the client search compares, for every row of a list, upper-cased once and laid back to
// back in one array: the eight searched texts and the car number as it is. A search as you
// type then walks contiguous memory and converts nothing. Plain value, built by a worker.
class ClientSearchIndex {
public:
    // Searched texts, then the car number.
    static constexpr int PerRow = ClientEntry::SearchedTexts + 1;

    ClientSearchIndex() = default;
    explicit ClientSearchIndex(const ClientEntries &entries);
    // The stored form (see chars() and ends()) read in place from memory that `keep` owns;
    // nullopt when it does not fit `rows` rows.
    static std::optional<ClientSearchIndex>
    fromStored(std::shared_ptr<const void> keep, QStringView chars, std::span<const quint32> ends,
               std::span<const char16_t> leads, qsizetype rows);

    qsizetype rows() const { return qsizetype(m_ends.size()) / PerRow; }
    // The first row from `first` on whose searched texts one begins with upperTyped, or whose
    // car number is typed as typed. An unreadable file never matches; empty text never does.
    std::optional<qsizetype> find(qsizetype first, QStringView typed, QStringView upperTyped) const;

    QStringView chars() const { return m_chars; }
    std::span<const quint32> ends() const { return m_ends; }
    std::span<const char16_t> leads() const { return m_leads; }

private:
    struct Built {
        QString chars;
        QList<quint32> ends;
        QList<char16_t> leads;
        void append(const ClientEntry &entry);
    };

    std::shared_ptr<const void> m_keep; // owns what the views below show
    QStringView m_chars;
    std::span<const quint32> m_ends; // PerRow ends per row into m_chars
    // The first letter of each searched text (0 when empty): most rows are passed over by
    // reading this small array alone.
    std::span<const char16_t> m_leads;
};
