/*
 * Drives the program's window against a simulated ECU and checks both what goes over the line and
 * what comes back. Each test edits values with keys or the mouse, keeps the edited result, sends
 * it, overwrites the program's own copy and then reads from the ECU, so the final comparison can
 * succeed only through a real round trip. The request log p.requests grows throughout a test, so
 * each exchange notes its size in from before the trigger and looks only at what was logged later.
 */
#include "PtyProgram.h"
#include "calibration/CorrectionTablesPanel.h"
#include "session/CalibrationChannel.h"
#include "session/KestroSession.h"
#include "shell/TForm_KestroGAS.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

constexpr int WaitMs = PtyProgram::WaitMs;
constexpr int AnnounceCommand = PtyProgram::AnnounceCommand;
constexpr int ReadMapCommand = PtyProgram::ReadMapCommand;
constexpr int ReadCorrectionCommand = 55;
constexpr int WriteMapCommand = 60;
constexpr int WriteCorrectionCommand = 61;

using Kind = CorrectionTable::Kind;

} // namespace

// The calibration map and the correction tables written to and read back from the simulated
// ECU through a pseudo-terminal, with the keys and buttons of the program's window.
class TestE2eCalibration : public QObject {
    Q_OBJECT
private slots:
    void mapWithTheCalibrationKeys() {
        PtyProgram p;
        QVERIFY(p.start());
        CalibrationChannel &calibration = p.session->calibration();
        p.window->setFocus();
        p.press(Qt::Key_F3);
        QCOMPARE(p.window->currentPage(), 2);
        p.press(Qt::Key_4);
        for (int i = 0; i < 3; ++i)
            p.press(Qt::Key_Up);
        p.press(Qt::Key_Right);
        p.press(Qt::Key_Escape);
        // The expected map is the defaults with two entries at index 4 replaced, so the key
        // sequence above must end on that one point and leave its neighbours as they were.
        CalibrationMap edited = CalibrationMap::defaults();
        edited.Petrol_Point[4] = 9050;
        edited.Factor_Point[4] = 10300;
        QCOMPARE(calibration.map().map(), edited);

        // Taken before the key press, so that the write counts as new and the polling seen earlier
        // does not.
        qsizetype from = p.requests.size();
        p.press(Qt::Key_T);
        // The first wait sees the write go out, the second sees polling resume after it; only then
        // is the log taken apart, with the exchange complete.
        QVERIFY(
            QTest::qWaitFor([&] { return p.commands(from).contains(WriteMapCommand); }, WaitMs));
        QVERIFY(QTest::qWaitFor([&] { return p.pollingAfter(from); }, WaitMs));
        // The announcement and the bulk frame are separate requests. Byte 1 of a request is its
        // command, read through quint8 because a plain char may be signed. The announced 57 must
        // equal the size of the whole frame that follows.
        const auto [announce, frame] = p.writeAfter(from, WriteMapCommand);
        QCOMPARE(int(quint8(announce.at(1))), AnnounceCommand);
        QCOMPARE(announced(announce), 57);
        QCOMPARE(frame.size(), 57);

        // R replaces the program's copy with what the ECU now holds: the edited map.
        calibration.map().CLB_Set_Default();
        from = p.requests.size();
        p.press(Qt::Key_R);
        QVERIFY(QTest::qWaitFor([&] { return p.commands(from).contains(ReadMapCommand); }, WaitMs));
        QVERIFY(QTest::qWaitFor([&] { return p.pollingAfter(from); }, WaitMs));
        QCOMPARE(calibration.map().map(), edited);
    }

    void tablesFromTheirConfigurationSection() {
        PtyProgram p;
        QVERIFY(p.start());
        CorrectionTables &tables = p.session->calibration().tables();
        p.window->setFocus();
        p.press(Qt::Key_F2);
        auto *panel = p.window->findChild<CorrectionTablesPanel *>();
        QVERIFY(panel);
        panel->showSection(CorrectionTablesPanel::FirstSection + 1); // OffSet_Gas
        QTableView *grid = panel->grid(Kind::OffSet_Gas);
        // A reference into the session's tables, so the later reset and the later read both show
        // through it.
        CorrectionTable &offsets = tables.table(Kind::OffSet_Gas);
        // visualRect() answers in viewport coordinates, which is why the click goes to the
        // viewport and not to the grid itself.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(offsets.index(3, 4)).center());
        auto *editor = p.window->findChild<QLineEdit *>(QStringLiteral("Edit_CFG_Factors"));
        // Selecting the old text first makes the typed digits replace it instead of being added to
        // it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("1.23"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Cells hold whole hundredths: the typed 1.23 is stored as 123.
        QCOMPARE(offsets.value(3, 4), 123);
        const QVector<int> edited = offsets.values();

        qsizetype from = p.requests.size();
        p.click("Button_CFG_Transmitt");
        QVERIFY(QTest::qWaitFor([&] { return p.commands(from).contains(WriteCorrectionCommand); },
                                WaitMs));
        QVERIFY(QTest::qWaitFor([&] { return p.pollingAfter(from); }, WaitMs));
        const auto [announce, frame] = p.writeAfter(from, WriteCorrectionCommand);
        QCOMPARE(int(quint8(announce.at(1))), AnnounceCommand);
        // The expected length comes from the tables themselves, and both the announcement and the
        // frame must agree with it.
        QCOMPARE(announced(announce), tables.frameLength());
        QCOMPARE(frame.size(), tables.frameLength());

        tables.setFactoryAll();
        // Guards the last comparison: if the factory values equalled the edited ones, it would
        // pass even when the read changed nothing.
        QVERIFY(offsets.values() != edited);
        from = p.requests.size();
        p.click("Button_CFG_Receiv");
        QVERIFY(QTest::qWaitFor([&] { return p.commands(from).contains(ReadCorrectionCommand); },
                                WaitMs));
        QVERIFY(QTest::qWaitFor([&] { return p.pollingAfter(from); }, WaitMs));
        QCOMPARE(offsets.values(), edited);
    }
};

QTEST_MAIN(TestE2eCalibration)
#include "tst_e2e_calibration.moc"
