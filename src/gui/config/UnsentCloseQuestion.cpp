/*
 * Puts the close guard's question to the user when the main window is closed with edits still
 * unwritten. The window asks the guard whether it may close, and the guard's signals then drive
 * the rest. One opens the question box, whose answer goes back to the guard, another closes the
 * window, and a third reports a failed write. No step waits for the next, so control returns to
 * the event loop between them.
 */
#include "config/UnsentCloseQuestion.h"

#include "session/ConfigChannel.h"
#include "session/KestroSession.h"
#include "settings/Language.h"
#include "settings/MessagePoster.h"
#include "shell/TForm_KestroGAS.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
constexpr int ConfigurationPage = 1;
constexpr quint32 Red = 0xff0000; // 0xRRGGBB, as the link posts its failures
} // namespace

UnsentCloseQuestion::UnsentCloseQuestion(KestroSession &session, TForm_KestroGAS &window)
    : QObject(&window)
    , m_session(session)
    , m_window(window)
    , m_guard(session.config().closeGuard()) {
    // The check only passes on the guard's verdict; the box is opened separately, from
    // questionWanted.
    m_window.setCloseCheck([this] { return m_guard.mayClose(); });
    connect(&m_guard, &UnsentCloseGuard::questionWanted, this, &UnsentCloseQuestion::ask);
    // Closed from the guard's signal, after the box or the exchange handler has returned.
    connect(&m_guard, &UnsentCloseGuard::closeApproved, &m_window, &QWidget::close,
            Qt::QueuedConnection);
    connect(&m_guard, &UnsentCloseGuard::writeFailed, this, &UnsentCloseQuestion::showFailure);
}

// Builds a fresh box for each question. One edit has its own text without a number; other counts
// fill the placeholder of the second text, so 3 edits put "3" into it.
void UnsentCloseQuestion::ask(int unsentCount) {
    const Language &language = m_session.language();
    const QString text = unsentCount == 1
                             ? language.text(u"Error_Unsent_Close_One")
                             : language.text(u"Error_Unsent_Close_Many").arg(unsentCount);
    // On the heap, because open() returns at once and the box must outlive this call.
    // WA_DeleteOnClose frees it after the answer, and the window as parent frees it otherwise.
    auto *box = new QMessageBox(QMessageBox::Question, m_window.windowTitle(), text,
                                QMessageBox::NoButton, &m_window);
    box->setObjectName(QStringLiteral("MessageBox_CFG_Unsent_Close"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *write =
        box->addButton(language.text(u"Button_Unsent_Write"), QMessageBox::AcceptRole);
    write->setObjectName(QStringLiteral("Button_Unsent_Write"));
    QPushButton *close =
        box->addButton(language.text(u"Button_Unsent_Close"), QMessageBox::DestructiveRole);
    close->setObjectName(QStringLiteral("Button_Unsent_Close"));
    QPushButton *cancel = box->addButton(language.text(u"Error_Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Button_Unsent_Cancel"));
    // Enter writes the edits, Escape cancels: neither key can discard them.
    box->setDefaultButton(write);
    box->setEscapeButton(cancel);
    // The result code is ignored because it doesn't identify buttons added by hand; the clicked
    // button does. A box dismissed without "write" or "close" counts as Cancel. The box is still
    // alive here, since deletion on close is deferred.
    connect(box, &QMessageBox::finished, this, [this, box, write, close](int) {
        const QAbstractButton *clicked = box->clickedButton();
        m_guard.answer(clicked == write   ? UnsentCloseGuard::Answer::WriteNow
                       : clicked == close ? UnsentCloseGuard::Answer::CloseAnyway
                                          : UnsentCloseGuard::Answer::Cancel);
    });
    box->open();
}

// The Configuration tab shows the failed write and keeps the marks of the edits.
void UnsentCloseQuestion::showFailure(const QString &textKey) {
    m_window.selectPage(ConfigurationPage);
    MessagePoster &messages = m_session.messages();
    // A transfer the watchdog cut has posted this message already.
    if (!messages.isOpen() && !messages.hasPending())
        messages.post(MessagePoster::TextKey, textKey, Red);
}
