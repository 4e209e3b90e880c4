/*
 * Draws the lamps held by SwitchLamps as a row at the top of the gas-level group, and the
 * level-mode text in a label looked up by name under root. The constructor connects the two change
 * signals and then shows everything once, because signals report only later changes. Without the
 * group it makes neither pictures nor connections.
 */
#include "SwitchLampsView.h"

#include "LampPicture.h"
#include "dashboard/DashboardColours.h"
#include "dashboard/SwitchLamps.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>

namespace {
// The index is the SwitchLamps::Lamp value, so this order has to match that enumeration.
constexpr const char *LampNames[SwitchLamps::LampCount] = {
    "Image_CFG_Red",    "Image_CFG_Green1", "Image_CFG_Green2", "Image_CFG_Green3",
    "Image_CFG_Green4", "Image_CFG_Green5", "Image_CFG_Yellow"};
} // namespace

SwitchLampsView::SwitchLampsView(SwitchLamps &lamps, QWidget &root, TextLookup text,
                                 QObject *parent)
    : QObject(parent)
    , m_lamps(lamps)
    , m_text(std::move(text)) {
    auto *group = root.findChild<QWidget *>(QStringLiteral("GroupBox_CFG_Gas_Level_Sensor"));
    if (!group)
        return;
    auto *panel = new QWidget(group);
    panel->setObjectName(QStringLiteral("Panel_CFG_Switch"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    // As on the driver's switch: red at the bottom of the scale, yellow for petrol on top.
    for (int lamp = 0; lamp < SwitchLamps::LampCount; ++lamp) {
        auto *picture = new LampPicture(panel);
        picture->setObjectName(QLatin1String(LampNames[lamp]));
        row->addWidget(picture);
        // The array has seven places; a larger LampCount needs a larger array.
        m_pictures[std::size_t(lamp)] = picture;
    }
    row->addStretch();
    const QString caption = m_text(QStringLiteral("Label_CFG_Switch"));
    if (auto *form = qobject_cast<QFormLayout *>(group->layout()))
        form->insertRow(0, caption.isEmpty() ? QStringLiteral("Switch") : caption, panel);
    else if (auto *box = qobject_cast<QBoxLayout *>(group->layout()))
        box->insertWidget(0, panel);
    m_levelMode = root.findChild<QLabel *>(QStringLiteral("Label_CFG_Level_Mode"));

    connect(&lamps, &SwitchLamps::lampChanged, this, &SwitchLampsView::showLamp);
    connect(&lamps, &SwitchLamps::levelModeChanged, this, &SwitchLampsView::showLevelMode);
    for (int lamp = 0; lamp < SwitchLamps::LampCount; ++lamp)
        showLamp(lamp);
    showLevelMode();
}

// The number comes from a signal, so it is checked against the range before it is used as an index
// or cast to a Lamp.
void SwitchLampsView::showLamp(int lamp) {
    if (lamp < 0 || lamp >= SwitchLamps::LampCount || !m_pictures[std::size_t(lamp)])
        return;
    m_pictures[std::size_t(lamp)]->setColour(
        DashboardColours::toColor(m_lamps.colour(SwitchLamps::Lamp(lamp))));
}

void SwitchLampsView::showLevelMode() {
    if (!m_levelMode)
        return;
    // An empty key stands for no text: it is not looked up, and the old text or tooltip is
    // cleared.
    const QString textKey = m_lamps.levelModeTextKey();
    const QString hintKey = m_lamps.levelModeHintKey();
    m_levelMode->setText(textKey.isEmpty() ? QString() : m_text(textKey));
    m_levelMode->setToolTip(hintKey.isEmpty() ? QString() : m_text(hintKey));
}
