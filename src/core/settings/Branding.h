#pragma once

#include <QString>

class Settings_Class;

// The program's name and look as the installer's distributor chose them: the built-in edition
// (an executable called "Quindral", any letter case) and the titles of the task bar and the
// main window.
class Branding {
public:
    static constexpr const char *ProgramDate = "2021.08.27";
    static constexpr const char *EditionName = "Quindral";
    // The edition's firm, shown in its About tab.
    static constexpr const char *EditionFirmName = "Quindral Autogas Systems";
    static constexpr const char *EditionSite = "www.quindral.example";
    static constexpr const char *EditionTechText =
        "If you have any question or need support, please contact your local distributor";
    static constexpr const char *EditionFirmText =
        "Visit our website regularly for updates and documentation downloads";

    static bool isEdition(const QString &programName);
    // The About texts the edition brings instead of the settings file's.
    static void applyEditionTexts(Settings_Class &settings);

    // Title_Text, "  V" and the version.
    static QString taskBarTitle(const QString &titleText);
    // Title_Text, the version and the date; with an installer's name it ends in 15 blanks,
    // byText, " - " and the name.
    static QString mainCaption(const QString &titleText, const QString &versionWord,
                               const QString &dateWord, const QString &byText = {},
                               const QString &installerName = {});
};
