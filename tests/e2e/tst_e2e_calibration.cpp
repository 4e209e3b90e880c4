#include "TestPaths.h"
#include "calibration/CorrectionTablesPanel.h"
#include "session/CalibrationChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/MainWindowWiring.h"
#include "shell/TForm_KestroGAS.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int WaitMs = 20000;
constexpr int AnnounceCommand = 35;
constexpr int LiveCommand = 49;
constexpr int ReadMapCommand = 54;
constexpr int ReadCorrectionCommand = 55;
constexpr int WriteMapCommand = 60;
constexpr int WriteCorrectionCommand = 61;

using Kind = CorrectionTable::Kind;

// The program's window in this process; kestro-ecusim (an 8-cylinder ECU with firmware 6.27)
// in another, reached over a pseudo-terminal as over a serial cable.
struct PtyProgram {
    QTemporaryDir dir;
    QProcess sim;
    std::unique_ptr<KestroSession> session;
    std::unique_ptr<TForm_KestroGAS> window;
    // Every request the ECU answered, in order.
    QList<QByteArray> requests;

    bool start() {
        const QString link = dir.filePath(QStringLiteral("ecu"));
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start(TestPaths::binaryDir() + QStringLiteral("/src/kestro-ecusim"),
                  {"--fast", "--model", "8", "--firmware", "6.27", "--link", link});
        if (!sim.waitForStarted(WaitMs) ||
            !QTest::qWaitFor([&] { return QFileInfo(link).isSymLink(); }, WaitMs))
            return false;
        QFile ini(dir.filePath(QStringLiteral("Demo.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write("Port_Name " + QFile::encodeName(link) + "\r\nSearch_Port False\r\n" +
                  "Full_Screen False\r\n");
        ini.close();
        session = std::make_unique<KestroSession>(AppState(dir.path(), QStringLiteral("Demo")));
        session->load();
        window = std::make_unique<TForm_KestroGAS>(*session);
        new MainWindowWiring(*session, *window);
        EcuLink &link_ = session->ecu().link();
        QObject::connect(&link_, &EcuLink::goodReply, window.get(), [this, &link_](int address) {
            if (address == 29)
                requests.append(link_.ActiveRequest());
        });
        window->startUp();
        window->show();
        auto *transmit = window->findChild<QPushButton *>(QStringLiteral("Button_CLB_Transmitt"));
        return QTest::qWaitFor(
            [&] {
                return transmit->isEnabled() && commands().contains(ReadMapCommand) &&
                       pollingAfter(0);
            },
            WaitMs);
    }
    ~PtyProgram() {
        window.reset();
        session.reset();
        sim.terminate();
        sim.waitForFinished(3000);
    }

    QList<int> commands(qsizetype from = 0) const {
        QList<int> codes;
        for (const QByteArray &r : requests.mid(from))
            codes << quint8(r.at(1));
        return codes;
    }
    bool pollingAfter(qsizetype from) const {
        const QList<int> codes = commands(from);
        return codes.size() >= 2 && codes.last() == LiveCommand &&
               codes.at(codes.size() - 2) == LiveCommand;
    }
    // The request with this command after from, and the announcement just before it.
    std::pair<QByteArray, QByteArray> writeAfter(qsizetype from, int command) const {
        const qsizetype at = commands(from).indexOf(command);
        if (at < 1)
            return {};
        return {requests.at(from + at - 1), requests.at(from + at)};
    }
    void press(int key) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), Qt::Key(key));
    }
    void click(const char *button) {
        window->findChild<QPushButton *>(QLatin1String(button))->click();
    }
};

int announced(const QByteArray &announce) {
    return quint8(announce.at(2)) << 8 | quint8(announce.at(3));
}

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
        CalibrationMap edited = CalibrationMap::defaults();
        edited.Petrol_Point[4] = 9050;
        edited.Factor_Point[4] = 10300;
        QCOMPARE(calibration.map().map(), edited);

        qsizetype from = p.requests.size();
        p.press(Qt::Key_T);
        QVERIFY(
            QTest::qWaitFor([&] { return p.commands(from).contains(WriteMapCommand); }, WaitMs));
        QVERIFY(QTest::qWaitFor([&] { return p.pollingAfter(from); }, WaitMs));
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
        CorrectionTable &offsets = tables.table(Kind::OffSet_Gas);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(offsets.index(3, 4)).center());
        auto *editor = p.window->findChild<QLineEdit *>(QStringLiteral("Edit_CFG_Factors"));
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("1.23"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(offsets.value(3, 4), 123);
        const QVector<int> edited = offsets.values();

        qsizetype from = p.requests.size();
        p.click("Button_CFG_Transmitt");
        QVERIFY(QTest::qWaitFor([&] { return p.commands(from).contains(WriteCorrectionCommand); },
                                WaitMs));
        QVERIFY(QTest::qWaitFor([&] { return p.pollingAfter(from); }, WaitMs));
        const auto [announce, frame] = p.writeAfter(from, WriteCorrectionCommand);
        QCOMPARE(int(quint8(announce.at(1))), AnnounceCommand);
        QCOMPARE(announced(announce), tables.frameLength());
        QCOMPARE(frame.size(), tables.frameLength());

        tables.setFactoryAll();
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
