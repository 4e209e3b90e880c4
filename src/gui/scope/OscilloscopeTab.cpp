/*
 * Builds the oscilloscope tab and keeps its controls in step with the OscilloscopeModel owned by
 * the session. User input goes from a control's signal to a setter on the model; the model's
 * signals then bring showState and showValues to copy its state back into the controls. While
 * showState runs, m_showing is set, so that the value changes it causes are not sent back as user
 * input. Controls are laid out in design coordinates, collected in m_placed and scaled on each
 * resize. File choices and the question about an existing file are answered asynchronously, by
 * dialogs that report straight to the model.
 */
#include "scope/OscilloscopeTab.h"

#include "scope/Form_TG_Drive.h"
#include "scope/OscilloscopeModel.h"
#include "scope/TracePicture.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "session/ScopeChannel.h"
#include "settings/AccessibleNames.h"
#include "settings/Language.h"
#include "shell/DesignCaptions.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <climits>
#include <utility>

namespace {

const QString Filter = QStringLiteral("oscilloscope files (*.osc)");

// Indexed by channel number. The same text forms the object names of the check box, label and
// read-out, so a change here must also be made in the captions of the constructor and in the list
// of nameChannels.
constexpr std::array<const char *, TraceSample::ChannelCount> ChannelNames = {
    "RPM", "Gas", "Petrol", "TempAUX1", "PressInject", "Power", "Lambda"};

// One up-down with its read-out. The range and step count in the model's whole-number units;
// divisor and decimals only shape the displayed text.
struct ScaleControl {
    const char *name;
    int min, max, step;
    double divisor;
    int decimals;
};
// The order is tied to scaleField: entry i edits the field that scaleField returns for index i.
// With divisor 10 and one decimal, a Degree value of 255 is displayed as 25.5.
constexpr std::array<ScaleControl, 5> Scales = {{
    {"mls", TraceViewSettings::MlsMin, TraceViewSettings::MlsMax, 1, 1, 0},
    {"RPM", TraceViewSettings::RpmMin, TraceViewSettings::RpmMax, TraceViewSettings::RpmStep, 1, 0},
    {"Degree", TraceViewSettings::DegMin, TraceViewSettings::DegMax, TraceViewSettings::DegStep, 10,
     1},
    {"Bar", TraceViewSettings::BarMin, TraceViewSettings::BarMax, TraceViewSettings::BarStep, 100,
     2},
    {"Volt", TraceViewSettings::VoltMin, TraceViewSettings::VoltMax, TraceViewSettings::VoltStep,
     100, 2},
}};

// Being a template, it gives a writable reference for a copied view and a read-only one for the
// model's const view. The deduced return type must be the same in each case, so the five fields
// have to share one type. An index above 3 ends at maxVolt.
template <typename View> auto &scaleField(View &v, int index) {
    switch (index) {
    case 0:
        return v.maxMls;
    case 1:
        return v.maxRpm;
    case 2:
        return v.maxDeg;
    case 3:
        return v.maxBar;
    default:
        return v.maxVolt;
    }
}

// Pads the colour to six hex digits: 0x00FF00 becomes #00ff00. Without the padding the leading
// zeros would be lost and the style sheet would get another colour or none.
QString colourStyle(const char *what, quint32 rgb) {
    return QStringLiteral("%1: #%2;").arg(QLatin1String(what)).arg(rgb, 6, 16, QLatin1Char('0'));
}

} // namespace

// The order matters: the controls must exist before captions are applied, captions before
// nameChannels reads the label texts, and all widgets before the first showState.
OscilloscopeTab::OscilloscopeTab(KestroSession &session, QWidget *parent)
    : TabPage(session, QStringLiteral("TabSheet_Oscilloscope"), parent)
    , m_model(session.scope().model()) {
    // Created before the other children, so it lies beneath them; Qt stacks later siblings on top.
    m_picture = new TracePicture(m_model, this);
    // The lookup holds the session by reference, so the session must outlive the picture.
    m_picture->setTextLookup(
        [&session](const QString &key) { return session.language().text(key); });
    // The picture is not made through add(), so it has to be entered here by hand or applyScale
    // would leave it out.
    m_placed.append(
        {m_picture, QRect(0, 0, TraceScale::DesignSize.width(), m_model.scale().pictureHeight())});
    buildButtons();
    buildFiles();
    buildChannels();
    buildScales();
    DesignCaptions::apply(this, {
                                    {"Button_OSC_StartStop", "Start"},
                                    {"Button_OSC_Record", "Record"},
                                    {"Button_OSC_FromFile", "From file"},
                                    {"Button_OSC_Clear", "Clear All"},
                                    {"Button_OSC_Test_Drive", "Test drive"},
                                    {"Button_OSC_Export_CSV", "Export CSV"},
                                    {"Label_OSC_Record", "rec"},
                                    {"Label_OSC_File_Both", "Both traces"},
                                    {"CheckBox_OSC_View_Grid", "Grid"},
                                    {"Label_OSC_RPM", "RPM"},
                                    {"Label_OSC_Gas", "Gas"},
                                    {"Label_OSC_Petrol", "Petrol"},
                                    {"Label_OSC_TempAUX1", "Temp."},
                                    {"Label_OSC_PressInject", "Pressure"},
                                    {"Label_OSC_Power", "Power"},
                                    {"Label_OSC_Lambda", "Lambda"},
                                });
    nameChannels();
    // The up-downs are arrows, not text fields: letters stay hot keys on this tab.
    for (QSpinBox *upDown : findChildren<QSpinBox *>())
        upDown->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::ClickFocus);
    wireModel();
    showState();
    // The tab is not visible yet, so this only marks the values as pending; showEvent fills them
    // in.
    showValues();
    resize(DesignSize);
}

// Each channel's caption names its check box; its read-out is named after it too. Controls
// without a caption are named by a text of their own.
void OscilloscopeTab::nameChannels() {
    // Pairs of object name and language key. An up-down shares the key of the slider or read-out
    // it belongs to, since both stand for the same value.
    static constexpr std::pair<const char *, const char *> Spoken[] = {
        {"Image_OSC", "Image_OSC_Name"},
        {"Edit_OSC_FileName_1", "Edit_OSC_FileName_1_Name"},
        {"TrackBar_OSC_1", "TrackBar_OSC_1_Name"},
        {"UpDown_OSC_FromFile_1", "TrackBar_OSC_1_Name"},
        {"Edit_OSC_FileName_2", "Edit_OSC_FileName_2_Name"},
        {"TrackBar_OSC_2", "TrackBar_OSC_2_Name"},
        {"UpDown_OSC_FromFile_2", "TrackBar_OSC_2_Name"},
        {"Edit_OSC_Scale_mls", "OSC_Max_Mls_Hint"},
        {"UpDown_OSC_Scale_mls", "OSC_Max_Mls_Hint"},
        {"Edit_OSC_Scale_RPM", "OSC_Max_RPM_Hint"},
        {"UpDown_OSC_Scale_RPM", "OSC_Max_RPM_Hint"},
        {"Edit_OSC_Scale_Degree", "OSC_Max_Deg_Hint"},
        {"UpDown_OSC_Scale_Degree", "OSC_Max_Deg_Hint"},
        {"Edit_OSC_Scale_Bar", "OSC_Max_Bar_Hint"},
        {"UpDown_OSC_Scale_Bar", "OSC_Max_Bar_Hint"},
        {"Edit_OSC_Scale_Volt", "OSC_Max_Volt_Name"},
        {"UpDown_OSC_Scale_Volt", "OSC_Max_Volt_Name"},
        {"TrackBar_OSC_Step_Grid", "OSC_Step_Grid_Hint"},
        {"Edit_OSC_One_Pixel", "Edit_OSC_One_Pixel_Name"},
        {"TrackBar_OSC_Degree_Volt", "TrackBar_OSC_Degree_Volt_Name"},
    };
    for (const auto &[name, key] : Spoken) {
        // A name that matches no child is skipped silently, so renaming a control without changing
        // the table just loses its spoken name.
        if (auto *control = findChild<QWidget *>(QLatin1String(name)))
            control->setProperty(AccessibleNames::NameKeyProperty, QLatin1String(key));
    }
    // File_Both has a label and a check box but no read-out, which is why each of the three
    // lookups is tested on its own.
    for (const char *channel :
         {"RPM", "Gas", "Petrol", "TempAUX1", "PressInject", "Power", "Lambda", "File_Both"}) {
        const QString suffix = QLatin1String(channel);
        auto *label = findChild<QLabel *>(QStringLiteral("Label_OSC_") + suffix);
        auto *box = findChild<QCheckBox *>(QStringLiteral("CheckBox_OSC_") + suffix);
        auto *edit = findChild<QLineEdit *>(QStringLiteral("Edit_OSC_") + suffix);
        if (!label)
            continue;
        if (box)
            label->setBuddy(box);
        if (edit) {
            // Sets the name from the caption as it is now, and stores the label's object name as
            // the key for it.
            edit->setAccessibleName(AccessibleNames::spoken(label->text()));
            edit->setProperty(AccessibleNames::NameKeyProperty, label->objectName());
        }
    }
}

// The test drive window is created with the main window as its parent, not this tab, so the tab
// has to delete it itself. If it was never opened the pointer is null and the delete does nothing.
OscilloscopeTab::~OscilloscopeTab() {
    delete m_drive;
}

// Creates a child and records its design rectangle. The geometry is not set here: applyScale does
// that, so a control made without add() must be put into m_placed separately.
template <typename W> W *OscilloscopeTab::add(const char *name, const QRect &design) {
    auto *w = new W(this);
    w->setObjectName(QLatin1String(name));
    m_placed.append({w, design});
    return w;
}

QPushButton *OscilloscopeTab::addButton(const char *name, const QString &caption,
                                        const QRect &design, bool checkable) {
    auto *b = add<QPushButton>(name, design);
    b->setText(caption);
    b->setCheckable(checkable);
    return b;
}

// Makes a display-only field. It takes no focus, and its mouse presses go through eventFilter,
// which selects a file slot or gives the focus to the tab.
QLineEdit *OscilloscopeTab::addEdit(const char *name, const QRect &design) {
    auto *e = add<QLineEdit>(name, design);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->installEventFilter(this);
    return e;
}

// The captions are passed empty because the constructor applies them to the finished controls by
// object name.
void OscilloscopeTab::buildButtons() {
    Button_OSC_StartStop = addButton("Button_OSC_StartStop", {}, {0, 310, 80, 26}, true);
    Button_OSC_Record = addButton("Button_OSC_Record", {}, {84, 310, 80, 26}, true);
    Label_OSC_Record = add<QLabel>("Label_OSC_Record", {168, 314, 28, 18});
    Button_OSC_FromFile = addButton("Button_OSC_FromFile", {}, {200, 310, 80, 26});
    Button_OSC_Clear = addButton("Button_OSC_Clear", {}, {284, 310, 80, 26});
    Button_OSC_Test_Drive = addButton("Button_OSC_Test_Drive", {}, {368, 310, 90, 26});
    Button_OSC_Export_CSV = addButton("Button_OSC_Export_CSV", {}, {680, 310, 90, 26});

    // Uses clicked, not toggled: setChecked in showState emits toggled but not clicked, so
    // redrawing the button cannot start or stop anything.
    connect(Button_OSC_StartStop, &QPushButton::clicked, this, [this](bool on) {
        m_model.setStart(on);
        // A click has already flipped the button. Showing the state again sets it back to what the
        // model holds, in case the request was not taken up.
        showState();
        focusTab();
    });
    connect(Button_OSC_Record, &QPushButton::clicked, this, [this](bool on) {
        m_model.setRecord(on);
        // Same reason as for Start. Focus returns to the tab only when Record is released;
        // pressing it leaves the focus where it is.
        showState();
        if (!on)
            focusTab();
    });
    connect(Button_OSC_FromFile, &QPushButton::clicked, this, &OscilloscopeTab::showOpenDialog);
    connect(Button_OSC_Clear, &QPushButton::clicked, &m_model, &OscilloscopeModel::clearAll);
    connect(Button_OSC_Test_Drive, &QPushButton::clicked, this, &OscilloscopeTab::showTestDrive);
    connect(Button_OSC_Export_CSV, &QPushButton::clicked, this, &OscilloscopeTab::showExportDialog);
}

void OscilloscopeTab::buildFiles() {
    for (int i = 0; i < 2; ++i) {
        const int y = 342 + 26 * i;
        // The model numbers the file slots from 1 while the arrays here start at 0, so i = 1 is
        // slot 2, placed at y = 342 + 26 = 368.
        const int n = i + 1;
        Edit_OSC_FileName[i] =
            addEdit(i == 0 ? "Edit_OSC_FileName_1" : "Edit_OSC_FileName_2", {0, y, 140, 22});
        TrackBar_OSC[i] =
            add<QSlider>(i == 0 ? "TrackBar_OSC_1" : "TrackBar_OSC_2", {144, y, 300, 22});
        TrackBar_OSC[i]->setOrientation(Qt::Horizontal);
        UpDown_OSC_FromFile[i] = add<QSpinBox>(
            i == 0 ? "UpDown_OSC_FromFile_1" : "UpDown_OSC_FromFile_2", {448, y, 90, 22});
        // setRange and setValue in showState also emit valueChanged. Without the m_showing test, a
        // position clamped halfway through the refresh would be written into the model.
        connect(TrackBar_OSC[i], &QSlider::valueChanged, this, [this, n](int position) {
            if (!m_showing)
                m_model.setPosition(n, position);
        });
        connect(UpDown_OSC_FromFile[i], &QSpinBox::valueChanged, this, [this, n](int position) {
            if (!m_showing)
                m_model.setPosition(n, position);
        });
    }
    CheckBox_OSC_File_Both = add<QCheckBox>("CheckBox_OSC_File_Both", {548, 345, 18, 18});
    Label_OSC_File_Both = add<QLabel>("Label_OSC_File_Both", {568, 345, 100, 18});
    Label_OSC_File_Both->installEventFilter(this);
    connect(CheckBox_OSC_File_Both, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_showing)
            m_model.setBoth(on);
    });
}

void OscilloscopeTab::buildChannels() {
    // Columns are 100 design units apart: channel 6 starts at x = 602 and its 92 wide read-out
    // ends at 694.
    for (int ch = 0; ch < TraceSample::ChannelCount; ++ch) {
        const int x = 2 + 100 * ch;
        const QByteArray name = ChannelNames[std::size_t(ch)];
        // The joined name is a temporary that lives until the end of this statement; add() copies
        // it into a QString, so no pointer to it is kept.
        auto *box = add<QCheckBox>(("CheckBox_OSC_" + name).constData(), {x, 398, 18, 18});
        auto *label = add<QLabel>(("Label_OSC_" + name).constData(), {x + 18, 398, 78, 18});
        label->setStyleSheet(colourStyle("color", TraceScale::ChannelRgb[std::size_t(ch)]));
        label->installEventFilter(this);
        m_valueEdits[std::size_t(ch)] = addEdit(("Edit_OSC_" + name).constData(), {x, 418, 92, 22});
        m_channelBoxes[std::size_t(ch)] = box;
        m_channelLabels[std::size_t(ch)] = label;
        connect(box, &QCheckBox::toggled, this, [this, ch](bool on) {
            if (!m_showing)
                m_model.setChannelVisible(ch, on);
        });
    }
}

void OscilloscopeTab::buildScales() {
    for (std::size_t i = 0; i < Scales.size(); ++i) {
        const ScaleControl &c = Scales[i];
        // Columns are 110 design units apart. The last one starts at 442 and its up-down ends at
        // 442 + 58 + 44 = 544, just short of the grid check box at 560.
        const int x = 2 + 110 * int(i);
        const QByteArray name = c.name;
        m_scaleEdits[i] = addEdit(("Edit_OSC_Scale_" + name).constData(), {x, 444, 56, 22});
        auto *upDown =
            add<QSpinBox>(("UpDown_OSC_Scale_" + name).constData(), {x + 58, 444, 44, 22});
        upDown->setRange(c.min, c.max);
        upDown->setSingleStep(c.step);
        m_scaleUpDowns[i] = upDown;
        connect(upDown, &QSpinBox::valueChanged, this, [this, i](int value) {
            if (m_showing)
                return;
            // Takes a copy of the whole view, changes one field and hands it back, so the other
            // settings stay as they are and the model learns of the change through setView. The
            // grid box and both sliders below do the same.
            TraceViewSettings view = m_model.view();
            scaleField(view, int(i)) = value;
            m_model.setView(view);
        });
    }
    CheckBox_OSC_View_Grid = add<QCheckBox>("CheckBox_OSC_View_Grid", {560, 444, 70, 22});
    connect(CheckBox_OSC_View_Grid, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        TraceViewSettings view = m_model.view();
        view.grid = on;
        m_model.setView(view);
    });
    TrackBar_OSC_Step_Grid = add<QSlider>("TrackBar_OSC_Step_Grid", {470, 310, 150, 26});
    TrackBar_OSC_Step_Grid->setOrientation(Qt::Horizontal);
    TrackBar_OSC_Step_Grid->setRange(TraceViewSettings::StepGridMin,
                                     TraceViewSettings::StepGridMax);
    TrackBar_OSC_Step_Grid->setPageStep(1);
    Edit_OSC_One_Pixel = addEdit("Edit_OSC_One_Pixel", {624, 312, 50, 22});
    connect(TrackBar_OSC_Step_Grid, &QSlider::valueChanged, this, [this](int step) {
        if (m_showing)
            return;
        TraceViewSettings view = m_model.view();
        view.stepGrid = step;
        m_model.setView(view);
    });
    TrackBar_OSC_Degree_Volt = add<QSlider>("TrackBar_OSC_Degree_Volt", {750, 20, 20, 270});
    TrackBar_OSC_Degree_Volt->setOrientation(Qt::Vertical);
    // A vertical slider normally has its minimum at the bottom; inverted, the smallest position is
    // at the top.
    TrackBar_OSC_Degree_Volt->setInvertedAppearance(true);
    TrackBar_OSC_Degree_Volt->setPageStep(1);
    connect(TrackBar_OSC_Degree_Volt, &QSlider::valueChanged, this, [this](int position) {
        if (m_showing)
            return;
        TraceViewSettings view = m_model.view();
        // The slider counts from the top and the model from the other end. With 10 rows, position
        // 2 gives degreeVoltPos 8, and showView turns it back with 10 - 8 = 2. Both places must
        // use the same formula.
        view.degreeVoltPos = m_model.scale().rows() - position;
        m_model.setView(view);
    });
}

void OscilloscopeTab::wireModel() {
    // The main window enables its ECU controls (Start among them) on the same request; the tab
    // has the last word once that is done.
    connect(&session().ecu(), &EcuChannel::ecuControlsRequested, this, &OscilloscopeTab::showState,
            Qt::QueuedConnection);
    connect(&m_model, &OscilloscopeModel::stateChanged, this, &OscilloscopeTab::showState);
    connect(&m_model, &OscilloscopeModel::valuesChanged, this, &OscilloscopeTab::showValues);
    // The model opens no dialog here itself: it asks by signal, and the answer comes back later
    // through recordFileChosen or answerFileExists.
    connect(&m_model, &OscilloscopeModel::saveDialogRequested, this,
            &OscilloscopeTab::showSaveDialog);
    connect(&m_model, &OscilloscopeModel::fileExistsQuestion, this,
            &OscilloscopeTab::askFileExists);
}

// Copies the model's state into the controls; it can be called at any time and as often as needed.
// An early return added between the two assignments of m_showing would leave the flag set and make
// the guarded controls ignore the user.
void OscilloscopeTab::showState() {
    m_showing = true;
    const OscilloscopeModel &m = m_model;
    Button_OSC_StartStop->setChecked(m.startDown());
    Button_OSC_StartStop->setEnabled(m.startEnabled());
    const char *startKey = m.startDown() ? "Stop" : "Start";
    Button_OSC_StartStop->setProperty("textKey", QLatin1String(startKey));
    const QString startText = session().language().text(QString::fromLatin1(startKey));
    // When the language has no text for the key, the key itself serves as the English caption.
    Button_OSC_StartStop->setText(startText.isEmpty() ? QLatin1String(startKey) : startText);
    Button_OSC_Record->setChecked(m.recordDown());
    Button_OSC_Record->setEnabled(m.recordEnabled());
    Button_OSC_FromFile->setEnabled(m.fromFileEnabled());
    Button_OSC_Export_CSV->setEnabled(!m.exportSource().isEmpty());
    Label_OSC_Record->setVisible(m.recLabelVisible());
    Label_OSC_Record->setStyleSheet(colourStyle(
        "color", m.recColour() == OscilloscopeModel::RecColour::Lime ? 0x00FF00 : 0xFF0000));
    for (int i = 0; i < 2; ++i) {
        const int n = i + 1;
        const OscilloscopeModel::Slot &slot = m.slot(n);
        Edit_OSC_FileName[i]->setText(m.fileNameText(n));
        Edit_OSC_FileName[i]->setStyleSheet(colourStyle(
            "background-color",
            m.nameColour(n) == OscilloscopeModel::NameColour::Lime ? 0x00FF00 : 0xFFFFFF));
        // Sample counts are 64-bit but the sliders take an int. A count of 3000000000 is held at
        // INT_MAX, 2147483647, instead of wrapping to a negative range.
        const int count = int(std::min<qint64>(slot.sampleCount, INT_MAX));
        const int position = int(std::min<qint64>(slot.position, INT_MAX));
        // The range has to come before the value. With an old range of 0 to 100, a position of 500
        // set first would be cut to 100.
        TrackBar_OSC[i]->setRange(0, count);
        TrackBar_OSC[i]->setValue(position);
        TrackBar_OSC[i]->setEnabled(slot.hasFile());
        UpDown_OSC_FromFile[i]->setRange(0, count);
        UpDown_OSC_FromFile[i]->setValue(position);
        UpDown_OSC_FromFile[i]->setEnabled(slot.hasFile());
    }
    CheckBox_OSC_File_Both->setEnabled(m.bothEnabled());
    Label_OSC_File_Both->setEnabled(m.bothEnabled());
    CheckBox_OSC_File_Both->setChecked(m.both());
    const auto boxes = m.checkBoxes();
    for (std::size_t ch = 0; ch < boxes.size(); ++ch)
        m_channelBoxes[ch]->setChecked(boxes[ch]);
    // Must stay inside the m_showing section, because showView sets guarded controls and does not
    // raise the flag itself.
    showView();
    m_showing = false;
}

// Called only from showState, which has m_showing set. Called without it, each setValue would send
// a view back to the model in the middle of the refresh.
void OscilloscopeTab::showView() {
    const TraceViewSettings &view = m_model.view();
    for (std::size_t i = 0; i < Scales.size(); ++i) {
        const int value = scaleField(view, int(i));
        m_scaleUpDowns[i]->setValue(value);
        // The up-down keeps the raw number and the read-out shows the divided one: a Bar value of
        // 1250 appears as 12.50.
        m_scaleEdits[i]->setText(
            QString::number(value / Scales[i].divisor, 'f', Scales[i].decimals));
    }
    CheckBox_OSC_View_Grid->setChecked(view.grid);
    TrackBar_OSC_Step_Grid->setValue(view.stepGrid);
    Edit_OSC_One_Pixel->setText(QString::number(view.secondsPerDivision()));
    const int rows = m_model.scale().rows();
    // Range before value again, as the row count is read anew from the scale each time. Positions
    // 2 to rows - 1 stand for degreeVoltPos from rows - 2 down to 1.
    TrackBar_OSC_Degree_Volt->setRange(2, rows - 1);
    TrackBar_OSC_Degree_Volt->setValue(rows - view.degreeVoltPos);
}

void OscilloscopeTab::showValues() {
    // Every live reply brings new values; a tab out of sight takes them when it is shown.
    m_valuesPending = !isVisible();
    if (m_valuesPending)
        return;
    const auto &texts = m_model.valueTexts();
    for (std::size_t ch = 0; ch < texts.size(); ++ch) {
        // Only texts that differ are set, which spares the fields needless updates when a reply
        // repeats the old values.
        if (m_valueEdits[ch]->text() != texts[ch])
            m_valueEdits[ch]->setText(texts[ch]);
    }
}

// Asks for the recording file. The call returns at once; the choice reaches the model by signal,
// and the dialog deletes itself when closed.
void OscilloscopeTab::showSaveDialog(const QString &folder, const QString &name) {
    auto *d = new QFileDialog(this, QString(), folder, Filter);
    d->setObjectName(QStringLiteral("SaveDialog_OSC"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setOption(QFileDialog::DontUseNativeDialog);
    // The model asks about an existing file itself (new recording, append or cancel).
    d->setOption(QFileDialog::DontConfirmOverwrite);
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setFileMode(QFileDialog::AnyFile);
    d->setDefaultSuffix(QStringLiteral("osc"));
    if (!name.isEmpty())
        d->selectFile(name);
    connect(d, &QFileDialog::fileSelected, &m_model, &OscilloscopeModel::recordFileChosen);
    // Cancelling is reported as an empty file name, so the model gets an answer either way and is
    // not left waiting for one.
    connect(d, &QFileDialog::rejected, &m_model, [this] { m_model.recordFileChosen({}); });
    d->open();
}

// Offers the folder and base name of the source with a new suffix: run.2.osc becomes run.2.csv,
// since completeBaseName drops only the last suffix. Cancelling needs no report to the model.
void OscilloscopeTab::showExportDialog() {
    const QFileInfo source(m_model.exportSource());
    // With no source there is nothing to export. showState disables the button in that case too.
    if (source.filePath().isEmpty())
        return;
    auto *d = new QFileDialog(this, QStringLiteral("Export CSV"), source.path(),
                              QStringLiteral("CSV files (*.csv)"));
    d->setObjectName(QStringLiteral("SaveDialog_OSC_CSV"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setOption(QFileDialog::DontUseNativeDialog);
    // Unlike the recording dialog, this one keeps Qt's own question before an existing file is
    // overwritten.
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setFileMode(QFileDialog::AnyFile);
    d->setDefaultSuffix(QStringLiteral("csv"));
    d->selectFile(source.completeBaseName() + QStringLiteral(".csv"));
    connect(d, &QFileDialog::fileSelected, &m_model, &OscilloscopeModel::exportCsv);
    d->open();
}

// Starts in the folder and with the file name from the model's settings. Only an existing file can
// be accepted, and cancelling leaves the model untouched.
void OscilloscopeTab::showOpenDialog() {
    const auto files = m_model.fileSettings();
    auto *d = new QFileDialog(this, QString(), files.folder, Filter);
    d->setObjectName(QStringLiteral("OpenDialog_OSC"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(QFileDialog::AcceptOpen);
    d->setFileMode(QFileDialog::ExistingFile);
    d->setDefaultSuffix(QStringLiteral("osc"));
    if (!files.name.isEmpty())
        d->selectFile(files.name);
    connect(d, &QFileDialog::fileSelected, &m_model, &OscilloscopeModel::fileChosen);
    d->open();
}

void OscilloscopeTab::askFileExists(const QString &text) {
    auto *box = new QMessageBox(QMessageBox::Question, window()->windowTitle(), text,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("MessageBox_OSC_File_Exists"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Escape and closing the box count as Cancel, so neither can start a new file or append to the
    // old one.
    box->setEscapeButton(QMessageBox::Cancel);
    connect(box, &QMessageBox::finished, &m_model, [this, box](int) {
        // The result code is ignored and the clicked button is read instead. Yes means a new file
        // and No means append; anything else, including no button at all, ends as Cancel.
        const auto button = box->standardButton(box->clickedButton());
        m_model.answerFileExists(button == QMessageBox::Yes  ? OscilloscopeModel::Answer::NewFile
                                 : button == QMessageBox::No ? OscilloscopeModel::Answer::Append
                                                             : OscilloscopeModel::Answer::Cancel);
    });
    box->open();
}

// The window is created on first use and then kept, so its model and entries survive between
// openings.
void OscilloscopeTab::showTestDrive() {
    if (!m_drive)
        m_drive = new Form_TG_Drive(session(), window());
    m_drive->showCentred();
}

// Turns presses on labels and read-only fields into actions. Returning true swallows the press, so
// the widget itself does not see it; everything else goes on to the base class.
bool OscilloscopeTab::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::MouseButtonPress)
        return TabPage::eventFilter(watched, event);
    for (int i = 0; i < 2; ++i) {
        if (watched == Edit_OSC_FileName[i]) {
            m_model.selectSlot(i + 1);
            // During a recording the slot is still selected, but the focus is left where it is.
            if (!m_model.recordDown())
                focusTab();
            return true;
        }
    }
    if (watched == Label_OSC_File_Both) {
        if (CheckBox_OSC_File_Both->isEnabled())
            CheckBox_OSC_File_Both->click();
        return true;
    }
    for (std::size_t ch = 0; ch < m_channelLabels.size(); ++ch) {
        if (watched == m_channelLabels[ch]) {
            // click() acts like a press on the box itself, so the change takes the usual path
            // through the toggled handler to the model.
            m_channelBoxes[ch]->click();
            return true;
        }
    }
    // Catches the remaining read-outs. It has to come after the file name test, since those fields
    // are QLineEdits too and would otherwise never select their slot.
    if (qobject_cast<QLineEdit *>(watched)) {
        focusTab();
        return true;
    }
    return TabPage::eventFilter(watched, event);
}

// Buttons can take the focus when clicked; handing it back to the tab lets key presses reach the
// tab again.
void OscilloscopeTab::focusTab() {
    setFocus(Qt::OtherFocusReason);
}

// isVisible() is already true when this event arrives, so showValues gets past its check, fills in
// the held-back texts and clears the flag.
void OscilloscopeTab::showEvent(QShowEvent *event) {
    TabPage::showEvent(event);
    if (m_valuesPending)
        showValues();
}

void OscilloscopeTab::resizeEvent(QResizeEvent *) {
    applyScale();
}

// Always starts from the design rectangle, not from the current geometry, so rounding errors do
// not add up over many resizes. At 1.5 times the design width, a button at x = 84 and 80 wide goes
// to 126 and becomes 120 wide.
void OscilloscopeTab::applyScale() {
    const qreal sx = qreal(width()) / DesignSize.width();
    const qreal sy = qreal(height()) / DesignSize.height();
    for (const Placed &p : std::as_const(m_placed)) {
        const QRect &d = p.design;
        p.widget->setGeometry(qRound(d.x() * sx), qRound(d.y() * sy), qRound(d.width() * sx),
                              qRound(d.height() * sy));
    }
}
