#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

// A small in-test ECU: answers each request by its command with a reply of the length the
// program expects, payload bytes as configured (zeros otherwise), and records what it got.
class ScriptedEcu {
public:
    int identificationLength = 72;
    int liveDataLength = 40;
    int parameterBlockLength = 30;
    int parameterBlock2Length = 12;
    int correctionLength = 735;

    // Payload (after address and command) for replies to this command.
    void setPayload(int command, const QByteArray &payload) { m_payloads.insert(command, payload); }
    // The next n requests get no answer.
    void dropNext(int n) { m_drop = n; }
    // The next n replies carry a wrong checksum.
    void corruptNext(int n) { m_corrupt = n; }

    QByteArray answer(const QByteArray &request);
    int replyLength(int address, int command) const;

    const QList<int> &commands() const { return m_commands; }
    void clearCommands() { m_commands.clear(); }

private:
    QHash<int, QByteArray> m_payloads;
    QList<int> m_commands;
    int m_drop = 0;
    int m_corrupt = 0;
};
