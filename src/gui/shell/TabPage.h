#pragma once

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

private:
    KestroSession &session_;
};
