/*
 * Checks how two configuration snapshots are compared, how a snapshot is read from a file and how
 * the differences found are exported. The comparison tests start from base(), alter fields, map
 * points or table cells on their copies, and hand the pair with a Context to
 * ConfigComparison::compare, which returns rows holding a state, a caption and both sides as text.
 * The Context carries the firmware rules separately from the snapshots, so a test can compare two
 * records under the rules of a third. No snapshot or catalogue is shared between tests.
 */
#include "calibration/CorrectionTables.h"
#include "compare/ConfigComparison.h"
#include "compare/DifferenceExport.h"
#include "config/Catalogues.h"
#include "config/ConfigFieldTable.h"
#include "settings/Language_En.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Kind = ConfigDifference::Kind;
using State = ConfigDifference::State;

// A 6.30 ECU's configuration with laid-out correction tables.
ConfigSnapshot base() {
    Configuration_Class c;
    c.Version_Code = 630;
    c.Program_Date = QStringLiteral("2022.03.14");
    CorrectionTables tables;
    // The axes are set before the snapshot is taken, because the table cell test finds its cell
    // through the column count of tables[0].
    tables.setAxes(CorrectionAxes{});
    // The name is more than a label: the change functions below look at it to tell the left side
    // from the right, so a second copy has to be renamed before a change is applied to it.
    return ConfigSnapshot::of(QStringLiteral("A"), c, CalibrationMap::defaults(), tables);
}

// The context keeps the addresses of both arguments, not copies, so the record and the catalogues
// have to outlive every compare() that uses it.
ConfigComparison::Context context(const Configuration_Class &rules, const Catalogues &catalogues) {
    ConfigComparison::Context c;
    c.rules = &rules;
    c.catalogues = &catalogues;
    c.text = [](const QString &key) { return Language_En::text(key); };
    // The C locale fixes the decimal point, so expected texts such as "1.5" hold whatever the
    // regional settings of the machine are.
    c.locale = QLocale::c();
    return c;
}

// The key has to be in the field table, since the result of find() is used directly. A failed
// QVERIFY leaves only this helper; the test is marked as failed but goes on running.
void set(ConfigSnapshot &s, const QString &key, const QVariant &value) {
    QVERIFY(ConfigFieldTable::find(key)->setValue(s.record, value));
}

using Change = std::function<void(ConfigSnapshot &)>;

// Makes one change that serves both sides. The values are captured by copy, so the function can
// sit in a data row and run later; the snapshot named "A" then receives left and a snapshot with
// another name receives right.
Change field(const QString &key, const QVariant &left, const QVariant &right) {
    return [=](ConfigSnapshot &s) { set(s, key, s.name == QLatin1String("A") ? left : right); };
}

} // namespace

// One comparison over the field table, the map and the correction tables.
class TestConfigComparison : public QObject {
    Q_OBJECT
private slots:
    void identicalGiveNoRows() {
        // The same object stands on both sides, so a row could only come from the comparison
        // itself and not from the data.
        const ConfigSnapshot a = base();
        Catalogues catalogues;
        QVERIFY(ConfigComparison::compare(a, a, context(a.record, catalogues)).isEmpty());
    }

    // One changed value of each kind: exactly one row, both sides as the editor shows them.
    void oneChangeOneRow_data() {
        // The change runs on both snapshots. An empty caption or section in a row means that its
        // exact text is not checked.
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("section");
        // The field holds hundredths and is shown with one decimal: 150 becomes "1.5" and 200
        // becomes "2.0".
        QTest::newRow("number") << field(QStringLiteral("RPM_Sensitiv"), 150, 200)
                                << int(Kind::Field) << "Threshold of sensitivity"
                                << "1.5"
                                << "2.0"
                                << "R.P.M. source";
        // A choice is stored as a number but reported by its text, here 1 and 2 as the two wire
        // descriptions.
        QTest::newRow("choice") << field(QStringLiteral("RPM_Brown_Wire"), 1, 2) << int(Kind::Field)
                                << ""
                                << "Physical R.P.M. wire"
                                << "Virtual R.P.M. with power level"
                                << "R.P.M. source";
        QTest::newRow("switch") << field(QStringLiteral("GP_Buzzer_ON"), true, false)
                                << int(Kind::Field) << ""
                                << "on"
                                << "off"
                                << "";
        QTest::newRow("text") << field(QStringLiteral("Car_Model"), "Golf", "Passat")
                              << int(Kind::Field) << ""
                              << "Golf"
                              << "Passat"
                              << "Car and owner";
        QTest::newRow("date") << field(QStringLiteral("Date_Mounting"), "01.02.2020", "03.04.2021")
                              << int(Kind::Field) << ""
                              << "01.02.2020"
                              << "03.04.2021"
                              << "Car and owner";
        QTest::newRow("bit field")
            << field(QStringLiteral("DIS_PI_3"), 4, 5) << int(Kind::Field) << ""
            << "4"
            << "5"
            << "Dual injection";
        // Only B is changed; A keeps the default factor. Index 4 is shown as "Point 5" because
        // captions count from one, and 11500 reads as 1.15 because 10000 stands for 1.00.
        QTest::newRow("map point") << Change([](ConfigSnapshot &s) {
            if (s.name == QLatin1String("B"))
                s.map.Factor_Point[4] = 11500;
        }) << int(Kind::MapPoint) << "Point 5"
                                   << "9.00 ms / 1.00"
                                   << "9.00 ms / 1.15"
                                   << "Calibration map";
        // Cells lie row after row, so 2 * columns + 3 is row 2, column 3, both counted from zero.
        // Both sides are written, which makes the expected 1.00 and 0.87 independent of the
        // default cell value.
        QTest::newRow("table cell") << Change([](ConfigSnapshot &s) {
            s.tables[0].values[2 * s.tables[0].columns + 3] =
                s.name == QLatin1String("B") ? 87 : 100;
        }) << int(Kind::TableCell) << ""
                                    << "1.00"
                                    << "0.87"
                                    << "Cor_Factor";
    }
    void oneChangeOneRow() {
        QFETCH(Change, change);
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, section);
        ConfigSnapshot a = base();
        ConfigSnapshot b = base();
        b.name = QStringLiteral("B");
        change(a);
        change(b);
        Catalogues catalogues;
        // The catalogues get the same record that the context uses as its rules, so both work from
        // one firmware version.
        catalogues.applyRules(a.record, true);
        const QList<ConfigDifference> rows =
            ConfigComparison::compare(a, b, context(a.record, catalogues));
        // Has to come before first(), which must not be called on an empty list; a failed QCOMPARE
        // leaves the test here.
        QCOMPARE(rows.size(), 1);
        const ConfigDifference &d = rows.first();
        QCOMPARE(int(d.kind), kind);
        QCOMPARE(d.state, State::Differs);
        QCOMPARE(d.left, left);
        QCOMPARE(d.right, right);
        if (!caption.isEmpty())
            QCOMPARE(d.caption, caption);
        QVERIFY(!d.caption.isEmpty());
        if (!section.isEmpty())
            QCOMPARE(d.section, section);
        // Every kind of row needs a size above 0 and at most 1, including texts and switches,
        // which have no numeric distance.
        QVERIFY(d.size > 0.0 && d.size <= 1.0);
    }

    // Fields the connected firmware lacks are marked, not counted; a file of other firmware
    // that lacks a key lists it as only in the other side.
    void firmwareAndMissingKeysAreMarked() {
        ConfigSnapshot a = base();
        ConfigSnapshot b = base();
        b.name = QStringLiteral("file");
        set(a, QStringLiteral("DIS_PI_1"), 3);
        set(a, QStringLiteral("RPM_Sensitiv"), 250);
        // File keys are held in upper case while the field table uses mixed case, so a key matches
        // only if the comparison ignores case or converts it. DIS_PI_1 is left out on purpose.
        b.fileKeys = {QStringLiteral("RPM_SENSITIV"), QStringLiteral("CAR_MODEL")};
        Configuration_Class old = a.record;
        // Only the rules get the old version; both snapshots stay at 6.30. This shows that the
        // rules in the context decide what is compared.
        old.Version_Code = 615; // before dual injection and before .20
        Catalogues catalogues;
        const QList<ConfigDifference> rows =
            ConfigComparison::compare(a, b, context(old, catalogues));
        // Finds a row by key. If there is none it returns a row with an empty key and the state
        // NotCompared, so a missing row cannot pass for Differs or OnlyLeft.
        const auto row = [&rows](const QString &key) {
            for (const ConfigDifference &d : rows) {
                if (d.key == key)
                    return d;
            }
            ConfigDifference none;
            none.state = State::NotCompared;
            return none;
        };
        QCOMPARE(row(QStringLiteral("RPM_Sensitiv")).state, State::Differs);
        // Two reasons apply here, a key absent from the file and a firmware without the field; the
        // absent key wins.
        QCOMPARE(row(QStringLiteral("DIS_PI_1")).state, State::OnlyLeft);
        QCOMPARE(row(QStringLiteral("Car_Model")).key, QString()); // both hold it, same value
        QCOMPARE(DifferenceExport::stateText(State::OnlyLeft, {a.name, b.name}),
                 QStringLiteral("only in A"));

        // An empty key list means that nothing is known to be absent, so all fields are compared
        // again. DIS_PI_1 is then marked through the 6.15 rules alone, and of the two rows only
        // RPM_Sensitiv counts as differing.
        b.fileKeys.clear();
        const QList<ConfigDifference> all =
            ConfigComparison::compare(a, b, context(old, catalogues));
        QCOMPARE(all.size(), 2);
        QCOMPARE(ConfigComparison::differing(all), 1);
        for (const ConfigDifference &d : all)
            QCOMPARE(d.state,
                     d.key == QLatin1String("DIS_PI_1") ? State::NotCompared : State::Differs);
    }

    // A file that does not parse is refused; one that does is read over the base.
    void fileSnapshot() {
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("bad.cfg"));
        const QString good = dir.filePath(QStringLiteral("good.cfg"));
        QFile b(bad);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("hello world\r\n");
        b.close();
        QFile g(good);
        QVERIFY(g.open(QIODevice::WriteOnly));
        // The three lines use different forms: the field is a raw 250, the map point a raw 12000
        // with an index from zero, and the table cell a decimal 0.50 with indexes from one.
        g.write("RPM_Sensitiv                 250 {}\r\nFactor_Point_4               12000 {}\r\n"
                "Cor_Factor_2_1               0.50 {}\r\n");
        g.close();
        Catalogues catalogues;
        ConfigSnapshot::FileError error;
        QVERIFY(!ConfigSnapshot::fromFile(bad, base(), catalogues, QString(), &error));
        QCOMPARE(error.key, QStringLiteral("Error_CFG_data_bad"));
        // A file that cannot be opened gives a different error key from one that opens but does
        // not parse.
        QVERIFY(!ConfigSnapshot::fromFile(dir.filePath(QStringLiteral("none.cfg")), base(),
                                          catalogues, QString(), &error));
        QCOMPARE(error.key, QStringLiteral("Error_CFG_Load_Failed"));
        const auto file = ConfigSnapshot::fromFile(good, base(), catalogues, QString(), &error);
        QVERIFY(file);
        QCOMPARE(file->name, QStringLiteral("good.cfg"));
        QCOMPARE(file->record.RPM_Sensitiv, 250);
        QCOMPARE(file->map.Factor_Point[4], 12000);
        // Cor_Factor_2_1 lands in value(0, 1): the numbers of the key become 1 and 0 and are
        // passed in reverse order. 0.50 is held as 50 hundredths.
        QCOMPARE(file->tables[0].value(0, 1), 50);
        const ConfigSnapshot a = base();
        QList<ConfigDifference> rows =
            ConfigComparison::compare(a, *file, context(a.record, catalogues));
        QStringList keys;
        // Only rows in the state Differs are collected, so rows for keys the file lacks do not
        // disturb the list. Its order is part of the check: fields, then map points, then
        // correction tables.
        for (const ConfigDifference &d : rows) {
            if (d.state == State::Differs)
                keys << d.key;
        }
        QCOMPARE(keys, QStringList({"RPM_Sensitiv", "Map_Point_4", "Cor_Factor"}));
    }

    void exportWritesWholeFiles() {
        ConfigDifference d;
        d.section = QStringLiteral("R.P.M. source");
        d.caption = QStringLiteral("Threshold, \"sensitivity\"");
        d.unit = QStringLiteral("V");
        d.left = QStringLiteral("1.5");
        d.right = QStringLiteral("2.0");
        const DifferenceExport::Sides sides{QStringLiteral("CAR.cfg"), QStringLiteral("ECU")};
        // The side names become column headings. A caption holding a comma or quotes is put in
        // quotes with the inner quotes doubled, lines end in CR LF, and the note stays empty for a
        // row whose state was not set.
        QCOMPARE(DifferenceExport::csv({d}, sides),
                 QStringLiteral("Section,Field,Unit,CAR.cfg,ECU,Note\r\n"
                                "R.P.M. source,\"Threshold, \"\"sensitivity\"\"\",V,1.5,2.0,\r\n"));
        // Plain text joins the unit to the value, while CSV keeps it in its own column.
        QVERIFY(DifferenceExport::plainText({d}, sides).contains(QStringLiteral("1.5 V")));
        QTemporaryDir dir;
        QString error;
        QVERIFY(DifferenceExport::write(dir.filePath(QStringLiteral("a.csv")), {d}, sides, &error));
        // Missing folders are not created: the write returns false and fills in the error text.
        QVERIFY(!DifferenceExport::write(dir.filePath(QStringLiteral("no/such/a.txt")), {d}, sides,
                                         &error));
        QVERIFY(!error.isEmpty());
    }
};

// Runs without a GUI, on a QCoreApplication. The moc file has to be included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestConfigComparison)
#include "tst_config_comparison.moc"
