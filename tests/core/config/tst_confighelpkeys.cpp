/*
 * Checks how ConfigHelpKeys turns a control's name into the key of its help hint and into the name
 * of its label. Qt Test runs hintKeyOfControl once for each row of hintKeyOfControl_data, and
 * labelOfControl compares four fixed names. No state passes from one test to the next.
 */
#include "config/ConfigHelpKeys.h"
#include "settings/Language.h"

#include <QTest>

// The hint keys are checked against the built-in table, so a renamed key shows up here.
class TestConfigHelpKeys : public QObject {
    Q_OBJECT
private slots:
    void hintKeyOfControl_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::newRow("button, own hint") << "Button_CFG_Receiv"
                                          << "Button_CFG_Receiv_Hint";
        QTest::newRow("button, role hint") << "Button_CFG_ST_Set"
                                           << "ST_Set_Hint";
        QTest::newRow("editor") << "UpDown_CFG_PG_RPM"
                                << "PG_RPM_Hint";
        // A label has no hint of its own here: it shares the one of the switch it describes, which
        // ends in _ON_Hint.
        QTest::newRow("label of a switch") << "Label_CFG_RPM_AutoFilter"
                                           << "RPM_AutoFilter_ON_Hint";
        QTest::newRow("switch, prefixed hint") << "CheckBox_CFG_RPM_GI_Close"
                                               << "CFG_RPM_GI_Close_ON_Hint";
        QTest::newRow("switch, hint without _ON") << "CheckBox_CFG_Level_Invert_ON"
                                                  << "Level_Invert_Hint";
        // Cutting the name apart cannot give this key: RPM_Divider has to become RPM_Prescaler.
        QTest::newRow("renamed role") << "ComboBox_CFG_RPM_Divider"
                                      << "RPM_Prescaler_Hint";
        QTest::newRow("find text box") << "Edit_CFG_User_Find"
                                       << "User_Find_Hint";
        QTest::newRow("comments group") << "GroupBox_CFG_Comments"
                                        << "Comments_Hint";
        // The ending _set is dropped in this row but kept in the next one, so it cannot simply be
        // stripped from every name.
        QTest::newRow("editor named after what it sets") << "Edit_CFG_Car_Date_Mounting_set"
                                                         << "Car_Date_Mounting_Hint";
        QTest::newRow("button whose hint ends in _set") << "Button_CFG_RPM_set"
                                                        << "RPM_set_Hint";
        QTest::newRow("unknown role") << "Label_CFG_Nothing_Like_This"
                                      << "";
        QTest::newRow("not a tab control") << "Panel_Something"
                                           << "";
        QTest::newRow("no name") << ""
                                 << "";
    }
    void hintKeyOfControl() {
        QFETCH(QString, control);
        QFETCH(QString, key);
        Language language;
        // hintKey takes the test for a known key as a function, and here the real Language table
        // answers it.
        const QString found = ConfigHelpKeys::hintKey(
            control, [&language](const QString &k) { return language.knows(k); });
        // QString compares null and empty as equal, so the rows with an empty key accept either.
        QCOMPARE(found, key);
    }

    void labelOfControl() {
        QCOMPARE(ConfigHelpKeys::labelName("ComboBox_CFG_Inject_Type"),
                 QStringLiteral("Label_CFG_Inject_Type"));
        QCOMPARE(ConfigHelpKeys::labelName("Label_CFG_GP_Time"),
                 QStringLiteral("Label_CFG_GP_Time"));
        // The label name loses the _set ending as well as changing its prefix.
        QCOMPARE(ConfigHelpKeys::labelName("Edit_CFG_Car_Date_Mounting_set"),
                 QStringLiteral("Label_CFG_Car_Date_Mounting"));
        QCOMPARE(ConfigHelpKeys::labelName("Panel_Something"), QString());
    }
};

QTEST_GUILESS_MAIN(TestConfigHelpKeys)
#include "tst_confighelpkeys.moc"
