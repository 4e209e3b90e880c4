#pragma once

#include "config/EcuPassword.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class PasswordChannel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The password window: sets, removes and resets the ECU's access password and asks for it
// while the program is locked. It shows EcuPassword's state and forwards the user's actions;
// the rules (what may be established, what unlocks) are EcuPassword's.
class TForm_PSW : public QWidget {
    Q_OBJECT
public:
    using TextLookup = std::function<QString(const QString &key)>;
    // Asks "Are you sure" and calls yes only on Yes; without a nested event loop.
    using Confirm = std::function<void(QWidget *over, std::function<void()> yes)>;

    static constexpr int ResultMs = 2000;

    explicit TForm_PSW(PasswordChannel &channel, QWidget *parent = nullptr);

    void setTextLookup(TextLookup lookup);
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    EcuPassword::Mode mode() const { return m_mode; }
    void showMode(EcuPassword::Mode mode);
    // As the window opens by its button: set mode when a password is known, else warning; the
    // check when locked.
    void open();

    QLineEdit *Edit_PSW_pass1 = nullptr;
    QLineEdit *Edit_PSW_pass2 = nullptr;
    QLineEdit *Edit_PSW_Name = nullptr;
    QLineEdit *Edit_PSW_Phone = nullptr;
    QPlainTextEdit *Memo_PSW_Comm = nullptr;
    QLabel *Label_PSW_Date_Set = nullptr;
    QLabel *Label_PSW_Cnt = nullptr;
    QPushButton *Button_PSW_Set = nullptr;
    QPushButton *Button_PSW_Clr = nullptr;
    QLabel *Label_PSW_Input = nullptr;
    QPlainTextEdit *Memo_PSW = nullptr;
    QLineEdit *Edit_PSW_Input = nullptr;
    QCheckBox *CheckBox_PSW_Save = nullptr;
    QPushButton *Button_PSW_Check = nullptr;
    QPushButton *Button_PSW_Default = nullptr;
    QLabel *Label_PSW_Warning = nullptr;
    QPushButton *Button_PSW_Cancel = nullptr;
    QPushButton *Button_PSW_Setting = nullptr;
    QLabel *Label_PSW_Ok = nullptr;
    QTimer Timer_PSW_OK;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void applyTexts();
    void fillFromBlock();
    PasswordBlock composed() const;
    void refreshSetButton();
    void refreshCounter(QWidget *field);
    void showResult(const QString &key);
    void onCheck();
    void onEstablish();
    void onDelete();
    void onDefault();
    void onSetting();
    QString text(const char *key, const char *english) const;

    PasswordChannel &m_channel;
    EcuPassword &m_password;
    TextLookup m_text;
    Confirm m_confirm;
    EcuPassword::Mode m_mode = EcuPassword::Mode::Warning;
    QStackedWidget *m_panels = nullptr;
    QString m_date;
};
