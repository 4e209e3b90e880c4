#include "SimChannelRig.h"
#include "scope/OscFileReader.h"
#include "config/Configuration_Class.h"
#include "session/AppState.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/ScopeChannel.h"
#include "settings/Settings_Class.h"

#include <QTemporaryDir>
#include <QTest>

// The oscilloscope of the assembled session against a six-cylinder simulated ECU: what is
// recorded is what the program received.
class TestScopeSession : public QObject {
    Q_OBJECT
private slots:
    void recordsTheLiveDataItReceives();
};

void TestScopeSession::recordsTheLiveDataItReceives() {
    QTemporaryDir dir;
    EcuSimulator sim;
    sim.setParameter(101, quint8(sim.parameter(101).at(0)), 6);
    KestroSession session(AppState(dir.path(), "KestroGAS"));
    session.load();
    EcuChannel &ecu = session.ecu();
    SimChannelRig::attach(
        ecu, sim, [](const QByteArray &) {}, 2000);
    ecu.start();
    QVERIFY(QTest::qWaitFor([&] { return ecu.connection().EcuConnected(); }, 5000));
    ecu.link().setReplyDelay(1);

    // What the decoder handed on, reply by reply, while Start and Record are down.
    OscilloscopeModel &scope = session.scope().model();
    QList<TraceSample> received;
    const LiveDataDecoder &decoder = ecu.connection().liveData();
    connect(&decoder, &LiveDataDecoder::decoded, this, [&] {
        if (scope.recording())
            received.append(TraceSample::fromLiveData(decoder.data()));
    });
    const auto replies = [&](int count) {
        return QTest::qWaitFor(
            [&] {
                sim.advance(50);
                return received.size() >= count;
            },
            10000);
    };

    // Start is available once the configuration was read and the ECU controls are on.
    QVERIFY(QTest::qWaitFor(
        [&] {
            sim.advance(50);
            return scope.startEnabled();
        },
        10000));
    QCOMPARE(session.config().record().Inject_Num, 6);

    const QString path = dir.filePath("Oscilloscope/drive.osc");
    QVERIFY(QDir(dir.path()).mkpath("Oscilloscope"));
    scope.setRecord(true);
    scope.recordFileChosen(path);
    scope.setStart(true);
    QVERIFY(replies(25));
    scope.setStart(false);
    const int first = int(received.size());
    QVERIFY(first >= 25);
    QVERIFY(std::any_of(received.begin(), received.end(), [](const TraceSample &s) {
        return s.values[TraceSample::Rpm] > 0 && s.values[TraceSample::Petrol] > 0;
    }));
    OscFileReader reader;
    QVERIFY(reader.open(path));
    QCOMPARE(reader.sampleCount(), first);
    QCOMPARE(reader.read(0, first), received);
    // The live window showed the same samples.
    QCOMPARE(scope.window().samples(0), received.mid(received.size() - scope.window().count() - 1));

    // Start again appends to the same file.
    scope.setStart(true);
    QVERIFY(replies(first + 10));
    scope.setRecord(false);
    QVERIFY(reader.open(path));
    QCOMPARE(reader.sampleCount(), received.size());
    QCOMPARE(reader.read(0, received.size()), received);
    // The chosen file is remembered in the settings file.
    QCOMPARE(session.settings().OSC_File_Name, QString("drive.osc"));
    QVERIFY(QFile(session.app().settingsFilePath()).exists());
}

QTEST_MAIN(TestScopeSession)
#include "tst_scopesession.moc"
