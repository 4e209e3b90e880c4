/*
 * Lays out the map picture beside its read-outs and joins both to the calibration channel, its map
 * editor and its edit history. Buttons, arrows and keys call the channel or the editor; no method
 * here writes to the map itself. Results come back as signals, which the show methods turn into
 * text and colours by reading the map anew. Some signals are connected straight to widgets such as
 * m_status, so build() has to run before those connections are made. The undo and redo shortcuts
 * belong to the window around the tab and are made again when a change of parent gives it another
 * window.
 */
#include "CalibrationTab.h"

#include "CalibrationLivePanels.h"
#include "MapPicture.h"
#include "UpDownButtons.h"
#include "session/CalibrationChannel.h"
#include "session/CompareChannel.h"
#include "session/DashboardChannel.h"
#include "session/KestroSession.h"
#include "settings/Language.h"
#include "settings/Settings_Class.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

namespace {

const QColor Yellow(Qt::yellow);
const QColor LightGreen(105, 252, 189);

// Keeps two places even for round numbers: 2.5 becomes "2.50".
QString twoDecimals(double v) {
    return QString::number(v, 'f', 2);
}

} // namespace

CalibrationTab::CalibrationTab(KestroSession &session, QWidget *parent)
    : TabPage(session, QStringLiteral("TabSheet_Calibration"), parent)
    , m_channel(session.calibration()) {
    build();
    MapEditor &editor = m_channel.editor();
    connect(&editor, &MapEditor::selectionChanged, this, &CalibrationTab::showSelection);
    connect(&editor, &MapEditor::positionShown, this, &CalibrationTab::showPosition);
    connect(&m_channel.map(), &CalibrationMapModel::changed, this, [this] {
        // The offset factor display reads point 0 of the map, so it is refreshed on any map
        // change, whether or not a point is selected.
        showOffsets();
        if (m_channel.editor().Selected_Point() >= 0)
            showSelection();
    });
    connect(&m_channel, &CalibrationChannel::offsetAdjustChanged, this,
            &CalibrationTab::showOffsets);
    connect(&m_channel, &CalibrationChannel::busyChanged, this, &CalibrationTab::showBusy);
    connect(&m_channel, &CalibrationChannel::statusChanged, m_status, &QLabel::setText);
    // The signals report later changes only, so the first state is shown by hand.
    showSelection();
    showOffsets();
    showBusy(false);
    attachHistoryShortcuts();
}

// Undo and redo of map and table edits from any tab: the shortcuts sit on the window, since a
// hidden tab's own shortcuts do not fire.
void CalibrationTab::attachHistoryShortcuts() {
    // window() is the topmost widget around the tab, or the tab itself while it has no parent.
    QWidget *host = window();
    // Adding the shortcuts twice to one window would make the keys ambiguous, and Qt then stops
    // emitting activated for them.
    if (host == m_shortcutHost)
        return;
    // The shortcuts are children of the former window, so they do not move along with the tab and
    // have to be deleted here.
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
    m_shortcutHost = host;
    EditHistory &history = m_channel.history();
    const auto shortcut = [this, host](const QKeySequence &keys, const char *name) {
        auto *s = new QShortcut(keys, host);
        s->setObjectName(QLatin1String(name));
        s->setContext(Qt::WindowShortcut);
        m_shortcuts.append(s);
        return s;
    };
    connect(shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), "Shortcut_Undo"), &QShortcut::activated,
            &history, &EditHistory::undo);
    for (const auto &[keys, name] :
         {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Y), "Shortcut_Redo"},
          std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "Shortcut_Redo2"}})
        connect(shortcut(keys, name), &QShortcut::activated, &history, &EditHistory::redo);
}

bool CalibrationTab::event(QEvent *event) {
    // Qt sends ParentChange after the tab has been given its new parent, so window() already
    // returns the new window. A tab built on its own gets its shortcuts moved to the real window
    // this way.
    if (event->type() == QEvent::ParentChange)
        attachHistoryShortcuts();
    return TabPage::event(event);
}

// The object name is also the language key, and the name with "_Hint" added is the key of the tool
// tip. Buttons are placed by hand, outside the layout: they are 90 wide and 96 apart, as with x
// 200, 296, 392 and 488.
QPushButton *CalibrationTab::addButton(const char *name, const QString &caption, int x) {
    auto *b = new QPushButton(this);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, 8, 90, 28);
    const QString text = session().language().text(QString::fromLatin1(name));
    b->setText(text.isEmpty() ? caption : text);
    b->setToolTip(session().language().text(QString::fromLatin1(name) + QStringLiteral("_Hint")));
    // A click leaves the keyboard focus where it was, so using a button does not take the keys
    // away from map editing.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The fields are displays: read-only and without focus, so they never catch the editing keys.
QLineEdit *CalibrationTab::addEdit(const char *name, const QColor &colour) {
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setMaximumWidth(90);
    // A default QColor, passed as {}, is invalid and leaves the field with its normal background.
    if (colour.isValid())
        e->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name()));
    return e;
}

void CalibrationTab::build() {
    // Save and Load sit at x 8 and 104 (the file commands add them).
    connect(addButton("Button_CLB_Default", QStringLiteral("&Default"), 200), &QPushButton::clicked,
            &m_channel, &CalibrationChannel::setDefault);
    connect(addButton("Button_CLB_Receiv", QStringLiteral("&Receive"), 296), &QPushButton::clicked,
            &m_channel, &CalibrationChannel::receive);
    connect(addButton("Button_CLB_Transmitt", QStringLiteral("&Transmit"), 392),
            &QPushButton::clicked, &m_channel, &CalibrationChannel::transmit);
    connect(addButton("Button_CLB_Compare", QStringLiteral("Compare"), 488), &QPushButton::clicked,
            this, [this] { session().compare().openWindow(true); });

    m_picture = new MapPicture(m_channel, session().language(), this);
    m_pointNum = new QLabel(this);
    m_pointNum->setObjectName(QStringLiteral("Label_CLB_Point_Num"));
    m_petrol = addEdit("Edit_CLB_Petrol", {});
    m_factor = addEdit("Edit_CLB_Factor", {});
    m_xPos = addEdit("Edit_x_pos", {});
    m_yPos = addEdit("Edit_y_pos", {});
    m_offsetFactors = addEdit("Edit_CLB_Offset_Factors", LightGreen);
    m_offsetAdjust = addEdit("Edit_CLB_Offset_Adjust", Yellow);
    auto *offsetFactors = new UpDownButtons(QStringLiteral("UpDown_CLB_Offset_Factors"), this);
    connect(offsetFactors, &UpDownButtons::stepped, this,
            [this](int direction) { m_channel.editor().offsetFactors(direction); });
    auto *offsetAdjust = new UpDownButtons(QStringLiteral("UpDown_CLB_Offset_Adjust"), this);
    connect(offsetAdjust, &UpDownButtons::stepped, &m_channel,
            &CalibrationChannel::stepOffsetAdjust);

    Settings_Class &settings = session().settings();
    m_grid = new QCheckBox(this);
    m_grid->setObjectName(QStringLiteral("CheckBox_CLB_Grid"));
    m_grid->setFocusPolicy(Qt::NoFocus);
    const QString gridText = session().language().text(u"Label_CLB_Grid");
    m_grid->setText(gridText.isEmpty() ? QStringLiteral("Grid") : gridText);
    // The Settings tab has a box for the same setting; both follow it.
    settings.follow(&Settings_Class::CLB_View_Grid, this, [this](bool on) {
        // setChecked emits toggled only when the state really changes. A change from the box thus
        // passes through the setting and back here without starting another round.
        m_grid->setChecked(on);
        m_picture->setGridVisible(on);
    });
    connect(m_grid, &QCheckBox::toggled, this,
            [this](bool on) { session().settings().set(&Settings_Class::CLB_View_Grid, on); });

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Label_CLB_Status"));
    m_status->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar_CLB"));
    // An equal minimum and maximum make QProgressBar show a moving busy indicator instead of a
    // percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);

    // Each caption is bound to its read-out, which names it for screen readers.
    const auto label = [this](const QString &text, QWidget *buddy = nullptr) {
        auto *caption = new QLabel(text, this);
        caption->setBuddy(buddy);
        return caption;
    };
    // The arrows say which value they step and which way.
    for (UpDownButtons *arrows : {offsetFactors, offsetAdjust}) {
        const QString what = arrows == offsetFactors ? QStringLiteral("Offset factors")
                                                     : QStringLiteral("Offset, ms");
        arrows->up()->setAccessibleName(what + QStringLiteral(" +"));
        arrows->down()->setAccessibleName(what + QStringLiteral(" −"));
    }
    auto *side = new QGridLayout;
    // row goes up with the last widget of a line, so the fields that have arrows beside them use
    // row unchanged and leave the step to the arrows.
    int row = 0;
    side->addWidget(label(QStringLiteral("Point")), row, 0);
    side->addWidget(m_pointNum, row++, 1);
    side->addWidget(label(QStringLiteral("Petrol, ms"), m_petrol), row, 0);
    side->addWidget(m_petrol, row++, 1);
    side->addWidget(label(QStringLiteral("Factor"), m_factor), row, 0);
    side->addWidget(m_factor, row++, 1);
    side->addWidget(label(QStringLiteral("x, ms"), m_xPos), row, 0);
    side->addWidget(m_xPos, row++, 1);
    side->addWidget(label(QStringLiteral("y"), m_yPos), row, 0);
    side->addWidget(m_yPos, row++, 1);
    side->addWidget(label(QStringLiteral("Offset factors"), m_offsetFactors), row, 0);
    side->addWidget(m_offsetFactors, row, 1);
    side->addWidget(offsetFactors, row++, 2);
    side->addWidget(label(QStringLiteral("Offset, ms"), m_offsetAdjust), row, 0);
    side->addWidget(m_offsetAdjust, row, 1);
    side->addWidget(offsetAdjust, row++, 2);
    side->addWidget(m_grid, row++, 0, 1, 3);
    side->addWidget(m_progress, row++, 0, 1, 3);
    side->addWidget(m_status, row++, 0, 1, 3);
    // row is now 10, one past the status line. This empty row takes the spare height and keeps the
    // others together at the top.
    side->setRowStretch(row, 1);

    auto *layout = new QGridLayout(this);
    // The top margin of 44 keeps the layout clear of the hand-placed buttons, which end at 8 + 28
    // = 36.
    layout->setContentsMargins(8, 44, 8, 8);
    layout->addWidget(m_picture, 0, 0);
    layout->addLayout(side, 0, 1);
    layout->addWidget(
        new CalibrationLivePanels(m_channel, session().dashboard(), session().language(), this), 1,
        0, 1, 2);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(0, 1);
}

// Shows the selected point from the map. Without a selection only the colours go back to neutral;
// the texts keep the last point's values.
void CalibrationTab::showSelection() {
    const MapEditor &editor = m_channel.editor();
    const int selected = editor.Selected_Point();
    if (selected < 0) {
        m_pointNum->setStyleSheet(QStringLiteral("color: black;"));
        m_petrol->setStyleSheet(QStringLiteral("background: white;"));
        m_factor->setStyleSheet(QStringLiteral("background: white;"));
        return;
    }
    const CalibrationMap &map = m_channel.map().map();
    m_pointNum->setText(QString::number(selected));
    m_pointNum->setStyleSheet(QStringLiteral("color: blue;"));
    m_petrol->setStyleSheet(QStringLiteral("background: %1;").arg(Yellow.name()));
    m_factor->setStyleSheet(QStringLiteral("background: %1;").arg(LightGreen.name()));
    // The map holds integers in finer units: a petrol value of 2500 shows as "2.50" and a factor
    // of 12500 as "1.25". The index is known not to be negative here, so the cast to size_t holds.
    m_petrol->setText(twoDecimals(map.Petrol_Point[size_t(selected)] / 1000.0));
    m_factor->setText(twoDecimals(map.Factor_Point[size_t(selected)] / 10000.0));
}

// The integer division cuts off digits instead of rounding: t = 2347 gives 234 and then 2.34, and
// f = 12345 gives 123 and then 1.23. The 'g' format drops trailing zeros, so 2.50 appears as
// "2.5".
void CalibrationTab::showPosition(int t, int f) {
    m_xPos->setText(QString::number((t / 10) / 100.0, 'g', 4));
    m_yPos->setText(QString::number((f / 100) / 100.0, 'g', 4));
    if (m_channel.editor().Selected_Point() >= 0)
        showSelection();
}

void CalibrationTab::showOffsets() {
    // Point 0 stands for the factor offset here: 10000 shows as "1.00". An offset adjustment of
    // 1230 shows as "1.23".
    m_offsetFactors->setText(twoDecimals(m_channel.map().map().Factor_Point[0] / 10000.0));
    m_offsetAdjust->setText(twoDecimals((m_channel.offsetAdjust() / 10) / 100.0));
}

void CalibrationTab::showBusy(bool busy) {
    m_progress->setVisible(busy);
}

// Returns true when the key was used and false to leave it to the caller.
bool CalibrationTab::pageKeyPressed(QKeyEvent *event) {
    MapEditor &editor = m_channel.editor();
    const int key = event->key();
    // The Qt digit key codes follow one another, so the difference is the digit itself: Key_3
    // gives 3. Key_9 is outside the range and ends in the default branch.
    if (key >= Qt::Key_0 && key <= Qt::Key_8) {
        editor.CLB_Key_Point(key - Qt::Key_0);
        return true;
    }
    switch (key) {
    case Qt::Key_Escape:
        editor.escape();
        // Brings the keyboard focus back to the page after the editor has handled the key.
        setFocus();
        return true;
    case Qt::Key_Left:
        // The first argument moves along the time axis and the second along the factor axis, so
        // each arrow key changes just one of them. Up raises the factor and Down lowers it.
        editor.CLB_Arrow_Key(-MapEditor::TimeStep, 0);
        return true;
    case Qt::Key_Right:
        editor.CLB_Arrow_Key(MapEditor::TimeStep, 0);
        return true;
    case Qt::Key_Up:
        editor.CLB_Arrow_Key(0, MapEditor::FactorStep);
        return true;
    case Qt::Key_Down:
        editor.CLB_Arrow_Key(0, -MapEditor::FactorStep);
        return true;
    case Qt::Key_P:
        editor.keyP();
        return true;
    case Qt::Key_O:
        editor.keyO();
        return true;
    default:
        return false;
    }
}
