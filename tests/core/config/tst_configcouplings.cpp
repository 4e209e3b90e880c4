/*
 * Checks how one edit to a configuration record pulls related fields along when it goes through
 * ConfigCouplings::apply. The table-driven tests set up a start state, make a single edit and
 * compare the result; editWithCouplings also compares the untouched fields with a copy taken just
 * before the edit. The remaining tests cover the value shown for the manual delay, the switches
 * that follow the injection mode, and an edit that does not convert. Every test builds its own
 * Configuration_Class, so no state passes between rows or tests.
 */
#include "config/ConfigCouplings.h"
#include "config/ConfigFieldTable.h"
#include "config/Configuration_Class.h"

#include <QTest>

namespace {

using Values = QList<std::pair<QString, QVariant>>;
using Scheme = std::array<int, 8>;

// Writes through the field's own setValue and not through apply, so no coupling reshapes the start
// state. The result of find() is dereferenced at once, so every key in a row must exist in
// ConfigFieldTable.
void setAll(Configuration_Class &c, const Values &values) {
    for (const auto &[key, value] : values)
        QVERIFY2(ConfigFieldTable::find(key)->setValue(c, value), qPrintable(key));
}

} // namespace

// QTest columns carry values through Qt's meta-type system, which has to know std::array<int, 8>.
// The alias is needed because the comma in the array type would split the macro's argument, and
// the macro has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Scheme)

class TestConfigCouplings : public QObject {
    Q_OBJECT
private slots:
    // "before" names only the fields that matter to the row; the rest keep the start values of a
    // new record. "after" must name every field that moves, the edited one included, because the
    // test requires all others to stay as they were.
    void editWithCouplings_data() {
        QTest::addColumn<Values>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("edit");
        QTest::addColumn<Values>("after");

        // Pressures are stored in hundredths of a bar: the push of 0.5 bar takes 300 to 350.
        QTest::newRow("press-less raised onto press-inject pushes it up 0.5 bar")
            << Values{{"PG_PressInject", 300}, {"GP_PressLess", 290}} << "GP_PressLess"
            << QVariant(300) << Values{{"GP_PressLess", 300}, {"PG_PressInject", 350}};
        // The edited field keeps its value and its partner gives way, here downwards: 300 - 50 =
        // 250.
        QTest::newRow("press-inject lowered onto press-less pushes it down 0.5 bar")
            << Values{{"PG_PressInject", 310}, {"GP_PressLess", 300}} << "PG_PressInject"
            << QVariant(300) << Values{{"PG_PressInject", 300}, {"GP_PressLess", 250}};
        // With 400 against 200 the order still holds after the edit, so the partner must not move.
        QTest::newRow("press-inject above press-less leaves it")
            << Values{{"PG_PressInject", 300}, {"GP_PressLess", 200}} << "PG_PressInject"
            << QVariant(400) << Values{{"PG_PressInject", 400}, {"GP_PressLess", 200}};
        QTest::newRow("idle onto switch-over speed raises it to idle + 100")
            << Values{{"PG_RPM", 1000}, {"GPG_RPM_Idle", 900}} << "GPG_RPM_Idle" << QVariant(1000)
            << Values{{"GPG_RPM_Idle", 1000}, {"PG_RPM", 1100}};
        QTest::newRow("switch-over speed onto idle lowers idle")
            << Values{{"PG_RPM", 1100}, {"GPG_RPM_Idle", 1000}} << "PG_RPM" << QVariant(1000)
            << Values{{"PG_RPM", 1000}, {"GPG_RPM_Idle", 900}};
        // The step between these thresholds is 100, so petrol at 4900 moves gas to 4800. The next
        // row goes the other way: gas at 5000 moves petrol to 5100.
        QTest::newRow("temporary petrol threshold onto gas lowers gas a step")
            << Values{{"GPG_RPM_Petrol", 5000}, {"GPG_RPM_Gas", 4900}} << "GPG_RPM_Petrol"
            << QVariant(4900) << Values{{"GPG_RPM_Petrol", 4900}, {"GPG_RPM_Gas", 4800}};
        QTest::newRow("temporary gas threshold onto petrol raises petrol a step")
            << Values{{"GPG_RPM_Petrol", 5000}, {"GPG_RPM_Gas", 4900}} << "GPG_RPM_Gas"
            << QVariant(5000) << Values{{"GPG_RPM_Gas", 5000}, {"GPG_RPM_Petrol", 5100}};
        // Switching over replaces both thresholds with fixed values, since the same fields now
        // hold a load and no longer a speed.
        QTest::newRow("injector load thresholds on")
            << Values{{"GPG_INJ_On", false}} << "GPG_INJ_On" << QVariant(true)
            << Values{{"GPG_INJ_On", true}, {"GPG_RPM_Petrol", 90}, {"GPG_RPM_Gas", 85}};
        // The start state holds only 90 and 85, so 5000 and 4900 cannot come from remembered
        // speeds.
        QTest::newRow("injector load thresholds off restore the speeds")
            << Values{{"GPG_INJ_On", true}, {"GPG_RPM_Petrol", 90}, {"GPG_RPM_Gas", 85}}
            << "GPG_INJ_On" << QVariant(false)
            << Values{{"GPG_INJ_On", false}, {"GPG_RPM_Petrol", 5000}, {"GPG_RPM_Gas", 4900}};
        // These two speeds stay 200 apart. Raising speed 1 to 1500 leaves only 100 to 1600, so
        // speed 2 goes to 1700.
        QTest::newRow("two-fuel speed 1 next to speed 2 raises speed 2")
            << Values{{"GPG_2Fuel_RPM_1", 1400}, {"GPG_2Fuel_RPM_2", 1600}} << "GPG_2Fuel_RPM_1"
            << QVariant(1500) << Values{{"GPG_2Fuel_RPM_1", 1500}, {"GPG_2Fuel_RPM_2", 1700}};
        QTest::newRow("two-fuel speed 2 next to speed 1 lowers speed 1")
            << Values{{"GPG_2Fuel_RPM_1", 1500}, {"GPG_2Fuel_RPM_2", 1700}} << "GPG_2Fuel_RPM_2"
            << QVariant(1600) << Values{{"GPG_2Fuel_RPM_2", 1600}, {"GPG_2Fuel_RPM_1", 1400}};
        // The petrol pair needs a gap of 100, not 200. The typed 9000 jumps past 6500, and the
        // partner lands at 9000 + 100.
        QTest::newRow("two-fuel petrol 1 typed past petrol 2 keeps them apart")
            << Values{{"GPG_2Fuel_Petrol_1", 3000}, {"GPG_2Fuel_Petrol_2", 6500}}
            << "GPG_2Fuel_Petrol_1" << QVariant(9000)
            << Values{{"GPG_2Fuel_Petrol_1", 9000}, {"GPG_2Fuel_Petrol_2", 9100}};
        QTest::newRow("two-fuel petrol 2 at its minimum keeps petrol 1 below")
            << Values{{"GPG_2Fuel_Petrol_1", 1100}, {"GPG_2Fuel_Petrol_2", 1300}}
            << "GPG_2Fuel_Petrol_2" << QVariant(1100)
            << Values{{"GPG_2Fuel_Petrol_2", 1100}, {"GPG_2Fuel_Petrol_1", 1000}};
        // The count 7 is never stored; the old count decides which way it is skipped. The same
        // edit gives 8 from 6 and 6 from 8, so both directions need a row.
        QTest::newRow("cylinders up from 6 skip 7") << Values{{"Inject_Num", 6}} << "Inject_Num"
                                                    << QVariant(7) << Values{{"Inject_Num", 8}};
        QTest::newRow("cylinders down from 8 skip 7") << Values{{"Inject_Num", 8}} << "Inject_Num"
                                                      << QVariant(7) << Values{{"Inject_Num", 6}};
        QTest::newRow("value typed above the range is clamped")
            << Values{} << "PG_Time" << QVariant(999) << Values{{"PG_Time", 50}};
        // While the filter is on, Inject_Delay is stored as the part after the filter time. The
        // old total is 900 + 150 = 1050; with the filter at 1000 that would leave 50, and the
        // delay becomes 100 instead.
        QTest::newRow("filter time onto the manual delay corrects it to 0.1 ms after")
            << Values{{"Petrol_Filter_ON", true},
                      {"Petrol_Filter_Time", 900},
                      {"Inject_Delay", 150}}
            << "Petrol_Filter_Time" << QVariant(1000)
            << Values{{"Petrol_Filter_Time", 1000}, {"Inject_Delay", 100}};
        // The edit is a total, the stored value is not: 2000 - 1000 = 1000.
        QTest::newRow("manual delay typed as a total with the filter on")
            << Values{{"Petrol_Filter_ON", true},
                      {"Petrol_Filter_Time", 1000},
                      {"Inject_Delay", 500}}
            << "Inject_Delay" << QVariant(2000)
            << Values{{"Inject_Delay", 1000}, {"Petrol_Filter_Time", 1000}};
        // A total of 1050 leaves just 50 after a filter of 1000. The filter drops to 900 and the
        // delay stores the rest, 1050 - 900 = 150.
        QTest::newRow("manual delay onto the filter pushes the filter down a step")
            << Values{{"Petrol_Filter_ON", true},
                      {"Petrol_Filter_Time", 1000},
                      {"Inject_Delay", 500}}
            << "Inject_Delay" << QVariant(1050)
            << Values{{"Petrol_Filter_Time", 900}, {"Inject_Delay", 150}};
        // The total is the same on both sides of the switch: 1000 + 300 = 1300. Petrol_Filter_Time
        // is not in "after", so it must keep its 1000 for switching back.
        QTest::newRow("filter off makes the delay the total")
            << Values{{"Petrol_Filter_ON", true},
                      {"Petrol_Filter_Time", 1000},
                      {"Inject_Delay", 300}}
            << "Petrol_Filter_ON" << QVariant(false)
            << Values{{"Petrol_Filter_ON", false}, {"Inject_Delay", 1300}};
        QTest::newRow("filter on takes the filter out of the delay")
            << Values{{"Petrol_Filter_ON", false},
                      {"Petrol_Filter_Time", 1000},
                      {"Inject_Delay", 1300}}
            << "Petrol_Filter_ON" << QVariant(true)
            << Values{{"Petrol_Filter_ON", true}, {"Inject_Delay", 300}};
    }

    void editWithCouplings() {
        QFETCH(Values, before);
        QFETCH(QString, key);
        QFETCH(QVariant, edit);
        QFETCH(Values, after);
        Configuration_Class c;
        setAll(c, before);
        // Copied after setAll, so the later comparison is against the row's start state and not
        // against a new record.
        const Configuration_Class untouched = c;
        // apply reports true also when it stores something other than the edit, as with 7
        // cylinders or a clamped 999.
        QVERIFY(ConfigCouplings::apply(c, *ConfigFieldTable::find(key), edit));
        for (const auto &[k, value] : after)
            QCOMPARE(ConfigFieldTable::find(k)->value(c), value);
        // Nothing else moves.
        for (const ConfigField &f : ConfigFieldTable::fields()) {
            const bool expected = std::any_of(after.begin(), after.end(),
                                              [&f](const auto &p) { return p.first == f.key; });
            if (!expected)
                QCOMPARE(f.value(c), f.value(untouched));
        }
    }

    // A new cylinder count puts the dual injection scheme of its group back to the first one,
    // on firmware that has dual injection; older firmware keeps the values it does not use.
    void cylinderCountResetsTheDualInjectionScheme_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("edit");
        QTest::addColumn<int>("cylinders");
        QTest::addColumn<Scheme>("pi");
        QTest::addColumn<Scheme>("gi");
        // These repeat the arrays the test puts into the record, so a row that expects them
        // expects no change. Alter both places together.
        const Scheme kept{2, 0, 4, 0, 6, 0, 8, 0};
        const Scheme keptGi{1, 0, 2, 0, 5, 0, 6, 0}; // group 3, scheme 3
        QTest::newRow("6.27, 6 to 8") << 627 << 6 << 8 << 8 << Scheme{5, 6, 7, 8, 0, 0, 0, 0}
                                      << Scheme{1, 2, 3, 4, 0, 0, 0, 0};
        // The scheme is chosen for the corrected count: 7 turns into 6, and the halves are 1 to 3
        // and 4 to 6.
        QTest::newRow("8.30, 8 to 7 gives 6")
            << 830 << 8 << 7 << 6 << Scheme{4, 5, 6, 0, 0, 0, 0, 0}
            << Scheme{1, 2, 3, 0, 0, 0, 0, 0};
        // A changed count resets the scheme even when the group stays the same.
        QTest::newRow("6.27, 4 to 3: same group, first scheme")
            << 627 << 4 << 3 << 3 << Scheme{2, 0, 4, 0, 0, 0, 0, 0}
            << Scheme{1, 0, 2, 0, 0, 0, 0, 0};
        QTest::newRow("6.27, 8 to 2 keeps the group of 8")
            << 627 << 8 << 2 << 2 << Scheme{5, 6, 7, 8, 0, 0, 0, 0}
            << Scheme{1, 2, 3, 4, 0, 0, 0, 0};
        QTest::newRow("6.27, same count changes nothing") << 627 << 8 << 8 << 8 << kept << keptGi;
        // The boundary: 626 keeps the values that 627 would reset on the same edit.
        QTest::newRow("6.26 has no dual injection") << 626 << 6 << 8 << 8 << kept << keptGi;
        QTest::newRow("4.20 has no dual injection") << 420 << 6 << 5 << 5 << kept << keptGi;
    }
    void cylinderCountResetsTheDualInjectionScheme() {
        QFETCH(int, version);
        QFETCH(int, from);
        QFETCH(int, edit);
        QFETCH(int, cylinders);
        QFETCH(Scheme, pi);
        QFETCH(Scheme, gi);
        Configuration_Class c;
        c.Version_Code = version;
        c.Inject_Num = from;
        c.DIS_PI = {2, 0, 4, 0, 6, 0, 8, 0};
        c.DIS_GI = {1, 0, 2, 0, 5, 0, 6, 0};
        // A zero-based index that is not the first, so that a reset to 0 shows.
        c.DIS_Scheme = 2;
        QVERIFY(ConfigCouplings::apply(c, *ConfigFieldTable::find(u"Inject_Num"), edit));
        QCOMPARE(c.Inject_Num, cylinders);
        QCOMPARE(c.DIS_PI, pi);
        QCOMPARE(c.DIS_GI, gi);
        const Scheme untouched{2, 0, 4, 0, 6, 0, 8, 0};
        // The expected index is derived from the row: arrays left alone mean the index stays 2.
        // This works because no row with a reset expects those same arrays.
        QCOMPARE(c.DIS_Scheme, pi == untouched ? 2 : 0);
    }

    // With the filter on, the editor position is 1000 + 100 = 1100. The switch is then changed
    // directly, not through apply, so the stored 100 is not converted and is shown as it is.
    void manualDelayEditorShowsTheTotal() {
        Configuration_Class c;
        c.Petrol_Filter_ON = true;
        c.Petrol_Filter_Time = 1000;
        c.Inject_Delay = 100;
        const ConfigField &delay = *ConfigFieldTable::find(u"Inject_Delay");
        QCOMPARE(ConfigCouplings::position(delay, c), 1100);
        c.Petrol_Filter_ON = false;
        QCOMPARE(ConfigCouplings::position(delay, c), 100);
    }

    // The three modes are applied in turn to one record, so the order matters. Mono clears
    // Petrol_Filter_ON, which is why finding it on after Sequential shows that it was switched
    // back on.
    void injectionModeSwitchesFollow() {
        using M = ConfigCouplings::InjectionMode;
        Configuration_Class c;
        c.Petrol_Filter_ON = true;
        c.MAZDA_Mode_ON = true;
        c.Inject_Delay_ON = true;
        ConfigCouplings::applyInjectionMode(c, M::Mono);
        QVERIFY(c.MonoInject && !c.NoSequentInject);
        QVERIFY(!c.Petrol_Filter_ON && !c.MAZDA_Mode_ON && !c.Inject_Delay_ON);
        QCOMPARE(ConfigCouplings::injectionMode(c), M::Mono);

        // Set only after Mono has been checked; NoSequential must leave it on and Sequential must
        // clear it.
        c.Petrol_Pass_ON = true;
        ConfigCouplings::applyInjectionMode(c, M::NoSequential);
        QVERIFY(c.Petrol_Pass_ON);
        ConfigCouplings::applyInjectionMode(c, M::Sequential);
        QVERIFY(!c.MonoInject && !c.NoSequentInject);
        QVERIFY(c.Petrol_Filter_ON && !c.Petrol_Pass_ON);
    }

    // "fast" has no integer value, so apply must return false before it writes anything.
    void textThatDoesNotConvertChangesNothing() {
        Configuration_Class c;
        const int before = c.PG_RPM;
        QVERIFY(!ConfigCouplings::apply(c, *ConfigFieldTable::find(u"PG_RPM"), QVariant("fast")));
        QCOMPARE(c.PG_RPM, before);
    }
};

QTEST_GUILESS_MAIN(TestConfigCouplings)
#include "tst_configcouplings.moc"
