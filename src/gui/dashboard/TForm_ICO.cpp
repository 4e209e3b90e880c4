/*
 * Shows one indicator as digits over a unit, with fonts refitted to the window, and keeps
 * IndicatorWindows informed of its place. applyPlace() brings the stored place in, layOut()
 * divides the area and fits the fonts, and reportPlace() sends geometry and sizes back. Resizes
 * reach layOut() through a single-shot timer, while showValue() calls it directly when the text
 * needs it. The flags m_placing and m_quiet stop the window's own programmed moves and closing
 * from being reported as the user's.
 */
#include "dashboard/TForm_ICO.h"
#include "shell/TabOrder.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace {
QColor colourOf(quint32 rgb) {
    // The low 24 bits are red, green and blue, so 0xFF0000 gives opaque red.
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}
} // namespace

IndicatorText::IndicatorText(const QString &name, QWidget *parent)
    : QFrame(parent) {
    setObjectName(name);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void IndicatorText::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void IndicatorText::setPointSize(int points) {
    if (points == m_points)
        return;
    m_points = points;
    update();
}

void IndicatorText::setColour(const QColor &colour) {
    m_colour = colour;
    update();
}

QSize IndicatorText::measure(const QString &text, int points) const {
    // Must build the font the same way as paintEvent(), or a fitted size would not match what is
    // drawn.
    QFont f = font();
    f.setPointSize(points);
    const QFontMetrics metrics(f);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void IndicatorText::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont f = font();
    f.setPointSize(m_points);
    painter.setFont(f);
    painter.setPen(m_colour);
    painter.drawText(contentsRect(), Qt::AlignCenter, m_text);
}

TForm_ICO::TForm_ICO(IndicatorWindows &indicators, int number, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_indicators(indicators)
    , m_number(number) {
    setObjectName(QStringLiteral("Form_ICO"));
    TabOrder::follow(this);
    // Closing must not delete the window, because IndicatorWindowsView deletes it itself after
    // closeQuietly().
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(IndicatorWindows::MinimumSize);
    setWindowTitle(indicators.caption(number));
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel_ICO"));
    m_digits = new IndicatorText(QStringLiteral("Panel_ICO_Dig"), m_panel);
    m_unit = new IndicatorText(QStringLiteral("Panel_ICO_Dim"), m_panel);
    const IndicatorSpec *spec = IndicatorWindows::spec(number);
    const QColor colour = colourOf(spec ? spec->colour : 0);
    m_digits->setColour(colour);
    m_unit->setColour(colour);
    m_unit->setText(indicators.unit(number));
    m_digits->setCaption(windowTitle());
    auto *num = new QLabel(QString::number(number), this);
    num->setObjectName(QStringLiteral("Label_ICO_Num"));
    num->hide();
    // Never shown: it holds, as text, the digits' width at the end of the last layOut(), which
    // showValue() compares against.
    m_width = new QLabel(this);
    m_width->setObjectName(QStringLiteral("Label_ICO_Width"));
    m_width->hide();
    Timer_ICO.setObjectName(QStringLiteral("Timer_ICO"));
    Timer_ICO.setSingleShot(true);
    Timer_ICO.setInterval(IndicatorWindows::LayoutDelayMs);
    connect(&Timer_ICO, &QTimer::timeout, this, &TForm_ICO::layOut);
    // Comes last because it uses the panels, the width label and the timer set up above.
    applyPlace();
}

void TForm_ICO::applyPlace() {
    const IndicatorPlace place = m_indicators.place(m_number);
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QRect onScreen = IndicatorWindows::ontoScreens(
        place.geometry, screens, primary ? primary->availableGeometry() : QRect());
    // setGeometry() can deliver move and resize events at once. The flag keeps them from reporting
    // a half-applied place or starting the timer; the layOut() below reports the finished one.
    m_placing = true;
    m_digits->setPointSize(place.digitSize);
    m_unit->setPointSize(place.unitSize);
    setGeometry(onScreen);
    m_placing = false;
    layOut();
}

void TForm_ICO::showValue(const QString &value) {
    // Read before setText() replaces the text. layOut() skips fitting while there are no digits,
    // so the first value has to trigger it whatever its width.
    const bool wasEmpty = m_digits->text().isEmpty();
    m_digits->setText(value);
    // Fonts follow the text only when its length changes the fit (or the first value).
    if (wasEmpty ||
        m_width->text() != QString::number(m_digits->measure(value, m_digits->pointSize()).width()))
        layOut();
}

void TForm_ICO::layOut() {
    // This pass does the work a pending timeout would do.
    Timer_ICO.stop();
    const int o = m_indicators.offset();
    const QRect client = rect();
    // With an offset of 4, a client 200 wide leaves a panel of 192; a window smaller than both
    // margins gives 0 instead of a negative size.
    m_panel->setGeometry(o, o, std::max(0, client.width() - 2 * o),
                         std::max(0, client.height() - 2 * o));
    // The digits get 70 percent, rounded down, and the unit takes the rest so no pixel is lost: a
    // height of 95 splits into 66 and 29.
    const int digitHeight = m_panel->height() * 70 / 100;
    m_digits->setGeometry(0, 0, m_panel->width(), digitHeight);
    m_unit->setGeometry(0, digitHeight, m_panel->width(), m_panel->height() - digitHeight);
    // Fitting reads each panel's contents rectangle, so it has to follow the geometry set above.
    if (!m_digits->text().isEmpty()) {
        fit(m_digits, IndicatorWindows::DigitMargin);
        fit(m_unit, IndicatorWindows::UnitMargin);
    }
    m_width->setText(
        QString::number(m_digits->measure(m_digits->text(), m_digits->pointSize()).width()));
    reportPlace();
}

void TForm_ICO::fit(IndicatorText *panel, int margin) {
    if (panel->text().isEmpty())
        return;
    const QString text = panel->text();
    // The search starts from the current size. The lambda holds text by reference and is valid
    // only during this call.
    const int points =
        IndicatorWindows::fitFont(panel->contentsRect().size(), panel->pointSize(), margin,
                                  [panel, &text](int pt) { return panel->measure(text, pt); });
    panel->setPointSize(points);
}

void TForm_ICO::reportPlace() {
    // The isOpen() test keeps a late move or resize from storing a place for an indicator that is
    // already closed.
    if (m_placing || m_quiet || !m_indicators.isOpen(m_number))
        return;
    m_indicators.setPlace(m_number, {geometry(), m_digits->pointSize(), m_unit->pointSize()});
}

void TForm_ICO::closeQuietly() {
    // Never reset: after this call the window reports neither its place nor its closing.
    m_quiet = true;
    close();
}

void TForm_ICO::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_placing)
        return;
    // The place is reported at once with the old font sizes. Each further resize restarts the
    // timer, so the fonts are fitted once resizing pauses, and layOut() then reports the new
    // sizes.
    reportPlace();
    Timer_ICO.start();
}

void TForm_ICO::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    reportPlace();
}

void TForm_ICO::closeEvent(QCloseEvent *event) {
    // A pending layout must not run after the window has closed.
    Timer_ICO.stop();
    // Without the flag the close did not come from closeQuietly(), so the indicators still have to
    // be told.
    if (!m_quiet)
        m_indicators.close(m_number);
    event->accept();
}
