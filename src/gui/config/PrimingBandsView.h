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

// The priming-time and dry-start editors of the petrol -> gas group with their "Setting"
// buttons and the band window they open. Shows what PrimingChannel decides: which editor or
// button is usable and which value the editors show while the bands rule.
class PrimingBandsView : public QObject {
    Q_OBJECT
public:
    PrimingBandsView(KestroSession &session, QWidget &root, QObject *parent = nullptr);

    TForm_TMP *window() const { return m_window; }

private:
    void apply();
    void showIn(QSpinBox *editor, QLineEdit *display, int value);

    PrimingChannel &m_channel;
    const EditorLockSet &m_locks;
    TForm_TMP *m_window = nullptr;
    QSpinBox *m_priming = nullptr;
    QLineEdit *m_primingDisplay = nullptr;
    QSpinBox *m_dryStart = nullptr;
    QAbstractButton *m_primingButton = nullptr;
    QAbstractButton *m_dryStartButton = nullptr;
};
