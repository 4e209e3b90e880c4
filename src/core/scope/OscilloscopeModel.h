#pragma once

#include "scope/OscFileReader.h"
#include "scope/OscFileWriter.h"
#include "scope/Record_Buffer.h"
#include "scope/TraceCursor.h"
#include "scope/TraceScale.h"
#include "scope/TraceValueText.h"
#include "scope/TraceViewSettings.h"
#include "scope/Trace_Window.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

struct LiveData;

// The Oscilloscope tab's rules: the live trace, recording to .osc files, one or two files
// viewed side by side, the view settings. The tab shows this state and forwards the user's
// actions; dialogs are asked for by signal and answered through the plain methods.
class OscilloscopeModel : public QObject {
    Q_OBJECT
public:
    static constexpr int RecLabelMs = 2000;    // Timer_OSC_Record
    static constexpr int Slot1 = 1, Slot2 = 2; // slots are numbered 1 and 2

    enum class Answer { NewFile, Append, Cancel };
    enum class NameColour { White, Lime };
    enum class RecColour { Red, Lime };
    enum class Pen { Solid, DashDot };

    struct Slot {
        bool present = false;
        bool live = false; // slot 1 holds the live trace, not a file
        QString path;
        qint64 sampleCount = 0;
        qint64 position = 0;
        bool hasFile() const { return present && !live; }
    };
    struct Curves {
        int slot; // 1 or 2
        std::array<bool, TraceSample::ChannelCount> visible;
        Pen pen;
    };

    explicit OscilloscopeModel(QObject *parent = nullptr);

    // --- Surroundings ---
    // Texts by key, the remembered folder and name of the files and where they go, and the
    // message window.
    using TextFn = std::function<QString(const QString &key)>;
    using MessageFn = std::function<void(int type, const QString &textOrKey)>;
    struct FileSettings {
        QString folder;
        QString name;
    };
    void setTexts(TextFn texts) { m_texts = std::move(texts); }
    void setMessages(MessageFn messages) { m_message = std::move(messages); }
    // Called with the folder and name of every chosen file, to be stored in the settings.
    void setFileChosenHook(std::function<void(const FileSettings &)> hook) {
        m_fileChosen = std::move(hook);
    }
    void setFileSettings(const FileSettings &files) { m_files = files; }
    FileSettings fileSettings() const { return m_files; }

    // --- View settings ---
    const TraceViewSettings &view() const { return m_view; }
    // Slot 1's flags are the view's; slot 2's are kept here.
    void setView(const TraceViewSettings &view);
    // Start-up and the settings' Default button: the view from the settings; at start-up
    // slot 2's flags are copied from slot 1's as well.
    void applyView(const TraceViewSettings &view, bool copySlotView);
    const TraceScale &scale() const { return m_scale; }
    void setPictureSize(QSize picture);

    // --- Buttons ---
    bool startDown() const { return m_startDown; }
    bool recordDown() const { return m_recordDown; }
    bool startEnabled() const { return m_startEnabled && m_ecuControls; }
    bool recordEnabled() const { return m_recordEnabled; }
    bool fromFileEnabled() const { return !m_startDown; }
    // A recorded trace is shown: Start stays disabled until Clear All.
    bool fileShown() const { return !m_startEnabled; }
    void setStart(bool down);
    void setRecord(bool down);
    // Start needs a connected ECU; losing it puts a running Start up (the recording is kept).
    void setEcuControls(bool on);
    void clearAll();

    // Record: the save dialog's choice (empty = cancelled), then the answer to "file exists".
    void recordFileChosen(const QString &path);
    void answerFileExists(Answer answer);
    bool recording() const { return m_startDown && m_recordDown && !m_recordPath.isEmpty(); }
    QString recordPath() const { return m_recordPath; }
    int bufferedSamples() const { return m_buffer.count(); }
    // Writes the samples still in the buffer (program exit).
    void flushRecording();

    // From file: the open dialog's choice (empty = cancelled).
    void fileChosen(const QString &path);

    // --- Slots ---
    const Slot &slot(int n) const { return m_slots[std::size_t(n - 1)]; }
    int activeSlot() const { return m_activeSlot; }
    QString fileNameText(int n) const { return m_nameText[std::size_t(n - 1)]; }
    NameColour nameColour(int n) const;
    // Edit_OSC_FileName_1 / _2 clicked.
    void selectSlot(int n);
    // A track bar moved (0 .. sampleCount).
    void setPosition(int n, qint64 position);
    void stepPosition(int n, int delta) { setPosition(n, slot(n).position + delta); }
    bool bothEnabled() const { return slot(Slot1).hasFile() && slot(Slot2).hasFile(); }
    bool both() const { return m_both && bothEnabled(); }
    void setBoth(bool on);

    // The channel check boxes show the active slot's flags.
    std::array<bool, TraceSample::ChannelCount> checkBoxes() const;
    void setChannelVisible(int channel, bool visible);

    // --- Picture and values ---
    const Trace_Window &window() const { return m_window; }
    QList<Curves> curves() const;
    const TraceValueText::Texts &valueTexts() const { return m_values; }
    bool recLabelVisible() const { return m_recVisible; }
    RecColour recColour() const { return m_recColour; }

    // The mouse over the picture: x in design pixels from the plot's left edge; nothing when
    // it left. The reading follows the window as it moves or scrolls.
    void setCursorX(std::optional<double> plotX);
    std::optional<double> cursorX() const { return m_cursorX; }
    TraceCursor cursor() const;
    TraceCursor cursorAt(double plotX) const;

    // --- Export ---
    // The loaded file of the active slot (or of the only one), else the last recording.
    QString exportSource() const;
    // "Export CSV": the save dialog's choice (empty = cancelled); a message on failure.
    bool exportCsv(const QString &csvPath);

    // Every decoded live data reply: the live trace, the record file and the value edits.
    void onLiveData(const LiveData &data, bool aux1Ok);
    // Timer_OSC_Record ran out.
    void onRecTimer();

signals:
    // Buttons, names, colours, slots: the controls follow.
    void stateChanged();
    // The curves changed: the plot is drawn again.
    void windowChanged();
    // The full scales, bands or grid step changed: the frame is drawn again.
    void viewChanged();
    // The user changed a view setting or slot 1's flags: the settings keep them.
    void viewEdited();
    void valuesChanged();
    void cursorChanged();
    void saveDialogRequested(const QString &folder, const QString &name);
    void fileExistsQuestion(const QString &text);

private:
    void clearAllKeepingName(bool keepName1);
    void startLive();
    bool writeBlock();
    void stopRecordingFor(const QString &message, int type);
    void rememberFile(const QString &path);
    void readWindow();
    void clearValues();
    QString text(const QString &key) const;

    TraceViewSettings m_view;
    QSize m_picture = TraceScale::DesignSize;
    TraceScale m_scale{m_view};
    std::array<bool, TraceSample::ChannelCount> m_slotView{};
    std::array<Slot, 2> m_slots;
    std::array<QString, 2> m_nameText;
    int m_activeSlot = 0; // 0 none, 1 or 2
    bool m_both = false;
    bool m_startDown = false;
    bool m_recordDown = false;
    bool m_startEnabled = true;
    bool m_ecuControls = true;
    bool m_recordEnabled = true;
    QString m_recordPath;
    QString m_pendingPath; // waiting for the answer to "file exists"
    OscFileWriter::Mode m_recordMode = OscFileWriter::Mode::Replace;
    Record_Buffer m_buffer;
    bool m_recVisible = false;
    RecColour m_recColour = RecColour::Red;
    QTimer Timer_OSC_Record;
    Trace_Window m_window;
    TraceValueText::Texts m_values;
    std::optional<double> m_cursorX;
    QString m_lastRecording; // the file of the last recording, for Export CSV
    FileSettings m_files;
    TextFn m_texts;
    MessageFn m_message;
    std::function<void(const FileSettings &)> m_fileChosen;
};
