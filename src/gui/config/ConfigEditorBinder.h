#pragma once

#include "config/ConfigEditorTable.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <functional>
#include <optional>

class ConfigChannel;
class ConfigField;
class QLabel;
class QWidget;

// Binds the Configuration tab's editors to the record through the editor table: finds each
// control by its objectName under the root (or creates it in its section's group box), shows
// its field in the field's format, passes edits through the model's one edit path (with the
// couplings) to "transmit now", refills from the model and follows the firmware rules, the
// editors' switches and the editor lock set.
class ConfigEditorBinder : public QObject {
    Q_OBJECT
public:
    using TextLookup = std::function<QString(const QString &key)>;

    // Another window's mirrors of the tab's editors: "ComboBox_SBS_RPM_Divider" stands for
    // "ComboBox_CFG_RPM_Divider" with part "SBS". Only the editors found there are bound.
    struct Mirror {
        QString part;
        bool tunableInjector = true; // the injector type "ANOTHER" is offered
    };

    ConfigEditorBinder(ConfigChannel &config, QWidget &root, TextLookup text,
                       QObject *parent = nullptr);
    ConfigEditorBinder(ConfigChannel &config, QWidget &root, TextLookup text, Mirror mirror,
                       QObject *parent = nullptr);

    // Edits reach the record only while true; false during a refill.
    bool Editors_Active() const { return m_editorsActive; }
    // Fill_Config_Tab: every editor from the record, then the enabling.
    void Fill_Config_Tab();
    // Enables each editor as the firmware, its switch and the lock set allow.
    void Set_Param_Editors_Enabled();
    // The injector-number editor's maximum follows the connected ECU's model family.
    void showCylinderLimit();
    QWidget *editor(const QString &name) const { return m_editors.value(name); }

signals:
    // An editor's edit reached the record (field key as in the field table).
    void edited(const QString &key);

private:
    QWidget *create(const ConfigEditorRow &row);
    QWidget *createInjectionMode(QWidget *group);
    void connectEditor(const ConfigEditorRow &row, QWidget *editor);
    void Apply_Edit(const ConfigEditorRow &row, const QVariant &value);
    void applyInjectionMode(int mode);
    void applyPolarity(bool plus, bool checked);
    void send(const ConfigField &field);
    void show(const ConfigEditorRow &row);
    void showInjectionMode();
    void showField(const ConfigField &field);
    QStringList comboItems(const ConfigEditorRow &row) const;
    int comboIndex(const ConfigEditorRow &row, const QStringList &items) const;
    bool choose(const ConfigEditorRow &row, int position);
    QString text(const QString &key, const QString &fallback) const;
    // A tab control's name as this binder's root names it.
    QString nameOf(const QString &tabName) const;
    void bind();

    ConfigChannel &m_config;
    QWidget &m_root;
    TextLookup m_text;
    std::optional<Mirror> m_mirror;
    bool m_editorsActive = true;
    QHash<QString, QWidget *> m_editors;
    QHash<QString, QWidget *> m_displays;
    QHash<QString, QLabel *> m_labels;
};
