#pragma once

#include "autocal/AutoCalibration.h"

#include <QObject>
#include <QString>

#include <functional>

class Key_Store;
class Settings_Class;

// The auto-calibration's settings in Settings_Class: their keys in the settings file, the
// choice between a catalogue entry and the installer's own script ("ANOTHER"), the step rows,
// and the Setup a run takes from them.
class AcbSettings : public QObject {
    Q_OBJECT
public:
    static constexpr int PauseMinS = 1, PauseMaxS = 100;
    static constexpr int StabilMinS = 1, StabilMaxS = 100;
    static constexpr int ComparMinUs = 5, ComparMaxUs = 1000, ComparStepUs = 5;

    explicit AcbSettings(Settings_Class &settings, QObject *parent = nullptr);

    // The configured cylinder count changed: default script, the file's script for that count,
    // then the type's selection.
    void setCylinders(int cylinders);
    int cylinders() const;

    QString type() const;
    bool isAnother() const;
    // A catalogue entry or "ANOTHER" (which reads the file's own script and steps).
    void selectType(const QString &name);
    // The installer's script (only for "ANOTHER"); false with problem() set when refused.
    bool setScript(const QString &text);
    QString script() const;
    // Step i (1 ... 6): pause and stabilisation in s, compare range in us; clamped to the
    // editors' ranges.
    void setStep(int i, int pauseS, int stabilS, int comparUs);
    void setAnimate(bool on);
    void setDefaultMap(bool on);

    // Button_ACB_Save / Button_ACB_Load.
    bool save();
    bool load();
    QString problem() const { return m_problem; }

    AutoCalibration::Setup setup() const;

signals:
    // Any settings field may have changed (also by a load or the defaults of all settings).
    void changed();

private:
    void setDefaults();
    void read(Key_Store &store);
    void write(Key_Store &store, const std::function<QString(const QString &)> &rem) const;
    void readFileScript(Key_Store &store);
    void applySelection();
    QString scriptKey() const;

    Settings_Class &m_settings;
    QString m_problem;
};
