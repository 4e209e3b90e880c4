#pragma once

#include <QStringList>

// The controls that need a connected ECU: enabled and disabled all together.
class EcuControls {
public:
    // The force-gas buttons come first; the cylinder rule may disable some of them again.
    static QStringList forceGasButtons();
    static QStringList names();
    // Only with the firmware feature levels 27 (petrol-injection switching) and 28 (remote
    // control); released when disabled.
    static constexpr const char *Level27Button = "Button_CFG_DIS";
    static constexpr const char *Level28Button = "Button_CFG_RC";
};
