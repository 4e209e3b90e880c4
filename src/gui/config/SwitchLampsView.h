#pragma once

#include <QObject>
#include <array>
#include <functional>

class LampPicture;
class QLabel;
class QWidget;
class SwitchLamps;

// The driver's switch on the Configuration tab's gas-level group: the seven lamps
// (Image_CFG_Red, Image_CFG_Green1 .. 5, Image_CFG_Yellow) and the level-measurement mode
// text with its hint. The lamps' states are SwitchLamps'; this only draws them.
class SwitchLampsView : public QObject {
    Q_OBJECT
public:
    using TextLookup = std::function<QString(const QString &key)>;

    SwitchLampsView(SwitchLamps &lamps, QWidget &root, TextLookup text, QObject *parent = nullptr);

private:
    void showLamp(int lamp);
    void showLevelMode();

    SwitchLamps &m_lamps;
    TextLookup m_text;
    std::array<LampPicture *, 7> m_pictures{};
    QLabel *m_levelMode = nullptr;
};
