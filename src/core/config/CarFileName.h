#pragma once

#include <QString>

// The configuration file named after a car number. The car number itself can come from the
// ECU or the keyboard and is kept unchanged (the ECU gets it back byte for byte); only the
// file name derived from it is made safe, so that it always names a file directly inside the
// configuration folder:
//  - path separators ("/", "\"), control characters (below 32 and 127) and the characters
//    file systems refuse (< > : " | ? *) each become "_";
//  - leading dots become "_" (no "." / ".." and no hidden files), as do trailing dots and
//    blanks (refused on Windows);
//  - a reserved device name (CON, PRN, AUX, NUL, COM1..9, LPT1..9, any case) gets a "_" in
//    front.
// An empty car number names no file.
class CarFileName {
public:
    static constexpr int MaxCarNumLength = 8;

    // The safe base name for a car number (no extension); empty for an empty car number.
    static QString safeBaseName(const QString &carNum);
    // safeBaseName + ".cfg"; empty for an empty car number.
    static QString fileNameFor(const QString &carNum);
    // True when a file name (with extension) stays directly inside any folder.
    static bool isSafeFileName(const QString &fileName);
};
