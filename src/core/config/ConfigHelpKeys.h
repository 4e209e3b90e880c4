#pragma once

#include <QString>
#include <functional>

// Which hint text explains a control of the Configuration tab. Buttons carry their own
// "<objectName>_Hint"; a caption label and its editors share the hint of the label's role
// ("Label_CFG_RPM_Sensitiv", "UpDown_CFG_RPM_Sensitiv" -> "RPM_Sensitiv_Hint"), where a few
// roles use a shorter or a "CFG_" prefixed key.
class ConfigHelpKeys {
public:
    using Knows = std::function<bool(const QString &key)>;

    // The role of a tab control: the part after "_CFG_", empty for other names.
    static QString role(const QString &objectName);
    // The caption label that belongs to a control, empty when it has no role.
    static QString labelName(const QString &objectName);
    // Whether the control's help also follows the keyboard focus and typing (the client
    // card's editors); every control's help follows the mouse.
    static bool followsFocus(const QString &objectName);
    // The first hint key the language knows, empty when none explains the control.
    static QString hintKey(const QString &objectName, const Knows &knows);
};
