/*
 * Keeps the main window's title and icon text in step with the session. Every connected signal
 * leads to the same full rebuild, which reads the title, language and password block afresh.
 * Nothing is cached here, so a rebuild can be repeated at any time.
 */
#include "MainCaption.h"

#include "config/EcuPassword.h"
#include "session/KestroSession.h"
#include "session/PasswordChannel.h"
#include "settings/Branding.h"
#include "settings/Language.h"
#include "settings/Settings_Class.h"
#include "shell/TForm_KestroGAS.h"

MainCaption::MainCaption(KestroSession &session, TForm_KestroGAS &window, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_window(window) {
    EcuPassword &password = session.password().password();
    connect(&window, &TForm_KestroGAS::firstShown, this, &MainCaption::rebuild);
    connect(&session.language(), &Language::changed, this, &MainCaption::rebuild);
    connect(&session.settings(), &Settings_Class::loaded, this, &MainCaption::rebuild);
    connect(&password, &EcuPassword::lockChanged, this, &MainCaption::rebuild);
    connect(&password, &EcuPassword::blockChanged, this, &MainCaption::rebuild);
    // Gives the window a caption before any of the signals has fired.
    rebuild();
}

void MainCaption::rebuild() {
    const Language &language = m_session.language();
    const QString title = m_session.settings().Title_Text;
    QString by = language.text(u"Label_PSW_Name");
    // An empty language text falls back to this wording, so the name in the caption keeps its
    // lead-in.
    if (by.isEmpty())
        by = QStringLiteral("By setting");
    m_window.setWindowIconText(Branding::taskBarTitle(title));
    m_window.setWindowTitle(Branding::mainCaption(title, language.englishAwareText(u"Version"),
                                                  language.englishAwareText(u"Date"), by,
                                                  m_session.password().password().block().name));
}
