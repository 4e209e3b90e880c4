/*
 * Adds the client controls to the Configuration page: two labels, a bar with Find, Again, New and
 * Archive, and keyboard movement between the client editors. User actions go to ClientSearch, and
 * its signals come back to showFindState and showHighlight, so the search object holds the state
 * and the widgets only mirror it. Existing widgets are looked up by object name and skipped when
 * absent, so renaming one silently drops its behaviour. The constructor builds the widgets before
 * it connects and runs the show methods, which use them.
 */
#include "clients/ClientCardView.h"

#include "clients/ClientRules.h"
#include "clients/ClientSearch.h"
#include "clients/TForm_DTB.h"
#include "config/ConfigEditorTable.h"
#include "config/ConfigModel.h"
#include "config/ConfigurationTab.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/KestroSession.h"
#include "settings/Language.h"
#include "settings/TextApplier.h"
#include "shell/TForm_KestroGAS.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace {

constexpr int ConfigurationPage = 1;

// Enter or Down, and Up, from each client editor.
struct FocusMove {
    const char *from;
    const char *down;
    const char *up;
};
// The car and owner editors form two separate chains. The comments memo is left out, so Enter and
// the arrows keep their usual meaning in it. The constructor installs the key filter from this
// same table, so a new row needs no other change.
constexpr FocusMove FocusMoves[] = {
    {"Edit_CFG_Car_Num", "Edit_CFG_Car_Model", nullptr},
    {"Edit_CFG_Car_Model", "Edit_CFG_Car_Engine", "Edit_CFG_Car_Num"},
    {"Edit_CFG_Car_Engine", "Edit_CFG_Car_Date_Mounting_set", "Edit_CFG_Car_Model"},
    {"Edit_CFG_Car_Date_Mounting_set", nullptr, "Edit_CFG_Car_Engine"},
    {"Edit_CFG_Owner_Name", "Edit_CFG_Owner_Phone", nullptr},
    {"Edit_CFG_Owner_Phone", "Edit_CFG_Owner_Address", "Edit_CFG_Owner_Name"},
    {"Edit_CFG_Owner_Address", nullptr, "Edit_CFG_Owner_Phone"},
};

// Disabled with their labels while the card has no car number.
constexpr const char *ClientFields[] = {
    "Edit_CFG_Car_Model",
    "Label_CFG_Car_Model",
    "Edit_CFG_Car_Engine",
    "Label_CFG_Car_Engine",
    "Edit_CFG_Car_Date_Mounting_set",
    "Label_CFG_Car_Date_Mounting",
    "Edit_CFG_Owner_Name",
    "Label_CFG_Owner_Name",
    "Edit_CFG_Owner_Phone",
    "Label_CFG_Owner_Phone",
    "Edit_CFG_Owner_Address",
    "Label_CFG_Owner_Address",
    "Label_CFG_Car_Date_Save",
    "Memo_CFG_Comments",
};

// Finding one of these groups in the current section is what makes showSection display the bar.
const QStringList ClientGroups{QStringLiteral("GroupBox_CFG_Car"),
                               QStringLiteral("GroupBox_CFG_Owner"),
                               QStringLiteral("GroupBox_CFG_Comments")};

} // namespace

// The window becomes the parent and deletes this object. The session and both windows are kept by
// reference and must outlive it.
ClientCardView::ClientCardView(KestroSession &session, TForm_KestroGAS &window,
                               TForm_DTB &clientsWindow)
    : QObject(&window)
    , m_session(session)
    , m_window(window)
    , m_clientsWindow(clientsWindow) {
    QWidget *tab = window.page(ConfigurationPage);
    buildCarNumberLabel(tab);
    buildInjectorsLabel(tab);
    buildBar(tab);
    for (const FocusMove &move : FocusMoves) {
        if (auto *w = tab->findChild<QWidget *>(QLatin1String(move.from)))
            w->installEventFilter(this);
    }
    ClientSearch &search = session.clientSearch();
    connect(&search, &ClientSearch::stateChanged, this, &ClientCardView::showFindState);
    connect(&search, &ClientSearch::highlightChanged, this, &ClientCardView::showHighlight);
    connect(&session.configFiles(), &ConfigFileService::carNumberChanged, this,
            &ClientCardView::enableClientFields);
    // The signals report later changes only, so the starting state is shown by hand. This has to
    // follow buildBar, which creates the buttons that showFindState sets.
    showFindState();
    showHighlight();
    enableClientFields();
}

// The object name doubles as the key for the translated text; the caption is used only when the
// language has none.
QPushButton *ClientCardView::button(QWidget *parent, const char *name, const char *caption) {
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    const QString text = m_session.language().text(QString::fromLatin1(name));
    b->setText(text.isEmpty() ? QLatin1String(caption) : text);
    // A click must not take the keyboard away from the editor in use.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The label sits before the car number editor of the Save / Load row.
void ClientCardView::buildCarNumberLabel(QWidget *page) {
    auto *editor = page->findChild<QLineEdit *>(QStringLiteral("Edit_CFG_Car_Num"));
    // An existing label means the row is already arranged; going on would shift it a second time.
    if (!editor || page->findChild<QLabel *>(QStringLiteral("Label_CFG_Car_Num")))
        return;
    auto *label = new QLabel(m_session.language().text(u"Label_CFG_Car_Num"), page);
    label->setObjectName(QStringLiteral("Label_CFG_Car_Num"));
    label->setBuddy(editor);
    // A copy, because the editor's old width is still needed for the shift after its geometry has
    // changed.
    const QRect at = editor->geometry();
    constexpr int LabelWidth = 72;
    constexpr int EditorWidth = 84;
    label->setGeometry(at.x(), at.y(), LabelWidth, at.height());
    editor->setGeometry(at.x() + LabelWidth, at.y(), EditorWidth, at.height());
    // The widgets that follow move by the extra width and give up half of it on the right. With an
    // old editor width of 100, the shift is 72 + 84 - 100 = 56: they start 56 further right and
    // become 28 narrower.
    const int shift = LabelWidth + EditorWidth - at.width();
    for (const char *name : {"Label_CFG_Car_File", "Label_CFG_Car_Date_Save"}) {
        if (auto *w = page->findChild<QWidget *>(QLatin1String(name)))
            w->setGeometry(w->geometry().translated(shift, 0).adjusted(0, 0, -shift / 2, 0));
    }
}

// "Injectors : <type>" at the head of the car group, following the record and the language.
void ClientCardView::buildInjectorsLabel(QWidget *tab) {
    auto *car = tab->findChild<QWidget *>(QStringLiteral("GroupBox_CFG_Car"));
    auto *form = car ? car->findChild<QFormLayout *>() : nullptr;
    if (!form || tab->findChild<QLabel *>(QStringLiteral("Label_CFG_Car_Injectors")))
        return;
    auto *label = new QLabel(car);
    label->setObjectName(QStringLiteral("Label_CFG_Car_Injectors"));
    label->setProperty(TextApplier::TextKeyProperty, QString()); // composed here
    form->insertRow(0, label);
    const auto show = [this, label] {
        label->setText(m_session.language().text(u"Label_CFG_Car_Injectors") +
                       QStringLiteral(" : ") + m_session.config().record().Inject_Type);
    };
    // With the label as context, both connections end when it is destroyed, so the lambda cannot
    // run with a dangling pointer.
    connect(&m_session.config().model(), &ConfigModel::changed, label, show);
    connect(&m_session.language(), &Language::changed, label, show);
    show();
}

void ClientCardView::buildBar(QWidget *tab) {
    m_bar = new QWidget(tab);
    m_bar->setObjectName(QStringLiteral("Panel_CFG_Clients"));
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(0, 0, 0, 0);
    m_find = button(m_bar, "Button_CFG_User_Find", "Find");
    m_find->setCheckable(true);
    m_findText = new QLineEdit(m_bar);
    m_findText->setObjectName(QStringLiteral("Edit_CFG_User_Find"));
    m_findText->setFixedWidth(160);
    m_again = button(m_bar, "Button_CFG_User_Again", "Again");
    m_new = button(m_bar, "Button_CFG_User_New", "New");
    m_archive = button(m_bar, "Button_CFG_User_Archive", "Archive");
    // The casts give the list one common element type, which the loop needs for deduction.
    for (QWidget *w : {static_cast<QWidget *>(m_find), static_cast<QWidget *>(m_findText),
                       static_cast<QWidget *>(m_again), static_cast<QWidget *>(m_new)})
        row->addWidget(w);
    // The stretch takes the free space and pushes Archive to the right end.
    row->addStretch();
    row->addWidget(m_archive);
    // Under the sections, above the help line.
    if (auto *outer = qobject_cast<QBoxLayout *>(tab->layout()))
        outer->insertWidget(1, m_bar);

    ClientSearch &search = m_session.clientSearch();
    // The text field is hidden while Find is up and is shown by showFindState on stateChanged, so
    // the focus request comes after setFindDown.
    connect(m_find, &QPushButton::toggled, this, [this, &search](bool down) {
        search.setFindDown(down);
        if (down)
            m_findText->setFocus();
    });
    connect(m_findText, &QLineEdit::textChanged, &search, &ClientSearch::setFindText);
    connect(m_again, &QPushButton::clicked, &search, &ClientSearch::again);
    // The record is started first, then the cursor goes to the car number, the field that unlocks
    // the others.
    connect(m_new, &QPushButton::clicked, this, [this, &search] {
        search.newClient();
        focusEditor(QStringLiteral("Edit_CFG_Car_Num"));
    });
    // show() alone would leave an already open window behind this one, so it is also raised and
    // activated.
    connect(m_archive, &QPushButton::clicked, this, [this] {
        m_clientsWindow.show();
        m_clientsWindow.raise();
        m_clientsWindow.activateWindow();
    });

    m_sections = tab->findChild<QStackedWidget *>(QStringLiteral("Panel_CFG_Options"));
    if (m_sections)
        connect(m_sections, &QStackedWidget::currentChanged, this, &ClientCardView::showSection);
    // currentChanged has not fired for the section already in front, so the bar's visibility is
    // set once here.
    showSection();
}

// The buttons show with the car, owner and comments sections.
void ClientCardView::showSection() {
    // Without a stack or a current section there is no page, and the bar stays hidden.
    QWidget *page = m_sections ? m_sections->currentWidget() : nullptr;
    bool client = false;
    for (const QString &group : ClientGroups)
        client = client || (page && page->findChild<QWidget *>(group));
    m_bar->setVisible(client);
}

// Find and New exclude each other: while Find is down, the text field and Again are available and
// New is not.
void ClientCardView::showFindState() {
    const ClientSearch &search = m_session.clientSearch();
    const bool down = search.findDown();
    {
        // Unblocked, setChecked would emit toggled, which calls setFindDown again and moves the
        // focus. The braces end the block right after the call.
        const QSignalBlocker block(m_find);
        m_find->setChecked(down);
    }
    m_findText->setVisible(down);
    m_again->setEnabled(down);
    m_new->setEnabled(!down);
    // While the user types, both texts already match and the field is left alone; setText would
    // throw the cursor to the end. The blocker keeps a text set from here from going back to the
    // search as user input.
    if (m_findText->text() != search.findText()) {
        const QSignalBlocker block(m_findText);
        m_findText->setText(search.findText());
    }
}

void ClientCardView::showHighlight() {
    const QStringList blue = m_session.clientSearch().highlighted();
    const QStringList &labels = ClientRules::clientLabels();
    QWidget *tab = m_window.page(ConfigurationPage);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto *label = tab->findChild<QLabel *>(labels.at(i));
        if (!label)
            continue;
        // The first entry of clientLabels() is treated as the car number, so the order of that
        // list matters.
        const bool carNumber = i == 0;
        // Highlighting wins: a found car number turns blue and goes back to red afterwards, while
        // other labels go back to black.
        const char *colour = blue.contains(labels.at(i)) ? "blue" : carNumber ? "red" : "black";
        label->setProperty("clientColour", QLatin1String(colour));
        // The palette, not a style sheet: the help line's highlight owns the label's sheet.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(QLatin1String(colour)));
        label->setPalette(palette);
        if (carNumber && !label->font().bold()) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
    }
}

// The car number editor is not in ClientFields, so it stays usable on an empty card and typing
// there can enable the rest.
void ClientCardView::enableClientFields() {
    const bool on = !m_session.configFiles().carNumberText().isEmpty();
    QWidget *tab = m_window.page(ConfigurationPage);
    for (const char *name : ClientFields) {
        if (auto *w = tab->findChild<QWidget *>(QLatin1String(name)))
            w->setEnabled(on);
    }
}

bool ClientCardView::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true stops the key before the editor sees it. A watched object that is not a
        // widget arrives as null, which moveFocus rejects.
        if (moveFocus(qobject_cast<QWidget *>(watched), key))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// Return and the keypad's Enter are different key codes, so both are tested. Down in
// Edit_CFG_Car_Model leads to Edit_CFG_Car_Engine and Up to Edit_CFG_Car_Num; Up in
// Edit_CFG_Car_Num has no target, yet the key is still consumed.
bool ClientCardView::moveFocus(QWidget *from, int key) {
    const bool down = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down;
    if (!from || (!down && key != Qt::Key_Up))
        return false;
    for (const FocusMove &move : FocusMoves) {
        if (from->objectName() != QLatin1String(move.from))
            continue;
        const char *target = down ? move.down : move.up;
        if (target)
            focusEditor(QLatin1String(target));
        // The key is the card's even where it leads nowhere.
        return true;
    }
    return false;
}

// Focuses an enabled editor, bringing its section forward first.
void ClientCardView::focusEditor(const QString &name) {
    QWidget *tab = m_window.page(ConfigurationPage);
    auto *target = tab->findChild<QWidget *>(name);
    // A disabled editor is refused and the focus stays put, as when Enter is pressed in the car
    // number while the card has none.
    if (!target || !target->isEnabled())
        return;
    auto *configuration = qobject_cast<ConfigurationTab *>(tab);
    // Walks up from the editor to find the group box that belongs to a section, since sections are
    // matched by group name. If the page is not a ConfigurationTab, the walk is skipped and only
    // the focus is set.
    for (QWidget *w = target->parentWidget(); w && configuration; w = w->parentWidget()) {
        if (!qobject_cast<QGroupBox *>(w))
            continue;
        for (const ConfigSection &s : ConfigEditorTable::sections()) {
            // A section already in front is not selected again, so moving within one group causes
            // no switch.
            if (s.groupName == w->objectName() && configuration->currentSection() != s.number)
                configuration->Select_Section(s.number);
        }
    }
    // Comes last, because a widget in a hidden section cannot take the keyboard until that section
    // is shown.
    target->setFocus();
}
