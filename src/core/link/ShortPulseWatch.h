#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Petrol pulses shorter than 1.2 ms that the ECU does not filter out itself: a red status
// warning names the longest one seen, and goes 10 s after the last short pulse.
class ShortPulseWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int ExpiryMs = 10000;
    static constexpr int ShortBelowUs = 1200;

    explicit ShortPulseWatch(QObject *parent = nullptr);

    // Texts by key ("Error_Short_Pulse_ON", "Dim_MS_Short").
    void setTextLookup(std::function<QString(const QString &)> lookup) {
        m_text = std::move(lookup);
    }
    // The ECU's own filter (Petrol_Filter_ON, Petrol_Filter_Time in us).
    void setFilter(bool on, int timeUs) {
        m_filterOn = on;
        m_filterTimeUs = timeUs;
    }

    // Tests shorten the 10 s.
    void setExpiry(int ms) { m_timer.setInterval(ms); }

    void check(int petrolTimeUs);
    void onTimeout();

    bool warningShown() const { return m_timer.isActive(); }
    QString warning() const { return m_warning; }
    // The longest short pulse seen in this run, in 0.1 ms.
    int longest() const { return m_longest; }

signals:
    void warningAdded(const QString &text);
    void warningRemoved(const QString &text);

private:
    QString warningText() const;

    QTimer m_timer;
    std::function<QString(const QString &)> m_text;
    bool m_filterOn = false;
    int m_filterTimeUs = 0;
    int m_longest = 0;
    QString m_warning;
};
