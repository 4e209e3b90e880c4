#pragma once

#include "calibration/CorrectionTable.h"
#include "link/CorrectionAxes.h"

#include <QObject>

#include <array>
#include <functional>

class Key_Store;
struct LiveData;

// The three correction tables the ECU applies to the gas injection, sized by the axes of the
// identification: Cor_Factor (petrol time x pressure), OffSet_Gas (voltage x pressure) and
// OffSet_Petrol (voltage). Owns their frame (Read_Correction reply, Write_Correction frame),
// their file keys, their factory values, the live cell and the "modified" flag the transmit
// script tests.
class CorrectionTables : public QObject {
    Q_OBJECT
public:
    using Kind = CorrectionTable::Kind;

    explicit CorrectionTables(QObject *parent = nullptr);

    CorrectionTable &table(Kind kind) { return *m_tables[size_t(kind)]; }
    const CorrectionTable &table(Kind kind) const { return *m_tables[size_t(kind)]; }
    const CorrectionAxes &axes() const { return m_axes; }

    // Whether OffSet_Gas takes factory table A (the first injector type) or B.
    void setFirstInjectorType(std::function<bool()> first) { m_firstInjector = std::move(first); }

    // Sizes a frame can carry: at least one cell each, the whole frame within 1024 bytes.
    static bool usable(const CorrectionAxes &axes);
    // Lay_Out_Table of all three for these axes, with factory values. Axes that are not
    // usable are refused (false) and the tables stay as they are.
    bool setAxes(const CorrectionAxes &axes);
    // (C + 1) x (R + V + 2) + V + 4: the reply of Read_Correction and the Write_Correction frame.
    static int frameLength(const CorrectionAxes &axes);
    int frameLength() const { return frameLength(m_axes); }

    // The bytes between command and checksum of Write_Correction.
    QByteArray payload() const;
    // A validated Read_Correction reply. False (tables unchanged, error says why) when its
    // length does not match the current axes.
    bool decode(const QByteArray &reply, QString *error = nullptr);

    // Keys "Cor_Factor_c_r", "OffSet_Gas_c_r", "OffSet_Petrol_(C+2)_r".
    void writeKeys(Key_Store &store) const;
    // Present keys replace their cells; returns how many present values were not numbers
    // (those cells keep their value). Sets Tables_Modified.
    int readKeys(Key_Store &store);

    // Factory values of one table (Default) or all three (the configuration's reset).
    void setFactory(Kind kind);
    void setFactoryAll();
    // Clear: 1.00 or 0.00 everywhere.
    void clear(Kind kind);
    // Choose_Inject_Type: OffSet_Gas gets the factory values for the new type (not marked
    // modified; an undo step like an edit).
    void injectorTypeChosen();

    // Condition 205: returns Tables_Modified and clears it.
    bool takeModified();
    bool Tables_Modified() const { return m_modified; }
    void markModified() { m_modified = true; }

    // The cells of the working point from the live data.
    void followLive(const LiveData &live);
    bool liveGas() const { return m_liveGas; }

signals:
    // The tables were replaced as a whole (layout, read, file, factory values of all three).
    void replaced();
    // The installer changed one table (typing, a block step, Clear, Default).
    void edited(CorrectionTable::Kind kind);
    void liveGasChanged();

private:
    void writeFactory(Kind kind);
    static int encodeFactor(int hundredths);
    static int decodeFactor(int byte);

    std::array<CorrectionTable *, 3> m_tables{};
    CorrectionAxes m_axes;
    std::function<bool()> m_firstInjector;
    bool m_modified = false;
    bool m_liveGas = false;
};
