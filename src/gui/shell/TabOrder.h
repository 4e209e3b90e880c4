#pragma once

#include <QList>
#include <QObject>

class QWidget;

// Keeps a window's Tab order in its reading order: rows top to bottom, left to right within a
// row, and a group's or panel's controls together where the group stands. The order is worked
// out from where the controls are, whenever the window is shown or one of its stacks of
// pages (tabs, sections, wizard steps) turns a page, so a moved or added control needs no
// list kept by hand.
class TabOrder : public QObject {
    Q_OBJECT
public:
    // Two controls whose tops differ by less than this stand in one row.
    static constexpr int RowTolerance = 8;

    // Keeps window's order from now on; the object lives as the window's child.
    static void follow(QWidget *window);

    // The controls under root that take the focus by Tab, in reading order.
    static QList<QWidget *> readingOrder(QWidget *root);
    // Chains the controls' focus in the given order.
    static void chain(const QList<QWidget *> &controls);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TabOrder(QWidget *window);
    void apply();

    QWidget *m_window;
};
