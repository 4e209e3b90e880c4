/*
 * The outermost edit copies the record, runs the change on it, then report() compares copy and
 * record and emits the signals. Edits nested inside only write, and a replacement is an edit with
 * a flag raised first.
 */
#include "config/ConfigModel.h"

#include "config/ConfigFieldTable.h"

ConfigModel::ConfigModel(QObject *parent)
    : QObject(parent) {}

void ConfigModel::edit(const Change &change) {
    // An edit inside an edit (a coupling, a catalogue choice) is reported by the outer one.
    if (m_depth > 0) {
        change(m_record);
        return;
    }
    const Configuration_Class before = m_record;
    ++m_depth;
    change(m_record);
    // Back to zero before the signals, so an edit made by a slot takes its own snapshot and is
    // reported itself.
    --m_depth;
    report(before);
}

void ConfigModel::replace(const Change &change) {
    m_replaced = true;
    edit(change);
}

bool ConfigModel::setValue(const ConfigField &field, const QVariant &value) {
    bool converted = false;
    edit([&](Configuration_Class &c) { converted = field.setValue(c, value); });
    return converted;
}

void ConfigModel::follow(QObject *context,
                         const std::function<void(const Configuration_Class &)> &follower) {
    follower(m_record);
    connect(this, &ConfigModel::changed, context, [this, follower] { follower(m_record); });
}

void ConfigModel::report(const Configuration_Class &before) {
    // A difference outside the field table gives changed() without any fieldChanged().
    if (!(before == m_record)) {
        for (const ConfigField &field : ConfigFieldTable::fields()) {
            if (field.value(before) != field.value(m_record))
                emit fieldChanged(field);
        }
    }
    emit changed();
    if (m_replaced) {
        m_replaced = false;
        emit recordReplaced();
    }
}
