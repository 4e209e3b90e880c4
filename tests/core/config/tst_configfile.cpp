/*
 * Checks the saving and loading of configuration files, together with the history copies and the
 * car-number rule that go with them. Most tests use a Fixture, which joins a record, its
 * catalogues and a ConfigFile with a fixed clock in a temporary folder; they write or save a file
 * there, then read back either its raw lines or the record. Raw lines show the stored form and key
 * order, while the record shows which values a load accepts, keeps or clears. Other parts of the
 * program join in through callbacks, which the tests replace with small lambdas.
 */
#include "config/CarFileName.h"
#include "config/CarNumberRule.h"
#include "config/Catalogues.h"
#include "config/ConfigFieldTable.h"
#include "config/ConfigFile.h"
#include "config/ConfigHistory.h"
#include "config/Configuration_Class.h"
#include "config/Key_Store.h"
#include "link/LiveData.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// Every byte of a literal, NULs included, without its terminating NUL.
template <qsizetype N> QByteArray bytesOf(const char (&text)[N]) {
    // Taking the size from the array type keeps NUL bytes inside the literal; a plain const char
    // pointer would end at the first one. N counts the closing NUL, hence N - 1.
    return QByteArray(text, N - 1);
}

// One fixed moment for every save, so the stored date and the history names can be compared with
// literals.
const QDateTime SaveTime(QDate(2024, 5, 17), QTime(14, 30));
// A snapshot value the file does not give.
constexpr int NotRead = std::numeric_limits<int>::min();

// A file that cannot be opened reads as empty, so an empty result does not prove that the file
// exists.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content. There is no text mode, so the CR LF pairs and binary bytes of the
// tests reach the disk unchanged on every platform.
void writeAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Latin-1 maps each byte to one character, so control codes survive and can be compared. The last
// CR LF leaves one empty piece after the split, which is removed; empty lines further up stay.
QStringList lines(const QString &path) {
    QStringList out = QString::fromLatin1(readAll(path)).split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// The key is what stands before the first space: "RPM_Sensitiv 90 {}" gives "RPM_Sensitiv".
QStringList keysOf(const QString &path) {
    QStringList keys;
    for (const QString &line : lines(path))
        keys << line.section(QLatin1Char(' '), 0, 0);
    return keys;
}

// A record, its catalogues and a file object with a fixed clock and date form.
struct Fixture {
    // Members are built in the order of declaration, so the record and the catalogues must stand
    // before the file object that is given them. Tests change the record afterwards and expect the
    // file object to see it.
    Configuration_Class record;
    Catalogues catalogues;
    ConfigFile file{record, catalogues};
    QTemporaryDir dir;

    Fixture() {
        file.setClock([] { return SaveTime; });
        // A fixed form keeps the date independent of the locale of the machine that runs the
        // tests.
        file.setDateFormatter(
            [](const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); });
    }
    QString path(const QString &name = QStringLiteral("AB123.cfg")) const {
        return dir.filePath(name);
    }
};

// Every keyed field changed away from its start value, within what its storage holds.
void changeEveryField(Configuration_Class &c, const Catalogues &cat) {
    // Counts every field, keyless ones too, so a value follows from the field's place in the
    // table. Neighbouring fields get different values, and a value stored under the wrong key
    // shows.
    int i = 0;
    for (const ConfigField &f : ConfigFieldTable::fields()) {
        ++i;
        if (!f.hasKey())
            continue;
        switch (f.type) {
        case ConfigField::Type::Bool:
            f.setValue(c, !f.value(c).toBool());
            break;
        case ConfigField::Type::Int:
            // Each width gets values it can hold: for i = 37 the byte case gives 262 & 0xFF = 6.
            // Fields that are neither 8 nor 16 bits wide get negative numbers, so the sign is
            // tested as well.
            f.setValue(c, f.bits == 8 ? (i * 7 + 3) & 0xFF : f.bits == 16 ? 1000 + i : -5 - i);
            break;
        case ConfigField::Type::Text:
            f.setValue(c, QStringLiteral("Text %1 of %2").arg(i).arg(f.key));
            break;
        }
    }
    // The generated texts would not do here: the version must yield a number, and the fields below
    // must name an entry of their catalogue, since a load leaves a field alone when its name is
    // unknown.
    c.Program_Version = QStringLiteral("4.30");
    c.RPM_Divider = cat.RPM_Dividers.at(2);
    c.Inject_Type = cat.injectTypeNames().at(1);
    c.Pump_Type = cat.pumpNames().at(1);
    c.Level_Type = cat.levelSensorNames().at(1);
    c.MAP_Sensor_Type = cat.mapSensorNames().at(1);
    c.Lambda_Type = cat.lambdaNames().at(1);
    // Already holds the coded line break, because this is the form a load gives back; a plain CR
    // LF would not compare equal after the round trip.
    c.Car_Comments = QStringLiteral("first\x1D\x1Asecond");
    // Set apart from the field loop, as this array is compared on its own later. Entry 1 gets 254,
    // entry 2 gets 253, so a shift by one entry shows.
    for (int n = 0; n < Configuration_Class::RC_Level_Size; ++n)
        c.RC_Level[size_t(n)] = std::uint8_t(255 - n);
}

} // namespace

class ConfigFileTest : public QObject {
    Q_OBJECT

private slots:
    void savedLines_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("line");
        // A value starts after 29 columns of key and blanks. Longer keys would not be cut.
        const auto pad = [](const char *key) { return QString::fromLatin1(key).leftJustified(29); };
        // Spelled out without pad() as a check on the width itself: 12 characters of key and 17
        // blanks make 29.
        QTest::newRow("integer") << "RPM_Sensitiv"
                                 << QStringLiteral("RPM_Sensitiv") + QString(17, u' ') +
                                        QStringLiteral("90 {}");
        QTest::newRow("true") << "RPM_AutoFilter_ON" << pad("RPM_AutoFilter_ON") + "True {}";
        QTest::newRow("false") << "Lambda_ON" << pad("Lambda_ON") + "False {}";
        QTest::newRow("negative") << "Offset_Adjust_CLB" << pad("Offset_Adjust_CLB") + "-300 {}";
        // The literal is split because b is a hexadecimal digit: written in one piece, the escape
        // would take it in.
        QTest::newRow("comments coded") << "Car_Comments"
                                        << pad("Car_Comments") + "a\x1D\x1A"
                                                                 "b {}";
        QTest::newRow("date of the save") << "Date_Save" << pad("Date_Save") + "17.05.2024 {}";
        // The braces hold the remark of a key; where the lookup gives none, they are still
        // written, but empty.
        QTest::newRow("remark") << "Program_Name" << pad("Program_Name") + "Ostrel {Model name}";
        QTest::newRow("remote control") << "RC_Level_127" << pad("RC_Level_127") + "200 {}";
        QTest::newRow("dual injection") << "DIS_GI_8" << pad("DIS_GI_8") + "15 {}";
        // Entry 9 of OBD_Kind is stored under the name Temp_Sensor, and not under its index.
        QTest::newRow("error records")
            << "OBD_Temp_Sensor_Delay" << pad("OBD_Temp_Sensor_Delay") + "600 {}";
    }
    void savedLines() {
        QFETCH(QString, key);
        QFETCH(QString, line);
        Fixture fx;
        fx.record.RPM_Sensitiv = 90;
        fx.record.RPM_AutoFilter_ON = true;
        fx.record.Lambda_ON = false;
        fx.record.Offset_Adjust_CLB = -300;
        // Typed line breaks are coded as well, so the text stays on its line.
        fx.record.Car_Comments = QStringLiteral("a\r\nb");
        fx.record.RC_Level[127] = 200;
        fx.record.DIS_GI[7] = 15;
        fx.record.OBD_Kind[9].Delay = 600;
        // The lookup is asked with the key plus "_Rem". An empty answer for the other keys leads
        // to the "{}" the other rows expect.
        fx.file.setRemarkLookup([](const QString &k) {
            return k == QLatin1String("Program_Name_Rem") ? QStringLiteral("Model name")
                                                          : QString();
        });
        QVERIFY(fx.file.Save_Config(fx.path()));
        const QStringList saved = lines(fx.path());
        // The blank after the key makes the match exact; without it "RC_Level_12" would also find
        // "RC_Level_127".
        const auto it = std::find_if(saved.begin(), saved.end(),
                                     [&](const QString &l) { return l.startsWith(key + u' '); });
        QVERIFY2(it != saved.end(), qPrintable(key));
        QCOMPARE(*it, line);
        // A successful save also puts the new date into the record, not only into the file.
        QCOMPARE(fx.record.Date_Save, QStringLiteral("17.05.2024"));
    }

    // Checks neighbouring pairs and not the full list, so the places where one group of keys ends
    // and the next begins are pinned down. A new key placed between two of these names will fail
    // the test.
    void newFileKeepsTheKeyOrder() {
        Fixture fx;
        fx.record.OBD_ON = false;
        // Both low bits are set while the error records are off, which is the state that writes
        // both ERROR_ lines.
        fx.file.setErrorSnapshotSource([] { return ConfigFile::ErrorSnapshot{0x03, {}}; });
        // The map is registered before the correction tables, yet its key must come later in the
        // file. The slot decides the position, not the order of the calls. The read callback is
        // left empty, as nothing is loaded here.
        fx.file.addSection({ConfigFile::Slot::CalibrationMap,
                            [](Key_Store &s, const ConfigFile::TextLookup &) {
                                s.Store_Set_Int(QStringLiteral("Petrol_Point_1"), 2000);
                            },
                            {}});
        fx.file.addSection({ConfigFile::Slot::CorrectionTables,
                            [](Key_Store &s, const ConfigFile::TextLookup &) {
                                s.Store_Set_Int(QStringLiteral("Cor_Factor_1"), 100);
                            },
                            {}});
        QVERIFY(fx.file.Save_Config(fx.path()));
        const QStringList keys = keysOf(fx.path());
        const auto follows = [&](const char *a, const char *b) {
            // A missing key gives -1, and -1 + 1 would point at the first key of the file; the
            // check for at >= 0 keeps that from passing as a match.
            const int at = int(keys.indexOf(QLatin1String(a)));
            return at >= 0 && at + 1 < keys.size() && keys.at(at + 1) == QLatin1String(b);
        };
        QCOMPARE(keys.first(), QStringLiteral("Program_Name"));
        QVERIFY(follows("Work_Petrol", "RPM_Divider"));
        QVERIFY(follows("Lambda_ON", "Car_Model"));
        QVERIFY(follows("Car_Comments", "Date_Save"));
        QVERIFY(follows("Date_Save", "Pump_Hydr_Cond_ON"));
        QVERIFY(follows("DIS_Active_ON", "DIS_PI_1"));
        // The two dual injection arrays are written in turns, PI_1, GI_1 and so on up to GI_8, and
        // not one after the other. The priming times and dry-start counts below alternate in the
        // same way.
        QVERIFY(follows("DIS_PI_1", "DIS_GI_1"));
        QVERIFY(follows("DIS_GI_8", "RC_Level_1"));
        QVERIFY(follows("RC_Level_127", "GI_Ratio_12"));
        QVERIFY(follows("PI_Enrichment_MS", "ERROR_TempAUX1"));
        QVERIFY(follows("ERROR_TempAUX1", "ERROR_PressInject"));
        QVERIFY(follows("ERROR_PressInject", "Cor_Factor_1"));
        QVERIFY(follows("Cor_Factor_1", "PG_PrimingTime_1"));
        QVERIFY(follows("PG_PrimingTime_1", "PG_Dry_Start_Count_1"));
        QVERIFY(follows("PG_Dry_Start_Count_6", "Petrol_Point_1"));
        QVERIFY(follows("Petrol_Point_1", "OBD_Gas_Pulse"));
        QVERIFY(follows("OBD_Temper_High", "OBD_Injectors_ON"));
        QVERIFY(follows("OBD_Temp_Sensor_ON", "OBD_Injectors_GP_ON"));
        QCOMPARE(keys.last(), QStringLiteral("OBD_Temp_Sensor_Delay"));
        // Entry 0 exists in the array but has no key, and the car number is not stored in the file
        // at all.
        QVERIFY(!keys.contains(QStringLiteral("RC_Level_0")));
        QVERIFY(!keys.contains(QStringLiteral("Car_Num")));
    }

    // The word is a set of bits: 1 gives the AUX-1 line and 2 the pressure line while the records
    // are off. With the records on, measured values are written in place of these texts. A word of
    // 0 writes neither kind.
    void errorSnapshot_data() {
        QTest::addColumn<bool>("obdOn");
        QTest::addColumn<int>("word");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QStringList live{"OBD_Current_Injectors", "OBD_Error_Injectors"};
        const QStringList memo{"ERROR_TempAUX1", "ERROR_PressInject"};
        QTest::newRow("no error") << false << 0 << QStringList() << memo + live;
        QTest::newRow("AUX1 only") << false << 1 << QStringList{"ERROR_TempAUX1"}
                                   << QStringList{"ERROR_PressInject"} + live;
        QTest::newRow("pressure only") << false << 2 << QStringList{"ERROR_PressInject"}
                                       << QStringList{"ERROR_TempAUX1"} + live;
        QTest::newRow("records on") << true << 4 << live << memo;
        QTest::newRow("records on, no error") << true << 0 << QStringList() << memo + live;
    }
    void errorSnapshot() {
        QFETCH(bool, obdOn);
        QFETCH(int, word);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        Fixture fx;
        fx.record.OBD_ON = obdOn;
        ConfigFile::ErrorSnapshot snapshot{word, {}};
        // Index 9 is the entry stored as OBD_Error_Injectors; the 77 is looked for there at the
        // end.
        snapshot.values[9] = 77;
        fx.file.setErrorSnapshotSource([snapshot] { return snapshot; });
        // Returning the key inside the text shows which key the save asked for: the file's
        // ERROR_TempAUX1 is looked up as Memo_ERR_TempAUX1.
        fx.file.setTextLookup([](const QString &k) { return QStringLiteral("text of ") + k; });
        QVERIFY(fx.file.Save_Config(fx.path()));
        const QStringList keys = keysOf(fx.path());
        for (const QString &k : present)
            QVERIFY2(keys.contains(k), qPrintable(k));
        for (const QString &k : absent)
            QVERIFY2(!keys.contains(k), qPrintable(k));
        Key_Store store;
        QVERIFY(store.Store_Open(fx.path()));
        // Bit 1 occurs only in rows with the records off, so the ERROR_ entry must be there when
        // it is read.
        if (word & 1) {
            const auto entry = store.Store_Find(QStringLiteral("ERROR_TempAUX1"));
            QCOMPARE(entry->value, QStringLiteral("text of Memo_ERR_TempAUX1"));
            QCOMPARE(entry->remark, QStringLiteral("AUX-1 temperature sensor"));
        }
        if (obdOn && word)
            QCOMPARE(store.Store_Get_Int(QStringLiteral("OBD_Error_Injectors")), 77);
    }

    // Saving over a file updates it instead of replacing it. Known keys are rewritten where they
    // stand, foreign lines keep their place, value and remark, and record keys the file lacks
    // follow after the old lines.
    void existingFileKeepsItsOtherKeys() {
        Fixture fx;
        writeAll(fx.path(), "FOREIGN_KEY                  keep me {mine}\r\n"
                            "rpm_sensitiv 5\r\n"
                            "Petrol_Point_1               1500 {map}\r\n");
        fx.record.RPM_Sensitiv = 120;
        QVERIFY(fx.file.Save_Config(fx.path()));
        const QStringList saved = lines(fx.path());
        QCOMPARE(saved.at(0), QStringLiteral("FOREIGN_KEY                  keep me {mine}"));
        // The old line was found in spite of its lower case and is written back with the record's
        // spelling, the usual columns and a remark field.
        QCOMPARE(saved.at(1), QStringLiteral("RPM_Sensitiv                 120 {}"));
        // A key that this save does not set comes back in capitals, but its value and remark are
        // the old ones. No map section is registered here, so the point counts as foreign.
        QCOMPARE(saved.at(2), QStringLiteral("PETROL_POINT_1               1500 {map}"));
        QCOMPARE(saved.at(3).section(u' ', 0, 0), QStringLiteral("Program_Name"));
    }

    // The error snapshot a file kept, read back value by value.
    void errorSnapshotReadsBack_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<int>>("values");
        // The lines stand in the order of the expected list, so the position in the list is also
        // the index into the snapshot. The negative temperature shows that a sign is allowed
        // there.
        const QByteArray whole = "OBD_Current_Injectors 120\r\nOBD_Current_Pump 95\r\n"
                                 "OBD_Current_Solenoid 80\r\nPressVolt_Total 230\r\n"
                                 "PressInject_Total 105\r\nPower_Total 1380\r\n"
                                 "RPM_Total 910\r\nTempAUX1_Total -45\r\n"
                                 "OBD_Error_Mode 68\r\nOBD_Error_Injectors 5\r\n";
        QTest::newRow("whole") << whole << QList<int>{120, 95, 80, 230, 105, 1380, 910, -45, 68, 5};
        QTest::newRow("none") << QByteArray("RPM_Sensitiv 120\r\n") << QList<int>(10, NotRead);
        // A gap must stay a gap: the values after the missing word keep their own index and do not
        // move up.
        QTest::newRow("word missing")
            << QByteArray(whole).replace("OBD_Error_Mode 68\r\n", "")
            << QList<int>{120, 95, 80, 230, 105, 1380, 910, -45, NotRead, 5};
        // Each bad value is dropped alone. Text, a word of 70000 and an injector value of -1 count
        // as not read, while the -45 of the temperature is still accepted.
        QTest::newRow("garbled and out of range")
            << QByteArray(whole)
                   .replace("RPM_Total 910", "RPM_Total fast")
                   .replace("Error_Mode 68", "Error_Mode 70000")
                   .replace("Injectors 5", "Injectors -1")
            << QList<int>{120, 95, 80, 230, 105, 1380, NotRead, -45, NotRead, NotRead};
    }
    void errorSnapshotReadsBack() {
        QFETCH(QByteArray, file);
        QFETCH(QList<int>, values);
        Key_Store store(QStringLiteral("windows-1252"));
        // The bytes are parsed directly, so this test needs no file on disk.
        store.Store_Open_Bytes(file);
        const ConfigFile::SnapshotRead read = ConfigFile::readErrorSnapshot(store);
        for (int i = 0; i < ConfigFile::SnapshotValueCount; ++i) {
            const int expected = values.at(i);
            // The column holds plain integers, so the NotRead marker is turned into an empty
            // optional before the comparison.
            const std::optional<int> want =
                expected == NotRead ? std::nullopt : std::optional<int>(expected);
            QVERIFY2(read[size_t(i)] == want, ConfigFile::snapshotKeys()[size_t(i)]);
        }
        // What is read comes back into a reply's values; the rest of the reply stays.
        LiveData data;
        // 777 is in none of the rows. It must stay where the file gives no speed and be replaced
        // where it does; lambdaVolt has no key in the snapshot and must stay in each case.
        data.rpm = 777;
        data.lambdaVolt = 45;
        ConfigFile::putMeasuredValues(read, data);
        QCOMPARE(data.rpm, values.at(6) == NotRead ? 777 : values.at(6));
        QCOMPARE(data.lambdaVolt, 45);
    }

    // Only the error-record settings: OBD_ON and the configuration stay, and so does any
    // setting the file lacks or garbles.
    void errorRecordsAloneAreRead() {
        Fixture fx;
        fx.record.OBD_ON = true;
        fx.record.RPM_Sensitiv = 120;
        // Set to values the file does not contain: this one meets a garbled line, the next one has
        // no line at all, and both must survive.
        fx.record.OBD_Voltage_Low = 900;
        fx.record.OBD_Temper_High = 110;
        Key_Store store(QStringLiteral("windows-1252"));
        store.Store_Open_Bytes("OBD_ON False\r\nRPM_Sensitiv 60\r\nOBD_Gas_Pulse 25\r\n"
                               "OBD_Clear_Date 2026/01/02\r\nOBD_Pressure_Low 520\r\n"
                               "OBD_Voltage_Low low\r\nOBD_Temper_Low -20\r\n"
                               "OBD_RPM_Filter 20\r\nOBD_Press_Low_Delay 600\r\n"
                               "OBD_Injectors_GP_ON True\r\nOBD_Pump_ON maybe\r\n");
        // The file says "maybe" for this switch, so whatever the record starts with must remain.
        const bool pumpBefore = fx.record.OBD_Kind[1].ON;
        // Only settings that were really taken count: gas pulse, clear date, low pressure, low
        // temperature, speed filter, low-pressure delay and the injectors' GP switch. OBD_ON and
        // RPM_Sensitiv are outside the group, and two values do not convert.
        QCOMPARE(fx.file.readErrorRecords(store), 7);
        QVERIFY(fx.record.OBD_ON);
        QCOMPARE(fx.record.RPM_Sensitiv, 120);
        QCOMPARE(fx.record.OBD_Gas_Pulse, 25);
        QCOMPARE(fx.record.OBD_Clear_Date, QStringLiteral("2026/01/02"));
        QCOMPARE(fx.record.OBD_Pressure_Low, 520);
        QCOMPARE(fx.record.OBD_Voltage_Low, 900);
        QCOMPARE(fx.record.OBD_Temper_Low, -20);
        QCOMPARE(fx.record.OBD_Temper_High, 110);
        // The keys name the kind, the record uses an index: RPM is 8, Press_Low 4, Injectors 0 and
        // Pump 1.
        QCOMPARE(int(fx.record.OBD_Kind[8].Filter), 20);
        QCOMPARE(int(fx.record.OBD_Kind[4].Delay), 600);
        QVERIFY(fx.record.OBD_Kind[0].GP_ON);
        QCOMPARE(fx.record.OBD_Kind[1].ON, pumpBefore);
    }

    // Saves a changed record, loads it into a new one and saves that again. The first comparison
    // finds fields that are lost or altered, the second finds anything that is written differently
    // after a load.
    void roundTripOfTheWholeRecord() {
        Fixture fx;
        changeEveryField(fx.record, fx.catalogues);
        QVERIFY(fx.file.Save_Config(fx.path()));

        // A separate record, separate catalogues and a separate file object, so that every value
        // must have come through the file. The clock has to be the same, or the date line would
        // differ.
        Configuration_Class loaded;
        Catalogues catalogues;
        ConfigFile reader(loaded, catalogues);
        reader.setClock([] { return SaveTime; });
        reader.setDateFormatter(
            [](const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); });
        // The last argument says that no ECU is connected; otherwise the identification fields
        // would be left out and the comparison below would fail.
        QVERIFY(reader.Load_Config(fx.path(), ConfigFile::LoadScope::ConfigurationAndMap, false));

        for (const ConfigField &f : ConfigFieldTable::fields()) {
            // The error-record settings have their own Load on the Errors tab.
            if (!f.hasKey() || f.group == ConfigField::Group::ErrorRecords)
                continue;
            QVERIFY2(f.value(loaded) == f.value(fx.record), qPrintable(f.key));
        }
        QCOMPARE(loaded.RC_Level[0], std::uint8_t(0)); // entry 0 is never stored
        QVERIFY(std::equal(loaded.RC_Level.begin() + 1, loaded.RC_Level.end(),
                           fx.record.RC_Level.begin() + 1));
        // Not stored as a number: it follows from the version text, "4.30" giving 430.
        QCOMPARE(loaded.Version_Code, 430);
        QCOMPARE(loaded.Lambda_Scale, 1); // comes with the lambda sensor

        // A second save of what was read gives the same file.
        loaded.OBD_Kind = fx.record.OBD_Kind;
        loaded.OBD_Clear_Date = fx.record.OBD_Clear_Date;
        for (const ConfigField &f : ConfigFieldTable::fields()) {
            if (f.group == ConfigField::Group::ErrorRecords)
                f.setValue(loaded, f.value(fx.record));
        }
        loaded.RC_Level[0] = fx.record.RC_Level[0];
        const QString second = fx.path(QStringLiteral("second.cfg"));
        QVERIFY(reader.Save_Config(second));
        QCOMPARE(readAll(second), readAll(fx.path()));
    }

    // Texts with characters that have a meaning in the file are altered once, on the first save.
    // What is then read must give the same bytes when it is saved again.
    void textsThatWouldBreakTheFileAreStoredAsRead() {
        Fixture fx;
        fx.record.Car_Model = QStringLiteral("  Golf {V}  ");
        fx.record.User_Name = QStringLiteral("Ann\nLee");
        QVERIFY(fx.file.Save_Config(fx.path()));
        const QByteArray first = readAll(fx.path());
        Configuration_Class loaded;
        ConfigFile reader(loaded, fx.catalogues);
        reader.setClock([] { return SaveTime; });
        reader.setDateFormatter(
            [](const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); });
        QVERIFY(reader.Load_Config(fx.path(), ConfigFile::LoadScope::Configuration, false));
        // An opening brace would begin the remark, so it is stored as a round bracket; the closing
        // brace can stay. The blanks at both ends are lost.
        QCOMPARE(loaded.Car_Model, QStringLiteral("Golf (V}"));
        // A lone LF becomes the single code for it, so the name stays on one line.
        QCOMPARE(loaded.User_Name, QStringLiteral("Ann\x1A"
                                                  "Lee"));
        QVERIFY(reader.Save_Config(fx.path()));
        QCOMPARE(readAll(fx.path()), first);
    }

    // Each row is a small file and one key to look at. Bad input must leave the field at its old
    // value, not set it to 0 or to an empty text.
    void loadKeepsOrTakesAField_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected"); // invalid: unchanged

        QTest::newRow("missing") << QByteArray("Inject_Num 6\r\n") << "RPM_Sensitiv" << QVariant();
        QTest::newRow("not an integer")
            << QByteArray("RPM_Sensitiv 12a {}\r\n") << "RPM_Sensitiv" << QVariant();
        // 99999999999 does not fit into 32 bits; it must be refused as a whole and not cut down to
        // its low bits.
        QTest::newRow("integer too big")
            << QByteArray("RPM_Sensitiv 99999999999\r\n") << "RPM_Sensitiv" << QVariant();
        QTest::newRow("blank value")
            << QByteArray("RPM_Sensitiv\r\n") << "RPM_Sensitiv" << QVariant();
        // The key is found in any case, and an equals sign separates it from the value as well as
        // a blank does.
        QTest::newRow("integer") << QByteArray("rpm_sensitiv=120\r\n") << "RPM_Sensitiv"
                                 << QVariant(120);
        QTest::newRow("not a boolean")
            << QByteArray("Lambda_ON yes\r\n") << "Lambda_ON" << QVariant();
        QTest::newRow("boolean any case")
            << QByteArray("Lambda_ON fAlSe\r\n") << "Lambda_ON" << QVariant(false);
        // Narrow fields keep the low bits of a valid integer instead of refusing it: 258 - 256 =
        // 2. The next rows do the same with 65537 - 65536 = 1 and with -1, which gives 255 in a
        // byte.
        QTest::newRow("byte low 8 bits")
            << QByteArray("RPM_Brown_Wire 258\r\n") << "RPM_Brown_Wire" << QVariant(2);
        QTest::newRow("etalon low 16 bits")
            << QByteArray("GF_ETALON 65537\r\n") << "GF_ETALON" << QVariant(1);
        QTest::newRow("dual injection byte")
            << QByteArray("DIS_PI_3 -1\r\n") << "DIS_PI_3" << QVariant(255);
        QTest::newRow("unknown pump")
            << QByteArray("Pump_Type PTS-99\r\n") << "Pump_Type" << QVariant();
        QTest::newRow("known pump") << QByteArray("Pump_Type PTS-70\r\n") << "Pump_Type"
                                    << QVariant(QStringLiteral("PTS-70"));
        QTest::newRow("unknown divider")
            << QByteArray("RPM_Divider 1:9\r\n") << "RPM_Divider" << QVariant();
        // Thresholds belong to a sensor, so they are taken only together with a known type. With
        // the unknown name both the type and Level3 stay, even though 999 is a valid number.
        QTest::newRow("unknown level sensor keeps its thresholds")
            << QByteArray("Level_Type Gone sensor\r\nLevel3 999\r\n") << "Level3" << QVariant();
        QTest::newRow("known level sensor takes its thresholds")
            << QByteArray("Level_Type Dorvex TLS 3-wires adjustable\r\nLevel3 999\r\n") << "Level3"
            << QVariant(999);
        // Loading a configuration skips the error-record settings; OBD_ON in the next row is an
        // exception and is read.
        QTest::newRow("error records are not read")
            << QByteArray("OBD_Gas_Pulse 20\r\n") << "OBD_Gas_Pulse" << QVariant();
        QTest::newRow("records switch is read")
            << QByteArray("OBD_ON True\r\n") << "OBD_ON" << QVariant(true);
        // The brace ends the value even without a blank before it, so "Golf{V}" is read as "Golf".
        QTest::newRow("value cut at brace") << QByteArray("Car_Model Golf{V}\r\n") << "Car_Model"
                                            << QVariant(QStringLiteral("Golf"));
        // The two bytes before the name make it a different key, so no known key is found. The
        // next row has the same noise but a clean line, and its value is read.
        QTest::newRow("binary noise around a good line")
            << bytesOf("\x01\xff\x00garbage{{[[\r\n\xfe\xfe RPM_Sensitiv 110\r\n\x00\x00")
            << "RPM_Sensitiv" << QVariant();
        QTest::newRow("good line in a damaged file")
            << bytesOf("\x01\xff\x00garbage{{[[\r\nRPM_Sensitiv 110\r\n\x00\x00") << "RPM_Sensitiv"
            << QVariant(110);
    }
    void loadKeepsOrTakesAField() {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        Fixture fx;
        writeAll(fx.path(), content);
        const ConfigField *field = ConfigFieldTable::find(key);
        QVERIFY(field);
        const QVariant before = field->value(fx.record);
        // A file without a single configuration key is refused as a whole.
        if (!fx.file.Load_Config(fx.path(), ConfigFile::LoadScope::ConfigurationAndMap, false))
            QVERIFY(fx.file.badData() && !expected.isValid());
        QCOMPARE(field->value(fx.record), expected.isValid() ? expected : before);
        // Keeping the threshold is only half of the rule; the sensor type itself must not have
        // changed either.
        if (key == QLatin1String("Level3") && !expected.isValid())
            QCOMPARE(fx.record.Level_Type, Configuration_Class().Level_Type);
    }

    void identificationOnlyWhileNotConnected_data() {
        QTest::addColumn<bool>("connected");
        QTest::newRow("not connected") << false;
        QTest::newRow("connected") << true;
    }
    // Program name, dates, version and counters describe the ECU. While one is connected the
    // record already holds its data, so the file must not replace them; the other settings are
    // read in both cases.
    void identificationOnlyWhileNotConnected() {
        QFETCH(bool, connected);
        Fixture fx;
        fx.record.Program_Name = QStringLiteral("ECU");
        fx.record.Program_Date = QStringLiteral("2020.01.01");
        fx.record.Work_Gas = 50;
        fx.record.Work_Petrol = 60;
        fx.record.Version_Code = 420;
        // The file gives a version, a counter that is no number and no program name or date, so
        // each kind of gap meets a field that was filled before.
        writeAll(fx.path(), "Program_Version 4.28 {}\r\nWork_Gas 12x\r\nRPM_Sensitiv 150\r\n");
        QVERIFY(fx.file.Load_Config(fx.path(), ConfigFile::LoadScope::Configuration, connected));
        QCOMPARE(fx.record.RPM_Sensitiv, 150);
        if (connected) {
            QCOMPARE(fx.record.Program_Name, QStringLiteral("ECU"));
            QCOMPARE(fx.record.Work_Gas, 50);
            QCOMPARE(fx.record.Version_Code, 420);
        } else {
            // Missing texts empty their fields, missing or bad counters give 0.
            QCOMPARE(fx.record.Program_Name, QString());
            QCOMPARE(fx.record.Program_Date, QString());
            QCOMPARE(fx.record.Program_Version, QStringLiteral("4.28"));
            QCOMPARE(fx.record.Work_Gas, 0);
            QCOMPARE(fx.record.Work_Petrol, 0);
            // Goes along with the text: "4.28" gives 428 in place of the old 420.
            QCOMPARE(fx.record.Version_Code, 428);
        }
    }

    // Car and owner texts behave differently from the settings: a missing one empties its field,
    // so that nothing of the previous car remains. This also holds while connected. The car number
    // is not stored in the file and therefore stays.
    void carAndOwnerTextsAreClearedThenRead() {
        Fixture fx;
        fx.record.Car_Model = QStringLiteral("old model");
        fx.record.Car_Comments = QStringLiteral("old");
        fx.record.Car_Num = QStringLiteral("AB123");
        writeAll(fx.path(), "User_Name Ann\r\nCar_Comments a\x1D\x1A"
                            "b {}\r\n");
        QVERIFY(fx.file.Load_Config(fx.path(), ConfigFile::LoadScope::Configuration, true));
        QCOMPARE(fx.record.Car_Model, QString());
        QCOMPARE(fx.record.User_Name, QStringLiteral("Ann"));
        QCOMPARE(fx.record.Car_Comments, QStringLiteral("a\x1D\x1A"
                                                        "b"));
        QCOMPARE(fx.record.Car_Num, QStringLiteral("AB123"));
    }

    // A failed open must come before any clearing of texts, so the whole record is compared and
    // not just a few fields.
    void missingFileChangesNothing() {
        Fixture fx;
        changeEveryField(fx.record, fx.catalogues);
        const Configuration_Class before = fx.record;
        QVERIFY(!fx.file.Load_Config(fx.path(QStringLiteral("none.cfg")),
                                     ConfigFile::LoadScope::ConfigurationAndMap, false));
        QVERIFY(fx.record == before);
    }

    // Text with no configuration key is no configuration: refused, the record untouched, in
    // every load scope and at start.
    void fileWithoutConfigurationKeysIsRefused_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("prose") << QByteArray("garbage\r\nthis is a shopping list\r\n");
        // Well-formed lines are not enough: these keys can be read but do not belong to a
        // configuration.
        QTest::newRow("settings file") << QByteArray("Port_Name COM1\r\nReply_Delay 60\r\n");
        QTest::newRow("binary") << bytesOf("\x7f\x45\x4c\x46\x02\x01\x00\x00garbage");
        QTest::newRow("empty") << QByteArray();
    }
    void fileWithoutConfigurationKeysIsRefused() {
        QFETCH(QByteArray, content);
        for (const auto scope :
             {ConfigFile::LoadScope::ConfigurationAndMap, ConfigFile::LoadScope::Configuration,
              ConfigFile::LoadScope::IdentificationAndMap, ConfigFile::LoadScope::Nothing}) {
            // A new fixture for each scope, so that no change made under one scope can hide in the
            // next.
            Fixture fx;
            changeEveryField(fx.record, fx.catalogues);
            const Configuration_Class before = fx.record;
            writeAll(fx.path(), content);
            // Refused even for the scope that reads nothing, so the content is checked before the
            // scope is looked at.
            QVERIFY(!fx.file.Load_Config(fx.path(), scope, false));
            QVERIFY(fx.file.badData());
            QVERIFY(fx.record == before);
            QVERIFY(!fx.file.readAtStart(fx.path()));
            QVERIFY(fx.record == before);
            // Neither attempt may write to the refused file; its length must be the same as
            // before.
            QCOMPARE(QFile(fx.path()).size(), content.size());
        }
        // One key of the record is enough.
        Fixture fx;
        // The line break in front closes whatever line the content ends with, so the key starts a
        // line of its own and is found even after prose or binary data.
        writeAll(fx.path(), content + "\r\nRPM_Sensitiv 110\r\n");
        QVERIFY(fx.file.Load_Config(fx.path(), ConfigFile::LoadScope::Configuration, false));
        QVERIFY(!fx.file.badData());
    }

    // The tab counts only while the data option is off. The configuration tab then leaves out the
    // map, the calibration tab leaves out the configuration, and any other tab reads nothing.
    // Identification is read wherever one of the other two is.
    void loadScope_data() {
        QTest::addColumn<bool>("saveLoadData");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("configRead");
        QTest::addColumn<bool>("identRead");
        QTest::addColumn<bool>("mapRead");
        using T = ConfigFile::Tab;
        QTest::newRow("data on") << true << int(T::Other) << true << true << true;
        QTest::newRow("off, configuration")
            << false << int(T::Configuration) << true << true << false;
        QTest::newRow("off, calibration") << false << int(T::Calibration) << false << true << true;
        QTest::newRow("off, other tab") << false << int(T::Other) << false << false << false;
    }
    void loadScope() {
        QFETCH(bool, saveLoadData);
        QFETCH(int, tab);
        QFETCH(bool, configRead);
        QFETCH(bool, identRead);
        QFETCH(bool, mapRead);
        Fixture fx;
        bool mapWasRead = false;
        bool correctionWasRead = false;
        // True only if the value itself arrives, which shows that the section is given the store
        // of this file and not just called.
        fx.file.addSection({ConfigFile::Slot::CalibrationMap, {}, [&](Key_Store &s) {
                                mapWasRead =
                                    s.Store_Get_Int(QStringLiteral("Petrol_Point_1")) == 900;
                            }});
        fx.file.addSection({ConfigFile::Slot::CorrectionTables, {}, [&](Key_Store &) {
                                correctionWasRead = true;
                            }});
        writeAll(fx.path(), "Program_Name Other\r\nRPM_Sensitiv 150\r\nPetrol_Point_1 900\r\n");
        const auto scope = ConfigFile::scopeFor(saveLoadData, ConfigFile::Tab(tab));
        // A load that has nothing to read still succeeds, because the file itself is a
        // configuration.
        QVERIFY(fx.file.Load_Config(fx.path(), scope, false));
        QCOMPARE(fx.record.RPM_Sensitiv == 150, configRead);
        // The correction tables belong to the configuration and the map is a part of its own, so
        // the two sections follow different columns.
        QCOMPARE(correctionWasRead, configRead);
        QCOMPARE(fx.record.Program_Name == QLatin1String("Other"), identRead);
        QCOMPARE(mapWasRead, mapRead);
    }

    // A folder with the name of the file makes the save fail on every platform, without relying on
    // access rights. The date in the record must stay old, as it may change only after the file
    // has been written.
    void failedSaveKeepsFileAndRecord() {
        Fixture fx;
        QVERIFY(QDir(fx.dir.path()).mkdir(QStringLiteral("AB123.cfg"))); // not a file
        fx.record.Date_Save = QStringLiteral("01.01.2020");
        QVERIFY(!fx.file.Save_Config(fx.path()));
        QVERIFY(!fx.file.errorString().isEmpty());
        QCOMPARE(fx.record.Date_Save, QStringLiteral("01.01.2020"));
    }

    void shortDate_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("German") << "de_DE"
                                << "17.05.2024";
        QTest::newRow("US") << "en_US"
                            << "05/17/2024";
        QTest::newRow("Swedish") << "sv_SE"
                                 << "2024-05-17";
        QTest::newRow("British") << "en_GB"
                                 << "17/05/2024";
    }
    void shortDate() {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // Order and separators come from the locale, but the year has four digits even where the
        // usual short form has two.
        QCOMPARE(ConfigFile::shortDate(QDate(2024, 5, 17), QLocale(locale)), expected);
        // Day and month below 10 must be padded with a zero: two digits each, four for the year
        // and two separators make 10 characters.
        QCOMPARE(ConfigFile::shortDate(QDate(2024, 1, 2), QLocale(locale)).size(), 10);
    }

    // A copy is filed under the car's name, then year and month, then day and time, so the names
    // sort by date. The second case checks the padding: the 3rd at 9:05 gives "03_09.05".
    void historyCopyPath() {
        QCOMPARE(
            ConfigHistory::copyPath(QStringLiteral("/cfg"), QStringLiteral("AB123.cfg"), SaveTime),
            QStringLiteral("/cfg/History/AB123/2024.05/17_14.30.cfg"));
        QCOMPARE(ConfigHistory::copyPath(QStringLiteral("/cfg"), QStringLiteral("AB123.cfg"),
                                         QDateTime(QDate(2024, 12, 3), QTime(9, 5))),
                 QStringLiteral("/cfg/History/AB123/2024.12/03_09.05.cfg"));
    }

    // The names go down to the minute, so a save 20 seconds later gets the same name. The newer
    // content must replace the older, and no second file may appear.
    void historyCopyReplacesTheSameMinute() {
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("AB123.cfg"));
        writeAll(saved, "first");
        QString error;
        QVERIFY(ConfigHistory::makeCopy(saved, dir.path(), QStringLiteral("AB123.cfg"), SaveTime,
                                        &error));
        writeAll(saved, "second");
        QVERIFY(ConfigHistory::makeCopy(saved, dir.path(), QStringLiteral("AB123.cfg"),
                                        SaveTime.addSecs(20), &error));
        const QString copy =
            ConfigHistory::copyPath(dir.path(), QStringLiteral("AB123.cfg"), SaveTime);
        QCOMPARE(readAll(copy), QByteArray("second"));
        QCOMPARE(QDir(QFileInfo(copy).absolutePath()).entryList(QDir::Files).size(), 1);
    }

    // Separates the file to read from the place it belongs to. For a history copy the folder and
    // the name are those of the car's own file, while loadPath still points at the copy.
    void loadChoice_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("loadPath");
        QTest::newRow("plain file") << "/cfg/AB123.cfg"
                                    << "/cfg"
                                    << "AB123.cfg"
                                    << "/cfg/AB123.cfg";
        QTest::newRow("history copy") << "/cfg/History/AB123/2024.05/17_14.30.cfg"
                                      << "/cfg"
                                      << "AB123.cfg"
                                      << "/cfg/History/AB123/2024.05/17_14.30.cfg";
        // Backslashes are understood as separators. The load path is put together again, so its
        // last separator is a forward slash while those before it stay as given.
        QTest::newRow("Windows history copy")
            << "C:\\KestroGAS\\Config\\History\\AB123\\2024.05\\17_14.30.cfg"
            << "C:\\KestroGAS\\Config"
            << "AB123.cfg"
            << "C:\\KestroGAS\\Config\\History\\AB123\\2024.05/17_14.30.cfg";
        // Above History, the folder is the configuration folder at any depth. The name is taken
        // from the car's folder only for a copy two levels down; here and in the next row the file
        // keeps its own name.
        QTest::newRow("file in History itself") << "/cfg/History/x.cfg"
                                                << "/cfg"
                                                << "x.cfg"
                                                << "/cfg/History/x.cfg";
        QTest::newRow("file one folder down") << "/cfg/History/AB123/x.cfg"
                                              << "/cfg"
                                              << "x.cfg"
                                              << "/cfg/History/AB123/x.cfg";
        // The folder must be named History exactly; a name that merely begins with it is an
        // ordinary folder.
        QTest::newRow("folder only named like it") << "/cfg/HistoryOld/AB/x.cfg"
                                                   << "/cfg/HistoryOld/AB"
                                                   << "x.cfg"
                                                   << "/cfg/HistoryOld/AB/x.cfg";
    }
    void loadChoice() {
        QFETCH(QString, chosen);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, loadPath);
        const auto choice = ConfigHistory::loadChoice(chosen);
        QVERIFY(choice);
        QCOMPARE(choice->folder, folder);
        QCOMPARE(choice->fileName, name);
        QCOMPARE(choice->loadPath, loadPath);
        // A bare name has no folder to work with, so there is no choice to return.
        QVERIFY(!ConfigHistory::loadChoice(QStringLiteral("AB123.cfg")));
    }

    void carNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("carNum");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("edited");
        using S = CarNumberRule::FileState;
        // An empty text gives the bare extension as a name, and the state says that nothing is to
        // be shown for it.
        QTest::newRow("empty") << ""
                               << "AB123"
                               << ""
                               << ".cfg" << int(S::Hidden) << false;
        // The number is cut to 8 characters, and the file name is made from the cut text and not
        // from what was typed.
        QTest::newRow("long") << "LongCarName"
                              << ""
                              << "LongCarN"
                              << "LongCarN.cfg" << int(S::New) << true;
        QTest::newRow("existing file") << "OLD1"
                                       << ""
                                       << "OLD1"
                                       << "OLD1.cfg" << int(S::Exists) << true;
        // The comparison with the current car ignores case, so this is no edit; the typed spelling
        // is kept in both the text and the file name.
        QTest::newRow("current car") << "ab123"
                                     << "AB123"
                                     << "ab123"
                                     << "ab123.cfg" << int(S::Current) << false;
        // The text is shown as typed, but in the file name the slashes and the leading dots become
        // underscores, so the name cannot lead out of the folder. The dots further in may stay.
        QTest::newRow("path in the number") << "../../x"
                                            << ""
                                            << "../../x"
                                            << "___.._x.cfg" << int(S::New) << true;
    }
    void carNumber() {
        QFETCH(QString, text);
        QFETCH(QString, carNum);
        QFETCH(QString, shown);
        QFETCH(QString, fileName);
        QFETCH(int, state);
        QFETCH(bool, edited);
        QTemporaryDir dir;
        // The only file in the folder, which makes OLD1 the one number that counts as existing.
        writeAll(dir.filePath(QStringLiteral("OLD1.cfg")), "x");
        const auto out = CarNumberRule::apply(text, carNum, dir.path());
        QCOMPARE(out.text, shown);
        QCOMPARE(out.cfgFileName, fileName);
        QCOMPARE(int(out.state), state);
        QCOMPARE(out.carNumberEdited, edited);
        // For an empty number the file name is not to be used, although cfgFileName is filled;
        // that is why the name check below leaves this case out.
        QCOMPARE(out.fileNameKnown, !shown.isEmpty());
        if (!shown.isEmpty())
            QVERIFY(CarFileName::isSafeFileName(out.cfgFileName));
    }
};

QTEST_GUILESS_MAIN(ConfigFileTest)
#include "tst_configfile.moc"
