/*
 * Ties the main window's texts to the session's language and to the settings. The constructor does
 * the wiring: it finds or builds the language group on the Settings page, lets the selector report
 * choices to LanguageSettings, and hands the window to the applier. After a settings load the
 * selector is refilled first and the texts are applied again.
 */
#include "MainWindowTexts.h"

#include "LanguageSelector.h"
#include "TForm_MSG.h"
#include "TextApplier.h"
#include "session/KestroSession.h"
#include "settings/Language.h"
#include "settings/LanguageSettings.h"
#include "settings/Settings_Class.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

// The applier and the selector are QObject children of this object. The message window has no Qt
// parent, so the unique_ptr owns it.
MainWindowTexts::MainWindowTexts(KestroSession &session, Settings_Class &settings,
                                 QWidget *mainWindow)
    : QObject(mainWindow)
    , m_applier(new TextApplier(session.language(), this))
    , m_messageWindow(std::make_unique<TForm_MSG>(session.messages(), mainWindow)) {
    // A reference into the session. The lambdas below keep using it, so the session's language
    // must outlive these connections.
    Language &language = session.language();
    QWidget *settingsPage = mainWindow->findChild<QWidget *>(QStringLiteral("TabSheet_Settings"));
    if (settingsPage) {
        ensureLanguageGroup(settingsPage);
        m_selector = new LanguageSelector(language, settingsPage, this);
        connect(m_selector, &LanguageSelector::languageChosen, this,
                [&settings, &language](const QString &name) {
                    LanguageSettings::chooseLanguage(settings, language, name);
                });
        connect(m_selector, &LanguageSelector::englishMenuChosen, this,
                [&settings, &language](bool on) {
                    LanguageSettings::chooseEnglishMenu(settings, language, on);
                });
    }
    // A settings load may bring another language, hint length or hint choice.
    connect(&settings, &Settings_Class::loaded, this, [this, &settings, mainWindow] {
        // Null when the main window has no TabSheet_Settings page. The texts are still applied
        // then.
        if (m_selector)
            m_selector->refill();
        m_applier->applyMainWindow(mainWindow);
    });
    settings.follow(&Settings_Class::Show_Hint, m_applier,
                    [this](bool on) { m_applier->setShowHint(on); });
    // Runs after the language group is built, so the new controls are already in the widget tree
    // handed over.
    m_applier->addMainWindow(mainWindow);
}

// Defined here because unique_ptr needs the complete TForm_MSG to delete it, and the header just
// declares that class.
MainWindowTexts::~MainWindowTexts() = default;

// Returns the existing group if the page has one, so a second call adds no second set of controls.
QWidget *MainWindowTexts::ensureLanguageGroup(QWidget *settingsPage) {
    if (auto *existing = settingsPage->findChild<QGroupBox *>(QStringLiteral("GroupBox_Language")))
        return existing;
    auto *group = new QGroupBox(settingsPage);
    group->setObjectName(QStringLiteral("GroupBox_Language"));
    auto *layout = new QGridLayout(group);
    auto *combo = new QComboBox(group);
    combo->setObjectName(QStringLiteral("ComboBox_Language"));
    layout->addWidget(combo, 0, 0, 1, 2);
    auto *englishMenu = new QCheckBox(group);
    englishMenu->setObjectName(QStringLiteral("CheckBox_English_Menu"));
    layout->addWidget(englishMenu, 1, 0);
    auto *label = new QLabel(group);
    label->setObjectName(QStringLiteral("Label_English_Menu"));
    label->setBuddy(englishMenu);
    layout->addWidget(label, 1, 1);
    layout->setColumnStretch(1, 1);
    // The group goes below whatever the page holds: with a rowCount of 4, rows 0 to 3 exist and it
    // takes row 4.
    if (auto *grid = qobject_cast<QGridLayout *>(settingsPage->layout()))
        grid->addWidget(group, grid->rowCount(), 0);
    else if (auto *box = qobject_cast<QBoxLayout *>(settingsPage->layout()))
        box->addWidget(group);
    return group;
}
