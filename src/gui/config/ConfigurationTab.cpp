#include "ConfigurationTab.h"

#include "calibration/CorrectionTablesPanel.h"
#include "session/CalibrationChannel.h"
#include "session/KestroSession.h"

#include <QVBoxLayout>

ConfigurationTab::ConfigurationTab(KestroSession &session, QWidget *parent)
    : TabPage(session, QStringLiteral("TabSheet_Configuration"), parent) {
    // The correction tables' sections, below the file row.
    m_correction =
        new CorrectionTablesPanel(session.calibration().tables(), session.language(), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 44, 8, 8);
    layout->addWidget(m_correction);
}

bool ConfigurationTab::blocksHotKeys() const {
    return m_correction->Table_Edit_Active();
}
