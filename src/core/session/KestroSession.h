#pragma once

#include <QObject>

#include <memory>

class DashboardChannel;
class EcuChannel;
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
    // Port, link, script engine and the connection to the ECU.
    EcuChannel &ecu() { return *m_ecu; }
    // Status messages (KestroMSG_Class), work mode, force-gas buttons, pump test, lamps.
    DashboardChannel &dashboard() { return *m_dashboard; }

private:
    std::unique_ptr<Language> m_language;
    std::unique_ptr<MessagePoster> m_messages;
    std::unique_ptr<EcuChannel> m_ecu;
    std::unique_ptr<DashboardChannel> m_dashboard;
};
