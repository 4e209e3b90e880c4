/*
 * Exercises the parts a session is built from, mostly as pure functions and otherwise inside
 * temporary folders. Program name, window placement, hot keys, help file names and panel scaling
 * are checked from plain values; where there is a table, QTest runs the function once per row of
 * its _data partner. The session tests go through real files: write an ini, load a KestroSession
 * on that folder, save, then look at what is on disk. AppState ties these together, since the
 * folder and program name it holds decide which settings file a session uses.
 */
#include "session/AppState.h"
#include "session/HotKeyTable.h"
#include "session/KestroSession.h"
#include "session/LoaderUpdate.h"
#include "session/WindowPlacement.h"
#include "session/WindowScaling.h"
#include "settings/MessagePoster.h"
#include "settings/Settings_Class.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class SessionTest : public QObject {
    Q_OBJECT

private:
    // WriteOnly truncates, so a second call on the same path replaces the old bytes. The QFile
    // destructor flushes and closes the file before the code under test opens, renames or reads
    // it.
    static void writeFile(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void programName_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/opt/kestro/KestroGAS"
                               << "KestroGAS";
        // The backslash has to count as a separator on every platform, otherwise the whole path up
        // to ".exe" would become the name on Linux.
        QTest::newRow("windows exe") << "C:\\Gas\\Demo.exe"
                                     << "Demo";
        QTest::newRow("case kept") << "./QUINDRAL.EXE"
                                   << "QUINDRAL";
        // Just the last suffix is cut: "my.tool.bin" gives "my.tool", not "my".
        QTest::newRow("last dot") << "my.tool.bin"
                                  << "my.tool";
        QTest::newRow("relative") << "KestroGAS"
                                  << "KestroGAS";
    }
    void programName() {
        QFETCH(QString, executable);
        QFETCH(QString, name);
        QCOMPARE(AppState::programNameFrom(executable), name);
    }

    // The folder comes from the current directory at start and the name from the executable path,
    // so "/somewhere/else" must not show up in any file path.
    void filesLiveInTheStartFolder() {
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const AppState app = AppState::fromProcess("/somewhere/else/Demo.exe");
        // The current directory belongs to the whole process. It is put back before the first
        // comparison because a failing QCOMPARE returns at once and would leave later tests inside
        // a deleted folder.
        QDir::setCurrent(before);
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link, which gives two spellings of one place.
        QCOMPARE(QDir(app.startDir()).canonicalPath(), QDir(dir.path()).canonicalPath());
        QCOMPARE(app.programName(), QString("Demo"));
        QCOMPARE(QFileInfo(app.settingsFilePath()).fileName(), QString("Demo.ini"));
        QCOMPARE(QFileInfo(app.settingsFilePath()).dir().canonicalPath(),
                 QDir(dir.path()).canonicalPath());
        QCOMPARE(QFileInfo(app.iconPath()).fileName(), QString("Demo.ico"));
        QCOMPARE(QFileInfo(app.logoPath()).fileName(), QString("Demo.jpg"));
        QCOMPARE(QFileInfo(app.temperatureTablePath()).fileName(), QString("Demo.dat"));
        QCOMPARE(QFileInfo(app.helpDir()).fileName(), QString("Help"));
    }

    void sessionReadsTheProgramsSettingsFile() {
        QTemporaryDir dir;
        writeFile(dir.filePath("Demo.ini"), "Reply_Delay 125\r\n");
        KestroSession session(AppState(dir.path(), "Demo"));
        session.load();
        QCOMPARE(session.settings().Reply_Delay, 125);
        QVERIFY(session.saveAtExit());
        // The save must go to the file named after the program; a KestroGAS.ini here would mean a
        // fixed name was used.
        QVERIFY(!QFile::exists(dir.filePath("KestroGAS.ini")));
    }

    // A settings file saved as UTF-16 is read whole and written back as UTF-8 with a mark;
    // one that is no settings text at all is reported and kept as a backup.
    void sessionReadsUtf16AndKeepsWhatItCannotRead() {
        QTemporaryDir dir;
        const QString ini = dir.filePath("Demo.ini");
        const QString text = QStringLiteral("Reply_Delay 125\r\nCFG_File_Name Zoë_\u20ac.cfg\r\n");
        // FF FE is the byte order mark of little-endian UTF-16, so the loop below puts the low
        // byte of each unit first: U+20AC goes out as AC 20.
        QByteArray utf16("\xFF\xFE");
        for (const QChar c : text)
            utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        writeFile(ini, utf16);
        {
            // The inner scope ends this session before the file is read back and then overwritten
            // with the unreadable bytes.
            KestroSession session(AppState(dir.path(), "Demo"));
            QSignalSpy opened(&session.messages(), &MessagePoster::opened);
            session.load();
            QCOMPARE(session.settings().Reply_Delay, 125);
            QCOMPARE(session.settings().CFG_File_Name, QStringLiteral("Zoë_\u20ac.cfg"));
            QVERIFY(session.saveAtExit());
            // Calling the timer's slot by hand brings up a waiting message now, without an event
            // loop. A count of 0 therefore means that nothing was queued, not that it was still
            // pending.
            session.messages().onOpenTimer();
            QCOMPARE(opened.count(), 0);
        }
        QFile saved(ini);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // EF BB BF is the UTF-8 byte order mark, proof that the UTF-16 file was converted on
        // saving.
        QVERIFY(saved.readAll().startsWith("\xEF\xBB\xBF"));
        QVERIFY(!QFile::exists(ini + ".bak"));

        // The length is given because the text contains a NUL, where the constructor would
        // otherwise stop. 17 bytes of readable line and 3 control bytes make 20.
        const QByteArray binary("Reply_Delay 125\r\n\0\x7f\x01", 20);
        writeFile(ini, binary);
        KestroSession session(AppState(dir.path(), "Demo"));
        QSignalSpy opened(&session.messages(), &MessagePoster::opened);
        session.load();
        QCOMPARE(session.settings().Reply_Delay, 125); // what could be read is taken
        session.messages().onOpenTimer();
        QCOMPARE(opened.count(), 1);
        const QString shown = session.messages().current().text;
        // The message must name the backup by its full path in the platform's own separators, so
        // the user can find it.
        QVERIFY2(shown.contains(QDir::toNativeSeparators(ini) + ".bak"), qPrintable(shown));
        QVERIFY(session.saveAtExit());
        QFile backup(ini + ".bak");
        QVERIFY(backup.open(QIODevice::ReadOnly));
        // The backup has to hold the original bytes, control bytes included, and not a re-encoded
        // copy.
        QCOMPARE(backup.readAll(), binary);
        // After the save the ini holds ordinary settings text again, so a fresh session
        // understands it and the problem is not reported at each start.
        KestroSession again(AppState(dir.path(), "Demo"));
        again.load();
        QVERIFY(again.settings().fileUnderstood());
    }

    void windowPlacement_data() {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("on the screen") << QPoint(100, 100) << QPoint(100, 100);
        QTest::newRow("on the second screen") << QPoint(2000, 100) << QPoint(2000, 100);
        // An 800 wide window at x -700 covers -700 to 99, so 100 pixels of its title bar can still
        // be grabbed and the position is kept.
        QTest::newRow("mostly off, title bar reachable") << QPoint(-700, 30) << QPoint(-700, 30);
        QTest::newRow("far right") << QPoint(32767, 0) << QPoint(0, 24);
        QTest::newRow("far up and left") << QPoint(-32767, -32767) << QPoint(0, 24);
        // The window would span y -100 to 499 and overlap the primary screen, yet it is refused:
        // its top edge is out of reach, and that is what counts. Refused positions become the top
        // left of the primary area.
        QTest::newRow("title bar above the screens") << QPoint(100, -100) << QPoint(0, 24);
        // y 1050 would fit the primary screen, which ends at 1079, but at x 2000 the window lies
        // over the second one, which ends at 1023.
        QTest::newRow("below the second screen") << QPoint(2000, 1050) << QPoint(0, 24);
    }
    void windowPlacement() {
        QFETCH(QPoint, stored);
        QFETCH(QPoint, expected);
        // The area starts at y 24, which is why the fallback is (0, 24) and not (0, 0).
        const QRect primary(0, 24, 1920, 1056); // below a panel
        const QList<QRect> screens{primary, QRect(1920, 0, 1280, 1024)};
        QCOMPARE(WindowPlacement::topLeft(stored, QSize(800, 600), screens, primary), expected);
    }

    // Page numbers count from 0, so F1 selects page 0 and F8 page 7. The page column is the page
    // in front when the key is pressed; targetPage is -1 where the action names no page. Enum
    // values are cast to int because QTest wants each value to have the type of its column.
    void hotKeys_data() {
        using A = HotKeyAction;
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("targetPage");
        QTest::addColumn<QString>("target");
        const int none = Qt::NoModifier;
        QTest::newRow("F1") << int(Qt::Key_F1) << none << 5 << int(A::SelectPage) << 0 << "";
        QTest::newRow("F8") << int(Qt::Key_F8) << none << 0 << int(A::SelectPage) << 7 << "";
        QTest::newRow("F9 nothing") << int(Qt::Key_F9) << none << 0 << int(A::None) << -1 << "";
        QTest::newRow("F10") << int(Qt::Key_F10) << none << 3 << int(A::Exit) << -1 << "";
        QTest::newRow("F") << int(Qt::Key_F) << none << 1 << int(A::ToggleFullScreen) << -1 << "";
        QTest::newRow("H") << int(Qt::Key_H) << none << 1 << int(A::OpenHelp) << -1 << "";
        QTest::newRow("I") << int(Qt::Key_I) << none << 0 << int(A::Click) << -1
                           << "Button_About_Diagram";
        QTest::newRow("A") << int(Qt::Key_A) << none << 2 << int(A::Click) << -1
                           << "Button_Gas_Fors_All";
        // Both asterisks share one key code, so the keypad modifier alone tells them apart.
        // Masking modifiers off before the lookup would make the next row fail.
        QTest::newRow("keypad *") << int(Qt::Key_Asterisk) << int(Qt::KeypadModifier) << 0
                                  << int(A::Click) << -1 << "Button_Gas_Fors_All";
        QTest::newRow("main *") << int(Qt::Key_Asterisk) << none << 0 << int(A::None) << -1 << "";
        // Z, M and comma give 1, 7 and 8, as the bottom row of a US keyboard does when counted
        // from the left. These work on page 0 and on page 6 alike.
        QTest::newRow("Z") << int(Qt::Key_Z) << none << 0 << int(A::Click) << -1
                           << "Button_Gas_Fors1";
        QTest::newRow("M") << int(Qt::Key_M) << none << 6 << int(A::Click) << -1
                           << "Button_Gas_Fors7";
        QTest::newRow("comma") << int(Qt::Key_Comma) << none << 0 << int(A::Click) << -1
                               << "Button_Gas_Fors8";
        // D, L, S, R and T depend on the page: D presses a different default button on pages 1, 2
        // and 6 and does nothing on page 0.
        QTest::newRow("D cfg") << int(Qt::Key_D) << none << 1 << int(A::Click) << -1
                               << "Button_CFG_Default";
        QTest::newRow("D clb") << int(Qt::Key_D) << none << 2 << int(A::Click) << -1
                               << "Button_CLB_Default";
        QTest::newRow("D settings")
            << int(Qt::Key_D) << none << 6 << int(A::Click) << -1 << "Button_INI_Default";
        QTest::newRow("D general") << int(Qt::Key_D) << none << 0 << int(A::None) << -1 << "";
        QTest::newRow("L settings")
            << int(Qt::Key_L) << none << 6 << int(A::Click) << -1 << "Button_INI_Load";
        QTest::newRow("S cfg") << int(Qt::Key_S) << none << 1 << int(A::Click) << -1
                               << "Button_CFG_Save";
        QTest::newRow("S osc") << int(Qt::Key_S) << none << 3 << int(A::Click) << -1
                               << "Button_OSC_StartStop";
        QTest::newRow("S acb") << int(Qt::Key_S) << none << 4 << int(A::Click) << -1
                               << "Button_ACB_StartStop";
        QTest::newRow("S settings")
            << int(Qt::Key_S) << none << 6 << int(A::Click) << -1 << "Button_INI_Save";
        QTest::newRow("S errors") << int(Qt::Key_S) << none << 5 << int(A::None) << -1 << "";
        QTest::newRow("R clb") << int(Qt::Key_R) << none << 2 << int(A::Click) << -1
                               << "Button_CLB_Receiv";
        QTest::newRow("T cfg") << int(Qt::Key_T) << none << 1 << int(A::Click) << -1
                               << "Button_CFG_Transmitt";
        QTest::newRow("T settings") << int(Qt::Key_T) << none << 6 << int(A::None) << -1 << "";
        // A PageKey action carries the current page back and leaves the target empty, so the page
        // itself decides what the key does. The table still filters first: on page 2 the 5 is
        // passed on and the 9 is not.
        QTest::newRow("Down cfg") << int(Qt::Key_Down) << none << 1 << int(A::PageKey) << 1 << "";
        QTest::newRow("Down general") << int(Qt::Key_Down) << none << 0 << int(A::None) << -1 << "";
        QTest::newRow("P clb") << int(Qt::Key_P) << none << 2 << int(A::PageKey) << 2 << "";
        QTest::newRow("5 clb") << int(Qt::Key_5) << none << 2 << int(A::PageKey) << 2 << "";
        QTest::newRow("9 clb") << int(Qt::Key_9) << none << 2 << int(A::None) << -1 << "";
        QTest::newRow("Esc clb") << int(Qt::Key_Escape) << none << 2 << int(A::PageKey) << 2 << "";
        // Control or Alt turns a hot key off: plain S on page 6 would press Button_INI_Save, and
        // plain M a gas button.
        QTest::newRow("ctrl S") << int(Qt::Key_S) << int(Qt::ControlModifier) << 6 << int(A::None)
                                << -1 << "";
        QTest::newRow("alt M") << int(Qt::Key_M) << int(Qt::AltModifier) << 0 << int(A::None) << -1
                               << "";
    }
    void hotKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, page);
        QFETCH(int, kind);
        QFETCH(int, targetPage);
        QFETCH(QString, target);
        const HotKeyAction action =
            HotKeyTable::action(key, Qt::KeyboardModifiers(modifiers), page);
        QCOMPARE(int(action.kind), kind);
        QCOMPARE(action.page, targetPage);
        QCOMPARE(action.target, target);
    }

    // The page index plus one gives the F number, with page 4 as the special "F5-1", and the
    // language adds its first three letters. In "../x" those three characters each become an
    // underscore, so with the separator the name has four and no path part survives.
    void helpFileName() {
        QCOMPARE(HotKeyTable::helpFileName(0, "English"), QString("F1_Eng.pdf"));
        QCOMPARE(HotKeyTable::helpFileName(4, "Deutsch"), QString("F5-1_Deu.pdf"));
        QCOMPARE(HotKeyTable::helpFileName(7, "../x"), QString("F8____.pdf"));
    }

    // The 780 x 520 design keeps its proportions. For 800 x 600 the height ratio 600/520 would
    // make the panel 900 wide, more than 800, so the width ratio 800/780 is used and the height
    // becomes 533.
    void scaling_data() {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QSize>("panel");
        QTest::newRow("design") << QSize(780, 520) << QSize(780, 520);
        QTest::newRow("taller and wide") << QSize(1600, 1040) << QSize(1560, 1040);
        // Height ratio first; the panel would be wider than the window, so width ratio too.
        QTest::newRow("narrow") << QSize(800, 600) << QSize(800, 533);
    }
    void scaling() {
        QFETCH(QSize, client);
        QFETCH(QSize, panel);
        QCOMPARE(WindowScaling::scaledPanel(QSize(780, 520), client), panel);
    }

    void loaderUpdate() {
        QTemporaryDir dir;
        // With no KLoader_tmp.exe there is nothing to apply, and the result is false.
        QVERIFY(!LoaderUpdate::apply(dir.path()));
        writeFile(dir.filePath("KLoader.exe"), "old");
        writeFile(dir.filePath("KLoader_tmp.exe"), "new");
        QVERIFY(LoaderUpdate::apply(dir.path()));
        QVERIFY(!QFile::exists(dir.filePath("KLoader_tmp.exe")));
        QFile loader(dir.filePath("KLoader.exe"));
        QVERIFY(loader.open(QIODevice::ReadOnly));
        QCOMPARE(loader.readAll(), QByteArray("new"));
        // Now the new file arrives while no KLoader.exe exists: a missing old loader must not stop
        // the update.
        writeFile(dir.filePath("KLoader_tmp.exe"), "first");
        QFile::remove(dir.filePath("KLoader.exe"));
        QVERIFY(LoaderUpdate::apply(dir.path()));
        QVERIFY(QFile::exists(dir.filePath("KLoader.exe")));
    }
};

// Guiless means a QCoreApplication, so these tests run without a display. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
