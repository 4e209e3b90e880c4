#pragma once

#include <QGroupBox>

class QCheckBox;
class QSpinBox;

// GroupBox_SET_Averaging: smoothing of the injection times and of the pressure reading.
class AveragingGroup : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int MinimumSamples = 1;
    static constexpr int MaximumSamples = 100;
    static constexpr int DefaultSamples = 20;

    explicit AveragingGroup(QWidget *parent = nullptr);

    // Shows the settings without announcing them back.
    void setValues(bool averaging, int samples, bool pressureAveraging);
    bool averaging() const;
    int samples() const;
    bool pressureAveraging() const;

public slots:
    void toggleAveraging();
    void togglePressureAveraging();

signals:
    // Switching on must also empty the smoothing windows.
    void averagingChanged(bool on);
    void samplesChanged(int samples);
    void pressureAveragingChanged(bool on);

private:
    QCheckBox *m_averaging;
    QSpinBox *m_samples;
    QCheckBox *m_pressure;
};
