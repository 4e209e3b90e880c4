#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// The installation wizard's state: the page shown, which pages and buttons are allowed, the
// engine panel of page 1 and page 8's wait while the configuration is written. It keeps no
// configuration data: the wizard's fields edit the record through the editors' one path.
class StepByStep : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstPage = 1;
    static constexpr int LastPage = 8;
    static constexpr int WritePage = 8;
    static constexpr int WaitSeconds = 5;
    static constexpr int TickMs = 1000; // Timer_SBS

    struct Parts {
        std::function<bool()> connected;     // EcuConnected
        std::function<bool()> engineRunning; // bit 0 of the status word
        std::function<void()> writeConfiguration;
    };

    // Pages 2 ... 8 once an ECU is connected and its engine runs, page 1 alone otherwise.
    struct Range {
        int first = FirstPage;
        int last = FirstPage;
        bool operator==(const Range &) const = default;
    };
    static Range allowedRange(bool connected, bool engineRunning);
    // The car's other fields wait for a car number: it names the file they are saved in.
    static bool clientFieldsEnabled(const QString &carNumber) { return !carNumber.isEmpty(); }

    // Page 1's engine panel: the connection panel's colours while not connected.
    enum class EngineLook { AsConnection, Running, Stopped };
    struct EnginePanel {
        EngineLook look = EngineLook::AsConnection;
        QString textKey;
    };

    explicit StepByStep(Parts parts, QObject *parent = nullptr);

    // Shorter ticks for tests.
    void setTickMs(int ms) { m_timer.setInterval(ms); }

    bool isOpen() const { return m_open; }
    int page() const { return m_page; }
    Range range() const;
    bool backEnabled() const;
    bool nextEnabled() const;
    bool cancelEnabled() const { return !waiting(); }
    bool runEnabled() const { return !waiting(); }
    // Page 8: the configuration write is under way; the count runs 5 ... 0.
    bool waiting() const { return m_timer.isActive(); }
    int countdown() const { return m_countdown; }
    EnginePanel enginePanel() const;
    const QTimer &Timer_SBS() const { return m_timer; }

    // Show: page 2 when the car is ready, page 1 otherwise.
    void open();
    // Cancel, the close icon, Run autocalibration, the pump test.
    void close();
    void back();
    void next();

    // Events of the connection and the status word.
    void onEngineRunningChanged();
    void onConnectionLost();
    void onPumpTestStarted();
    void onTick();

signals:
    void changed();
    void opened();
    void closed();

private:
    void showPage(int page);

    Parts m_parts;
    QTimer m_timer;
    bool m_open = false;
    int m_page = FirstPage;
    int m_countdown = 0;
};
