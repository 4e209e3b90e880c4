#pragma once

#include "link/ScriptCodes.h"
#include <QObject>
#include <array>
#include <functional>

// The eight force-gas buttons and "*": which are down, which may be pressed, the mask the ECU
// gets, and the operation a press asks the polling loop for. The widgets only mirror this.
class ForceGasButtons : public QObject {
    Q_OBJECT
public:
    static constexpr int Count = 8;
    static constexpr int OperationForceGas = ScriptOperation::ForceGas;
    static constexpr int OperationPetrol = ScriptOperation::Petrol;
    // Cylinders served while no configuration is known.
    static constexpr int DefaultCylinders = 4;
    // What buttonForKey() answers for "*".
    static constexpr int AllButton = Count + 1;

    explicit ForceGasButtons(QObject *parent = nullptr);

    // Buttons 1 .. m take part; m is Inject_Num, halved with the dual injection system.
    static int activeCylinders(int injectNum, bool dualInjection, bool haveConfiguration);
    void setActiveCylinders(int m);
    int activeCylinders() const { return m_active; }

    // k is 1 .. 8.
    bool isDown(int k) const;
    bool allDown() const { return m_allDown; }
    bool isEnabled(int k) const;
    bool allEnabled() const;
    bool anyActiveDown() const;
    // The mask Force_Gas sends: taken from the buttons (bit k - 1 for button k, after the
    // dual-injection translation) when one is pressed. Mirroring the ECU does not change it,
    // so a press between two replies is not undone by the next reply.
    quint8 mask() const { return m_mask; }

    void setConnected(bool connected);
    bool connected() const { return m_connected; }
    // Follows EnableEcuControls and the engine and pressure events.
    void setControlsEnabled(bool enabled);
    bool controlsEnabled() const { return m_controlsEnabled; }
    void setPumpTestRunning(bool running);
    // A mono-injection car has no cylinder to put on gas alone.
    void setMonoInjection(bool mono);
    bool monoInjection() const { return m_mono; }
    void setMaskTranslator(std::function<quint8(quint8)> translate);
    // With the dual injection system the buttons stand for gas injectors (the rows of the gas
    // column); the ECU wants the petrol injectors they are assigned to (DIS_GI, 0 = none).
    static std::function<quint8(quint8)>
    gasInjectorTranslator(const std::array<int, Count> &gasInjectors);

    // User actions: the button's new state, then its click.
    void press(int k, bool down);
    void pressAll(bool down);
    // Hot keys: toggle and click, only when the button is enabled.
    void toggle(int k);
    void toggleAll();
    // Hot keys Z X C V B N M "," for 1 .. 8, A or the keypad's * for "*"; 0 for other keys.
    static int buttonForKey(int qtKey, bool keypad);
    // Toggles the key's button when it is enabled; true when the key is a force-gas key.
    bool handleKey(int qtKey, bool keypad);

    // What a connected ECU reports in gas mode.
    void mirrorGasMask(quint8 gasMask);
    void releaseAll();

signals:
    void changed();
    void operationRequested(int operation);
    void maskChanged(quint8 mask);

private:
    void click();
    void clickAll();
    void updateAllFromSingles();
    void takeMask();
    void publish();

    std::array<bool, Count> m_down{};
    bool m_allDown = false;
    int m_active = DefaultCylinders;
    bool m_connected = false;
    bool m_controlsEnabled = false;
    bool m_pumpTestRunning = false;
    bool m_mono = false;
    quint8 m_mask = 0;
    std::function<quint8(quint8)> m_translate;
};
