#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "SimConsole.h"
#include "compare/CompareWindow.h"
#include "config/Catalogues.h"
#include "config/ConfigModel.h"
#include "config/ParamCodec.h"
#include "link/EcuConnection.h"
#include "session/CompareChannel.h"
#include "session/ConfigChannel.h"
#include "session/ConfigTransferStatus.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/Settings_Class.h"
#include "shell/TForm_KestroGAS.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

constexpr int ConfigurationPage = 1;
// Three values another workshop changed, each carried by a parameter of its own.
const QList<std::pair<QString, int>> Changed{
    {QStringLiteral("RPM_Sensitiv"), 70},
    {QStringLiteral("PG_RPM"), 73},
    {QStringLiteral("PG_PressInject"), 72},
};

// The real session and main window against a simulated 4-cylinder ECU with firmware 4.30,
// whose car number names the client file CAR1.cfg the program saved.
struct Program : AssembledProgram {
    Program() {
        EcuIdentity identity = EcuIdentity::forModel(4);
        identity.firmwareVersion = QStringLiteral("4.30");
        identity.firmwareDate = QStringLiteral("2022.03.14");
        ecu().setIdentity(identity);
        ecu().setCylinders(4);
        start();
    }
    QString clientFile() const {
        return QDir(session->settings().CFG_File_Path).filePath(QStringLiteral("CAR1.cfg"));
    }
    // The installer names the car and transmits: the ECU holds the car number, the folder
    // the client file.
    bool carSaved() {
        window->selectPage(ConfigurationPage);
        auto *edit = child<QLineEdit>("Edit_CFG_Car_Num");
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("CAR1"));
        child<QPushButton>("Button_CFG_Transmitt")->click();
        return QTest::qWaitFor(
            [this] {
                return QFile::exists(clientFile()) && ecu().carNumber().startsWith("CAR1") &&
                       !session->config().transferStatus().busy();
            },
            20000);
    }
    // Another workshop's edits on the ECU, through its console.
    void changeOnEcu() {
        Configuration_Class c = session->config().record();
        c.RPM_Sensitiv += 100;
        c.PG_RPM += 500;
        c.PG_PressInject += 100;
        Catalogues catalogues = session->config().catalogues();
        ParamCodec codec(c, catalogues);
        SimConsole console(ecu());
        for (const auto &[key, code] : Changed) {
            const ParamEntry e = codec.Build_Param(code);
            QCOMPARE(console.execute(QStringLiteral("param %1 %2 %3").arg(code).arg(e.a).arg(e.b)),
                     QStringLiteral("ok"));
        }
    }
    CompareWindow *compareWindow() const { return child<CompareWindow>("Form_Compare"); }
    QStringList differingKeys() const {
        QStringList keys;
        for (const ConfigDifference &d : compareWindow()->rows()) {
            if (d.state == ConfigDifference::State::Differs)
                keys << d.key;
        }
        keys.sort();
        return keys;
    }
    static QStringList changedKeys() {
        QStringList keys;
        for (const auto &[key, code] : Changed)
            keys << key;
        keys.sort();
        return keys;
    }
};

} // namespace

// The ECU against the program and against its client file, through the running program.
class TestCompareAssembled : public QObject {
    Q_OBJECT
private slots:
    void ecuChangesAreListedAndTakenOneByOne() {
        Program p;
        QVERIFY(p.connectedAndRead());
        QVERIFY(p.carSaved());
        p.changeOnEcu();

        // A fresh read lists exactly the three, and the program's data stays as it was.
        const Configuration_Class before = p.session->config().record();
        p.child<QPushButton>("Button_CFG_Compare")->click();
        CompareWindow *window = p.compareWindow();
        QVERIFY(window && window->isVisible());
        QSignalSpy read(&p.session->compare(), &CompareChannel::ecuReadFinished);
        window->findChild<QPushButton *>(QStringLiteral("Button_CMP_Read_Ecu"))->click();
        QVERIFY(read.wait(20000));
        QCOMPARE(read.first().first().toString(), QString());
        QVERIFY(p.session->config().record() == before);
        QCOMPARE(p.differingKeys(), Program::changedKeys());
        QCOMPARE(
            window->findChild<QTableWidget *>(QStringLiteral("TableWidget_CMP_Rows"))->rowCount(),
            3);

        // Take from the ECU for one: only that field changes in the program.
        const ConfigSnapshot program = p.session->compare().program();
        int pgRpm = -1;
        for (int i = 0; i < window->rows().size(); ++i) {
            if (window->rows().at(i).key == QLatin1String("PG_RPM"))
                pgRpm = i;
        }
        window->take({pgRpm}, false);
        const QList<ConfigDifference> changed =
            p.session->compare().compare(program, p.session->compare().program());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().key, QStringLiteral("PG_RPM"));
        QCOMPARE(p.session->config().record().PG_RPM, p.session->compare().ecu()->record.PG_RPM);
        QCOMPARE(window->rows().size(), 2);

        // Connecting again: the status line says the ECU differs from the client file.
        EcuConnection &connection = p.session->ecu().connection();
        QSignalSpy connected(&connection, &EcuConnection::connectedChanged);
        SimConsole console(p.ecu());
        console.execute(QStringLiteral("unplug"));
        QVERIFY(connected.wait(15000));
        auto *offer = p.child<QWidget>("Panel_Compare_Offer");
        QVERIFY(!offer->isVisible());
        console.execute(QStringLiteral("replug"));
        QTRY_VERIFY_WITH_TIMEOUT(offer->isVisible(), 20000);
        QVERIFY(
            p.child<QLabel>("Label_Compare_Offer")->text().contains(QStringLiteral("CAR1.cfg")));
        window->hide();
        p.child<QPushButton>("Button_Compare")->click();
        QVERIFY(window->isVisible());
        QCOMPARE(window->findChild<QComboBox *>(QStringLiteral("ComboBox_CMP_Left"))->currentText(),
                 QStringLiteral("CAR1.cfg"));
        QCOMPARE(p.differingKeys(), Program::changedKeys());
    }

    // A read cut by a pulled cable shows why in the window and leaves the program's data.
    void cutReadLeavesTheProgram() {
        Program p;
        QVERIFY(p.connectedAndRead());
        p.changeOnEcu();
        const Configuration_Class before = p.session->config().record();
        p.session->compare().openWindow(false);
        CompareWindow *window = p.compareWindow();
        QVERIFY(window);
        QSignalSpy read(&p.session->compare(), &CompareChannel::ecuReadFinished);
        QVERIFY(p.session->compare().readEcu());
        // Out with the cable as soon as the read is under way.
        QTRY_VERIFY(p.session->config().transferStatus().busy());
        p.ecu().setPlugged(false);
        QVERIFY(read.wait(20000));
        QVERIFY(!read.first().first().toString().isEmpty());
        QVERIFY(p.session->config().record() == before);
        QVERIFY(window->findChild<QLabel *>(QStringLiteral("Label_CMP_State"))
                    ->text()
                    .startsWith(QStringLiteral("The ECU could not be read")));
    }

    // A file that is no configuration is refused with the usual message and compared with
    // nothing.
    void badFileIsRefused() {
        Program p;
        QVERIFY(p.connectedAndRead());
        const QString bad = QDir(p.session->settings().CFG_File_Path).filePath("BAD.cfg");
        QDir().mkpath(p.session->settings().CFG_File_Path);
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no configuration here\r\n");
        f.close();
        p.session->compare().openWindow(false);
        CompareWindow *window = p.compareWindow();
        window->showSides(CompareWindow::fileSide(bad), CompareWindow::programSide());
        QVERIFY(window->rows().isEmpty());
        QVERIFY(window->findChild<QLabel *>(QStringLiteral("Label_CMP_State"))
                    ->text()
                    .startsWith(QStringLiteral("The configuration data is damaged")));
    }
};

QTEST_MAIN(TestCompareAssembled)
#include "tst_compare_assembled.moc"
