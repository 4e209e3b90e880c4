/*
 * Keeps the state behind an oscilloscope display: two trace slots, the window of samples that
 * curves and cursor use, the view settings and a recording. Live samples enter through
 * onLiveData() and go to the window while start is down, and to a buffer while recording, which
 * writeBlock() puts on disk. For opened files, readWindow() reads only the stretch to be shown.
 * Opening a file releases both buttons first, while pressing either one clears the file slots.
 * Changes are announced by signals once the state is set.
 */
#include "scope/OscilloscopeModel.h"

#include "link/LiveData.h"
#include "scope/TraceCsv.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {
// Message kinds of the message window.
constexpr int PlainText = 4;
constexpr int TextKey = 7;

// The name an edit shows: without its extension.
QString shownName(const QString &path) {
    const QString name = QFileInfo(path).fileName();
    // "Run.OSC" becomes "Run"; a name with another ending stays whole.
    return name.endsWith(QLatin1String(".osc"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}
} // namespace

OscilloscopeModel::OscilloscopeModel(QObject *parent)
    : QObject(parent) {
    m_slotView = m_view.visible;
    m_window.setCapacity(m_view.windowCapacity());
    Timer_OSC_Record.setObjectName(QStringLiteral("Timer_OSC_Record"));
    Timer_OSC_Record.setSingleShot(true);
    Timer_OSC_Record.setInterval(RecLabelMs);
    // As a child the timer follows the model to another thread. As a member it is destroyed before
    // the QObject base, and so leaves the child list in time.
    Timer_OSC_Record.setParent(this);
    connect(&Timer_OSC_Record, &QTimer::timeout, this, &OscilloscopeModel::onRecTimer);
}

QString OscilloscopeModel::text(const QString &key) const {
    return m_texts ? m_texts(key) : key;
}

// --- View ---

void OscilloscopeModel::applyView(const TraceViewSettings &view, bool copySlotView) {
    // Slot 2 takes over the new view's channels. They are clamped here as well, since setView()
    // clamps only its own copy.
    if (copySlotView)
        m_slotView = view.clamped(m_scale.rows()).visible;
    setView(view);
}

void OscilloscopeModel::setView(const TraceViewSettings &view) {
    // The clamp uses the row count of the current scale; the new scale is then built from the
    // clamped view.
    m_view = view.clamped(m_scale.rows());
    m_scale = TraceScale(m_view, m_picture);
    // The window keeps its samples in physical units, so only the file view is read again.
    m_window.setCapacity(m_view.windowCapacity());
    if (slot(Slot1).hasFile() || slot(Slot2).hasFile())
        readWindow();
    emit viewEdited();
    emit viewChanged();
    emit windowChanged();
    emit stateChanged();
}

void OscilloscopeModel::setPictureSize(QSize picture) {
    m_picture = picture;
    m_scale = TraceScale(m_view, m_picture);
    emit viewChanged();
    emit windowChanged();
}

// --- Buttons ---

void OscilloscopeModel::setStart(bool down) {
    // A repeated press must not clear the running trace. A release is accepted even while start is
    // disabled.
    if (down == m_startDown || (down && !startEnabled()))
        return;
    if (down) {
        // File slots go before the live trace takes slot 1. The first name stays while record is
        // down, because it then names the recording's file.
        clearAllKeepingName(m_recordDown);
        m_startDown = true;
        startLive();
        m_recColour = RecColour::Red;
        m_recVisible = m_recordDown;
        // Blocks a new press of record, not its release. writeBlock() lifts this after a written
        // block.
        m_recordEnabled = false;
    } else {
        // What the buffer holds is written now, not lost.
        flushRecording();
        m_startDown = false;
        // Has to follow the flush, since a written block shows the label and starts the timer
        // again.
        m_recVisible = false;
        Timer_OSC_Record.stop();
        m_recordEnabled = true;
    }
    emit stateChanged();
    emit windowChanged();
}

void OscilloscopeModel::setEcuControls(bool on) {
    m_ecuControls = on;
    // Losing the controls ends a running trace the same way as the button, so buffered samples
    // still reach the file.
    if (!on && m_startDown)
        setStart(false);
    emit stateChanged();
}

void OscilloscopeModel::startLive() {
    // The live trace has no path; its samples exist only in m_window.
    m_slots[0] = Slot{true, true, {}, 0, 0};
    m_activeSlot = Slot1;
}

void OscilloscopeModel::setRecord(bool down) {
    if (down == m_recordDown || (down && !m_recordEnabled))
        return;
    if (down) {
        m_recordDown = true;
        clearAllKeepingName(true);
        m_startEnabled = true;
        emit stateChanged();
        emit windowChanged();
        // Sent last because a directly connected receiver may call recordFileChosen() before this
        // returns, and that call ignores a path unless m_recordDown is already set.
        emit saveDialogRequested(m_files.folder, m_files.name);
        return;
    }
    // Needs m_recordPath, so it comes before the path is cleared.
    flushRecording();
    m_recordDown = false;
    m_recordPath.clear();
    // A late answer to the file-exists question then does nothing.
    m_pendingPath.clear();
    m_recVisible = false;
    emit stateChanged();
}

void OscilloscopeModel::recordFileChosen(const QString &path) {
    if (!m_recordDown)
        return;
    // An empty path means no file was chosen, so the record button is released again.
    if (path.isEmpty()) {
        setRecord(false);
        return;
    }
    // Samples buffered earlier must not end up in the newly chosen file.
    m_buffer.clear();
    rememberFile(path);
    m_nameText[0] = shownName(path);
    if (QFileInfo::exists(path)) {
        // The path waits here, apart from m_recordPath, until answerFileExists() has settled the
        // write mode.
        m_pendingPath = path;
        emit stateChanged();
        emit fileExistsQuestion(text(QStringLiteral("Text_Save_In_File")));
        return;
    }
    m_recordPath = path;
    m_recordMode = OscFileWriter::Mode::Replace;
    if (m_startDown)
        m_recVisible = true;
    emit stateChanged();
}

void OscilloscopeModel::answerFileExists(Answer answer) {
    if (m_pendingPath.isEmpty())
        return;
    // Emptied at once, so one question takes one answer.
    const QString path = std::exchange(m_pendingPath, QString());
    if (answer == Answer::Cancel) {
        setRecord(false);
        return;
    }
    m_recordPath = path;
    // A new recording replaces the old file once its first block is written.
    m_recordMode =
        answer == Answer::NewFile ? OscFileWriter::Mode::Replace : OscFileWriter::Mode::Append;
    emit stateChanged();
}

// Writes a block that is only partly filled. Without a file or without samples it does nothing.
void OscilloscopeModel::flushRecording() {
    if (!m_recordPath.isEmpty() && !m_buffer.isEmpty())
        writeBlock();
}

// Writes the buffer as one block. A full or failing file ends the recording through
// stopRecordingFor(), and the result is false.
bool OscilloscopeModel::writeBlock() {
    const auto result = OscFileWriter::write(m_recordPath, m_buffer.samples(), m_recordMode);
    m_buffer.clear();
    switch (result.status) {
    case OscFileWriter::Status::Written:
        m_lastRecording = m_recordPath;
        // Later blocks must be appended; staying in Replace mode would leave just the newest block
        // in the file.
        m_recordMode = OscFileWriter::Mode::Append;
        // The label turns lime as a sign of the write, until onRecTimer() hides it and sets it
        // back to red.
        m_recColour = RecColour::Lime;
        m_recVisible = true;
        Timer_OSC_Record.start();
        m_recordEnabled = true;
        emit stateChanged();
        return true;
    case OscFileWriter::Status::Full:
        stopRecordingFor(QStringLiteral("Text_Full_File"), TextKey);
        return false;
    case OscFileWriter::Status::Failed:
        stopRecordingFor(QDir::toNativeSeparators(m_recordPath) + QStringLiteral(": ") +
                             result.error,
                         PlainText);
        return false;
    }
    return false;
}

void OscilloscopeModel::stopRecordingFor(const QString &message, int type) {
    if (m_message)
        m_message(type, message);
    m_recordDown = false;
    m_recordPath.clear();
    m_recVisible = false;
    Timer_OSC_Record.stop();
    // While the trace still runs, record stays blocked; setStart(false) enables it.
    m_recordEnabled = !m_startDown;
    emit stateChanged();
}

void OscilloscopeModel::onRecTimer() {
    Timer_OSC_Record.stop();
    m_recVisible = false;
    m_recColour = RecColour::Red;
    emit stateChanged();
}

void OscilloscopeModel::rememberFile(const QString &path) {
    const QFileInfo info(path);
    const FileSettings files{QDir::toNativeSeparators(info.absolutePath()), info.fileName()};
    // The next save dialog is opened with this folder and name.
    m_files = files;
    if (m_fileChosen)
        m_fileChosen(files);
}

void OscilloscopeModel::clearAll() {
    clearAllKeepingName(m_recordDown);
    emit stateChanged();
    emit windowChanged();
}

// Empties slots, window and values, but leaves the state and window signals to the caller, which
// may have more to change first.
void OscilloscopeModel::clearAllKeepingName(bool keepName1) {
    // 0 means that no slot is selected.
    m_activeSlot = 0;
    m_slots = {};
    m_nameText[1].clear();
    if (!keepName1)
        m_nameText[0].clear();
    m_startEnabled = true;
    m_recordEnabled = !m_startDown;
    m_window.clear();
    // A running live trace goes on into an empty window.
    if (m_startDown)
        startLive();
    clearValues();
}

void OscilloscopeModel::clearValues() {
    m_values = {};
    emit valuesChanged();
}

// --- Files ---

void OscilloscopeModel::fileChosen(const QString &path) {
    if (path.isEmpty())
        return;
    OscFileReader reader;
    // Tried before anything else changes, so an unreadable file leaves a running trace and
    // recording alone.
    if (!reader.open(path)) {
        if (m_message)
            m_message(PlainText,
                      QDir::toNativeSeparators(path) + QStringLiteral(": ") + reader.errorString());
        return;
    }
    setStart(false);
    setRecord(false);
    if (m_activeSlot == 0)
        m_activeSlot = Slot1;
    // A stopped live trace still occupies slot 1. It goes even when the file is meant for slot 2,
    // because readWindow() fills the window from files alone.
    if (m_slots[0].live)
        m_slots[0] = {};
    m_slots[std::size_t(m_activeSlot - 1)] = Slot{true, false, path, reader.sampleCount(), 0};
    m_nameText[std::size_t(m_activeSlot - 1)] = shownName(path);
    rememberFile(path);
    // Also stops onLiveData() from overwriting the values read from the file. clearAll() enables
    // start again.
    m_startEnabled = false;
    m_recordEnabled = false;
    readWindow();
    emit stateChanged();
}

void OscilloscopeModel::selectSlot(int n) {
    if (n != Slot1 && n != Slot2)
        return;
    // An empty slot may be selected too: fileChosen() puts the next file there.
    m_activeSlot = n;
    emit stateChanged();
    if (slot(n).present)
        emit windowChanged();
}

void OscilloscopeModel::setPosition(int n, qint64 position) {
    if ((n != Slot1 && n != Slot2) || !slot(n).hasFile())
        return;
    Slot &s = m_slots[std::size_t(n - 1)];
    // The position may equal the sample count. Nothing is left to read there, and the values go
    // blank.
    s.position = std::clamp<qint64>(position, 0, s.sampleCount);
    // Set before readWindow(), which takes the values from the active slot.
    m_activeSlot = n;
    readWindow();
    emit stateChanged();
}

void OscilloscopeModel::setBoth(bool on) {
    m_both = on;
    emit stateChanged();
}

void OscilloscopeModel::readWindow() {
    m_values = {};
    const qint64 length = m_window.capacity() + 1;
    std::array<Trace_Window::FileSamples, 2> files;
    for (int n : {Slot1, Slot2}) {
        const Slot &s = slot(n);
        if (!s.hasFile())
            continue;
        OscFileReader reader;
        if (!reader.open(s.path)) {
            // A file that can no longer be opened counts as one without samples, while a slot
            // without a file keeps the default entry.
            files[std::size_t(n - 1)] = QList<TraceSample>();
            continue;
        }
        qint64 first = s.position;
        if (n == m_activeSlot) {
            // The window start's sample goes to the value edits; the curve begins after it.
            const QList<TraceSample> shown = reader.read(first, 1);
            if (!shown.isEmpty())
                m_values = TraceValueText::of(shown.first());
            // At position 100 the active slot shows the values of sample 100 and its curve starts
            // at 101; the other slot's curve starts right at its own position.
            ++first;
        }
        files[std::size_t(n - 1)] = reader.read(first, length);
    }
    m_window.setFiles(files[0], files[1]);
    emit valuesChanged();
    emit windowChanged();
}

// --- Slots and channels ---

OscilloscopeModel::NameColour OscilloscopeModel::nameColour(int n) const {
    return !m_startDown && !m_recordDown && m_activeSlot == n ? NameColour::Lime
                                                              : NameColour::White;
}

std::array<bool, TraceSample::ChannelCount> OscilloscopeModel::checkBoxes() const {
    // With no slot selected the boxes show slot 1's channels, which are those of the view.
    return m_activeSlot == Slot2 ? m_slotView : m_view.visible;
}

void OscilloscopeModel::setChannelVisible(int channel, bool visible) {
    if (channel < 0 || channel >= TraceSample::ChannelCount)
        return;
    const auto ch = std::size_t(channel);
    const bool slot2 = m_activeSlot == Slot2;
    (slot2 ? m_slotView : m_view.visible)[ch] = visible;
    if (both())
        (slot2 ? m_view.visible : m_slotView)[ch] = visible;
    // Slot 2's channels are not part of m_view, so changing them alone is no edit of the view.
    if (!slot2 || both())
        emit viewEdited();
    emit stateChanged();
    emit windowChanged();
}

QList<OscilloscopeModel::Curves> OscilloscopeModel::curves() const {
    if (m_startDown)
        return {{Slot1, m_view.visible, Pen::Solid}};
    const bool one = slot(Slot1).present;
    const bool two = slot(Slot2).present;
    // The dash-dot pen tells slot 2 apart only beside slot 1; alone it is drawn solid.
    if (one && two)
        return {{Slot1, m_view.visible, Pen::Solid}, {Slot2, m_slotView, Pen::DashDot}};
    if (one)
        return {{Slot1, m_view.visible, Pen::Solid}};
    if (two)
        return {{Slot2, m_slotView, Pen::Solid}};
    return {};
}

// --- Live data ---

void OscilloscopeModel::onLiveData(const LiveData &data, bool aux1Ok) {
    const TraceSample sample = TraceSample::fromLiveData(data);
    if (m_startDown) {
        m_window.appendLive(sample);
        emit windowChanged();
    }
    if (recording() && m_buffer.add(sample))
        writeBlock();
    // Live values are shown even before start is pressed, but not once a file is open.
    if (m_startEnabled) {
        m_values = TraceValueText::of(sample, aux1Ok, text(QStringLiteral("Off")));
        emit valuesChanged();
    }
}

// --- Cursor ---

void OscilloscopeModel::setCursorX(std::optional<double> plotX) {
    if (plotX == m_cursorX)
        return;
    m_cursorX = plotX;
    emit cursorChanged();
}

TraceCursor OscilloscopeModel::cursor() const {
    return m_cursorX ? cursorAt(*m_cursorX) : TraceCursor{};
}

TraceCursor OscilloscopeModel::cursorAt(double plotX) const {
    TraceCursor cursor;
    const int last = m_window.count();
    if (last < 0 || plotX < 0 || plotX > m_scale.plotWidth())
        return cursor;
    // Picks the nearest sample, at most the last one: at 4 pixels a sample, x = 9 gives 2 and x =
    // 10 gives 3.
    const int k = std::min(last, int(std::lround(plotX / m_scale.pixelsPerSample())));
    for (const Curves &curves : this->curves()) {
        const QList<TraceSample> &samples = m_window.samples(curves.slot - 1);
        // The traces can differ in length; one that ends before this point gives no reading.
        if (k >= samples.size())
            continue;
        const Slot &s = slot(curves.slot);
        TraceCursor::Reading reading;
        reading.slot = curves.slot;
        // A file's window starts at its track bar; the active slot's curve one sample later.
        const qint64 index = s.live ? k : s.position + (curves.slot == m_activeSlot ? 1 : 0) + k;
        // Time counts from the start of the file, not of the window: position 100 and k = 5 give
        // index 106 in the active slot and 105 in the other.
        reading.seconds = double(index) * TraceViewSettings::SampleMs / 1000.0;
        for (int ch = 0; ch < TraceSample::ChannelCount; ++ch) {
            if (curves.visible[std::size_t(ch)])
                reading.values[std::size_t(ch)] =
                    TraceValueText::channelText(ch, samples.at(k).channel(ch));
        }
        cursor.readings.append(reading);
    }
    // The sample number is set only when at least one trace has a reading here.
    if (!cursor.readings.isEmpty())
        cursor.sample = k;
    return cursor;
}

// --- Export ---

QString OscilloscopeModel::exportSource() const {
    // The selected slot's file comes first, then the first slot that has one, then the last
    // recording.
    if (m_activeSlot != 0 && slot(m_activeSlot).hasFile())
        return slot(m_activeSlot).path;
    for (int n : {Slot1, Slot2}) {
        if (slot(n).hasFile())
            return slot(n).path;
    }
    // Stays empty until a block has been written; exportCsv() then returns false.
    return m_lastRecording;
}

bool OscilloscopeModel::exportCsv(const QString &csvPath) {
    const QString source = exportSource();
    if (csvPath.isEmpty() || source.isEmpty())
        return false;
    // Samples still in the record buffer belong in the table too.
    if (source == m_recordPath)
        flushRecording();
    // If that flush fails the recording ends, but source is a copy of the path, so what the file
    // already holds is still exported.
    TraceCsv csv;
    if (!csv.exportFile(source, csvPath, TraceViewSettings::SampleMs)) {
        if (m_message)
            m_message(PlainText, csv.errorString());
        return false;
    }
    return true;
}
