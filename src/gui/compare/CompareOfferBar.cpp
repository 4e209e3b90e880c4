/*
 * Shows a text and a button while the compare channel holds an offer, and hides itself otherwise.
 * A click goes straight to the channel, and offerChanged brings changes back through follow().
 */
#include "compare/CompareOfferBar.h"

#include "session/CompareChannel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CompareOfferBar::CompareOfferBar(CompareChannel &compare, QWidget *parent)
    : QWidget(parent)
    , m_compare(compare) {
    setObjectName(QStringLiteral("Panel_Compare_Offer"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("Label_Compare_Offer"));
    m_action = new QPushButton(compare.text(QStringLiteral("Button_Compare")), this);
    m_action->setObjectName(QStringLiteral("Button_Compare"));
    layout->addWidget(m_text);
    layout->addWidget(m_action);
    connect(m_action, &QPushButton::clicked, &compare, &CompareChannel::openOffer);
    connect(&compare, &CompareChannel::offerChanged, this, &CompareOfferBar::follow);
    // Sets the first text and visibility, since an offer may already exist before the signal was
    // connected.
    follow();
}

void CompareOfferBar::follow() {
    m_text->setText(m_compare.offerText());
    setVisible(m_compare.offer().has_value());
}
