#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "SideWindows.h"
#include "TestPaths.h"
#include "dashboard/ValuePanel.h"
#include "settings/AccessibleNames.h"
#include "settings/Language.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

namespace {

// Roles a user operates; each needs a name of its own.
bool isInteractive(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonMenu:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Tree:
        return true;
    default:
        return false;
    }
}

// A widget of ours without children of its own draws what it shows: a value display.
bool isPaintedDisplay(const QAccessibleInterface *iface) {
    const QObject *object = iface->object();
    if (!object || !object->isWidgetType() || iface->childCount() > 0)
        return false;
    const char *className = object->metaObject()->className();
    return className[0] != 'Q';
}

QString objectPath(const QObject *object) {
    QStringList names;
    for (const QObject *o = object; o; o = o->parent()) {
        const QString name = o->objectName();
        names.prepend(name.isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : name);
    }
    return names.join(QLatin1Char('/'));
}

// The name Qt falls back to when nothing names the control: its group's title, or a combo
// box's current value.
bool isFallbackName(const QAccessibleInterface *iface, const QString &name) {
    // Qt reports a combo box's value as its name on Linux, whatever names it.
    if (iface->role() == QAccessible::ComboBox && !name.isEmpty() &&
        name == iface->text(QAccessible::Value))
        return true;
    const auto *widget = qobject_cast<const QWidget *>(iface->object());
    if (!widget || !widget->accessibleName().isEmpty())
        return false;
    if (const auto *group = qobject_cast<const QGroupBox *>(widget->parentWidget())) {
        if (name == group->title() && iface->role() != QAccessible::CheckBox &&
            iface->role() != QAccessible::RadioButton && iface->role() != QAccessible::PushButton)
            return true;
    }
    return false;
}

void collectUnnamed(QAccessibleInterface *iface, QStringList &unnamed) {
    if (!iface)
        return;
    const auto *widget = qobject_cast<const QWidget *>(iface->object());
    if (widget && widget->isHidden())
        return;
    const QAccessible::Role role = iface->role();
    if (isInteractive(role) || isPaintedDisplay(iface)) {
        const QString name = iface->text(QAccessible::Name).trimmed();
        if (name.isEmpty() || isFallbackName(iface, name))
            unnamed << QStringLiteral("%1 (role %2, read as \"%3\")")
                           .arg(objectPath(iface->object()))
                           .arg(int(role))
                           .arg(name);
    }
    // A table's or list's cells are content, named by the data; a combo box's pop-up and a
    // spin box's text field are parts of the control, said with it.
    if (role == QAccessible::Table || role == QAccessible::List || role == QAccessible::Tree ||
        role == QAccessible::ComboBox || role == QAccessible::SpinBox)
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        collectUnnamed(iface->child(i), unnamed);
}

QStringList unnamedIn(QWidget *window) {
    QStringList unnamed;
    collectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed);
    unnamed.removeDuplicates();
    return unnamed;
}

// The two languages every check runs in: English (built in) and German (a language file).
void languages() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QString();
    QTest::newRow("German") << QStringLiteral("German");
}

// Starts the program in the given language (empty: English) and connects it.
bool startConnected(AssembledProgram &program, const QString &language) {
    QByteArray settings;
    if (!language.isEmpty()) {
        const QString file = QStringLiteral("Language/") + language + QStringLiteral(".lng");
        if (!QDir(program.startDir).mkpath(QStringLiteral("Language")) ||
            !QFile::copy(TestPaths::sourceDir() + QLatin1Char('/') + file,
                         QDir(program.startDir).filePath(file)))
            return false;
        settings = "Language " + language.toLatin1() + "\r\n";
    }
    program.start(settings);
    return program.connectedAndRead();
}

// The controls that open the side windows, as the user opens them; the firmware loader (it
// leaves the ECU's program) comes last.
const char *const SideWindowOpeners[] = {
    "Button_CFG_RPM_set",
    "Button_CFG_RPM_Scaler",
    "Button_Inject_Detect",
    "Button_CFG_User_Archive",
    "Button_CFG_PG_PrimingTime",
    "Button_CFG_Car_Password",
    "Button_Setup_Font",
    "Button_OSC_Test_Drive",
    "Button_Step_by_Step",
    "Button_CFG_Compare",
    "Panel_GEN_RPM",
    "Panel_ConnectStatus",
};

// Opens each side window from the main window as the user does, hands it to check, and
// closes it again. False when an opener is missing or disabled, or opens nothing.
template <typename Check> bool forEachSideWindow(AssembledProgram &program, Check check) {
    for (const char *name : SideWindowOpeners) {
        auto *opener = program.child<QWidget>(name);
        if (!opener || !opener->isEnabled()) {
            qWarning("cannot open a side window by %s", name);
            return false;
        }
        const QList<QWidget *> before = shownSideWindows(program.window.get());
        if (auto *button = qobject_cast<QAbstractButton *>(opener))
            button->click();
        else
            QTest::mouseClick(opener, Qt::LeftButton);
        QList<QWidget *> opened;
        const auto newWindows = [&] {
            opened = shownSideWindows(program.window.get());
            for (QWidget *window : before)
                opened.removeAll(window);
            return !opened.isEmpty();
        };
        // The loader's window comes after a short exchange with the ECU.
        if (!QTest::qWaitFor(newWindows)) {
            qWarning("%s opened no window", name);
            return false;
        }
        for (QWidget *window : std::as_const(opened)) {
            check(window);
            window->close();
        }
    }
    return true;
}
} // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT
private slots:
    // Every control and value display of the main window, tab by tab, and of each side window
    // has a name a screen reader can say.
    void everyControlIsNamed_data() { languages(); }
    void everyControlIsNamed() {
        QFETCH(QString, language);
        AssembledProgram program;
        QVERIFY(startConnected(program, language));

        QStringList unnamed;
        auto *pages = program.child<QTabWidget>("PageControl_KestroGAS");
        QVERIFY(pages);
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabEnabled(i))
                continue;
            pages->setCurrentIndex(i);
            unnamed << unnamedIn(program.window.get());
        }
        QVERIFY(forEachSideWindow(program,
                                  [&unnamed](QWidget *window) { unnamed << unnamedIn(window); }));
        unnamed.removeDuplicates();
        for (const QString &line : std::as_const(unnamed))
            qWarning("unnamed: %s", qPrintable(line));
        QVERIFY2(unnamed.isEmpty(),
                 qPrintable(QStringLiteral("%1 without a name:\n  ").arg(unnamed.size()) +
                            unnamed.join(QStringLiteral("\n  "))));
    }

    // Captions bound to controls and names of symbol buttons, in the program's language.
    void namedByTheirCaptions_data() { languages(); }
    void namedByTheirCaptions() {
        QFETCH(QString, language);
        AssembledProgram program;
        QVERIFY(startConnected(program, language));
        const Language &texts = program.session->language();
        const auto nameOf = [&program](const char *objectName) {
            QWidget *widget = program.child<QWidget>(objectName);
            return widget ? QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name)
                          : QStringLiteral("(missing %1)").arg(QLatin1String(objectName));
        };
        const QList<std::pair<const char *, const char *>> byKey{
            {"Button_Gas_Fors3", "Button_Gas_Fors3_Hint"},
            {"Button_Gas_Fors_All", "Button_Gas_Fors_All_Hint"},
            {"UpDown_ACB_Pause", "Label_ACB_Pause"},
            {"Button_CLB_Receiv", "Button_CLB_Receiv"},
            {"ComboBox_OBD_ON", "Label_OBD_ON"},
            {"ComboBox_ACB_Script", "Button_ACB_Script"},
            {"ComboBox_Language", "GroupBox_Language"},
            {"Label_GEN_Pump_OK", "Label_GEN_Pump_Status"},
            {"Memo_ERR_Current", "Label_ERR_Current"},
            {"UpDown_Reply_Delay", "GroupBox_Reply_Delay"},
            {"Edit_OSC_Scale_Volt", "OSC_Max_Volt_Name"},
        };
        for (const auto &[objectName, key] : byKey)
            QCOMPARE(nameOf(objectName),
                     AccessibleNames::spoken(texts.text(QString::fromLatin1(key))));

        // A combo box says its caption as name and its choice as value.
        auto *obd = program.child<QComboBox>("ComboBox_OBD_ON");
        QVERIFY(obd);
        QCOMPARE(QAccessible::queryAccessibleInterface(obd)->text(QAccessible::Value),
                 obd->currentText());

        // An injector's bar says its column and cylinder, and the time beside it.
        auto *bar = program.child<QWidget>("Gauge_GEN_Gas_Inject2");
        auto *gasCaption = program.child<ValuePanel>("Label_GEN_GAS");
        QVERIFY(bar && gasCaption);
        QCOMPARE(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name),
                 gasCaption->text() + QStringLiteral(" 2"));
        QCOMPARE(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Value),
                 program.child<ValuePanel>("Panel_GEN_Gas_Inject2")->text());

        // A painted value says its caption as name and what it shows as value.
        auto *rpm = program.child<ValuePanel>("Panel_GEN_RPM");
        auto *caption = program.child<ValuePanel>("Label_GEN_RPM");
        QVERIFY(rpm && caption && !caption->text().isEmpty());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(rpm);
        QCOMPARE(iface->text(QAccessible::Name), caption->text());
        QCOMPARE(iface->text(QAccessible::Value), rpm->text());
        rpm->setText(QStringLiteral("1234"));
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("1234"));
    }

    // The Calibration tab's command words are the Configuration tab's.
    void receiveAndTransmitCaptions() {
        AssembledProgram program;
        program.start();
        for (const char *name : {"Button_CLB_Receiv", "Button_CLB_Transmitt"}) {
            const QString text = program.child<QAbstractButton>(name)->text();
            QVERIFY2(text == QLatin1String("&Receive") || text == QLatin1String("&Transmit"),
                     qPrintable(text));
        }
    }
};

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessible_names.moc"
