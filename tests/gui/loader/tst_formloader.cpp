/*
 * Runs the firmware loader window from end to end: the main window and its session talk to a
 * simulated ECU, and a generated HEX file is either loaded or refused. WindowBench does the setup
 * in its constructor, and its static helpers find the loader form among the application's top
 * level widgets. Tests call openLoader() first, because control() gives null until that form
 * exists. Progress depends on the event loop, so the tests wait for conditions instead of sleeping
 * for a fixed time.
 */
#include "FirmwareFileBuilder.h"
#include "SimChannelRig.h"

#include "link/FirmwareLoader.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/MainWindowWiring.h"
#include "shell/TForm_KestroGAS.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Upper limit in milliseconds for one wait. qWaitFor() returns as soon as its condition holds, so
// the full time is spent only when a test fails.
constexpr int Wait = 15000;

// The main window wired to a session on the simulated ECU (firmware 6.15, boot loader 0.17).
struct WindowBench {
    // The order of the members matters: they are destroyed from the last to the first, so the
    // window goes before the session it refers to, and the session before the simulator and the
    // folder.
    QTemporaryDir dir;
    EcuSimulator sim{SimChannelRig::identityFor(QStringLiteral("6.15"))};
    std::unique_ptr<KestroSession> session;
    std::unique_ptr<TForm_KestroGAS> window;

    WindowBench() {
        QFile ini(dir.filePath(QStringLiteral("Demo.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("Port_Name SIM\r\nSearch_Port False\r\nReply_Delay 1\r\n");
        // Closing flushes the settings to disk; load() below reads the folder and would otherwise
        // find an incomplete file. The file's base name matches the name given to AppState.
        ini.close();
        session = std::make_unique<KestroSession>(AppState(dir.path(), QStringLiteral("Demo")));
        session->load();
        window = std::make_unique<TForm_KestroGAS>(*session);
        new MainWindowWiring(*session, *window);
        // The simulator is attached before startUp(), so the session has it to talk to from the
        // start. The boot version 17 set next is what openLoader() later expects as "0.17".
        SimChannelRig::attach(session->ecu(), sim, {}, 2000);
        sim.bootLoader().bootVersion = 17;
        window->startUp();
        window->show();
    }

    // Writes the image into the HEX folder and returns its full path. The file is closed when the
    // function is left, so the caller gets a complete file. mkpath() also succeeds when the folder
    // is already there.
    QString writeFirmware(const QByteArray &image, const QString &name) const {
        QDir(dir.path()).mkpath(QStringLiteral("HEX"));
        const QString path = QDir(dir.path()).filePath(QStringLiteral("HEX/") + name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(image);
        return path;
    }

    // Searches by object name, hidden windows included, and returns null while no loader form has
    // been created.
    static QWidget *loaderWindow() {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("Form_Loader"))
                return w;
        }
        return nullptr;
    }
    // Gives null both when the form is missing and when it has no child of that name and type.
    template <typename T> static T *control(const char *name) {
        QWidget *form = loaderWindow();
        return form ? form->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    // QVERIFY returns from the function it stands in, so a failure leaves this helper, not the
    // calling test; it also requires the helper to return void.
    static void choose(const QString &path) {
        auto *browse = control<QPushButton>("Button_Loader_Browse");
        QVERIFY(browse);
        browse->click();
        auto *dialog = control<QFileDialog>("OpenDialog_Loader");
        QVERIFY(dialog);
        // Sending the signal stands for the user's choice, so the dialog itself need not be
        // operated.
        emit dialog->fileSelected(path);
    }

    // Waits for the ECU connection, clicks the loader button and waits again for the boot loader.
    // It reports failure as false, and the caller turns that into a test failure with QVERIFY.
    bool openLoader() {
        if (!QTest::qWaitFor([this] { return session->ecu().connection().EcuConnected(); }, Wait))
            return false;
        auto *button = window->findChild<QPushButton *>(QStringLiteral("Button_HEX_Loader"));
        if (!button)
            return false;
        button->click();
        // A visible window is not enough: the version text shows that the boot loader has
        // answered. Form and panel are looked up again on each poll, since they may not exist at
        // the first one.
        return QTest::qWaitFor(
            [] {
                auto *panel = control<QLabel>("Panel_Connect_Loader");
                return loaderWindow() && loaderWindow()->isVisible() && panel &&
                       panel->text().endsWith(QLatin1String("0.17"));
            },
            Wait);
    }
};

} // namespace

class TestFormLoader : public QObject {
    Q_OBJECT
private slots:
    void loadsAFileFromTheAboutTab();
    void refusedFileShowsTheBox();
};

void TestFormLoader::loadsAFileFromTheAboutTab() {
    WindowBench bench;
    QVERIFY(bench.openLoader());
    // The main window is blocked while the loader is open, yet the loader form itself must stay
    // usable.
    QVERIFY(!bench.window->isEnabled());
    QWidget *form = WindowBench::loaderWindow();
    QVERIFY(form->isEnabled());
    QCOMPARE(form->windowTitle(), QStringLiteral("Loader"));
    QCOMPARE(WindowBench::control<QLabel>("Panel_Connect_Loader")->text(),
             QStringLiteral("Connection, version : 0.17"));
    auto *load = WindowBench::control<QPushButton>("Button_Loader_Load");
    QVERIFY(!load->isEnabled());
    QVERIFY(!WindowBench::control<QProgressBar>("Gauge_Loader_Transmit")->isVisible());
    QVERIFY(!WindowBench::control<QGroupBox>("GroupBox_Loader")->isVisible());
    auto *check = WindowBench::control<QCheckBox>("CheckBox_Loader_Check_Version");
    QVERIFY(check->isChecked());
    // A click on the label must act like a click on the check box. The second click restores the
    // checked state, so the load below runs with the version check on.
    QTest::mouseClick(WindowBench::control<QLabel>("Label_Loader_Check_Version"), Qt::LeftButton);
    QVERIFY(!check->isChecked());
    QTest::mouseClick(WindowBench::control<QLabel>("Label_Loader_Check_Version"), Qt::LeftButton);
    QVERIFY(check->isChecked());

    const QByteArray image = FirmwareFileBuilder::typical('L', QStringLiteral("6.17"), 1500, 3);
    const QString path = bench.writeFirmware(image, QStringLiteral("new_.hex"));
    WindowBench::choose(path);
    QCOMPARE(WindowBench::control<QLineEdit>("Edit_Loader_File")->text(),
             QDir::toNativeSeparators(path));
    QCOMPARE(WindowBench::control<QLineEdit>("Edit_Loader_File_Ver")->text(),
             QStringLiteral("6.17"));
    QCOMPARE(WindowBench::control<QLineEdit>("Edit_Loader_File_Data")->text(),
             QStringLiteral("01.02.2026"));
    QVERIFY(load->isEnabled());

    load->click();
    // The gauge counts bytes, its maximum being the image size, while the boot loader is judged by
    // records. That is why the image is parsed below to get the number to wait for.
    auto *gauge = WindowBench::control<QProgressBar>("Gauge_Loader_Transmit");
    QVERIFY(gauge->isVisible());
    QCOMPARE(gauge->maximum(), int(image.size()));
    QVERIFY(QTest::qWaitFor([&] { return gauge->value() == gauge->maximum(); }, Wait));
    QVERIFY(!load->isEnabled());
    // The gauge counts a record when it is staged; its ack follows.
    const qsizetype records = FirmwareFile::parse(image).records().size();
    QVERIFY(
        QTest::qWaitFor([&] { return bench.sim.bootLoader().records().size() == records; }, Wait));

    WindowBench::control<QPushButton>("Button_Loader_Exit")->click();
    // The form is read again after the exit, so leaving the loader has to hide it and not delete
    // it.
    QVERIFY(QTest::qWaitFor([&] { return !form->isVisible(); }, Wait));
    QVERIFY(QTest::qWaitFor([&] { return bench.window->isEnabled(); }, Wait));
    // The version code joins both parts of the version: 6.17 gives 617. Reaching it shows that the
    // session has read the identification again after the load, as the simulator began with 6.15.
    QVERIFY(QTest::qWaitFor(
        [&] { return bench.session->ecu().connection().identification().versionCode() == 617; },
        Wait));
}

void TestFormLoader::refusedFileShowsTheBox() {
    WindowBench bench;
    QVERIFY(bench.openLoader());
    QByteArray image = FirmwareFileBuilder::typical('L', QStringLiteral("6.17"), 400, 4);
    // Changing the last byte is enough to have the file refused. Adding 1 gives a different value
    // in every case, since 255 wraps to 0.
    image[image.size() - 1] = char(image.back() + 1);
    const QString path = bench.writeFirmware(image, QStringLiteral("bad_.hex"));
    WindowBench::choose(path);
    auto *box = WindowBench::control<QMessageBox>("MessageBox_Loader_Refusal");
    QVERIFY(QTest::qWaitFor([&] { return box->isVisible(); }, Wait));
    QCOMPARE(box->text(), QStringLiteral("Not compatible system and HEX file ") +
                              QFileInfo(path).absoluteFilePath());
    QVERIFY(WindowBench::control<QLineEdit>("Edit_Loader_File")->text().isEmpty());
    QVERIFY(!WindowBench::control<QPushButton>("Button_Loader_Load")->isEnabled());
    box->accept();
    // The refusal must come before any transfer, so the boot loader has received no record.
    QVERIFY(bench.sim.bootLoader().records().isEmpty());

    // Closing the window is an Exit: the main window comes back.
    WindowBench::loaderWindow()->close();
    QVERIFY(QTest::qWaitFor([&] { return bench.window->isEnabled(); }, Wait));
    QVERIFY(!WindowBench::loaderWindow()->isVisible());
}

QTEST_MAIN(TestFormLoader)
#include "tst_formloader.moc"
