/*
 * Checks the configuration record by itself: firmware version rules, the table that maps text keys
 * to record fields, the catalogues of selectable components and the factory defaults. A typical
 * slot builds a record, passes it to the catalogues or the defaults and compares the fields that
 * come out. Catalogues::applyRules() has to run before a rule-dependent list is looked at, because
 * the record's version decides what that list holds. The slots share no state, as they build their
 * own records and catalogues, so their order does not matter.
 */
#include "config/Catalogues.h"
#include "config/ConfigFieldTable.h"
#include "config/Configuration_Class.h"
#include "config/FactoryDefaults.h"

#include <QSet>
#include <QTest>

namespace {
// Fills in just the two inputs the firmware rules need and leaves the rest at the record's initial
// values. Leaving out the date gives a null string, which is the "no date" case.
Configuration_Class withFirmware(int versionCode, const QString &date = QString()) {
    Configuration_Class c;
    c.Version_Code = versionCode;
    c.Program_Date = date;
    return c;
}
} // namespace

class TestConfigRecord : public QObject {
    Q_OBJECT
private slots:
    // A version code is major * 100 + minor, so 6.27 is 627. Families 4, 6 and 8 pass when their
    // minor part reaches the limit, while 5 and 9 fail whatever their minor part is.
    void minorVersion_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("holds");
        QTest::newRow("4.20 has .20") << 420 << 20 << true;
        QTest::newRow("4.19 lacks .20") << 419 << 20 << false;
        QTest::newRow("6.27 has .27") << 627 << 27 << true;
        QTest::newRow("8.99 has .30") << 899 << 30 << true;
        // The minor part 30 is above the limit of 20, yet the answer is false, so a plain code %
        // 100 comparison would not be enough.
        QTest::newRow("5.30 is no family") << 530 << 20 << false;
        QTest::newRow("unknown") << 0 << 15 << false;
        QTest::newRow("9.30 is no family") << 930 << 15 << false;
    }
    void minorVersion() {
        QFETCH(int, version);
        QFETCH(int, minor);
        QFETCH(bool, holds);
        QCOMPARE(withFirmware(version).Minor_Version_At_Least(minor), holds);
    }

    // Rule_22 holds from minor 22, or at minor 19 with a date from 2016.08.09 on. Rule_30_Dated
    // needs both minor 30 and a date from 2021.08.27 on. The rows sit on both sides of these
    // edges.
    void rules_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("rule");
        QTest::addColumn<bool>("holds");
        // The enum travels through the data table as int, so it needs no metatype of its own;
        // rules() casts it back.
        const int r22 = int(FirmwareRule::Rule_22);
        const int r30d = int(FirmwareRule::Rule_30_Dated);
        QTest::newRow(".22 by 4.22") << 422 << QString() << r22 << true;
        QTest::newRow(".22 by 4.19 dated") << 419 << "2016.08.09" << r22 << true;
        QTest::newRow(".22 not by 4.19 older") << 419 << "2016.08.08" << r22 << false;
        // A late date does not help minor 18, so the date exception starts at 19.
        QTest::newRow(".22 not by 4.18 dated") << 418 << "2020.01.01" << r22 << false;
        // Month and day are smaller than in 2016.08.09, so the year has to be compared first.
        QTest::newRow(".22 by 8.19 later year") << 819 << "2017.01.01" << r22 << true;
        QTest::newRow(".30 dated same day") << 830 << "2021.08.27" << r30d << true;
        QTest::newRow(".30 dated day before") << 830 << "2021.08.26" << r30d << false;
        // Day 1 is below 27 but the month is later, so the day may count only when year and month
        // are equal.
        QTest::newRow(".30 dated later month") << 630 << "2021.09.01" << r30d << true;
        QTest::newRow(".30 dated no date") << 830 << QString() << r30d << false;
        QTest::newRow(".30 dated old firmware") << 429 << "2022.01.01" << r30d << false;
    }
    void rules() {
        QFETCH(int, version);
        QFETCH(QString, date);
        QFETCH(int, rule);
        QFETCH(bool, holds);
        QCOMPARE(withFirmware(version, date).ruleHolds(FirmwareRule(rule)), holds);
    }

    // "4.20" gives 4 * 100 + 20 = 420. Empty or non-numeric text gives 0, the same code that
    // stands for an unknown firmware in the rule tests.
    void versionCodeOf() {
        QCOMPARE(Configuration_Class::versionCodeOf("4.20"), 420);
        QCOMPARE(Configuration_Class::versionCodeOf("8.30"), 830);
        QCOMPARE(Configuration_Class::versionCodeOf(""), 0);
        QCOMPARE(Configuration_Class::versionCodeOf("x.yz"), 0);
    }

    // The set holds upper-case keys because find() ignores case, so two keys that differ in case
    // alone would clash. Comparing with &f checks the address: find() has to return the entry
    // stored in the table, not a copy.
    void fieldTableKeysAreUniqueAndReachTheirField() {
        QSet<QString> seen;
        Configuration_Class config;
        for (const ConfigField &f : ConfigFieldTable::fields()) {
            QVERIFY2(!seen.contains(f.key.toUpper()), qPrintable(f.key));
            seen.insert(f.key.toUpper());
            QCOMPARE(ConfigFieldTable::find(f.key.toLower()), &f);
            // Each accessor reaches its own field: a marker written through it reads back
            // and no other field sees it.
            const QVariant marker = f.type == ConfigField::Type::Bool  ? QVariant(true)
                                    : f.type == ConfigField::Type::Int ? QVariant(54321)
                                                                       : QVariant("marker");
            Configuration_Class probe;
            // The marker for a flag is true. A flag that starts as true would show no change when
            // the marker is written, so it is switched off first.
            if (f.type == ConfigField::Type::Bool) {
                QVERIFY(f.setValue(probe, false));
            }
            // Taken after the flag reset, so that the count below sees the marker write alone.
            const Configuration_Class before = probe;
            // Reading back 54321 works only if setValue() stores the number without limiting it to
            // the field's range.
            QVERIFY(f.setValue(probe, marker));
            QCOMPARE(f.value(probe), marker);
            // The count must be exactly 1: 0 would mean the write was lost, and 2 would mean that
            // two table entries reach the same member.
            int changed = 0;
            for (const ConfigField &other : ConfigFieldTable::fields())
                changed += other.value(probe) != other.value(before) ? 1 : 0;
            QVERIFY2(changed == 1, qPrintable(f.key));
        }
        QVERIFY(ConfigFieldTable::find(u"No_Such_Key") == nullptr);
    }

    void fieldTableKnowsFileDetails() {
        const ConfigField *delay = ConfigFieldTable::find(u"OBD_RPM_Delay");
        QVERIFY(delay);
        QCOMPARE(delay->bits, 16);
        QCOMPARE(delay->param, 157);
        Configuration_Class config;
        // A flat key can lead into an array: this one ends in element 8 of OBD_Kind.
        QVERIFY(delay->setValue(config, 600));
        QCOMPARE(config.OBD_Kind[8].Delay, 600);
        QCOMPARE(ConfigFieldTable::find(u"OBD_Injectors_Filter")->param, 149);
        QCOMPARE(ConfigFieldTable::find(u"DIS_GI_8")->param, 128);
        QVERIFY(!ConfigFieldTable::find(u"Car_Num")->hasKey());
        QVERIFY(ConfigFieldTable::find(u"Level_Type")->catalogue);
        // Text that is no number is refused and the field keeps its value, which a fresh record
        // supplies for the comparison.
        QVERIFY(!ConfigFieldTable::find(u"RPM_Sensitiv")->setValue(config, "abc"));
        QCOMPARE(config.RPM_Sensitiv, Configuration_Class().RPM_Sensitiv);
        // One parameter can carry two fields; code 95 holds PG_Time and PG_Delay.
        QCOMPARE(ConfigFieldTable::ofParam(95).size(), 2);
    }

    // Positions count from 1, so the six dividers are 1 to 6. Position 0, 7 and the largest byte
    // value 255 give the text "Error" instead of reading outside the list.
    void catalogueTexts_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("first") << 1 << "1:1";
        QTest::newRow("last") << 6 << "1:6";
        QTest::newRow("zero") << 0 << "Error";
        QTest::newRow("beyond") << 7 << "Error";
        QTest::newRow("255") << 255 << "Error";
    }
    void catalogueTexts() {
        QFETCH(int, position);
        QFETCH(QString, text);
        const Catalogues catalogues;
        QCOMPARE(Catalogues::textAt(catalogues.RPM_Dividers, position), text);
    }

    // The reverse lookup also counts from 1, which leaves 0 free to mean "not found".
    void cataloguePositions() {
        const Catalogues catalogues;
        QCOMPARE(Catalogues::positionOf(catalogues.pumpNames(), "PTS-70"), 2);
        QCOMPARE(Catalogues::positionOf(catalogues.pumpNames(), "PTS-99"), 0);
    }

    // Without a connection the newer name is expected although version 0 alone would fail the
    // rule, so the connected flag must be looked at before the version.
    void firstLevelSensorFollowsRule26_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("first");
        QTest::newRow("4.25 connected") << 425 << true << "Dorvex";
        QTest::newRow("4.26 connected") << 426 << true << "Dorvex TLS 3-wires adjustable";
        QTest::newRow("none connected") << 0 << false << "Dorvex TLS 3-wires adjustable";
    }
    void firstLevelSensorFollowsRule26() {
        QFETCH(int, version);
        QFETCH(bool, connected);
        QFETCH(QString, first);
        Catalogues catalogues;
        catalogues.applyRules(withFirmware(version), connected);
        QCOMPARE(catalogues.Level_Sensors.first().Name, first);
        // The size is the same in every row: the rule exchanges the first entry and adds none.
        QCOMPARE(catalogues.Level_Sensors.size(), 8);
    }

    // Both calls use one Catalogues object, so applyRules() must also bring the lists up to date
    // when the firmware changes, here from two entries to three.
    void ruleDependentChoices() {
        Catalogues catalogues;
        catalogues.applyRules(withFirmware(419), true);
        QCOMPARE(catalogues.Brown_Wire_Functions.size(), 2);
        QCOMPARE(catalogues.YW_Functions.size(), 2);
        catalogues.applyRules(withFirmware(427), true);
        QCOMPARE(catalogues.Brown_Wire_Functions.size(), 3);
        QCOMPARE(catalogues.YW_Functions.size(), 3);
        QCOMPARE(catalogues.YW_Functions[2].Timer_1, 70);
    }

    // The choices build up on one record, so a later check sees what the earlier choices wrote.
    void choosingComponents() {
        const Catalogues catalogues;
        Configuration_Class c;
        // A value no choice would set: sensor 2 has to leave it alone, while the software sensor
        // must reset it to 0.
        c.GF_ETALON = 999;
        QVERIFY(catalogues.Choose_Level_Sensor(c, 2));
        QCOMPARE(c.GF_ETALON, 999);
        QCOMPARE(c.Level1, 806);
        QVERIFY(c.Level_Invert);
        QVERIFY(catalogues.Choose_Level_Sensor(c, Catalogues::SoftwareLevelSensor));
        QCOMPARE(c.Level_Type, QString("SOFTWARE"));
        QCOMPARE(c.GF_ETALON, 0);

        QVERIFY(catalogues.Choose_Lambda(c, 2));
        QCOMPARE(c.Lambda_Scale, 1);

        // Set before the choice, so that C2 is worked out with the flag already on. The factory
        // defaults end at 1307, not 307.
        c.MAP_Sensor_C2_Absolute = true;
        QVERIFY(catalogues.Choose_MAP_Sensor(c, 1));
        QCOMPARE(c.MAP_Sensor_C2, 307);

        QVERIFY(catalogues.Choose_Inject_Type(c, 3));
        QCOMPARE(c.Inject_Start, 3000);
        QCOMPARE(c.Inject_Duty, 240);

        // Comparing the whole record catches a choice that is refused but has already written some
        // of its fields.
        const Configuration_Class before = c;
        QVERIFY(!catalogues.Choose_Pump(c, 3));
        QVERIFY(!catalogues.Choose_Inject_Type(c, 0));
        QVERIFY(c == before);
    }

    // Going down from position 3 to 1 makes each step switch off a flag that the step before had
    // left on.
    void brownWireChoice() {
        Catalogues catalogues;
        catalogues.applyRules(withFirmware(420), true);
        Configuration_Class c;
        QVERIFY(catalogues.Choose_Brown_Wire(c, 3, true));
        QVERIFY(c.RPM_Virtual_ON && c.RPM_Virtual_Logic_ON && c.RPM_Virtual_Logic_BS);
        QVERIFY(catalogues.Choose_Brown_Wire(c, 2, false));
        QVERIFY(c.RPM_Virtual_ON && !c.RPM_Virtual_Logic_ON);
        QCOMPARE(c.RPM_Brown_Wire, 2);
        QVERIFY(catalogues.Choose_Brown_Wire(c, 1, false));
        QVERIFY(!c.RPM_Virtual_ON);
    }

    // The record counts from 0 and the positions from 1, so choosing position 2 stores 1 in
    // PG_Yellow_Wire.
    void yellowWireChoiceTakesRememberedPauses() {
        Catalogues catalogues;
        Configuration_Class c;
        QVERIFY(catalogues.Choose_Yellow_Wire(c, 2));
        QCOMPARE(c.PG_Yellow_Wire, 1);
        QCOMPARE(c.PG_YW_Timer_1, 20);
        catalogues.YW_Functions[1].Timer_1 = 35; // as read from the ECU
        // Moves away and back. The pause must then come from the catalogue entry, and leaving
        // position 2 must not overwrite the remembered 35 with the record's 20.
        QVERIFY(catalogues.Choose_Yellow_Wire(c, 1));
        QVERIFY(catalogues.Choose_Yellow_Wire(c, 2));
        QCOMPARE(c.PG_YW_Timer_1, 35);
    }

    // The values set beforehand show which fields the defaults replace and which they leave:
    // GP_PressMore goes from 20 to 30, while GF_ETALON stays 77.
    void setDefaultsWithoutEcuResetsIdentification() {
        const Catalogues catalogues;
        Configuration_Class c;
        c.Program_Name = "X";
        c.Program_Version = "4.20";
        c.Work_Gas = 7;
        c.GP_PressMore = 20;
        c.Inject_Start = 1111;
        c.GF_ETALON = 77;
        FactoryDefaults::Set_Defaults(c, catalogues, false);
        QCOMPARE(c.Program_Name, QString("Ostrel"));
        QVERIFY(c.Program_Version.isEmpty());
        QCOMPARE(c.Work_Gas, 0);
        QCOMPARE(c.GP_PressMore, 30);
        // Index 1 is position 2. Just the name is taken over here, unlike Choose_Inject_Type(),
        // which also writes the PWM values.
        QCOMPARE(c.Inject_Type, catalogues.Inject_Types[1].Name);
        QCOMPARE(c.Inject_Start, 1111); // PWM data are kept
        QCOMPARE(c.GF_ETALON, 77);
        QCOMPARE(c.Pump_Type, QString("PTS-40"));
        QCOMPARE(c.GP_PressDrop, 240);
        QCOMPARE(c.MAP_Sensor_C2, 1307);
        QCOMPARE(c.Lambda_Scale, 5);
        QCOMPARE(c.PG_PrimingTime_6, 14);
    }

    void setDefaultsWithEcu420KeepsPressureSwitchingAndIdentification() {
        const Catalogues catalogues;
        Configuration_Class c = withFirmware(420, "2015.01.01");
        c.Program_Name = "ECU";
        c.Program_Version = "4.20";
        c.GP_PressMore_ON = false;
        c.GP_PressMore = 20;
        c.GP_PressLess_ON = true;
        c.GP_PressLess = 500;
        c.GP_Time = 9;
        // A field outside the kept group. Its change to 600 proves that the defaults really ran.
        c.PG_RPM = 900;
        FactoryDefaults::Set_Defaults(c, catalogues, true);
        QCOMPARE(c.Program_Name, QString("ECU"));
        QCOMPARE(c.Version_Code, 420);
        QVERIFY(!c.GP_PressMore_ON);
        QCOMPARE(c.GP_PressMore, 20);
        QVERIFY(c.GP_PressLess_ON);
        QCOMPARE(c.GP_PressLess, 500);
        QCOMPARE(c.GP_Time, 9);
        QCOMPARE(c.PG_RPM, 600);
    }

    // The button does not send anything itself; it returns what the caller has to do next. In
    // these calls transmitConfig needs the first two flags together, and resetMap follows the last
    // one.
    void defaultButton() {
        const Catalogues catalogues;
        Configuration_Class c;
        auto outcome = FactoryDefaults::Button_CFG_Default(c, catalogues, true, true, true, false);
        QVERIFY(outcome.transmitConfig);
        QVERIFY(!outcome.resetMap);
        outcome = FactoryDefaults::Button_CFG_Default(c, catalogues, false, true, true, true);
        QVERIFY(!outcome.transmitConfig);
        QVERIFY(outcome.resetMap);
        outcome = FactoryDefaults::Button_CFG_Default(c, catalogues, true, false, true, false);
        QVERIFY(!outcome.transmitConfig);
    }

    void startUpSequence() {
        Configuration_Class c;
        Catalogues catalogues;
        bool errorsDefaulted = false;
        FactoryDefaults::startUp(
            c, catalogues, [&](Configuration_Class &) { errorsDefaulted = true; },
            [](Configuration_Class &loaded) {
                // The first three values must be overruled after loading, for example Inject_Num
                // from 6 to 4. PG_RPM has to stay.
                loaded.Inject_Num = 6;
                loaded.MAP_OffSet = 3;
                loaded.GF_ETALON = 5;
                loaded.PG_RPM = 1200;
            });
        QVERIFY(errorsDefaulted);
        QCOMPARE(c.Inject_Num, 4);
        QCOMPARE(c.MAP_OffSet, 500);
        QCOMPARE(c.GF_ETALON, 1288);
        // Set_Defaults() would give 600, so the loader has to run after the defaults.
        QCOMPARE(c.PG_RPM, 1200);
        QCOMPARE(c.Version_Code, 0);
        // Version 0 still gives three entries, since start-up offers the choices for the case
        // without a connection.
        QCOMPARE(catalogues.Brown_Wire_Functions.size(), 3);
        QCOMPARE(catalogues.Level_Sensors.first().Name, QString("Dorvex TLS 3-wires adjustable"));
    }
};

// A QCoreApplication is enough here. The moc file is included because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestConfigRecord)
#include "tst_config_record.moc"
