/*
 * Checks the ConfigGroups helpers against Configuration_Class objects: cylinder order packed into
 * nibbles, dual injection schemes, comment text, level lamps, etalon conversion and the choice of
 * sensitivity field. Qt Test runs each private slot as a test, and a slot with a matching _data
 * function runs once per row, fetching columns by name. Configurations are created inside the
 * slots, so no state passes between rows, but several expectations rely on the values a
 * default-constructed configuration starts with.
 */
#include "config/ConfigField.h"
#include "config/ConfigGroups.h"
#include "config/Configuration_Class.h"

#include <QTest>

using Eight = std::array<int, 8>;
// Lets the array travel through QVariant, which addColumn and QFETCH need. The alias also keeps
// the comma of std::array<int, 8> out of the macro argument.
Q_DECLARE_METATYPE(Eight)

class TestConfigGroups : public QObject {
    Q_OBJECT
private slots:
    // The expected bytes build on the defaults 0x21 and 0x65. Injector 3 for cylinder 1 replaces
    // the low nibble, 0x21 to 0x23; injector 5 for cylinder 2 replaces the high one, 0x21 to 0x51.
    // Rejected rows expect both bytes unchanged.
    void shiftOrderWritesTheCylindersNibble_data() {
        QTest::addColumn<int>("cylinder");
        QTest::addColumn<int>("injector");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("ratio12");
        QTest::addColumn<int>("ratio56");
        QTest::newRow("odd cylinder: low nibble") << 1 << 3 << true << 0x23 << 0x65;
        QTest::newRow("even cylinder: high nibble") << 2 << 5 << true << 0x51 << 0x65;
        QTest::newRow("second byte pair") << 6 << 1 << true << 0x21 << 0x15;
        QTest::newRow("injector beyond the cylinder count") << 1 << 7 << false << 0x21 << 0x65;
        QTest::newRow("cylinder beyond the count") << 7 << 1 << false << 0x21 << 0x65;
    }
    void shiftOrderWritesTheCylindersNibble() {
        QFETCH(int, cylinder);
        QFETCH(int, injector);
        QFETCH(bool, taken);
        QFETCH(int, ratio12);
        QFETCH(int, ratio56);
        Configuration_Class c;
        // Sets the upper limit for cylinder and injector alike, so 7 is refused in either
        // position.
        c.Inject_Num = 6;
        QCOMPARE(ConfigGroups::setShiftOrder(c, cylinder, injector), taken);
        QCOMPARE(c.GI_Ratio_12, ratio12);
        QCOMPARE(c.GI_Ratio_56, ratio56);
        if (taken)
            QCOMPARE(ConfigGroups::shiftOrder(c, cylinder), injector);
    }

    void dualInjectionSchemeIsFoundOrError_data() {
        QTest::addColumn<int>("cylinders");
        QTest::addColumn<Eight>("pi");
        QTest::addColumn<Eight>("gi");
        QTest::addColumn<int>("scheme");
        QTest::newRow("six cylinders, second scheme")
            << 6 << Eight{2, 0, 4, 0, 6, 0, 0, 0} << Eight{1, 0, 2, 0, 3, 0, 0, 0} << 2;
        QTest::newRow("eight cylinders, third scheme")
            << 8 << Eight{2, 0, 4, 0, 6, 0, 8, 0} << Eight{1, 0, 2, 0, 5, 0, 6, 0} << 3;
        // The third GI value is 4 instead of 3, and a single difference must give 0, meaning no
        // match.
        QTest::newRow("one value off")
            << 6 << Eight{2, 0, 4, 0, 6, 0, 0, 0} << Eight{1, 0, 2, 0, 4, 0, 0, 0} << 0;
        QTest::newRow("scheme of another group")
            << 4 << Eight{4, 5, 6, 0, 0, 0, 0, 0} << Eight{1, 2, 3, 0, 0, 0, 0, 0} << 0;
    }
    void dualInjectionSchemeIsFoundOrError() {
        QFETCH(int, cylinders);
        QFETCH(Eight, pi);
        QFETCH(Eight, gi);
        QFETCH(int, scheme);
        Configuration_Class c;
        c.DIS_PI = pi;
        c.DIS_GI = gi;
        // The second argument matters only for two cylinders; the counts in these rows determine
        // the group themselves.
        const int group = ConfigGroups::dualInjectionGroup(cylinders, 1);
        QCOMPARE(ConfigGroups::matchingScheme(c, group), scheme);
        // For a match, the reverse direction is checked too: applying the scheme to a fresh
        // configuration must reproduce both arrays.
        if (scheme) {
            Configuration_Class other;
            QVERIFY(ConfigGroups::applyScheme(other, group, scheme));
            QCOMPARE(other.DIS_PI, pi);
            QCOMPARE(other.DIS_GI, gi);
            // Scheme numbers start at 1 in the helpers because 0 means no match, while the stored
            // field starts at 0: scheme 3 is stored as 2.
            QCOMPARE(other.DIS_Scheme, scheme - 1);
        }
    }

    // With two cylinders the group passed in comes back unchanged; with five it is replaced by 2.
    // Asking for a scheme the group does not have must return false.
    void twoCylindersKeepTheGroup() {
        QCOMPARE(ConfigGroups::dualInjectionGroup(2, 3), 3);
        QCOMPARE(ConfigGroups::dualInjectionGroup(5, 3), 2);
        Configuration_Class c;
        QVERIFY(!ConfigGroups::applyScheme(c, 1, 2));
    }

    void commentsKeepTheirLineBreaks() {
        const QString shown = QStringLiteral("first line\r\nsecond line");
        const QString stored = ConfigGroups::commentsForRecord(shown);
        // Carriage return becomes character 29 and line feed character 26, one for one, so the
        // text keeps its length and can be converted back.
        QCOMPARE(stored, QStringLiteral("first line") + QChar(29) + QChar(26) +
                             QStringLiteral("second line"));
        QCOMPARE(ConfigGroups::commentsForDisplay(stored), shown);
    }

    // Normally a lamp is green once the level has passed its threshold: 450 lights 200 and 400.
    // Inverted, the thresholds still above the level light up: 600, 800 and 900. Red is expected
    // exactly when no green lamp is lit.
    void levelLamps_data() {
        QTest::addColumn<bool>("invert");
        QTest::addColumn<int>("level");
        QTest::addColumn<QList<bool>>("green");
        QTest::addColumn<bool>("red");
        QTest::newRow("between the second and third")
            << false << 450 << QList<bool>{true, true, false, false, false} << false;
        QTest::newRow("below all") << false << 10 << QList<bool>(5, false) << true;
        QTest::newRow("inverted, below the third")
            << true << 450 << QList<bool>{false, false, true, true, true} << false;
        QTest::newRow("inverted, above all") << true << 1000 << QList<bool>(5, false) << true;
    }
    void levelLamps() {
        QFETCH(bool, invert);
        QFETCH(int, level);
        QFETCH(QList<bool>, green);
        QFETCH(bool, red);
        Configuration_Class c;
        c.Level_Invert = invert;
        c.Level1 = 200;
        c.Level2 = 400;
        c.Level3 = 600;
        c.Level4 = 800;
        c.Level5 = 900;
        // Lamps are numbered from 1, the expected list from 0.
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(ConfigGroups::greenLampLit(c, level, k), green.at(k - 1));
        QCOMPARE(ConfigGroups::redLampLit(c, level), red);
    }

    void etalonReadsBackAtLeastThePosition() {
        for (int position : {1, 7, 25, 100, 999}) {
            const int etalon = ConfigGroups::etalonForPosition(position);
            // The conversion need not be exact, but the position read back must never fall short
            // of the one requested.
            QVERIFY(ConfigGroups::etalonPosition(etalon) >= position);
        }
        QCOMPARE(ConfigGroups::etalonForPosition(0), 0);
    }

    void sensitivityFollowsTheBrownWire() {
        Configuration_Class c;
        // Pair deduction decays the literals to const char*, giving the three entries one common
        // type despite their different lengths, as the braced list requires.
        for (const auto &[wire, key] :
             {std::pair{1, "RPM_Sensitiv"}, std::pair{2, "RPM_Virtual_Power_Volt"},
              std::pair{3, "RPM_Virtual_Logic_Volt"}}) {
            c.RPM_Brown_Wire = wire;
            QCOMPARE(ConfigGroups::sensitivityField(c).key, QString::fromLatin1(key));
        }
    }
};

// Supplies main. The moc output is included after it because the Q_OBJECT class is defined in a
// source file, not a header.
QTEST_MAIN(TestConfigGroups)
#include "tst_configgroups.moc"
