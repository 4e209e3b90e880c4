/*
 * Keeps the colours of seven lamps and derives them from the work mode and, in mode 4 with the
 * software level sensor, from the level mode. setMode() and updateLevelMode() bring in new state,
 * and setLamp() stores a colour and signals when it differs. Blinking is a flag announced by
 * blinkingChanged; a timer joined through attachTimer() follows it and drives onBlinkTick().
 */
#include "SwitchLamps.h"

#include <QTimer>

namespace {
StatusColour litColour(SwitchLamps::Lamp lamp) {
    if (lamp == SwitchLamps::Red)
        return StatusColour::Red;
    if (lamp == SwitchLamps::Yellow)
        return StatusColour::Yellow;
    return StatusColour::Lime;
}
} // namespace

SwitchLamps::SwitchLamps(QObject *parent)
    : QObject(parent) {
    // Needed because a value-initialised StatusColour is ButtonFace, the first enumerator, and not
    // the dark Silver.
    m_colour.fill(StatusColour::Silver);
}

void SwitchLamps::setMode(int mode) {
    m_mode = mode;
    // A mode change redraws every lamp.
    for (int lamp = 0; lamp < LampCount; ++lamp)
        emit lampChanged(lamp);
    switch (mode) {
    case 1:
    case 2:
        // Relies on the enum order: the loop runs from Red through Green5 and stops short of
        // Yellow.
        for (int lamp = Red; lamp < Yellow; ++lamp)
            setLamp(Lamp(lamp), false);
        setLamp(Yellow, true);
        setBlinking(mode == 2);
        // Green5 was darkened by the loop above and is lit again here, so a blink starts with the
        // lit half and the first tick turns it dark.
        if (mode == 2)
            setLamp(Green5, true);
        break;
    case 4:
        // Blinking stops before the lamps are set, so a later tick can't toggle the Green5 state
        // chosen for gas.
        setBlinking(false);
        showGasLamps();
        break;
    default:
        break;
    }
}

void SwitchLamps::reset() {
    // With the mode at 0, updateLevelMode() still records level changes but no longer lights
    // lamps. The level mode and the sensor choice survive a reset.
    m_mode = 0;
    setBlinking(false);
    for (int lamp = 0; lamp < LampCount; ++lamp)
        setLamp(Lamp(lamp), false);
}

void SwitchLamps::setSoftwareLevel(bool software) {
    m_softwareLevel = software;
}

void SwitchLamps::updateLevelMode(int levelBits) {
    // The low nibble is dropped: 0x83 gives 128, LevelWork, and a following 0x85 counts as no
    // change.
    const int v = levelBits & 0xF0;
    if (!m_softwareLevel || v == m_levelMode)
        return;
    m_levelMode = v;
    if (m_mode == 4)
        showGasLamps();
    emit levelModeChanged();
}

QString SwitchLamps::levelModeTextKey() const {
    switch (m_levelMode) {
    case LevelWait:
        return QStringLiteral("Mode_Level_Wait");
    case LevelEtalon:
        return QStringLiteral("Mode_Level_Etalon");
    case LevelPause:
        return QStringLiteral("Mode_Level_Pause");
    case LevelWork:
        return QStringLiteral("Mode_Level_Work");
    // LevelNone and mixed values such as 48 have no text; the caller gets a null string in place
    // of a key.
    default:
        return QString();
    }
}

QString SwitchLamps::levelModeHintKey() const {
    switch (m_levelMode) {
    case LevelWait:
        return QStringLiteral("Level_Mode_Wait_Hint");
    case LevelEtalon:
        return QStringLiteral("Level_Mode_Etalon_Hint");
    case LevelPause:
        return QStringLiteral("Level_Mode_Pause_Hint");
    case LevelWork:
        return QStringLiteral("Level_Mode_Work_Hint");
    default:
        return QString();
    }
}

void SwitchLamps::onBlinkTick() {
    if (!m_blinking)
        return;
    // The lamp's own colour is the blink phase, so there is no separate counter to keep in step.
    setLamp(Green5, m_colour[Green5] != StatusColour::Lime);
}

// Attach the timer before blinking begins: it starts on a blinkingChanged signal, not on the
// current flag. The timer stays the caller's; as context object of the second connection it ends
// that connection when destroyed.
void SwitchLamps::attachTimer(QTimer *timer) {
    timer->setInterval(BlinkIntervalMs);
    connect(timer, &QTimer::timeout, this, &SwitchLamps::onBlinkTick);
    connect(this, &SwitchLamps::blinkingChanged, timer, [timer](bool on) {
        if (on)
            timer->start();
        else
            timer->stop();
    });
}

void SwitchLamps::setLamp(Lamp lamp, bool lit) {
    const StatusColour colour = lit ? litColour(lamp) : StatusColour::Silver;
    if (m_colour[std::size_t(lamp)] == colour)
        return;
    m_colour[std::size_t(lamp)] = colour;
    emit lampChanged(lamp);
}

void SwitchLamps::setBlinking(bool on) {
    if (m_blinking == on)
        return;
    m_blinking = on;
    emit blinkingChanged(on);
}

// Without the software sensor the five greens are lit alone. With it, LevelNone is dark,
// LevelEtalon adds red to the greens, LevelPause shows red alone and LevelWork adds yellow.
// LevelWait and unlisted values take the default, greens alone.
void SwitchLamps::showGasLamps() {
    bool red = false;
    bool greens = true;
    bool yellow = false;
    if (m_softwareLevel) {
        switch (m_levelMode) {
        case LevelNone:
            greens = false;
            break;
        case LevelEtalon:
            red = true;
            break;
        case LevelPause:
            red = true;
            greens = false;
            break;
        case LevelWork:
            yellow = true;
            break;
        default:
            break;
        }
    }
    setLamp(Red, red);
    for (int lamp = Green1; lamp <= Green5; ++lamp)
        setLamp(Lamp(lamp), greens);
    setLamp(Yellow, yellow);
}
