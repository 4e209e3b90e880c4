/*
 * Keeps the state behind twelve detachable value windows: which are open, where they sit, their
 * font sizes and the text they show. Windows are numbered from 1, and spec() doubles as the range
 * check that must pass before at() indexes the state array with a caller's number. Saved places
 * travel from readKeys() through restore() into that state, and writeKeys() stores them again
 * under the names from keysOf(). Signals tell listeners when to open, close, move or rewrite a
 * window. Texts come from the live data unless a trace is set, in which case shownValue() prefers
 * the trace.
 */
#include "dashboard/IndicatorWindows.h"

#include "config/Key_Store.h"
#include "link/LiveData.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
constexpr quint32 Blue = 0x0000FF;
constexpr quint32 Olive = 0x808000;
constexpr quint32 Green = 0x008000;
constexpr quint32 Maroon = 0x800000;
constexpr quint32 Teal = 0x008080;
constexpr quint32 Navy = 0x000080;
constexpr quint32 Purple = 0x800080;
constexpr quint32 Fuchsia = 0xFF00FF;

// Stored places stay in this range so no geometry sum can overflow.
constexpr int PositionLimit = 32767;
// A window counts as on a screen while this much of it shows there.
constexpr QSize VisiblePart{40, 20};

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}
} // namespace

// spec() finds a row by its position, not by its number field, so the rows must stay in the order
// of the Number values. A further window needs its Number, a larger Count and its row at the
// matching place.
const std::array<IndicatorSpec, IndicatorWindows::Count> &IndicatorWindows::table() {
    static const std::array<IndicatorSpec, Count> specs{{
        {Rpm, "RPM", nullptr, Blue, "Dim_RPM_Short", nullptr},
        {Petrol, "Petrol", nullptr, Olive, "Dim_MS_Short", nullptr},
        {Gas, "Gas", nullptr, Green, "Dim_MS_Short", nullptr},
        {TempAux1, "Temperature", nullptr, Maroon, nullptr, "AUX1, \u00b0C"},
        {TempAux2, "Temperature", nullptr, Maroon, nullptr, "AUX2, \u00b0C"},
        {Pressure, "Pressure", nullptr, Teal, "Dim_Bar_Long", nullptr},
        {Battery, "Battery", nullptr, Navy, "Dim_Volt_Long", nullptr},
        {Lambda, "Lambda", nullptr, Purple, "Dim_Volt_Long", nullptr},
        {GasFactor, "Petrol", "Factor", Fuchsia, "Factor", nullptr},
        {FactorPressPetrol, "CFG_Option_Factor_Press_Petrol", nullptr, Fuchsia, "Factor", nullptr},
        {FactorPressPower, "CFG_Option_Factor_Press_Power", nullptr, Fuchsia, "Factor", nullptr},
        {FactorOffsetPetrol, "CFG_Option_Factor_OffSet_Petrol", nullptr, Fuchsia, "Factor",
         nullptr},
    }};
    return specs;
}

// Null for a number outside 1 to Count, which is why other methods use it as their validity test.
// Number 6 reads index 5, the Pressure row.
const IndicatorSpec *IndicatorWindows::spec(int n) {
    if (n < 1 || n > Count)
        return nullptr;
    return &table()[std::size_t(n - 1)];
}

// writeKeys() and readKeys() pick these keys by index, so a change in the order of the names must
// be repeated in both. For n = 3 the first key is Form_ICO_Flag_3.
QStringList IndicatorWindows::keysOf(int n) {
    QStringList keys;
    for (const char *name : {"Flag", "Top", "Left", "Width", "Height", "Size_Dig", "Size_Dim"})
        keys << QStringLiteral("Form_ICO_%1_%2").arg(QLatin1String(name)).arg(n);
    return keys;
}

IndicatorWindows::IndicatorWindows(QObject *parent)
    : QObject(parent) {}

// Without a lookup function the key itself becomes the text, so captions and units still show
// something.
QString IndicatorWindows::lookUp(const char *key) const {
    const QString k = QString::fromLatin1(key);
    return m_tr ? m_tr(k) : k;
}

bool IndicatorWindows::open(int n) {
    if (!spec(n) || at(n).open)
        return false;
    Window &w = at(n);
    w.open = true;
    // The offset is taken off both sides: at the initial offset of 4, 193 x 133 becomes 185 x 125,
    // placed at (4, 4). heldSize() keeps a large offset from shrinking the window below the
    // minimum.
    const QSize size = heldSize(DesignClientSize - QSize(2 * m_offset, 2 * m_offset));
    w.place = {QRect(QPoint(m_offset, m_offset), size), DefaultDigitSize, DefaultUnitSize};
    // The place is stored before either signal, so a listener can already read it. opened comes
    // first so that a window can exist by the time it is told where to go; restore() keeps the
    // same order.
    emit opened(n);
    emit placeChanged(n);
    return true;
}

void IndicatorWindows::close(int n) {
    if (!spec(n) || !at(n).open)
        return;
    // Cleared before the keys go and closed is emitted, so a listener already sees the window as
    // closed. The old place stays in its slot until open() or restore() overwrites it.
    at(n).open = false;
    if (m_removeKeys)
        m_removeKeys(keysOf(n));
    emit closed(n);
}

bool IndicatorWindows::isOpen(int n) const {
    return spec(n) && at(n).open;
}

QList<int> IndicatorWindows::openWindows() const {
    QList<int> list;
    for (int n = 1; n <= Count; ++n) {
        if (at(n).open)
            list << n;
    }
    return list;
}

IndicatorPlace IndicatorWindows::place(int n) const {
    return spec(n) ? at(n).place : IndicatorPlace{};
}

// Applies the minimum first and the upper limit second: 100 x 50 becomes 150 x 100, and a width of
// 40000 becomes 32767.
QSize IndicatorWindows::heldSize(QSize requested) {
    return requested.expandedTo(MinimumSize).boundedTo(QSize(PositionLimit, PositionLimit));
}

// Emits no placeChanged, so a window that reports its own move is not told to move again. Font
// sizes are clamped rather than rejected: 0 becomes 1 and 500 becomes 400.
void IndicatorWindows::setPlace(int n, const IndicatorPlace &place) {
    if (!isOpen(n))
        return;
    IndicatorPlace held = place;
    held.geometry.setSize(heldSize(place.geometry.size()));
    held.digitSize = std::clamp(place.digitSize, 1, MaxFontSize);
    held.unitSize = std::clamp(place.unitSize, 1, MaxFontSize);
    at(n).place = held;
}

QString IndicatorWindows::caption(int n) const {
    const IndicatorSpec *s = spec(n);
    if (!s)
        return {};
    QString text = lookUp(s->captionKey);
    if (s->captionKey2)
        text += QStringLiteral(" / ") + lookUp(s->captionKey2);
    return text;
}

QString IndicatorWindows::unit(int n) const {
    const IndicatorSpec *s = spec(n);
    if (!s)
        return {};
    // Pressure puts a label before its unit and so bypasses the unitKey in its table row; changing
    // that row alone would not change this text.
    if (n == Pressure)
        return lookUp("Label_GEN_PressInject") + QStringLiteral(",  ") + lookUp("Dim_Bar_Long");
    return s->unitKey ? lookUp(s->unitKey) : QString::fromUtf8(s->unitText);
}

QString IndicatorWindows::value(int n, const LiveData &d) const {
    switch (n) {
    case Rpm:
        return QString::number(d.rpm);
    case Petrol:
        // A raw 1230 gives 123 after the first division and is shown as 1.23.
        return fixed(d.petrolAvg / 10 / 100.0, 2);
    case Gas:
        return fixed(d.gasAvg / 10 / 100.0, 2);
    case TempAux1:
        return fixed(d.aux1Temp / 10.0, 1);
    case TempAux2:
        return fixed(d.ecuTemp / 10.0, 1);
    case Pressure:
        return fixed(d.pressure / 100.0, 2);
    case Battery:
        return fixed(d.supplyVolt / 100.0, 2);
    case Lambda:
        return fixed(d.lambdaVolt / 100.0, 2);
    case GasFactor:
        // floor() cuts to whole hundredths before formatting, so the value is never rounded up:
        // 202 / 1.28 is 157.81, which becomes 157 and shows 1.57, not 1.58.
        return fixed(std::floor(d.gasFactor / 1.28) / 100.0, 2);
    case FactorPressPetrol:
    case FactorPressPower:
    case FactorOffsetPetrol:
        // The correction tables supply these texts through a callback; until one is set the
        // windows get an empty text.
        return m_factorText ? m_factorText(n) : QString();
    default:
        return {};
    }
}

void IndicatorWindows::setTraceTexts(const std::optional<IndicatorTraceTexts> &texts) {
    // Equal texts emit nothing, which spares the open windows a rewrite when the trace has not
    // changed.
    if (texts == m_trace)
        return;
    m_trace = texts;
    emit valuesChanged();
}

std::optional<QString> IndicatorWindows::shownValue(int n, const LiveData &data) const {
    if (!spec(n))
        return std::nullopt;
    // The trace has no factor channels, so windows 9 to 12 stay live. The comparison relies on
    // those windows having the highest numbers.
    if (!m_trace || n >= GasFactor)
        return value(n, data);
    // The trace view's channels: rpm, gas, petrol, AUX1, pressure, battery, lambda.
    switch (n) {
    case Rpm:
        return (*m_trace)[0];
    case Petrol:
        return (*m_trace)[2];
    case Gas:
        return (*m_trace)[1];
    case TempAux1:
        return (*m_trace)[3];
    case Pressure:
        return (*m_trace)[4];
    case Battery:
        return (*m_trace)[5];
    case Lambda:
        return (*m_trace)[6];
    default:
        // The trace has no second temperature.
        return std::nullopt;
    }
}

// Names must match exactly, including case. 0 can stand for no window because the numbers start at
// 1.
int IndicatorWindows::openedByCalibrationControl(QStringView objectName) {
    static const QMap<QString, int> openers{
        {QStringLiteral("Label_CLB_RPM"), Rpm},
        // The speed panel opens the petrol window; the RPM window opens from its label.
        {QStringLiteral("Panel_CLB_RPM"), Petrol},
        {QStringLiteral("Label_CLB_Petrol"), Petrol},
        {QStringLiteral("Panel_CLB_Petrol"), Petrol},
        {QStringLiteral("Label_CLB_Gas"), Gas},
        {QStringLiteral("Panel_CLB_Gas"), Gas},
        {QStringLiteral("Label_CLB_Pressure"), Pressure},
        {QStringLiteral("Panel_CLB_Pressure"), Pressure},
        {QStringLiteral("Label_CLB_Power"), Battery},
        {QStringLiteral("Panel_CLB_Power"), Battery},
        {QStringLiteral("Label_CLB_Lambda"), Lambda},
        {QStringLiteral("Panel_CLB_Lambda"), Lambda},
        {QStringLiteral("Image_CLB_Lambda"), Lambda},
        {QStringLiteral("Label_CLB_Factor"), GasFactor},
        {QStringLiteral("Panel_CLB_Factor"), GasFactor},
    };
    return openers.value(objectName.toString(), 0);
}

int IndicatorWindows::openedByCorrectionGrid(int table) {
    // Relies on the three correction windows having consecutive numbers: table 2 gives 10 + 2 =
    // 12.
    return table >= 0 && table < 3 ? FactorPressPetrol + table : 0;
}

void IndicatorWindows::writeKeys(Key_Store &store) const {
    // Closed windows are passed over, not written as false; their old keys disappear through the
    // key remover in close().
    for (const int n : openWindows()) {
        const IndicatorPlace &p = at(n).place;
        const QStringList keys = keysOf(n);
        store.Store_Set_Bool(keys[0], true);
        store.Store_Set_Int(keys[1], p.geometry.top());
        store.Store_Set_Int(keys[2], p.geometry.left());
        store.Store_Set_Int(keys[3], p.geometry.width());
        store.Store_Set_Int(keys[4], p.geometry.height());
        store.Store_Set_Int(keys[5], p.digitSize);
        store.Store_Set_Int(keys[6], p.unitSize);
    }
}

QMap<int, IndicatorPlace> IndicatorWindows::readKeys(Key_Store &store) {
    QMap<int, IndicatorPlace> stored;
    for (int n = 1; n <= Count; ++n) {
        const QStringList keys = keysOf(n);
        if (store.Store_Get_Bool(keys[0]) != true)
            continue;
        const auto top = store.Store_Get_Int(keys[1]);
        const auto left = store.Store_Get_Int(keys[2]);
        const auto width = store.Store_Get_Int(keys[3]);
        const auto height = store.Store_Get_Int(keys[4]);
        // Without a place the window is not restored; it can still be opened by hand.
        if (!top || !left || !width || !height)
            continue;
        IndicatorPlace p;
        // Clamped before the size is set, so left plus width stays far inside the int range. The
        // zero size is a placeholder that the next statement replaces without moving the top left
        // corner.
        p.geometry = QRect(std::clamp(*left, -PositionLimit, PositionLimit),
                           std::clamp(*top, -PositionLimit, PositionLimit), 0, 0);
        p.geometry.setSize(heldSize(QSize(*width, *height)));
        const auto fontSize = [&store](const QString &key, int fallback) {
            const auto size = store.Store_Get_Int(key);
            // A missing, zero or negative size falls back to the default, while one that is too
            // large is cut: 900 becomes 400.
            return size && *size > 0 ? std::min(*size, MaxFontSize) : fallback;
        };
        p.digitSize = fontSize(keys[5], DefaultDigitSize);
        p.unitSize = fontSize(keys[6], DefaultUnitSize);
        stored.insert(n, p);
    }
    return stored;
}

void IndicatorWindows::restore(const QMap<int, IndicatorPlace> &stored) {
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const int n = it.key();
        if (!spec(n))
            continue;
        Window &w = at(n);
        // Remembered before the flag is set, so a window that is already open gets placeChanged
        // without a second opened.
        const bool wasOpen = w.open;
        w.open = true;
        w.place = it.value();
        w.place.geometry.setSize(heldSize(w.place.geometry.size()));
        if (!wasOpen)
            emit opened(n);
        emit placeChanged(n);
    }
}

QRect IndicatorWindows::ontoScreens(const QRect &stored, const QList<QRect> &screens,
                                    const QRect &primary) {
    for (const QRect &screen : screens) {
        const QRect shown = screen.intersected(stored);
        // Both directions must reach the visible part on one screen. A window 185 wide with its
        // left edge at 1900 shows 20 pixels on a screen that is 1920 wide, too few to count there.
        // Screens that do not meet the rectangle give an empty intersection and fail as well.
        if (shown.width() >= VisiblePart.width() && shown.height() >= VisiblePart.height())
            return stored;
    }
    // With no usable primary screen there is nowhere better to move the window, so the stored
    // place is kept.
    if (primary.isEmpty())
        return stored;
    QRect moved(primary.topLeft(), stored.size().boundedTo(primary.size()));
    return moved;
}

// Steps the point size one by one from startPoints, calling measure() at each step, and then takes
// off the margin. The result stays within 1 and MaxFontSize, and a panel without area returns the
// bounded start size unmeasured.
int IndicatorWindows::fitFont(const QSize &panel, int startPoints, int margin,
                              const std::function<QSize(int)> &measure) {
    const int w = panel.width();
    const int h = panel.height();
    const auto bounded = [](int points) { return std::clamp(points, 1, MaxFontSize); };
    int f = bounded(startPoints);
    if (w <= 0 || h <= 0)
        return f;
    const auto grow = [&](const std::function<bool(QSize)> &enough) {
        // Stops at the first size that is too large by the caller's test, or at the maximum, which
        // also ends the loop if the measured size never grows. The margin taken off afterwards
        // brings the text back.
        while (f < MaxFontSize && !enough(measure(f)))
            ++f;
    };
    const auto shrink = [&](const std::function<bool(QSize)> &fits) {
        while (f > 1 && !fits(measure(f)))
            --f;
    };
    const auto widthFits = [w](QSize s) { return w - 10 >= s.width(); };
    const auto heightFits = [h](QSize s) { return h - 2 >= s.height(); };
    if (w < h) {
        // Tall: the width decides, then the height may still cut it down.
        if (measure(f).width() < w)
            grow([w](QSize s) { return s.width() - 10 >= w; });
        else
            shrink(widthFits);
        f = bounded(f - margin);
        // Measured again after the first margin; if the height still forces a cut, the margin is
        // taken off a second time.
        if (h < measure(f).height()) {
            shrink(heightFits);
            f = bounded(f - margin);
        }
    } else {
        // Wide or square panels start from the height. With a 200 x 100 panel, start 40, margin 5
        // and text measuring 3f x 2f, growth stops at 51 (102 - 2 >= 100), the width of 153 fits,
        // and the result is 46.
        if (measure(f).height() < h)
            grow([h](QSize s) { return s.height() - 2 >= h; });
        else
            shrink(heightFits);
        if (w < measure(f).width())
            shrink(widthFits);
        f = bounded(f - margin);
    }
    return f;
}
