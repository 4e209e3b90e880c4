/*
 * Finds or creates the priming-time, dry-start and two-fuel editors under a root widget and keeps
 * their values and enabled states in step with the session. Signals from the priming channel, the
 * configuration model and the lock set end in apply(), which works out the whole state again. The
 * two setting buttons go the other way: a toggle asks the channel to open or close the band
 * window, and apply() then sets the buttons from the channel's mode. Spin boxes and buttons are
 * written with their signals blocked, so showing a state does not count as an edit.
 */
#include "config/PrimingBandsView.h"

#include "config/ConfigEditorTable.h"
#include "config/ConfigField.h"
#include "config/ConfigModel.h"
#include "config/Configuration_Class.h"
#include "config/EditorLockSet.h"
#include "config/TForm_TMP.h"
#include "session/ConfigChannel.h"
#include "session/KestroSession.h"
#include "session/PrimingChannel.h"
#include "settings/Language.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <tuple>

namespace {

// Puts w right after anchor in anchor's row, or as a row of its own in group; a control
// that finds no place stays hidden.
void placeBeside(QWidget *anchor, QWidget *w, QWidget *group) {
    // Only a box layout can take a widget at an index. indexOf() gives -1 when the anchor sits in
    // a nested layout, and the search then falls through to the group.
    if (anchor && anchor->parentWidget()) {
        if (auto *box = qobject_cast<QBoxLayout *>(anchor->parentWidget()->layout())) {
            const int at = box->indexOf(anchor);
            if (at >= 0) {
                box->insertWidget(at + 1, w);
                return;
            }
        }
    }
    if (group && group->layout()) {
        if (auto *form = qobject_cast<QFormLayout *>(group->layout()))
            form->addRow(w);
        else
            group->layout()->addWidget(w);
        return;
    }
    w->hide();
}

// The tab's own button when it has one, else a new one beside anchor.
QPushButton *settingButton(QWidget &root, const char *name, const QString &caption, QWidget *anchor,
                           QWidget *group) {
    auto *b = root.findChild<QPushButton *>(QLatin1String(name));
    if (!b) {
        b = new QPushButton(caption, &root);
        b->setObjectName(QLatin1String(name));
        placeBeside(anchor, b, group);
    }
    // Set on a found button too, because a button that is not checkable emits no toggled signal
    // and the window could not be opened with it.
    b->setCheckable(true);
    return b;
}

} // namespace

// Looks the editors up by object name; a missing priming or two-fuel editor leaves a null pointer,
// which apply() tests. The closing apply() needs both setting buttons, so it comes after they are
// made.
PrimingBandsView::PrimingBandsView(KestroSession &session, QWidget &root, QObject *parent)
    : QObject(parent)
    , m_channel(session.priming())
    , m_locks(session.config().locks()) {
    Language &language = session.language();
    const auto text = [&language](const QString &key) { return language.text(key); };
    const auto caption = [&text](const char *name) {
        const QString t = text(QLatin1String(name));
        return t.isEmpty() ? QStringLiteral("Setting") : t;
    };
    QWidget *group = root.findChild<QWidget *>(QStringLiteral("GroupBox_CFG_Switch_PG"));

    m_priming = root.findChild<QSpinBox *>(QStringLiteral("UpDown_CFG_PG_PrimingTime"));
    m_primingDisplay = root.findChild<QLineEdit *>(QStringLiteral("Edit_CFG_PG_PrimingTime"));
    auto *primingButton = settingButton(root, "Button_CFG_PG_PrimingTime",
                                        caption("Button_CFG_PG_PrimingTime"), m_priming, group);
    m_primingButton = primingButton;

    // The dry-start count has a display editor of its own beside its switch.
    QWidget *dryCheck = root.findChild<QWidget *>(QStringLiteral("CheckBox_CFG_PG_Dry_Start"));
    m_dryStart = root.findChild<QSpinBox *>(QStringLiteral("UpDown_CFG_PG_Dry_Start"));
    if (!m_dryStart) {
        m_dryStart = new QSpinBox(&root);
        m_dryStart->setObjectName(QStringLiteral("UpDown_CFG_PG_Dry_Start"));
        m_dryStart->setRange(0, 255);
        // Without tracking, typing 120 reports 120 once, on Enter or loss of focus, and not 1, 12
        // and 120 in turn.
        m_dryStart->setKeyboardTracking(false);
        placeBeside(dryCheck, m_dryStart, group);
        ConfigModel &model = session.config().model();
        // Only an editor created here gets this connection. A change reaches the record only while
        // the channel has the editor enabled, the same test apply() uses for setEnabled().
        connect(m_dryStart, &QSpinBox::valueChanged, this, [this, &model](int v) {
            if (m_channel.dryStartEditorEnabled())
                model.set(&Configuration_Class::PG_Dry_Start_Count, v);
        });
    }
    auto *dryButton = settingButton(root, "Button_CFG_PG_Dry_Start",
                                    caption("Button_CFG_PG_Dry_Start"), m_dryStart, group);
    m_dryStartButton = dryButton;

    m_twoFuelTemp = root.findChild<QWidget *>(QStringLiteral("UpDown_CFG_GPG_2Fuel_Temp"));
    m_twoFuelTempDisplay = root.findChild<QWidget *>(QStringLiteral("Edit_CFG_GPG_2Fuel_Temp"));

    m_window = new TForm_TMP(m_channel, &root);
    // The lookup holds a reference to the session's Language, so the session has to outlive the
    // window.
    m_window->setTextLookup(text);

    using Kind = PrimingBands::Kind;
    // Makes the slot for one button. Letting a button up closes the window only while the mode is
    // that button's kind, so it cannot close the other setting's window. When openWindow()
    // refuses, apply() lets the pressed button up again.
    const auto toggle = [this](Kind kind) {
        return [this, kind](bool down) {
            if (!down) {
                if (m_channel.Band_Window_Mode() == int(kind))
                    m_channel.closeWindow();
                return;
            }
            if (!m_channel.openWindow(kind))
                apply();
        };
    };
    connect(primingButton, &QPushButton::toggled, this, toggle(Kind::Priming));
    connect(dryButton, &QPushButton::toggled, this, toggle(Kind::DryStart));
    connect(&m_channel, &PrimingChannel::windowModeChanged, this, &PrimingBandsView::apply);
    connect(&m_channel, &PrimingChannel::displayChanged, this, &PrimingBandsView::apply);
    // Repeats the band value just stepped in the tab's own editor. showIn() blocks the spin box,
    // so the value is not handed on as an edit of the single time or count, and the next apply()
    // puts the regular value back.
    connect(m_window, &TForm_TMP::bandEdited, this, [this](Kind kind, int value) {
        if (kind == Kind::Priming)
            showIn(m_priming, m_primingDisplay, value);
        else
            showIn(m_dryStart, nullptr, value);
    });
    // The editor binder enables editors by the record; the sensor rule comes on top, so it is
    // applied after the binder's own pass.
    ConfigChannel &config = session.config();
    // Qt runs the direct slots of a signal in the order they were connected, so the binder has to
    // be connected before this view is created.
    connect(&config.model(), &ConfigModel::changed, this, &PrimingBandsView::apply);
    connect(&config.model(), &ConfigModel::recordReplaced, this, &PrimingBandsView::apply);
    connect(&config.locks(), &EditorLockSet::changed, this, &PrimingBandsView::apply);
    apply();
}

// Either pointer may be null; the dry-start count passes no display. The spin box clamps to its
// range while the display gets the number as given, so the two differ for a value outside the
// range.
void PrimingBandsView::showIn(QSpinBox *editor, QLineEdit *display, int value) {
    if (editor) {
        const QSignalBlocker block(editor);
        editor->setValue(value);
    }
    if (display)
        display->setText(QString::number(value));
}

// The binder's own rule (firmware, switch, pending send); the sensor rule comes on top.
bool PrimingBandsView::binderAllows(const QWidget *editor) const {
    // An editor without a row in the table is not under the binder's rule and counts as allowed.
    // With a row, the record must allow it and its parameter must not be locked. The editor itself
    // must not be null.
    const Configuration_Class &c = m_channel.record();
    const ConfigEditorRow *row = ConfigEditorTable::find(editor->objectName());
    return !row || (ConfigEditorTable::allowed(*row, c) &&
                    !m_locks.isLocked(ConfigEditorTable::fieldFor(*row, c).param));
}

void PrimingBandsView::apply() {
    const Configuration_Class &c = m_channel.record();
    const int mode = m_channel.Band_Window_Mode();
    for (auto [button, kind, enabled] : {std::tuple{m_primingButton, PrimingBands::Kind::Priming,
                                                    m_channel.primingButtonEnabled()},
                                         std::tuple{m_dryStartButton, PrimingBands::Kind::DryStart,
                                                    m_channel.dryStartButtonEnabled()}}) {
        // Without the block, setChecked() would emit toggled and run the open or close slot from
        // inside the refresh.
        const QSignalBlocker block(button);
        button->setChecked(mode == int(kind));
        button->setEnabled(enabled);
    }
    if (m_priming) {
        const bool on = binderAllows(m_priming) && m_channel.primingEditorEnabled();
        m_priming->setEnabled(on);
        if (m_primingDisplay)
            m_primingDisplay->setEnabled(on);
        // An empty result means the channel has nothing of its own to show, and the record's time
        // is used: with 30 in the record, empty shows 30 and a result of 12 shows 12.
        const std::optional<int> shown = m_channel.primingShown();
        showIn(m_priming, m_primingDisplay, shown.value_or(c.PG_PrimingTime));
    }
    // The two-fuel temperature needs the sensor as well.
    if (m_twoFuelTemp) {
        const bool on = binderAllows(m_twoFuelTemp) && m_channel.sensorUsable();
        m_twoFuelTemp->setEnabled(on);
        if (m_twoFuelTempDisplay)
            m_twoFuelTempDisplay->setEnabled(on);
    }
    if (m_dryStart) {
        // Unlike the two editors above, this one follows the channel's answer alone;
        // binderAllows() is not asked.
        m_dryStart->setEnabled(m_channel.dryStartEditorEnabled());
        showIn(m_dryStart, nullptr, m_channel.dryStartShown().value_or(c.PG_Dry_Start_Count));
    }
}
