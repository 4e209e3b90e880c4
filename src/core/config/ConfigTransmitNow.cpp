/*
 * Delays sending an edited parameter with two single-shot timers. An accepted edit stores its
 * code, locks the other editors and starts the first timer; when that runs out, everything is
 * locked, the request is emitted and the second timer starts, whose end unlocks the editors.
 */
#include "config/ConfigTransmitNow.h"

#include "config/EditorLockSet.h"

ConfigTransmitNow::ConfigTransmitNow(EditorLockSet &locks, QObject *parent)
    : QObject(parent)
    , locks_(locks) {
    transmitNow_.setSingleShot(true);
    transmitSave_.setSingleShot(true);
    setIntervals(TransmitNowInterval, TransmitSaveInterval);
    connect(&transmitNow_, &QTimer::timeout, this, &ConfigTransmitNow::onTransmitNowTimer);
    connect(&transmitSave_, &QTimer::timeout, this, &ConfigTransmitNow::onTransmitSaveTimer);
}

void ConfigTransmitNow::setConditions(std::function<bool()> transmitChange,
                                      std::function<bool()> transmitAlways) {
    transmitChange_ = std::move(transmitChange);
    transmitAlways_ = std::move(transmitAlways);
}

void ConfigTransmitNow::setIntervals(int nowMs, int saveMs) {
    transmitNow_.setInterval(nowMs);
    transmitSave_.setInterval(saveMs);
}

bool ConfigTransmitNow::Transmit_Change(int code) {
    // A condition not yet set counts as false, so nothing is scheduled before setConditions().
    if (!transmitChange_ || !transmitChange_())
        return false;
    schedule(code);
    return true;
}

bool ConfigTransmitNow::Transmit_Change_Always(int code) {
    if (!transmitAlways_ || !transmitAlways_())
        return false;
    schedule(code);
    return true;
}

void ConfigTransmitNow::schedule(int code) {
    // One code is remembered, so a later edit of another parameter replaces the earlier one.
    pendingCode_ = code;
    locks_.lockAllExcept(code);
    transmitNow_.start(); // restarts a running delay
}

void ConfigTransmitNow::onTransmitNowTimer() {
    // Has an effect when the handler is called directly while the delay still runs.
    transmitNow_.stop();
    transmitSave_.start();
    locks_.lockAll();
    emit changeRequested(pendingCode_);
}

void ConfigTransmitNow::onTransmitSaveTimer() {
    transmitSave_.stop();
    locks_.unlockAll();
}
