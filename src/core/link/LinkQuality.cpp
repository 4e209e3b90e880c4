/*
 * Measures the link from two running totals supplied by callbacks. Each timer tick stores the
 * growth since the previous tick in a ring of WindowSeconds slots, from which the rate and the bad
 * share are computed on demand. Reconnections are counted separately from the connection signal
 * and never leave the count.
 */
#include "LinkQuality.h"

namespace {

QString textOr(const LinkQuality::TextLookup &tr, const char *key, const char *english) {
    // A lookup that returns the key itself counts as having no translation, so the English text is
    // used.
    const QString text = tr ? tr(QLatin1String(key)) : QString();
    return text.isEmpty() || text == QLatin1String(key) ? QLatin1String(english) : text;
}

} // namespace

LinkQuality::LinkQuality(QObject *parent)
    : QObject(parent) {
    m_timer.setObjectName(QStringLiteral("Timer_Link_Quality"));
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &LinkQuality::onTick);
    m_timer.start();
}

void LinkQuality::onConnectedChanged(bool connected) {
    if (!connected)
        return;
    // The first connection only raises m_connections; the second is the first reconnection.
    if (++m_connections > 1)
        ++m_reconnections;
    emit changed();
}

void LinkQuality::setCounters(std::function<qint64()> good, std::function<qint64()> failed) {
    m_goodTotal = std::move(good);
    m_failedTotal = std::move(failed);
    // Starts from the current totals, so the next tick does not count earlier traffic as its own.
    m_good = m_goodTotal ? m_goodTotal() : 0;
    m_failed = m_failedTotal ? m_failedTotal() : 0;
}

void LinkQuality::onTick() {
    const qint64 good = m_goodTotal ? m_goodTotal() : 0;
    const qint64 failed = m_failedTotal ? m_failedTotal() : 0;
    m_seconds[std::size_t(m_next)] = {int(good - m_good), int(failed - m_failed)};
    m_good = good;
    m_failed = failed;
    // Once the ring is full, m_next points at the oldest slot, which the next tick overwrites.
    m_next = (m_next + 1) % WindowSeconds;
    m_filled = std::min(m_filled + 1, WindowSeconds);
    emit changed();
}

double LinkQuality::exchangesPerSecond() const {
    const int n = std::min(m_filled, RateSeconds);
    if (n == 0)
        return 0;
    int good = 0;
    // Walks back from the newest slot; adding WindowSeconds keeps the index from going negative
    // after a wrap.
    for (int i = 1; i <= n; ++i)
        good += m_seconds[std::size_t((m_next - i + WindowSeconds) % WindowSeconds)].good;
    return double(good) / n;
}

double LinkQuality::badShare() const {
    int good = 0;
    int failed = 0;
    for (int i = 0; i < m_filled; ++i) {
        good += m_seconds[std::size_t(i)].good;
        failed += m_seconds[std::size_t(i)].failed;
    }
    // No traffic counts as no loss and avoids dividing by zero; 3 good and 1 failed give 0.25.
    return good + failed == 0 ? 0 : double(failed) / (good + failed);
}

QString LinkQuality::text(const TextLookup &tr) const {
    return QStringLiteral("%1/s  %2% %3  %4 %5")
        .arg(QString::number(exchangesPerSecond(), 'f', 1),
             QString::number(badShare() * 100, 'f', 1), textOr(tr, "Link_Quality_Bad", "bad"),
             QString::number(m_reconnections), textOr(tr, "Link_Quality_Reconnect", "reconn."));
}

QString LinkQuality::hint(const TextLookup &tr) const {
    return textOr(tr, "Link_Quality_Hint",
                  "Exchanges with the ECU per second; the share of requests without a good "
                  "reply over the last minute; how often the connection was made again since "
                  "the program started");
}
