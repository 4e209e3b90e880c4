/*
 * Drives the boot loader through an EcuLink: polls until it answers, then sends a firmware file
 * record by record and keeps the window's state. Control moves by events: OnBootReply() looks at
 * the command of the request just answered and stages the next one, so a connect answer leads to
 * another poll, a header answer to the record's body, and a body answer to the next header. Load,
 * and Exit while connected, leave a Pending action that the next reply carries out. The open file,
 * the gauge and m_next are shared by these steps.
 */
#include "FirmwareLoader.h"

#include "link/Command.h"
#include "link/EcuLink.h"
#include "link/FirmwareCheck.h"
#include "link/Frame.h"
#include "link/ScriptCodes.h"
#include "link/ScriptEngine.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace {

constexpr int MessageConfigSaved = 6;

std::uint8_t byteAt(const QByteArray &frame, int i) {
    return i < frame.size() ? std::uint8_t(frame[i]) : 0;
}

} // namespace

FirmwareLoader::FirmwareLoader(EcuLink &link, ScriptEngine &engine, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_engine(engine)
    , m_random([] { return int(QRandomGenerator::global()->bounded(RandomLowBitsMax + 1)); }) {
    m_promptTimer.setInterval(PromptBlinkMs);
    connect(&m_promptTimer, &QTimer::timeout, this, &FirmwareLoader::Timer_LoaderTimer);
    // The script that open() requests ends in this action, which is how a connected ECU reaches
    // FormShow().
    engine.setAction(ScriptAction::ShowLoader, [this] { FormShow(); });
}

QString FirmwareLoader::text(const QString &key) const {
    return m_hooks.text ? m_hooks.text(key) : key;
}

QString FirmwareLoader::versionText(int bootVersion) {
    QString text = QString::number(bootVersion / 100) + QLatin1Char('.') +
                   QStringLiteral("%1").arg(bootVersion % 100, 2, 10, QLatin1Char('0'));
    // Trailing zeros go, then a bare point: 120 becomes 1.2, 100 becomes 1, and 105 stays 1.05.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Opening and leaving

void FirmwareLoader::open() {
    const bool connected = m_hooks.ecuConnected && m_hooks.ecuConnected();
    // The check starts on only with a connected ECU; while it is off, the file's family is not
    // compared.
    m_checkVersion = connected;
    if (connected)
        // The ECU goes to petrol and is polled first; the script ends by showing the window.
        m_engine.setRequestedOperation(ScriptOperation::PrepareLoader);
    else
        FormShow();
}

void FirmwareLoader::FormShow() {
    if (m_loaderMode)
        return;
    m_bootVersionText.clear();
    setLoaderMode(true);
    m_loadEnabled = false;
    m_gauge = Gauge{};
    m_fileBoxVisible = false;
    // False only when coming from a connected ECU: the first answer may then raise the ignition
    // prompt in ShowLoaderConnected().
    m_firstAnswerSeen = !(m_hooks.ecuConnected && m_hooks.ecuConnected());
    m_promptTimer.stop();
    m_prompt.visible = false;
    m_browseEnabled = true;
    m_pending = Pending::None;
    m_link.stopSendingAndWatchdog();
    if (m_hooks.showMainNotConnected)
        m_hooks.showMainNotConnected();
    m_link.stopSendingAndWatchdog();
    emit windowRequested(true);
    ShowLoaderDisconnected();
    LoaderConnect();
    // A retry left from an earlier session would start a transfer on the first connect answer.
    m_loaderRetry = false;
    m_fileOpen = false;
    changed();
}

void FirmwareLoader::setLoaderMode(bool on) {
    if (m_loaderMode == on)
        return;
    m_loaderMode = on;
    emit loaderModeChanged(on);
}

void FirmwareLoader::LeaveLoader() {
    if (!m_loaderMode)
        return;
    m_promptTimer.stop();
    m_pending = Pending::None;
    m_fileOpen = false;
    m_connected = false;
    // The mode ends before the connect script runs, so its request is staged when the link no
    // longer belongs to the loader.
    setLoaderMode(false);
    if (m_link.PortOpen()) {
        m_link.setRequestLength(ConnectReplyLength);
        m_engine.startConnectScript();
    }
    emit windowRequested(false);
    changed();
}

// Connect poll

void FirmwareLoader::LoaderConnect() {
    emit connectAttempt();
    PollBoot();
}

void FirmwareLoader::PollBoot() {
    m_link.setActiveAddress(Frame::LoaderAddress);
    const char c = char(Command::Loader::Connect);
    stage(Frame::make(Frame::LoaderAddress, Command::Loader::Connect, QByteArray(2, c)),
          ConnectReplyLength);
}

void FirmwareLoader::stage(const QByteArray &frame, int replyLength) {
    m_link.StageRequest(Request{frame, replyLength});
}

void FirmwareLoader::ShowLoaderDisconnected() {
    m_bootVersionText.clear();
    m_bootVersion = 0;
    m_connected = false;
    m_loadEnabled = false;
    m_panel = {text(QStringLiteral("Panel_Desconnect_Loader")), ColourRole::Failed, true};
    if (m_firstAnswerSeen) {
        m_prompt.colour = Blue;
        m_prompt.underline = false;
        m_promptTimer.stop();
        m_prompt.text = text(QStringLiteral("Label_Loader_Prompt_on"));
    }
    changed();
}

void FirmwareLoader::ShowLoaderConnected() {
    m_connected = true;
    m_panel = {text(QStringLiteral("Panel_Connect_Loader")) + QStringLiteral(" : ") +
                   m_bootVersionText,
               ColourRole::Good, true};
    m_browseEnabled = true;
    // After a lost connection Load comes back if an earlier load made the gauge visible; otherwise
    // it waits for a file to be chosen.
    m_loadEnabled = m_gauge.visible;
    if (m_firstAnswerSeen) {
        m_prompt.visible = false;
    } else {
        m_firstAnswerSeen = true;
        // With an old version the prompt stays until the connection drops and returns: the drop
        // stops the blinking, and the next call finds m_firstAnswerSeen set, hides the prompt and
        // enables Browse again.
        if (m_bootVersion < FirstPromptFreeBootVersion) {
            // An old boot loader entered from a running ECU needs the ignition cycled first.
            m_browseEnabled = false;
            m_prompt = {true, text(QStringLiteral("Label_Loader_Prompt_off")), Red, true};
            m_promptTimer.start();
        }
    }
    changed();
}

void FirmwareLoader::Timer_LoaderTimer() {
    m_prompt.colour = m_prompt.colour == Red ? Green : Red;
    changed();
}

// Replies and time-outs

void FirmwareLoader::OnBootReply() {
    m_link.stopSendingAndWatchdog();
    // The pending action replaces the normal handling of this reply, whatever request it answered;
    // it is cleared first so that it runs once.
    if (m_pending != Pending::None) {
        const Pending pending = m_pending;
        m_pending = Pending::None;
        if (pending == Pending::Load)
            SendRecordHeader();
        else if (pending == Pending::Exit)
            LeaveLoader();
    } else {
        const QByteArray &reply = m_link.reply();
        switch (byteAt(m_link.ActiveRequest(), 1)) {
        case Command::Loader::Connect:
            m_bootVersion = byteAt(reply, 2);
            m_bootVersionText = versionText(m_bootVersion);
            m_bootDevice = byteAt(reply, 3);
            // An answer while already connected only keeps the poll going; the display and the
            // retry belong to the first answer after a disconnect.
            if (m_connected) {
                PollBoot();
                break;
            }
            ShowLoaderConnected();
            if (m_hooks.closePortSearch)
                m_hooks.closePortSearch();
            // Set by OnBootTimeout() when a transfer broke off: the file is written again from its
            // start, not from the record that failed.
            if (m_loaderRetry)
                startTransferFromFirstRecord();
            else
                PollBoot();
            break;
        case Command::Loader::Header:
            SendRecordBody();
            break;
        case Command::Loader::Record:
            SendRecordHeader();
            break;
        default:
            break;
        }
    }
    m_link.restartWatchdog();
}

void FirmwareLoader::OnBootTimeout() {
    const int command = byteAt(m_link.ActiveRequest(), 1);
    if (command == Command::Loader::Connect) {
        m_link.SendRequest();
        return;
    }
    if (command != Command::Loader::Header && command != Command::Loader::Record)
        return;
    // This clears m_connected; otherwise the next connect answer would only poll again and the
    // retry would never start.
    ShowLoaderDisconnected();
    PollBoot();
    m_loaderRetry = true;
    changed();
}

void FirmwareLoader::resendRecord() {
    if (!m_fileOpen) {
        // Exit closed the file: poll, so the next answer completes the exit.
        PollBoot();
        return;
    }
    // Takes back what the header (1) and the body (length + 1) added, together fileBytes(). For
    // the last record progress would otherwise stand at the maximum, and SendRecordHeader() would
    // end the transfer instead of repeating the record.
    m_gauge.progress -= m_image.records().at(m_current).fileBytes();
    m_next = m_current;
    SendRecordHeader();
}

void FirmwareLoader::onWatchdog() {
    const Pending pending = m_pending;
    // A pending Load is dropped too: m_loaderRetry is not set for it, so after a reconnect the
    // user has to press Load again.
    m_pending = Pending::None;
    if (pending == Pending::Exit) {
        // The boot loader went quiet after Exit: leave now rather than keep the main window
        // disabled behind a window the user has already closed.
        LeaveLoader();
        return;
    }
    if (m_connected)
        ShowLoaderDisconnected();
    LoaderConnect();
}

void FirmwareLoader::abortTransfer() {
    m_fileOpen = false;
    m_gauge.progress = 0;
    changed();
}

// The transfer

void FirmwareLoader::startTransferFromFirstRecord() {
    if (m_image.records().isEmpty()) {
        PollBoot();
        return;
    }
    m_fileOpen = true;
    m_fileDevice = std::uint8_t(m_image.device());
    m_next = 0;
    m_current = 0;
    // The device letter counts as the first byte, so progress reaches the file size exactly with
    // the last record: a file of one record with 4 data bytes has 7 bytes, and progress goes 1, 2,
    // 7.
    m_gauge.progress = 1;
    m_gauge.complete = false;
    SendRecordHeader();
}

void FirmwareLoader::SendRecordHeader() {
    if (!m_fileOpen || m_next >= m_image.records().size() || m_gauge.progress >= m_gauge.maximum) {
        // After an abort or an exit the file is already closed; this then only polls and signals
        // no completion.
        if (m_fileOpen) {
            m_fileOpen = false;
            m_gauge.complete = true;
            // Done: a later reconnect must not write the whole file again.
            m_loaderRetry = false;
            emit transferCompleted();
        }
        PollBoot();
        changed();
        return;
    }
    m_current = m_next;
    const FirmwareFile::Record &record = m_image.records().at(m_current);
    m_gauge.progress += 1;
    // The mask holds the random part to 6 bits, so adding it cannot disturb the two top bits that
    // carry the kind: 192 + 5 = 197 still has both set.
    const int random = m_random ? m_random() & 0x3F : 0;
    const char header[] = {char(record.kind + qMin(random, RandomLowBitsMax)),
                           char(record.bodyFrameLength())};
    stage(Frame::make(Frame::LoaderAddress, Command::Loader::Header, QByteArrayView(header, 2)),
          AckLength);
    changed();
}

void FirmwareLoader::SendRecordBody() {
    if (!m_fileOpen) {
        PollBoot();
        return;
    }
    const FirmwareFile::Record &record = m_image.records().at(m_current);
    m_gauge.progress += record.length() + 1;
    // The payload must match the length the header announced: the data plus 3 bytes of framing, or
    // plus 4 when a scrambled record's key follows the data. A plain record's check byte is not
    // part of the payload.
    QByteArray payload = record.data;
    if (record.kind == FirmwareFile::Scrambled)
        payload.append(char(record.check));
    m_next = m_current + 1;
    stage(Frame::make(Frame::LoaderAddress, Command::Loader::Record, payload), AckLength);
    changed();
}

// Window controls

void FirmwareLoader::setCheckVersion(bool on) {
    if (m_checkVersion == on)
        return;
    m_checkVersion = on;
    changed();
}

bool FirmwareLoader::checkFile(const QString &path, FirmwareFile *accepted) {
    const FirmwareFile file = FirmwareFile::read(path);
    m_fileDevice = std::uint8_t(file.device());
    takeInfo(file);
    const int ecuVersion = m_hooks.ecuVersionCode ? m_hooks.ecuVersionCode() : 0;
    const FirmwareCheck::Verdict verdict =
        FirmwareCheck::check(file, QFileInfo(path).absoluteFilePath(), m_bootDevice, ecuVersion,
                             m_checkVersion, [this](const QString &key) { return text(key); });
    if (!verdict.accepted) {
        emit fileRefused(verdict.message);
        return false;
    }
    if (accepted)
        *accepted = file;
    return true;
}

void FirmwareLoader::takeInfo(const FirmwareFile &file) {
    if (!file.info())
        return;
    m_infoName = file.info()->name;
    m_infoDate = file.info()->date;
    m_infoVersion = file.info()->version;
    m_fileVersionCode = file.info()->versionCode;
}

void FirmwareLoader::Button_Loader_BrowseChosen(const QString &path) {
    m_fileVersionCode = 0;
    m_fileBoxVisible = true;
    m_loadEnabled = m_connected;
    // While disconnected the check is skipped, as there is no current boot device to compare with;
    // the path is kept and Button_Loader_LoadClick() checks it.
    if (!m_loadEnabled || checkFile(path, nullptr)) {
        m_gauge.progress = 0;
        m_chosenFile = path;
    } else {
        m_gauge.visible = false;
        m_chosenFile.clear();
        m_loadEnabled = false;
    }
    changed();
}

void FirmwareLoader::Button_Loader_LoadClick() {
    if (m_chosenFile.isEmpty() || !QFileInfo::exists(m_chosenFile) || !m_connected)
        return;
    m_loaderRetry = false;
    // The file is checked again as it is now: what was chosen may have changed since.
    FirmwareFile file;
    if (!checkFile(m_chosenFile, &file)) {
        m_chosenFile.clear();
        m_loadEnabled = false;
        changed();
        return;
    }
    if (!m_hooks.saveConfiguration || !m_hooks.saveConfiguration()) {
        // Without the configuration safely on disk the ECU is not touched.
        changed();
        return;
    }
    if (m_hooks.post)
        m_hooks.post(MessageConfigSaved, QString(), Blue);
    m_image = file;
    m_fileOpen = true;
    m_fileDevice = std::uint8_t(file.device());
    m_next = 0;
    m_current = 0;
    m_gauge = {true, 1, int(file.size()), false};
    // The transfer starts from OnBootReply(), because a poll may still be waiting for its answer
    // and the link carries one exchange at a time.
    m_pending = Pending::Load;
    m_browseEnabled = false;
    m_loadEnabled = false;
    changed();
}

void FirmwareLoader::Button_Loader_ExitClick() {
    m_fileOpen = false;
    m_gauge.progress = 0;
    m_firstAnswerSeen = false;
    if (m_connected) {
        // Leaving waits for the next reply, or for onWatchdog() if none comes.
        m_pending = Pending::Exit;
        // A record staged but not yet sent stays unsent; the poll's reply completes the exit.
        if (m_link.SendPending())
            PollBoot();
        changed();
    } else {
        LeaveLoader();
    }
}
