/*
 * Links the two language controls with the Language object. A user's choice goes to Language first
 * and is then announced by a signal, and the list is refilled from Language afterwards. Either
 * control may be absent, and its part is then skipped.
 */
#include "LanguageSelector.h"

#include "settings/Language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

LanguageSelector::LanguageSelector(Language &language, QWidget *settingsPage, QObject *parent)
    : QObject(parent)
    , m_language(language)
    , m_combo(settingsPage->findChild<QComboBox *>(QStringLiteral("ComboBox_Language")))
    , m_englishMenu(settingsPage->findChild<QCheckBox *>(QStringLiteral("CheckBox_English_Menu"))) {
    if (m_combo) {
        connect(m_combo, &QComboBox::activated, this, &LanguageSelector::onLanguageActivated);
        // Light green marks the fields the installer sets first.
        m_combo->setStyleSheet(QStringLiteral("QComboBox { background: rgb(149, 255, 149); }"));
    }
    if (m_englishMenu) {
        // The initial state is loaded without announcing it as a change.
        const QSignalBlocker blocker(m_englishMenu);
        m_englishMenu->setChecked(m_language.englishMenu());
        connect(m_englishMenu, &QCheckBox::toggled, this, &LanguageSelector::onEnglishMenuToggled);
    }
    refill();
}

void LanguageSelector::refill() {
    if (!m_combo)
        return;
    const QSignalBlocker blocker(m_combo);
    m_combo->clear();
    m_combo->addItems(m_language.languageList());
    // A current language that is not in the list gives index -1, so nothing is selected.
    m_combo->setCurrentIndex(m_combo->findText(m_language.language()));
}

void LanguageSelector::onLanguageActivated(int index) {
    const QString chosen = m_combo->itemText(index);
    if (m_language.languageList().contains(chosen)) {
        // A new language starts with its own menu texts.
        if (m_englishMenu)
            m_englishMenu->setChecked(false);
        // setChecked reports only a real change, and the box may be missing, so Language is also
        // set directly. If the box was checked, englishMenuChosen(false) goes out before
        // languageChosen.
        m_language.setEnglishMenu(false);
        m_language.setLanguage(chosen);
        emit languageChosen(chosen);
    }
    // This also runs after a rejected choice, putting the selection back on the current language.
    refill();
}

void LanguageSelector::onEnglishMenuToggled(bool on) {
    m_language.setEnglishMenu(on);
    emit englishMenuChosen(on);
}
