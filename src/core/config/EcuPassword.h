#pragma once

#include "config/PasswordBlock.h"

#include <QObject>

#include <functional>

class PasswordMemory;

// The access password of the connected ECU and the lock it puts on the program. The connection
// hands in the block it read; the password window asks to check, establish or remove. While
// locked the main window keeps the user on the General tab.
class EcuPassword : public QObject {
    Q_OBJECT
public:
    enum class Mode { Set, Check, Warning, Result };
    Q_ENUM(Mode)

    explicit EcuPassword(QObject *parent = nullptr);

    void setMemory(PasswordMemory *memory) { m_memory = memory; }
    // The "Check password" setting: ask also when the ECU has no password.
    void setAskWithoutPassword(std::function<bool()> ask) { m_askWithoutPassword = std::move(ask); }

    // Condition of the connect script: read the block at all.
    bool checkEnabled() const { return m_checkEnabled; }
    void setCheckEnabled(bool on) { m_checkEnabled = on; }

    const PasswordBlock &block() const { return m_block; }
    bool locked() const { return m_locked; }

    // The block read at connection: unlocks, then locks again unless the password is empty or
    // remembered on this PC. Asks for the window (check or warning mode) when it must show.
    void takeBlock(const PasswordBlock &block);

    // True (and unlocked) when input is the ECU's password exactly; remembers it on request.
    bool check(const QString &input, bool remember);
    // The block that Establish / Delete / Clear and Default sends; becomes the ECU's block.
    // False when the block cannot be encoded (nothing changes then).
    bool establish(const PasswordBlock &block);
    void remove(const QString &date = PasswordBlock::today());
    // The end of the main window's caption: 15 blanks, byText, " - " and the installer's name;
    // nothing without a name.
    static QString captionSuffix(const QString &byText, const QString &name);

    // The payload of the next write (command 56).
    QByteArray payload() const { return m_block.payload(); }
    // After the write: remember a non-empty password on this PC.
    void keepWritten();

signals:
    void lockChanged(bool locked);
    void blockChanged();
    // A new password was set up (Establish).
    void established();
    // The connection wants the password window in this mode.
    void windowRequested(EcuPassword::Mode mode);

private:
    void setLocked(bool locked);

    PasswordBlock m_block;
    PasswordMemory *m_memory = nullptr;
    std::function<bool()> m_askWithoutPassword;
    bool m_checkEnabled = true;
    bool m_locked = false;
};
