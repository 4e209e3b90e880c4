/*
 * Mirrors the open set held by IndicatorWindows as real windows, driven by that object's signals.
 * Opening creates and fills a window, closing drops it, and valuesChanged refreshes the open ones
 * from the session's live data. Window n sits in slot n - 1 of m_windows.
 */
#include "dashboard/IndicatorWindowsView.h"

#include "dashboard/TForm_ICO.h"
#include "session/DashboardChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"

#include <QWidget>

IndicatorWindowsView::IndicatorWindowsView(KestroSession &session, QWidget *owner)
    : QObject(owner)
    , m_session(session)
    , m_owner(owner)
    , m_indicators(session.dashboard().indicators()) {
    connect(&m_indicators, &IndicatorWindows::opened, this, &IndicatorWindowsView::onOpened);
    connect(&m_indicators, &IndicatorWindows::closed, this, &IndicatorWindowsView::onClosed);
    connect(&m_indicators, &IndicatorWindows::placeChanged, this, [this](int n) {
        if (TForm_ICO *w = window(n))
            w->applyPlace();
    });
    connect(&m_indicators, &IndicatorWindows::offsetChanged, this, [this] {
        for (const QPointer<TForm_ICO> &w : m_windows) {
            if (w)
                w->layOut();
        }
    });
    connect(&m_indicators, &IndicatorWindows::valuesChanged, this,
            &IndicatorWindowsView::showValues);
    // Indicators opened before the connections above were made raise no signal here, so their
    // windows are created now.
    for (const int n : m_indicators.openWindows())
        onOpened(n);
}

IndicatorWindowsView::~IndicatorWindowsView() {
    // The owner may already have deleted a window as its child; its QPointer is then null and
    // delete does nothing.
    for (QPointer<TForm_ICO> &w : m_windows)
        delete w.data();
}

TForm_ICO *IndicatorWindowsView::window(int n) const {
    if (n < 1 || n > int(m_windows.size()))
        return nullptr;
    return m_windows[std::size_t(n - 1)].data();
}

void IndicatorWindowsView::onOpened(int n) {
    // window() also gives null outside 1 to 12, so the array index below relies on spec()
    // rejecting such numbers.
    if (window(n) || !IndicatorWindows::spec(n))
        return;
    auto *w = new TForm_ICO(m_indicators, n, m_owner);
    m_windows[std::size_t(n - 1)] = w;
    // A new window starts with a value even where the others keep theirs.
    const LiveData &data = m_session.ecu().connection().liveData().data();
    w->showValue(m_indicators.shownValue(n, data).value_or(m_indicators.value(n, data)));
    w->show();
}

void IndicatorWindowsView::onClosed(int n) {
    TForm_ICO *w = window(n);
    if (!w)
        return;
    // The slot is emptied before closing, so window(n) is already null meanwhile. Deletion is
    // deferred because a user's close can lead here from inside the window's own closeEvent().
    m_windows[std::size_t(n - 1)] = nullptr;
    w->closeQuietly();
    w->deleteLater();
}

void IndicatorWindowsView::showValues() {
    const LiveData &data = m_session.ecu().connection().liveData().data();
    for (const int n : m_indicators.openWindows()) {
        TForm_ICO *w = window(n);
        if (!w)
            continue;
        if (const auto text = m_indicators.shownValue(n, data))
            w->showValue(*text);
    }
}
