/*
 * Builds the Configuration page: a section list beside a stack of pages, a help line and a command
 * row, plus helper views that are handed the tab. Select_Section() keeps list, page and help line
 * in step, whether the call comes from the list, the keys or newly applied firmware rules.
 * Receive, Transmit and Default only file requests with the session, whose status signals come
 * back to showTransferStatus() and showUnsent(). Help runs through widget properties: watchHelp()
 * stores hint keys, and eventFilter() reads them when the mouse or the keyboard reaches a control.
 */
#include "ConfigurationTab.h"

#include "calibration/CorrectionTablesPanel.h"
#include "config/ConfigEditorBinder.h"
#include "config/ConfigEditorTable.h"
#include "config/ConfigGroupsView.h"
#include "config/ConfigHelpKeys.h"
#include "config/ConfigLiveView.h"
#include "config/FactoryDefaults.h"
#include "config/RcTablePanel.h"
#include "config/SwitchLampsView.h"
#include "dashboard/Dashboard.h"
#include "link/EcuConnection.h"
#include "link/ScriptCodes.h"
#include "link/ScriptEngine.h"
#include "session/CalibrationChannel.h"
#include "session/CompareChannel.h"
#include "session/ConfigChannel.h"
#include "session/ConfigTransferStatus.h"
#include "session/DashboardChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/AccessibleNames.h"
#include "settings/Language.h"
#include "settings/Settings_Class.h"
#include "settings/TextApplier.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int TopRowHeight = 44; // the Save/Load row of ConfigFileCommands
// Names of dynamic properties. The first remembers whether an editor is marked at present; the
// second holds a widget's hint key and also tells that it is already watched; the third points to
// the caption label to highlight.
const char *const UnsentProperty = "unsent";
const char *const HelpKeyProperty = "cfgHelpKey";
const char *const HelpLabelProperty = "cfgHelpLabel";
} // namespace

ConfigurationTab::ConfigurationTab(KestroSession &session, QWidget *parent)
    : TabPage(session, QStringLiteral("TabSheet_Configuration"), parent) {
    setProperty(TextApplier::OwnHelpLineProperty, true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, TopRowHeight, 8, 8);
    auto *middle = new QHBoxLayout;
    outer->addLayout(middle, 1);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Panel_CFG_Options_List"));
    m_list->setProperty(AccessibleNames::NameKeyProperty, QStringLiteral("CFG_Option_List"));
    m_list->setFixedWidth(200);
    middle->addWidget(m_list);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("Panel_CFG_Options"));
    middle->addWidget(m_stack, 1);
    buildSections();

    m_help = new QLabel(this);
    m_help->setObjectName(QStringLiteral("Label_CFG_Help"));
    m_help->setWordWrap(true);
    // The tab sets the help line's text itself.
    m_help->setProperty(TextApplier::TextKeyProperty, QString());
    outer->addWidget(m_help);

    auto *buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    connect(commandButton("Button_CFG_Receiv", QStringLiteral("Receiv"), QStringLiteral("Receive")),
            &QPushButton::clicked, this, &ConfigurationTab::Button_CFG_ReceivClick);
    connect(commandButton("Button_CFG_Transmitt", QStringLiteral("Transmitt"),
                          QStringLiteral("Transmit")),
            &QPushButton::clicked, this, &ConfigurationTab::Button_CFG_TransmittClick);
    connect(
        commandButton("Button_CFG_Default", QStringLiteral("Default"), QStringLiteral("Default")),
        &QPushButton::clicked, this, &ConfigurationTab::Button_CFG_DefaultClick);
    connect(commandButton("Button_CFG_Compare", QStringLiteral("Button_Compare"),
                          QStringLiteral("Compare")),
            &QPushButton::clicked, this, [this] { this->session().compare().openWindow(false); });
    // Collects the tab's direct push button children in the order commandButton() created them,
    // Receive first. It has to run before other code parents a push button to the tab, or that
    // button would land in this row too.
    for (QPushButton *b : findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        buttons->addWidget(b);
    m_transfer = new QLabel(this);
    m_transfer->setObjectName(QStringLiteral("Label_CFG_Transfer"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar_CFG_Transfer"));
    m_progress->setRange(0, 100);
    m_progress->setMaximumWidth(160);
    m_unsent = new QLabel(this);
    m_unsent->setObjectName(QStringLiteral("Label_CFG_Unsent"));
    buttons->addWidget(m_transfer);
    buttons->addWidget(m_progress);
    buttons->addStretch();
    buttons->addWidget(m_unsent);

    // The helpers are handed the tab after buildSections() has created and named the section
    // groups. ConfigLiveView in particular looks for its groups and time cells only once, in its
    // constructor, so whatever creates them has to run before it.
    Language &language = session.language();
    m_binder = new ConfigEditorBinder(
        session.config(), *this, [&language](const QString &key) { return language.text(key); },
        this);
    m_groups = new ConfigGroupsView(
        session, *this, [&language](const QString &key) { return language.text(key); }, this);
    m_rc = new RcTablePanel(session, *this, this);
    new SwitchLampsView(
        session.dashboard().dashboard().lamps(), *this,
        [&language](const QString &key) { return language.text(key); }, this);
    m_live = new ConfigLiveView(session, *this, this);
    // A new cylinder count has reset the dual injection scheme; its view closes.
    connect(m_binder, &ConfigEditorBinder::edited, this, [this](const QString &key) {
        if (key == QLatin1String("Inject_Num"))
            m_groups->showDualInjection(false);
    });

    ConfigTransferStatus &status = session.config().transferStatus();
    connect(&status, &ConfigTransferStatus::changed, this, &ConfigurationTab::showTransferStatus);
    connect(&status, &ConfigTransferStatus::unsentChanged, this, &ConfigurationTab::showUnsent);
    // The status signals tell only of changes, so the present state is shown once directly.
    showTransferStatus();
    showUnsent();
    // Every feature setup starts again at the first section.
    connect(&session.config(), &ConfigChannel::firmwareRulesApplied, this,
            [this] { Select_Section(1); });
    // A list without a current item reports row -1, which becomes section 0 and is refused by
    // Select_Section().
    connect(m_list, &QListWidget::currentRowChanged, this,
            [this](int row) { Select_Section(row + 1); });
    connect(&language, &Language::changed, this, &ConfigurationTab::showHelpLine);
    watchHelp();
    Select_Section(1);
}

// Every control that the language explains shows its hint in the help line while the mouse is
// over it; an editor highlights its caption label. Runs again when the tab is shown, for the
// controls the main window's wiring added since.
void ConfigurationTab::watchHelp() {
    const Language &language = session().language();
    const auto knows = [&language](const QString &key) { return language.knows(key); };
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // A stored hint key marks a widget that an earlier run has handled. The list is left out
        // because its help is a fixed text; it gets its event filter after the loop.
        if (w == m_help || w == m_list || w->property(HelpKeyProperty).isValid())
            continue;
        const QString key = ConfigHelpKeys::hintKey(w->objectName(), knows);
        if (key.isEmpty())
            continue;
        w->setProperty(HelpKeyProperty, key);
        // Push buttons get no caption label to highlight; check boxes and radio buttons do,
        // although they are buttons to Qt as well.
        if (!qobject_cast<QAbstractButton *>(w) || w->inherits("QCheckBox") ||
            w->inherits("QRadioButton")) {
            const QString labelName = ConfigHelpKeys::labelName(w->objectName());
            if (auto *label = findChild<QLabel *>(labelName))
                w->setProperty(HelpLabelProperty, QVariant::fromValue<QObject *>(label));
        }
        w->installEventFilter(this);
    }
    // Repeating this at each showing does not double the calls: Qt keeps a filter object once per
    // widget and just moves it to the front.
    m_list->installEventFilter(this);
}

void ConfigurationTab::showEvent(QShowEvent *event) {
    watchHelp();
    TabPage::showEvent(event);
    // Replies that arrived while the page was hidden were skipped, so the latest values are filled
    // in now.
    m_live->refresh();
}

// Chooses the help for a widget the mouse enters, or one the keyboard reaches if ConfigHelpKeys
// lets it follow the focus. It only observes: the event goes on to the base class and is not
// swallowed here.
bool ConfigurationTab::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    // The client card's editors explain themselves also when reached by the keyboard.
    const bool byKeyboard = (type == QEvent::FocusIn || type == QEvent::KeyPress) &&
                            ConfigHelpKeys::followsFocus(watched->objectName());
    if (type == QEvent::Enter || byKeyboard) {
        if (watched == m_list) {
            showListHelp();
        } else if (auto *label = qobject_cast<QLabel *>(
                       watched->property(HelpLabelProperty).value<QObject *>());
                   label && label->property(HelpKeyProperty).isValid()) {
            Show_Help(label);
        } else {
            // Reached when no label was stored or the label has no hint key of its own. The
            // widget's own key is used and nothing is highlighted.
            Show_Help_Text(watched->property(HelpKeyProperty).toString());
        }
    } else if (type == QEvent::Leave && watched != m_list) {
        showListHelp();
    }
    return TabPage::eventFilter(watched, event);
}

// A label whose hint follows the firmware carries its current key in the hint key property.
void ConfigurationTab::Show_Help(QLabel *label) {
    const QString current = label->property(TextApplier::HintKeyProperty).toString();
    Show_Help_Text(current.isEmpty() ? label->property(HelpKeyProperty).toString() : current);
    // Comes after Show_Help_Text(), which clears the former highlight and resets m_highlighted;
    // done earlier, the new highlight would be wiped at once.
    label->setStyleSheet(QStringLiteral("background-color: rgb(255, 198, 0);"));
    m_highlighted = label;
}

void ConfigurationTab::Show_Help_Text(const QString &hintKey) {
    if (m_highlighted)
        m_highlighted->setStyleSheet(QString());
    m_highlighted = nullptr;
    m_helpKey = hintKey;
    showHelpLine();
}

void ConfigurationTab::showListHelp() {
    Show_Help_Text(QStringLiteral("CFG_Option_List"));
}

void ConfigurationTab::showHelpLine() {
    if (m_help)
        m_help->setText(m_helpKey.isEmpty() ? QString() : session().language().text(m_helpKey));
}

QPushButton *ConfigurationTab::commandButton(const char *name, const QString &textKey,
                                             const QString &caption) {
    auto *b = new QPushButton(this);
    b->setObjectName(QLatin1String(name));
    // The command words are shared texts of the table, so they follow the language.
    b->setProperty(TextApplier::TextKeyProperty, textKey);
    const QString text = session().language().text(textKey);
    b->setText(text.isEmpty() ? caption : text);
    return b;
}

// Makes one list item and one m_pages entry for each row of the section table, in table order.
// Select_Section() reads m_pages at section - 1, so the table must run from 1 to SectionCount
// without gaps.
void ConfigurationTab::buildSections() {
    Language &language = session().language();
    m_correction =
        new CorrectionTablesPanel(session().calibration().tables(), session().language(), this);
    for (const ConfigSection &s : ConfigEditorTable::sections()) {
        const QString caption = language.text(s.captionKey);
        auto *item = new QListWidgetItem(caption.isEmpty() ? s.caption : caption, m_list);
        item->setData(Qt::UserRole, s.captionKey);
        // The three correction-table sections share one page: the panel shows the section's grid.
        if (s.number >= CorrectionTablesPanel::FirstSection &&
            s.number < CorrectionTablesPanel::FirstSection + 3) {
            // The panel enters the stack once, but its pointer goes into m_pages for each of the
            // three sections, so that section - 1 still finds the right page for the sections
            // after them.
            if (m_stack->indexOf(m_correction) < 0)
                m_stack->addWidget(m_correction);
            m_pages << m_correction;
            continue;
        }
        // Groups the Calibration and clients parts fill; each scrolls when taller than the tab.
        auto *scroll = new QScrollArea(m_stack);
        // Lets the group fill the viewport, so scroll bars appear only once its minimum size no
        // longer fits.
        scroll->setWidgetResizable(true);
        auto *group = new QGroupBox(item->text(), scroll);
        group->setObjectName(s.groupName);
        scroll->setWidget(group);
        m_stack->addWidget(scroll);
        m_pages << scroll;
    }
}

void ConfigurationTab::Select_Section(int section) {
    if (section < 1 || section > SectionCount)
        return;
    m_section = section;
    // setCurrentRow() emits currentRowChanged, which calls this method again. By then the row
    // already equals section - 1, so the inner call skips this step and the recursion ends there.
    if (m_list->currentRow() != section - 1)
        m_list->setCurrentRow(section - 1);
    m_stack->setCurrentWidget(m_pages.at(section - 1));
    m_correction->showSection(section);
    showListHelp();
}

// Movement stops at both ends: Down in section 16 selects 16 again. The key still counts as
// handled there, so the base class does not see it.
bool ConfigurationTab::pageKeyPressed(QKeyEvent *event) {
    if (event->key() == Qt::Key_Up) {
        Select_Section(m_section > 1 ? m_section - 1 : 1);
        return true;
    }
    if (event->key() == Qt::Key_Down) {
        Select_Section(m_section < SectionCount ? m_section + 1 : SectionCount);
        return true;
    }
    return TabPage::pageKeyPressed(event);
}

bool ConfigurationTab::ecuConnected() const {
    return session().ecu().connection().EcuConnected();
}

// A button never talks to the ECU itself: the polling loop picks the request up.
void ConfigurationTab::Button_CFG_ReceivClick() {
    if (ecuConnected())
        session().ecu().engine().setRequestedOperation(ScriptOperation::ReadConfiguration);
}

void ConfigurationTab::Button_CFG_TransmittClick() {
    if (ecuConnected())
        session().config().requestFullWrite();
}

// Lets FactoryDefaults rewrite the record inside replace(). The lambda fills outcome by reference
// and the lines after it read it, so this relies on replace() running the lambda before it
// returns. The connection state is only an input here: whether a full write follows is decided by
// outcome.transmitConfig, not by a check of its own as in the Transmit button.
void ConfigurationTab::Button_CFG_DefaultClick() {
    ConfigChannel &config = session().config();
    const Settings_Class &settings = session().settings();
    FactoryDefaults::DefaultOutcome outcome;
    config.model().replace([&](Configuration_Class &c) {
        outcome = FactoryDefaults::Button_CFG_Default(
            c, config.catalogues(), ecuConnected(), config.windowActivated(), settings.Transmit_Now,
            settings.Save_Load_Data);
    });
    config.announceFactoryReset(outcome.resetMap);
    if (outcome.transmitConfig)
        config.requestFullWrite();
}

void ConfigurationTab::showTransferStatus() {
    const ConfigTransferStatus &status = session().config().transferStatus();
    const QString key = status.textKey();
    m_transfer->setText(key.isEmpty() ? QString() : session().language().text(key));
    m_progress->setValue(status.progress());
    m_progress->setVisible(status.state() != ConfigTransferStatus::State::Idle);
}

// Edits the ECU has not got are marked on their editors and counted.
void ConfigurationTab::showUnsent() {
    const QStringList keys = session().config().transferStatus().unsentKeys();
    const qsizetype n = keys.size();
    m_unsent->setText(n == 0   ? QString()
                      : n == 1 ? QStringLiteral("1 change not written")
                               : QStringLiteral("%1 changes not written").arg(n));
    const Configuration_Class &c = session().config().record();
    for (const ConfigEditorRow &row : ConfigEditorTable::rows()) {
        QWidget *w = m_binder->editor(row.name);
        if (!w)
            continue;
        const bool marked = keys.contains(ConfigEditorTable::fieldFor(row, c).key);
        // An editor that was never marked has no such property, which reads as false, so it is
        // skipped and keeps its own style. Setting the style sheet only when the mark changes
        // spares restyling all editors on each signal.
        if (w->property(UnsentProperty).toBool() == marked)
            continue;
        w->setProperty(UnsentProperty, marked);
        w->setStyleSheet(marked ? QStringLiteral("background-color: #ffe08a;") : QString());
    }
}

// True while the correction tables report an edit in progress, whichever section is selected.
bool ConfigurationTab::blocksHotKeys() const {
    return m_correction->Table_Edit_Active();
}
