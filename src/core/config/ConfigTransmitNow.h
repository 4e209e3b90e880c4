#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class EditorLockSet;

// "Transmit now after change": an edit waits 700 ms (restarted by further edits) and then
// asks for the change script of its parameter; the editors of the other parameters stay
// locked from the first edit until 1000 ms after the request. The timers only call the two
// plain handlers, so tests can drive the machine step by step.
class ConfigTransmitNow : public QObject {
    Q_OBJECT
public:
    static constexpr int TransmitNowInterval = 700;   // Timer_Transmit_Now
    static constexpr int TransmitSaveInterval = 1000; // Timer_Transmit_Save

    explicit ConfigTransmitNow(EditorLockSet &locks, QObject *parent = nullptr);

    // transmitChange: main window activated, setting Transmit_Now on, ECU connected and main
    // window enabled. transmitAlways: the same without the setting and the enabled test.
    void setConditions(std::function<bool()> transmitChange, std::function<bool()> transmitAlways);
    // Shorter intervals for tests of the real timers.
    void setIntervals(int nowMs, int saveMs);

    // An edit of parameter code on the Configuration tab; false when it stays in the record
    // only (it then goes out with the next full write).
    bool Transmit_Change(int code);
    // The same for the Errors tab and a few buttons, whatever the setting.
    bool Transmit_Change_Always(int code);

    int Pending_Code() const { return pendingCode_; }
    bool waiting() const { return transmitNow_.isActive(); }
    const QTimer &Timer_Transmit_Now() const { return transmitNow_; }
    const QTimer &Timer_Transmit_Save() const { return transmitSave_; }

    void onTransmitNowTimer();
    void onTransmitSaveTimer();

signals:
    // Ask the script engine for the change script of code (RequestedOperation := code).
    void changeRequested(int code);

private:
    void schedule(int code);

    EditorLockSet &locks_;
    std::function<bool()> transmitChange_;
    std::function<bool()> transmitAlways_;
    QTimer transmitNow_;
    QTimer transmitSave_;
    int pendingCode_ = 0;
};
