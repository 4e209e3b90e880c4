/*
 * Checks ConfigModel's change reports and the tables that describe its fields. The model tests
 * write through edit, replace, set or setValue and then count signals or read the record back. The
 * table tests walk ConfigFieldTable and compare it with ParamKindTable and ParamLists, or look up
 * single fields by key and check their codes, display text and firmware rule. Each test builds its
 * own model or record, so their order does not matter.
 */
#include "config/ConfigFieldTable.h"
#include "config/ConfigModel.h"
#include "config/ParamKindTable.h"
#include "config/ParamLists.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

namespace {

// A firmware on which every feature level holds, so every parameter is in the lists.
Configuration_Class newestFirmware() {
    // The number 830 and the text "8.30" name the same release, so change them together.
    Configuration_Class c;
    c.Version_Code = 830;
    c.Program_Version = QStringLiteral("8.30");
    c.Program_Date = QStringLiteral("2022.03.14");
    return c;
}

} // namespace

class TestConfigModel : public QObject {
    Q_OBJECT
private slots:
    void editReportsEachChangedFieldOnce() {
        ConfigModel model;
        QList<QString> changed;
        connect(&model, &ConfigModel::fieldChanged, this,
                [&changed](const ConfigField &f) { changed << f.key; });
        QSignalSpy any(&model, &ConfigModel::changed);
        QSignalSpy replaced(&model, &ConfigModel::recordReplaced);

        // One edit with three writes: it must give three fieldChanged signals but a single changed
        // signal. Inject_Num starts at 4 in a new model, so 6 is a real change.
        model.edit([](Configuration_Class &c) {
            c.Inject_Num = 6;
            c.MAP_Sensor_C1 = 5000;
            c.OBD_Kind[2].Delay = 15;
        });
        // A member of an array element is reported under its own field key: OBD_Kind[2].Delay
        // arrives as OBD_Solenoid_Delay.
        QCOMPARE(changed, (QList<QString>{"Inject_Num", "MAP_Sensor_C1", "OBD_Solenoid_Delay"}));
        QCOMPARE(any.count(), 1);
        QCOMPARE(replaced.count(), 0);

        // Writing the same value again is no change.
        changed.clear();
        model.set(&Configuration_Class::Inject_Num, 6);
        QVERIFY(changed.isEmpty());
        // The count rises from 1 to 2 although no field differed: changed is emitted for each
        // finished edit, while fieldChanged needs a new value.
        QCOMPARE(any.count(), 2);
    }

    // A nested edit (a coupling inside a replacement) is reported once, by the outer one.
    void nestedEditsReportOnceAsAReplacement() {
        ConfigModel model;
        QSignalSpy any(&model, &ConfigModel::changed);
        QSignalSpy replaced(&model, &ConfigModel::recordReplaced);
        // The set call inside the lambda runs while replace is still open. Its value can be read
        // from record() at once, but its signal is left to the outer call, so both spies end at 1.
        model.replace([&model](Configuration_Class &c) {
            c.PG_RPM = 900;
            model.set(&Configuration_Class::GPG_RPM_Idle, 800);
            QCOMPARE(model.record().GPG_RPM_Idle, 800);
        });
        QCOMPARE(any.count(), 1);
        QCOMPARE(replaced.count(), 1);
    }

    void setValueRefusesWhatDoesNotConvert() {
        ConfigModel model;
        const ConfigField *field = ConfigFieldTable::find(u"RPM_Sensitiv");
        QVERIFY(model.setValue(*field, 1250));
        QCOMPARE(model.record().RPM_Sensitiv, 1250);
        // Text that is no number makes setValue return false, and the record keeps the 1250
        // written before.
        QVERIFY(!model.setValue(*field, QStringLiteral("fast")));
        QCOMPARE(model.record().RPM_Sensitiv, 1250);
    }

    void followerRunsNowAndAfterEveryChange() {
        ConfigModel model;
        QList<int> seen;
        QObject context;
        // The follower is called once during follow itself, which puts the starting value 4 in the
        // list, and again after the set, which adds 8.
        model.follow(&context, [&seen](const Configuration_Class &c) { seen << c.Inject_Num; });
        model.set(&Configuration_Class::Inject_Num, 8);
        QCOMPARE(seen, (QList<int>{4, 8}));
    }

    // The field table's parameter column, the codec's kinds, the transfer lists and the code an
    // editor sends are separate tables; these checks keep them in agreement.
    void everyCarriedFieldTravelsWithItsParameter() {
        const Configuration_Class c = newestFirmware();
        // A parameter may stand in either of the two block lists, so they are joined before the
        // search.
        const QList<int> lists = ParamLists::Param_Block_List(c) + ParamLists::Param_Block2_List(c);
        for (const ConfigField &f : ConfigFieldTable::fields()) {
            // Fields whose param is no parameter code are outside this check. The others need a
            // kind other than None and a place in the lists, and a failure prints the field's key.
            if (!ParamKindTable::isParameterCode(f.param))
                continue;
            QVERIFY2(ParamKindTable::kindOf(f.param) != ParamKindTable::Kind::None,
                     qPrintable(f.key));
            QVERIFY2(lists.contains(f.param), qPrintable(f.key));
        }
    }

    void whatAnEditSendsCarriesTheField() {
        const Configuration_Class c = newestFirmware();
        for (const ConfigField &f : ConfigFieldTable::fields()) {
            if (f.sends == ConfigField::NoParam || !ParamKindTable::isParameterCode(f.param))
                continue;
            // Change_List turns the code an editor sends into the codes that really go out.
            // MAP_Sensor_C1, for example, is carried by 67 but sends 69, so the list for 69 has to
            // contain 67.
            const QList<int> sent = ParamLists::Change_List(f.sends, c);
            QVERIFY2(sent.contains(f.param),
                     qPrintable(QStringLiteral("%1 sends %2, which does not carry %3")
                                    .arg(f.key)
                                    .arg(f.sends)
                                    .arg(f.param)));
        }
    }

    void editorsSendTheirOwnCode_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("carrier");
        QTest::addColumn<int>("sends");
        QTest::addColumn<bool>("always");
        QTest::newRow("PG_RPM") << "PG_RPM" << 73 << 80 << false;
        // C1 and C2 have carriers of their own, 67 and 68, but both editors send 69.
        QTest::newRow("C1") << "MAP_Sensor_C1" << 67 << 69 << false;
        QTest::newRow("C2") << "MAP_Sensor_C2" << 68 << 69 << false;
        QTest::newRow("pump time") << "Pump_Time" << 103 << 0 << false;
        QTest::newRow("divider") << "RPM_Divider" << 94 << 94 << true;
        QTest::newRow("error pulse") << "OBD_Gas_Pulse" << 130 << 130 << true;
        QTest::newRow("plain") << "PG_PressInject" << 72 << 72 << false;
    }
    void editorsSendTheirOwnCode() {
        QFETCH(QString, key);
        QFETCH(int, carrier);
        QFETCH(int, sends);
        QFETCH(bool, always);
        const ConfigField *f = ConfigFieldTable::find(key);
        QVERIFY(f);
        QCOMPARE(f->param, carrier);
        QCOMPARE(f->sends, sends);
        QCOMPARE(f->sendsAlways, always);
    }

    void displayFormats_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");
        // Surplus digits are cut, not rounded: 1259 is 12.59 and shows as 12.5, and 3019 is 3.019
        // and shows as 3.01.
        QTest::newRow("bar") << "PG_PressInject" << 305 << "3.0";
        QTest::newRow("volts") << "RPM_Sensitiv" << 1259 << "12.5";
        QTest::newRow("tenths") << "PG_Time" << 25 << "2.5";
        QTest::newRow("ms2") << "GPG_2Fuel_Petrol_1" << 3019 << "3.01";
        QTest::newRow("short ms") << "Petrol_Filter_Time" << 1200 << "1.2";
        // The stored value is positive and the minus sign is added for display only.
        QTest::newRow("C2") << "MAP_Sensor_C2" << 1307 << "-1.307";
        QTest::newRow("level") << "Level3" << 1023 << "5.00";
        QTest::newRow("plain") << "PG_RPM" << 600 << "600";
        QTest::newRow("PWM frequency") << "Inject_Period" << 640 << "25.00";
        // The shown frequency is derived from a period (640 gives 25.00), so a period of 0 has no
        // frequency and is shown as a plain 0.
        QTest::newRow("PWM frequency, no period") << "Inject_Period" << 0 << "0";
    }
    void displayFormats() {
        QFETCH(QString, key);
        QFETCH(int, value);
        QFETCH(QString, shown);
        // The C locale fixes the decimal point, so the expected texts hold whatever the language
        // settings of the machine.
        QCOMPARE(ConfigFieldTable::find(key)->display(value, QLocale::c()), shown);
    }

    void firmwareRulesGateTheEditors() {
        QCOMPARE(ConfigFieldTable::find(u"Inject_Delay")->enabledBy, FirmwareRule::Rule_16);
        QCOMPARE(ConfigFieldTable::find(u"GPG_2Fuel_RPM_1")->enabledBy, FirmwareRule::Rule_17);
        QCOMPARE(ConfigFieldTable::find(u"GI_Ratio_34")->enabledBy, FirmwareRule::Rule_29);
        QCOMPARE(ConfigFieldTable::find(u"PI_Enrichment_MS")->enabledBy,
                 FirmwareRule::Rule_30_Dated);
        QCOMPARE(ConfigFieldTable::find(u"OBD_Voltage_Low")->enabledBy, FirmwareRule::Rule_20);
        // A field without a firmware rule has an empty enabledBy, so code that uses the rule has
        // to test for that first.
        QVERIFY(!ConfigFieldTable::find(u"PG_RPM")->enabledBy);
    }
};

QTEST_GUILESS_MAIN(TestConfigModel)
#include "tst_configmodel.moc"
