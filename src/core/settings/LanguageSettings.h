#pragma once

#include <QString>

class Language;
class Settings_Class;

// Keeps the texts in step with the program settings (language, English menu, hint length,
// code page, the language list) and gives the settings file its remarks in a language.
class LanguageSettings {
public:
    static QString folderOf(const QString &startDir);

    // Wires both ways once at start; every load of the settings file is followed.
    static void attach(Settings_Class &settings, Language &language, const QString &startDir);
    // Settings to texts, and the language list rebuilt from the folder.
    static void apply(Settings_Class &settings, Language &language);
    // The user chose on the Settings tab.
    static void chooseLanguage(Settings_Class &settings, Language &language, const QString &name);
    static void chooseEnglishMenu(Settings_Class &settings, Language &language, bool on);
};
