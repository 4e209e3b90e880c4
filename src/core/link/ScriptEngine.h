#pragma once

#include "link/ScriptCodes.h"

#include "link/ColourRole.h"
#include "link/ExchangeClient.h"
#include "link/Request.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>
#include <array>
#include <functional>

class CommandSet;
class EcuLink;

// Runs the exchange scripts: lists of codes that stage requests, handle the reply just received,
// test conditions and jump. The engine runs codes until one stages a request, then returns; the
// link enters it again with the next valid reply.
//
// Actions and conditions that belong to other parts of the program are hooks: their owners
// register them here (setAction, setCondition, setListBuilder, setPayload, setOperation,
// setChainPrelude); an unregistered hook does nothing, an unregistered condition is false.
class ScriptEngine : public QObject, public ExchangeClient {
    Q_OBJECT
public:
    static constexpr int Cells = 101;
    static constexpr int MessageScriptError = 4;
    static constexpr quint32 ColourRed = 0xff0000; // 0xRRGGBB
    // Codes one pass may run without staging a request before the script counts as broken.
    static constexpr int MaxCodesPerPass = 1000;

    struct Timing {
        int waitUnit = 1000; // ms per second of control code 4
    };

    using Action = std::function<void()>;
    using Condition = std::function<bool()>;
    // Builds a parameter list and returns its number of entries.
    using ListBuilder = std::function<int()>;
    // Bytes of a bulk write, after address and command.
    using Payload = std::function<QByteArray()>;

    ScriptEngine(EcuLink &link, CommandSet &commands, QObject *parent = nullptr);
    ~ScriptEngine() override;

    // Hook registration.
    // Runs before the engine's own part of the action (if it has one).
    void setAction(int code, Action action);
    void setCondition(int code, Condition condition);
    // Actions 66, 68 and 91: build the parameter list, return its entry count.
    void setListBuilder(int code, ListBuilder builder);
    // Actions 39 ... 45 and 111: the payload of the bulk write they send.
    void setPayload(int code, Payload payload);
    // A requested operation: for one with a built-in script this runs before the script is
    // built; otherwise it is the operation's whole handler.
    void setOperation(int operation, Action handler);
    // Runs before control code 5 replaces the script by built-in script n.
    void setChainPrelude(int n, Action prelude);
    // Control code 6: prepares the entry of parameter n in the staged request.
    void setParameterEntryBuilder(std::function<void(int)> builder);
    // Settings the built-in scripts read (RPM_Change_Time in s, RPM_Virtual_ON).
    void setRpmSettings(std::function<int()> changeTime, std::function<bool()> virtualOn);
    void setTiming(const Timing &timing) { m_timing = timing; }

    // Engine state.
    const std::array<qint32, Cells> &cells() const { return m_cells; }
    int position() const { return m_position; }
    void setPosition(int position) { m_position = position; }
    bool waitFlag() const { return m_wait; }
    bool errorReported() const { return m_errorReported; }
    int RequestedOperation() const { return m_requestedOperation; }
    void setRequestedOperation(int operation) { m_requestedOperation = operation & 0xff; }
    // Operation 32 writes this parameter's group after switching the ECU to petrol.
    void requestWriteOnPetrol(int parameter) {
        m_pendingParameter = parameter & 0xff;
        setRequestedOperation(ScriptOperation::WritePendingGroup);
    }
    int pendingParameter() const { return m_pendingParameter; }
    // Entries of the parameter list built last (action 91).
    int listEntries() const { return m_listEntries; }
    const QTimer &Timer_Wait() const { return m_waitTimer; }

    // Flags raised by the live data's status word.
    void raiseDataSaved();
    // The first data-saved flag (condition 209) forgets an earlier report.
    void clearDataSaved() { m_dataSaved = false; }
    void raiseSensitivityEvent() { m_sensitivityEvent = true; }
    bool dataSaved() const { return m_dataSaved; }
    bool dataSaved2() const { return m_dataSaved2; }
    bool sensitivityEvent() const { return m_sensitivityEvent; }

    // Building scripts.
    void AppendCode(int code);
    // Replaces the script by these codes from cell 1; the position is left after them.
    void loadScript(const QVector<int> &codes);
    void buildConnectScript();
    // Builds the script of a requested operation; false when the operation has none.
    bool buildOperation(int operation);

    // Codes the built-in scripts use that nothing handles: an action without its owner's hook,
    // a bulk write without payload, a list without builder, a condition nobody answers.
    // Checked once every part is wired; empty in a complete program.
    QList<int> unhandledCodes() const;
    // Codes whose owners are knowingly absent from this build: they do nothing (a condition
    // does not hold) and the check above leaves them out.
    void markUnserved(const QList<int> &codes);
    const QList<int> &unservedCodes() const { return m_unserved; }

    // Stages a request through the link; hooks that send something use this.
    void stage(const Request &request);

    void RunScript() override;

    // ExchangeClient
    void raiseWaitFlag() override { m_wait = true; }
    void stepBack(int cells) override;
    void startConnectScript() override;
    void restageConnect() override;
    void clearRequestedOperation() override { m_requestedOperation = 0; }

signals:
    // A message for the message window: kind, text, colour.
    void messagePosted(int kind, const QString &text, quint32 colour);
    // Status texts by key (the rotating status messages).
    void statusTextShown(const QString &key, ColourRole colour);
    void statusTextRemoved(const QString &key);
    // EnableEcuControls(on).
    void ecuControlsEnabled(bool on);
    // The Connect builder runs: the port search counts an attempt.
    void connectAttempt();
    // Action 197: a transfer is over; the live data watches start afresh.
    void transferEnded();

private:
    void step();
    // False when the code ended in an error report.
    bool runControl(int code);
    void dispatch(int code);
    void runAction(int code);
    bool builtInAction(int code);
    bool builtInStage(int code);
    bool builtInRegister(int code);
    void runCondition(int code);
    bool condition(int code);
    void pickRequestedOperation();
    void reportScriptError(int code);
    void backToPolling();
    int cell(int index) const;
    void setCell(int index, int value);
    std::uint8_t address() const;
    void stageBulk(int code);
    void takeIdentificationLength();
    bool isKnownAction(int code) const;
    bool isHandled(int code) const;
    bool chainTo(int n);

    EcuLink &m_link;
    CommandSet &m_commands;
    Timing m_timing;
    std::array<qint32, Cells> m_cells{};
    int m_position = 0;
    bool m_wait = false;
    bool m_errorReported = false;
    int m_requestedOperation = 0;
    int m_pendingParameter = 0;
    int m_listEntries = 0;
    int m_codesThisPass = 0;
    bool m_dataSaved = false;
    bool m_dataSaved2 = false;
    bool m_sensitivityEvent = false;
    QTimer m_waitTimer;

    QHash<int, Action> m_actions;
    QHash<int, Condition> m_conditions;
    QHash<int, ListBuilder> m_listBuilders;
    QHash<int, Payload> m_payloads;
    QHash<int, Action> m_operations;
    QHash<int, Action> m_chainPreludes;
    QList<int> m_unserved;
    std::function<void(int)> m_parameterEntryBuilder;
    std::function<int()> m_rpmChangeTime;
    std::function<bool()> m_rpmVirtual;
};
