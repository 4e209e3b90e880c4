#pragma once

#include "shell/TabPage.h"

class CorrectionTablesPanel;

// The Configuration tab sheet; its part adds the controls here.
class ConfigurationTab : public TabPage {
    Q_OBJECT
public:
    explicit ConfigurationTab(KestroSession &session, QWidget *parent = nullptr);

    CorrectionTablesPanel *correctionTables() const { return m_correction; }
    bool blocksHotKeys() const override;

private:
    CorrectionTablesPanel *m_correction = nullptr;
};
