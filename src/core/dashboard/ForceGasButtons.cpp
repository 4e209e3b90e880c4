/*
 * Keeps the state of eight single buttons and "*", and turns presses into a mask and an operation
 * request. A press runs through press() and click(), or pressAll() and clickAll(); both update the
 * mask and signal the views before they request the operation, so the mask is current by then.
 * mirrorGasMask() and releaseAll() change the buttons but leave the mask alone and request
 * nothing. Whether a button is enabled is checked in toggle() and toggleAll(), not in the press
 * methods.
 */
#include "ForceGasButtons.h"

#include "link/LiveDataDecoder.h"

#include <algorithm>

ForceGasButtons::ForceGasButtons(QObject *parent)
    : QObject(parent) {}

int ForceGasButtons::activeCylinders(int injectNum, bool dualInjection, bool haveConfiguration) {
    if (!haveConfiguration)
        return DefaultCylinders;
    // With dual injection 8 injectors give 4 buttons; an odd 5 is rounded down to 2.
    const int m = dualInjection ? injectNum / 2 : injectNum;
    return std::clamp(m, 0, Count);
}

void ForceGasButtons::setActiveCylinders(int m) {
    m_active = std::clamp(m, 0, Count);
    publish();
}

bool ForceGasButtons::isDown(int k) const {
    return k >= 1 && k <= Count && m_down[std::size_t(k - 1)];
}

bool ForceGasButtons::isEnabled(int k) const {
    return allEnabled() && k >= 1 && k <= m_active;
}

bool ForceGasButtons::allEnabled() const {
    return m_controlsEnabled && !m_pumpTestRunning && !m_mono;
}

bool ForceGasButtons::anyActiveDown() const {
    // m_active is clamped to 0 .. 8 when set, which keeps this end inside the array; at 0 the
    // answer is false.
    return std::any_of(m_down.begin(), m_down.begin() + m_active, [](bool d) { return d; });
}

void ForceGasButtons::setConnected(bool connected) {
    m_connected = connected;
    publish();
}

void ForceGasButtons::setControlsEnabled(bool enabled) {
    m_controlsEnabled = enabled;
    publish();
}

void ForceGasButtons::setPumpTestRunning(bool running) {
    m_pumpTestRunning = running;
    publish();
}

void ForceGasButtons::setMonoInjection(bool mono) {
    if (m_mono == mono)
        return;
    m_mono = mono;
    publish();
}

void ForceGasButtons::setMaskTranslator(std::function<quint8(quint8)> translate) {
    // The mask is not rebuilt here, so a new translator takes effect with the next press. An empty
    // one leaves the button bits as they are.
    m_translate = std::move(translate);
}

// The inverse of how the live data's gas times reach the gas rows.
std::function<quint8(quint8)>
ForceGasButtons::gasInjectorTranslator(const std::array<int, Count> &gasInjectors) {
    // The assignment is captured by value, so a later change of it needs a new translator.
    return [gasInjectors](quint8 rows) {
        quint8 petrolInjectors = 0;
        for (int k = 1; k <= Count; ++k) {
            const int row = LiveDataDecoder::gasRowOf(k, gasInjectors);
            // Row 0 must be skipped, as it would shift by -1. If injector 5 has row 2, a rows
            // value of 0x02 sets 0x10.
            if (row != 0 && (rows & (1u << (row - 1))))
                petrolInjectors |= quint8(1u << (k - 1));
        }
        return petrolInjectors;
    };
}

void ForceGasButtons::press(int k, bool down) {
    if (k < 1 || k > Count)
        return;
    m_down[std::size_t(k - 1)] = down;
    click();
}

void ForceGasButtons::pressAll(bool down) {
    m_allDown = down;
    clickAll();
}

void ForceGasButtons::toggle(int k) {
    if (isEnabled(k))
        press(k, !isDown(k));
}

void ForceGasButtons::toggleAll() {
    if (allEnabled())
        pressAll(!m_allDown);
}

int ForceGasButtons::buttonForKey(int qtKey, bool keypad) {
    static constexpr int Keys[Count] = {Qt::Key_Z, Qt::Key_X, Qt::Key_C, Qt::Key_V,
                                        Qt::Key_B, Qt::Key_N, Qt::Key_M, Qt::Key_Comma};
    if (qtKey == Qt::Key_A || (keypad && qtKey == Qt::Key_Asterisk))
        return AllButton;
    // "<" shares the comma's key.
    if (qtKey == Qt::Key_Less)
        return Count;
    for (int k = 0; k < Count; ++k) {
        if (Keys[k] == qtKey)
            return k + 1;
    }
    return 0;
}

bool ForceGasButtons::handleKey(int qtKey, bool keypad) {
    const int button = buttonForKey(qtKey, keypad);
    // AllButton is 9 and so also above 0; it has to be tested first, since toggle(9) does nothing.
    if (button == AllButton)
        toggleAll();
    else if (button > 0)
        toggle(button);
    return button > 0;
}

void ForceGasButtons::mirrorGasMask(quint8 gasMask) {
    for (int k = 0; k < Count; ++k)
        m_down[std::size_t(k)] = (gasMask >> k) & 1u;
    // All eight bits count here, whereas after a single press only the active buttons decide about
    // "*".
    m_allDown = std::any_of(m_down.begin(), m_down.end(), [](bool d) { return d; });
    publish();
}

void ForceGasButtons::releaseAll() {
    m_down.fill(false);
    m_allDown = false;
    publish();
}

void ForceGasButtons::click() {
    updateAllFromSingles();
    takeMask();
    publish();
    // Releasing the last button asks for petrol even offline: the polling loop sends it later.
    if (!anyActiveDown())
        emit operationRequested(OperationPetrol);
    else if (m_connected)
        emit operationRequested(OperationForceGas);
}

void ForceGasButtons::clickAll() {
    // Offline the single buttons and the mask keep their state and nothing is requested.
    if (!m_connected) {
        publish();
        return;
    }
    for (int k = 0; k < m_active; ++k)
        m_down[std::size_t(k)] = m_allDown;
    takeMask();
    publish();
    emit operationRequested(m_allDown ? OperationForceGas : OperationPetrol);
}

void ForceGasButtons::updateAllFromSingles() {
    // One active button down is enough for "*" to count as down, so the next toggleAll() releases
    // them.
    m_allDown = anyActiveDown();
}

void ForceGasButtons::takeMask() {
    quint8 bits = 0;
    for (int k = 0; k < Count; ++k) {
        // Buttons 1 and 3 down give 0x05 before the translation.
        if (m_down[std::size_t(k)])
            bits |= quint8(1u << k);
    }
    if (m_translate)
        bits = m_translate(bits);
    if (bits == m_mask)
        return;
    m_mask = bits;
    emit maskChanged(bits);
}

void ForceGasButtons::publish() {
    emit changed();
}
