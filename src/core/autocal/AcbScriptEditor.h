#pragma once

#include <QString>
#include <QStringList>

// The script editor of the AutoCalibration tab: the text being built, the injector number to
// add, and which of its buttons may be used. A typed or pasted text is checked before it is
// taken; a refused one leaves the text as it was.
class AcbScriptEditor {
public:
    explicit AcbScriptEditor(int cylinders = 4);

    void setCylinders(int cylinders);
    int cylinders() const { return m_cylinders; }
    // UpDown_ACB_SCR_Inject: 1 ... cylinder count.
    void setInjector(int k);
    int injector() const { return m_injector; }

    // The whole text; false (and problem()) when it is no script for these cylinders.
    bool setText(const QString &text);
    QString text() const { return m_text; }
    // The text as it is stored: without a final "+".
    QString stored() const;
    QString problem() const { return m_problem; }

    void addSymbol();
    void addPlus();
    void clearSymbol();
    void clearAll();
    void setDefault();

    bool symbolEnabled() const;
    bool plusEnabled() const;
    bool injectorEnabled() const;
    // Button_ACB_Script may be released (a script with at least one step).
    bool scriptButtonEnabled() const { return !m_text.isEmpty(); }
    // Captions of the step buttons: one per group, the cumulative digits.
    QStringList stepCaptions() const;

private:
    int groups() const;

    int m_cylinders;
    int m_injector = 1;
    QString m_text;
    QString m_problem;
};
