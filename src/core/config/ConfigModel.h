#pragma once

#include "config/ConfigField.h"
#include "config/Configuration_Class.h"

#include <QObject>

#include <functional>

// The configuration record as a model: every change (an editor, a file load, a read from the
// ECU, factory values, a catalogue choice) goes through edit() or replace(), and whoever shows
// or uses a value follows the signals instead of keeping a copy.
//
// Bulk writers (the transfer's decoders, the file reader, the catalogues) work on the record
// inside an edit; the model then compares the fields of the field table and reports each one
// that changed.
class ConfigModel : public QObject {
    Q_OBJECT
public:
    using Change = std::function<void(Configuration_Class &)>;

    explicit ConfigModel(QObject *parent = nullptr);

    const Configuration_Class &record() const { return m_record; }

    // A change of some fields; fieldChanged() for each that differs afterwards, then changed().
    void edit(const Change &change);
    // The record as a whole from elsewhere (a file, a full read, factory values, the
    // identification): as edit(), then recordReplaced() even when nothing differs.
    void replace(const Change &change);
    // One field through its table row; false (and nothing changed) when the value does not
    // convert to the field's type.
    bool setValue(const ConfigField &field, const QVariant &value);
    template <typename T, typename V> void set(T Configuration_Class::*member, V &&value) {
        edit([&](Configuration_Class &c) { c.*member = std::forward<V>(value); });
    }

    // True while the signals of a replace() are being emitted: followers that react only to
    // the installer's edits skip those.
    bool replacing() const { return m_replaced; }

    // Calls follower now and after every change, for as long as context lives.
    void follow(QObject *context, const std::function<void(const Configuration_Class &)> &follower);

    // For the bulk writers constructed around the record; they write only inside an edit.
    Configuration_Class &recordForWriters() { return m_record; }

signals:
    void fieldChanged(const ConfigField &field);
    // After every edit, once, whether or not a field of the table changed.
    void changed();
    // The whole record was replaced: editors refill.
    void recordReplaced();

private:
    void report(const Configuration_Class &before);

    Configuration_Class m_record;
    int m_depth = 0;
    bool m_replaced = false;
};
