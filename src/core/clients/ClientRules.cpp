/*
 * Holds the comparisons that the clients search and the clients table rely on, as static functions
 * without state of their own. matches() hands its question to the search index,
 * highlightedLabels() tells which labels of the client card a match colours, and sortsBefore()
 * orders two cells of a column.
 */
#include "clients/ClientRules.h"

#include "clients/ClientSearchIndex.h"

#include "config/Configuration_Class.h"
#include "config/Key_Store.h"

#include <algorithm>

// Builds an index of this single entry for each call, so the answer is whether row 0 is found. For
// a whole list, one index of all its entries spares that work per row.
bool ClientRules::matches(const ClientEntry &entry, const QString &typed,
                          const QString &upperTyped) {
    // One rule: the search index's.
    return ClientSearchIndex(ClientEntries{entry}).find(0, typed, upperTyped).has_value();
}

// The order is a contract: highlightedLabels() takes the car number's label at 0 and field i's
// label at i + 1.
const QStringList &ClientRules::clientLabels() {
    static const QStringList labels{
        QStringLiteral("Label_CFG_Car_Num"),           QStringLiteral("Label_CFG_Car_Model"),
        QStringLiteral("Label_CFG_Car_Engine"),        QStringLiteral("Label_CFG_Car_Date_Save"),
        QStringLiteral("Label_CFG_Car_Date_Mounting"), QStringLiteral("Label_CFG_Owner_Name"),
        QStringLiteral("Label_CFG_Owner_Phone"),       QStringLiteral("Label_CFG_Owner_Address"),
    };
    return labels;
}

QStringList ClientRules::highlightedLabels(const QString &typed, const Configuration_Class &c,
                                           const QString &cfgFileName) {
    const QString upper = typed.toUpper();
    QStringList blue;
    if (typed.isEmpty())
        return blue;
    if (Key_Store::Strip_Extension(cfgFileName) == upper)
        blue << clientLabels().at(0);
    // In the order of clientLabels() after the car number's.
    const std::array<const QString *, 7> fields{&c.Car_Model,     &c.Car_Engine, &c.Date_Save,
                                                &c.Date_Mounting, &c.User_Name,  &c.User_Phone,
                                                &c.User_Address};
    for (size_t i = 0; i < fields.size(); ++i) {
        // Typed bm becomes BM; the field "Bmw X5" cut to two letters gives BM as well, so its
        // label turns blue.
        if (fields[i]->left(upper.size()).toUpper() == upper)
            blue << clientLabels().at(qsizetype(i) + 1);
    }
    return blue;
}

// Folds b (98) to B (66) before comparing. "ab" goes before "ABC" because the shared part is equal
// and the first is shorter; equal texts give false both ways, as a sort needs.
bool ClientRules::sortsBefore(QStringView a, QStringView b) {
    const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = fold(pa[i]), y = fold(pb[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}
