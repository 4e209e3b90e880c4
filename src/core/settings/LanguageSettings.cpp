/*
 * Copies the language settings from Settings_Class into Language and gives the settings a lookup
 * for remark texts. attach wires the two once and applies the current values; apply then runs
 * again after every load. The two choose methods change both objects together.
 */
#include "LanguageSettings.h"

#include "Language.h"
#include "Settings_Class.h"

#include <QDir>

QString LanguageSettings::folderOf(const QString &startDir) {
    return QDir(startDir).filePath(QStringLiteral("Language"));
}

void LanguageSettings::attach(Settings_Class &settings, Language &language,
                              const QString &startDir) {
    // Must come before apply, which lists the files of this folder.
    language.setFolder(folderOf(startDir));
    // The lookup keeps a reference to language, which must live as long as the settings may call
    // it.
    settings.setRemarkLookup([&language](const QString &name, const QString &key) {
        return language.textIn(name, key);
    });
    QObject::connect(&settings, &Settings_Class::loaded, &language,
                     [&settings, &language] { apply(settings, language); });
    apply(settings, language);
}

void LanguageSettings::apply(Settings_Class &settings, Language &language) {
    if (!settings.codePage().isEmpty())
        language.setCodePage(settings.codePage());
    language.setHintLength(settings.Hint_Length);
    settings.languageList = language.languageList();
    // These last two calls can emit changed, so the code page, hint length and list are already
    // set for the slots.
    language.setEnglishMenu(settings.English_Menu);
    language.setLanguage(settings.Language);
}

void LanguageSettings::chooseLanguage(Settings_Class &settings, Language &language,
                                      const QString &name) {
    // The settings are updated first, so slots of changed read the new choice from them.
    settings.English_Menu = false;
    settings.Language = name;
    // The new language's own font, so the exit write does not store the old one under its
    // keys; size, style and colour stay as chosen.
    settings.readLanguageFont();
    language.setEnglishMenu(false);
    language.setLanguage(name);
}

void LanguageSettings::chooseEnglishMenu(Settings_Class &settings, Language &language, bool on) {
    settings.English_Menu = on;
    language.setEnglishMenu(on);
}
