#pragma once

#include "link/TemperatureTable.h"
#include "session/AppState.h"

#include <QObject>

#include <memory>

class AutoCalibrationChannel;
class CalibrationChannel;
class ClientSearch;
class ClientsWindow;
class ClientsDatabase;
class ConfigChannel;
class ConfigFileService;
class DashboardChannel;
class EcuChannel;
class FirmwareLoader;
class FontChoices;
class Language;
class MessagePoster;
class PasswordChannel;
class PrimingChannel;
class ScopeChannel;
class SessionPorts;
class SetupChannel;
class CompareChannel;
class Settings_Class;

// The composition root: creates the program-wide single instances, wires them together and
// releases them at exit. Windows receive the session and read what they show from it.
class KestroSession : public QObject {
    Q_OBJECT
public:
    // A session for the current folder and the running program's name.
    explicit KestroSession(QObject *parent = nullptr);
    explicit KestroSession(const AppState &app, QObject *parent = nullptr);
    ~KestroSession() override;

    const AppState &app() const { return app_; }
    Settings_Class &settings() const { return *settings_; }

    // The settings file's values replace the defaults (a file that is no settings text is
    // reported and kept as a backup when it is next written), then the configuration's start-up
    // sequence runs (factory values, the last file).
    void load();
    // The settings write of the shutdown; false when the file could not be written.
    bool saveAtExit();

    // ProgramName.dat of the start folder, loaded by load().
    const TemperatureTable &temperatures() const { return m_temperatures; }
    // Texts by key in the chosen language.
    Language &language() { return *m_language; }
    // Messages for the message window: post(type, text or key, colour).
    MessagePoster &messages() { return *m_messages; }
    // Port, link, script engine and the connection to the ECU.
    EcuChannel &ecu() { return *m_ecu; }
    // The ports the program can open, "SIM" among them while the simulator is on.
    SessionPorts &ports() { return *m_ports; }
    // Status messages (KestroMSG_Class), work mode, force-gas buttons, pump test, lamps.
    DashboardChannel &dashboard() { return *m_dashboard; }
    // The configuration record, its catalogues and its transfer to and from the ECU.
    ConfigChannel &config() { return *m_config; }
    // The .cfg files: Save and Load commands, history copies, the car number's file.
    ConfigFileService &configFiles() { return *m_configFiles; }
    // The oscilloscope: live trace, recording and replay of .osc files.
    ScopeChannel &scope() { return *m_scope; }
    // The calibration map, its editor and the correction tables.
    CalibrationChannel &calibration() { return *m_calibration; }
    // The auto-calibration: its settings and the run on the engine.
    AutoCalibrationChannel &autoCalibration() { return *m_autoCalibration; }
    // The firmware loader (boot loader at address 253) and its window's state.
    FirmwareLoader &loader() { return *m_loader; }
    // The ECU's access password and service time.
    PasswordChannel &password() { return *m_password; }
    // Priming time and dry start by engine temperature, and their band window.
    PrimingChannel &priming() { return *m_priming; }
    // The program font and the display sizes of the font window.
    FontChoices &fonts() { return *m_fonts; }
    // The clients database: the configuration folder's files with their client texts.
    ClientsDatabase &clients() { return *m_clients; }
    // The client card's Find, Again and New.
    ClientSearch &clientSearch() { return *m_clientSearch; }
    // The clients window's rows and Load.
    ClientsWindow &clientsWindow() { return *m_clientsWindow; }
    // RPM signal setup (diagnostics and scaler) and the injection-type detection.
    SetupChannel &setup() { return *m_setup; }
    // Comparing configurations: program, ECU, files and history copies.
    CompareChannel &compare() { return *m_compare; }

private:
    static constexpr quint32 UnreadableFileColour = 0xFF0000;

    void wireConfigFiles();
    void reportUnreadableSettings();
    void wireModelFollowers();
    void wireLoader();
    void wirePasswordAndPriming();
    void wireIndicatorTrace();
    void wireClients();
    void reportUnhandledScriptCodes() const;

    AppState app_;
    TemperatureTable m_temperatures;
    std::unique_ptr<Settings_Class> settings_;
    std::unique_ptr<Language> m_language;
    std::unique_ptr<MessagePoster> m_messages;
    std::unique_ptr<EcuChannel> m_ecu;
    std::unique_ptr<SessionPorts> m_ports;
    std::unique_ptr<DashboardChannel> m_dashboard;
    std::unique_ptr<ConfigChannel> m_config;
    std::unique_ptr<CalibrationChannel> m_calibration;
    std::unique_ptr<AutoCalibrationChannel> m_autoCalibration;
    std::unique_ptr<ConfigFileService> m_configFiles;
    std::unique_ptr<FirmwareLoader> m_loader;
    std::unique_ptr<PasswordChannel> m_password;
    std::unique_ptr<PrimingChannel> m_priming;
    std::unique_ptr<ScopeChannel> m_scope;
    std::unique_ptr<FontChoices> m_fonts;
    std::unique_ptr<ClientsDatabase> m_clients;
    std::unique_ptr<ClientSearch> m_clientSearch;
    std::unique_ptr<ClientsWindow> m_clientsWindow;
    std::unique_ptr<SetupChannel> m_setup;
    std::unique_ptr<CompareChannel> m_compare;
};
