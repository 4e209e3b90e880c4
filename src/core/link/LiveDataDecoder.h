#pragma once

#include "link/CutOffWatch.h"
#include "link/LiveData.h"
#include "link/ShortPulseWatch.h"
#include "link/SmoothingWindow.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class Identification;
class TemperatureTable;

// DecodeLiveData: turns each live data reply into LiveData, smooths the injection times,
// averages them, and watches for fuel cut-off and short petrol pulses. Views read data()
// after decoded().
class LiveDataDecoder : public QObject {
    Q_OBJECT
public:
    static constexpr int BufferSize = 1024;
    static constexpr int NoVariantCode = 54;
    static constexpr int VariantWithRcTable = 38;

    // The settings and configuration values the decoding depends on.
    struct Options {
        int injectNum = 4;
        bool pressAveraging = false;
        int mapSensorC1 = 6600;
        int mapSensorC2 = 1307;
        bool averaging = true;
        int averagingNum = 20;
        bool connected = false;
        // Dual injection system: a gas time belongs to the gas injector assigned to its petrol
        // injector (DIS_GI, 0 = none).
        bool dualInjection = false;
        LiveData::Times gasInjectors{};
    };

    // The gas row (1 ..) of petrol injector k with the dual injection system: how many of
    // the petrol injectors 1 .. k have a gas injector assigned; 0 when k has none.
    static int gasRowOf(int k, const LiveData::Times &gasInjectors);

    explicit LiveDataDecoder(QObject *parent = nullptr);

    void setIdentification(const Identification *ident) { m_ident = ident; }
    void setTemperatureTable(const TemperatureTable *table) { m_temperatures = table; }
    void setTextLookup(std::function<QString(const QString &)> lookup);
    Options &options() { return m_options; }

    // A validated reply frame; shorter replies leave the buffer's higher offsets as they were.
    void decode(const QByteArray &frame);
    // Decodes the buffer as it is (start-up, tab change while not connected).
    void refresh();
    // Switching averaging on empties every window.
    void clearWindows();
    // The not-connected state forgets the remembered variant code.
    void resetVariantCode();
    int rememberedVariant() const { return m_rememberedVariant; }
    bool rcButtonVisible() const { return m_rcButtonVisible; }

    const LiveData &data() const { return m_data; }
    CutOffWatch &cutOffWatch() { return m_cutOff; }
    ShortPulseWatch &shortPulseWatch() { return m_shortPulse; }

signals:
    // Work mode, level mode and status word updates, and every view's refresh, follow this.
    void decoded();
    void variantCodeChanged(int code);

private:
    int word(int offset) const;
    int byteAt(int offset) const;
    bool featureLevel(int level) const;
    void decodeErrorWords();
    void decodeModes();
    void decodeGasTimes();
    void decodeInfo();
    void decodePetrolTimes();
    void decodeValues();
    void smooth();
    void watchCutOff();
    void average();
    void decodePeriodAndLoad();
    bool cylinderCounts(int k) const;

    QByteArray m_buffer;
    LiveData m_data;
    Options m_options;
    const Identification *m_ident = nullptr;
    const TemperatureTable *m_temperatures = nullptr;
    std::function<QString(const QString &)> m_text;
    std::array<SmoothingWindow, LiveData::Cylinders> m_petrolWindows;
    std::array<SmoothingWindow, LiveData::Cylinders> m_gasWindows;
    CutOffWatch m_cutOff;
    ShortPulseWatch m_shortPulse;
    int m_rememberedVariant = 0;
    bool m_rcButtonVisible = false;
};
