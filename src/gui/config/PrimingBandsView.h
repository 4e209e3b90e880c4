#pragma once

#include <QObject>

class EditorLockSet;
class KestroSession;
class PrimingChannel;
class QAbstractButton;
class QLineEdit;
class QSpinBox;
class QWidget;
class TForm_TMP;

// The editors that depend on the AUX1 temperature sensor: priming time and dry start of the
// petrol -> gas group with their "Setting" buttons and the band window they open, and the
// two-fuel temperature. Shows what PrimingChannel decides: which editor or
// button is usable and which value the editors show while the bands rule.
class PrimingBandsView : public QObject {
    Q_OBJECT
public:
    PrimingBandsView(KestroSession &session, QWidget &root, QObject *parent = nullptr);

    TForm_TMP *window() const { return m_window; }

private:
    void apply();
    bool binderAllows(const QWidget *editor) const;
    void showIn(QSpinBox *editor, QLineEdit *display, int value);

    PrimingChannel &m_channel;
    const EditorLockSet &m_locks;
    TForm_TMP *m_window = nullptr;
    QSpinBox *m_priming = nullptr;
    QLineEdit *m_primingDisplay = nullptr;
    QSpinBox *m_dryStart = nullptr;
    QWidget *m_twoFuelTemp = nullptr;
    QWidget *m_twoFuelTempDisplay = nullptr;
    QAbstractButton *m_primingButton = nullptr;
    QAbstractButton *m_dryStartButton = nullptr;
};
