/*
 * Tests the client card on the Configuration tab and the clients window in the assembled program,
 * with a simulated ECU and a folder of small client files. Program writes the files and starts the
 * program; a test then connects, opens the car section and works with real clicks and keys. Card,
 * Find and clients window draw on the same folder of files, and the current file name in the
 * settings ties them together. Find takes over just a client's texts, while Load in the window
 * brings in the whole configuration, and the tests keep the two apart.
 */
#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "clients/ClientListModel.h"
#include "clients/ClientRules.h"
#include "clients/ClientsDatabase.h"
#include "clients/ClientsWindow.h"
#include "clients/TForm_DTB.h"
#include "config/ConfigModel.h"
#include "config/ConfigurationTab.h"
#include "link/ScriptEngine.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/Settings_Class.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

namespace {

// Builds a client file: the key padded to 29 columns, the value, then " {}" and a line end.
// RPM_Sensitiv comes first in every file, so a test can tell by its value whether a configuration
// was really loaded.
QByteArray cfg(const QList<std::pair<const char *, QByteArray>> &texts, int sensitivity = 90) {
    QByteArray bytes = QByteArray("RPM_Sensitiv").leftJustified(29, ' ') +
                       QByteArray::number(sensitivity) + " {}\r\n";
    for (const auto &[key, value] : texts)
        bytes += QByteArray(key).leftJustified(29, ' ') + value + " {}\r\n";
    return bytes;
}

// A 6-cylinder 6.30 ECU; a folder of clients; the program last worked on Start.cfg.
struct Program : AssembledProgram {
    // The identity and the files are in place before start(), which names Start.cfg as the last
    // file. The seven files are chosen for the searches and the sort below, and listed(7) counts
    // them, so a file added here changes several expectations.
    Program() {
        EcuIdentity identity = EcuIdentity::forModel(6);
        identity.firmwareVersion = QStringLiteral("6.30");
        identity.firmwareDate = QStringLiteral("2022.03.14");
        ecu().setIdentity(identity);
        QDir(startDir).mkpath(QStringLiteral("Config"));
        client("Start.cfg", {{"Car_Model", "Skoda Octavia"}, {"User_Name", "Start Owner"}});
        // The one file with a sensitivity other than 90, which makes loading it visible.
        client("A1.cfg", {{"Car_Model", "Opel Astra"}, {"User_Name", "Zed"}}, 77);
        // "ford" begins the model here and the owner's name in C3.cfg, so one search has two
        // matches in different fields. The bytes 1D 1A separate comment lines. A hex escape runs
        // on as long as hex digits follow, so text put right after \x1a must not begin with 0-9 or
        // a-f.
        client("B2.cfg", {{"Car_Model", "FORD Focus"},
                          {"User_Name", "Brown"},
                          {"Car_Comments", "first\x1d\x1asecond"}});
        client("C3.cfg", {{"Car_Model", "Volvo"}, {"User_Name", "Fordham"}});
        // Has no owner, which gives the sort an empty name. Its engine text begins with its own
        // file name, so one search can match two fields of the same file.
        client("AB123.cfg", {{"Car_Model", "Lada"}, {"Car_Engine", "AB123x"}});
        // The file name is longer than the eight characters the card shows, and the owner's name
        // is in lower case to test sorting without regard to case.
        client("LongCarName.cfg", {{"Car_Model", "Zaporozhets"}, {"User_Name", "adams"}});
        client("Z9.cfg", {{"User_Address", "ab123 Main Street"}, {"User_Name", "Carter"}});
        start("CFG_File_Name Start.cfg\r\n");
    }
    void client(const char *name, const QList<std::pair<const char *, QByteArray>> &texts,
                int sensitivity = 90) {
        write(QStringLiteral("Config/") + QLatin1String(name), cfg(texts, sensitivity));
    }
    // Connected, on the Configuration tab's car section.
    bool onCarSection() {
        if (!connectedAndRead())
            return false;
        window->selectPage(1);
        window->findChild<ConfigurationTab *>()->Select_Section(14);
        return true;
    }
    // Tries a single-line editor first and otherwise reads a multi-line one, so the name must
    // belong to one of these two kinds.
    QString text(const char *editor) const {
        if (auto *line = child<QLineEdit>(editor))
            return line->text();
        return child<QPlainTextEdit>(editor)->toPlainText();
    }
    // Reads the colour name from a property of the label, not from what is painted. If the
    // property isn't set the result is empty and no colour matches.
    QString colour(const char *label) const {
        return child<QLabel>(label)->property("clientColour").toString();
    }
    void click(const char *button) {
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
    }
    // Typed key by key after clearing, so the program sees every prefix of the text on the way,
    // not just the final one.
    void find(const QString &typed) {
        auto *edit = child<QLineEdit>("Edit_CFG_User_Find");
        edit->clear();
        QTest::keyClicks(edit, typed);
    }
    // The clients window is a top-level window, so it is looked for among those of the
    // application. Returns null while there is none, which is why list() may be used only after
    // the window has been created.
    TForm_DTB *clientsWindow() const {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TForm_DTB *>(w))
                return form;
        return nullptr;
    }
    QTreeView *list() const { return clientsWindow()->findChild<QTreeView *>("ListView_DTB"); }
    ClientListModel &model() { return session->clientsWindow().model(); }
    // Waits for both conditions, because the row count alone could match while a scan is still
    // under way.
    bool listed(int rows) {
        return QTest::qWaitFor(
            [&] { return !session->clients().scanning() && model().rowCount() == rows; });
    }
    // A failed QVERIFY leaves this helper but not the test that called it; the failure is recorded
    // and the test goes on. Setting the current index through the view also selects the row, which
    // Load depends on.
    void select(const QString &fileName) {
        const int row = model().rowOf(fileName);
        QVERIFY(row >= 0);
        list()->setCurrentIndex(model().index(row, 0));
    }
};

} // namespace

// Every test builds its own Program, so a changed card or current file doesn't carry over to the
// next one.
class ClientsAssembledTest : public QObject {
    Q_OBJECT
private slots:
    void cardButtonsFollowFind() {
        Program p;
        QVERIFY(p.onCarSection());
        QVERIFY(p.child<QWidget>("Panel_CFG_Clients")->isVisible());
        QVERIFY(!p.child<QWidget>("Edit_CFG_User_Find")->isVisible());
        QVERIFY(!p.child<QWidget>("Button_CFG_User_Again")->isEnabled());
        QVERIFY(p.child<QWidget>("Button_CFG_User_New")->isEnabled());
        // The car number's label is red when it isn't a match, where the other labels are black.
        QCOMPARE(p.colour("Label_CFG_Car_Num"), QStringLiteral("red"));
        p.click("Button_CFG_User_Find");
        QVERIFY(p.child<QWidget>("Edit_CFG_User_Find")->isVisible());
        QCOMPARE(QApplication::focusWidget(), p.child<QWidget>("Edit_CFG_User_Find"));
        QVERIFY(p.child<QWidget>("Button_CFG_User_Again")->isEnabled());
        QVERIFY(!p.child<QWidget>("Button_CFG_User_New")->isEnabled());
        // A hot key (F3: Calibration tab) is the find editor's key.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        QCOMPARE(p.window->currentPage(), 1);
        // Other sections hide the buttons.
        p.window->findChild<ConfigurationTab *>()->Select_Section(2);
        QVERIFY(!p.child<QWidget>("Panel_CFG_Clients")->isVisible());
    }

    void fordFindsTheFirstMatchAndAgainWraps() {
        Program p;
        QVERIFY(p.onCarSection());
        // Remembered before the search to show afterwards that finding a client didn't touch the
        // configuration.
        const int sensitivity = p.session->config().record().RPM_Sensitiv;
        p.click("Button_CFG_User_Find");
        p.find(QStringLiteral("ford"));
        // The first result may have to wait for the folder to be read. Later results are compared
        // at once, so a search over files already read must finish within the key press.
        QTRY_COMPARE(p.text("Edit_CFG_Car_Num"), QStringLiteral("B2"));
        QCOMPARE(p.text("Edit_CFG_Car_Model"), QStringLiteral("FORD Focus"));
        // Blue marks the field that matched: here the model, and the owner's name once C3 is
        // found.
        QCOMPARE(p.colour("Label_CFG_Car_Model"), QStringLiteral("blue"));
        QCOMPARE(p.colour("Label_CFG_Owner_Name"), QStringLiteral("black"));
        QCOMPARE(p.session->settings().CFG_File_Name, QStringLiteral("B2.cfg"));
        // Only the client texts are taken over; the configuration stays until a load.
        QCOMPARE(p.session->config().record().RPM_Sensitiv, sensitivity);
        // The injector line follows the configuration in use, not the client that was found.
        QCOMPARE(p.child<QLabel>("Label_CFG_Car_Injectors")->text(),
                 QStringLiteral("Injectors : ") + p.session->config().record().Inject_Type);
        p.click("Button_CFG_User_Again");
        QCOMPARE(p.text("Edit_CFG_Car_Num"), QStringLiteral("C3"));
        QCOMPARE(p.text("Edit_CFG_Owner_Name"), QStringLiteral("Fordham"));
        QCOMPARE(p.colour("Label_CFG_Owner_Name"), QStringLiteral("blue"));
        QCOMPARE(p.colour("Label_CFG_Car_Model"), QStringLiteral("black"));
        // C3 was the last match, so the search starts over and comes back to B2.
        p.click("Button_CFG_User_Again");
        QCOMPARE(p.text("Edit_CFG_Car_Num"), QStringLiteral("B2"));
        // Typing on searches again from the first file.
        p.find(QStringLiteral("fordh"));
        // B2 no longer matches, since "FORD Focus" doesn't begin with "fordh" while "Fordham"
        // does.
        QCOMPARE(p.text("Edit_CFG_Car_Num"), QStringLiteral("C3"));
    }

    void carNumberMatchesAsTypedTextsInAnyCase() {
        Program p;
        QVERIFY(p.onCarSection());
        p.click("Button_CFG_User_Find");
        p.find(QStringLiteral("AB123"));
        QTRY_COMPARE(p.text("Edit_CFG_Car_Num"), QStringLiteral("AB123"));
        QCOMPARE(p.colour("Label_CFG_Car_Num"), QStringLiteral("blue"));
        // ab123 begins AB123.cfg's engine and Z9's address; the label of the car number is
        // blue only for the file named AB123.
        p.find(QStringLiteral("ab123"));
        // Both AB123 and Z9 match, and AB123 comes first in the order of the files. Its number and
        // its engine match together, so two labels are blue.
        QCOMPARE(p.text("Edit_CFG_Car_Num"), QStringLiteral("AB123"));
        QCOMPARE(p.colour("Label_CFG_Car_Num"), QStringLiteral("blue"));
        QCOMPARE(p.colour("Label_CFG_Car_Engine"), QStringLiteral("blue"));
        p.click("Button_CFG_User_Again");
        // Z9 matches by its address alone, so the car number goes back to red.
        QCOMPARE(p.text("Edit_CFG_Car_Num"), QStringLiteral("Z9"));
        QCOMPARE(p.colour("Label_CFG_Car_Num"), QStringLiteral("red"));
        QCOMPARE(p.colour("Label_CFG_Owner_Address"), QStringLiteral("blue"));
    }

    void noMatchEmptiesTheCardAndReleaseRestoresTheFileBefore() {
        Program p;
        QVERIFY(p.onCarSection());
        QCOMPARE(p.text("Edit_CFG_Car_Model"), QStringLiteral("Skoda Octavia"));
        // The ECU holds no car number: the installer names the file.
        auto *carNum = p.child<QLineEdit>("Edit_CFG_Car_Num");
        // Typing the number makes Start.cfg the current file again, which is what releasing Find
        // has to return to.
        carNum->clear();
        QTest::keyClicks(carNum, QStringLiteral("Start"));
        QCOMPARE(p.session->settings().CFG_File_Name, QStringLiteral("Start.cfg"));
        p.click("Button_CFG_User_Find");
        p.find(QStringLiteral("ford"));
        QTRY_COMPARE(p.text("Edit_CFG_Car_Num"), QStringLiteral("B2"));
        p.find(QStringLiteral("nobody"));
        // Compared without waiting: a search without a match must empty the card at once, and an
        // empty car number disables the other fields.
        QCOMPARE(p.text("Edit_CFG_Car_Num"), QString());
        QCOMPARE(p.text("Edit_CFG_Car_Model"), QString());
        QVERIFY(!p.child<QWidget>("Edit_CFG_Car_Model")->isEnabled());
        p.find(QString());
        // Clearing the search text doesn't bring the earlier client back; that happens when the
        // Find button is released below.
        QCOMPARE(p.text("Edit_CFG_Owner_Name"), QString());
        // The button is a toggle, so this second click ends the search. As nothing is found at
        // this point, the file from before the search returns.
        p.click("Button_CFG_User_Find");
        QCOMPARE(p.text("Edit_CFG_Car_Num"), QStringLiteral("Start"));
        QCOMPARE(p.text("Edit_CFG_Car_Model"), QStringLiteral("Skoda Octavia"));
        QCOMPARE(p.text("Edit_CFG_Owner_Name"), QStringLiteral("Start Owner"));
        QCOMPARE(p.session->settings().CFG_File_Name, QStringLiteral("Start.cfg"));
        QVERIFY(p.child<QWidget>("Edit_CFG_Car_Model")->isEnabled());
        QVERIFY(!p.child<QWidget>("Edit_CFG_User_Find")->isVisible());
        QCOMPARE(p.colour("Label_CFG_Car_Model"), QStringLiteral("black"));
    }

    void foundClientStaysTheCurrentFile() {
        Program p;
        QVERIFY(p.onCarSection());
        p.click("Button_CFG_User_Find");
        p.find(QStringLiteral("zap"));
        // The car number keeps the first eight characters, so "LongCarName" becomes "LongCarN",
        // and the current file name is formed from the shortened number.
        QTRY_COMPARE(p.text("Edit_CFG_Car_Num"), QStringLiteral("LongCarN"));
        QCOMPARE(p.session->settings().CFG_File_Name, QStringLiteral("LongCarN.cfg"));
        // Released with a client found, Find keeps that client instead of going back to Start.cfg.
        p.click("Button_CFG_User_Find");
        QCOMPARE(p.text("Edit_CFG_Car_Num"), QStringLiteral("LongCarN"));
        QCOMPARE(p.text("Edit_CFG_Car_Model"), QStringLiteral("Zaporozhets"));
    }

    void emptyCarNumberDisablesTheCardAndKeysMoveTheFocus() {
        Program p;
        QVERIFY(p.onCarSection());
        // New empties the card and puts the focus on the car number, the one editor that can be
        // used until a number is typed.
        p.click("Button_CFG_User_New");
        auto *carNum = p.child<QLineEdit>("Edit_CFG_Car_Num");
        QCOMPARE(QApplication::focusWidget(), carNum);
        QCOMPARE(carNum->text(), QString());
        for (const char *name : {"Edit_CFG_Car_Model", "Edit_CFG_Owner_Name", "Memo_CFG_Comments",
                                 "Label_CFG_Car_Model", "Label_CFG_Car_Date_Save"})
            QVERIFY2(!p.child<QWidget>(name)->isEnabled(), name);
        QVERIFY(p.child<QLabel>("Label_CFG_Car_Num")->isEnabled());
        // With the number still empty the next field is disabled, so Return has to leave the focus
        // where it is.
        QTest::keyClick(carNum, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), carNum);
        QTest::keyClicks(carNum, QStringLiteral("X1"));
        QVERIFY(p.child<QWidget>("Edit_CFG_Car_Model")->isEnabled());
        QTest::keyClick(carNum, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), p.child<QWidget>("Edit_CFG_Car_Model"));
        // Down goes from model to engine; the two Ups then go back over the model to the car
        // number.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), p.child<QWidget>("Edit_CFG_Car_Engine"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), carNum);
        // The section stays: Up and Down were the card's, not the section list's.
        QCOMPARE(p.window->findChild<ConfigurationTab *>()->currentSection(), 14);
    }

    void clientsWindowListsSortsAndShowsComments() {
        Program p;
        QVERIFY(p.onCarSection());
        p.click("Button_CFG_User_Archive");
        TForm_DTB *form = p.clientsWindow();
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->size(), TForm_DTB::ClientSize);
        // The window lines up with the left edge of the main window's frame and sits a fixed
        // distance below its top.
        QCOMPARE(form->pos(), QPoint(p.window->frameGeometry().left(),
                                     p.window->frameGeometry().top() + TForm_DTB::BelowMainTop));
        QVERIFY(p.listed(7));
        QCOMPARE(form->windowTitle(), QStringLiteral("Clients database"));
        // Pins column 5 as the owner's name, because the header click and the cell reads below use
        // that number.
        QCOMPARE(p.model().headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Name"));
        QVERIFY(form->findChild<QPushButton *>("Button_DTB_Load")->isEnabled());
        // The column is hidden, but its text is still in the model and feeds the comments box when
        // a row is selected.
        QVERIFY(p.list()->header()->isSectionHidden(ClientListModel::CommentsColumn));

        p.select(QStringLiteral("B2.cfg"));
        // This box shows the separator bytes as stored, whereas the card turns them into a line
        // break.
        QCOMPARE(form->findChild<QPlainTextEdit *>("Memo_DTB_Comments")->toPlainText(),
                 QStringLiteral("first\x1d\x1asecond"));

        QHeaderView *header = p.list()->header();
        // The order after the first click isn't checked; the second has to leave the names
        // ascending. The offset of 5 pixels puts the click inside the header section.
        for (int click = 0; click < 2; ++click)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(5) + 5, 5));
        QStringList names;
        for (int row = 0; row < p.model().rowCount(); ++row)
            names << p.model().cell(row, 5);
        // Case is ignored: compared by character code, "adams" would come after "Zed". The empty
        // name of AB123.cfg comes first.
        QCOMPARE(names,
                 (QStringList{"", "adams", "Brown", "Carter", "Fordham", "Start Owner", "Zed"}));
        // The comments come back on two lines on the card.
        p.child<QPushButton>("Button_CFG_User_Find")->click();
        p.find(QStringLiteral("brown"));
        QTRY_COMPARE(p.text("Memo_CFG_Comments"), QStringLiteral("first\nsecond"));
    }

    // Load goes through the script engine while connected, as the Load command does, and
    // leaves the settings file's remembered file alone. A row that is only current (the list
    // took the focus) stays unselected over a new look at the folder, so Load does nothing.
    void loadFromTheWindowWhileConnected() {
        Program p;
        QVERIFY(p.onCarSection());
        // Taken before the load and compared at the end, since loading changes the current file in
        // memory but must not rewrite this line on disk.
        const QByteArray remembered = p.settingsLines("CFG_File_Name");
        p.click("Button_CFG_User_Archive");
        QVERIFY(p.listed(7));
        TForm_DTB *form = p.clientsWindow();
        // What the list does when it takes the focus: a current row, nothing selected.
        p.list()->selectionModel()->setCurrentIndex(p.model().index(0, 0),
                                                    QItemSelectionModel::NoUpdate);
        // Created before refresh(), so the end of the scan can't be missed.
        QSignalSpy looked(&p.session->clients(), &ClientsDatabase::scanFinished);
        p.session->clients().refresh();
        QVERIFY(looked.wait());
        QVERIFY(!p.list()->selectionModel()->hasSelection());
        // Called directly with no row selected; the window staying open shows that nothing was
        // loaded.
        form->Button_DTB_LoadClick();
        QVERIFY(form->isVisible());
        p.select(QStringLiteral("A1.cfg"));
        QTest::mouseClick(form->findChild<QPushButton *>("Button_DTB_Load"), Qt::LeftButton);
        // The window closes with the click, while the load is still just a request to the script
        // engine. The operation is therefore checked before events run again, and the file name is
        // waited for afterwards.
        QVERIFY(!form->isVisible());
        QCOMPARE(p.session->ecu().engine().RequestedOperation(), ConfigFileService::OperationLoad);
        QTRY_COMPARE(p.session->settings().CFG_File_Name, QStringLiteral("A1.cfg"));
        // The 77 comes from A1.cfg. Find would have left this value as it was.
        QCOMPARE(p.session->config().record().RPM_Sensitiv, 77);
        QCOMPARE(p.text("Edit_CFG_Car_Model"), QStringLiteral("Opel Astra"));
        QCOMPARE(p.settingsLines("CFG_File_Name"), remembered);
    }

    // The README's picture, taken when KESTRO_SCREENSHOT_DIR names a folder.
    void picture() {
        const QString dir = qEnvironmentVariable("KESTRO_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("KESTRO_SCREENSHOT_DIR not set");
        Program p;
        const QStringList models{"Ford Focus 1.6",  "Opel Astra 1.4", "Skoda Octavia 2.0",
                                 "VW Golf 1.4 TSI", "Renault Megane", "Fiat Punto 1.2"};
        const QStringList owners{"Anna Berger", "Lukas Meyer", "Jan Novak",    "Marie Dubois",
                                 "Paolo Rossi", "Erik Lund",   "Sofia Garcia", "Tom Walker"};
        for (int n = 0; n < 40; ++n) {
            // Gives KA100, KA107 and so on up to KA373, so no two names clash.
            const QByteArray name = "KA" + QByteArray::number(100 + n * 7) + ".cfg";
            p.client(name.constData(),
                     {{"Car_Model", models.at(n % models.size()).toUtf8()},
                      {"Car_Engine", QByteArray::number(1 + n % 3) + ".6"},
                      {"Date_Save", QByteArray::number(10 + n % 18) + ".0" +
                                        QByteArray::number(1 + n % 9) + ".2024"},
                      {"Date_Mounting", "0" + QByteArray::number(1 + n % 9) + ".03.2023"},
                      {"User_Name", owners.at(n % owners.size()).toUtf8()},
                      {"User_Phone", "+49 151 " + QByteArray::number(4400000 + n * 131)},
                      {"User_Address", "Main Street " + QByteArray::number(n + 1)},
                      {"Car_Comments", "Serviced\x1d\x1aNew filter"}});
        }
        QVERIFY(p.onCarSection());
        p.click("Button_CFG_User_Archive");
        // The 40 files written here plus the seven from the constructor.
        QVERIFY(p.listed(47));
        QHeaderView *header = p.list()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(5) + 5, 5));
        p.list()->setCurrentIndex(p.model().index(3, 0));
        QVERIFY(p.clientsWindow()->grab().save(QDir(dir).filePath("clients-window.png")));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included at the
// end, after the class.
QTEST_MAIN(ClientsAssembledTest)
#include "tst_clients_assembled.moc"
