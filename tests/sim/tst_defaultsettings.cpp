/*
 * Runs the write-default-settings tool as a separate process on a path in a temporary folder and
 * compares the resulting file byte for byte. One test starts with no file and also loads the
 * result through Settings_Class; the other starts with a file that must survive unchanged.
 */
#include "TestPaths.h"
#include "config/Key_Store.h"
#include "settings/Settings_Class.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

int runWriter(const QString &target) {
    QProcess process;
    process.start(TestPaths::sourceDir() + QStringLiteral("/tools/write-default-settings"),
                  {target});
    // False covers both a tool that could not be started and one still running after 10 seconds;
    // -1 then fails the callers' comparison with 0.
    if (!process.waitForFinished(10000))
        return -1;
    return process.exitCode();
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    // An unreadable file gives an empty array, which differs from the non-empty contents both
    // tests expect.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDefaultSettings : public QObject {
    Q_OBJECT
private slots:
    void writesSimulatorDefault();
    void keepsAnExistingFile();
};

void TestDefaultSettings::writesSimulatorDefault() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KestroGAS.ini"));
    QCOMPARE(runWriter(path), 0);
    // The expected text is built with the program's own line formatter, so column widths are not
    // repeated here; the CR LF line ends are added by hand.
    const QString expected =
        Key_Store::formatLine(QStringLiteral("Search_Port"), QStringLiteral("True"), {}) +
        QStringLiteral("\r\n") +
        Key_Store::formatLine(QStringLiteral("Simulator_ON"), QStringLiteral("True"), {}) +
        QStringLiteral("\r\n");
    QCOMPARE(fileBytes(path), expected.toLatin1());

    Settings_Class settings(path, dir.path(), QStringLiteral("KestroGAS"));
    QVERIFY(settings.load());
    QVERIFY(settings.Search_Port);
    QVERIFY(settings.Simulator_ON);
}

void TestDefaultSettings::keepsAnExistingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KestroGAS.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Port_Name                    ttyUSB1 {}\r\n");
    file.close();
    QCOMPARE(runWriter(path), 0);
    QCOMPARE(fileBytes(path), QByteArray("Port_Name                    ttyUSB1 {}\r\n"));
    // Counting hidden files too catches a temporary or backup file left beside the settings.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

QTEST_GUILESS_MAIN(TestDefaultSettings)
#include "tst_defaultsettings.moc"
