/*
 * Follows a language choice from Settings_Class to Language and back through LanguageSettings.
 * After attach, the loaded signal carries the settings over to Language, and the choose functions
 * update both objects in one call.
 */
#include "settings/Language.h"
#include "settings/LanguageSettings.h"
#include "settings/Settings_Class.h"

#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestLanguageSettings : public QObject {
    Q_OBJECT
private slots:
    void followsTheSettings() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("Language"));
        // The German file is copied because attach lists the languages from the folder under this
        // directory.
        QVERIFY(QFile::copy(TestPaths::sourceDir() + "/Language/German.lng",
                            dir.filePath("Language/German.lng")));
        Settings_Class settings(dir.filePath("KestroGAS.ini"), dir.path(), "KestroGAS");
        Language language;
        LanguageSettings::attach(settings, language, dir.path());
        QCOMPARE(settings.languageList, QStringList({"English", "German"}));
        QVERIFY(language.isEnglish());

        settings.Language = "German";
        settings.Hint_Length = 12;
        QSignalSpy changed(&language, &Language::changed);
        // Changing the fields has no effect on Language until this signal, here sent by hand
        // instead of by load. Language and hint length arrive together with a single changed
        // signal.
        emit settings.loaded();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(language.language(), QString("German"));
        QCOMPARE(language.hintLength(), 12);
        // The settings file gets its remarks in the chosen language.
        QVERIFY(settings.write(Settings_Class::CommonKeys));
        QFile file(dir.filePath("KestroGAS.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY2(written.contains("Sprache"), written.constData());

        LanguageSettings::chooseEnglishMenu(settings, language, true);
        QVERIFY(settings.English_Menu);
        QVERIFY(language.englishMenu());
        // Choosing a language also switches the English menu off in both objects.
        LanguageSettings::chooseLanguage(settings, language, "English");
        QCOMPARE(settings.Language, QString("English"));
        QVERIFY(!settings.English_Menu);
        QVERIFY(!language.englishMenu());
    }
};

QTEST_GUILESS_MAIN(TestLanguageSettings)
#include "tst_languagesettings.moc"
