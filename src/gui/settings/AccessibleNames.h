#pragma once

#include <QString>

class Language;
class QWidget;

// Derives what a screen reader says for each control of a window, in one place, and again
// after every language change:
// - a group box around a single field names it by its title;
// - a label's text names the control it is the buddy of;
// - a control with the property "accessibleLabels" (object names of labels) is named by
//   those labels' texts, read together (a field captioned by a row and a column label);
// - a control with the property "accessibleKey" is named by that language text (symbol
//   buttons, controls without a label);
// - a control's hint becomes its description.
class AccessibleNames {
public:
    static constexpr const char *NameKeyProperty = "accessibleKey";
    static constexpr const char *LabelsProperty = "accessibleLabels";

    explicit AccessibleNames(const Language &language);

    void apply(QWidget *root) const;

    // A caption without its mnemonic ampersand, on one line.
    static QString spoken(const QString &caption);
    // Names the controls of root after their labels (buddies and "accessibleLabels"); windows
    // that set their own texts call it after each change of them.
    static void nameByLabels(QWidget *root);

private:
    // The one field (no button) a group box holds, if it holds exactly one.
    static QWidget *singleField(QWidget *group);

    const Language &m_language;
};
