#pragma once

#include <QString>

// The car number editor names the configuration file: at most 8 characters, the file name
// made safe from them, and a label telling whether a save writes the current car's file, a
// new file or another existing file.
class CarNumberRule {
public:
    enum class FileState { Hidden, Exists, New, Current };

    struct Outcome {
        QString text;        // the editor's text, cut to 8 characters
        QString cfgFileName; // CFG_File_Name
        bool fileNameKnown = false;
        bool carNumberEdited = false;
        FileState state = FileState::Hidden;
    };

    static Outcome apply(const QString &text, const QString &carNum, const QString &cfgFolder);
    // The label's state for the editor's text and the file a save would write.
    static FileState stateFor(const QString &text, const QString &carNum, const QString &filePath);

    // Text key and colour (0xRRGGBB) of the file-state label.
    static QString labelKey(FileState state);
    static quint32 labelColour(FileState state);
};
