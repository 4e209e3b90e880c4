/*
 * Supplies the built-in edition's About texts and puts together the task bar title and main window
 * caption from the caller's words and fixed constants.
 */
#include "Branding.h"

#include "Settings_Class.h"
#include "config/EcuPassword.h"
#include "session/AppState.h"

bool Branding::isEdition(const QString &programName) {
    return programName.compare(QLatin1String(EditionName), Qt::CaseInsensitive) == 0;
}

// Replaces both groups of texts, clearing contact fields the edition does not fill. With the mail
// empty, AboutTexts::supportText() adds no " : " part. Its localised() compares against these same
// constants to tell an edition text from a custom one.
void Branding::applyEditionTexts(Settings_Class &s) {
    s.Tech_Box_Show = true;
    s.Tech_Text_Data = QLatin1String(EditionTechText);
    s.Tech_Mail_Data.clear();
    s.Firm_Box_Show = true;
    s.Firm_Box_Name = QLatin1String(EditionFirmName);
    s.Firm_Text_Data = QLatin1String(EditionFirmText);
    s.Firm_Address_Data.clear();
    s.Firm_Phone_Data.clear();
    s.Firm_eMail_Data.clear();
    s.Firm_Site_Data = QLatin1String(EditionSite);
    s.Firm_Site_Align = QStringLiteral("Center");
}

QString Branding::taskBarTitle(const QString &titleText) {
    return titleText + QStringLiteral("  V") + QLatin1String(AppState::ProgramVersion);
}

QString Branding::mainCaption(const QString &titleText, const QString &versionWord,
                              const QString &dateWord, const QString &byText,
                              const QString &installerName) {
    // Two blanks part the groups: dateWord "Date" gives "  Date 2021.08.27" after the version.
    QString caption = titleText + QStringLiteral("  ") + versionWord + u' ' +
                      QLatin1String(AppState::ProgramVersion) + QStringLiteral("  ") + dateWord +
                      u' ' + QLatin1String(ProgramDate);
    return caption + EcuPassword::captionSuffix(byText, installerName);
}
