/*
 * Shows posted messages one after another, through signals only. post stores the message and
 * starts the open timer, onOpenTimer builds the view and emits opened, onTick runs the countdown,
 * and dismiss closes and restarts the open timer if another message waits. m_open keeps a second
 * message from opening over the first.
 */
#include "MessagePoster.h"

#include "Language.h"

MessagePoster::MessagePoster(Language &language, QObject *parent)
    : QObject(parent)
    , m_language(language) {
    m_openTimer.setSingleShot(true);
    m_openTimer.setInterval(OpenDelayMs);
    m_tickTimer.setInterval(TickMs);
    connect(&m_openTimer, &QTimer::timeout, this, &MessagePoster::onOpenTimer);
    connect(&m_tickTimer, &QTimer::timeout, this, &MessagePoster::onTick);
}

void MessagePoster::setIntervals(int openDelayMs, int tickMs) {
    // Only the real pace changes: onTick still takes off TickMs for each tick, so the number of
    // steps and the shown seconds stay the same.
    m_openTimer.setInterval(openDelayMs);
    m_tickTimer.setInterval(tickMs);
}

void MessagePoster::post(int type, const QString &textOrKey, quint32 colour) {
    // One message waits at a time: a newer post replaces it.
    m_pending = Pending{type, textOrKey, colour};
    // A post before opening restarts the delay; one made while a message is open waits for
    // dismiss.
    if (!m_open)
        m_openTimer.start();
}

void MessagePoster::onOpenTimer() {
    m_openTimer.stop();
    // The message may be gone by now: dismiss drops it when the program is to end, even if a slot
    // of closed has just posted it.
    if (m_open || !m_pending)
        return;
    // One load serves all the texts below; without it each of them would read the language file
    // again.
    m_language.load();
    m_current = buildView(*m_pending);
    m_closeText = m_language.text(u"Error_Window_Close");
    m_secondsText = m_language.text(u"Dim_Sec_Long");
    m_language.release();
    m_pending.reset();
    m_open = true;
    m_spoke = 0;
    m_remainingMs = m_current.countdownMs;
    // With no countdown this is 0, the tick timer stays off and the message remains until dismiss
    // is called.
    m_ticksLeft = m_current.countdownMs / TickMs;
    m_current.countdownText = m_current.countdownMs > 0 ? m_closeText : QString();
    if (m_ticksLeft > 0)
        m_tickTimer.start();
    emit opened(m_current);
}

void MessagePoster::onTick() {
    if (!m_open)
        return;
    m_remainingMs -= TickMs;
    --m_ticksLeft;
    // Closing on the last step makes a 3000 ms countdown close after 3.0 s.
    if (m_ticksLeft <= 0) {
        dismiss();
        return;
    }
    m_spoke = (m_spoke + 1) % SpokeCount;
    // With 2900 ms left the number reads 2.9.
    m_current.countdownText =
        m_closeText + u' ' + QString::number(m_remainingMs / 1000.0, 'f', 1) + u' ' + m_secondsText;
    emit countdownChanged(m_current.countdownText, m_spoke);
}

void MessagePoster::dismiss() {
    if (!m_open)
        return;
    m_tickTimer.stop();
    // Cleared before closed is emitted, so a slot that calls dismiss again returns at once.
    m_open = false;
    emit closed();
    // A message that ends the program discards whatever is still waiting.
    if (m_current.endsProgram) {
        m_pending.reset();
        emit programEndRequested();
        return;
    }
    if (m_pending)
        m_openTimer.start();
}

MessageView MessagePoster::buildView(const Pending &message) const {
    MessageView view;
    view.type = message.type;
    view.caption = m_language.text(u"Window_MSG");
    view.text = messageText(message);
    view.colour = message.colour;
    view.buttons = {MessageView::Ok};
    view.buttonCaptions = {QStringLiteral("OK")};
    view.buttonPercent = 30;
    view.countdownMs = message.type == ConfigSaved ? ConfigSavedCountdownMs : 0;
    view.endsProgram = message.type == ProgramTooOld;
    return view;
}

QString MessagePoster::messageText(const Pending &message) const {
    switch (message.type) {
    case ConfigSaved:
        return m_language.text(u"Loader_Save_CFG") + QStringLiteral(" \"Temp.cfg\"");
    case TextKey:
        return m_language.text(message.text);
    case ProgramTooOld:
        // The posted text is optional here and goes between the two fixed texts when given.
        if (message.text.isEmpty())
            return m_language.text(u"Error_Version");
        return m_language.text(u"Error_Version") + u' ' + message.text + u' ' +
               m_language.text(u"Error_Version_New");
    default:
        return message.text;
    }
}
