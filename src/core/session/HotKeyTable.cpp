/*
 * Translates a key press into a HotKeyAction value without touching a control itself. action()
 * tries the keys that work on every page first, then the cylinder keys, and hands the rest to
 * pageAction(), where the page decides. A letter taken in an earlier step therefore never reaches
 * a page. The same page numbers also select the help file.
 */
#include "HotKeyTable.h"

namespace {

HotKeyAction click(const char *target) {
    return {HotKeyAction::Click, -1, QLatin1String(target)};
}

// The force-gas buttons, cylinder 1 to 8, on the bottom row of letters.
int forceGasCylinder(int key) {
    switch (key) {
    case Qt::Key_Z:
        return 1;
    case Qt::Key_X:
        return 2;
    case Qt::Key_C:
        return 3;
    case Qt::Key_V:
        return 4;
    case Qt::Key_B:
        return 5;
    case Qt::Key_N:
        return 6;
    case Qt::Key_M:
        return 7;
    // On layouts where Shift and comma give the less-than sign, Qt reports Key_Less, so both codes
    // mean cylinder 8.
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 8;
    default:
        // Zero means no cylinder key, which lets action() use the result directly as its
        // condition.
        return 0;
    }
}

bool isCalibrationKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Escape:
    case Qt::Key_P:
    case Qt::Key_O:
        return true;
    default:
        // The digit 9 is not a calibration key.
        return key >= Qt::Key_0 && key <= Qt::Key_8;
    }
}

} // namespace

// Shift is not filtered out, so a shifted letter acts like the plain one.
HotKeyAction HotKeyTable::action(int key, Qt::KeyboardModifiers modifiers, int page) {
    // Control and Alt combinations belong to the controls (shortcuts, mnemonics).
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    // Relies on the Page enum following the order of the function keys: F3 gives 2, which is
    // Calibration.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F8)
        return {HotKeyAction::SelectPage, key - Qt::Key_F1, {}};
    const bool keypad = modifiers & Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_F10:
        return {HotKeyAction::Exit, -1, {}};
    case Qt::Key_F:
        return {HotKeyAction::ToggleFullScreen, -1, {}};
    case Qt::Key_H:
        return {HotKeyAction::OpenHelp, -1, {}};
    case Qt::Key_I:
        return click("Button_About_Diagram");
    case Qt::Key_A:
        return click("Button_Gas_Fors_All");
    case Qt::Key_Asterisk:
        // Only the keypad asterisk forces all cylinders; the one on the main keys falls through
        // and ends as None.
        if (keypad)
            return click("Button_Gas_Fors_All");
        break;
    default:
        break;
    }
    if (const int cylinder = forceGasCylinder(key))
        return {HotKeyAction::Click, -1, QStringLiteral("Button_Gas_Fors%1").arg(cylinder)};
    return pageAction(key, modifiers, page);
}

HotKeyAction HotKeyTable::pageAction(int key, Qt::KeyboardModifiers, int page) {
    const auto byPage = [page](const char *configuration, const char *calibration,
                               const char *settings) -> HotKeyAction {
        // A null target, from an unlisted page or a missing button, gives None: R on the Settings
        // page does nothing.
        const char *target = page == Configuration ? configuration
                             : page == Calibration ? calibration
                             : page == Settings    ? settings
                                                   : nullptr;
        return target ? click(target) : HotKeyAction{};
    };
    switch (key) {
    case Qt::Key_D:
        return byPage("Button_CFG_Default", "Button_CLB_Default", "Button_INI_Default");
    case Qt::Key_L:
        return byPage("Button_CFG_Load", "Button_CLB_Load", "Button_INI_Load");
    case Qt::Key_S:
        // On these two pages S starts or stops the run, so they are tested before the Save
        // buttons.
        if (page == Oscilloscope)
            return click("Button_OSC_StartStop");
        if (page == AutoCalibration)
            return click("Button_ACB_StartStop");
        return byPage("Button_CFG_Save", "Button_CLB_Save", "Button_INI_Save");
    case Qt::Key_R:
        return byPage("Button_CFG_Receiv", "Button_CLB_Receiv", nullptr);
    case Qt::Key_T:
        return byPage("Button_CFG_Transmitt", "Button_CLB_Transmitt", nullptr);
    default:
        break;
    }
    if (page == Configuration && (key == Qt::Key_Up || key == Qt::Key_Down))
        return {HotKeyAction::PageKey, page, {}};
    if (page == Calibration && isCalibrationKey(key))
        return {HotKeyAction::PageKey, page, {}};
    return {};
}

// Page 0 with "English" gives F1_Eng.pdf, and page 4 gives F5-1_Eng.pdf.
QString HotKeyTable::helpFileName(int page, const QString &language) {
    QString lang = language.left(3);
    // The language comes from a file: keep it from leaving the Help folder.
    lang.replace(u'/', u'_').replace(u'\\', u'_').replace(u'.', u'_');
    // The language is filled in last, so a percent sign in it cannot be taken for a placeholder by
    // a later arg().
    return QStringLiteral("F%1%2_%3.pdf")
        .arg(page + 1)
        .arg(page == AutoCalibration ? QStringLiteral("-1") : QString())
        .arg(lang);
}
