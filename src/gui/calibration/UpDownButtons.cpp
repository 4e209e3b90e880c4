/*
 * Stacks two arrow buttons and turns their clicks into one stepped signal, keeping no value of its
 * own.
 */
#include "UpDownButtons.h"

#include <QToolButton>
#include <QVBoxLayout>

UpDownButtons::UpDownButtons(const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this)) {
    setObjectName(objectName);
    m_up->setObjectName(objectName + QStringLiteral("_Up"));
    m_down->setObjectName(objectName + QStringLiteral("_Down"));
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton *b : {m_up, m_down}) {
        // Holding a button down repeats its click, and each repeat emits another step.
        b->setAutoRepeat(true);
        // Clicking leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(18, 12);
        layout->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { emit stepped(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { emit stepped(-1); });
}
