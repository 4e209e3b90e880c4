#pragma once

#include <QObject>

#include <memory>

class Language;
class MessagePoster;

// The composition root: creates the program-wide single instances, wires them together and
// releases them at exit. Windows receive the session and read what they show from it.
class KestroSession : public QObject {
    Q_OBJECT
public:
    explicit KestroSession(QObject *parent = nullptr);
    ~KestroSession() override;

    // Texts by key in the chosen language.
    Language &language() { return *m_language; }
    // Messages for the message window: post(type, text or key, colour).
    MessagePoster &messages() { return *m_messages; }

private:
    std::unique_ptr<Language> m_language;
    std::unique_ptr<MessagePoster> m_messages;
};
