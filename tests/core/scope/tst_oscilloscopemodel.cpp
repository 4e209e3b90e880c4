/*
 * Drives the oscilloscope model with no window around it: the tests press its buttons as method
 * calls, feed it replies one by one and read back the window, the value texts and the written
 * files. Reply k is computed from k, and expected() gives the samples that must come out, so a
 * lost, doubled or misplaced sample shows up. Recording follows a fixed order: Record down, a file
 * chosen, a question answered if that file exists, then Start. Two slots hold the traces to
 * compare, and the active one decides what the value texts show.
 */
#include "link/LiveData.h"
#include "scope/OscFileReader.h"
#include "scope/OscilloscopeModel.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

LiveData live(int k) {
    LiveData d;
    d.rpm = 800 + k;
    d.gasAvg10 = 300 + k;
    d.petrolAvg10 = 250 + k;
    d.aux1Temp = 600 + k;
    d.pressure = 120 + k;
    d.supplyVolt = 1380 - k;
    d.lambdaVolt = k % 90;
    return d;
}

// Uses the same conversion the model is compared against, so these tests check which samples
// arrive and in what order, not the conversion itself.
QList<TraceSample> expected(int first, int count) {
    QList<TraceSample> out;
    for (int k = first; k < first + count; ++k)
        out.append(TraceSample::fromLiveData(live(k)));
    return out;
}

QList<TraceSample> fileSamples(const QString &path) {
    OscFileReader reader;
    if (!reader.open(path))
        return {};
    return reader.read(0, reader.sampleCount());
}

void writeFile(const QString &path, const QList<TraceSample> &samples) {
    QCOMPARE(OscFileWriter::write(path, samples, OscFileWriter::Mode::Replace).status,
             OscFileWriter::Status::Written);
}

struct Messages {
    QList<QPair<int, QString>> posted;
    // The returned function keeps a pointer to this object, so a Messages must outlive the model
    // it is given to; the tests declare it first.
    OscilloscopeModel::MessageFn fn() {
        return [this](int type, const QString &text) { posted.append({type, text}); };
    }
};

// Record down, the file chosen, Start down.
void startRecording(OscilloscopeModel &model, const QString &path) {
    model.setRecord(true);
    // Works for a path with no file yet. An existing one would raise the question, and
    // recordPath() would stay empty until it is answered.
    model.recordFileChosen(path);
    model.setStart(true);
}

} // namespace

class TestOscilloscopeModel : public QObject {
    Q_OBJECT
private slots:
    void liveTraceFollowsEveryReply();
    void recordingWritesBlocksAndNothingIsLostAtStop();
    void existingFileAsksFirst_data();
    void existingFileAsksFirst();
    void fullFileStopsTheRecording();
    void unwritableFileStopsWithItsNameAndReason();
    void twoFilesCompareAndMoveApart();
    void clearAllResets();
    void channelFlagsBelongToTheActiveSlot();
    void viewChangeKeepsTheLiveTraceAndRereadsFiles();
    void unreadableFileGivesAMessage();
    void lostConnectionPutsStartUp();
};

void TestOscilloscopeModel::liveTraceFollowsEveryReply() {
    OscilloscopeModel model;
    QSignalSpy redraws(&model, &OscilloscopeModel::windowChanged);
    // Before Start a reply updates the value texts (800 + 1) but adds nothing to the window.
    model.onLiveData(live(1), true);
    QVERIFY(model.window().isEmpty());
    QCOMPARE(model.valueTexts()[TraceSample::ChRpm], QString("801"));
    model.setStart(true);
    QVERIFY(model.startDown());
    // With Start down and no recording, Record cannot be pressed; during a recording it stays
    // enabled so it can be put up.
    QVERIFY(!model.recordEnabled());
    QCOMPARE(model.activeSlot(), 1);
    redraws.clear();
    for (int k = 0; k < 150; ++k)
        model.onLiveData(live(k), k % 2);
    // One redraw per reply; the default window holds 101 samples, the newest last.
    QCOMPARE(redraws.count(), 150);
    // count() is one less than the number of samples: 101 in the window give 100.
    QCOMPARE(model.window().count(), 100);
    QCOMPARE(model.window().samples(0).last(), TraceSample::fromLiveData(live(149)));
    QCOMPARE(model.curves().size(), 1);
    // The last reply had 749 tenths and its flag set, since 149 % 2 is 1.
    QCOMPARE(model.valueTexts()[TraceSample::ChTempAux1], QString("74.9"));
    // The same channel reads Off as soon as the flag is false, though the reply still carries a
    // temperature.
    model.onLiveData(live(150), false);
    QCOMPARE(model.valueTexts()[TraceSample::ChTempAux1], QString("Off"));
    model.setStart(false);
    QCOMPARE(model.window().count(), 100);
    QVERIFY(model.recordEnabled());
}

void TestOscilloscopeModel::recordingWritesBlocksAndNothingIsLostAtStop() {
    QTemporaryDir dir;
    const QString path = dir.filePath("drive.osc");
    OscilloscopeModel model;
    model.setFileSettings({dir.path(), "KestroGAS.osc"});
    QSignalSpy dialog(&model, &OscilloscopeModel::saveDialogRequested);
    QList<OscilloscopeModel::FileSettings> stored;
    model.setFileChosenHook([&](const auto &files) { stored.append(files); });
    model.setRecord(true);
    QCOMPARE(dialog.count(), 1);
    QCOMPARE(dialog.at(0).at(1).toString(), QString("KestroGAS.osc"));
    model.recordFileChosen(path);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().name, QString("drive.osc"));
    QCOMPARE(model.fileNameText(1), QString("drive"));
    model.setStart(true);
    QVERIFY(model.recording());
    QVERIFY(model.recLabelVisible());
    QCOMPARE(model.recColour(), OscilloscopeModel::RecColour::Red);
    // Samples go to the file in blocks of 100: two are written, and 50 wait in the buffer.
    for (int k = 0; k < 250; ++k)
        model.onLiveData(live(k), true);
    // Whole blocks go out as they fill; the rec label flashes lime.
    QCOMPARE(QFileInfo(path).size(), 200 * 16);
    QCOMPARE(model.recColour(), OscilloscopeModel::RecColour::Lime);
    QVERIFY(model.recordEnabled());
    // One timer step hides the label and turns it red again, so the lime of a written block lasts
    // until then.
    model.onRecTimer();
    QVERIFY(!model.recLabelVisible());
    QCOMPARE(model.recColour(), OscilloscopeModel::RecColour::Red);
    // Stop writes the last 50 too.
    model.setStart(false);
    QCOMPARE(fileSamples(path), expected(0, 250));
    // Start again appends to the same file.
    model.setStart(true);
    for (int k = 250; k < 280; ++k)
        model.onLiveData(live(k), true);
    model.setRecord(false);
    QCOMPARE(fileSamples(path), expected(0, 280));
    // With Record up nothing more is recorded.
    model.onLiveData(live(999), true);
    model.flushRecording();
    QCOMPARE(QFileInfo(path).size(), 280 * 16);
}

void TestOscilloscopeModel::existingFileAsksFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("oldKept");
    QTest::addColumn<bool>("recording");
    QTest::newRow("yes: new file") << int(OscilloscopeModel::Answer::NewFile) << 0 << true;
    QTest::newRow("no: append") << int(OscilloscopeModel::Answer::Append) << 7 << true;
    QTest::newRow("cancel") << int(OscilloscopeModel::Answer::Cancel) << 7 << false;
}

void TestOscilloscopeModel::existingFileAsksFirst() {
    QFETCH(int, answer);
    QFETCH(int, oldKept);
    QFETCH(bool, recording);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.osc");
    // Old samples are numbered from 1000 and new ones from 0, so the two can be told apart in the
    // result.
    writeFile(path, expected(1000, 7));
    OscilloscopeModel model;
    // The brackets show that the question text went through the lookup and is not the bare key.
    model.setTexts([](const QString &key) { return "<" + key + ">"; });
    QSignalSpy question(&model, &OscilloscopeModel::fileExistsQuestion);
    model.setRecord(true);
    model.recordFileChosen(path);
    QCOMPARE(question.count(), 1);
    QCOMPARE(question.at(0).at(0).toString(), QString("<Text_Save_In_File>"));
    QVERIFY(model.recordPath().isEmpty());
    model.answerFileExists(OscilloscopeModel::Answer(answer));
    // Cancel puts Record up again, and a Start after that records nothing.
    QCOMPARE(model.recordDown(), recording);
    model.setStart(true);
    QCOMPARE(model.recording(), recording);
    for (int k = 0; k < 5; ++k)
        model.onLiveData(live(k), true);
    model.setStart(false);
    const QList<TraceSample> written = recording ? expected(0, 5) : QList<TraceSample>();
    // For a new file oldKept is 0, so the first part is empty and just the new samples remain.
    QCOMPARE(fileSamples(path), expected(1000, oldKept) + written);
}

void TestOscilloscopeModel::fullFileStopsTheRecording() {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.osc");
    // A sparse file just under the limit: one more block would pass it.
    const qint64 size = OscFileWriter::LimitUnits * 2 - 100 * 16 + 16;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    }
    Messages messages;
    OscilloscopeModel model;
    model.setMessages(messages.fn());
    model.setRecord(true);
    model.recordFileChosen(path);
    model.answerFileExists(OscilloscopeModel::Answer::Append);
    model.setStart(true);
    // The first block is complete at the 100th reply; size plus 1600 is then 16 bytes over
    // LimitUnits * 2.
    for (int k = 0; k < 100; ++k)
        model.onLiveData(live(k), true);
    QCOMPARE(messages.posted.size(), 1);
    QCOMPARE(messages.posted.first().first, 7);
    QCOMPARE(messages.posted.first().second, QString("Text_Full_File"));
    QVERIFY(!model.recordDown());
    QVERIFY(model.startDown());
    // The block is refused whole: the file has not grown.
    QCOMPARE(QFileInfo(path).size(), size);
}

void TestOscilloscopeModel::unwritableFileStopsWithItsNameAndReason() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("gone"));
    const QString path = dir.filePath("gone/rec.osc");
    Messages messages;
    OscilloscopeModel model;
    model.setMessages(messages.fn());
    startRecording(model, path);
    // The folder disappears while recording (a pulled memory stick).
    QVERIFY(QDir(dir.filePath("gone")).removeRecursively());
    // Samples are buffered up to a block, so the missing folder is noticed at the 100th reply.
    for (int k = 0; k < 100; ++k)
        model.onLiveData(live(k), true);
    QCOMPARE(messages.posted.size(), 1);
    QCOMPARE(messages.posted.first().first, 4);
    QVERIFY(messages.posted.first().second.contains(QDir::toNativeSeparators(path)));
    QVERIFY(!model.recordDown());
    // Stopping after the failure writes nothing and asks nothing more.
    model.setStart(false);
    QCOMPARE(messages.posted.size(), 1);
}

void TestOscilloscopeModel::twoFilesCompareAndMoveApart() {
    QTemporaryDir dir;
    const QString a = dir.filePath("before.osc");
    const QString b = dir.filePath("after.osc");
    writeFile(a, expected(0, 300));
    writeFile(b, expected(5000, 150));
    OscilloscopeModel model;
    model.setStart(true);
    model.onLiveData(live(1), true);
    // Choosing a file ends the live trace and takes over its slot 1.
    model.fileChosen(a);
    QVERIFY(!model.startDown());
    QVERIFY(!model.startEnabled());
    QVERIFY(!model.recordEnabled());
    QCOMPARE(model.activeSlot(), 1);
    QCOMPARE(model.slot(1).sampleCount, 300);
    QCOMPARE(model.fileNameText(1), QString("before"));
    QCOMPARE(model.nameColour(1), OscilloscopeModel::NameColour::Lime);
    // The active file's first sample goes to the value edits; its curve starts after it.
    QCOMPARE(model.valueTexts()[TraceSample::ChRpm], QString("800"));
    QCOMPARE(model.window().samples(0), expected(1, 101));

    model.selectSlot(2);
    QCOMPARE(model.nameColour(1), OscilloscopeModel::NameColour::White);
    model.fileChosen(b);
    QVERIFY(model.bothEnabled());
    QCOMPARE(model.curves().size(), 2);
    QCOMPARE(model.curves().at(1).pen, OscilloscopeModel::Pen::DashDot);
    // Slot 1 is no longer active, so its curve starts right at its position with sample 0; slot 2
    // now starts one later, at 5001.
    QCOMPARE(model.window().samples(0), expected(0, 101));
    QCOMPARE(model.window().samples(1), expected(5001, 101));

    // Moving slot 2 moves only slot 2; the window ends with the shorter rest.
    model.setPosition(2, 100);
    QCOMPARE(model.slot(1).position, 0);
    // Position 100 of 150 leaves samples 101 to 149 after the current one, 49 in all, and slot 1
    // is cut to the same length.
    QCOMPARE(model.window().samples(1), expected(5101, 49));
    QCOMPARE(model.window().samples(0), expected(0, 49));
    // This makes slot 1 active, so its curve starts one after position 1, at 2, and slot 2 goes
    // back to starting at 5100. That leaves it 50 samples.
    model.stepPosition(1, +1);
    QCOMPARE(model.activeSlot(), 1);
    QCOMPARE(model.window().samples(0), expected(2, 50));
    QCOMPARE(model.window().samples(1), expected(5100, 50));
    // At a file's end the window is empty and the edits show nothing.
    model.setPosition(2, 1000);
    // 1000 is held at the sample count, 150, one past the last sample.
    QCOMPARE(model.slot(2).position, 150);
    QVERIFY(model.window().isEmpty());
    QVERIFY(model.valueTexts()[TraceSample::ChRpm].isEmpty());
}

void TestOscilloscopeModel::clearAllResets() {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.osc");
    writeFile(a, expected(0, 20));
    OscilloscopeModel model;
    model.fileChosen(a);
    model.selectSlot(2);
    model.fileChosen(a);
    model.setBoth(true);
    model.clearAll();
    QCOMPARE(model.activeSlot(), 0);
    QVERIFY(!model.slot(1).present);
    QVERIFY(!model.slot(2).present);
    QVERIFY(model.fileNameText(1).isEmpty());
    QVERIFY(model.fileNameText(2).isEmpty());
    QVERIFY(model.startEnabled());
    QVERIFY(model.recordEnabled());
    QVERIFY(!model.bothEnabled());
    QVERIFY(model.window().isEmpty());
    QVERIFY(model.curves().isEmpty());
    // The next file goes to slot 1.
    model.fileChosen(a);
    QCOMPARE(model.activeSlot(), 1);
    QVERIFY(model.slot(1).hasFile());
}

void TestOscilloscopeModel::channelFlagsBelongToTheActiveSlot() {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.osc");
    writeFile(a, expected(0, 20));
    OscilloscopeModel model;
    TraceViewSettings view;
    view.visible.fill(true);
    model.applyView(view, true);
    model.fileChosen(a);
    model.selectSlot(2);
    model.fileChosen(a);
    QSignalSpy edited(&model, &OscilloscopeModel::viewEdited);
    // Slot 2 has flags of its own: the box changes, but the stored view follows slot 1 and is
    // neither changed nor announced.
    model.setChannelVisible(TraceSample::ChGas, false);
    QVERIFY(!model.checkBoxes()[TraceSample::ChGas]);
    QVERIFY(model.view().visible[TraceSample::ChGas]);
    QCOMPARE(edited.count(), 0);
    // With "Both" a change in slot 2 reaches slot 1 and its stored setting.
    model.setBoth(true);
    model.setChannelVisible(TraceSample::ChLambda, false);
    QVERIFY(!model.view().visible[TraceSample::ChLambda]);
    QCOMPARE(edited.count(), 1);
    model.selectSlot(1);
    // Gas was hidden before Both was on, so slot 1 still shows it; lambda was hidden after and
    // reached both.
    QVERIFY(model.checkBoxes()[TraceSample::ChGas]);
    QVERIFY(!model.checkBoxes()[TraceSample::ChLambda]);
}

void TestOscilloscopeModel::viewChangeKeepsTheLiveTraceAndRereadsFiles() {
    OscilloscopeModel model;
    model.setStart(true);
    for (int k = 0; k < 50; ++k)
        model.onLiveData(live(k), true);
    TraceViewSettings view = model.view();
    view.maxRpm = 4000;
    model.setView(view);
    // Changing the scale keeps the 50 live samples; count() is again one less.
    QCOMPARE(model.window().count(), 49);
    QCOMPARE(model.scale().yOf(TraceSample::ChRpm, 4000), 0);
    view.stepGrid = 1; // 11 samples
    model.setView(view);
    QCOMPARE(model.window().count(), 10);
    // A shorter window drops the oldest samples and keeps the newest.
    QCOMPARE(model.window().samples(0).last(), TraceSample::fromLiveData(live(49)));

    QTemporaryDir dir;
    const QString a = dir.filePath("a.osc");
    writeFile(a, expected(0, 300));
    model.fileChosen(a);
    QCOMPARE(model.window().count(), 10);
    view.stepGrid = 7;
    model.setView(view);
    // The wider window needs samples that were not in the old one of 11, so the file must be read
    // again. Of 300 samples the first goes to the value texts, and the other 299 give a count of
    // 298.
    QCOMPARE(model.window().count(), 298);
}

void TestOscilloscopeModel::unreadableFileGivesAMessage() {
    QTemporaryDir dir;
    Messages messages;
    OscilloscopeModel model;
    model.setMessages(messages.fn());
    model.fileChosen(dir.filePath("nothing.osc"));
    QCOMPARE(messages.posted.size(), 1);
    QVERIFY(messages.posted.first().second.contains("nothing.osc"));
    // A failed load leaves the model as it was, with Start available and no slot active.
    QVERIFY(model.startEnabled());
    QCOMPARE(model.activeSlot(), 0);
    // An empty file loads as empty.
    const QString empty = dir.filePath("empty.osc");
    QFile(empty).open(QIODevice::WriteOnly);
    model.fileChosen(empty);
    QVERIFY(model.slot(1).hasFile());
    QCOMPARE(model.slot(1).sampleCount, 0);
    QVERIFY(model.window().isEmpty());
}

void TestOscilloscopeModel::lostConnectionPutsStartUp() {
    QTemporaryDir dir;
    const QString path = dir.filePath("lost.osc");
    OscilloscopeModel model;
    startRecording(model, path);
    for (int k = 0; k < 42; ++k)
        model.onLiveData(live(k), true);
    // Losing the ECU stops the trace and writes the 42 waiting samples, fewer than a block.
    model.setEcuControls(false);
    QVERIFY(!model.startDown());
    QVERIFY(!model.startEnabled());
    QCOMPARE(fileSamples(path), expected(0, 42));
    model.setStart(true);
    QVERIFY(!model.startDown());
    // Connected again, Start goes on into the same file.
    model.setEcuControls(true);
    model.setStart(true);
    // Record stayed down and its file chosen, so no new choice is needed.
    QVERIFY(model.recording());
}

QTEST_GUILESS_MAIN(TestOscilloscopeModel)
#include "tst_oscilloscopemodel.moc"
