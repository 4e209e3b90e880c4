#pragma once

#include <QObject>
#include <QPointer>

class Language;
class QCheckBox;
class QComboBox;
class QWidget;

// The language controls of the Settings tab: ComboBox_Language and CheckBox_English_Menu.
// A choice changes the language at once; every registered window follows (TextApplier).
class LanguageSelector : public QObject {
    Q_OBJECT
public:
    // Finds the controls by name below `settingsPage`.
    LanguageSelector(Language &language, QWidget *settingsPage, QObject *parent = nullptr);

    // Fills the selector from the language folder and selects the current language.
    void refill();

signals:
    // For the settings record: the user chose a language / switched the English menu.
    void languageChosen(const QString &language);
    void englishMenuChosen(bool on);

private:
    void onLanguageActivated(int index);
    void onEnglishMenuToggled(bool on);

    Language &m_language;
    QPointer<QComboBox> m_combo;
    QPointer<QCheckBox> m_englishMenu;
};
