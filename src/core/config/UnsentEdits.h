#pragma once

#include "config/Configuration_Class.h"

#include <QList>
#include <QStringList>

#include <optional>

// The edits the ECU has not got yet: the fields of the editor table whose value differs from
// what the ECU last reported or was last sent. Nothing is counted before the first read or
// write, since until then nobody knows what the ECU holds.
class UnsentEdits {
public:
    // The whole record as the ECU holds it now (after a read or a full write).
    void setBaseline(const Configuration_Class &config) { m_baseline = config; }
    // The fields carried by codes went out with their current values.
    void accept(const QList<int> &codes, const Configuration_Class &config);
    void forget() { m_baseline.reset(); }
    bool known() const { return m_baseline.has_value(); }

    // Field keys of the edited fields, in editor-table order.
    QStringList keys(const Configuration_Class &config) const;

private:
    std::optional<Configuration_Class> m_baseline;
};
