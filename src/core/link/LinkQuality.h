#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>

// How well the line carries the conversation: exchanges per second, the share of requests
// that got no good reply over the last minute, and how often the connection was made again
// since start. The link only counts its requests and good replies; the figures are worked out
// from those counts once a second (onTick), so the conversation pays nothing for them.
class LinkQuality : public QObject {
    Q_OBJECT
public:
    static constexpr int TickMs = 1000;
    static constexpr int WindowSeconds = 60;
    // Exchanges per second are averaged over the last few seconds.
    static constexpr int RateSeconds = 5;

    explicit LinkQuality(QObject *parent = nullptr);

    // The link's running totals of good replies and of requests that got none in time.
    void setCounters(std::function<qint64()> good, std::function<qint64()> failed);
    void onConnectedChanged(bool connected);
    // Timer step: closes the current second.
    void onTick();

    double exchangesPerSecond() const;
    // Requests without a good reply over the last minute, 0 .. 1.
    double badShare() const;
    int reconnections() const { return m_reconnections; }

    // The status bar's text and hint (texts by key, English when a key has none).
    using TextLookup = std::function<QString(const QString &key)>;
    QString text(const TextLookup &tr) const;
    QString hint(const TextLookup &tr) const;

signals:
    void changed();

private:
    struct Second {
        int good = 0;
        int failed = 0;
    };

    QTimer m_timer;
    std::function<qint64()> m_goodTotal;
    std::function<qint64()> m_failedTotal;
    qint64 m_good = 0; // totals at the last tick
    qint64 m_failed = 0;
    std::array<Second, WindowSeconds> m_seconds{};
    int m_next = 0;   // slot of the second that closes next
    int m_filled = 0; // closed seconds so far, up to WindowSeconds
    int m_connections = 0;
    int m_reconnections = 0;
};
