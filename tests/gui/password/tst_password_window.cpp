/*
 * Checks the password window together with the main window, a session and a simulated ECU that
 * holds a given PasswordBlock. Program puts the block into the simulator before it starts, and
 * each test waits for connectedAndRead() before it judges the lock. The lock is seen from outside,
 * as disabled tabs after the first one. One test runs two programs in turn on the same folder, so
 * that Passwords.txt is what links them.
 */
#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "config/PasswordBlock.h"
#include "password/PasswordLockView.h"
#include "password/TForm_PSW.h"
#include "session/KestroSession.h"
#include "session/PasswordChannel.h"
#include "shell/TForm_KestroGAS.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The real session and main window against a simulated 6-cylinder ECU whose installer left
// a password.
struct Program : AssembledProgram {
    // folder: the start folder of an earlier program (the same PC), else a new one.
    explicit Program(const PasswordBlock &left, const QString &folder = QString())
        : AssembledProgram(folder) {
        // Identity and password are set before start(), because the session reads them from the
        // ECU once it connects.
        EcuIdentity identity = EcuIdentity::forModel(6);
        identity.firmwareVersion = QStringLiteral("6.30");
        ecu().setIdentity(identity);
        ecu().setPassword(left.payload());
        start();
        // Questions are answered with yes at once, so no dialog waits for a user.
        form()->setConfirm([](QWidget *, std::function<void()> yes) { yes(); });
    }

    TForm_PSW *form() const { return window->findChild<TForm_PSW *>(QStringLiteral("Form_PSW")); }
    QTabWidget *tabs() const { return window->PageControl_KestroGAS; }
    // Counting starts at 1 because the lock leaves the user on page 0, which says nothing about
    // its state. One disabled page is enough for false.
    bool otherTabsEnabled() const {
        for (int i = 1; i < tabs()->count(); ++i)
            if (!tabs()->isTabEnabled(i))
                return false;
        return true;
    }
};

// The block left by the installer: the tests type its password k9 and expect its name at the end
// of the window title. The last field stays empty.
PasswordBlock installed() {
    return {QStringLiteral("k9"),
            QStringLiteral("01.02.2026"),
            QStringLiteral("Bob"),
            QStringLiteral("555"),
            {}};
}

} // namespace

class TestPasswordWindow : public QObject {
    Q_OBJECT
private slots:
    void protectedEcuLocksUntilTheRightPassword() {
        Program p(installed());
        QVERIFY(p.connectedAndRead());
        TForm_PSW *form = p.form();
        // The window opens by itself some time after the read, so this has to be polled.
        QTRY_VERIFY(form->isVisible());
        QCOMPARE(form->mode(), EcuPassword::Mode::Check);
        QVERIFY(!p.otherTabsEnabled());
        QVERIFY(!p.window->Button_Step_by_Step->isEnabled());
        QCOMPARE(p.tabs()->currentIndex(), 0);
        QVERIFY(p.window->windowTitle().endsWith(QStringLiteral(" - Bob")));
        // The password is never in a field before it was typed.
        QVERIFY(form->Edit_PSW_pass1->text().isEmpty());

        // A wrong password keeps the tabs locked and empties the field, so the next attempt starts
        // clean. This attempt uses the Return key and the next one the button, which covers both
        // ways to submit.
        QTest::keyClicks(form->Edit_PSW_Input, QStringLiteral("k8"));
        QTest::keyClick(form->Edit_PSW_Input, Qt::Key_Return);
        QVERIFY(!p.otherTabsEnabled());
        QVERIFY(form->Edit_PSW_Input->text().isEmpty());

        // With the box off, even the right password must not create Passwords.txt, as the last
        // check of this test shows.
        form->CheckBox_PSW_Save->setChecked(false);
        QTest::keyClicks(form->Edit_PSW_Input, QStringLiteral("k9"));
        form->Button_PSW_Check->click();
        QCOMPARE(form->mode(), EcuPassword::Mode::Result);
        QVERIFY(p.otherTabsEnabled());
        QVERIFY(!QFile::exists(p.dir.filePath(QStringLiteral("Passwords.txt"))));
    }

    // "Remember" keeps the password on this PC: the next connection to the ECU unlocks by
    // itself, and the file holds no trace of the password.
    void rememberedPasswordUnlocksTheNextConnection() {
        // The folder name is kept outside the inner block, which ends the first program completely
        // before the second one opens the same folder.
        QString folder;
        {
            Program first(installed());
            QVERIFY(first.connectedAndRead());
            TForm_PSW *form = first.form();
            QTRY_VERIFY(form->isVisible());
            QVERIFY(form->CheckBox_PSW_Save->isChecked());
            QTest::keyClicks(form->Edit_PSW_Input, QStringLiteral("k9"));
            QTest::keyClick(form->Edit_PSW_Input, Qt::Key_Return);
            QVERIFY(first.otherTabsEnabled());
            folder = first.dir.path();
            // The folder has to survive the first program, so its automatic removal is switched
            // off and the test deletes it at the end. Doing this after the checks means that a
            // failure before this point still removes the folder.
            first.dir.setAutoRemove(false);
        }
        // The file is read after the first program is gone, so what it wrote while closing is
        // covered too.
        QFile file(QDir(folder).filePath(QStringLiteral("Passwords.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("k9"));
        file.close();

        // The new simulator holds the same password, and nothing is typed this time. Only the file
        // in the shared folder can unlock the tabs.
        Program next(installed(), folder);
        QVERIFY(next.connectedAndRead());
        QVERIFY(next.otherTabsEnabled());
        QVERIFY(!next.form()->isVisible());
        QCOMPARE(next.form()->Edit_PSW_pass1->text(), QStringLiteral("k9"));
        // The car section's button opens the window on the known password.
        auto *button =
            next.window->findChild<QPushButton *>(QStringLiteral("Button_CFG_Car_Password"));
        QVERIFY(button && button->isEnabled());
        button->click();
        QVERIFY(next.form()->isVisible());
        QCOMPARE(next.form()->mode(), EcuPassword::Mode::Set);
        QDir(folder).removeRecursively();
    }

    void establishAndDeleteThroughTheWindow() {
        // An empty block stands for an ECU without a password: the window stays hidden after the
        // read and has to be opened by hand.
        Program p(PasswordBlock{});
        QVERIFY(p.connectedAndRead());
        TForm_PSW *form = p.form();
        QVERIFY(!form->isVisible());
        // Without a password the window starts with a warning, and only the button there leads on
        // to the mode where one can be set.
        form->open();
        QCOMPARE(form->mode(), EcuPassword::Mode::Warning);
        form->Button_PSW_Setting->click();
        QCOMPARE(form->mode(), EcuPassword::Mode::Set);
        // One filled field is not enough; the button stays off until the password has been
        // repeated.
        QTest::keyClicks(form->Edit_PSW_pass1, QStringLiteral("new1"));
        QVERIFY(!form->Button_PSW_Set->isEnabled());
        QTest::keyClicks(form->Edit_PSW_pass2, QStringLiteral("new1"));
        QTest::keyClicks(form->Edit_PSW_Name, QStringLiteral("Ann/B"));
        QCOMPARE(form->Edit_PSW_Name->text(), QStringLiteral("AnnB")); // no "/" in a name
        QVERIFY(form->Button_PSW_Set->isEnabled());
        form->Button_PSW_Set->click();
        // The password takes eight bytes padded with 0xFF, so the four characters of "new1" are
        // followed by four such bytes. The write travels over the link, hence the longer wait of
        // ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(p.ecu().password().left(8), QByteArray("new1\xFF\xFF\xFF\xFF"),
                                  10000);
        QCOMPARE(PasswordBlock::fromBlock(p.ecu().password()).name, QStringLiteral("AnnB"));
        QTRY_VERIFY(p.window->windowTitle().endsWith(QStringLiteral(" - AnnB")));

        // The mode is chosen explicitly, so the delete step does not depend on where the window
        // went after setting the password.
        form->showMode(EcuPassword::Mode::Set);
        form->Button_PSW_Clr->click();
        // Deleting leaves all eight bytes at 0xFF, which is the padding alone.
        QTRY_COMPARE_WITH_TIMEOUT(p.ecu().password().left(8), QByteArray(8, char(0xFF)), 10000);
        QVERIFY(p.otherTabsEnabled());
        QVERIFY(!p.window->windowTitle().contains(QStringLiteral(" - AnnB")));
    }
};

QTEST_MAIN(TestPasswordWindow)
#include "tst_password_window.moc"
