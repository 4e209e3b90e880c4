#pragma once

#include <QApplication>
#include <QList>
#include <QMenu>
#include <QWidget>

// The program's own windows on screen besides the main window (Qt's menus and dialogs left out).
inline QList<QWidget *> shownSideWindows(const QWidget *mainWindow) {
    QList<QWidget *> shown;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window != mainWindow && window->isVisible() && !qobject_cast<QMenu *>(window) &&
            window->metaObject()->className()[0] != 'Q')
            shown << window;
    }
    return shown;
}
