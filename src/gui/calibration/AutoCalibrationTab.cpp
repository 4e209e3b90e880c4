/*
 * Shows an automatic calibration run and edits its script and step timing. Widgets are created in
 * build(), connected in wire() and filled by the show methods, which also serve as slots for the
 * run, the channel and the live data. User input goes to the settings or to m_editor, a draft
 * whose text is stored only when it has no problem and the chosen type is Another. showSettings()
 * is the central refresh: it derives texts, visibility and enabled state from settings, draft and
 * run, while m_updating keeps the step values it loads from being written back.
 */
#include "AutoCalibrationTab.h"
#include "settings/AccessibleNames.h"

#include "autocal/ACB_SCR_Class.h"
#include "autocal/AcbRunPicture.h"
#include "autocal/AcbSettings.h"
#include "autocal/InjectOnScript.h"
#include "dashboard/Dashboard.h"
#include "dashboard/LambdaPicture.h"
#include "link/LiveData.h"
#include "session/AutoCalibrationChannel.h"
#include "session/DashboardChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/Language.h"
#include "settings/Settings_Class.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The new button has no caption: showSettings() sets the texts, so a button added with this helper
// needs a line there too.
QPushButton *button(QWidget *parent, const QString &name, bool checkable = false) {
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setCheckable(checkable);
    return b;
}

QLabel *panel(QWidget *parent, const QString &name) {
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(60);
    return l;
}

// Dividing by 1000.0 keeps the fraction: 4567 us becomes "4.57".
QString ms2(qint64 us) {
    return QString::number(us / 1000.0, 'f', 2);
}

} // namespace

// build() must come before wire(), which connects the widgets it creates. The draft then gets its
// cylinder count and text, because showSettings() reads both. The show calls fill the tab without
// waiting for a first signal.
AutoCalibrationTab::AutoCalibrationTab(KestroSession &session, QWidget *parent)
    : TabPage(session, QStringLiteral("TabSheet_AutoCalibration"), parent)
    , m_channel(session.autoCalibration()) {
    build();
    wire();
    m_editor.setCylinders(m_channel.settings().cylinders());
    m_editor.setText(m_channel.settings().script());
    showSettings();
    showPrompt();
    showProgress();
    showRunning(false);
    showAvailable(m_channel.available());
}

// A key is looked up in the language tables, then in the fallback list. If neither has it, the key
// itself is returned, so a missing text shows up as its key and not as a blank control.
QString AutoCalibrationTab::text(const QString &key) const {
    // Texts the language tables do not carry yet keep an English caption.
    static const QHash<QString, QString> fallback{
        {QStringLiteral("ACB_SCR_Default"), QStringLiteral("Default")},
        {QStringLiteral("ACB_SCR_ANOTHER"), QStringLiteral("Another")},
        {QStringLiteral("Button_ACB_Script"), QStringLiteral("Script")},
        {QStringLiteral("Button_ACB_Save"), QStringLiteral("Save")},
        {QStringLiteral("Button_ACB_Load"), QStringLiteral("Load")},
        {QStringLiteral("ACB_Prompt_Petrol_Pause"), QStringLiteral("Petrol: settling.")},
        {QStringLiteral("ACB_Prompt_Petrol_Sample"), QStringLiteral("Petrol: measuring.")},
        {QStringLiteral("ACB_Prompt_Gas_Pause"), QStringLiteral("Gas: settling.")},
        {QStringLiteral("ACB_Prompt_Gas_Sample"), QStringLiteral("Gas: measuring.")},
    };
    const QString shown = session().language().text(key);
    return shown.isEmpty() ? fallback.value(key, key) : shown;
}

void AutoCalibrationTab::build() {
    auto *outer = new QVBoxLayout(this);
    m_monoPanel = new QLabel(this);
    m_monoPanel->setObjectName(QStringLiteral("Panel_ACB"));
    m_monoPanel->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_monoPanel);
    // One container holds the whole procedure, so that showAvailable() can hide it as a unit and
    // show the message panel instead.
    m_procedure = new QWidget(this);
    outer->addWidget(m_procedure, 1);
    auto *grid = new QGridLayout(m_procedure);

    // Left: start, script choice, options, steps.
    auto *left = new QVBoxLayout;
    m_startStop = button(m_procedure, QStringLiteral("Button_ACB_StartStop"), true);
    m_startStop->setMinimumHeight(40);
    left->addWidget(m_startStop);
    m_script = button(m_procedure, QStringLiteral("Button_ACB_Script"), true);
    left->addWidget(m_script);
    m_type = new QComboBox(m_procedure);
    m_type->setObjectName(QStringLiteral("ComboBox_ACB_Script"));
    // The script choice belongs to the Script button above it.
    m_type->setProperty(AccessibleNames::NameKeyProperty, QStringLiteral("Button_ACB_Script"));
    left->addWidget(m_type);
    m_defaultClb = new QCheckBox(m_procedure);
    m_defaultClb->setObjectName(QStringLiteral("CheckBox_ACB_Default_CLB"));
    m_animate = new QCheckBox(m_procedure);
    m_animate->setObjectName(QStringLiteral("CheckBox_ACB_Animate"));
    left->addWidget(m_defaultClb);
    left->addWidget(m_animate);
    auto *steps = new QGridLayout;
    // Names and labels count from 1, the arrays from 0: index 0 is Button_ACB_SCR_Step1. All six
    // buttons exist from the start, and showSettings() hides those for which the script has no
    // step.
    for (int i = 0; i < 6; ++i) {
        m_stepButtons[i] =
            button(m_procedure, QStringLiteral("Button_ACB_SCR_Step%1").arg(i + 1), true);
        m_stepLabels[i] = new QLabel(QString::number(i + 1), m_procedure);
        m_stepLabels[i]->setObjectName(QStringLiteral("Label_ACB_SCR_Step%1").arg(i + 1));
        steps->addWidget(m_stepLabels[i], i, 0);
        steps->addWidget(m_stepButtons[i], i, 1);
    }
    left->addLayout(steps);
    const auto spin = [this](const QString &name, int min, int max, int step) {
        auto *s = new QSpinBox(m_procedure);
        s->setObjectName(name);
        s->setRange(min, max);
        s->setSingleStep(step);
        return s;
    };
    m_pause =
        spin(QStringLiteral("UpDown_ACB_Pause"), AcbSettings::PauseMinS, AcbSettings::PauseMaxS, 1);
    m_stabil = spin(QStringLiteral("UpDown_ACB_Stabil_Time"), AcbSettings::StabilMinS,
                    AcbSettings::StabilMaxS, 1);
    m_compar = spin(QStringLiteral("UpDown_ACB_Compar_Range"), AcbSettings::ComparMinUs,
                    AcbSettings::ComparMaxUs, AcbSettings::ComparStepUs);
    auto *timing = new QGridLayout;
    // Captions bound to their spin boxes name them for screen readers.
    const auto caption = [this](const char *key, QSpinBox *buddy) {
        // The text is read once, here; showSettings() does not set these captions again as it does
        // for the buttons.
        auto *label = new QLabel(text(QLatin1String(key)), m_procedure);
        label->setBuddy(buddy);
        return label;
    };
    timing->addWidget(caption("Label_ACB_Pause", m_pause), 0, 0);
    timing->addWidget(m_pause, 0, 1);
    timing->addWidget(new QLabel(QStringLiteral("s"), m_procedure), 0, 2);
    timing->addWidget(caption("Label_ACB_StabilizationTime", m_stabil), 1, 0);
    timing->addWidget(m_stabil, 1, 1);
    timing->addWidget(new QLabel(QStringLiteral("s"), m_procedure), 1, 2);
    timing->addWidget(caption("Label_ACB_CompareRange", m_compar), 2, 0);
    timing->addWidget(m_compar, 2, 1);
    timing->addWidget(new QLabel(QStringLiteral("\u00B5s"), m_procedure), 2, 2);
    left->addLayout(timing);
    auto *files = new QHBoxLayout;
    m_save = button(m_procedure, QStringLiteral("Button_ACB_Save"));
    m_load = button(m_procedure, QStringLiteral("Button_ACB_Load"));
    files->addWidget(m_save);
    files->addWidget(m_load);
    left->addLayout(files);
    left->addStretch();
    grid->addLayout(left, 0, 0, 3, 1);

    // Right: information or editor, live panels, prompt, progress, picture.
    m_infoPanel = new QFrame(m_procedure);
    m_infoPanel->setObjectName(QStringLiteral("Panel_ACB_Penel"));
    m_infoPanel->setFrameShape(QFrame::StyledPanel);
    m_info = new QLabel(m_infoPanel);
    m_info->setObjectName(QStringLiteral("Label_ACB_Info"));
    (new QVBoxLayout(m_infoPanel))->addWidget(m_info);
    m_editorPanel = new QFrame(m_procedure);
    m_editorPanel->setObjectName(QStringLiteral("Panel_ACB_Script"));
    m_editorPanel->setFrameShape(QFrame::StyledPanel);
    buildEditor(m_editorPanel);
    // Both panels share cell (0, 1). This works because the state of the Script button shows one
    // and hides the other.
    grid->addWidget(m_infoPanel, 0, 1);
    grid->addWidget(m_editorPanel, 0, 1);

    auto *live = new QHBoxLayout;
    m_rpm = panel(m_procedure, QStringLiteral("Panel_ACB_RPM"));
    m_gas = panel(m_procedure, QStringLiteral("Panel_ACB_Gas"));
    m_lambda = panel(m_procedure, QStringLiteral("Panel_ACB_Lambda"));
    m_petPet = panel(m_procedure, QStringLiteral("Panel_ACB_Pet_Pet"));
    m_petGas = panel(m_procedure, QStringLiteral("Panel_ACB_Pet_Gas"));
    for (QLabel *l : {m_rpm, m_gas, m_lambda, m_petPet, m_petGas})
        live->addWidget(l);
    auto *right = new QVBoxLayout;
    right->addLayout(live);
    // m_lambda must exist by now: the picture takes it as its value label, and both are shown or
    // hidden together.
    buildLambdaPicture(right);
    m_prompt = new QLabel(m_procedure);
    m_prompt->setObjectName(QStringLiteral("Label_ACB_Prompt"));
    m_prompt->setAlignment(Qt::AlignCenter);
    m_prompt->setWordWrap(true);
    // Without this the label paints no background of its own, and the colour set by showPrompt()
    // would not be seen.
    m_prompt->setAutoFillBackground(true);
    m_prompt->setMinimumHeight(36);
    right->addWidget(m_prompt);
    auto *progress = new QHBoxLayout;
    m_gauge = new QProgressBar(m_procedure);
    m_gauge->setObjectName(QStringLiteral("Gauge_ACB_Process"));
    m_gauge->setTextVisible(false);
    m_process = new QLabel(m_procedure);
    m_process->setObjectName(QStringLiteral("Label_ACB_Process"));
    progress->addWidget(m_gauge, 1);
    progress->addWidget(m_process);
    right->addLayout(progress);
    m_picture = new AcbRunPicture(m_channel.run(), m_procedure);
    right->addWidget(m_picture, 1);
    // The left column spans rows 0 to 2, so this one takes rows 1 and 2 beside it, under the cell
    // of the information and editor panels.
    grid->addLayout(right, 1, 1, 2, 1);
    grid->setColumnStretch(1, 1);
}

// The lambda history on aqua, shown with the lambda value only while the sensor is used.
void AutoCalibrationTab::buildLambdaPicture(QBoxLayout *layout) {
    Dashboard &dashboard = session().dashboard().dashboard();
    m_lambdaPicture = new LambdaPicture(m_procedure);
    m_lambdaPicture->setObjectName(QStringLiteral("Image_ACB_Lambda"));
    m_lambdaPicture->setBackground(QColor(0, 255, 255));
    m_lambdaPicture->setHistory(&dashboard.lambda(Dashboard::AutoCalibrationLambda));
    m_lambdaPicture->setMinimumHeight(LambdaPictureHeight);
    m_lambdaPicture->setProperty(AccessibleNames::NameKeyProperty, QStringLiteral("Lambda"));
    m_lambdaPicture->setCaptionAndValue(nullptr, m_lambda);
    layout->addWidget(m_lambdaPicture);
    connect(&dashboard, &Dashboard::lambdaChanged, m_lambdaPicture, qOverload<>(&QWidget::update));
    const auto show = [this](bool on) {
        m_lambda->setVisible(on);
        m_lambdaPicture->setVisible(on);
    };
    connect(&session().dashboard(), &DashboardChannel::lambdaOnChanged, this, show);
    // The signal reports later changes, so the first state has to be applied by hand.
    show(dashboard.lambdaOn());
}

void AutoCalibrationTab::buildEditor(QFrame *frame) {
    auto *layout = new QGridLayout(frame);
    m_scriptText = new QLabel(frame);
    m_scriptText->setObjectName(QStringLiteral("Label_ACB_SCR"));
    m_scriptEdit = new QLineEdit(frame);
    m_scriptEdit->setObjectName(QStringLiteral("Edit_ACB_SCR_Text"));
    m_scriptError = new QLabel(frame);
    m_scriptError->setObjectName(QStringLiteral("Label_ACB_SCR_Error"));
    m_scriptError->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0)"));
    m_injector = new QSpinBox(frame);
    m_injector->setObjectName(QStringLiteral("UpDown_ACB_SCR_Inject"));
    // The upper limit is a starting value; showSettings() sets it to the draft's cylinder count.
    m_injector->setRange(1, 8);
    m_addSymbol = button(frame, QStringLiteral("Button_ACB_SCR_Add_Symbol"));
    m_addPlus = button(frame, QStringLiteral("Button_ACB_SCR_Add_plius"));
    m_clearSymbol = button(frame, QStringLiteral("Button_ACB_SCR_Clear_Symbol"));
    m_clearAll = button(frame, QStringLiteral("Button_ACB_SCR_Clear_All"));
    m_default = button(frame, QStringLiteral("Button_ACB_SCR_Default"));
    layout->addWidget(m_scriptText, 0, 0, 1, 3);
    layout->addWidget(m_scriptEdit, 1, 0, 1, 3);
    layout->addWidget(m_scriptError, 2, 0, 1, 3);
    layout->addWidget(m_injector, 3, 0);
    layout->addWidget(m_addSymbol, 3, 1);
    layout->addWidget(m_addPlus, 3, 2);
    layout->addWidget(m_clearSymbol, 4, 1);
    layout->addWidget(m_clearAll, 4, 2);
    layout->addWidget(m_default, 4, 0);
}

void AutoCalibrationTab::wire() {
    AutoCalibration &run = m_channel.run();
    AcbSettings &settings = m_channel.settings();
    connect(m_startStop, &QPushButton::clicked, this, &AutoCalibrationTab::onStartStop);
    connect(m_script, &QPushButton::toggled, this, &AutoCalibrationTab::onScriptToggled);
    // activated and clicked are not emitted by setCurrentIndex() or setChecked(), so
    // showSettings() can refresh the type box and the check boxes without running these handlers.
    connect(m_type, &QComboBox::activated, this, &AutoCalibrationTab::onTypeChosen);
    connect(m_defaultClb, &QCheckBox::clicked, &settings, &AcbSettings::setDefaultMap);
    connect(m_animate, &QCheckBox::clicked, &settings, &AcbSettings::setAnimate);
    // A click on the step already chosen releases its button and passes 0, which clears the
    // choice.
    for (int i = 0; i < 6; ++i)
        connect(m_stepButtons[i], &QPushButton::clicked, this,
                [this, i](bool down) { onStepChosen(down ? i + 1 : 0); });
    // Unlike clicked, valueChanged also fires for setValue() in code, which is why
    // onStepValueChanged() has to check m_updating.
    for (QSpinBox *s : {m_pause, m_stabil, m_compar})
        connect(s, &QSpinBox::valueChanged, this, &AutoCalibrationTab::onStepValueChanged);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_channel.settings().save())
            m_scriptError->setText(m_channel.settings().problem());
    });
    connect(m_load, &QPushButton::clicked, this, [this] {
        if (!m_channel.settings().load())
            m_scriptError->setText(m_channel.settings().problem());
        m_editor.setText(m_channel.settings().script());
        editorChanged();
    });
    connect(&settings, &AcbSettings::changed, this, &AutoCalibrationTab::showSettings);

    // The editor: every change is checked; a refused text is kept out with its reason shown.
    const auto edit = [this](auto change) {
        return [this, change] {
            change();
            editorChanged();
        };
    };
    connect(m_addSymbol, &QPushButton::clicked, this, edit([this] { m_editor.addSymbol(); }));
    connect(m_addPlus, &QPushButton::clicked, this, edit([this] { m_editor.addPlus(); }));
    connect(m_clearSymbol, &QPushButton::clicked, this, edit([this] { m_editor.clearSymbol(); }));
    connect(m_clearAll, &QPushButton::clicked, this, edit([this] { m_editor.clearAll(); }));
    connect(m_default, &QPushButton::clicked, this, edit([this] { m_editor.setDefault(); }));
    connect(m_injector, &QSpinBox::valueChanged, this, [this](int k) {
        m_editor.setInjector(k);
        editorChanged();
    });
    // editingFinished comes on Return and on loss of focus, even when nothing was typed. An equal
    // text is skipped, so merely leaving the field does not set the draft again.
    connect(m_scriptEdit, &QLineEdit::editingFinished, this, [this] {
        if (m_scriptEdit->text() == m_editor.text())
            return;
        m_editor.setText(m_scriptEdit->text());
        editorChanged();
    });

    connect(&run, &AutoCalibration::promptChanged, this, &AutoCalibrationTab::showPrompt);
    connect(&run, &AutoCalibration::progressChanged, this, &AutoCalibrationTab::showProgress);
    connect(&run, &AutoCalibration::averagesChanged, this, &AutoCalibrationTab::showAverages);
    connect(&run, &AutoCalibration::runningChanged, this, &AutoCalibrationTab::showRunning);
    // The button follows the start state reported by the run, whatever changed it. setChecked()
    // emits no clicked, so this does not lead back into onStartStop().
    connect(&run, &AutoCalibration::startDownChanged, this, [this](bool down) {
        m_startStop->setChecked(down);
        m_startStop->setText(text(down ? QStringLiteral("Stop") : QStringLiteral("Start")));
    });
    connect(&m_channel, &AutoCalibrationChannel::availableChanged, this,
            &AutoCalibrationTab::showAvailable);
    connect(&session().ecu().connection().liveData(), &LiveDataDecoder::decoded, this,
            &AutoCalibrationTab::showLive);
}

void AutoCalibrationTab::onStartStop(bool down) {
    // The click has already put the button down when this runs, so a refused start must release it
    // again.
    if (down && !m_channel.startStop(true)) {
        m_startStop->setChecked(false);
        return;
    }
    if (!down)
        m_channel.startStop(false);
}

// Start is locked while the editor is open. On closing, a draft without a problem is stored if the
// type is Another; in other cases the settings keep the script they have.
void AutoCalibrationTab::onScriptToggled(bool down) {
    m_channel.setScriptEditorOpen(down);
    m_editorPanel->setVisible(down);
    m_infoPanel->setVisible(!down);
    m_startStop->setEnabled(!down);
    if (!down && m_channel.settings().isAnother() && m_editor.problem().isEmpty())
        m_channel.settings().setScript(m_editor.stored());
    showSettings();
}

void AutoCalibrationTab::onTypeChosen(int index) {
    // The choice goes by position because the shown names may be translated. showSettings() lists
    // the built-in names in this same order and appends Another: with 3 built-in names, index 2 is
    // the third of them and index 3 is Another.
    const QString name = index < ACB_SCR_Class::builtIn().names().size()
                             ? ACB_SCR_Class::builtIn().names().at(index)
                             : ACB_SCR_Class::another();
    m_channel.settings().selectType(name);
    m_editor.setText(m_channel.settings().script());
    editorChanged();
}

// step counts from 1 and 0 means none. The buttons have no group to make them exclusive, so the
// loop does it: step 3 leaves index 2 down and releases the others.
void AutoCalibrationTab::onStepChosen(int step) {
    m_selectedStep = step;
    for (int i = 0; i < 6; ++i)
        m_stepButtons[i]->setChecked(i + 1 == step);
    showSettings();
}

void AutoCalibrationTab::onStepValueChanged() {
    // showSettings() loads a step box by box. Without the m_updating check, the first setValue()
    // would store the new step's pause together with the two values still shown for the previous
    // step.
    if (m_updating || m_selectedStep == 0)
        return;
    // All three values go out together, as the boxes show them: pause and stabilization in
    // seconds, the compare range in microseconds.
    m_channel.settings().setStep(m_selectedStep, m_pause->value(), m_stabil->value(),
                                 m_compar->value());
}

void AutoCalibrationTab::editorChanged() {
    // An empty problem() also clears an earlier message. A draft with a problem stays in the
    // editor to be corrected, while the settings keep their script. The direct call of
    // showSettings() is needed because in that case nothing is stored that could trigger a
    // refresh.
    m_scriptError->setText(m_editor.problem());
    if (m_channel.settings().isAnother() && m_editor.problem().isEmpty())
        m_channel.settings().setScript(m_editor.stored());
    showSettings();
}

// Safe to call at any moment after build(): it reads the state afresh and depends on no earlier
// refresh. The order inside matters, since later lines use the type box and the step values set
// before them.
void AutoCalibrationTab::showSettings() {
    m_updating = true;
    const AcbSettings &settings = m_channel.settings();
    const Settings_Class &s = session().settings();
    const bool another = settings.isAnother();
    const bool running = m_channel.run().running();

    // Rebuilding the list loses the current item, so the index is set again afterwards. A type
    // that is not among the built-in names gives -1, which leaves nothing selected.
    m_type->clear();
    for (const QString &name : ACB_SCR_Class::builtIn().names())
        m_type->addItem(
            name == ACB_SCR_Class::defaultName() ? text(QStringLiteral("ACB_SCR_Default")) : name);
    m_type->addItem(text(QStringLiteral("ACB_SCR_ANOTHER")));
    m_type->setCurrentIndex(another
                                ? m_type->count() - 1
                                : int(ACB_SCR_Class::builtIn().names().indexOf(settings.type())));
    m_defaultClb->setChecked(s.ACB_Default_CLB);
    m_animate->setChecked(s.ACB_Animate);

    // A new cylinder count replaces the draft with the stored script, including edits not stored
    // yet. The count goes in before the text, as in the constructor.
    if (m_editor.cylinders() != settings.cylinders()) {
        m_editor.setCylinders(settings.cylinders());
        m_editor.setText(settings.script());
    }
    // While the editor is open the steps follow the draft, otherwise the stored script. With three
    // captions, indexes 0 to 2 are shown and 3 to 5 hidden; the number labels of the hidden ones
    // stay in place, disabled.
    const QStringList captions =
        InjectOnScript::steps(m_script->isChecked() ? m_editor.text() : settings.script());
    for (int i = 0; i < 6; ++i) {
        const bool shown = i < captions.size();
        m_stepButtons[i]->setVisible(shown);
        m_stepButtons[i]->setText(shown ? captions.at(i) : QString());
        m_stepButtons[i]->setEnabled(shown && another && !running);
        m_stepLabels[i]->setEnabled(shown);
    }
    // A built-in script or a running calibration locks the boxes, but the values of a chosen step
    // are still displayed.
    const bool stepEditable = another && m_selectedStep > 0 && !running;
    if (m_selectedStep > 0) {
        // m_selectedStep counts from 1, so the test above keeps the index from becoming -1. Times
        // are cut to whole seconds: 5500 ms shows as 5.
        const Settings_Class::AcbStep &step = s.ACB_Steps[m_selectedStep - 1];
        m_pause->setValue(step.pauseMs / 1000);
        m_stabil->setValue(step.stabilMs / 1000);
        m_compar->setValue(step.compar);
    }
    for (QSpinBox *b : {m_pause, m_stabil, m_compar})
        b->setEnabled(stepEditable);

    m_scriptText->setText(m_editor.text());
    // setText() moves the cursor to the end and clears the undo history, so an equal text is left
    // untouched.
    if (m_scriptEdit->text() != m_editor.text())
        m_scriptEdit->setText(m_editor.text());
    // Lowering the maximum can clamp the value, for example from 6 to 4. That emits valueChanged,
    // which updates the draft and runs this method again, nested, and the nested pass clears
    // m_updating. The step boxes must therefore be loaded before this line, or their setValue()
    // calls would be taken for user input.
    m_injector->setMaximum(m_editor.cylinders());
    const bool editable = another && !running;
    m_scriptEdit->setEnabled(editable);
    m_injector->setEnabled(editable && m_editor.injectorEnabled());
    m_addSymbol->setEnabled(editable && m_editor.symbolEnabled());
    m_addPlus->setEnabled(editable && m_editor.plusEnabled());
    m_clearSymbol->setEnabled(editable && !m_editor.text().isEmpty());
    m_clearAll->setEnabled(editable);
    m_default->setEnabled(editable);
    // A closed editor can be opened whenever no run is active; an open one can be closed only
    // while scriptButtonEnabled() allows it.
    m_script->setEnabled(!running && (!m_script->isChecked() || m_editor.scriptButtonEnabled()));
    // Takes the visible name from the type box, so it has to follow the rebuilding of that list.
    m_info->setText(QStringLiteral("%1\n%2").arg(m_type->currentText(), settings.script()));
    m_editorPanel->setVisible(m_script->isChecked());
    m_infoPanel->setVisible(!m_script->isChecked());
    // The caption depends on startDown() and not on running(), in line with the startDownChanged
    // handler in wire().
    m_startStop->setText(
        text(m_channel.run().startDown() ? QStringLiteral("Stop") : QStringLiteral("Start")));
    m_script->setText(text(QStringLiteral("Button_ACB_Script")));
    m_save->setText(text(QStringLiteral("Button_ACB_Save")));
    m_load->setText(text(QStringLiteral("Button_ACB_Load")));
    m_addSymbol->setText(text(QStringLiteral("Button_ACB_SCR_Add_Symbol")));
    m_addPlus->setText(text(QStringLiteral("Button_ACB_SCR_Add_Plius")));
    m_clearSymbol->setText(text(QStringLiteral("Button_ACB_SCR_Clear_Symbol")));
    m_clearAll->setText(text(QStringLiteral("Button_ACB_SCR_Clear_All")));
    m_default->setText(text(QStringLiteral("Button_ACB_SCR_Default")));
    m_defaultClb->setText(text(QStringLiteral("CheckBox_ACB_Default_CLB")));
    m_animate->setText(text(QStringLiteral("CheckBox_ACB_Animate")));
    m_updating = false;
}

void AutoCalibrationTab::showPrompt() {
    const AutoCalibration &run = m_channel.run();
    QStringList texts;
    for (const QString &key : run.prompt())
        texts << text(key);
    m_prompt->setText(texts.join(u' '));
    // Starting from the label's own palette and replacing one role keeps its text colours. The
    // finished state borrows the button colour, which removes the red or yellow of the earlier
    // states.
    QPalette palette = m_prompt->palette();
    switch (run.promptColour()) {
    case AutoCalibration::PromptColour::Attention:
        palette.setColor(QPalette::Window, QColor(255, 128, 128));
        break;
    case AutoCalibration::PromptColour::Running:
        palette.setColor(QPalette::Window, QColor(255, 255, 160));
        break;
    case AutoCalibration::PromptColour::Finished:
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
        break;
    }
    m_prompt->setPalette(palette);
}

void AutoCalibrationTab::showProgress() {
    const AutoCalibration &run = m_channel.run();
    // QProgressBar turns into a busy indicator when its maximum is 0, hence at least 1. The
    // maximum is set first and the position capped to it, because the bar ignores a value outside
    // its range.
    m_gauge->setMaximum(std::max(1, run.progressMaximum()));
    m_gauge->setValue(std::min(run.progressPosition(), m_gauge->maximum()));
    // The number counts down what is left: position 12 of 30 shows 18.
    m_process->setText(QString::number(run.progressMaximum() - run.progressPosition()));
}

void AutoCalibrationTab::showEvent(QShowEvent *event) {
    TabPage::showEvent(event);
    // Catches up after live data arrived while the page was hidden.
    if (m_liveStale)
        showLive();
}

void AutoCalibrationTab::showLive() {
    // On a hidden page the labels are left alone and just the flag is set. The values need no
    // buffer, because the call from showEvent() reads the decoder's current data.
    m_liveStale = isOnHiddenPage(this);
    if (m_liveStale)
        return;
    const LiveData &d = session().ecu().connection().liveData().data();
    m_rpm->setText(QString::number(d.rpm));
    m_gas->setText(ms2(d.gasAvg));
    m_lambda->setText(QString::number(d.lambdaVolt / 100.0, 'f', 2));
}

void AutoCalibrationTab::showAverages() {
    const AutoCalibration &run = m_channel.run();
    const auto shown = [](const AutoCalibration::Average &a) {
        // With nothing counted yet there is no average to show, so the plain sum is printed as an
        // integer, without the conversion to milliseconds.
        return a.count ? ms2(a.value()) : QString::number(a.sum);
    };
    m_petPet->setText(shown(run.petrolAverage()));
    m_petGas->setText(shown(run.gasAverage()));
}

void AutoCalibrationTab::showRunning(bool running) {
    // This blanket switch comes first because showSettings() then decides the finer cases, such as
    // whether the Script button may be used. Disabling the editor panel also disables the fields
    // inside it.
    for (QWidget *w : std::initializer_list<QWidget *>{m_script, m_type, m_defaultClb, m_animate,
                                                       m_save, m_load, m_editorPanel})
        w->setEnabled(!running);
    m_petPet->setVisible(running);
    m_petGas->setVisible(running);
    showSettings();
}

void AutoCalibrationTab::showAvailable(bool available) {
    // The message panel and the procedure are given opposite visibility, so exactly one of them is
    // on view within the tab.
    m_monoPanel->setVisible(!available);
    m_monoPanel->setText(text(QStringLiteral("ACB_TabSheet_Panel")));
    m_procedure->setVisible(available);
}
