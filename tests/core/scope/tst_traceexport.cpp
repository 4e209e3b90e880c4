/*
 * Checks how recorded engine traces leave the scope: as CSV tables built by TraceCsv and as cursor
 * readings from OscilloscopeModel. The helpers build samples with known integers, write them to an
 * .osc file in a temporary directory, and each test then compares text or readings against numbers
 * worked out from those integers. Most values are stored as scaled integers, hundredths or tenths,
 * and get their decimal point only on output. The model tests feed files through fileChosen() or
 * record live data first, since both the export and the cursor work on what the model holds at
 * that moment.
 */
#include "FileSizeLimit.h"

#include "link/LiveData.h"
#include "scope/OscFileWriter.h"
#include "scope/OscilloscopeModel.h"
#include "scope/TraceCsv.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Takes plain ints and narrows them to the stored 16 bits, so 40000 is kept as -25536 and reads as
// 40000 again only when taken as unsigned. The fifth stored value has no parameter and stays 0; it
// is the Temp2 column of the table.
TraceSample sample(int rpm, int gas, int petrol, int temp, int press, int volt, int lambda) {
    TraceSample s;
    s.values = {qint16(rpm), qint16(gas),   qint16(petrol), qint16(temp),
                0,           qint16(press), qint16(volt),   qint16(lambda)};
    return s;
}

// A few samples with every kind of value: negative temperature, injection times above 327.67 ms
// (unsigned), zero.
QList<TraceSample> smallTrace() {
    return {sample(820, 310, 255, 652, 118, 1382, 45), sample(2450, 40000, 612, -75, 121, 1377, 88),
            sample(0, 0, 0, 0, 0, 0, 0)};
}

// A file that can't be opened yields a marker text instead of an empty array, so a missing file
// can't pass for an empty one in a comparison.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QCOMPARE returns only from this helper when it fails: the test is marked as failed, but its
// remaining lines still run.
void writeOsc(const QString &path, const QList<TraceSample> &samples) {
    QCOMPARE(OscFileWriter::write(path, samples, OscFileWriter::Mode::Replace).status,
             OscFileWriter::Status::Written);
}

// Each value grows by one per sample, so a reading tells which sample it came from: sample 51 has
// rpm 1051 and temperature 651, shown as 65.1. Lambda wraps to 0 after 89, so it alone doesn't
// identify a sample.
QList<TraceSample> ramp(int first, int count) {
    QList<TraceSample> out;
    for (int k = first; k < first + count; ++k)
        out.append(sample(1000 + k, 300 + k, 250 + k, 600 + k, 120 + k, 1300 + k, k % 90));
    return out;
}

} // namespace

class TestTraceExport : public QObject {
    Q_OBJECT

private slots:
    // The sample period changes only the time column, which is index times period in seconds with
    // three decimals: sample 2 at 250 ms gives 0.500.
    void csvOfAKnownFile_data() {
        QTest::addColumn<int>("sampleMs");
        QTest::addColumn<QByteArray>("times");
        QTest::newRow("100 ms") << 100 << QByteArray("0.000 0.100 0.200");
        QTest::newRow("250 ms") << 250 << QByteArray("0.000 0.250 0.500");
    }
    void csvOfAKnownFile() {
        QFETCH(int, sampleMs);
        QFETCH(QByteArray, times);
        QTemporaryDir dir;
        const QString osc = dir.filePath("drive.osc");
        writeOsc(osc, smallTrace());
        // A trailing half sample is not a sample.
        QFile file(osc);
        QVERIFY(file.open(QIODevice::Append));
        file.write("\x01\x02\x03", 3);
        // Closing writes out the buffered bytes, so the export really meets the incomplete tail.
        file.close();

        TraceCsv csv;
        const QString out = dir.filePath("drive.csv");
        QVERIFY(csv.exportFile(osc, out, sampleMs));
        const QList<QByteArray> t = times.split(' ');
        // The degree sign is given as its two UTF-8 bytes. The literal is broken before the C
        // because C is a hex digit and would otherwise be taken into the \xB0 escape.
        const QByteArray expected = "Time [s],RPM [rpm],Gas [ms],Petrol [ms],TempAUX1 [\xC2\xB0"
                                    "C],Temp2 [\xC2\xB0"
                                    "C],PressInject [bar],Power [V],Lambda [V]\r\n" +
                                    t[0] + ",820,3.10,2.55,65.2,0.0,1.18,13.82,0.45\r\n" + t[1] +
                                    ",2450,400.00,6.12,-7.5,0.0,1.21,13.77,0.88\r\n" + t[2] +
                                    ",0,0.00,0.00,0.0,0.0,0.00,0.00,0.00\r\n";
        QCOMPARE(readAll(out), expected);
    }

    void emptyFileGivesTheHeaderAlone() {
        QTemporaryDir dir;
        const QString osc = dir.filePath("empty.osc");
        QFile file(osc);
        // Opening for writing is enough to create the file with zero bytes. Such a recording
        // counts as a valid one without samples, so the export succeeds.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TraceCsv csv;
        QVERIFY(csv.exportFile(osc, dir.filePath("empty.csv"), 100));
        QCOMPARE(readAll(dir.filePath("empty.csv")), TraceCsv::header());
    }

    // A failed export (full disk) names the file and keeps an older table whole.
    void failedExportKeepsTheOldTable() {
        QTemporaryDir dir;
        const QString osc = dir.filePath("long.osc");
        // 200 rows of more than 40 bytes each come to over 8000 bytes, well past the 4096-byte
        // limit set below. The recording is written before the limit exists.
        writeOsc(osc, ramp(0, 200));
        const QString out = dir.filePath("long.csv");
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old table\r\n");
        old.close();
        TraceCsv csv;
        bool written = true;
        {
            // The inner block ends the limit object's life before the results are checked.
            const FileSizeLimit fullDisk(4096);
            written = csv.exportFile(osc, out, 100);
        }
        QVERIFY(!written);
        QVERIFY(csv.errorString().contains("long.csv"));
        QCOMPARE(readAll(out), QByteArray("old table\r\n"));
        // The exact list also proves that the failed export leaves no partial or temporary file in
        // the directory.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"long.csv", "long.osc"}));
    }

    void missingSourceIsReported() {
        QTemporaryDir dir;
        OscilloscopeModel model;
        QList<QString> messages;
        model.setMessages([&](int, const QString &text) { messages.append(text); });
        const QString osc = dir.filePath("gone.osc");
        writeOsc(osc, smallTrace());
        model.fileChosen(osc);
        // The file has to exist when it is chosen and vanish afterwards, so that the error arises
        // in the export and not in the loading.
        QVERIFY(QFile::remove(osc));
        QVERIFY(!model.exportCsv(dir.filePath("gone.csv")));
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().contains("gone.osc"));
        QVERIFY(!QFile::exists(dir.filePath("gone.csv")));
    }

    // The table of a recording holds every sample taken, also those still in the buffer.
    void recordingExportsWhatWasRecorded() {
        QTemporaryDir dir;
        OscilloscopeModel model;
        QVERIFY(model.exportSource().isEmpty());
        const QString osc = dir.filePath("rec.osc");
        model.setRecord(true);
        model.recordFileChosen(osc);
        // Recording is switched on and given its file before the start, and it is never stopped
        // here: the export below runs on an open recording.
        model.setStart(true);
        LiveData data;
        for (int k = 0; k < 130; ++k) {
            data.rpm = 900 + k;
            model.onLiveData(data, true);
        }
        QCOMPARE(model.exportSource(), osc);
        const QString out = dir.filePath("rec.csv");
        QVERIFY(model.exportCsv(out));
        const QList<QByteArray> lines = readAll(out).split('\n');
        QCOMPARE(lines.size(), 1 + 130 + 1); // header, samples, the empty rest after the last
        QVERIFY(lines.at(130).startsWith("12.900,1029,"));
    }

    // The cursor reads both slots at the sample under it: the time from each file's start and
    // the visible channels' values in their units.
    void cursorReadsBothSlots_data() {
        QTest::addColumn<int>("sample");
        QTest::newRow("window start") << 0;
        QTest::newRow("middle") << 37;
        QTest::newRow("window end") << 100;
    }
    void cursorReadsBothSlots() {
        QFETCH(int, sample);
        QTemporaryDir dir;
        writeOsc(dir.filePath("a.osc"), ramp(0, 300));
        writeOsc(dir.filePath("b.osc"), ramp(1000, 300));
        OscilloscopeModel model;
        TraceViewSettings view = model.view();
        view.visible = {true, false, false, true, false, false, true}; // RPM, TempAUX1, Lambda
        model.setView(view);
        model.fileChosen(dir.filePath("a.osc"));
        model.selectSlot(2);
        model.fileChosen(dir.filePath("b.osc"));
        model.setPosition(1, 50); // active slot is now 1: its curve starts one sample later
        QCOMPARE(model.activeSlot(), 1);

        // Near the sample, on the side that stays inside the plot.
        const double x = model.scale().xOf(sample) +
                         (sample == 0 ? 0.4 : -0.4) * model.scale().pixelsPerSample();
        // An offset of 0.4 is under half a sample, so the cursor must pick the nearest one. Sample
        // 37 is probed at 36.6, where cutting off the fraction would give 36.
        const TraceCursor cursor = model.cursorAt(x);
        QCOMPARE(cursor.sample, sample);
        QCOMPARE(cursor.readings.size(), 2);
        const TraceCursor::Reading &one = cursor.readings.at(0);
        QCOMPARE(one.slot, 1);
        QCOMPARE(one.seconds, (50 + 1 + sample) / 10.0);
        // For sample 37 the file index is 51 + 37 = 88: 8.8 s, 1088 rpm, 68.8 degrees and lambda
        // 0.88. For sample 100 it is 151, where lambda has wrapped to 61, shown as 0.61.
        QCOMPARE(one.values[TraceSample::ChRpm], QString::number(1000 + 51 + sample));
        QCOMPARE(one.values[TraceSample::ChTempAux1],
                 QString::number((600 + 51 + sample) / 10.0, 'f', 1));
        QCOMPARE(one.values[TraceSample::ChLambda],
                 QString::number(((51 + sample) % 90) / 100.0, 'f', 2));
        // A hidden channel has no value at all, which keeps it apart from a channel that reads
        // zero.
        QVERIFY(!one.values[TraceSample::ChGas]);
        const TraceCursor::Reading &two = cursor.readings.at(1);
        QCOMPARE(two.slot, 2);
        // The position set for slot 1 doesn't move slot 2, so the same cursor reads two different
        // times.
        QCOMPARE(two.seconds, sample / 10.0);
        // Slot 2 keeps its own flags (copied from the view at start: all of the default set).
        QCOMPARE(two.values[TraceSample::ChRpm].has_value(), model.curves().at(1).visible[0]);
        QCOMPARE(two.values[TraceSample::ChGas],
                 QString::number((300 + 1000 + sample) / 100.0, 'f', 2));
        QCOMPARE(cursor.lines().at(0),
                 QString("1: %1 s  RPM %2 rpm  TempAUX1 %3 \u00B0C  Lambda %4 V")
                     .arg((51 + sample) / 10.0, 0, 'f', 1)
                     .arg(1051 + sample)
                     .arg((651 + sample) / 10.0, 0, 'f', 1)
                     .arg(((51 + sample) % 90) / 100.0, 0, 'f', 2));
    }

    void cursorOutsideTheCurvesReadsNothing() {
        QTemporaryDir dir;
        writeOsc(dir.filePath("short.osc"), ramp(0, 20));
        OscilloscopeModel model;
        QCOMPARE(model.cursorAt(10).sample, -1); // nothing loaded
        model.fileChosen(dir.filePath("short.osc"));
        QSignalSpy changed(&model, &OscilloscopeModel::cursorChanged);
        // Past the file's last sample the cursor holds to the last one.
        const TraceCursor beyond = model.cursorAt(model.scale().plotWidth());
        // Slot 1 starts one sample into its file, so 20 samples leave 19 on the curve, with
        // indexes 0 to 18.
        QCOMPARE(beyond.sample, 18);
        // Left of the plot there is no clamping: the cursor reads nothing, marked by -1.
        QCOMPARE(model.cursorAt(-5).sample, -1);
        model.setCursorX(model.scale().xOf(3));
        // A count of one also shows that the cursorAt() calls above emitted nothing; they only
        // compute, while setCursorX() stores the position.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.cursor().sample, 3);
        model.setCursorX(std::nullopt);
        QCOMPARE(model.cursor().sample, -1);
        QCOMPARE(changed.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestTraceExport)
#include "tst_traceexport.moc"
