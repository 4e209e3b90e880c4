#include "config/EcuPassword.h"

#include "config/PasswordMemory.h"

EcuPassword::EcuPassword(QObject *parent)
    : QObject(parent) {}

void EcuPassword::setLocked(bool locked) {
    if (m_locked == locked)
        return;
    m_locked = locked;
    emit lockChanged(locked);
}

void EcuPassword::takeBlock(const PasswordBlock &block) {
    m_block = block;
    setLocked(false);
    emit blockChanged();
    if (block.hasPassword()) {
        if (m_memory && m_memory->isRemembered(block.password))
            return;
        setLocked(true);
        emit windowRequested(Mode::Check);
    } else if (m_askWithoutPassword && m_askWithoutPassword()) {
        emit windowRequested(Mode::Warning);
    }
}

bool EcuPassword::check(const QString &input, bool remember) {
    if (!m_block.hasPassword() || input != m_block.password)
        return false;
    setLocked(false);
    if (remember && m_memory)
        m_memory->remember(input, m_block.noteOneLine());
    return true;
}

bool EcuPassword::establish(const PasswordBlock &block) {
    if (!block.isEncodable() || !PasswordBlock::isValidPassword(block.password))
        return false;
    m_block = block;
    setLocked(false);
    emit blockChanged();
    return true;
}

void EcuPassword::remove(const QString &date) {
    m_block = PasswordBlock{};
    m_block.date = date;
    setLocked(false);
    emit blockChanged();
}

void EcuPassword::keepWritten() {
    if (m_block.hasPassword() && m_memory)
        m_memory->remember(m_block.password, m_block.noteOneLine());
}
