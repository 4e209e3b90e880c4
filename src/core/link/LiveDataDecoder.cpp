/*
 * Copies each reply into a fixed-size buffer, then decodes the bytes at fixed offsets into a
 * single LiveData. refresh() runs the steps in an order they depend on: the mode step sets
 * workMode and forceGasMask, which the gas times, smoothing and averages read. Cut-off is checked
 * after smoothing, so it can wipe raw and smoothed times together before the averages are formed.
 * Options, identification and temperature table are read afresh on each pass, so a change takes
 * effect at the next decode.
 */
#include "link/LiveDataDecoder.h"

#include "link/Encodings.h"
#include "link/Identification.h"
#include "link/TemperatureTable.h"

#include <algorithm>

namespace {

constexpr int WorkModeOffset = 2;
constexpr int GasMaskOffset = 3;
constexpr int StatusOffset = 4;
constexpr int ErrorModeOffset = 6;
constexpr int InfoFlagsOffset = 8;
constexpr int InfoValueOffset = 9;
constexpr int PetrolOffset = 10;
// k counts from 1, so the gas words run from 26 to 40. Bytes 24 and 25 belong to the petrol time
// of cylinder 8, at 10 + 2 * 7.
constexpr int GasOffset = 24; // cylinder k at 24 + 2k
constexpr int AuxVolt1Offset = 42;
constexpr int RpmOffset = 44;
constexpr int SupplyOffset = 46;
constexpr int LambdaOffset = 48;
constexpr int EcuTempOffset = 50;
constexpr int AveragedPressureOffset = 52;
constexpr int Aux1TempOffset = 54;
constexpr int LevelOffset = 56;
constexpr int AuxVolt2Offset = 58;
constexpr int PressVoltOffset = 60;
constexpr int GasFactorOffset = 62;
constexpr int PumpLevelOffset = 63;
constexpr int LevelCounterOffset = 64;
constexpr int PumpPressureOffset = 68;
constexpr int FaultModeOffset = 70;
constexpr int VariantOffset = 72;
constexpr int ErrorInjectorsOffset = 73;
constexpr int AuxVolt3Offset = 74;
constexpr int PeriodOffset = 76;
constexpr int LoadOffset = 80;
constexpr int ErrorWordsLevel = 20;
constexpr int RcTableLevel = 28;

} // namespace

// The zero-filled buffer lets refresh() run before a reply has come, and texts show their keys
// until a lookup is set.
LiveDataDecoder::LiveDataDecoder(QObject *parent)
    : QObject(parent)
    , m_buffer(BufferSize, '\0')
    , m_text([](const QString &key) { return key; }) {}

void LiveDataDecoder::setTextLookup(std::function<QString(const QString &)> lookup) {
    // Copy first, move second: the other way round would leave m_text with a moved-from function.
    // The lookup must be callable, as decoding calls it unchecked.
    m_text = lookup;
    m_shortPulse.setTextLookup(std::move(lookup));
}

void LiveDataDecoder::decode(const QByteArray &frame) {
    // As many bytes are replaced as are inserted, so the buffer keeps its BufferSize length and
    // every fixed offset stays valid. A longer frame is cut off at the end.
    m_buffer.replace(0, qMin(frame.size(), qsizetype(BufferSize)), frame.left(BufferSize));
    refresh();
}

void LiveDataDecoder::refresh() {
    decodeErrorWords();
    // The steps below skip cylinders that are not in use or not on gas. Without this reset those
    // would keep the times of an earlier reply.
    m_data.petrolTime.fill(0);
    m_data.gasTime.fill(0);
    m_data.gasInjectorNumber.fill(0);
    decodeModes();
    decodeInfo();
    decodePetrolTimes();
    decodeValues();
    smooth();
    watchCutOff();
    average();
    decodePeriodAndLoad();
    emit decoded();
}

void LiveDataDecoder::clearWindows() {
    for (auto &window : m_petrolWindows)
        window.clear();
    for (auto &window : m_gasWindows)
        window.clear();
}

// With 0 remembered, the next nonzero code counts as a change and is signalled even if it is the
// same as before. The signal goes out here only if the button was showing.
void LiveDataDecoder::resetVariantCode() {
    m_rememberedVariant = 0;
    if (m_rcButtonVisible) {
        m_rcButtonVisible = false;
        emit variantCodeChanged(0);
    }
}

int LiveDataDecoder::word(int offset) const {
    return Dec16(m_buffer, offset);
}

int LiveDataDecoder::byteAt(int offset) const {
    // The cast keeps bytes from 0x80 up positive where char is signed; the masks and sums built on
    // them rely on 0 .. 255.
    return quint8(m_buffer.at(offset));
}

// Until an identification is set, every level counts as missing.
bool LiveDataDecoder::featureLevel(int level) const {
    return m_ident && m_ident->hasFeatureLevel(level);
}

void LiveDataDecoder::decodeErrorWords() {
    m_data.obdErrorMode = word(ErrorModeOffset);
    // Below this level the fields get neutral values, while the remembered code and the button
    // stay as they are and nothing is signalled.
    if (!featureLevel(ErrorWordsLevel)) {
        m_data.obdFaultMode = 0;
        m_data.obdErrorInjectors = 0;
        m_data.variantCode = NoVariantCode;
        return;
    }
    m_data.obdFaultMode = word(FaultModeOffset);
    m_data.obdErrorInjectors = byteAt(ErrorInjectorsOffset);
    // Doubling modulo 256 drops the top bit, so bytes 19 and 147 both give 38, the code with the
    // RC table.
    m_data.variantCode = (byteAt(VariantOffset) * 2) % 256;
    if (m_data.variantCode != m_rememberedVariant) {
        m_rememberedVariant = m_data.variantCode;
        m_rcButtonVisible = featureLevel(RcTableLevel) && m_data.variantCode == VariantWithRcTable;
        // This goes out in the middle of refresh(), when times, modes and values still come from
        // the previous pass. Code that needs a consistent snapshot must wait for decoded().
        emit variantCodeChanged(m_data.variantCode);
    }
}

void LiveDataDecoder::decodeModes() {
    m_data.workModeByte = byteAt(WorkModeOffset);
    // One byte carries mode and clock: 0x84 gives work mode 4 (Gas) with cpuClockHigh set.
    m_data.workMode = m_data.workModeByte & 7;
    m_data.cpuClockHigh = (m_data.workModeByte & 0x80) != 0;
    m_data.gasMask = byteAt(GasMaskOffset);
    // The mode, the gas mask and this reset must come before decodeGasTimes(), which reads the
    // first two and fills the third. Outside gas mode the mask stays 0.
    m_data.forceGasMask = 0;
    if (m_data.gasMode())
        decodeGasTimes();
    m_data.levelMode = byteAt(LevelOffset + 1) & 0xf0;
    m_data.statusWord = word(StatusOffset);
}

int LiveDataDecoder::gasRowOf(int k, const LiveData::Times &gasInjectors) {
    if (k < 1 || k > LiveData::Cylinders || gasInjectors[std::size_t(k - 1)] == 0)
        return 0;
    // Rows are packed without gaps. With injectors {3, 0, 1, 0, ...}, k = 3 has two nonzero
    // entries up to it and gets row 2, while k = 2 has already returned 0.
    return int(std::count_if(gasInjectors.begin(), gasInjectors.begin() + k,
                             [](int n) { return n != 0; }));
}

void LiveDataDecoder::decodeGasTimes() {
    // Without an ECU every force-gas button is released.
    if (!m_options.connected)
        return;
    // Here rows and cylinders are the same, so the mask is taken over whole. With dual injection
    // the loop sets the bits row by row.
    if (!m_options.dualInjection)
        m_data.forceGasMask = m_data.gasMask;
    for (int k = 1; k <= LiveData::Cylinders; ++k) {
        if (!(m_data.gasMask & (1 << (k - 1))))
            continue;
        const int time = word(GasOffset + 2 * k);
        if (!m_options.dualInjection) {
            m_data.gasTime[std::size_t(k - 1)] = time;
            continue;
        }
        // A petrol injector without a gas injector has no row to show.
        const int row = gasRowOf(k, m_options.gasInjectors);
        if (row == 0)
            continue;
        // With injectors {3, 0, 1, 0, ...} and k = 3, row is 2: bit 1 is set, the time goes to
        // index 1, and injector number 1 is stored beside it.
        m_data.forceGasMask |= 1 << (row - 1);
        m_data.gasTime[std::size_t(row - 1)] = time;
        m_data.gasInjectorNumber[std::size_t(row - 1)] = m_options.gasInjectors[std::size_t(k - 1)];
    }
}

void LiveDataDecoder::decodeInfo() {
    m_data.infoFlags = byteAt(InfoFlagsOffset) & 7;
    m_data.infoValue = byteAt(InfoValueOffset);
    m_data.infoVisible = m_data.infoFlags != 0;
    // The old text is left in place, so readers must look at infoVisible before using infoText.
    if (!m_data.infoVisible)
        return;
    const QString seconds = m_text(QStringLiteral("Dim_Sec_Long"));
    // The flags are tested in rising order and a later match overwrites an earlier one. A value of
    // 25 reads as 2.5 seconds under flag 1 and as 25 seconds under flag 2.
    if (m_data.infoFlags & 1)
        m_data.infoText = QString::number(m_data.infoValue / 10.0, 'f', 1) + ' ' + seconds;
    if (m_data.infoFlags & 2)
        m_data.infoText = QString::number(m_data.infoValue) + ' ' + seconds;
    if ((m_data.infoFlags & 4) && m_data.infoValue == 1)
        m_data.infoText =
            m_text(QStringLiteral("Petrol")) + ' ' + m_text(QStringLiteral("Injection"));
}

bool LiveDataDecoder::cylinderCounts(int k) const {
    // Cylinders 7 and 8 count only together, when injectNum is exactly 8; the others count up to
    // injectNum.
    if (k >= 7)
        return m_options.injectNum == 8;
    return m_options.injectNum >= k;
}

void LiveDataDecoder::decodePetrolTimes() {
    for (int k = 1; k <= LiveData::Cylinders; ++k) {
        // The first two petrol times are read whatever injectNum says; a skipped cylinder keeps
        // the 0 from refresh().
        if (k > 2 && !cylinderCounts(k))
            continue;
        const int time = word(PetrolOffset + 2 * (k - 1));
        m_data.petrolTime[k - 1] = time;
        // The check gets the raw time, before smoothing and before cut-off can set it to 0.
        m_shortPulse.check(time);
    }
}

void LiveDataDecoder::decodeValues() {
    m_data.gasFactor = m_data.gasMode() ? byteAt(GasFactorOffset) : 0;
    m_data.rpm = Rpm::decode(word(RpmOffset));
    const auto temperature = [this](int w) {
        return m_temperatures ? m_temperatures->decode(w) : 0;
    };
    m_data.aux1Temp = temperature(word(Aux1TempOffset));
    m_data.ecuTemp = temperature(word(EcuTempOffset));
    m_data.temperaturesKnown = m_temperatures && m_temperatures->present();
    m_data.pressVolt = Volt5::decode(word(PressVoltOffset));
    // Only the pressure follows the averaging option; pressVolt above is taken from the plain word
    // in either case.
    const int pressureWord =
        word(m_options.pressAveraging ? AveragedPressureOffset : PressVoltOffset);
    m_data.pressure = Pressure::decode(pressureWord, m_options.mapSensorC1, m_options.mapSensorC2);
    // The level has ten bits, 0 .. 1023, and its high byte also carries levelMode. Low byte 0x10
    // with high byte 0x52 gives 16 + 2 * 256 = 528 and mode 0x50.
    m_data.levelRaw = byteAt(LevelOffset) + 256 * (byteAt(LevelOffset + 1) & 3);
    m_data.lambdaVolt = Volt5::decode(word(LambdaOffset));
    m_data.supplyVolt = Volt20::decode(word(SupplyOffset));
    m_data.auxVolt1 = Volt5::decode(word(AuxVolt1Offset));
    m_data.auxVolt2 = Volt5::decode(word(AuxVolt2Offset));
    m_data.auxVolt3 = Volt5::decode(word(AuxVolt3Offset));
    m_data.pumpLevel = byteAt(PumpLevelOffset);
    m_data.levelCounter = Dec32(m_buffer, LevelCounterOffset);
    m_data.pumpPressure =
        Pressure::decode(word(PumpPressureOffset), m_options.mapSensorC1, m_options.mapSensorC2);
    m_data.period = Dec32(m_buffer, PeriodOffset);
    // The top bit is a separate flag: 0xB2 means a load of 50 with increaserOff set.
    m_data.injectorsLoad = byteAt(LoadOffset) & 0x7f;
    m_data.increaserOff = (byteAt(LoadOffset) & 0x80) != 0;
}

void LiveDataDecoder::smooth() {
    // Without averaging the windows are neither fed nor emptied, so they must be cleared when it
    // is switched on again.
    if (!m_options.averaging) {
        m_data.petrolTimeAvg = m_data.petrolTime;
        m_data.gasTimeAvg = m_data.gasTime;
        return;
    }
    const int n = m_options.averagingNum;
    for (int i = 0; i < LiveData::Cylinders; ++i) {
        // A row that is off gas drops its history, so old times do not mix into the average when
        // it returns.
        if (!(m_data.forceGasMask & (1 << i)))
            m_gasWindows[i].clear();
        m_data.petrolTimeAvg[i] = m_petrolWindows[i].take(m_data.petrolTime[i], n);
        if (m_data.gasMode()) {
            m_data.gasTimeAvg[i] = m_gasWindows[i].take(m_data.gasTime[i], n);
        } else {
            m_data.gasTimeAvg[i] = m_data.gasTime[i];
            m_gasWindows[i].clear();
        }
    }
}

void LiveDataDecoder::watchCutOff() {
    const auto &t = m_data.petrolTime;
    // Only the first four raw petrol times decide on cut-off. The windows are emptied too, so
    // smoothing afterwards starts without times from before it.
    if (!m_cutOff.check({t[0], t[1], t[2], t[3]}))
        return;
    m_data.petrolTime.fill(0);
    m_data.gasTime.fill(0);
    m_data.petrolTimeAvg.fill(0);
    m_data.gasTimeAvg.fill(0);
    clearWindows();
}

void LiveDataDecoder::average() {
    int sum = 0;
    int count = 0;
    for (int k = 1; k <= LiveData::Cylinders; ++k) {
        sum += m_data.petrolTime[k - 1];
        // A cylinder at 0 does not pull the average down: 400, 0, 500, 450 with four injectors
        // gives 1350 / 3 = 450. The raw times are used, not the smoothed ones.
        if (m_data.petrolTime[k - 1] != 0 && cylinderCounts(k))
            ++count;
    }
    m_data.petrolAvg = count ? sum / count : 0;

    sum = 0;
    count = 0;
    if (m_data.gasMode()) {
        for (int k = 1; k <= LiveData::Cylinders; ++k) {
            sum += m_data.gasTime[k - 1];
            if ((m_data.forceGasMask & (1 << (k - 1))) && m_data.gasTime[k - 1] != 0 &&
                cylinderCounts(k))
                ++count;
        }
    } else {
        m_data.gasTimeAvg.fill(0);
    }
    // Outside gas mode the count stays 0, which gives 0 here instead of a division by zero.
    m_data.gasAvg = count ? sum / count : 0;
    m_data.petrolAvg10 = m_data.petrolAvg / 10;
    m_data.gasAvg10 = m_data.gasAvg / 10;
}

void LiveDataDecoder::decodePeriodAndLoad() {
    // The period is in microseconds and shown in milliseconds: 12345 becomes 12.345.
    m_data.periodText = m_text(QStringLiteral("Period")) + QStringLiteral(": ") +
                        QString::number(m_data.period / 1000.0, 'f', 3) + ' ' +
                        m_text(QStringLiteral("Dim_MS_Short"));
    m_data.loadText = m_text(QStringLiteral("Injectors_Load")) + QStringLiteral(": ") +
                      QString::number(m_data.injectorsLoad) + '%';
}
