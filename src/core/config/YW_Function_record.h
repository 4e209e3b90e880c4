#pragma once

#include <QString>

// A function of the yellow wire. Name, Hint and the captions are text keys, looked up in the
// current language by the view; Timer_1/Timer_2 remember the pauses last used for it.
struct YW_Function_record {
    QString Name;
    QString Hint;
    bool Timer_1_Shown = false;
    bool Timer_2_Shown = false;
    QString Timer_1_Caption;
    QString Timer_2_Caption;
    QString Timer_1_Caption_Suffix; // appended to the looked-up caption text
    int Timer_1 = 0;
    int Timer_2 = 0;
};
