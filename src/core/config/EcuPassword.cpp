/*
 * Keeps the connected ECU's password block and the lock derived from it. Each path that replaces
 * the block stores it first, settles the lock next and emits blockChanged last, so listeners see
 * block and lock in step. Checking a password changes only the lock and, on request, the memory of
 * passwords, which is optional.
 */
#include "config/EcuPassword.h"

#include "config/PasswordMemory.h"

EcuPassword::EcuPassword(QObject *parent)
    : QObject(parent) {}

void EcuPassword::setLocked(bool locked) {
    // Repeating the current state emits nothing, so lockChanged marks real transitions only.
    if (m_locked == locked)
        return;
    m_locked = locked;
    emit lockChanged(locked);
}

void EcuPassword::takeBlock(const PasswordBlock &block) {
    m_block = block;
    // Decided before anyone hears of the block, so no view shows a password while locked.
    const bool open = !block.hasPassword() || (m_memory && m_memory->isRemembered(block.password));
    setLocked(!open);
    emit blockChanged();
    if (!open)
        emit windowRequested(Mode::Check);
    else if (!block.hasPassword() && m_askWithoutPassword && m_askWithoutPassword())
        emit windowRequested(Mode::Warning);
}

bool EcuPassword::check(const QString &input, bool remember) {
    // Without a password in the block every input fails, an empty one too.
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
    emit established();
    return true;
}

void EcuPassword::remove(const QString &date) {
    m_block = PasswordBlock{};
    m_block.date = date;
    setLocked(false);
    emit blockChanged();
}

void EcuPassword::keepWritten() {
    // Works on the stored block, so establish must have put the new password there first.
    if (m_block.hasPassword() && m_memory)
        m_memory->remember(m_block.password, m_block.noteOneLine());
}

QString EcuPassword::captionSuffix(const QString &byText, const QString &name) {
    if (name.isEmpty())
        return {};
    return QString(15, u' ') + byText + QStringLiteral(" - ") + name;
}
