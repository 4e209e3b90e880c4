#pragma once

#include <QObject>
#include <QPointer>

#include <array>

class IndicatorWindows;
class KestroSession;
class TForm_ICO;
class QWidget;

// Keeps one TForm_ICO per open indicator: creates it when the indicators open one, places it,
// fills it from every live-data reply and closes it when the indicators close it.
class IndicatorWindowsView : public QObject {
    Q_OBJECT
public:
    // The windows belong to owner (the main window): they go with it and never keep the
    // program running on their own.
    IndicatorWindowsView(KestroSession &session, QWidget *owner);
    ~IndicatorWindowsView() override;

    TForm_ICO *window(int n) const;

private:
    void onOpened(int n);
    void onClosed(int n);
    void showValues();

    KestroSession &m_session;
    QWidget *m_owner;
    IndicatorWindows &m_indicators;
    std::array<QPointer<TForm_ICO>, 12> m_windows{};
};
