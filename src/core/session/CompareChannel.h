#pragma once

#include "compare/ConfigComparison.h"
#include "compare/ConfigSnapshot.h"
#include "config/ConfigHistory.h"
#include "session/ConfigTransferStatus.h"

#include <QObject>
#include <optional>

class CalibrationChannel;
class ConfigChannel;
class EcuChannel;
class Language;
class Settings_Class;

// Comparing configurations in the running program: the program's own data, the ECU's (kept
// from its last whole read, or read fresh on a copy), a .cfg file and the history copies of
// the current car. Takes single values over through the editors' edit path, and offers a
// comparison when the ECU just read differs from its car's client file. One instance, owned
// by the session; the compare window only shows what this object holds.
class CompareChannel : public QObject {
    Q_OBJECT
public:
    struct Parts {
        EcuChannel &ecu;
        ConfigChannel &config;
        CalibrationChannel &calibration;
        Settings_Class &settings;
        Language &language;
    };
    // The ECU's car number names a client file that differs from the ECU.
    struct Offer {
        QString path;
        int differences = 0;
    };

    explicit CompareChannel(const Parts &parts, QObject *parent = nullptr);

    ConfigSnapshot program() const;
    // The ECU as its last whole read left it; nothing before the first read.
    const std::optional<ConfigSnapshot> &ecu() const { return m_ecu; }
    // Reads the ECU through the normal Receive conversation; the program's record, map and
    // tables are put back afterwards, so only ecu() changes. False when not connected, before
    // the connection's own read has ended, or while another transfer runs.
    bool readEcu();
    bool readingEcu() const { return m_readRequested || m_saved.has_value(); }
    // A .cfg file over the program's data; nothing (and *error) when it does not parse.
    std::optional<ConfigSnapshot> file(const QString &path, ConfigSnapshot::FileError *error) const;
    // The history copies of the current file, newest first.
    QList<ConfigHistory::Copy> historyCopies() const;

    QList<ConfigDifference> compare(const ConfigSnapshot &left, const ConfigSnapshot &right) const;
    ConfigComparison::Context context() const;

    // One row's value from the snapshot from into the program, as its editor would set it
    // (couplings, transmit now, the map's and tables' undo). False when nothing was taken.
    bool take(const ConfigDifference &row, const ConfigSnapshot &from);
    // The usual Receive and Transmit of the whole configuration; false when not connected.
    bool takeAllFromEcu();
    bool writeAllToEcu();

    const std::optional<Offer> &offer() const { return m_offer; }
    QString offerText() const;
    // The status line's Compare action: the window opens on the offer's file and the ECU.
    void openOffer() { emit windowRequested(false, m_offer ? m_offer->path : QString()); }
    // The Configuration tab's (fields) or the Calibration tab's (map and tables) Compare.
    void openWindow(bool calibration) { emit windowRequested(calibration, QString()); }

    QString text(const QString &key) const;

signals:
    void ecuReadStarted();
    // A fresh read ended; error is empty when it went through.
    void ecuReadFinished(const QString &error);
    void offerChanged();
    // leftFile: a client file to compare with the ECU; empty: the sides stay as they are.
    void windowRequested(bool calibration, const QString &leftFile);

private:
    void onTransferChanged();
    void finishRead(const QString &error);
    void restoreProgram();
    void checkClientFile();
    void setOffer(std::optional<Offer> offer);

    Parts m_parts;
    std::optional<ConfigSnapshot> m_ecu;
    std::optional<ConfigSnapshot> m_saved; // the program's data while a fresh read runs
    bool m_readRequested = false;
    std::optional<Offer> m_offer;
    ConfigTransferStatus::State m_transferState = ConfigTransferStatus::State::Idle;
};
