#pragma once

#include <QString>
#include <Qt>

// What a key pressed in the main window does, by the page shown. The window carries it out:
// controls are found by name, so keys whose control does not exist yet do nothing.
struct HotKeyAction {
    enum Kind {
        None,
        SelectPage,       // page
        Exit,             // run the shutdown and close
        ToggleFullScreen, // maximised <-> normal
        OpenHelp,         // the page's help file
        Click,            // click the control named target when it is enabled
        PageKey,          // the page itself handles the key (options list, map editing)
    };
    Kind kind = None;
    int page = -1;
    QString target;

    bool operator==(const HotKeyAction &) const = default;
};

class HotKeyTable {
public:
    enum Page {
        General,
        Configuration,
        Calibration,
        Oscilloscope,
        AutoCalibration,
        Errors,
        Settings,
        About
    };

    static HotKeyAction action(int key, Qt::KeyboardModifiers modifiers, int page);
    // "F" + page number (1..8), "-1" on the AutoCalibration page, "_" + the first three letters
    // of the language, ".pdf".
    static QString helpFileName(int page, const QString &language);

private:
    static HotKeyAction pageAction(int key, Qt::KeyboardModifiers modifiers, int page);
};
