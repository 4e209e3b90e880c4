/*
 * Compares the current record with a remembered copy field by field; accept() carries the sent
 * fields into that copy, after which keys() no longer lists them.
 */
#include "config/UnsentEdits.h"

#include "config/ConfigEditorTable.h"
#include "config/ConfigField.h"
#include "config/ConfigFieldTable.h"

void UnsentEdits::accept(const QList<int> &codes, const Configuration_Class &config) {
    if (!m_baseline)
        return;
    for (const int code : codes) {
        for (const ConfigField *f : ConfigFieldTable::ofParam(code))
            f->setValue(*m_baseline, f->value(config));
    }
}

QStringList UnsentEdits::keys(const Configuration_Class &config) const {
    QStringList found;
    if (!m_baseline)
        return found;
    for (const ConfigEditorRow &row : ConfigEditorTable::rows()) {
        const ConfigField &f = ConfigEditorTable::fieldFor(row, config);
        // Rows that resolve to the same field add its key once.
        if (!found.contains(f.key) && f.value(config) != f.value(*m_baseline))
            found << f.key;
    }
    return found;
}
