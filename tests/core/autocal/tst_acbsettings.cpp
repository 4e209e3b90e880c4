/*
 * Checks how AcbSettings chooses, limits, saves and reloads the script and the steps of a run.
 * Each test works on a settings object over an ini file in its own temporary directory, and
 * AcbSettings changes that object through a reference. Step numbers passed to setStep() count from
 * 1, while the stored array counts from 0.
 */
#include "autocal/AcbSettings.h"
#include "settings/Settings_Class.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The directory is deleted together with this object, so it has to be declared before the settings
// that use it and outlive them.
struct Files {
    QTemporaryDir dir;
    QString ini() const { return dir.filePath(QStringLiteral("Demo.ini")); }
    std::unique_ptr<Settings_Class> settings() const {
        return std::make_unique<Settings_Class>(ini(), dir.path(), QStringLiteral("Demo"));
    }
    // A failed QVERIFY here returns only from this helper. The calling test goes on, though it is
    // already marked as failed.
    void write(const QByteArray &text) const {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

} // namespace

class TestAcbSettings : public QObject {
    Q_OBJECT
private slots:
    // The catalogue's rows per cylinder count, as a run takes them.
    void catalogueRows_data() {
        QTest::addColumn<int>("cylinders");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("lastPauseMs");
        QTest::addColumn<int>("lastCompar");
        QTest::newRow("1 uses the 2-cylinder row") << 1 << "1" << 5000 << 100;
        QTest::newRow("2") << 2 << "1+2" << 10000 << 50;
        QTest::newRow("4") << 4 << "1+2+3+4" << 10000 << 50;
        QTest::newRow("6") << 6 << "14+25+36" << 5000 << 50;
        QTest::newRow("8") << 8 << "15+26+37+48" << 5000 << 50;
    }
    void catalogueRows() {
        QFETCH(int, cylinders);
        QFETCH(QString, script);
        QFETCH(int, lastPauseMs);
        QFETCH(int, lastCompar);
        Files files;
        auto settings = files.settings();
        AcbSettings acb(*settings);
        acb.setCylinders(cylinders);
        const AutoCalibration::Setup setup = acb.setup();
        QCOMPARE(setup.script, script);
        // The number of groups in the script gives the last step in use: "14+25+36" has three, so
        // index 2 is checked.
        const int steps = int(InjectOnScript::steps(script).size());
        QCOMPARE(setup.steps[steps - 1].pauseMs, lastPauseMs);
        QCOMPARE(setup.comparUs[steps - 1], lastCompar);
        QCOMPARE(setup.steps[0].pauseMs, cylinders <= 2 ? 5000 : 2000);
        QCOMPARE(setup.cycleMs, 160);
    }

    // The installer's own script and steps are written and read back; the catalogue entry
    // writes only its name and flags.
    void anotherScriptRoundTrip() {
        Files files;
        {
            // The inner block destroys these objects before the second half begins, so what is
            // read back there can come only from the file.
            auto settings = files.settings();
            AcbSettings acb(*settings);
            // Set before the script, because a script is checked against the cylinder count:
            // injector 5 is valid on six but refused on four.
            acb.setCylinders(6);
            acb.selectType(QStringLiteral("ANOTHER"));
            QVERIFY(acb.setScript(QStringLiteral("12+34+56")));
            // Pause and stabilisation are given in seconds and stored in milliseconds, 7 becoming
            // 7000. The comparison value 123 is brought to a multiple of 5, here 120.
            acb.setStep(2, 7, 9, 123);
            acb.setAnimate(false);
            QVERIFY(acb.save());
        }
        auto settings = files.settings();
        AcbSettings acb(*settings);
        // Six again before loading, because the file keeps the script under a key with the
        // cylinder count in its name.
        acb.setCylinders(6);
        QVERIFY(settings->load());
        QVERIFY(acb.isAnother());
        QCOMPARE(acb.script(), QStringLiteral("12+34+56"));
        QCOMPARE(settings->ACB_Steps[1].pauseMs, 7000);
        QCOMPARE(settings->ACB_Steps[1].stabilMs, 9000);
        QCOMPARE(settings->ACB_Steps[1].compar, 120); // the editor's step of 5 us
        QVERIFY(!settings->ACB_Animate);
        // Back to the catalogue: its script and rows, and the file keeps the own script.
        acb.selectType(QStringLiteral("Default"));
        QCOMPARE(acb.script(), QStringLiteral("14+25+36"));
        QCOMPARE(settings->ACB_Steps[1].pauseMs, 2000);
        QVERIFY(settings->ACB_Animate);
    }

    // A script in the file that the editor would refuse is not taken; the default stays and
    // the reason is given.
    void badScriptInTheFileIsRefused_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("letter") << QByteArray("1+x");
        // Seven groups are one more than the six steps a run can have, though each injector number
        // is valid on four cylinders.
        QTest::newRow("seven groups") << QByteArray("1+2+3+4+1+2+3");
        QTest::newRow("injector 5 on four") << QByteArray("1+5");
    }
    void badScriptInTheFileIsRefused() {
        QFETCH(QByteArray, value);
        Files files;
        // No cylinder count is set in this test, so the key for four applies and the script falls
        // back to "1+2+3+4".
        files.write("ACB_SCR_Type ANOTHER\r\nACB_Script_4 " + value + "\r\n");
        auto settings = files.settings();
        AcbSettings acb(*settings);
        // A refused script does not make loading fail. The type stays ANOTHER, and only problem()
        // tells that the script was replaced.
        QVERIFY(settings->load());
        QVERIFY(acb.isAnother());
        QCOMPARE(acb.script(), QStringLiteral("1+2+3+4"));
        QVERIFY(!acb.problem().isEmpty());
    }

    void stepValuesStayInTheirRanges() {
        Files files;
        auto settings = files.settings();
        AcbSettings acb(*settings);
        acb.selectType(QStringLiteral("ANOTHER"));
        // Each value lies outside its range: 0 s is raised to 1000 ms, 500 s is cut to 100000 ms
        // and a comparison of 3 is raised to 5.
        acb.setStep(1, 0, 500, 3);
        QCOMPARE(settings->ACB_Steps[0].pauseMs, 1000);
        QCOMPARE(settings->ACB_Steps[0].stabilMs, 100000);
        QCOMPARE(settings->ACB_Steps[0].compar, 5);
        acb.setStep(7, 1, 1, 5); // no seventh step: nothing happens
    }
};

QTEST_GUILESS_MAIN(TestAcbSettings)
#include "tst_acbsettings.moc"
