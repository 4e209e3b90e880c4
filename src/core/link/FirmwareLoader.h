#pragma once

#include "link/FirmwareFile.h"
#include "link/LoaderHooks.h"
#include "link/StatusPanelState.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

class EcuLink;
class ScriptEngine;

// Writes a firmware file into the ECU through its boot loader (address 253). While the loader
// window is open the program is in loader mode: the link hands every boot loader reply and
// time-out here, and the main window stays disabled. Each record goes as a header frame
// (kind + random low bits, body length) and a body frame (data, plus the key byte of a
// scrambled record); the progress counts the file's bytes.
//
// A plain state machine: the link, the window and Timer_Loader call its methods; the window
// shows its state. The first time-out of a record drops to the connect poll and, once the
// boot loader answers again, restarts from the first record (LoaderRetry); later time-outs
// repeat the record in hand.
class FirmwareLoader : public QObject, public LoaderHooks {
    Q_OBJECT
public:
    // Timer_Loader: the switch-off prompt blinks red and green.
    static constexpr int PromptBlinkMs = 1000;
    // Boot loaders older than this need the ignition switched off and on before loading.
    static constexpr int FirstPromptFreeBootVersion = 5;
    // The header's low six bits are random, 0 ... 62.
    static constexpr int RandomLowBitsMax = 62;
    static constexpr int ConnectReplyLength = 5;
    static constexpr int AckLength = 3;

    static constexpr std::uint32_t Red = 0xff0000;
    static constexpr std::uint32_t Green = 0x008000;
    static constexpr std::uint32_t Blue = 0x0000ff;

    // What the loader needs from the rest of the program; set by the session.
    struct Hooks {
        std::function<bool()> ecuConnected;
        // Version_Code of the ECU last identified (0 when none).
        std::function<int()> ecuVersionCode;
        // The main window's not-connected state.
        std::function<void()> showMainNotConnected;
        // The boot loader answered: the port search window closes.
        std::function<void()> closePortSearch;
        // Saves the ECU's configuration to Temp.cfg with its history copy; false stops the load.
        std::function<bool()> saveConfiguration;
        std::function<QString(const QString &key)> text;
        // A message for the message window: type, text or key, colour.
        std::function<void(int type, const QString &text, std::uint32_t colour)> post;
    };

    // The ignition prompt under the connection panel.
    struct Prompt {
        bool visible = false;
        QString text;
        std::uint32_t colour = Blue;
        bool underline = false; // the blinking switch-off prompt
        bool operator==(const Prompt &) const = default;
    };

    // Gauge_Loader_Transmit: counts the file's bytes; blue while loading, lime when done.
    struct Gauge {
        bool visible = false;
        int progress = 0;
        int maximum = 1;
        bool complete = false;
        bool operator==(const Gauge &) const = default;
    };

    enum class Pending { None = 0, Load = 33, Exit = 81 };

    FirmwareLoader(EcuLink &link, ScriptEngine &engine, QObject *parent = nullptr);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // 0 ... RandomLowBitsMax for every header built; tests make it fixed.
    void setRandomSource(std::function<int()> random) { m_random = std::move(random); }

    // Button_HEX_Loader: prepares a connected ECU first (the script ends in action 83),
    // otherwise the window opens at once.
    void open();
    // The window is shown: loader mode starts and the boot loader is called.
    void FormShow();

    // Window controls.
    // A confirmed Browse dialog: the file is checked against the boot loader and the ECU.
    void Button_Loader_BrowseChosen(const QString &path);
    void Button_Loader_LoadClick();
    void Button_Loader_ExitClick();
    void setCheckVersion(bool on);
    void Timer_LoaderTimer();

    // Steps of the exchange.
    void PollBoot();
    void ShowLoaderConnected();
    void ShowLoaderDisconnected();
    void SendRecordHeader();
    void SendRecordBody();

    // LoaderHooks: called by the link.
    bool loaderMode() const override { return m_loaderMode; }
    bool loaderRetry() const override { return m_loaderRetry; }
    void LoaderConnect() override;
    void onReply() override { OnBootReply(); }
    void OnBootTimeout() override;
    void resendRecord() override;
    void LeaveLoader() override;
    void onWatchdog() override;
    void abortTransfer() override;
    void OnBootReply();

    // State.
    bool LoaderMode() const { return m_loaderMode; }
    bool LoaderConnected() const { return m_connected; }
    int BootVersion() const { return m_bootVersion; }
    QString BootVersionText() const { return m_bootVersionText; }
    std::uint8_t BootDevice() const { return m_bootDevice; }
    std::uint8_t FileDevice() const { return m_fileDevice; }
    int FileVersionCode() const { return m_fileVersionCode; }
    bool FirstAnswerSeen() const { return m_firstAnswerSeen; }
    bool LoaderRetry() const { return m_loaderRetry; }
    bool FileOpen() const { return m_fileOpen; }
    Pending pending() const { return m_pending; }
    // The record in hand and the next one to send (indexes into the loaded image).
    int currentRecord() const { return m_current; }
    int nextRecord() const { return m_next; }
    const FirmwareFile &image() const { return m_image; }

    // What the window shows.
    StatusPanelState connectPanel() const { return m_panel; }
    Prompt prompt() const { return m_prompt; }
    Gauge gauge() const { return m_gauge; }
    bool browseEnabled() const { return m_browseEnabled; }
    bool loadEnabled() const { return m_loadEnabled; }
    bool checkVersion() const { return m_checkVersion; }
    bool fileBoxVisible() const { return m_fileBoxVisible; }
    QString chosenFile() const { return m_chosenFile; }
    QString fileName() const { return m_infoName; }
    QString fileDate() const { return m_infoDate; }
    QString fileVersion() const { return m_infoVersion; }
    bool promptTimerActive() const { return m_promptTimer.isActive(); }

    // BootVersion / 100 in its shortest form: 12 gives 0.12, 120 gives 1.2.
    static QString versionText(int bootVersion);

signals:
    void stateChanged();
    // The window opens (true) or closes (false).
    void windowRequested(bool show);
    // Loader mode started or ended: the main window follows.
    void loaderModeChanged(bool on);
    // LoaderConnect ran: the port search counts an attempt.
    void connectAttempt();
    // A chosen file was refused; the box shows this text.
    void fileRefused(const QString &text);
    void transferCompleted();

private:
    QString text(const QString &key) const;
    bool checkFile(const QString &path, FirmwareFile *accepted);
    void takeInfo(const FirmwareFile &file);
    void startTransferFromFirstRecord();
    void stage(const QByteArray &frame, int replyLength);
    void setLoaderMode(bool on);
    void changed() { emit stateChanged(); }

    EcuLink &m_link;
    ScriptEngine &m_engine;
    Hooks m_hooks;
    std::function<int()> m_random;
    QTimer m_promptTimer;

    bool m_loaderMode = false;
    bool m_connected = false;
    int m_bootVersion = 0;
    QString m_bootVersionText;
    std::uint8_t m_bootDevice = 0;
    std::uint8_t m_fileDevice = 0;
    int m_fileVersionCode = 0;
    bool m_firstAnswerSeen = false;
    bool m_loaderRetry = false;
    bool m_fileOpen = false;
    Pending m_pending = Pending::None;

    // The file checked at Load: what is sent, even if the file on disk changes meanwhile.
    FirmwareFile m_image;
    int m_current = 0;
    int m_next = 0;

    StatusPanelState m_panel;
    Prompt m_prompt;
    Gauge m_gauge;
    bool m_browseEnabled = true;
    bool m_loadEnabled = false;
    bool m_checkVersion = true;
    bool m_fileBoxVisible = false;
    QString m_chosenFile;
    QString m_infoName;
    QString m_infoDate;
    QString m_infoVersion;
};
