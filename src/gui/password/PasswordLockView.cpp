/*
 * Ties the ECU password state to the main window: it creates the password window, lets
 * EcuPassword's signals open it or re-apply the lock, and finds or adds the button that opens it
 * by hand. The lock is not stored here; applyLock() reads it from the session on each call, so it
 * can run after any of the connected signals in any order.
 */
#include "password/PasswordLockView.h"

#include "password/TForm_PSW.h"
#include "session/KestroSession.h"
#include "session/PasswordChannel.h"
#include "settings/Language.h"
#include "shell/TForm_KestroGAS.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The car group's "Setting password" button, when the tab has none of its own.
QAbstractButton *addPasswordButton(QWidget &root, const QString &caption) {
    auto *car = root.findChild<QWidget *>(QStringLiteral("GroupBox_CFG_Car"));
    if (!car)
        return nullptr;
    auto *button =
        new QPushButton(caption.isEmpty() ? QStringLiteral("Setting password") : caption, car);
    button->setObjectName(QStringLiteral("Button_CFG_Car_Password"));
    button->setEnabled(false); // until an ECU is connected
    // A group without a layout gets one first, because the button is placed through layout().
    if (!car->layout())
        new QVBoxLayout(car);
    car->layout()->addWidget(button);
    return button;
}

} // namespace

PasswordLockView::PasswordLockView(KestroSession &session, TForm_KestroGAS &window, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_window(window) {
    m_form = new TForm_PSW(session.password(), &window);
    Language &language = session.language();
    // The lookup keeps a reference to the session's Language, so the session must outlive the
    // form.
    m_form->setTextLookup([&language](const QString &key) { return language.text(key); });
    EcuPassword &password = session.password().password();
    connect(&password, &EcuPassword::lockChanged, this, &PasswordLockView::applyLock);
    connect(&password, &EcuPassword::blockChanged, this, &PasswordLockView::applyLock);
    connect(&password, &EcuPassword::windowRequested, m_form, &TForm_PSW::showMode);
    connect(m_form, &TForm_PSW::closed, this, &PasswordLockView::applyLock);
    connect(m_form, &TForm_PSW::closed, this, &PasswordLockView::windowClosed);
    auto *button = window.findChild<QAbstractButton *>(QStringLiteral("Button_CFG_Car_Password"));
    // This can still be null when the car group is missing; the window then opens only through
    // windowRequested.
    if (!button)
        button = addPasswordButton(window, language.text(u"Button_CFG_Car_Password"));
    if (button)
        connect(button, &QAbstractButton::clicked, m_form, &TForm_PSW::open);
}

void PasswordLockView::applyLock() {
    const bool locked = m_session.password().password().locked();
    QTabWidget *tabs = m_window.PageControl_KestroGAS;
    // Starts at 1 so that a locked program keeps one usable page: with four tabs, 1 to 3 are
    // switched and 0 is left alone.
    for (int i = 1; i < tabs->count(); ++i)
        tabs->setTabEnabled(i, !locked);
    if (m_window.Button_Step_by_Step)
        m_window.Button_Step_by_Step->setEnabled(!locked);
    if (locked)
        tabs->setCurrentIndex(0);
}
