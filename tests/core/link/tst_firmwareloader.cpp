/*
 * Drives the firmware loader through whole sessions against a simulated boot loader, with no real
 * port. The tests call the timer handlers and deliver replies by hand: a tick writes the staged
 * request, or acts as the time-out when the previous one is unanswered, and a reply lets the
 * loader stage its next frame. A load starts from a connect poll (129), sends a header frame (131)
 * and a body frame (134) for each record, and returns to polling. Outcomes are read from the
 * written frames, the records the simulator stored and the loader's public state.
 */
#include "FakeSerialPort.h"
#include "FirmwareFileBuilder.h"
#include "SimBootLoader.h"

#include "link/CommandSet.h"
#include "link/EcuLink.h"
#include "link/FirmwareLoader.h"
#include "link/Frame.h"
#include "link/ScriptEngine.h"
#include "settings/Language.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray bytes(std::initializer_list<int> list) {
    QByteArray out;
    for (const int b : list)
        out.append(char(b));
    return out;
}

// The command is the second byte of a frame, after the address. A frame too short to hold one,
// such as the empty result of lastWritten(), gives -1, which matches none of the commands the
// tests compare with.
int command(const QByteArray &frame) {
    return frame.size() > 1 ? quint8(frame[1]) : -1;
}

// Link, engine and loader on a fake port with the simulator's boot loader answering. Each step
// is driven by hand: tick() is Timer_Sending firing, answer() the boot loader's reply arriving.
struct Rig {
    // Members are built in declaration order, and later ones take earlier ones: link needs port,
    // engine needs link and commands, loader needs link and engine. Reordering them would pass on
    // objects not yet built. Destruction runs in reverse, so users go before what they use.
    FakeSerialPort port;
    EcuLink link{&port};
    CommandSet commands;
    ScriptEngine engine{link, commands};
    FirmwareLoader loader{link, engine};
    SimBootLoader boot;
    QTemporaryDir dir;
    // The lambdas set up in the constructor read these fields when they are called, so a test can
    // change them in the middle of a session.
    bool silent = false;
    bool ecuConnected = false;
    int ecuVersion = 0;
    bool saveOk = true;
    int saves = 0;
    QList<int> posted;

    Rig() {
        port.setResponder([this](const QByteArray &request) {
            return silent ? QByteArray() : boot.handle(request);
        });
        link.setExchangeClient(&engine);
        link.setLoader(&loader);
        link.setPortName(QStringLiteral("ttyFAKE"));
        port.setPortName(QStringLiteral("ttyFAKE"));
        FirmwareLoader::Hooks hooks;
        hooks.ecuConnected = [this] { return ecuConnected; };
        hooks.ecuVersionCode = [this] { return ecuVersion; };
        hooks.saveConfiguration = [this] {
            ++saves;
            return saveOk;
        };
        hooks.text = [](const QString &key) { return Language::builtin(key); };
        hooks.post = [this](int type, const QString &, std::uint32_t) { posted << type; };
        loader.setHooks(hooks);
        // A constant in place of random bits makes header frames comparable byte by byte: with 5,
        // the header of a short record starts with 128 + 5.
        loader.setRandomSource([] { return 5; });
        port.open();
        QCoreApplication::processEvents(); // the opened event
    }

    void tick() { link.Timer_SendingTimer(); }
    // The reply to the request out, if the boot loader gives one.
    bool answer() { return port.deliver(); }
    // One exchange: send what is staged, then the boot loader answers.
    bool exchange() {
        tick();
        return answer();
    }
    QByteArray lastWritten() const {
        return port.written().isEmpty() ? QByteArray() : port.written().last();
    }

    QString writeFile(const QByteArray &image, const QString &name = QStringLiteral("fw_.hex")) {
        const QString path = dir.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(image);
        return path;
    }

    // Window open, boot loader answered, file chosen and Load pressed.
    void startLoad(const QByteArray &image) {
        loader.FormShow();
        QVERIFY(exchange());
        QVERIFY(loader.LoaderConnected());
        loader.Button_Loader_BrowseChosen(writeFile(image));
        QVERIFY(loader.loadEnabled());
        loader.Button_Loader_LoadClick();
        // The load is still pending at this point. It begins with the next reply, so the first
        // exchange after startLoad() sends one more connect poll. QVERIFY leaves a function by a
        // plain return, which is why this helper returns void.
        QCOMPARE(loader.pending(), FirmwareLoader::Pending::Load);
    }

    // Exchanges until the gauge is full or the boot loader stops answering.
    int runToEnd(int limit = 10000) {
        int n = 0;
        // The exchange that fills the gauge is not counted: a file of three records takes 7
        // exchanges and returns 6. The limit ends the loop when replies keep coming but the gauge
        // does not fill.
        while (n < limit && exchange() && !loader.gauge().complete)
            ++n;
        return n;
    }

    // The records as the boot loader must receive them.
    static QList<SimBootLoader::Record> expected(const QByteArray &image) {
        QList<SimBootLoader::Record> out;
        const FirmwareFile file = FirmwareFile::parse(image);
        for (const FirmwareFile::Record &r : file.records()) {
            QByteArray body = r.data;
            // The check byte of a scrambled record is also its key, so it is sent behind the data.
            // The other kinds go out as data alone, with no check byte from the file.
            if (r.kind == FirmwareFile::Scrambled)
                body.append(char(r.check));
            out.append({quint8(r.kind), body});
        }
        return out;
    }
};

bool sameRecords(const QList<SimBootLoader::Record> &a, const QList<SimBootLoader::Record> &b) {
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].body != b[i].body)
            return false;
    }
    return true;
}

} // namespace

class TestFirmwareLoader : public QObject {
    Q_OBJECT
private slots:
    void windowShownCallsTheBootLoader();
    void bootVersionText_data();
    void bootVersionText();
    void framesOfEachRecordKind();
    void wholeTransfer();
    void firstTimeoutRestartsFromFirstRecord_data();
    void firstTimeoutRestartsFromFirstRecord();
    void laterTimeoutsRetryInPlace();
    void watchdogDropsTheTransferUntilTheBootLoaderAnswers();
    void refusedFileSendsNothing();
    void failedConfigurationSaveSendsNothing();
    void oldBootLoaderAsksForTheIgnition();
    void noPromptWithoutConnectedEcu();
    void exitWaitsForTheNextReply();
    void exitCompletesWhenTheBootLoaderFallsSilent();
    void exitDuringTransferStopsSending();
};

void TestFirmwareLoader::windowShownCallsTheBootLoader() {
    Rig rig;
    QSignalSpy mode(&rig.loader, &FirmwareLoader::loaderModeChanged);
    QSignalSpy window(&rig.loader, &FirmwareLoader::windowRequested);
    rig.loader.FormShow();
    QVERIFY(rig.loader.LoaderMode());
    QCOMPARE(mode.count(), 1);
    QCOMPARE(window.count(), 1);
    QCOMPARE(rig.loader.connectPanel().caption, QStringLiteral("No connection"));
    QCOMPARE(rig.loader.connectPanel().role, ColourRole::Failed);
    QVERIFY(!rig.loader.loadEnabled());
    QVERIFY(rig.loader.browseEnabled());
    QVERIFY(!rig.loader.gauge().visible);

    rig.silent = true;
    rig.tick();
    QCOMPARE(rig.lastWritten(), bytes({253, 129, 129, 129, 128}));
    // Unanswered, the connect request goes out again on every time-out.
    rig.tick();
    QCOMPARE(rig.port.written().size(), 2);
    QCOMPARE(rig.lastWritten(), bytes({253, 129, 129, 129, 128}));

    rig.silent = false;
    rig.boot.bootVersion = 17;
    rig.tick();
    QVERIFY(rig.answer());
    QVERIFY(rig.loader.LoaderConnected());
    QCOMPARE(rig.loader.BootVersion(), 17);
    QCOMPARE(rig.loader.BootDevice(), quint8('L'));
    QCOMPARE(rig.loader.connectPanel().caption, QStringLiteral("Connection, version : 0.17"));
    QCOMPARE(rig.loader.connectPanel().role, ColourRole::Good);
    // Connected and idle: polled with the connect request after every reply.
    rig.tick();
    QCOMPARE(command(rig.lastWritten()), 129);
}

void TestFirmwareLoader::bootVersionText_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("text");
    // The version counts hundredths and is printed without trailing zeros: 120 gives 1.2 and 100
    // gives 1 with no point, while 5 keeps its inner zero as 0.05.
    QTest::newRow("12") << 12 << QStringLiteral("0.12");
    QTest::newRow("120") << 120 << QStringLiteral("1.2");
    QTest::newRow("100") << 100 << QStringLiteral("1");
    QTest::newRow("5") << 5 << QStringLiteral("0.05");
    QTest::newRow("0") << 0 << QStringLiteral("0");
    QTest::newRow("255") << 255 << QStringLiteral("2.55");
}

void TestFirmwareLoader::bootVersionText() {
    QFETCH(int, version);
    QFETCH(QString, text);
    QCOMPARE(FirmwareLoader::versionText(version), text);
}

void TestFirmwareLoader::framesOfEachRecordKind() {
    Rig rig;
    const QByteArray scrambled = FirmwareFileBuilder::pattern(98, 4);
    const QByteArray image = FirmwareFileBuilder('L')
                                 .shortRecord(bytes({1, 2, 3}))
                                 .plainRecord(FirmwareFileBuilder::pattern(34, 3))
                                 .scrambledRecord(scrambled)
                                 .bytes();
    rig.startLoad(image);
    rig.port.clearWritten();
    rig.runToEnd();
    const QList<QByteArray> &w = rig.port.written();
    QCOMPARE(w.size(), 7); // the poll whose reply starts the load, three headers, three bodies
    QCOMPARE(command(w[0]), 129);
    // A header frame carries two bytes: the kind in the top two bits with the random 5 below, then
    // the size of the coming body frame. That frame is address, command, data and sum, so 3 data
    // bytes give 6 and 34 give 37. The scrambled record adds its check byte: 98 + 1 + 3 = 102.
    QCOMPARE(w[1], Frame::make(253, 131, bytes({128 + 5, 6})));
    QCOMPARE(w[2], Frame::make(253, 134, bytes({1, 2, 3})));
    QCOMPARE(w[3], Frame::make(253, 131, bytes({64 + 5, 37})));
    QCOMPARE(w[4], Frame::make(253, 134, FirmwareFileBuilder::pattern(34, 3)));
    QCOMPARE(w[5], Frame::make(253, 131, bytes({192 + 5, 102})));
    const FirmwareFile::Record record = FirmwareFile::parse(image).records()[2];
    QCOMPARE(w[6], Frame::make(253, 134, record.data + char(record.check)));
    QCOMPARE(command(rig.link.StagedRequest()), 129);
}

void TestFirmwareLoader::wholeTransfer() {
    Rig rig;
    QSignalSpy done(&rig.loader, &FirmwareLoader::transferCompleted);
    const QByteArray image = FirmwareFileBuilder::typical('L', QStringLiteral("6.12"), 2000);
    rig.startLoad(image);
    QCOMPARE(rig.saves, 1);
    QCOMPARE(rig.posted, QList<int>{6});
    QCOMPARE(rig.loader.gauge().maximum, image.size());
    // Progress counts file bytes, and the device letter is the first. Staging a header adds 1 and
    // staging the body adds the rest of the record, fileBytes() - 1, so the total ends exactly at
    // the image size.
    QCOMPARE(rig.loader.gauge().progress, 1);
    QVERIFY(!rig.loader.browseEnabled());
    QVERIFY(!rig.loader.loadEnabled());
    QCOMPARE(rig.loader.fileVersion(), QStringLiteral("6.12"));
    QCOMPARE(rig.loader.FileVersionCode(), 612);

    rig.runToEnd();
    QCOMPARE(done.count(), 1);
    QVERIFY(rig.loader.gauge().complete);
    QCOMPARE(rig.loader.gauge().progress, image.size());
    QVERIFY(!rig.loader.FileOpen());
    QVERIFY(sameRecords(rig.boot.records(), Rig::expected(image)));
    QCOMPARE(rig.boot.refusedRecords(), 0);
    rig.tick();
    QCOMPARE(command(rig.lastWritten()), 129);
}

void TestFirmwareLoader::firstTimeoutRestartsFromFirstRecord_data() {
    QTest::addColumn<int>("lostCommand");
    QTest::newRow("header") << 131;
    QTest::newRow("record") << 134;
}

void TestFirmwareLoader::firstTimeoutRestartsFromFirstRecord() {
    QFETCH(int, lostCommand);
    Rig rig;
    const QByteArray image = FirmwareFileBuilder::typical('L', QStringLiteral("6.12"), 600);
    rig.startLoad(image);
    // A few records go through, then the boot loader falls silent on the wanted frame.
    for (int i = 0; i < 7; ++i)
        QVERIFY(rig.exchange());
    // The seven exchanges above are the poll and then header and body of three records, which
    // leaves a fourth header staged. In the "header" row this loop therefore has nothing to do,
    // and in the "record" row it runs once.
    while (command(rig.link.StagedRequest()) != lostCommand)
        QVERIFY(rig.exchange());
    rig.silent = true;
    rig.tick();
    QCOMPARE(command(rig.lastWritten()), lostCommand);
    // Nothing is delivered, so the request stays unanswered and the tick after the count is its
    // time-out. That tick writes nothing; it stages the poll and leaves LoaderRetry set, which
    // makes the next answer start the file again.
    rig.answer();
    const int sent = int(rig.port.written().size());
    rig.tick(); // the reply time-out
    QVERIFY(rig.loader.LoaderRetry());
    QVERIFY(!rig.loader.LoaderConnected());
    QCOMPARE(rig.loader.connectPanel().caption, QStringLiteral("No connection"));
    // Nothing is resent: the next frame is the connect poll.
    QCOMPARE(rig.port.written().size(), sent);
    QCOMPARE(command(rig.link.StagedRequest()), 129);
    rig.tick();
    QCOMPARE(command(rig.lastWritten()), 129);

    rig.boot.clearRecords();
    rig.silent = false;
    rig.tick();
    QVERIFY(rig.answer()); // the boot loader is back
    QVERIFY(rig.loader.LoaderConnected());
    QCOMPARE(rig.loader.currentRecord(), 0);
    // The reply has already staged the header of record 0: 1 for the device letter plus 1 for that
    // header.
    QCOMPARE(rig.loader.gauge().progress, 2);
    rig.runToEnd();
    QVERIFY(rig.loader.gauge().complete);
    QCOMPARE(rig.loader.gauge().progress, image.size());
    QVERIFY(sameRecords(rig.boot.records(), Rig::expected(image)));
    // Done: a later reconnect does not write the file again.
    QVERIFY(!rig.loader.LoaderRetry());
}

void TestFirmwareLoader::laterTimeoutsRetryInPlace() {
    Rig rig;
    const QByteArray image = FirmwareFileBuilder::typical('L', QStringLiteral("6.12"), 600);
    rig.startLoad(image);
    QVERIFY(rig.exchange()); // the poll's reply starts the load
    QCOMPARE(command(rig.link.StagedRequest()), 131);
    // The first time-out, on the first header: restart.
    rig.silent = true;
    // This tick writes the header and the next one is its time-out. It uses up the restart from
    // the first record, so that the losses further down are handled in place.
    rig.tick();
    rig.tick();
    QVERIFY(rig.loader.LoaderRetry());
    rig.silent = false;
    QVERIFY(rig.exchange());
    QVERIFY(rig.loader.LoaderConnected());

    for (int i = 0; i < 4; ++i)
        QVERIFY(rig.exchange());
    // A header lost now goes out again as it was.
    QCOMPARE(command(rig.link.StagedRequest()), 131);
    rig.silent = true;
    rig.tick();
    const QByteArray header = rig.lastWritten();
    rig.answer();
    rig.tick();
    QCOMPARE(rig.lastWritten(), header);
    QVERIFY(rig.loader.LoaderConnected());

    // A record lost: the same record again from its header, with new random bits.
    rig.silent = false;
    rig.tick(); // a further time-out sends it once more, and now it is answered
    QVERIFY(rig.answer());
    QCOMPARE(command(rig.link.StagedRequest()), 134);
    const int record = rig.loader.currentRecord();
    const int progress = rig.loader.gauge().progress;
    rig.silent = true;
    rig.tick();
    const QByteArray body = rig.lastWritten();
    QCOMPARE(command(body), 134);
    rig.loader.setRandomSource([] { return 40; });
    rig.tick();
    QCOMPARE(rig.loader.currentRecord(), record);
    // Progress goes back by the whole record and forward again by its header. For a record of 5
    // file bytes it falls by 4.
    QCOMPARE(rig.loader.gauge().progress,
             progress - rig.loader.image().records()[record].fileBytes() + 1);
    rig.silent = false;
    rig.tick();
    const QByteArray again = rig.lastWritten();
    QCOMPARE(command(again), 131);
    // The low 6 bits are the random part, now 40, and the kind sits in the 2 bits above. The next
    // byte still announces the size of the lost body frame, so the repeat begins with the header
    // of the same record.
    QCOMPARE(quint8(again[2]) & 0x3F, 40);
    QCOMPARE(quint8(again[3]), body.size());
    QVERIFY(rig.answer());
    rig.runToEnd();
    QVERIFY(rig.loader.gauge().complete);
    QCOMPARE(rig.loader.gauge().progress, image.size());
    // What arrived from the restart on is the whole file, the repeated record once.
    const auto want = Rig::expected(image);
    // While silent is set the simulator is not called, so the lost body was not stored and its
    // repeat adds no duplicate.
    QVERIFY(sameRecords(rig.boot.records().mid(rig.boot.records().size() - want.size()), want));
}

void TestFirmwareLoader::watchdogDropsTheTransferUntilTheBootLoaderAnswers() {
    Rig rig;
    const QByteArray image = FirmwareFileBuilder::typical('V', QStringLiteral("4.05"), 400);
    rig.boot.deviceLetter = 'V';
    rig.startLoad(image);
    for (int i = 0; i < 5; ++i)
        QVERIFY(rig.exchange());
    rig.silent = true;
    rig.tick();
    rig.answer();
    rig.tick(); // first time-out: connect poll, LoaderRetry
    // The watchdog is fired by hand. It closes the file and empties the gauge but does not cancel
    // the retry: the next answer opens the file again and sends it from the first record, with no
    // new press of Load.
    rig.link.Timer_ConnectTimer();
    QVERIFY(!rig.loader.FileOpen());
    QCOMPARE(rig.loader.gauge().progress, 0);
    QCOMPARE(command(rig.link.StagedRequest()), 129);

    rig.boot.clearRecords();
    rig.silent = false;
    QVERIFY(rig.exchange());
    QVERIFY(rig.loader.FileOpen());
    rig.runToEnd();
    QVERIFY(sameRecords(rig.boot.records(), Rig::expected(image)));
}

void TestFirmwareLoader::refusedFileSendsNothing() {
    Rig rig;
    // 605 admits 6.00 to 6.09, so the 6.12 file is refused as soon as it is chosen. No chosen file
    // is kept, which is why the Load press below saves nothing and the link goes on polling.
    rig.ecuVersion = 605;
    QSignalSpy refused(&rig.loader, &FirmwareLoader::fileRefused);
    rig.loader.FormShow();
    QVERIFY(rig.exchange());
    const QString path =
        rig.writeFile(FirmwareFileBuilder::typical('L', QStringLiteral("6.12"), 300));
    rig.loader.Button_Loader_BrowseChosen(path);
    QCOMPARE(refused.count(), 1);
    QVERIFY(refused.first().first().toString().contains(QStringLiteral("6.00 and up to 6.09")));
    QVERIFY(rig.loader.chosenFile().isEmpty());
    QVERIFY(!rig.loader.loadEnabled());
    QCOMPARE(rig.loader.fileVersion(), QStringLiteral("6.12")); // shown even when refused
    rig.loader.Button_Loader_LoadClick();
    QCOMPARE(rig.saves, 0);
    for (int i = 0; i < 3; ++i)
        QVERIFY(rig.exchange());
    for (const QByteArray &frame : rig.port.written())
        QCOMPARE(command(frame), 129);

    // A file changed on disk after it was accepted is checked again at Load.
    rig.ecuVersion = 615;
    rig.loader.Button_Loader_BrowseChosen(path);
    QVERIFY(rig.loader.loadEnabled());
    // 0xF3 announces 3 data bytes and a sum, but a single byte follows, so the image is cut short.
    // The repeated check comes before the configuration save, which is why saves stays at 0.
    rig.writeFile(QByteArray("L\xF3\x01"), QStringLiteral("fw_.hex"));
    rig.loader.Button_Loader_LoadClick();
    QCOMPARE(refused.count(), 2);
    QCOMPARE(rig.saves, 0);
    QCOMPARE(rig.loader.pending(), FirmwareLoader::Pending::None);
}

void TestFirmwareLoader::failedConfigurationSaveSendsNothing() {
    Rig rig;
    rig.saveOk = false;
    rig.loader.FormShow();
    QVERIFY(rig.exchange());
    rig.loader.Button_Loader_BrowseChosen(
        rig.writeFile(FirmwareFileBuilder::typical('L', QStringLiteral("6.12"), 300)));
    rig.loader.Button_Loader_LoadClick();
    // The save comes before the post and the transfer. Its failure clears the pending load but
    // keeps the chosen file, so Load stays enabled.
    QCOMPARE(rig.saves, 1);
    QVERIFY(rig.posted.isEmpty());
    QCOMPARE(rig.loader.pending(), FirmwareLoader::Pending::None);
    QVERIFY(!rig.loader.FileOpen());
    QVERIFY(rig.loader.loadEnabled()); // the user may try again
    for (int i = 0; i < 3; ++i)
        QVERIFY(rig.exchange());
    for (const QByteArray &frame : rig.port.written())
        QCOMPARE(command(frame), 129);
}

void TestFirmwareLoader::oldBootLoaderAsksForTheIgnition() {
    Rig rig;
    // The prompt needs two things together: a connected ECU and an old boot loader, here version
    // 4. With the same version and no connected ECU, browsing is enabled at the first answer, as
    // noPromptWithoutConnectedEcu() checks.
    rig.ecuConnected = true;
    rig.boot.bootVersion = 4;
    rig.loader.FormShow();
    QVERIFY(!rig.loader.FirstAnswerSeen());
    QVERIFY(!rig.loader.prompt().visible);
    QVERIFY(rig.exchange());
    QVERIFY(!rig.loader.browseEnabled());
    QVERIFY(rig.loader.prompt().visible);
    QVERIFY(rig.loader.prompt().underline);
    QCOMPARE(rig.loader.prompt().colour, FirmwareLoader::Red);
    QVERIFY(rig.loader.prompt().text.startsWith(QStringLiteral("Turn the ignition off")));
    QVERIFY(rig.loader.promptTimerActive());
    rig.loader.Timer_LoaderTimer();
    QCOMPARE(rig.loader.prompt().colour, FirmwareLoader::Green);
    rig.loader.Timer_LoaderTimer();
    QCOMPARE(rig.loader.prompt().colour, FirmwareLoader::Red);

    // Ignition off: the link is lost.
    rig.silent = true;
    rig.tick();
    rig.answer();
    rig.link.Timer_ConnectTimer();
    QVERIFY(!rig.loader.LoaderConnected());
    QVERIFY(rig.loader.prompt().visible);
    QCOMPARE(rig.loader.prompt().colour, FirmwareLoader::Blue);
    QVERIFY(!rig.loader.prompt().underline);
    QVERIFY(rig.loader.prompt().text.startsWith(QStringLiteral("Switch on the ignition")));
    QVERIFY(!rig.loader.promptTimerActive());

    // Ignition on: the boot loader answers again.
    rig.silent = false;
    // The boot version is still 4. The prompt goes and browsing is enabled because the link was
    // lost and regained, not because a newer boot loader answered.
    QVERIFY(rig.exchange());
    QVERIFY(!rig.loader.prompt().visible);
    QVERIFY(rig.loader.browseEnabled());
}

void TestFirmwareLoader::noPromptWithoutConnectedEcu() {
    Rig rig;
    rig.boot.bootVersion = 4;
    rig.loader.FormShow();
    QVERIFY(rig.exchange());
    QVERIFY(!rig.loader.prompt().visible);
    QVERIFY(rig.loader.browseEnabled());
    rig.silent = true;
    rig.tick();
    rig.answer();
    rig.link.Timer_ConnectTimer();
    QVERIFY(!rig.loader.prompt().visible);
}

void TestFirmwareLoader::exitWaitsForTheNextReply() {
    Rig rig;
    QSignalSpy window(&rig.loader, &FirmwareLoader::windowRequested);
    rig.loader.FormShow();
    QVERIFY(rig.exchange());
    // With a connection, Exit is noted as pending and carried out when the next reply arrives, so
    // loader mode is still on right after the click.
    rig.loader.Button_Loader_ExitClick();
    QVERIFY(rig.loader.LoaderMode());
    QCOMPARE(rig.loader.pending(), FirmwareLoader::Pending::Exit);
    QVERIFY(rig.exchange());
    QVERIFY(!rig.loader.LoaderMode());
    QCOMPARE(window.last().first().toBool(), false);
    // Back to the application: the connect script addresses the ECU.
    rig.tick();
    QCOMPARE(rig.lastWritten(), Frame::make(29, 33, bytes({33, 33})));

    // Not connected: Exit leaves at once.
    rig.loader.FormShow();
    rig.loader.Button_Loader_ExitClick();
    QVERIFY(!rig.loader.LoaderMode());
}

void TestFirmwareLoader::exitCompletesWhenTheBootLoaderFallsSilent() {
    Rig rig;
    rig.loader.FormShow();
    QVERIFY(rig.exchange());
    rig.silent = true;
    rig.tick();
    // The reply that would complete the exit does not come, so the watchdog has to complete it;
    // otherwise the loader would stay in its mode for as long as the silence lasts.
    rig.loader.Button_Loader_ExitClick();
    rig.link.Timer_ConnectTimer();
    QVERIFY(!rig.loader.LoaderMode());
}

void TestFirmwareLoader::exitDuringTransferStopsSending() {
    Rig rig;
    rig.startLoad(FirmwareFileBuilder::typical('L', QStringLiteral("6.12"), 600));
    // Four exchanges are the poll, one whole record and the header of a second one, whose body is
    // now staged. Exit must drop that body: one more exchange follows, yet the number of stored
    // records stays the same.
    for (int i = 0; i < 4; ++i)
        QVERIFY(rig.exchange());
    const int received = int(rig.boot.records().size());
    rig.loader.Button_Loader_ExitClick();
    QVERIFY(!rig.loader.FileOpen());
    QCOMPARE(rig.loader.gauge().progress, 0);
    QVERIFY(rig.exchange());
    QVERIFY(!rig.loader.LoaderMode());
    QCOMPARE(rig.boot.records().size(), received);
    for (int i = 0; i < 3; ++i)
        rig.tick();
    // mid() with size - 1 picks the last frame alone. Its first byte, 29, is the address used by
    // the connect script, where frames for the boot loader start with 253.
    for (const QByteArray &frame : rig.port.written().mid(rig.port.written().size() - 1))
        QCOMPARE(quint8(frame[0]), quint8(29));
}

QTEST_GUILESS_MAIN(TestFirmwareLoader)
#include "tst_firmwareloader.moc"
