#pragma once

#include "config/UnsentEdits.h"

#include <QObject>
#include <QStringList>
#include <functional>

class ConfigModel;
class ConfigTransmitNow;
class EcuLink;
class ScriptEngine;

// Follows a whole-configuration Receive or Transmit through the exchange: its status text,
// its progress in replies, and how it ended. It also keeps the edits not yet written, which
// a read or a write clears, and a single-parameter send clears for its parameters.
class ConfigTransferStatus : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Receiving, Transmitting, Received, Transmitted, Failed };

    ConfigTransferStatus(ScriptEngine &engine, EcuLink &link, ConfigModel &model,
                         ConfigTransmitNow &transmitNow, QObject *parent = nullptr);

    // Marks are kept only while edits are not sent at once.
    void setTransmitNowSetting(std::function<bool()> on) { m_transmitNowOn = std::move(on); }

    // The tab asked for the whole configuration to go to the ECU.
    void transmitRequested();

    State state() const { return m_state; }
    bool busy() const { return m_state == State::Receiving || m_state == State::Transmitting; }
    // Text key of the state (empty while idle).
    QString textKey() const;
    int progress() const { return m_progress; } // 0..100
    QStringList unsentKeys() const;
    // What closing now would lose: the unsent edits, and with "transmit now" on an edit still
    // waiting for its delayed send.
    int unwrittenCount() const;

    // Expected replies of a whole read and a whole write (car number, both blocks, tables).
    static constexpr int ReadReplies = 7;
    static constexpr int WriteReplies = 10;

signals:
    void changed();
    void unsentChanged();

private:
    void begin(State state);
    void finish(State state);
    void onReply();

    ConfigModel &m_model;
    const ConfigTransmitNow &m_transmitNow;
    State m_state = State::Idle;
    int m_replies = 0;
    bool m_writeStarted = false; // the write Transmit asked for has begun
    int m_progress = 0;
    QString m_failedKey;
    UnsentEdits m_unsent;
    std::function<bool()> m_transmitNowOn;
};
