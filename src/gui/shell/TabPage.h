#pragma once

#include <QColor>
#include <QWidget>

class KestroSession;
class QKeyEvent;

// One tab sheet of the main window. Each tab's controls live in its own class; the main window
// only places the sheets and passes page keys on.
class TabPage : public QWidget {
    Q_OBJECT
public:
    TabPage(KestroSession &session, const QString &objectName, QWidget *parent = nullptr);

    KestroSession &session() const { return session_; }

    // Keys the hot-key table leaves to the page (options list, map editing). True when used.
    virtual bool pageKeyPressed(QKeyEvent *event);
    virtual bool pageKeyReleased(QKeyEvent *event);
    // True while the page is editing something that must get every key (a grid cell).
    virtual bool blocksHotKeys() const { return false; }

    // True when w sits on a page its tab widget has put away while another tab is shown. Live
    // values there are put up when the page comes up, not at every reply.
    static bool isOnHiddenPage(const QWidget *w);
    // The colour the page under w is filled with (the window's when w is on no page).
    static QColor pageColour(const QWidget *w);

protected:
    // The page fills itself with the tab frame's colour: a live value changing on it then
    // repaints the page alone, not the tab frame, the window and the frames between.
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor paneColour() const;

    KestroSession &session_;
    mutable QColor m_pane; // as the style draws the tab frame; found at the first paint
};
