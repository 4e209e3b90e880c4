/*
 * Shows a TestDriveModel in a small fixed-size window where the user sets speed and r.p.m. ranges
 * and reads the time and current r.p.m. Edits go to the model's setters, the model answers with
 * changed(), and showModel() redraws the controls from it; m_showing keeps that redraw from being
 * taken for user input. Decoded live data is passed on only while the window is visible.
 * showModel() also starts and stops the tick timer as the model asks, and hiding or closing the
 * window stops it.
 */
#include "scope/Form_TG_Drive.h"

#include "link/LiveDataDecoder.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/AccessibleNames.h"
#include "settings/Language.h"
#include "shell/TabOrder.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <tuple>

namespace {
// Pads to six digits, because a style sheet colour needs them: 0xFF becomes "#0000ff", where plain
// hex would give "#ff". The value must not exceed 0xFFFFFF, or a seventh digit appears.
QString hexColour(quint32 rgb) {
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}
} // namespace

Form_TG_Drive::Form_TG_Drive(KestroSession &session, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
    , m_session(session) {
    setObjectName(QStringLiteral("Form_TG_Drive"));
    TabOrder::follow(this);
    setFixedSize(330, 250);
    Timer_TG_Drive.setObjectName(QStringLiteral("Timer_TG_Drive"));
    Timer_TG_Drive.setInterval(TestDriveModel::TickMs);
    // The timer is a member, yet it can have a parent: members are destroyed before the QWidget
    // base deletes its children, and the timer removes itself from the list by then. As a child it
    // can be found by its object name.
    Timer_TG_Drive.setParent(this);
    connect(&Timer_TG_Drive, &QTimer::timeout, &m_model, &TestDriveModel::onTick);

    RadioButton_Drive_Speed = new QRadioButton(this);
    RadioButton_Drive_Speed->setObjectName(QStringLiteral("RadioButton_Drive_Speed"));
    RadioButton_Drive_Speed->setGeometry(10, 34, 20, 20);
    RadioButton_Drive_RPM = new QRadioButton(this);
    RadioButton_Drive_RPM->setObjectName(QStringLiteral("RadioButton_Drive_RPM"));
    RadioButton_Drive_RPM->setGeometry(10, 94, 20, 20);
    RadioButton_Drive_RPM->setChecked(true);
    Label_Drive_Speed =
        label("Label_Drive_Speed", QStringLiteral("Speed (Km/h)"), {32, 34, 120, 20});
    Label_Drive_RPM = label("Label_Drive_RPM", QStringLiteral("R.P.M."), {32, 94, 120, 20});
    // The captions are separate labels, so clicking one would not select its radio button by
    // itself; eventFilter() passes the click on.
    Label_Drive_Speed->setBuddy(RadioButton_Drive_Speed);
    Label_Drive_RPM->setBuddy(RadioButton_Drive_RPM);
    Label_Drive_Speed->installEventFilter(this);
    Label_Drive_RPM->installEventFilter(this);
    label("Label_Drive_From", QStringLiteral("From"), {160, 8, 70, 20});
    label("Label_Drive_To", QStringLiteral("To"), {240, 8, 70, 20});
    using M = TestDriveModel;
    SpinEdit_Drive_Speed_From = spin("SpinEdit_Drive_Speed_From", M::SpeedMin, M::SpeedMax,
                                     M::SpeedStep, {160, 32, 70, 24});
    SpinEdit_Drive_Speed_To =
        spin("SpinEdit_Drive_Speed_To", M::SpeedMin, M::SpeedMax, M::SpeedStep, {240, 32, 70, 24});
    SpinEdit_Drive_RPM_From =
        spin("SpinEdit_Drive_RPM_From", M::RpmMin, M::RpmMax, M::RpmStep, {160, 92, 70, 24});
    SpinEdit_Drive_RPM_To =
        spin("SpinEdit_Drive_RPM_To", M::RpmMin, M::RpmMax, M::RpmStep, {240, 92, 70, 24});
    // Each field is said as its row and column: "Speed (Km/h) From".
    for (auto [field, row, column] :
         {std::tuple{SpinEdit_Drive_Speed_From, "Label_Drive_Speed", "Label_Drive_From"},
          std::tuple{SpinEdit_Drive_Speed_To, "Label_Drive_Speed", "Label_Drive_To"},
          std::tuple{SpinEdit_Drive_RPM_From, "Label_Drive_RPM", "Label_Drive_From"},
          std::tuple{SpinEdit_Drive_RPM_To, "Label_Drive_RPM", "Label_Drive_To"}})
        field->setProperty(AccessibleNames::LabelsProperty,
                           QStringList{QLatin1String(row), QLatin1String(column)});
    Button_Drive_Set = new QPushButton(QStringLiteral("Set"), this);
    Button_Drive_Set->setObjectName(QStringLiteral("Button_Drive_Set"));
    Button_Drive_Set->setGeometry(160, 62, 70, 24);
    m_arrows = {
        label("Label_Drive_Set_Right", QStringLiteral("-------------------->"), {32, 64, 124, 20}),
        label("Label_Drive_Set_Up1", QStringLiteral("|"), {190, 120, 10, 14}),
        label("Label_Drive_Set_Up2", QStringLiteral("^"), {190, 86, 10, 14})};
    m_arrows[1]->hide(); // the arrow points up at Set from the text on its left
    Label_Drive_RPM_Current =
        label("Label_Drive_RPM_Current", QStringLiteral("0"), {32, 124, 120, 20});

    Panel_Drive_Time = new QFrame(this);
    Panel_Drive_Time->setObjectName(QStringLiteral("Panel_Drive_Time"));
    Panel_Drive_Time->setFrameShape(QFrame::Panel);
    Panel_Drive_Time->setGeometry(10, 156, 310, 84);
    Label_Drive_Time = new QLabel(Panel_Drive_Time);
    Label_Drive_Time->setObjectName(QStringLiteral("Label_Drive_Time"));
    Label_Drive_Time->setGeometry(8, 6, 294, 20);
    Label_Drive_Current_Time = new QLabel(QStringLiteral("0"), Panel_Drive_Time);
    Label_Drive_Current_Time->setObjectName(QStringLiteral("Label_Drive_Current_Time"));
    Label_Drive_Current_Time->setGeometry(8, 28, 294, 50);
    Label_Drive_Current_Time->setAlignment(Qt::AlignCenter);
    QFont big = Label_Drive_Current_Time->font();
    big.setPointSize(24);
    big.setBold(true);
    Label_Drive_Current_Time->setFont(big);

    // Connects a spin box to one model setter. The setter is captured by value because the inner
    // lambda outlives this helper. Values that showModel() writes are ignored, so only user edits
    // reach the model.
    const auto onSpin = [this](QSpinBox *box, void (TestDriveModel::*set)(int)) {
        connect(box, &QSpinBox::valueChanged, this, [this, set](int value) {
            if (!m_showing)
                (m_model.*set)(value);
        });
    };
    onSpin(SpinEdit_Drive_Speed_From, &TestDriveModel::setSpeedFrom);
    onSpin(SpinEdit_Drive_Speed_To, &TestDriveModel::setSpeedTo);
    onSpin(SpinEdit_Drive_RPM_From, &TestDriveModel::setRpmFrom);
    onSpin(SpinEdit_Drive_RPM_To, &TestDriveModel::setRpmTo);
    // One connection serves both radio buttons: they exclude each other, so choosing r.p.m.
    // switches speed off and arrives here as false.
    connect(RadioButton_Drive_Speed, &QRadioButton::toggled, this, [this](bool speed) {
        if (!m_showing)
            m_model.setSpeedMode(speed);
    });
    connect(Button_Drive_Set, &QPushButton::clicked, &m_model, &TestDriveModel::couple);
    connect(&m_model, &TestDriveModel::changed, this, &Form_TG_Drive::showModel);
    const LiveDataDecoder &decoder = session.ecu().connection().liveData();
    connect(&decoder, &LiveDataDecoder::decoded, this, [this, &decoder] {
        // While the window is hidden, decoded values are dropped, not queued; the model carries on
        // with the next one after it is shown.
        if (isVisible())
            m_model.onRpm(decoder.data().rpm);
    });
    // Both calls need the finished controls. showModel() comes last and replaces the starting
    // values given above with the model's own.
    applyTexts();
    showModel();
}

QSpinBox *Form_TG_Drive::spin(const char *name, int min, int max, int step, const QRect &geometry) {
    auto *box = new QSpinBox(this);
    box->setObjectName(QLatin1String(name));
    // setRange() can move the value and emit valueChanged, so the box is set up before the
    // constructor connects it to the model.
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setGeometry(geometry);
    return box;
}

// The object name is also the translation key: applyTexts() looks up the caption under it.
QLabel *Form_TG_Drive::label(const char *name, const QString &caption, const QRect &geometry) {
    auto *l = new QLabel(caption, this);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    return l;
}

void Form_TG_Drive::applyTexts() {
    const Language &language = m_session.language();
    const auto apply = [&language](QWidget *w, const QString &key, auto setter) {
        const QString text = language.text(key);
        // A missing translation leaves the present caption, so the English text from the
        // constructor serves as the default.
        if (!text.isEmpty())
            setter(text);
        (void)w;
    };
    apply(this, QStringLiteral("Form_Drive"), [this](const QString &t) { setWindowTitle(t); });
    for (auto *w : findChildren<QWidget *>()) {
        const QString key = w->objectName();
        // The arrows and the two live readings are labels too, but their text is not a caption, so
        // a translation must not overwrite it.
        if (key.startsWith(QLatin1String("Label_Drive_Set_")) ||
            key == QLatin1String("Label_Drive_Current_Time") ||
            key == QLatin1String("Label_Drive_RPM_Current"))
            continue;
        if (auto *l = qobject_cast<QLabel *>(w))
            apply(l, key, [l](const QString &t) { l->setText(t); });
        else if (auto *b = qobject_cast<QPushButton *>(w))
            apply(b, key, [b](const QString &t) { b->setText(t); });
    }
    const QString hint = language.text(u"Button_Drive_Set_Hint");
    if (!hint.isEmpty())
        Button_Drive_Set->setToolTip(hint);
    // Only a window without a title gets the default, so a translated title is kept.
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("Test drive"));
    // Runs after the captions are set, since the fields are named by their labels.
    AccessibleNames::nameByLabels(this);
}

void Form_TG_Drive::showModel() {
    // Each setValue() or setChecked() below may emit a change signal. Without this flag the first
    // would write to the model while later controls still show old values. A return added before
    // the end must clear the flag, or user edits would stay ignored.
    m_showing = true;
    const TestDriveModel &m = m_model;
    RadioButton_Drive_Speed->setChecked(m.speedMode());
    RadioButton_Drive_RPM->setChecked(!m.speedMode());
    SpinEdit_Drive_Speed_From->setValue(m.speedFrom());
    SpinEdit_Drive_Speed_To->setValue(m.speedTo());
    SpinEdit_Drive_RPM_From->setValue(m.rpmFrom());
    SpinEdit_Drive_RPM_To->setValue(m.rpmTo());
    SpinEdit_Drive_Speed_From->setEnabled(m.speedFromEnabled());
    SpinEdit_Drive_Speed_To->setEnabled(m.speedToEnabled());
    SpinEdit_Drive_RPM_From->setEnabled(m.rpmEnabled());
    SpinEdit_Drive_RPM_To->setEnabled(m.rpmEnabled());
    Button_Drive_Set->setEnabled(m.setEnabled());
    for (QLabel *arrow : std::as_const(m_arrows))
        arrow->setEnabled(m.setEnabled());
    Panel_Drive_Time->setEnabled(m.timeEnabled());
    Panel_Drive_Time->setStyleSheet(QStringLiteral("QFrame#Panel_Drive_Time { background: %1; }")
                                        .arg(hexColour(m.timePanelRgb())));
    Label_Drive_Current_Time->setStyleSheet(m.coupled() ? QStringLiteral("color: #00ffff;")
                                                        : QString());
    Label_Drive_Current_Time->setText(m.timeText());
    Label_Drive_RPM_Current->setText(QString::number(m.currentRpm()));
    // start() on a running timer begins its interval again. Without the isActive() check, changes
    // arriving twice per interval would keep pushing the tick back and it would never fire.
    if (m.timerWanted() && !Timer_TG_Drive.isActive())
        Timer_TG_Drive.start();
    else if (!m.timerWanted())
        Timer_TG_Drive.stop();
    m_showing = false;
}

void Form_TG_Drive::showCentred() {
    // Looked up again on each showing, so a language changed in the meantime takes effect.
    applyTexts();
    // Subtracts half of the window's own size from the parent's centre. For a parent at (100, 100)
    // sized 800 by 600 the centre is (499, 399); this window's is (164, 124), so it moves to (335,
    // 275).
    if (QWidget *p = parentWidget())
        move(p->geometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

bool Form_TG_Drive::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Label_Drive_Speed) {
            // click() behaves like a press on the button itself, so the mode change takes the
            // usual route through toggled to the model.
            RadioButton_Drive_Speed->click();
            return true;
        }
        if (watched == Label_Drive_RPM) {
            RadioButton_Drive_RPM->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form_TG_Drive::closeEvent(QCloseEvent *event) {
    Timer_TG_Drive.stop();
    event->accept();
}

// hide() sends no close event, so the timer is stopped here as well. The model is not told; if it
// still wants the timer, the next showModel() starts it again.
void Form_TG_Drive::hideEvent(QHideEvent *) {
    Timer_TG_Drive.stop();
}
