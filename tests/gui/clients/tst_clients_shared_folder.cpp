/*
 * Runs two complete programs in one process, each with its own simulated ECU, against one
 * temporary folder, and checks that a client file saved by one is noticed by the other. One test
 * follows a new file into the other program's list and search. The other takes a save over a
 * changed file through the answers No and Yes to a later save without a question. Both need the
 * two programs connected and read before the first save. The folder lives as long as the test
 * object, so files other than CAR1.cfg stay from one test to the next.
 */
#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "clients/ClientListModel.h"
#include "clients/ClientSearch.h"
#include "clients/ClientsDatabase.h"
#include "clients/ClientsWindow.h"
#include "config/ConfigModel.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/KestroSession.h"
#include "settings/Settings_Class.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An unopenable file gives an empty array, so a polling wait for some text simply tries again.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One laptop: its own start folder and simulated ECU (a 4-cylinder 6.20), the configuration
// folder on the share.
struct Laptop : AssembledProgram {
    explicit Laptop(const QString &share) {
        EcuIdentity identity = EcuIdentity::forModel(4);
        identity.firmwareVersion = QStringLiteral("6.20");
        ecu().setIdentity(identity);
        start("CFG_File_Path " + share.toUtf8() + "\r\nCFG_File_Name CAR1.cfg\r\n");
    }
    // Changes only the record in memory; the name reaches the file with the next save.
    void setOwner(const QString &name) {
        session->config().model().set(&Configuration_Class::User_Name, name);
    }
    // The Save dialog's choice: through the script engine while connected.
    void save(const QString &path) { session->configFiles().saveChosen(path); }
    // The question while it is shown.
    QMessageBox *question() const {
        // Looked up afresh on each call, so a wait can poll for the question appearing as well as
        // going away.
        auto *box = window->findChild<QMessageBox *>("MessageBox_CFG_Changed_Elsewhere");
        return box && box->isVisible() ? box : nullptr;
    }
};

} // namespace

class ClientsSharedFolderTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_share;
    QString path(const char *name) const { return QDir(m_share.path()).filePath(name); }

private slots:
    // Runs before each test; WriteOnly truncates, so CAR1.cfg loses whatever the previous test
    // saved.
    void init() {
        QFile car(path("CAR1.cfg"));
        QVERIFY(car.open(QIODevice::WriteOnly));
        car.write(
            "RPM_Sensitiv                 90 {}\r\nUser_Name                    Nobody {}\r\n");
    }

    void saveOnOneLaptopShowsInTheOthersListAndSearch() {
        Laptop first(m_share.path());
        Laptop second(m_share.path());
        QVERIFY(first.connectedAndRead());
        QVERIFY(second.connectedAndRead());
        QTest::mouseClick(second.child<QPushButton>("Button_CFG_User_Archive"), Qt::LeftButton);
        ClientListModel &list = second.session->clientsWindow().model();
        // Only CAR1.cfg is listed so far, which makes the later NEW1.cfg row the result of the
        // save.
        QTRY_COMPARE(list.rowCount(), 1);

        first.setOwner(QStringLiteral("Saved Elsewhere"));
        first.save(path("NEW1.cfg"));
        QTRY_VERIFY_WITH_TIMEOUT(list.rowOf(QStringLiteral("NEW1.cfg")) >= 0, 3000);
        QCOMPARE(list.cell(list.rowOf(QStringLiteral("NEW1.cfg")), 5),
                 QStringLiteral("Saved Elsewhere"));

        // Find looks at the folder again when pressed, so its search sees the file too.
        QTest::mouseClick(second.child<QPushButton>("Button_CFG_User_Find"), Qt::LeftButton);
        // Lower-case "saved" matches the owner "Saved Elsewhere", not the file name.
        QTest::keyClicks(second.child<QLineEdit>("Edit_CFG_User_Find"), QStringLiteral("saved"));
        QTRY_COMPARE(second.child<QLineEdit>("Edit_CFG_Car_Num")->text(), QStringLiteral("NEW1"));
    }

    void saveOverAFileChangedElsewhereAsks() {
        Laptop first(m_share.path());
        Laptop second(m_share.path());
        QVERIFY(first.connectedAndRead());
        QVERIFY(second.connectedAndRead());
        first.save(path("CAR1.cfg"));
        // The text from init() has no Date_Save, so its appearance proves the first save is on
        // disk before the second begins.
        QTRY_VERIFY(readAll(path("CAR1.cfg")).contains("Date_Save"));
        // The second laptop loaded the file before the first one saved it.
        second.setOwner(QStringLiteral("Second"));
        second.save(path("CAR1.cfg"));
        QTRY_VERIFY(second.question());
        // The first laptop kept the owner Nobody, so this shows nothing is written while the
        // question is open.
        QVERIFY(readAll(path("CAR1.cfg")).contains("User_Name                    Nobody"));
        QMessageBox *box = second.question();
        box->button(QMessageBox::No)->click();
        QTRY_VERIFY(!second.question());
        QVERIFY(!readAll(path("CAR1.cfg")).contains("Second"));

        // After No the same save must ask again.
        second.save(path("CAR1.cfg"));
        QTRY_VERIFY(second.question());
        second.question()->button(QMessageBox::Yes)->click();
        QTRY_VERIFY(readAll(path("CAR1.cfg")).contains("User_Name                    Second"));
        // Its own file again: the next save asks nothing.
        second.setOwner(QStringLiteral("Second Again"));
        second.save(path("CAR1.cfg"));
        // Waiting for the write first keeps the next check from passing before the save has run.
        QTRY_VERIFY(readAll(path("CAR1.cfg")).contains("Second Again"));
        QVERIFY(!second.question());
    }
};

QTEST_MAIN(ClientsSharedFolderTest)
#include "tst_clients_shared_folder.moc"
