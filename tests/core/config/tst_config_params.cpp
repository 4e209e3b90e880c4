/*
 * Checks how configuration fields are turned into the two bytes of a numbered parameter and back,
 * and which parameter codes belong to a firmware version. ParamCodec works on the record it was
 * given: Build_Param reads fields from it and Decode_Param writes a reply into it, with Catalogues
 * resolving type names and an optional TemperatureTable resolving raw temperatures. The version in
 * the record decides which bits are sent or accepted. ParamLists and ParamKindTable are tested on
 * their own, without a codec.
 */
#include "config/Catalogues.h"
#include "config/ConfigFieldTable.h"
#include "config/Configuration_Class.h"
#include "config/ParamCodec.h"
#include "config/ParamKindTable.h"
#include "config/ParamLists.h"
#include "link/TemperatureTable.h"

#include <QTest>

namespace {
// The date matters as well as the version, because the block list of 8.30 changes with it; the
// default lies after that change.
Configuration_Class firmware(int versionCode, const QString &date = QStringLiteral("2022.01.01")) {
    Configuration_Class c;
    c.Version_Code = versionCode;
    c.Program_Date = date;
    return c;
}

// The null check names the missing key in the test output. A failure leaves only this helper, not
// the test that called it.
void setField(Configuration_Class &c, const QString &key, const QVariant &value) {
    const ConfigField *f = ConfigFieldTable::find(key);
    QVERIFY2(f, qPrintable(key));
    QVERIFY(f->setValue(c, value));
}

QVariant field(const Configuration_Class &c, const QString &key) {
    return ConfigFieldTable::find(key)->value(c);
}
} // namespace

class TestConfigParams : public QObject {
    Q_OBJECT
private slots:
    // One field set to a value gives bytes A, B; the reply the ECU makes of them reads back
    // the same value.
    void entryBytes_data() {
        // The columns a and b are the bytes as sent. The reply may hold them in another order,
        // which replyOf() works out for each code.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        // Zero has a substitute on the wire: 0 goes out as 128, while 7 goes out unchanged.
        QTest::newRow("PG_Time 0 travels as 128") << "PG_Time" << QVariant(0) << 95 << 128 << 5;
        QTest::newRow("PG_Time 7") << "PG_Time" << QVariant(7) << 95 << 7 << 5;
        // The offset is sent as sign and magnitude, not as two's complement: 300 is 0x012C, and
        // the top bit of a marks the minus, giving 0x81 0x2C. In the same way 1000 is 0x03E8 and
        // -1000 becomes 0x83 0xE8.
        QTest::newRow("offset -300")
            << "Offset_Adjust_CLB" << QVariant(-300) << 124 << 0x81 << 0x2C;
        QTest::newRow("offset +300") << "Offset_Adjust_CLB" << QVariant(300) << 124 << 0x01 << 0x2C;
        QTest::newRow("offset -1000")
            << "Offset_Adjust_CLB" << QVariant(-1000) << 124 << 0x83 << 0xE8;
        // High byte first: 1 * 256 + 66 = 322.
        QTest::newRow("plain word") << "Inject_Duty" << QVariant(322) << 84 << 1 << 66;
        // The value is multiplied by 1000: 32 becomes 32000, which is 0x7D00.
        QTest::newRow("injector range in us")
            << "Inject_Range" << QVariant(32) << 82 << 0x7D << 0x00;
        // Speed is sent as its reciprocal: 30000000 / 600 = 50000, which is 0xC350. A higher speed
        // therefore gives a smaller word.
        QTest::newRow("rpm as crank period") << "PG_RPM" << QVariant(600) << 73 << 0xC3 << 0x50;
        QTest::newRow("filter ticks") << "RPM_Filter" << QVariant(10) << 71 << 0 << 250;
        QTest::newRow("priming in 2 s steps") << "PG_PrimingTime" << QVariant(40) << 96 << 20 << 0;
        // A factor of 100 corresponds to 128, so 50 gives 64. For 199 the product is 254.72,
        // rounded to 255, the largest value a byte can hold; going back, 255 / 1.28 is 199.2 and
        // reads as 199.
        QTest::newRow("factor byte") << "Petrol_Filter_Factor" << QVariant(50) << 102 << 64 << 128;
        QTest::newRow("factor byte top")
            << "Petrol_Filter_Factor" << QVariant(199) << 102 << 255 << 128;
        QTest::newRow("acceleration in 10 ms")
            << "GV_Acceleration" << QVariant(1000) << 164 << 100 << 0;
        // The field takes only the high four bits of a, so 9 appears as 0x90.
        QTest::newRow("nibbles") << "DIS_PI_2" << QVariant(9) << 125 << 0x90 << 0x00;
        QTest::newRow("delay in 5 s") << "OBD_Pump_Delay" << QVariant(600) << 150 << 0 << 120;
        QTest::newRow("error flags")
            << "OBD_Temp_Sensor_ON" << QVariant(true) << 131 << 0x02 << 0x00;
        // The date is packed into one word: 24 years after 2000 shifted by 9, month 5 shifted by
        // 5, and day 17. That is 0x3000 + 0xA0 + 0x11 = 0x30B1.
        QTest::newRow("clear date")
            << "OBD_Clear_Date" << QVariant("2024.05.17") << 129 << 0x30 << 0xB1;
        // 1200 hundredths are 12 V, six tenths of a 20 V range; six tenths of a ten-bit reading is
        // about 614, or 0x0266.
        QTest::newRow("volt20") << "RPM_Virtual_Power_Volt" << QVariant(1200) << 118 << 0x02
                                << 0x66;
    }
    void entryBytes() {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, code);
        QFETCH(int, a);
        QFETCH(int, b);
        Catalogues catalogues;
        // A high version is used so that the fields in the table are not held back by version
        // rules.
        Configuration_Class sent = firmware(830);
        setField(sent, key, value);
        ParamCodec codec(sent, catalogues);
        const ParamEntry entry = codec.Build_Param(code);
        QCOMPARE(entry.code, code);
        QCOMPARE(int(entry.a), a);
        QCOMPARE(int(entry.b), b);

        // The bytes are decoded into a fresh record by a second codec, so the value has to come
        // from the reply and not from the record that was sent.
        Configuration_Class read = firmware(830);
        ParamCodec reader(read, catalogues);
        const auto reply = ParamKindTable::replyOf(code, entry.a, entry.b);
        reader.Decode_Param(code, reply[0], reply[1]);
        QCOMPARE(field(read, key), field(sent, key));
    }

    void levelWithFlags() {
        Catalogues catalogues;
        Configuration_Class c = firmware(420);
        // 806 is 0x326, so the level takes b and the lowest two bits of a. The three flags that
        // are true add 0xD0 to a, which gives 0xD3 0x26.
        c.Level1 = 806;
        c.Level_Invert = true;
        c.Level_90 = false;
        c.Level_Buzzer_ON = true;
        c.GP_Buzzer_ON = true;
        ParamCodec codec(c, catalogues);
        QCOMPARE(codec.Build_Param(88), (ParamEntry{88, 0xD3, 0x26}));

        Configuration_Class read = firmware(420);
        // These two start opposite to the expected result, so decoding has to clear one flag and
        // set the other. The reply carries the low byte first, hence 0x26 before 0xD3.
        read.Level_90 = true;
        read.Level_Buzzer_ON = false;
        ParamCodec(read, catalogues).Decode_Param(88, 0x26, 0xD3);
        QCOMPARE(read.Level1, 806);
        QVERIFY(read.Level_Invert && !read.Level_90 && read.Level_Buzzer_ON && read.GP_Buzzer_ON);
        QVERIFY(!read.GPG_INJ_On);
    }

    void ruleGatedBits_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("a66");
        QTest::addColumn<int>("b66");
        QTest::addColumn<int>("a88");
        QTest::newRow("4.20: no gated bit goes out") << 420 << 0x00 << 0x00 << 0x00;
        QTest::newRow("4.27: yellow wire 2, DIS, INJ") << 427 << 0x20 << 0xC8 << 0x08;
        QTest::newRow("4.28: also gas valve PWM") << 428 << 0x20 << 0xC8 << 0x0C;
    }
    void ruleGatedBits() {
        QFETCH(int, version);
        QFETCH(int, a66);
        QFETCH(int, b66);
        QFETCH(int, a88);
        Catalogues catalogues;
        Configuration_Class c = firmware(version);
        // The same settings are used for every version, so a difference in the bytes comes from
        // the version rules alone.
        c.PG_GAS_Accident_ON = false;
        c.RPM_GI_Close_ON = true;
        c.PI_StartStopMode_ON = true;
        c.PG_Yellow_Wire = 2;
        c.DIS_Active_ON = true;
        c.GPG_INJ_On = true;
        c.GV_PWM_ON = true;
        // With the level at zero and the buzzers off, only the gated bits can appear in the first
        // byte of 88: 0x08 from 4.27 on, and 0x04 added in 4.28.
        c.Level1 = 0;
        c.Level_Buzzer_ON = false;
        c.GP_Buzzer_ON = false;
        ParamCodec codec(c, catalogues);
        QCOMPARE(codec.Build_Param(66), (ParamEntry{66, std::uint8_t(a66), std::uint8_t(b66)}));
        QCOMPARE(int(codec.Build_Param(88).a), a88);
    }

    // The wire setting is derived from two bits of the reply. Bit 0x02 selects a virtual signal
    // and 0x08 then tells level 2 from level 3; without 0x02 the result is 1, whatever 0x08 says.
    void brownWireDerivedFromReply_data() {
        QTest::addColumn<int>("r0");
        QTest::addColumn<int>("brownWire");
        QTest::newRow("physical") << 0x00 << 1;
        QTest::newRow("logic without virtual") << 0x08 << 1;
        QTest::newRow("battery level") << 0x02 << 2;
        QTest::newRow("brown wire level") << 0x0A << 3;
    }
    void brownWireDerivedFromReply() {
        QFETCH(int, r0);
        QFETCH(int, brownWire);
        Catalogues catalogues;
        Configuration_Class c = firmware(420);
        ParamCodec(c, catalogues).Decode_Param(66, std::uint8_t(r0), 0);
        QCOMPARE(c.RPM_Brown_Wire, brownWire);
    }

    void yellowWireFromReply() {
        Catalogues catalogues;
        Configuration_Class old = firmware(426);
        ParamCodec(old, catalogues).Decode_Param(66, 0, 0x08);
        QCOMPARE(old.PG_Yellow_Wire, 0); // function 2 needs .27
        Configuration_Class c = firmware(427);
        // 0x28 holds both 0x20 and 0x08. The second alone would select function 2.
        ParamCodec(c, catalogues).Decode_Param(66, 0, 0x28);
        QCOMPARE(c.PG_Yellow_Wire, 1); // bit 5 wins
    }

    // Catalogue positions count from one. Zero and positions past the end both read back as the
    // text "Error", and the time in the second byte is still taken over.
    void cataloguePositionsReadBack_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("pump");
        QTest::newRow("position 0") << 0 << "Error";
        QTest::newRow("first") << 1 << "PTS-40";
        QTest::newRow("last") << 2 << "PTS-70";
        QTest::newRow("beyond") << 3 << "Error";
    }
    void cataloguePositionsReadBack() {
        QFETCH(int, position);
        QFETCH(QString, pump);
        Catalogues catalogues;
        Configuration_Class c = firmware(420);
        ParamCodec(c, catalogues).Decode_Param(103, std::uint8_t(position), 95);
        QCOMPARE(c.Pump_Type, pump);
        QCOMPARE(c.Pump_Time, 95);
    }

    void unknownCatalogueTextSendsZero() {
        Catalogues catalogues;
        Configuration_Class c = firmware(420);
        // A text the catalogue does not hold goes out as position 0, the position that reads back
        // as "Error". The number in the second byte is sent as usual.
        c.Inject_Type = "Error";
        c.Inject_Num = 6;
        QCOMPARE(ParamCodec(c, catalogues).Build_Param(101), (ParamEntry{101, 0, 6}));
    }

    void lambdaTypeReadBackKeepsScale() {
        Catalogues catalogues;
        Configuration_Class c = firmware(420);
        // The scale comes from the second reply byte; selecting the sensor type must not replace
        // it.
        ParamCodec(c, catalogues).Decode_Param(104, 1, 3);
        QCOMPARE(c.Lambda_Type, QString("0,8 - 1,6 V"));
        QCOMPARE(c.Lambda_Scale, 3);
    }

    void pressureReadBackRoundsDownToTenths() {
        Catalogues catalogues;
        Configuration_Class c = firmware(420);
        // The coefficients are held in thousandths: 6600 is the slope 6.6 and 1307 the offset
        // 1.307.
        c.MAP_Sensor_C1 = 6600;
        c.MAP_Sensor_C2 = 1307;
        ParamCodec codec(c, catalogues);
        // Raw 100: 0.48 V x 6.6 - 1.307 = 1.861 bar, held as 1.80 bar.
        codec.Decode_Param(72, 100, 0);
        QCOMPARE(c.PG_PressInject, 180);
        // Parameter 74 holds whole bar: raw 700 gives 21.27 bar.
        codec.Decode_Param(74, 700 % 256, 700 / 256);
        QCOMPARE(c.GP_PressMore, 21);
        // Every pressure that is a multiple of 0.1 bar comes back unchanged.
        for (int v = 100; v <= 1500; v += 10) {
            c.PG_PressInject = v;
            const ParamEntry e = codec.Build_Param(72);
            codec.Decode_Param(72, e.b, e.a);
            QCOMPARE(c.PG_PressInject, v);
        }
    }

    void temperatureReadBackTruncatesToDegrees() {
        Catalogues catalogues;
        TemperatureTable table;
        QVector<qint16> values(1024, 0);
        // The table is indexed by the raw ten-bit reading and holds tenths of a degree. 237
        // becomes 23, and -57 becomes -5 and not -6, because the fraction is cut off towards zero.
        values[5] = 237;
        values[6] = -57;
        table.setValues(values);
        Configuration_Class c = firmware(420);
        // The codec gets a pointer to the table, so the table has to exist as long as the codec
        // may use it.
        ParamCodec codec(c, catalogues, &table);
        codec.Decode_Param(110, 5, 0);
        QCOMPARE(c.GPG_2Fuel_Temp, 23);
        codec.Decode_Param(147, 6, 0);
        QCOMPARE(c.OBD_Temper_Low, -5);
        // Without the table the raw value means nothing: the field keeps what it holds.
        codec.setTemperatureTable(nullptr);
        codec.Decode_Param(110, 5, 0);
        QCOMPARE(c.GPG_2Fuel_Temp, 23);
    }

    void injectorLoadInsteadOfSpeed() {
        Catalogues catalogues;
        Configuration_Class c = firmware(427);
        // The flag changes the unit of parameter 79. When set, 70 is sent as it is; when clear,
        // 5000 is sent as 30000000 / 5000 = 6000, which is 0x1770. The codec sees the new flag
        // because it works on the record itself.
        c.GPG_INJ_On = true;
        c.GPG_RPM_Petrol = 70;
        ParamCodec codec(c, catalogues);
        QCOMPARE(codec.Build_Param(79), (ParamEntry{79, 0, 70}));
        c.GPG_INJ_On = false;
        c.GPG_RPM_Petrol = 5000;
        QCOMPARE(codec.Build_Param(79), (ParamEntry{79, 0x17, 0x70}));

        // Read back: 79 and 80 hold raw words until 88 says which unit they are in.
        Configuration_Class read = firmware(427);
        ParamCodec reader(read, catalogues);
        // The order matters: 79 and 80 are decoded first, and only the reply to 88 settles their
        // meaning. With the flag bit 0x08 clear, 0x1770 is turned into 5000; with it set, the 70
        // stays a load.
        reader.Decode_Param(79, 0x70, 0x17);
        reader.Decode_Param(80, 70, 0);
        reader.Decode_Param(88, 0, 0x00);
        QCOMPARE(read.GPG_RPM_Petrol, 5000);
        reader.Decode_Param(79, 70, 0);
        reader.Decode_Param(88, 0, 0x08);
        QVERIFY(read.GPG_INJ_On);
        QCOMPARE(read.GPG_RPM_Petrol, 70);
    }

    void rpmSearchFlag() {
        Catalogues catalogues;
        Configuration_Class c = firmware(420);
        c.RPM_Sensitiv = 300;
        ParamCodec codec(c, catalogues);
        const ParamEntry plain = codec.Build_Param(70);
        // The running search is state of the codec, not of the record. It adds the top bit to a,
        // and decoding has to mask that bit out, or the sensitivity would no longer read as 300.
        codec.setRpmSearchRunning(true);
        const ParamEntry flagged = codec.Build_Param(70);
        QCOMPARE(int(flagged.a), plain.a | 0x80);
        codec.Decode_Param(70, flagged.b, flagged.a);
        QCOMPARE(c.RPM_Sensitiv, 300);
    }

    void paramBlockList_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("last");
        // Up to 6.27 the counts match unbroken runs, such as 65 to 123 for 59 codes. For 8.30
        // there are gaps, and a date of 2021.08.27 or later adds two codes. A version without a
        // family gives an empty list.
        QTest::newRow("4.20") << 420 << "2015.01.01" << 59 << 123;
        QTest::newRow("4.15") << 415 << "" << 43 << 107;
        QTest::newRow("6.27") << 627 << "" << 64 << 128;
        QTest::newRow("8.30 old date") << 830 << "2021.08.26" << 68 << 164;
        QTest::newRow("8.30 dated") << 830 << "2021.08.27" << 70 << 166;
        QTest::newRow("no family") << 530 << "" << 0 << 0;
    }
    void paramBlockList() {
        QFETCH(int, version);
        QFETCH(QString, date);
        QFETCH(int, count);
        QFETCH(int, last);
        const QList<int> list = ParamLists::Param_Block_List(version, date);
        QCOMPARE(list.size(), count);
        // An empty list has no first or last code to ask for.
        if (count > 0) {
            QCOMPARE(list.first(), 65);
            QCOMPARE(list.last(), last);
        }
    }

    void secondBlockList() {
        // The second block starts at 129 and exists from 4.20 on; one step earlier the list is
        // empty.
        QCOMPARE(ParamLists::Param_Block2_List(420).size(), 30);
        QCOMPARE(ParamLists::Param_Block2_List(420).first(), 129);
        QVERIFY(ParamLists::Param_Block2_List(419).isEmpty());
    }

    void changeLists_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("injectDelay");
        QTest::addColumn<QList<int>>("list");
        // The changed code comes first, followed by the codes that go with it. The whole list is
        // compared, so its order counts. Version and injection delay can add codes: 86 brings 109
        // from 4.16 on, but not on 4.15.
        QTest::newRow("69") << 69 << 420 << false
                            << QList<int>{69, 72, 74, 76, 77, 75, 78, 87, 67, 68};
        QTest::newRow("104") << 104 << 420 << false
                             << QList<int>{104, 72, 74, 76, 77, 75, 78, 87, 67, 68};
        QTest::newRow("65 on 4.20") << 65 << 420 << false << QList<int>{65, 86, 80, 79};
        QTest::newRow("65 on 4.27 with delay")
            << 65 << 427 << true << QList<int>{65, 109, 86, 80, 79, 88};
        QTest::newRow("86 on 4.15") << 86 << 415 << false << QList<int>{86};
        QTest::newRow("86 on 4.16") << 86 << 416 << false << QList<int>{86, 109};
        QTest::newRow("129 with service actions") << 129 << 420 << false << QList<int>{129, 36};
        QTest::newRow("other") << 150 << 420 << false << QList<int>{150};
    }
    void changeLists() {
        QFETCH(int, code);
        QFETCH(int, version);
        QFETCH(bool, injectDelay);
        QFETCH(QList<int>, list);
        Configuration_Class c = firmware(version);
        c.Inject_Delay_ON = injectDelay;
        QCOMPARE(ParamLists::Change_List(code, c), list);
    }

    void kindsCoverEveryCode() {
        for (int code = 0; code < 256; ++code) {
            // Each possible byte value is tried. A code has a kind exactly when it is a parameter,
            // with 36 as the one code allowed a kind of its own; it also follows 129 in the change
            // lists.
            const bool parameter = ParamKindTable::isParameterCode(code);
            const bool known = ParamKindTable::kindOf(code) != ParamKindTable::Kind::None;
            QCOMPARE(known, parameter || code == 36);
        }
        QCOMPARE(ParamKindTable::kindOf(124), ParamKindTable::Kind::Word);
        QCOMPARE(ParamKindTable::kindOf(149), ParamKindTable::Kind::Pair);
    }
};

QTEST_GUILESS_MAIN(TestConfigParams)
#include "tst_config_params.moc"
