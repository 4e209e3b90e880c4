#pragma once

#include "settings/FontStyle.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

class Settings_Class;
class TForm_KestroGAS;
class QWidget;

// Puts the program font of the settings on the screen, in one place: the main window by its
// groups (main frame, the control strip, the display sizes of the General, Calibration and
// AutoCalibration tabs) and every side window when it is shown. A side window is any
// top-level window named "Form_..." other than the main window, so a new window gets the font
// without registering.
class FontApplier : public QObject {
    Q_OBJECT
public:
    // Point sizes and colours of the control strip while Tools_Bar is off.
    static constexpr int StripPointSize = 8;
    static constexpr int ForceGasPointSize = 14;
    static inline const QColor ForceGasColour{0, 128, 0};
    static inline const QColor StepByStepColour{0, 0, 128};

    FontApplier(Settings_Class &settings, TForm_KestroGAS &window, QObject *parent = nullptr);
    ~FontApplier() override;

    // The program font; a family the system lacks gives the platform's default family (the
    // stored name stays as it is).
    static QFont programFont(const Settings_Class &settings);
    static QColor programColour(const Settings_Class &settings);

    void applyMainWindow();
    void applySideWindow(QWidget *window) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Choice {
        QString name;
        int charSet = 0;
        int size = 0;
        FontStyle style;
        QString colour;
        bool toolsBar = false;
        int textSize = 0;
        int dataSize = 0;
        bool operator==(const Choice &) const = default;
    };
    Choice choice() const;
    void onSettingsChanged();
    void applyControlStrip() const;
    void applyCarFileLabels() const;
    void applyDisplaySizes() const;

    Settings_Class &m_settings;
    TForm_KestroGAS &m_window;
    Choice m_applied;
};
