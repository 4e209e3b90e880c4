#include "AboutTab.h"

#include "link/FirmwareLoader.h"
#include "session/KestroSession.h"
#include "shell/DesignCaptions.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Hot keys as the user reads them, by label name.
constexpr DesignCaptions::Caption HotKeyLabels[] = {
    {"Label_About_F1", "F1 - General"},
    {"Label_About_F2", "F2 - Configuration"},
    {"Label_About_F3", "F3 - Calibration"},
    {"Label_About_F4", "F4 - Oscilloscope"},
    {"Label_About_F5", "F5 - AutoCalibration"},
    {"Label_About_F6", "F6 - Errors"},
    {"Label_About_F7", "F7 - Settings"},
    {"Label_About_F8", "F8 - About"},
    {"Label_About_F10", "F10 - Exit"},
    {"Label_About_Letter_F", "\"F\" - Full screen"},
    {"Label_About_Letter_I", "\"I\" - Installation diagram"},
    {"Label_About_Letter_T", "\"T\" - Transmit data in \"KestroGAS\""},
    {"Label_About_Letter_R", "\"R\" - Receive data from \"KestroGAS\""},
    {"Label_About_Letter_S", "\"S\" - Save"},
    {"Label_About_Letter_L", "\"L\" - Load"},
    {"Label_About_Letter_D", "\"D\" - Default"},
    {"Label_About_Letter_A", "\"A\" or \"*\" - All injection"},
    {"Label_About_Letter_Z", "\"Z\" - Injection - 1"},
    {"Label_About_Letter_X", "\"X\" - Injection - 2"},
    {"Label_About_Letter_C", "\"C\" - Injection - 3"},
    {"Label_About_Letter_V", "\"V\" - Injection - 4"},
    {"Label_About_Letter_B", "\"B\" - Injection - 5"},
    {"Label_About_Letter_N", "\"N\" - Injection - 6"},
    {"Label_About_Letter_M", "\"M\" - Injection - 7"},
    {"Label_About_Letter_8", "\"<\" - Injection - 8"},
};

} // namespace

AboutTab::AboutTab(KestroSession &session, QWidget *parent)
    : TabPage(session, QStringLiteral("TabSheet_About"), parent) {
    auto *layout = new QHBoxLayout(this);
    auto *hotKeys = new QGroupBox(this);
    hotKeys->setObjectName(QStringLiteral("GroupBox_About_HotKey"));
    auto *grid = new QGridLayout(hotKeys);
    int row = 0;
    for (const auto &[name, caption] : HotKeyLabels) {
        auto *label = new QLabel(QString::fromUtf8(caption), hotKeys);
        label->setObjectName(QLatin1String(name));
        grid->addWidget(label, row % 13, row / 13);
        ++row;
    }
    layout->addWidget(hotKeys);
    auto *side = new QVBoxLayout;
    auto *loader = new QPushButton(this);
    loader->setObjectName(QStringLiteral("Button_HEX_Loader"));
    side->addWidget(loader);
    side->addStretch();
    layout->addLayout(side);
    layout->addStretch();
    connect(loader, &QPushButton::clicked, &session.loader(), &FirmwareLoader::open);
    DesignCaptions::apply(this, {{"TabSheet_About", "About"},
                                 {"GroupBox_About_HotKey", "Hot keys"},
                                 {"Button_HEX_Loader", "Loader"}});
}
