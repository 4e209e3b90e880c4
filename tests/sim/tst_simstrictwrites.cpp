#include "SimChannelRig.h"
#include "link/Command.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/Settings_Class.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int AnnounceCommand = 35;
constexpr int RpmSensitivityParam = 70;
constexpr int OperationWriteConfiguration = 2;
constexpr int OperationServiceAction = 22;
constexpr int OperationWriteParams2 = 30;

// The whole session against a simulated ECU that is not the default one: another firmware,
// six cylinders and correction tables of other sizes. The ack of the first frame with the
// command lostAck is lost on the way back.
struct Bench {
    explicit Bench(int lostAck)
        : sim(identity())
        , session(AppState(dir.path(), QStringLiteral("Demo"))) {
        session.load();
        SimChannelRig::attach(session.ecu(), sim, [this, lostAck](const QByteArray &frame) {
            frames.append(frame);
            if (frame.size() < 2)
                return;
            const bool hit = quint8(frame.at(1)) == lostAck;
            ReplyFaults::Settings faults;
            faults.dropEvery = hit && !ackDropped ? 1 : 0;
            ackDropped = ackDropped || hit;
            sim.faults().setSettings(faults);
        });
        session.config().setWindowState([] { return true; }, [] { return true; });
    }

    static EcuIdentity identity() {
        EcuIdentity id = EcuIdentity::forModel(6);
        id.firmwareVersion = QStringLiteral("6.27");
        id.axes[3] = 15;
        id.axes[6] = 20;
        id.axes[11] = 9;
        return id;
    }

    // Connected, and the connect script's reads are over: the program only polls.
    bool connectAndPoll() {
        session.ecu().start();
        return QTest::qWaitFor(
            [this] {
                const QList<int> sent = commands();
                return session.ecu().connection().EcuConnected() && sent.size() > 3 &&
                       sent.last(3) == QList<int>{49, 49, 49};
            },
            10000);
    }

    QList<int> commands() const {
        QList<int> out;
        for (const QByteArray &frame : frames)
            out.append(frame.size() >= 2 ? quint8(frame.at(1)) : -1);
        return out;
    }

    QTemporaryDir dir;
    EcuSimulator sim;
    QList<QByteArray> frames;
    bool ackDropped = false;
    KestroSession session;
};

} // namespace

class TestSimStrictWrites : public QObject {
    Q_OBJECT
private slots:
    void writesThroughTheSession_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("lostAck");
        QTest::newRow("parameters") << OperationWriteConfiguration << 59;
        QTest::newRow("car number") << OperationWriteConfiguration << 58;
        QTest::newRow("second block") << OperationWriteParams2 << 63;
        QTest::newRow("service action") << OperationServiceAction << 36;
    }

    // Every write the program sends meets the length the ECU checks; the one whose ack was
    // lost goes out again under the same announcement and is taken; and the program sees the
    // data-stored bit that follows.
    void writesThroughTheSession() {
        QFETCH(int, operation);
        QFETCH(int, lostAck);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("ignored")));
        Bench bench(lostAck);
        QVERIFY(bench.connectAndPoll());
        QSignalSpy messages(&bench.session.ecu().engine(), &ScriptEngine::messagePosted);
        ConfigChannel &config = bench.session.config();
        config.model().set(&Configuration_Class::RPM_Sensitiv, 1500);
        config.model().set(&Configuration_Class::Car_Num, QStringLiteral("AB12"));
        bench.session.settings().set(&Settings_Class::CFG_File_Name, QStringLiteral("CAR7.cfg"));
        bench.session.ecu().commands().ServiceFlags = Command::ClearErrorMemory;
        QVERIFY(!bench.session.ecu().engine().dataSaved2());
        const qsizetype before = bench.frames.size();
        bench.session.ecu().engine().setRequestedOperation(operation);

        QVERIFY(QTest::qWaitFor([&] { return bench.session.ecu().engine().dataSaved2(); }, 5000));
        const QList<int> commands = bench.commands().mid(before);
        const qsizetype sent = commands.indexOf(lostAck);
        QVERIFY(sent >= 0);
        QCOMPARE(commands.value(sent + 1), lostAck);
        QCOMPARE(bench.frames.at(before + sent + 1), bench.frames.at(before + sent));
        if (lostAck != 36) {
            QVERIFY(sent > 0);
            QCOMPARE(commands.at(sent - 1), AnnounceCommand);
        }
        QVERIFY(messages.isEmpty());

        if (lostAck == 58) // the write names the car after the file
            QCOMPARE(bench.sim.carNumber(), QByteArray("CAR7\xff\xff\xff\xff"));
        if (lostAck == 59) {
            const ParamEntry entry = config.transfer().codec().Build_Param(RpmSensitivityParam);
            QCOMPARE(bench.sim.parameter(RpmSensitivityParam),
                     QByteArray().append(char(entry.a)).append(char(entry.b)));
        }
    }
};

QTEST_GUILESS_MAIN(TestSimStrictWrites)
#include "tst_simstrictwrites.moc"
