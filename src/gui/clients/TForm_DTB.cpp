/*
 * Shows the client files held by a ClientsWindow object as a list and hands the chosen row back to
 * it for loading. Control starts when the window is shown or activated: it moves beside the main
 * window and tells the state object, whose changed signal then brings buttons, status text and
 * progress up to date through showState(). The rows come straight from the state's model, and a
 * model reset is bracketed by two handlers that carry the current row across it. Loading goes the
 * other way, and the window closes itself when the state reports success.
 */
#include "clients/TForm_DTB.h"

#include "clients/ClientsWindow.h"
#include "settings/AccessibleNames.h"
#include "shell/TabOrder.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>

// The widget has no Qt parent, so the main window does not own it and whoever creates it must
// delete it. The state is held by reference and has to outlive the window.
TForm_DTB::TForm_DTB(ClientsWindow &state, QWidget *mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint)
    , m_state(state)
    , m_main(mainWindow) {
    setObjectName(QStringLiteral("Form_DTB"));
    TabOrder::follow(this);
    setWindowTitle(QStringLiteral("Clients database"));
    setFixedSize(ClientSize);
    build();
    // The signal tells of later changes only, so showState() is called once by hand to show the
    // state as it is now.
    connect(&m_state, &ClientsWindow::changed, this, &TForm_DTB::showState);
    showState();
}

void TForm_DTB::build() {
    constexpr int ListHeight = 392;
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("ListView_DTB"));
    m_list->setGeometry(0, 0, ClientSize.width(), ListHeight);
    // The model goes in before the header and selection set-up below. Header sections exist only
    // with a model, and setModel() gives the view a new selection model, so a connection made
    // earlier would listen to the old one.
    m_list->setModel(&m_state.model());
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setItemsExpandable(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list is the window: its title names it.
    m_list->setProperty(AccessibleNames::NameKeyProperty, QStringLiteral("Form_DTB"));
    m_list->setMouseTracking(true); // hot tracking
    QFont bold = m_list->font();
    bold.setBold(true);
    m_list->setFont(bold);
    QHeaderView *header = m_list->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setMinimumSectionSize(0);
    // The model must offer at least nine columns, one for each width. The widths add up to 778 of
    // the window's 780 pixels, and the last column, of width 0, is hidden as well.
    for (int c = 0; c < int(ColumnWidths.size()); ++c) {
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        header->resizeSection(c, ColumnWidths.at(size_t(c)));
    }
    header->setSectionHidden(ColumnWidths.size() - 1, true);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { m_state.model().sortByColumn(column); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, &TForm_DTB::Button_DTB_LoadClick);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TForm_DTB::showComments);
    // The current row and the selection are kept by file name over a new look at the folder.
    // A row that was only current (the list took the focus) must not come back selected, or
    // Load would take a file nobody chose.
    ClientListModel &model = m_state.model();
    // Runs before the reset, while the row number still leads to the right file name. With a row
    // that is current but not selected, m_current gets its name and m_selected stays empty.
    const auto remember = [this] {
        const QModelIndex current = m_list->currentIndex();
        m_current = current.isValid() ? m_state.model().fileName(current.row()) : QString();
        m_selected = m_list->selectionModel()->hasSelection() ? m_current : QString();
    };
    const auto restore = [this] {
        const int row = m_current.isEmpty() ? -1 : m_state.model().rowOf(m_current);
        // Nothing was remembered, or the file is no longer listed: the list stays without a
        // current row.
        if (row < 0)
            return;
        const QModelIndex index = m_state.model().index(row, 0);
        // NoUpdate moves the current index and leaves the selection alone, while the view's own
        // setCurrentIndex() also selects the row.
        if (m_selected.isEmpty())
            m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        else
            m_list->setCurrentIndex(index);
    };
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, remember);
    // Slots run in the order they were connected. The view was attached by setModel() above, so it
    // has finished its own reset before restore sets the row again.
    connect(&model, &QAbstractItemModel::modelReset, this, restore);

    m_commentsLabel = new QLabel(this);
    m_commentsLabel->setObjectName(QStringLiteral("Label_DTB_Comments"));
    m_commentsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_commentsLabel->setGeometry(4, ListHeight + 8, 84, 32);

    m_comments = new QPlainTextEdit(this);
    m_comments->setObjectName(QStringLiteral("Memo_DTB_Comments"));
    m_comments->setReadOnly(true);
    m_comments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_comments->setGeometry(94, ListHeight + 8, 577, 32);
    m_commentsLabel->setBuddy(m_comments);

    m_load = new QPushButton(this);
    m_load->setObjectName(QStringLiteral("Button_DTB_Load"));
    m_load->setText(QStringLiteral("Load"));
    QFont loadFont = m_load->font();
    loadFont.setBold(true);
    m_load->setFont(loadFont);
    m_load->setCursor(Qt::PointingHandCursor);
    m_load->setGeometry(682, ListHeight + 8, 89, 30);
    m_load->setEnabled(false);
    connect(m_load, &QPushButton::clicked, this, &TForm_DTB::Button_DTB_LoadClick);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Label_DTB_Status"));
    m_status->setGeometry(94, ListHeight + 44, 460, 20);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar_DTB_Scan"));
    m_progress->setGeometry(560, ListHeight + 46, 111, 16);
    m_progress->setTextVisible(false);
}

// The frame's corner is used, title bar included: with the main window's frame at (100, 50) this
// window goes to (100, 105). Without a main window it stays where it is.
void TForm_DTB::place() {
    if (m_main)
        move(m_main->frameGeometry().left(), m_main->frameGeometry().top() + BelowMainTop);
}

void TForm_DTB::changeEvent(QEvent *event) {
    // ActivationChange arrives both on gaining and on losing activation; isActiveWindow() lets
    // only the gain through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        place();
        m_state.activated();
    }
    QWidget::changeEvent(event);
}

void TForm_DTB::showEvent(QShowEvent *event) {
    place();
    // The state learns that the window is shown before it is told of the activation. Showing a
    // window normally activates it too, so activated() can run twice for one opening.
    m_state.setShown(true);
    m_state.activated();
    QWidget::showEvent(event);
}

void TForm_DTB::hideEvent(QHideEvent *event) {
    m_state.setShown(false);
    QWidget::hideEvent(event);
}

void TForm_DTB::showComments() {
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    // One line, in the stored form: the line-break characters are not turned back.
    m_comments->setPlainText(m_state.model().cell(current.row(), ClientListModel::CommentsColumn));
}

void TForm_DTB::showState() {
    m_load->setEnabled(m_state.loadEnabled());
    m_status->setText(m_state.statusText());
    const ClientsWindow::Status s = m_state.status();
    const bool scanning = s.kind == ClientsWindow::Status::Kind::Scanning;
    m_progress->setVisible(scanning);
    // A range of 0 to 0 would turn the bar into a busy indicator, so a total of 0 becomes 0 to 1.
    // The range is set before the value because QProgressBar ignores a value outside its range.
    m_progress->setRange(0, std::max(s.total, 1));
    m_progress->setValue(s.done);
    // A model reset drops the current row without currentRowChanged, so showComments() does not
    // run then and the text of an emptied list is cleared here.
    if (m_state.model().rowCount() == 0)
        m_comments->clear();
}

// Serves the button and the double click alike and reads the row from the list itself. A row that
// is current but not selected is passed as -1, which leaves the answer to load(); the window stays
// open unless that returns true.
void TForm_DTB::Button_DTB_LoadClick() {
    const QModelIndex current = m_list->currentIndex();
    const bool selected = m_list->selectionModel()->hasSelection() && current.isValid();
    if (m_state.load(selected ? current.row() : -1))
        close();
}
