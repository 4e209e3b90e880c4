#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class Key_Store;
struct LiveData;

// The value texts of the trace view, in its channel order (rpm, gas, petrol, AUX1
// temperature, pressure, battery, lambda).
using IndicatorTraceTexts = std::array<QString, 7>;

// One live value that can be detached into its own window.
struct IndicatorSpec {
    int number;
    // Caption text keys, joined by " / " when there are two.
    const char *captionKey;
    const char *captionKey2;
    quint32 colour; // 0xRRGGBB
    // Unit text: the text of unitKey, or unitText as it stands when unitKey is null.
    const char *unitKey;
    const char *unitText;
};

// Where one indicator window sits and how large its two texts are drawn.
struct IndicatorPlace {
    QRect geometry;
    int digitSize = 40;
    int unitSize = 10;
    bool operator==(const IndicatorPlace &) const = default;
};

// The indicator windows' state: which of the twelve are open, their places and font sizes,
// what each shows, and how they are kept in the settings file. The windows themselves only
// draw what this says and report where the user put them.
class IndicatorWindows : public QObject {
    Q_OBJECT
public:
    enum Number {
        Rpm = 1,
        Petrol = 2,
        Gas = 3,
        TempAux1 = 4,
        TempAux2 = 5,
        Pressure = 6,
        Battery = 7,
        Lambda = 8,
        GasFactor = 9,
        FactorPressPetrol = 10,
        FactorPressPower = 11,
        FactorOffsetPetrol = 12,
        Count = 12
    };
    static constexpr QSize DesignClientSize{193, 133};
    // Smallest size a window is held at, also for sizes read from the file.
    static constexpr QSize MinimumSize{150, 100};
    static constexpr int DefaultDigitSize = 40;
    static constexpr int DefaultUnitSize = 10;
    static constexpr int MaxFontSize = 400;
    // A resize settles this long before the window is laid out again.
    static constexpr int LayoutDelayMs = 200;

    static const std::array<IndicatorSpec, Count> &table();
    static const IndicatorSpec *spec(int n);
    // Form_ICO_Flag_<n> .. Form_ICO_Size_Dim_<n>, in the order they are written.
    static QStringList keysOf(int n);

    explicit IndicatorWindows(QObject *parent = nullptr);

    // ICO_Disp_OffSet: the frame around the panels, also the place of a new window.
    // ICO_Disp_OffSet: the open windows lay themselves out again.
    void setOffset(int offset) {
        if (offset == m_offset)
            return;
        m_offset = offset;
        emit offsetChanged();
    }
    int offset() const { return m_offset; }
    // Texts by key, and the live cells of the correction tables (windows 10 to 12).
    void setTextLookup(std::function<QString(const QString &)> tr) { m_tr = std::move(tr); }
    void setFactorTexts(std::function<QString(int n)> texts) { m_factorText = std::move(texts); }
    // Close removes the window's keys from the settings file at once.
    void setKeyRemover(std::function<void(const QStringList &)> remove) {
        m_removeKeys = std::move(remove);
    }

    // Opens window n at the default place; false when it was open already or n is unknown.
    bool open(int n);
    void close(int n);
    bool isOpen(int n) const;
    QList<int> openWindows() const;
    IndicatorPlace place(int n) const;
    // The user moved or resized window n (sizes below the minimum are held at it).
    void setPlace(int n, const IndicatorPlace &place);
    static QSize heldSize(QSize requested);

    QString caption(int n) const;
    QString unit(int n) const;
    // The value window n shows for this reply.
    QString value(int n, const LiveData &data) const;

    // While a recorded trace is shown, windows 1 to 4 and 6 to 8 show its current values
    // instead of the live ones and window 5 keeps what it shows; nothing goes back to the
    // live values. A change makes the windows write their values again.
    void setTraceTexts(const std::optional<IndicatorTraceTexts> &texts);
    bool followsTrace() const { return m_trace.has_value(); }
    // What window n writes now: its live or trace value, nothing when it keeps its text.
    std::optional<QString> shownValue(int n, const LiveData &data) const;
    // The Calibration tab control whose double click opens a window; 0 for none.
    static int openedByCalibrationControl(QStringView objectName);
    // The window of a correction grid (0 factors, 1 gas offsets, 2 petrol offsets).
    static int openedByCorrectionGrid(int table);
    // Every decoded reply has reached all the values the windows show.
    void refresh() { emit valuesChanged(); }

    // Settings file: the open windows' keys in rising order; and what a file holds, with
    // impossible entries skipped or clamped.
    void writeKeys(Key_Store &store) const;
    static QMap<int, IndicatorPlace> readKeys(Key_Store &store);
    // Opens every stored window at its place (windows already open are moved there).
    void restore(const QMap<int, IndicatorPlace> &stored);

    // A stored place that no current screen shows is moved onto the primary screen.
    static QRect ontoScreens(const QRect &stored, const QList<QRect> &screens,
                             const QRect &primary);

    // The largest point size at which text fits a panel, following the window's fitting
    // rule; measure(points) gives the text's pixel size at that size. 0 for empty text.
    static int fitFont(const QSize &panel, int startPoints, int margin,
                       const std::function<QSize(int points)> &measure);
    static constexpr int DigitMargin = 5;
    static constexpr int UnitMargin = 3;

signals:
    void opened(int n);
    void closed(int n);
    // Window n is to take this place (restore, or a new window).
    void placeChanged(int n);
    // The open windows write their values again (shownValue).
    void valuesChanged();
    void offsetChanged();

private:
    struct Window {
        bool open = false;
        IndicatorPlace place;
    };
    Window &at(int n) { return m_windows[std::size_t(n - 1)]; }
    const Window &at(int n) const { return m_windows[std::size_t(n - 1)]; }
    QString lookUp(const char *key) const;

    std::array<Window, Count> m_windows{};
    int m_offset = 4;
    std::function<QString(const QString &)> m_tr;
    std::function<QString(int)> m_factorText;
    std::function<void(const QStringList &)> m_removeKeys;
    std::optional<IndicatorTraceTexts> m_trace;
};
