#pragma once

#include <QList>
#include <QString>

class Configuration_Class;
class ConfigField;

// The editors of the Configuration tab as data: which control edits which field, in which
// section, and which switch must be on for it to be usable. The tab builds and binds its
// editors from this list instead of wiring each one by hand.
struct ConfigEditorRow {
    enum class Kind { UpDown, CheckBox, ComboBox, TrackBar };
    QString name; // objectName of the control
    QString key;  // field key in ConfigFieldTable
    Kind kind = Kind::UpDown;
    int section = 1;   // 1..16
    QString switchKey; // a Bool field that must equal switchOn for the editor to be usable
    bool switchOn = true;

    // The caption label's objectName, "Label_CFG_" + the control's role.
    QString labelName() const;
    // The display text box's objectName of an up/down or slider ("Edit_CFG_" + role).
    QString displayName() const;
    const ConfigField &field() const;
};

struct ConfigSection {
    int number = 1;
    QString captionKey; // "CFG_Option_..."
    QString caption;    // English text
    QString groupName;  // objectName of its group box
};

class ConfigEditorTable {
public:
    static const QList<ConfigEditorRow> &rows();
    static const QList<ConfigSection> &sections();
    static const ConfigEditorRow *find(const QString &name);
    // Whether the firmware rules of the connected ECU and the row's switch let the editor be
    // used (the editor lock set comes on top of this).
    static bool allowed(const ConfigEditorRow &row, const Configuration_Class &config);
    struct Range {
        int min = 0;
        int max = 0;
        int step = 1;
    };
    // The field the row edits on this firmware (the two-fuel temperature editor edits the
    // delay from .19 on) and the range and step of its editor.
    static const ConfigField &fieldFor(const ConfigEditorRow &row,
                                       const Configuration_Class &config);
    static Range range(const ConfigEditorRow &row, const Configuration_Class &config);
    // Whether the editor's caption label is enabled: where the firmware offers the field; the
    // R.P.M. filter's caption follows its editor.
    static bool labelEnabled(const ConfigEditorRow &row, const Configuration_Class &config);
    // Whether the firmware offers the field at all (a check box is shown off otherwise).
    static bool offered(const ConfigEditorRow &row, const Configuration_Class &config);
};
