/*
 * Takes the configuration through read, edit, write and second read against a simulated ECU, with
 * key presses as triggers and the request log as evidence. Before each read the model is given
 * values that differ from the ECU's, so a read that did nothing would be noticed. The edits go
 * through the spin boxes and are then taken from the record, which ties window, model and
 * transmitted data together.
 */
#include "PtyProgram.h"
#include "config/ConfigModel.h"
#include "session/ConfigChannel.h"
#include "session/KestroSession.h"
#include "shell/TForm_KestroGAS.h"

#include <QSpinBox>
#include <QTest>

namespace {

constexpr int WaitMs = PtyProgram::WaitMs;
constexpr int ReadParamsCommand = 53;
constexpr int WriteParamsCommand = 59;

// Every announcement after from carries the length of the bulk write that follows it.
bool everyWriteAnnouncedWithItsLength(const PtyProgram &p, qsizetype from) {
    // Looks at neighbouring pairs, so an announcement that is the last request logged has nothing
    // to be compared with and is passed over. A log without announcements gives true; the caller
    // therefore checks separately that its write was announced.
    for (qsizetype i = from; i + 1 < p.requests.size(); ++i) {
        if (quint8(p.requests.at(i).at(1)) != PtyProgram::AnnounceCommand)
            continue;
        // The announced number is compared with the size of the whole next request, command byte
        // included.
        if (announced(p.requests.at(i)) != p.requests.at(i + 1).size()) {
            qWarning() << "command" << quint8(p.requests.at(i + 1).at(1)) << "announced as"
                       << announced(p.requests.at(i)) << "is" << p.requests.at(i + 1).size();
            return false;
        }
    }
    return true;
}

// The three fields the test changes. Comparing just these keeps the rest of the configuration out
// of the result, and the defaulted operator compares them member by member.
struct Edited {
    int injectRange;
    int switchTime;
    int switchPressure;
    bool operator==(const Edited &) const = default;
};

Edited editedOf(const Configuration_Class &c) {
    return {c.Inject_Range, c.PG_Time, c.PG_PressInject};
}

} // namespace

// The configuration read from, edited on and written to a simulated ECU in another process
// through a pseudo-terminal, with the Configuration tab's keys.
class TestE2eConfiguration : public QObject {
    Q_OBJECT
private slots:
    void receiveEditAndTransmitOverThePort() {
        PtyProgram p;
        // The simulated model 6 is what the read must bring back as Inject_Num 6, in place of the
        // 4 set below.
        QVERIFY(p.start({"--model", "6", "--firmware", "6.30"}));
        ConfigChannel &config = p.session->config();
        // Something else in the program, so the read shows.
        config.model().edit([](Configuration_Class &c) {
            c.Inject_Num = 4;
            c.Inject_Range = 1;
        });
        p.window->setFocus();
        p.press(Qt::Key_F2);
        qsizetype from = p.requests.size();
        p.press(Qt::Key_R);
        // Both conditions are polled together: the read command must have gone out and polling
        // must have resumed before the record is examined.
        QVERIFY(QTest::qWaitFor(
            [&] { return p.commands(from).contains(ReadParamsCommand) && p.pollingAfter(from); },
            WaitMs));
        QCOMPARE(config.record().Inject_Num, 6);
        QCOMPARE(p.child<QSpinBox>("UpDown_CFG_Inject_Num")->value(), 6);
        // The model was set to 1 before the read, so a larger value can only have come from the
        // ECU.
        QVERIFY(config.record().Inject_Range > 1);

        auto *range = p.child<QSpinBox>("UpDown_CFG_Inject_Range");
        auto *time = p.child<QSpinBox>("UpDown_CFG_PG_Time");
        auto *pressure = p.child<QSpinBox>("UpDown_CFG_PG_PressInject");
        QVERIFY(range && time && pressure);
        // Steps relative to the values just read, so the edit differs from what the ECU holds; a
        // spin box limits the sum to its own range.
        range->setValue(range->value() + 2);
        time->setValue(time->value() + 5);
        pressure->setValue(pressure->value() + 50);
        // Taken from the record and not from the spin boxes, so it holds what the edits really
        // left in the model.
        const Edited edited = editedOf(config.record());
        QVERIFY(edited != Edited{});

        p.window->setFocus();
        from = p.requests.size();
        p.press(Qt::Key_T);
        QVERIFY(QTest::qWaitFor(
            [&] { return p.commands(from).contains(WriteParamsCommand) && p.pollingAfter(from); },
            WaitMs));
        // Finds the parameter write together with the request announcing it; the check after it
        // then covers every announcement logged since the key press.
        const auto [announce, write] = p.writeAfter(from, WriteParamsCommand);
        QCOMPARE(int(quint8(announce.at(1))), PtyProgram::AnnounceCommand);
        QVERIFY(everyWriteAnnouncedWithItsLength(p, from));

        // What the ECU stored comes back with the next read.
        config.model().edit([](Configuration_Class &c) {
            c.Inject_Range = 1;
            c.PG_Time = 1;
            c.PG_PressInject = 100;
        });
        p.window->setFocus();
        from = p.requests.size();
        p.press(Qt::Key_R);
        QVERIFY(QTest::qWaitFor(
            [&] { return p.commands(from).contains(ReadParamsCommand) && p.pollingAfter(from); },
            WaitMs));
        // The model held 1, 1 and 100 just before this read, so equality means the ECU kept the
        // edited values and returned them.
        QCOMPARE(editedOf(config.record()), edited);
    }
};

QTEST_MAIN(TestE2eConfiguration)
#include "tst_e2e_configuration.moc"
