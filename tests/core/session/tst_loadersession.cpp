/*
 * Takes a complete headless session through a firmware update on a simulated ECU and its boot
 * loader. The usual path is to connect, open the loader, choose the file, load it, then leave and
 * reconnect; the other cases break that path with lost replies, a pulled adapter or a full disk.
 * Two records of the traffic back the checks: the loader frames seen on the line and the records
 * the boot loader accepted. The configuration has to be saved before the first firmware record is
 * sent, and several checks depend on that order.
 */
#include "FileSizeLimit.h"
#include "FirmwareFileBuilder.h"
#include "SimChannelRig.h"

#include "config/ConfigHistory.h"
#include "config/Key_Store.h"
#include "link/FirmwareLoader.h"
#include "link/ScriptCodes.h"
#include "session/ConfigFileService.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/MessagePoster.h"
#include "settings/Settings_Class.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Upper limit in milliseconds for a single wait; the waits end as soon as their condition holds.
constexpr int Wait = 15000;
const QString EcuVersion = QStringLiteral("6.15");
const QString FileVersion = QStringLiteral("6.17");

// The whole headless session against the simulated ECU with firmware 6.15 and an "L" boot
// loader, and a firmware file of 6.17 in the HEX folder.
struct LoaderBench {
    LoaderBench()
        : sim(SimChannelRig::identityFor(EcuVersion))
        , session(AppState(dir.path(), QStringLiteral("Demo"))) {
        session.load();
        // Keeps frames that start with 253, the ones used while the loader is talking, and leaves
        // normal ECU commands out. The size check comes first because the tests later read the
        // second byte of the kept frames.
        SimChannelRig::attach(session.ecu(), sim, [this](const QByteArray &frame) {
            if (frame.size() > 1 && quint8(frame[0]) == 253)
                loaderFrames << frame;
        });
        // The simulated boot loader and the generated file carry the same device letter, so the
        // file belongs to this device.
        sim.bootLoader().deviceLetter = 'L';
        sim.bootLoader().bootVersion = 12;
        image = FirmwareFileBuilder::typical('L', FileVersion, 3000, 9);
        QDir(dir.path()).mkpath(QStringLiteral("HEX"));
        firmwarePath = QDir(dir.path()).filePath(QStringLiteral("HEX/fw_.hex"));
        QFile out(firmwarePath);
        out.open(QIODevice::WriteOnly);
        out.write(image);
    }

    FirmwareLoader &loader() { return session.loader(); }
    EcuConnection &connection() { return session.ecu().connection(); }

    bool connect() {
        session.ecu().start();
        return QTest::qWaitFor([this] { return connection().EcuConnected(); }, Wait);
    }

    // Opened from the connected ECU: it is switched to petrol and polled first.
    bool openLoader() {
        // Entering loader mode and reaching the boot loader are separate steps, so both are
        // awaited before a test goes on.
        loader().open();
        return QTest::qWaitFor(
            [this] { return loader().LoaderMode() && loader().LoaderConnected(); }, Wait);
    }

    // Parses the image again and lists the records as the boot loader should get them. A scrambled
    // record travels with its check value as one extra byte at the end of the body; other kinds
    // are sent as they stand.
    QList<SimBootLoader::Record> expected() const {
        QList<SimBootLoader::Record> out;
        const FirmwareFile file = FirmwareFile::parse(image);
        for (const FirmwareFile::Record &r : file.records()) {
            QByteArray body = r.data;
            if (r.kind == FirmwareFile::Scrambled)
                body.append(char(r.check));
            out.append({quint8(r.kind), body});
        }
        return out;
    }

    // Count, order, kind and body must all match, so a lost, repeated or reordered record makes
    // this false.
    bool receivedExactly() {
        const auto want = expected();
        const auto &got = sim.bootLoader().records();
        if (got.size() != want.size())
            return false;
        for (int i = 0; i < got.size(); ++i) {
            if (got[i].kind != want[i].kind || got[i].body != want[i].body)
                return false;
        }
        return true;
    }

    // The folder is declared before the session because the session's constructor takes its path.
    // The simulator also precedes the session that is attached to it.
    QTemporaryDir dir;
    EcuSimulator sim;
    KestroSession session;
    QByteArray image;
    QString firmwarePath;
    QList<QByteArray> loaderFrames;
};

} // namespace

class TestLoaderSession : public QObject {
    Q_OBJECT
private slots:
    void flashesTheFileAndReconnectsWithTheNewVersion();
    void ignitionOffMidTransferRestartsFromTheFirstRecord();
    void unpluggedAdapterLeavesTheLoader();
    void fullDiskStopsTheLoadAndKeepsTheOldCopy();
};

void TestLoaderSession::flashesTheFileAndReconnectsWithTheNewVersion() {
    LoaderBench bench;
    // The session must have taken over the action that shows the loader; otherwise the engine
    // would still list it as unhandled.
    QVERIFY(!bench.session.ecu().engine().unhandledCodes().contains(ScriptAction::ShowLoader));
    QVERIFY(bench.connect());
    QCOMPARE(bench.connection().identification().versionCode(), 615);
    QVERIFY(bench.openLoader());
    // The main window is disabled while the loader owns the link.
    QVERIFY(!bench.connection().mainWindowEnabled());
    // The normal connection counts as down although the boot loader answers: while the loader is
    // open, its own LoaderConnected() tells the state of the line.
    QVERIFY(!bench.connection().EcuConnected());
    QVERIFY(bench.loader().checkVersion());
    // Boot version 12 is shown with two decimals, as 0.12.
    QCOMPARE(bench.loader().connectPanel().caption, QStringLiteral("Connection, version : 0.12"));

    bench.loader().Button_Loader_BrowseChosen(bench.firmwarePath);
    QVERIFY(bench.loader().loadEnabled());
    QCOMPARE(bench.loader().fileVersion(), FileVersion);
    // Without this check the loop below would also pass on an empty list and prove nothing.
    QVERIFY(bench.loaderFrames.size() > 0);
    for (const QByteArray &frame : bench.loaderFrames)
        QCOMPARE(quint8(frame[1]), quint8(129)); // nothing but the connect poll before Load

    const QString tempCfg =
        QDir(bench.session.settings().CFG_File_Path).filePath(QStringLiteral("Temp.cfg"));
    QSignalSpy done(&bench.loader(), &FirmwareLoader::transferCompleted);
    // No event loop runs between this click and the checks below, so the saved file must be the
    // work of the click itself.
    bench.loader().Button_Loader_LoadClick();
    // The configuration is on disk before the first record goes out.
    QVERIFY(QFile::exists(tempCfg));
    QVERIFY(bench.sim.bootLoader().records().isEmpty());
    Key_Store store;
    QVERIFY(store.Store_Open(tempCfg));
    // The saved configuration carries 6.15, the version running in the ECU, and not the 6.17 of
    // the chosen file.
    QCOMPARE(store.Store_Find(QStringLiteral("Program_Version"))->value, EcuVersion);
    QVERIFY(!store.Store_Find(QStringLiteral("OBD_Gas_Pulse")));
    // The name of the history copy depends on the time, so the path is built with the clock of the
    // session's own file service.
    QVERIFY(QFile::exists(ConfigHistory::copyPath(bench.session.settings().CFG_File_Path,
                                                  QStringLiteral("Temp.cfg"),
                                                  bench.session.configFiles().file().now())));

    QVERIFY(done.wait(Wait));
    // Progress is counted in bytes of the file, so a complete transfer ends exactly at the image
    // size.
    QCOMPARE(bench.loader().gauge().progress, int(bench.image.size()));
    QVERIFY(bench.receivedExactly());
    QCOMPARE(bench.sim.bootLoader().refusedRecords(), 0);

    bench.loader().Button_Loader_ExitClick();
    QVERIFY(QTest::qWaitFor([&] { return !bench.loader().LoaderMode(); }, Wait));
    QVERIFY(QTest::qWaitFor([&] { return bench.connection().EcuConnected(); }, Wait));
    // The new code 617 comes from a fresh identification, which shows that the ECU restarted with
    // the loaded firmware.
    QCOMPARE(bench.connection().identification().versionCode(), 617);
    QVERIFY(bench.connection().mainWindowEnabled());
}

void TestLoaderSession::ignitionOffMidTransferRestartsFromTheFirstRecord() {
    LoaderBench bench;
    QVERIFY(bench.connect());
    QVERIFY(bench.openLoader());
    bench.loader().Button_Loader_BrowseChosen(bench.firmwarePath);
    bench.loader().Button_Loader_LoadClick();
    const int half = int(bench.image.size()) / 2;
    // Stopping at half the image guarantees that some records have arrived and others are still to
    // come.
    QVERIFY(QTest::qWaitFor([&] { return bench.loader().gauge().progress >= half; }, Wait));

    // The ECU falls silent: every reply is lost.
    ReplyFaults::Settings silent;
    silent.dropEvery = 1;
    bench.sim.faults().setSettings(silent);
    QVERIFY(QTest::qWaitFor([&] { return !bench.loader().LoaderConnected(); }, Wait));
    // A silent ECU does not end the session: the loader stays in its mode and keeps trying, unlike
    // after a pulled adapter.
    QVERIFY(bench.loader().LoaderRetry());
    QCOMPARE(bench.loader().connectPanel().caption, QStringLiteral("No connection"));
    QVERIFY(bench.loader().LoaderMode());
    // Forgets what arrived before the silence. If the transfer resumed in the middle, the early
    // records would now be missing and receivedExactly() would fail.
    bench.sim.bootLoader().clearRecords();

    bench.sim.faults().setSettings({});
    // The spy comes after the faults are lifted, but no events are processed in between, so the
    // completion cannot be missed. Load is not clicked again; the loader restarts the transfer
    // itself.
    QSignalSpy done(&bench.loader(), &FirmwareLoader::transferCompleted);
    QVERIFY(done.wait(Wait));
    QVERIFY(bench.receivedExactly());
    QCOMPARE(bench.loader().gauge().progress, int(bench.image.size()));
}

void TestLoaderSession::unpluggedAdapterLeavesTheLoader() {
    LoaderBench bench;
    QVERIFY(bench.connect());
    QVERIFY(bench.openLoader());
    bench.loader().Button_Loader_BrowseChosen(bench.firmwarePath);
    bench.loader().Button_Loader_LoadClick();
    // Some progress is needed first, so that the adapter is pulled during the transfer and not
    // before it.
    QVERIFY(QTest::qWaitFor([&] { return bench.loader().gauge().progress > 100; }, Wait));
    // Created after the loader was opened, so its last entry is the request made on leaving, with
    // false to close the window.
    QSignalSpy window(&bench.loader(), &FirmwareLoader::windowRequested);
    bench.sim.setPlugged(false);
    QVERIFY(QTest::qWaitFor([&] { return !bench.loader().LoaderMode(); }, Wait));
    QCOMPARE(window.last().first().toBool(), false);
    QVERIFY(bench.connection().mainWindowEnabled());
    bench.sim.setPlugged(true);
    QVERIFY(QTest::qWaitFor([&] { return bench.connection().EcuConnected(); }, Wait));
}

void TestLoaderSession::fullDiskStopsTheLoadAndKeepsTheOldCopy() {
    LoaderBench bench;
    const QString folder = bench.session.settings().CFG_File_Path;
    QDir().mkpath(folder);
    const QString tempCfg = QDir(folder).filePath(QStringLiteral("Temp.cfg"));
    QFile old(tempCfg);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // A recognisable old copy, which must survive byte for byte when the new one cannot be
    // written.
    old.write("Program_Version              OLD\r\n");
    old.close();
    QVERIFY(bench.connect());
    QVERIFY(bench.openLoader());
    bench.loader().Button_Loader_BrowseChosen(bench.firmwarePath);
    {
        // The limit lasts until the end of this block, so it covers the click and its save but not
        // the later reads or the second Load.
        FileSizeLimit full;
        bench.loader().Button_Loader_LoadClick();
    }
    QCOMPARE(bench.loader().pending(), FirmwareLoader::Pending::None);
    QVERIFY(bench.session.messages().hasPending());
    QFile kept(tempCfg);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("Program_Version              OLD\r\n"));
    // More than three further frames give a wrongly started transfer time to show itself. The loop
    // then confirms that the line carried nothing but the connect poll.
    const qsizetype polls = bench.loaderFrames.size();
    QVERIFY(QTest::qWaitFor([&] { return bench.loaderFrames.size() > polls + 3; }, Wait));
    for (const QByteArray &frame : bench.loaderFrames)
        QCOMPARE(quint8(frame[1]), quint8(129));

    // With room on the disk the same Load goes ahead.
    QSignalSpy done(&bench.loader(), &FirmwareLoader::transferCompleted);
    bench.loader().Button_Loader_LoadClick();
    QVERIFY(done.wait(Wait));
    QVERIFY(bench.receivedExactly());
}

QTEST_GUILESS_MAIN(TestLoaderSession)
#include "tst_loadersession.moc"
