/*
 * Writes a configuration to a simulated ECU, blanks the record, reads it back and compares it
 * field by field, for three firmware versions. SimRig joins the fake port, link, script engine and
 * transfer, and moves them on one exchange at a time without real timers. connect() has to come
 * first, because the identification sets the block lengths and the version that decide which
 * parameters are carried. fillSample() and cleared() supply two opposite records, and
 * compareAfterRead() uses the parameter codes to tell which of the two a field should match. A
 * second slot checks the frame sent for a single change.
 */
#include "FakeSerialPort.h"

#include "EcuSimulator.h"
#include "config/Catalogues.h"
#include "config/ConfigFieldTable.h"
#include "config/ConfigModel.h"
#include "config/ConfigScriptHooks.h"
#include "config/ConfigTransfer.h"
#include "config/Configuration_Class.h"
#include "config/ParamLists.h"
#include "link/CommandSet.h"
#include "link/EcuLink.h"
#include "link/ScriptEngine.h"
#include "link/TemperatureTable.h"

#include <QSet>
#include <QTest>

namespace {

// The program's link, script engine and configuration transfer against the simulated ECU of
// one firmware version, driven one exchange at a time.
struct SimRig {
    EcuSimulator ecu;
    FakeSerialPort port;
    // The order of these members matters: they are built from top to bottom, and the link needs
    // the port, the engine needs the link and the commands, and the transfer needs the record and
    // the catalogues.
    EcuLink link{&port};
    CommandSet commands;
    ScriptEngine engine{link, commands};
    ConfigModel model;
    // A reference into the model, so assigning to rig.config replaces the contents of the record
    // that the transfer works on.
    Configuration_Class &config = model.recordForWriters();
    Catalogues catalogues;
    TemperatureTable temperatures;
    ConfigTransfer transfer{config, catalogues};
    QString fileName;

    // The callbacks set here capture this, so a rig must stay where it was built and must not be
    // copied.
    SimRig(const QString &version, const QString &date) {
        EcuIdentity identity;
        identity.firmwareVersion = version;
        identity.firmwareDate = date;
        ecu.setIdentity(identity);
        // One request can bring several replies; they are joined into one block of bytes for the
        // port to deliver.
        port.setResponder([this](const QByteArray &request) {
            QByteArray out;
            for (const EcuSimulator::Reply &reply : ecu.receive(request))
                out += reply.bytes;
            return out;
        });
        link.setPortName(QStringLiteral("ttyFAKE"));
        // Stands in for the identification decoder: lengths and firmware.
        engine.setAction(50, [this, identity] {
            const QByteArray &r = link.reply();
            // The cast keeps long blocks positive: where char is signed, a length of 180 would
            // otherwise come out as -76.
            commands.lengths.liveData = quint8(r[39]);
            commands.lengths.parameterBlock = quint8(r[40]);
            // A reply under 72 bytes carries no length for a second block, so 0 is used instead of
            // reading past its end.
            commands.lengths.parameterBlock2 = r.size() >= 72 ? quint8(r[70]) : 0;
            config.Program_Version = identity.firmwareVersion;
            config.Program_Date = identity.firmwareDate;
            // Has to be set before applyRules(), which chooses the catalogue entries by this
            // version.
            config.Version_Code = identity.versionCode();
            catalogues.applyRules(config, true);
        });
        QVector<qint16> table(TemperatureTable::Size);
        // One degree is one step of 10, so index 190 holds -100 for -10 degrees. With such a
        // linear table whole degrees come back exactly.
        for (int i = 0; i < table.size(); ++i)
            table[i] = qint16((i - 200) * 10); // whole degrees, 200 = 0 degC
        temperatures.setValues(table);
        // Without a table the temperature parameters drop out of the write list, and the parameter
        // counts expected below would not be reached.
        transfer.codec().setTemperatureTable(&temperatures);
        transfer.host().cfgFileName = [this] { return fileName; };
        transfer.host().setCfgFileName = [this](const QString &name) { fileName = name; };
        ConfigScriptHooks::install(engine, link, transfer, model);
        // Stands in for the connection's feature test of the second block.
        engine.setCondition(219, [this] { return config.ruleHolds(FirmwareRule::Rule_20); });
    }

    // The second byte of a frame is its command number.
    int sentCommand(qsizetype i) const { return quint8(port.written().at(i)[1]); }

    // Calls the timer slot directly, so no real time passes. A failing check leaves just this
    // helper, and the caller goes on.
    void exchange() {
        const qsizetype before = port.written().size();
        link.Timer_SendingTimer();
        QVERIFY(port.written().size() > before);
        QVERIFY(port.deliver());
    }

    // Exchanges until the script is back in the polling loop: a live data read after
    // something else was sent.
    void runUntilPolling() {
        // The script may send one more live data read before it takes up the operation, so a 49
        // counts only after another command. In 49, 35, 58, 35, 59, 49 the loop stops at the last
        // one.
        bool other = false;
        // The limit turns a script that hangs into a failed test instead of an endless loop.
        for (int i = 0; i < 40; ++i) {
            exchange();
            const int command = sentCommand(port.written().size() - 1);
            if (command == 49 && other)
                return;
            other = other || command != 49;
        }
        QFAIL("the script never came back to polling");
    }

    void connect() {
        port.open();
        // Lets events that opening the port has posted run before the first exchange.
        QCoreApplication::processEvents();
        exchange(); // connect
        exchange(); // identification, then the rest of the connect script
        runUntilPolling();
    }

    // The request just leaves a number for the polling script to find; the exchanges that follow
    // carry it out.
    void runOperation(int operation) {
        engine.setRequestedOperation(operation);
        runUntilPolling();
    }
};

bool supports(const Configuration_Class &c, FirmwareRule rule) {
    return c.ruleHolds(rule);
}

// Every field the transfer carries, set to a valid value other than its factory value that
// survives the encodings unchanged; flags a firmware cannot carry stay off.
void fillSample(Configuration_Class &c) {
    c.RPM_Divider = "1:3";
    c.RPM_Sensitiv = 500;
    c.RPM_Filter = 20;
    c.RPM_AutoFilter_ON = true;
    c.RPM_Virtual_ON = true;
    c.PG_DualFuelInject_ON = true;
    c.PG_PressInject = 450;
    c.PG_RPM = 1200;
    c.PG_Time = 0;
    c.PG_Delay = 9;
    c.PG_PrimingTime = 60;
    c.PG_PrimingTime_1 = 200;
    c.PG_PrimingTime_2 = 100;
    c.PG_PrimingTime_3 = 50;
    c.PG_PrimingTime_4 = 30;
    c.PG_PrimingTime_5 = 16;
    c.PG_PrimingTime_6 = 10;
    c.PG_GAS_Accident_ON = false;
    c.PG_GAS_Accident_Num = 3;
    c.PG_GAS_Hot_Engine_ON = true;
    c.GP_Buzzer_ON = false;
    c.GP_PressMore_ON = false;
    c.GP_PressMore = 20;
    c.GP_PressLess_ON = true;
    c.GP_PressLess = 150;
    c.GP_Time = 7;
    c.GP_PressLow_ON = false;
    c.GP_PressDrop = 300;
    c.GP_PressRise = 250;
    c.GP_PressInit = 100;
    c.GP_MinPetTime = 30;
    c.GP_MinGasTime = 20;
    c.GP_MaxPetTime = 150;
    c.GP_StoreInterval = 5;
    c.GP_BackStepNum = 9;
    c.GPG_RPM_Temp_ON = false;
    // Must be set before the two lines below, which read it: 4.20 gets 6000 and 5000, while 6.27
    // has the feature and gets 60 and 50.
    c.GPG_INJ_On = supports(c, FirmwareRule::Rule_27);
    c.GPG_RPM_Petrol = c.GPG_INJ_On ? 60 : 6000;
    c.GPG_RPM_Gas = c.GPG_INJ_On ? 50 : 5000;
    c.GPG_RPM_Idle_ON = true;
    c.GPG_RPM_Idle = 800;
    c.GPG_CutOff_Cycles_ON = true;
    c.GPG_CutOff_Cycles = 33;
    c.Inject_Type = "ANOTHER";
    c.Inject_Num = 6;
    c.Inject_Range = 25;
    c.Inject_Start = 2500;
    c.Inject_Duty = 300;
    c.Inject_Period = 900;
    c.Polarity_Pulse_ON = true;
    c.NoSequentInject = true;
    c.MonoInject = false;
    c.Petrol_Filter_ON = false;
    c.Petrol_Filter_Time = 900;
    c.Petrol_Filter_Factor = 75;
    c.Petrol_Pass_ON = true;
    c.MAZDA_Mode_ON = true;
    c.MAZDA_Mode_Factor = 120;
    c.Pump_Type = "PTS-70";
    c.Pump_Dry_Test_ON = false;
    c.Pump_MeasureDelay = 40;
    c.Pump_PressRise = 200;
    c.Pump_Time = 50;
    c.Level_Type = "HANA";
    c.Level_Buzzer_ON = false;
    c.Level_Invert = true;
    c.Level_90 = true;
    c.Level1 = 300;
    c.Level2 = 250;
    c.Level3 = 200;
    c.Level4 = 150;
    c.Level5 = 100;
    c.GF_ETALON = 2000;
    c.MAP_Sensor_Type = "ANOTHER";
    c.MAP_Sensor_C1 = 6000;
    c.MAP_Sensor_C2 = 500;
    c.Lambda_Type = "0 - 5 V +";
    c.Lambda_Scale = 1;
    c.Lambda_ON = false;
    c.ST_Block_Gas = true;
    c.Pump_Hydr_Cond_ON = false;
    c.Pump_Hydr_Cond_Time_On = 120;
    c.Pump_Hydr_Cond_Time_Off = 40;
    c.Inject_Delay_ON = true;
    c.Inject_Delay = 1500;
    c.GPG_2Fuel_ON = true;
    c.GPG_2Fuel_Temp = 80;
    c.GPG_2Fuel_Period = 40;
    c.GPG_2Fuel_RPM_1 = 2000;
    c.GPG_2Fuel_RPM_2 = 5000;
    c.GPG_2Fuel_Petrol_1 = 4000;
    c.GPG_2Fuel_Petrol_2 = 7000;
    c.GPG_2Fuel_Time_11 = 5;
    c.GPG_2Fuel_Time_12 = 6;
    c.GPG_2Fuel_Time_21 = 7;
    c.GPG_2Fuel_Time_22 = 8;
    c.GPG_2Fuel_Delay = 45;
    c.RPM_Brown_Wire = 3;
    c.RPM_Virtual_Logic_ON = true;
    c.RPM_Virtual_Logic_BS = true;
    c.RPM_Virtual_Power_Volt = 1200;
    c.RPM_Virtual_Logic_Volt = 500;
    c.PG_Dry_Start_ON = true;
    c.PG_Dry_Start_Count_1 = 3;
    c.PG_Dry_Start_Count_2 = 4;
    c.PG_Dry_Start_Count_3 = 5;
    c.PG_Dry_Start_Count_4 = 6;
    c.PG_Dry_Start_Count_5 = 7;
    c.PG_Dry_Start_Count_6 = 9;
    // Counted from 0: 2 is the third function, which exists from .27 on, and 1 is the second,
    // which older firmware also has.
    c.PG_Yellow_Wire = supports(c, FirmwareRule::Rule_27) ? 2 : 1;
    c.PG_YW_Timer_1 = 30;
    c.PG_YW_Timer_2 = 12;
    c.RPM_GI_Close_ON = supports(c, FirmwareRule::Rule_22);
    c.PI_StartStopMode_ON = supports(c, FirmwareRule::Rule_22);
    // A negative number, so that the sign has to survive the encoding as well.
    c.Offset_Adjust_CLB = -300;
    c.DIS_Active_ON = supports(c, FirmwareRule::Rule_27);
    // Both lists use 1 to 8 once each and differ at every index, so a shifted channel or a mix-up
    // of the two lists would show.
    c.DIS_PI = {2, 1, 4, 3, 6, 5, 8, 7};
    c.DIS_GI = {8, 7, 6, 5, 4, 3, 2, 1};
    c.GI_Ratio_12 = 0x12;
    c.GI_Ratio_34 = 0x34;
    c.GI_Ratio_56 = 0x56;
    c.GI_Ratio_78 = 0x78;
    c.GV_PWM_ON = supports(c, FirmwareRule::Rule_30);
    c.GV_Period = 30;
    c.GV_Speed = 60;
    c.GV_Acceleration = 1500;
    c.PI_Enrichment_ON = supports(c, FirmwareRule::Rule_30_Dated);
    c.PI_Enrichment_RPM = 2500;
    c.PI_Enrichment_MS = 12;
    c.OBD_ON = true;
    c.OBD_Gas_Pulse = 20;
    c.OBD_Clear_Date = "2024.05.17";
    c.OBD_Inject_Volt_Min = 100;
    c.OBD_Inject_Volt_Max = 450;
    c.OBD_Pump_Volt_Min = 120;
    c.OBD_Pump_Volt_Max = 430;
    c.OBD_Solenoid_Volt_Min = 140;
    c.OBD_Solenoid_Volt_Max = 410;
    c.OBD_Press_Volt_Min = 50;
    c.OBD_Press_Volt_Max = 480;
    c.OBD_Pressure_Low = 100;
    c.OBD_Pressure_High = 900;
    c.OBD_Voltage_Low = 1000;
    c.OBD_Voltage_High = 1800;
    // Below zero as well; it goes through the temperature table, where -10 degrees is found at
    // index 190.
    c.OBD_Temper_Low = -10;
    c.OBD_Temper_High = 110;
    // Filter and Delay differ for each kind, so settings that land in the wrong kind are noticed.
    // Kind 8, for example, gets filter 9 and delay 540.
    for (int k = 0; k < Configuration_Class::OBD_Kind_Count; ++k) {
        OBD_Kind_Settings &kind = c.OBD_Kind[k];
        kind.ON = k % 2 == 0;
        kind.GP_ON = k % 3 == 0;
        kind.RC_ON = k % 2 == 1;
        kind.Save_ON = k > 4;
        kind.Filter = k + 1;
        kind.Delay = (k + 1) * 60;
    }
}

// Every field other than the identification changed away from the sample: numbers to 0,
// flags flipped, texts emptied.
Configuration_Class cleared(const Configuration_Class &sample) {
    // Starting from a copy keeps the identification. Without the version the next read would
    // expect a different list of parameters.
    Configuration_Class c = sample;
    for (const ConfigField &f : ConfigFieldTable::fields()) {
        if (f.group == ConfigField::Group::Identification)
            continue;
        if (f.type == ConfigField::Type::Bool)
            f.setValue(c, !f.value(sample).toBool());
        else if (f.type == ConfigField::Type::Int)
            f.setValue(c, 0);
        else
            f.setValue(c, QString());
    }
    return c;
}

// Fields a read-back sets by rule although the firmware lacks the feature: they read as off.
const QSet<QString> &ruleGatedFlags() {
    static const QSet<QString> names{"RPM_GI_Close_ON", "PI_StartStopMode_ON", "DIS_Active_ON",
                                     "GPG_INJ_On",      "GV_PWM_ON",           "PI_Enrichment_ON"};
    return names;
}

// Works for full and partial reads. A field is expected to keep its earlier value unless its code
// was read, so the check also fails when a read touches a field it should leave alone.
void compareAfterRead(const Configuration_Class &read, const Configuration_Class &sample,
                      const Configuration_Class &before, const QList<int> &codesRead) {
    for (const ConfigField &f : ConfigFieldTable::fields()) {
        QVariant expected = f.value(before);
        // MAP_OffSet is the exception: it must keep its earlier value even when its code is in the
        // list.
        if (codesRead.contains(f.param) && f.key != "MAP_OffSet")
            expected = f.value(sample);
        if (ruleGatedFlags().contains(f.key) && codesRead.contains(f.param))
            expected = f.value(sample); // the sample keeps them off where unsupported
        if (f.key == "Car_Num")
            expected = f.value(sample); // read with every configuration
        // This field is restored together with code 104, whatever code its own table entry names.
        if (f.key == "Lambda_Scale" && codesRead.contains(104))
            expected = f.value(sample);
        // Stops at the first field that differs and names its key with both values.
        QVERIFY2(f.value(read) == expected,
                 qPrintable(QStringLiteral("%1: read %2, expected %3")
                                .arg(f.key, f.value(read).toString(), expected.toString())));
    }
}

} // namespace

class TestConfigRoundTrip : public QObject {
    Q_OBJECT
private slots:
    // The last column is the number of parameters in the first block. It grows from 59 to 70 as
    // newer firmware adds features.
    void writeClearRead_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("codes");
        QTest::newRow("4.20") << "4.20"
                              << "2015.06.01" << 59;
        QTest::newRow("6.27") << "6.27"
                              << "2019.02.11" << 64;
        QTest::newRow("8.30") << "8.30"
                              << "2022.03.14" << 70;
    }
    void writeClearRead() {
        QFETCH(QString, version);
        QFETCH(QString, date);
        QFETCH(int, codes);
        SimRig rig(version, date);
        rig.connect();
        QCOMPARE(rig.config.Version_Code, Configuration_Class::versionCodeOf(version));
        QCOMPARE(ParamLists::Param_Block_List(rig.config).size(), codes);

        fillSample(rig.config);
        // Differs on purpose from the file name set next, so the write has to take the number from
        // the file.
        rig.config.Car_Num = "ZZ";
        rig.fileName = "AB-12.cfg"; // the file chosen names the car
        const qsizetype before = rig.port.written().size();
        rig.runOperation(2);
        QList<int> sent;
        for (qsizetype i = before; i < rig.port.written().size(); ++i)
            sent << rig.sentCommand(i);
        // The first 49 is the poll still under way and the last shows that polling has resumed.
        // The configuration itself goes out with command 59, at offset 4.
        QCOMPARE(sent, (QList<int>{49, 35, 58, 35, 59, 49}));
        // Each parameter takes three bytes, its code and two values, and the frame adds three
        // more: 3 * 59 + 3 = 180 for 4.20.
        QCOMPARE(rig.port.written().at(before + 4).size(), 3 * codes + 3);
        // The ECU stores the number padded to a fixed width, so just the first five characters are
        // compared.
        QCOMPARE(rig.ecu.carNumber().left(5), QByteArray("AB-12"));
        rig.runOperation(30);

        // Copied after the writes because writing changes the record too: Car_Num has gone from
        // "ZZ" to "AB-12".
        const Configuration_Class sample = rig.config;
        const Configuration_Class blank = cleared(sample);
        rig.config = blank;
        rig.runOperation(3);
        QList<int> firstBlock = ParamLists::Param_Block_List(sample);
        // The second block has not been read yet, so its fields must still hold the blank values
        // here.
        compareAfterRead(rig.config, sample, blank, firstBlock);
        QCOMPARE(rig.config.Car_Num, QString("AB-12"));

        // The second block is read when connecting.
        rig.config = blank;
        // The record was blanked again, so nothing left over from the first read can pass as the
        // result of this one. The two exchanges below stand for the connect and the
        // identification, as in connect().
        rig.engine.startConnectScript();
        rig.exchange();
        rig.exchange();
        rig.runUntilPolling();
        compareAfterRead(rig.config, sample, blank,
                         firstBlock + ParamLists::Param_Block2_List(sample));
    }

    // Changing one value must send a short frame and not the whole configuration. Parameter 72
    // takes 75 along with it.
    void changeScriptSendsTheChangeList() {
        SimRig rig("4.20", "2015.06.01");
        rig.connect();
        rig.config.PG_PressInject = 500;
        const qsizetype before = rig.port.written().size();
        rig.runOperation(72);
        // The change is the third frame after the mark. The expected bytes come from the same
        // record, so the frames must match completely.
        QCOMPARE(rig.port.written().at(before + 2),
                 rig.commands.Write_Params(29, rig.transfer.Collect_Params({72, 75})).frame);
        // Checks what the ECU has stored, not just what was sent: the pair of value bytes for code
        // 72.
        QCOMPARE(rig.ecu.parameter(72), QByteArray(1, char(rig.transfer.Build_Param(72).a))
                                            .append(char(rig.transfer.Build_Param(72).b)));
    }
};

// Supplies the QCoreApplication whose events connect() processes.
QTEST_GUILESS_MAIN(TestConfigRoundTrip)
#include "tst_config_roundtrip.moc"
