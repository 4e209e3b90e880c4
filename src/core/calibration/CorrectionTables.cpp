/*
 * Keeps three correction grids in step with one set of axes and moves their values between cells,
 * wire bytes and file keys. A layout comes first: it sizes the grids, fills in factory values and
 * fixes the frame length and the keys that later reads and writes use. Values written in bulk
 * bypass the tables' own edit signal, so the methods here announce them: replaced() when listeners
 * must start over, edited() when one table changed. The modified flag collects changes until
 * takeModified() clears it.
 */
#include "calibration/CorrectionTables.h"

#include "calibration/CorrectionFactory.h"
#include "config/Key_Store.h"
#include "link/Frame.h"
#include "link/LiveData.h"

#include <cmath>

namespace {

using Kind = CorrectionTable::Kind;

// Header values in the units the live data compares them in.
int petrolHeaderUs(const CorrectionAxes &a, int k) {
    // Integer division cuts to whole 0.1 ms, the same cut the row header text gets: 2550 becomes
    // 2500 and is shown as 2.5, so a live value of 2520 already belongs to that row.
    return (a.value(5) + k * a.value(6)) / 100 * 100;
}
int pressureHeader(const CorrectionAxes &a, int k) {
    return a.value(2) + k * a.value(3);
}
int voltHeader(const CorrectionAxes &a, int k) {
    // The header shows one decimal; the live row compares against what it shows.
    return int(std::lround((a.value(10) + k * a.value(11)) / 10.0)) * 10;
}

// The last header not above the value (1-based scan over 0-based rows), at least the first.
template <typename Header> int lastAtOrBelow(int count, int value, Header header) {
    int found = 0;
    // Stops at the first header above the value, so headers must ascend. With headers 1000, 2000
    // and 3000, a value of 2500 gives 1; a value below 1000, or a count of 0, gives 0.
    for (int k = 0; k < count && value >= header(k); ++k)
        found = k;
    return found;
}

} // namespace

CorrectionTables::CorrectionTables(QObject *parent)
    : QObject(parent) {
    for (const Kind kind : {Kind::Cor_Factor, Kind::OffSet_Gas, Kind::OffSet_Petrol}) {
        auto *t = new CorrectionTable(kind, this);
        m_tables[size_t(kind)] = t;
        connect(t, &CorrectionTable::edited, this, [this, kind] {
            m_modified = true;
            emit edited(kind);
        });
    }
    // Needs all three tables, so it comes last. No injector callback is set yet, which leaves
    // OffSet_Gas without factory values at this point.
    setAxes(m_axes);
}

int CorrectionTables::frameLength(const CorrectionAxes &axes) {
    const int c = axes.columnCount();
    const int r = axes.rowCount();
    const int v = axes.countV();
    // Equals the cells of the three tables plus 3 bytes around them. With c = 1, r = 2 and v = 1
    // that is 6 + 4 + 2 + 3 = 15, and the formula gives 2 x 5 + 1 + 4 = 15.
    return (c + 1) * (r + v + 2) + v + 4;
}

bool CorrectionTables::usable(const CorrectionAxes &axes) {
    const int c = axes.columnCount();
    const int r = axes.rowCount();
    const int v = axes.countV();
    // Each count is bounded before frameLength() multiplies them, so huge counts cannot overflow
    // the int product. A count of 0 passes, as every axis has one header more than its count.
    if (c < 0 || r < 0 || v < 0 || c >= Frame::MaxLength || r >= Frame::MaxLength ||
        v >= Frame::MaxLength)
        return false;
    return frameLength(axes) <= Frame::MaxLength;
}

bool CorrectionTables::setAxes(const CorrectionAxes &axes) {
    if (!usable(axes))
        return false;
    m_axes = axes;
    const int columns = axes.columnCount() + 1;
    const int rows = axes.rowCount() + 1;
    const int voltRows = axes.countV() + 1;
    QStringList pressures;
    for (int k = 0; k < columns; ++k)
        pressures << CorrectionTable::text(pressureHeader(axes, k));
    QStringList times;
    for (int k = 0; k < rows; ++k) {
        const int t = axes.value(5) + k * axes.value(6);
        times << QString::number((t / 100) / 10.0, 'f', 1);
    }
    QStringList volts;
    for (int k = 0; k < voltRows; ++k)
        volts << QString::number((axes.value(10) + k * axes.value(11)) / 100.0, 'f', 1);
    table(Kind::Cor_Factor).layOut(times, pressures, QStringLiteral("ms\\bar"));
    table(Kind::OffSet_Gas).layOut(volts, pressures, QStringLiteral("v\\bar"));
    table(Kind::OffSet_Petrol).layOut(volts, {QStringLiteral("OffSet")}, QStringLiteral("U bat"));
    for (const Kind kind : {Kind::Cor_Factor, Kind::OffSet_Gas, Kind::OffSet_Petrol})
        writeFactory(kind);
    emit replaced();
    return true;
}

int CorrectionTables::encodeFactor(int hundredths) {
    const int a = std::clamp(hundredths, 0, 199);
    // Rounds up because decodeFactor() rounds down: the pair then returns each value from 0 to 199
    // unchanged. 57 is sent as 73 (72.96 rounded up) and 73 reads back as 57; 199 gives 255, the
    // most one byte holds.
    return (a * 128 + 99) / 100;
}

int CorrectionTables::decodeFactor(int byte) {
    return byte * 100 / 128;
}

QByteArray CorrectionTables::payload() const {
    QByteArray bytes;
    bytes.reserve(frameLength() - 3);
    // Tables and cells go out in the order in which decode() takes them back.
    for (int v : table(Kind::Cor_Factor).values())
        bytes.append(char(encodeFactor(v)));
    for (const Kind kind : {Kind::OffSet_Gas, Kind::OffSet_Petrol}) {
        for (int v : table(kind).values())
            bytes.append(char(std::clamp(v, 0, 255)));
    }
    return bytes;
}

bool CorrectionTables::decode(const QByteArray &reply, QString *error) {
    if (reply.size() != frameLength()) {
        if (error)
            *error = QStringLiteral("The correction tables from the ECU (%1 bytes) do not match "
                                    "its table sizes (%2 bytes); tables not taken.")
                         .arg(reply.size())
                         .arg(frameLength());
        return false;
    }
    // Comes after the length check, so a refused reply changes nothing. The fresh layout also
    // announces replaced() while factory values are in; the one at the end lets listeners pick up
    // the ECU's values.
    setAxes(m_axes);
    // The cells start after two leading bytes; the single byte after the last cell is not read
    // here.
    int at = 2;
    const auto take = [&](Kind kind, bool factor) {
        CorrectionTable &t = table(kind);
        QVector<int> values;
        values.reserve(t.rows() * t.columns());
        for (int i = 0; i < t.rows() * t.columns(); ++i) {
            // quint8 keeps bytes above 127 positive; as a signed char, 200 would come out as -56.
            const int b = quint8(reply.at(at++));
            values << (factor ? decodeFactor(b) : b);
        }
        t.setValues(values);
    };
    take(Kind::Cor_Factor, true);
    take(Kind::OffSet_Gas, false);
    take(Kind::OffSet_Petrol, false);
    emit replaced();
    return true;
}

void CorrectionTables::writeKeys(Key_Store &store) const {
    // One past the pressure columns: with a column count of 3, those use key columns 1 to 4 and
    // the petrol offset uses 5.
    const int petrolColumn = m_axes.columnCount() + 2;
    for (const Kind kind : {Kind::Cor_Factor, Kind::OffSet_Gas, Kind::OffSet_Petrol}) {
        const CorrectionTable &t = table(kind);
        for (int r = 0; r < t.rows(); ++r) {
            for (int c = 0; c < t.columns(); ++c) {
                const int column = kind == Kind::OffSet_Petrol ? petrolColumn : c + 1;
                store.Store_Set(QStringLiteral("%1_%2_%3").arg(t.name()).arg(column).arg(r + 1),
                                CorrectionTable::text(t.value(r, c)));
            }
        }
    }
}

namespace {
// Decimal digits of a non-negative number appended to text, without a temporary string.
void appendNumber(QString &text, int number) {
    char digits[12];
    int count = 0;
    // Digits come out lowest first and are appended in reverse: 120 is collected as 0, 2, 1. The
    // do-while lets 0 yield one digit.
    do {
        digits[count++] = char('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < int(sizeof digits));
    while (count > 0)
        text += QLatin1Char(digits[--count]);
}
} // namespace

// The keys asked for follow the current axes, so those must be set before reading. The modified
// flag is set even when no key is found.
int CorrectionTables::readKeys(Key_Store &store) {
    m_modified = true;
    int bad = 0;
    const int petrolColumn = m_axes.columnCount() + 2;
    QString key;
    key.reserve(32);
    for (const Kind kind : {Kind::Cor_Factor, Kind::OffSet_Gas, Kind::OffSet_Petrol}) {
        CorrectionTable &t = table(kind);
        // Upper case, as the store holds the keys it read: its quickest look-up.
        const QString name = (t.name() + u'_').toUpper();
        const int rows = store.hasKeyStartingWith(name) ? t.rows() : 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < t.columns(); ++c) {
                const int column = kind == Kind::OffSet_Petrol ? petrolColumn : c + 1;
                // Built in one kept buffer: a file holds hundreds of these keys.
                key.resize(0);
                key += name;
                appendNumber(key, column);
                key += u'_';
                appendNumber(key, r + 1);
                const auto entry = store.Store_Find(key);
                if (!entry)
                    continue;
                if (entry->value.trimmed().isEmpty()) {
                    t.putValue(r, c, 0); // an empty cell counts as 0
                    continue;
                }
                const auto v = CorrectionTable::parse(entry->value);
                if (!v) {
                    ++bad;
                    continue;
                }
                // Kept within what one byte on the wire can carry.
                t.putValue(r, c, std::min(*v, t.maximum()));
            }
        }
        t.refreshAll();
    }
    emit replaced();
    return bad;
}

void CorrectionTables::writeFactory(Kind kind) {
    CorrectionTable &t = table(kind);
    switch (kind) {
    case Kind::Cor_Factor:
        for (int r = 0; r < CorrectionFactory::FactorRows; ++r)
            for (int c = 0; c < CorrectionFactory::Columns; ++c)
                t.putValue(r, c, CorrectionFactory::corFactor(r, c));
        break;
    case Kind::OffSet_Gas: {
        if (!m_firstInjector)
            break; // no configuration to pick the table by
        const auto &values =
            m_firstInjector() ? CorrectionFactory::offsetGasA() : CorrectionFactory::offsetGasB();
        for (int r = 0; r < CorrectionFactory::VoltRows; ++r)
            for (int c = 0; c < CorrectionFactory::Columns; ++c)
                t.putValue(r, c, values[size_t(r)][size_t(c)]);
        break;
    }
    case Kind::OffSet_Petrol:
        for (int r = 0; r < CorrectionFactory::VoltRows; ++r)
            t.putValue(r, 0, CorrectionFactory::offsetPetrol()[size_t(r)]);
        break;
    }
    t.refreshAll();
}

void CorrectionTables::setFactory(Kind kind) {
    writeFactory(kind);
    m_modified = true;
    // writeFactory() does not report an edit, so it is sent by hand; EditHistory records it as one
    // undo step.
    emit edited(kind);
}

void CorrectionTables::setFactoryAll() {
    for (const Kind kind : {Kind::Cor_Factor, Kind::OffSet_Gas, Kind::OffSet_Petrol})
        writeFactory(kind);
    m_modified = true;
    // replaced() rather than edited(): resetting all three empties the undo history.
    emit replaced();
}

void CorrectionTables::clear(Kind kind) {
    table(kind).clearValues();
    m_modified = true;
}

void CorrectionTables::injectorTypeChosen() {
    // Asks the injector callback again, so the new type must be in place before this call.
    writeFactory(Kind::OffSet_Gas);
    // Not for the next write, but a change the installer may take back.
    emit edited(Kind::OffSet_Gas);
}

bool CorrectionTables::takeModified() {
    const bool was = m_modified;
    m_modified = false;
    return was;
}

void CorrectionTables::followLive(const LiveData &live) {
    const CorrectionAxes &a = m_axes;
    const int row = lastAtOrBelow(table(Kind::Cor_Factor).rows(), live.petrolAvg,
                                  [&a](int k) { return petrolHeaderUs(a, k); });
    const int column = lastAtOrBelow(table(Kind::Cor_Factor).columns(), live.pressure,
                                     [&a](int k) { return pressureHeader(a, k); });
    const int voltRow = lastAtOrBelow(table(Kind::OffSet_Gas).rows(), live.supplyVolt,
                                      [&a](int k) { return voltHeader(a, k); });
    const bool gas = live.gasMode();
    // Signals just the change of mode, ahead of the cell updates, so a slot run at once still sees
    // the old live cells.
    if (gas != m_liveGas) {
        m_liveGas = gas;
        emit liveGasChanged();
    }
    table(Kind::Cor_Factor).setLiveCell(row, column);
    table(Kind::OffSet_Gas).setLiveCell(voltRow, column);
    table(Kind::OffSet_Petrol).setLiveCell(voltRow, 0);
}
