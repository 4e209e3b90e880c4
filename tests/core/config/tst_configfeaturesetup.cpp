/*
 * Checks how the firmware version and date decide which configuration editors are offered, which
 * fields are reset and which captions are shown. Records come from firmware(), then the tests ask
 * ConfigEditorTable about single editor rows or run ConfigFeatureSetup on the whole record. Being
 * offered depends on the firmware, while being allowed can also depend on other switches in the
 * record, so the tests set those switches before they ask. A version code of 0 stands for no ECU.
 */
#include "config/ConfigEditorTable.h"
#include "config/ConfigFeatureSetup.h"
#include "config/ConfigField.h"
#include "config/Configuration_Class.h"

#include <QTest>

namespace {

// Keeps the numeric code and the version text in step: 627 gives 6 and 27, so "6.27". The minor
// part is padded to two digits, so a code of 405 would give "4.05" and not "4.5". Code 0 gives an
// empty text.
Configuration_Class firmware(int versionCode, const QString &date) {
    Configuration_Class c;
    c.Version_Code = versionCode;
    c.Program_Version = versionCode ? QStringLiteral("%1.%2")
                                          .arg(versionCode / 100)
                                          .arg(versionCode % 100, 2, 10, QLatin1Char('0'))
                                    : QString();
    c.Program_Date = date;
    return c;
}

} // namespace

class TestConfigFeatureSetup : public QObject {
    Q_OBJECT
private slots:
    // Which editors the firmware offers (a switch not offered is shown off and disabled) and
    // which are usable with every switch on.
    void editorsByFirmware_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("notOffered");

        const QString early = QStringLiteral("2019.01.10");
        const QString late = QStringLiteral("2022.03.14");
        // Without an ECU the GP_PressLess and GP_Time editors are offered, although 4.20 does not
        // offer them; no ECU is therefore not the same as the oldest firmware.
        QTest::newRow("no ECU") << 0 << QString()
                                << QStringList{"CheckBox_CFG_GP_PressLess", "UpDown_CFG_GP_Time"}
                                << QStringList{"ComboBox_CFG_PG_Yellow_Wire",
                                               "CheckBox_CFG_PG_Dry_Start",
                                               "CheckBox_CFG_RPM_GI_Close", "CheckBox_CFG_GPG_INJ",
                                               "CheckBox_CFG_Inject_Delay_ON"};
        QTest::newRow("4.20")
            << 420 << early
            << QStringList{"ComboBox_CFG_PG_Yellow_Wire", "CheckBox_CFG_PG_Dry_Start",
                           "CheckBox_CFG_Inject_Delay_ON", "CheckBox_CFG_GPG_2Fuel_ON"}
            << QStringList{"CheckBox_CFG_GP_PressLess", "UpDown_CFG_GP_PressMore",
                           "UpDown_CFG_GP_Time",        "CheckBox_CFG_PI_StartStopMode",
                           "CheckBox_CFG_GPG_INJ",      "CheckBox_CFG_Pump_GV_PWM_ON"};
        QTest::newRow("6.27") << 627 << early
                              << QStringList{"CheckBox_CFG_PI_StartStopMode",
                                             "CheckBox_CFG_RPM_GI_Close", "CheckBox_CFG_GPG_INJ"}
                              << QStringList{"CheckBox_CFG_Pump_GV_PWM_ON",
                                             "CheckBox_CFG_Enrichment_ON",
                                             "CheckBox_CFG_GP_PressMore"};
        // This row and the next differ only in the date, so the enrichment editors depend on
        // Program_Date as well as on the version, while the pump switch depends on neither of the
        // two dates.
        QTest::newRow("8.30, late date")
            << 830 << late
            << QStringList{"CheckBox_CFG_Pump_GV_PWM_ON", "UpDown_CFG_Pump_GV_Period",
                           "CheckBox_CFG_Enrichment_ON", "UpDown_CFG_Enrichment_MS"}
            << QStringList{"UpDown_CFG_GP_PressLess"};
        QTest::newRow("8.30, early date: no enrichment")
            << 830 << early << QStringList{"CheckBox_CFG_Pump_GV_PWM_ON"}
            << QStringList{"CheckBox_CFG_Enrichment_ON", "UpDown_CFG_Enrichment_RPM"};
    }
    void editorsByFirmware() {
        QFETCH(int, version);
        QFETCH(QString, date);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, notOffered);
        Configuration_Class c = firmware(version, date);
        // Every switch on, so that only the firmware decides.
        for (const ConfigEditorRow &row : ConfigEditorTable::rows()) {
            // Only check boxes hold a boolean; the other rows keep the start values of the record.
            if (row.kind == ConfigEditorRow::Kind::CheckBox)
                row.field().setValue(c, true);
        }
        for (const QString &name : offered) {
            const ConfigEditorRow *row = ConfigEditorTable::find(name);
            // A misspelt name must fail here with its text, before the pointer is used.
            QVERIFY2(row, qPrintable(name));
            QVERIFY2(ConfigEditorTable::offered(*row, c), qPrintable(name));
        }
        for (const QString &name : notOffered) {
            const ConfigEditorRow *row = ConfigEditorTable::find(name);
            QVERIFY2(row, qPrintable(name));
            QVERIFY2(!ConfigEditorTable::offered(*row, c), qPrintable(name));
            // An editor that is not offered must stay unusable even with its own switch on in the
            // record. For offered editors only the offer is checked, since they may still depend
            // on other values.
            QVERIFY2(!ConfigEditorTable::allowed(*row, c), qPrintable(name));
        }
    }

    // Each flag stands for a group of fields: errorRecordsKept also covers PG_Yellow_Wire, and
    // startStopKept also covers RPM_GI_Close_ON. The 4.20 row is the one that tells the two groups
    // apart.
    void resetsByFirmware_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("errorRecordsKept");
        QTest::addColumn<bool>("startStopKept");
        QTest::newRow("no ECU") << 0 << false << false;
        QTest::newRow("4.20") << 420 << true << false;
        QTest::newRow("6.27") << 627 << true << true;
        QTest::newRow("8.30") << 830 << true << true;
    }
    // Every field starts away from its reset value, so a missed reset shows. The date is the same
    // in all rows, which leaves the version as the only cause of a difference.
    void resetsByFirmware() {
        QFETCH(int, version);
        QFETCH(bool, errorRecordsKept);
        QFETCH(bool, startStopKept);
        Configuration_Class c = firmware(version, QStringLiteral("2022.03.14"));
        c.GP_PressInit = 120;
        c.OBD_ON = true;
        c.OBD_Kind[1].ON = true;
        c.OBD_Kind[2].ON = true;
        // A control beside entries 1 and 2: it must stay on even where those two are switched off.
        c.OBD_Kind[3].ON = true;
        c.PG_Yellow_Wire = 2;
        c.RPM_GI_Close_ON = true;
        c.PI_StartStopMode_ON = true;
        c.Inject_Range = 33;
        ConfigFeatureSetup::apply(c);
        // Set for every version, no ECU included: the 120 from above never survives apply.
        QCOMPARE(c.GP_PressInit, ConfigFeatureSetup::PressInitValue);
        QCOMPARE(c.OBD_ON, errorRecordsKept);
        QCOMPARE(c.OBD_Kind[1].ON, errorRecordsKept);
        QCOMPARE(c.OBD_Kind[2].ON, errorRecordsKept);
        // This is a number and not a switch, so a reset means 0 and a kept value is the 2 set
        // above.
        QCOMPARE(c.PG_Yellow_Wire, errorRecordsKept ? 2 : 0);
        QCOMPARE(c.RPM_GI_Close_ON, startStopKept);
        QCOMPARE(c.PI_StartStopMode_ON, startStopKept);
        // Only the fields of the rules change.
        QVERIFY(c.OBD_Kind[3].ON);
        QCOMPARE(c.Inject_Range, 33);
    }

    // The R.P.M. filter works on the virtual signal of the brown wire, and only while the ECU
    // does not choose the filter itself; its caption follows the editor.
    void rpmFilterFollowsTheVirtualSignal_data() {
        // "usable" is true only where the virtual signal is on and the automatic filter is off.
        // The rows across versions, and the one without an ECU, show that the version plays no
        // part in these cases.
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("virtualOn");
        QTest::addColumn<bool>("autoFilter");
        QTest::addColumn<bool>("usable");
        QTest::newRow("4.20, physical wire") << 420 << false << false << false;
        QTest::newRow("4.20, virtual signal") << 420 << true << false << true;
        QTest::newRow("6.27, virtual signal, auto filter") << 627 << true << true << false;
        QTest::newRow("8.30, physical wire, auto filter") << 830 << false << true << false;
        QTest::newRow("8.30, virtual signal") << 830 << true << false << true;
        QTest::newRow("no ECU, virtual signal") << 0 << true << false << true;
    }
    // One expected value serves both the editor and its label, so a caption that stays enabled
    // beside a disabled editor fails the row.
    void rpmFilterFollowsTheVirtualSignal() {
        QFETCH(int, version);
        QFETCH(bool, virtualOn);
        QFETCH(bool, autoFilter);
        QFETCH(bool, usable);
        Configuration_Class c = firmware(version, QStringLiteral("2022.03.14"));
        c.RPM_Virtual_ON = virtualOn;
        c.RPM_AutoFilter_ON = autoFilter;
        const ConfigEditorRow *filter =
            ConfigEditorTable::find(QStringLiteral("UpDown_CFG_RPM_Filter"));
        QVERIFY(filter);
        QCOMPARE(ConfigEditorTable::allowed(*filter, c), usable);
        QCOMPARE(ConfigEditorTable::labelEnabled(*filter, c), usable);
        // The auto-filter switch itself does not depend on the wire.
        const ConfigEditorRow *autoSwitch =
            ConfigEditorTable::find(QStringLiteral("CheckBox_CFG_RPM_AutoFilter"));
        QVERIFY(ConfigEditorTable::allowed(*autoSwitch, c));
    }

    // The same pressure editor gets a different caption key without an ECU than with 4.20. The
    // keys are compared, not the translated texts, so the language in use does not matter.
    void captionsFollowTheFirmware() {
        QCOMPARE(ConfigFeatureSetup::captions(firmware(0, {})).pressInitKey,
                 QStringLiteral("Label_CFG_GP_PressInit"));
        const auto captions =
            ConfigFeatureSetup::captions(firmware(420, QStringLiteral("2019.01.10")));
        QCOMPARE(captions.pressInitKey, QStringLiteral("Label_CFG_GP_PressRestart"));
        QCOMPARE(captions.twoFuelTempKey, QStringLiteral("Label_CFG_GPG_2Fuel_Delay"));
    }
};

QTEST_MAIN(TestConfigFeatureSetup)
#include "tst_configfeaturesetup.moc"
