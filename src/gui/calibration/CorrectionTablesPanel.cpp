/*
 * Shows three correction tables as pages of a stack, one at a time, with a single value editor
 * shared by all of them. m_shown says which table the editor, the range text and the Clear and
 * Default buttons refer to, and showSection is where it changes. A selection in a grid puts its
 * top left cell into the editor; keys typed there pass through eventFilter to editorKey, which
 * commits the value, drops it or steps the whole block. The cells are never edited in place, so
 * typed values reach a table through this path.
 */
#include "CorrectionTablesPanel.h"

#include "calibration/CorrectionTables.h"
#include "dashboard/IndicatorWindows.h"
#include "settings/Language.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QColor SkyBlue(166, 202, 240);

// Cells filled by state: the live cell (lime on gas, yellow otherwise) over the selection.
class CellDelegate : public QStyledItemDelegate {
public:
    // The tables are kept by reference and read at each paint, so they must outlive the delegate.
    CellDelegate(const CorrectionTables &tables, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_tables(tables) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        // Later tests overwrite earlier ones: white, then the selection, then the live cell. A
        // cell that is both selected and live therefore shows the live colour.
        QColor fill = Qt::white;
        if (option.state & QStyle::State_Selected)
            fill = SkyBlue;
        if (index.data(CorrectionTable::LiveRole).toBool())
            fill = m_tables.liveGas() ? QColor(Qt::green) : QColor(Qt::yellow);
        // The cell is drawn entirely here without calling the base class, so the style adds no
        // selection colour or focus frame of its own.
        painter->fillRect(option.rect, fill);
        painter->setPen(Qt::black);
        painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
    }

private:
    const CorrectionTables &m_tables;
};

// Accepts digits and either decimal separator, in any order: "12.5" and "12,5" pass, "-3" does
// not. Empty text is refused too. It checks characters, not whether the text forms a valid number.
bool onlyNumberCharacters(const QString &text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isDigit() && c != u'.' && c != u',')
            return false;
    }
    return true;
}

} // namespace

CorrectionTablesPanel::CorrectionTablesPanel(CorrectionTables &tables, const Language &language,
                                             QWidget *parent)
    : QWidget(parent)
    , m_tables(tables) {
    setObjectName(QStringLiteral("Panel_CFG_Correction"));
    m_chooser = new QComboBox(this);
    m_chooser->setObjectName(QStringLiteral("ComboBox_CFG_Correction"));
    m_chooser->addItems({QStringLiteral("Pressure factors"), QStringLiteral("Offset gas"),
                         QStringLiteral("Offset petrol")});
    m_stack = new QStackedWidget(this);
    const char *panels[] = {"Panel_CFG_Cor_Fac", "Panel_CFG_OffSet_Gas", "Panel_CFG_OffSet_Petrol"};
    const char *grids[] = {"StringGrid_CFG_Cor_Fac", "StringGrid_CFG_OffSet_Gas",
                           "StringGrid_CFG_OffSet_Petrol"};
    // The value of Kind indexes both name arrays and m_grids, and the pages are added in that
    // order, so it is the page number and the chooser entry as well. A change of order must be
    // made in all of these places.
    for (const Kind kind : {Kind::Cor_Factor, Kind::OffSet_Gas, Kind::OffSet_Petrol}) {
        auto *panel = new QWidget(m_stack);
        panel->setObjectName(QLatin1String(panels[int(kind)]));
        auto *l = new QVBoxLayout(panel);
        l->setContentsMargins(5, 5, 5, 5);
        m_grids[size_t(kind)] = makeGrid(kind, grids[int(kind)]);
        l->addWidget(m_grids[size_t(kind)]);
        m_stack->addWidget(panel);
    }

    m_editor = new QLineEdit(this);
    m_editor->setObjectName(QStringLiteral("Edit_CFG_Factors"));
    m_editor->setReadOnly(true);
    m_editor->setMaximumWidth(90);
    m_editor->installEventFilter(this);
    // textEdited comes from typing and not from setText, so restoring the text in the handler does
    // not call it again.
    connect(m_editor, &QLineEdit::textEdited, this, &CorrectionTablesPanel::editorTextEdited);
    m_range = new QLabel(this);
    m_range->setObjectName(QStringLiteral("Label_CFG_Factors"));
    auto *clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("Button_CFG_Factor_Clear"));
    clear->setToolTip(language.text(u"Factor_Clear_Hint"));
    // m_shown is read at the click, so one button serves whichever table is on view.
    connect(clear, &QPushButton::clicked, this, [this] { m_tables.clear(m_shown); });
    auto *factory = new QPushButton(QStringLiteral("&Default"), this);
    factory->setObjectName(QStringLiteral("Button_CFG_Factor_Default"));
    factory->setToolTip(language.text(u"Factor_Default_Hint"));
    connect(factory, &QPushButton::clicked, this, [this] { m_tables.setFactory(m_shown); });

    auto *row = new QHBoxLayout;
    row->addWidget(m_chooser);
    row->addWidget(m_editor);
    row->addWidget(m_range);
    row->addStretch(1);
    row->addWidget(clear);
    row->addWidget(factory);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addWidget(m_stack, 1);

    // Activated, not changed: choosing the same table again shows it after a tab change hid it.
    connect(m_chooser, &QComboBox::activated, this,
            [this](int i) { showSection(FirstSection + i); });
    connect(&m_tables, &CorrectionTables::liveGasChanged, this,
            [this] { shownGrid()->viewport()->update(); });
    // This comes last because it fills the editor and the range label and selects a cell in a
    // grid, all of which must exist by now.
    showSection(FirstSection);
}

QTableView *CorrectionTablesPanel::makeGrid(Kind kind, const char *name) {
    auto *view = new QTableView(this);
    view->setObjectName(QLatin1String(name));
    // The model has to be set before selectionModel() is used below, since setModel gives the view
    // a new selection model.
    view->setModel(&m_tables.table(kind));
    // A view does not take ownership of its delegate; making the view its parent gets it deleted
    // in time.
    view->setItemDelegate(new CellDelegate(m_tables, view));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Keeps a selection to one rectangular block, which editorKey can describe by its four edges.
    view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view->horizontalHeader()->setMinimumSectionSize(20);
    view->verticalHeader()->setMinimumSectionSize(12);
    view->installEventFilter(this);
    view->setCornerButtonEnabled(false);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CorrectionTablesPanel::showSelectedText);
    // A click hands the keyboard to the value editor.
    connect(view, &QTableView::clicked, this, [this] {
        showSelectedText();
        m_editor->setFocus();
        m_editor->selectAll();
    });
    connect(view, &QTableView::doubleClicked, this, [this, kind] {
        emit indicatorRequested(IndicatorWindows::openedByCorrectionGrid(int(kind)));
    });
    // A new layout replaces the selection model's indexes.
    connect(&m_tables.table(kind), &QAbstractItemModel::modelReset, this, [this, view] {
        // All three grids share the editor, so a reset of a table that is not on view must not
        // change its text.
        if (view == shownGrid())
            showSelectedText();
    });
    return view;
}

CorrectionTable &CorrectionTablesPanel::shownTable() const {
    return m_tables.table(m_shown);
}

// Sections count from FirstSection; a number outside the three tables is ignored and the present
// one stays.
void CorrectionTablesPanel::showSection(int section) {
    const int i = section - FirstSection;
    if (i < 0 || i > 2)
        return;
    // Set first, because shownTable() and collapse() below work on the table it names.
    m_shown = Kind(i);
    if (m_chooser->currentIndex() != i)
        m_chooser->setCurrentIndex(i);
    m_stack->setCurrentIndex(i);
    m_stack->currentWidget()->show();
    m_range->setText(shownTable().rangeText());
    collapse();
}

bool CorrectionTablesPanel::Table_Edit_Active() const {
    // focusWidget is null when no widget of the application has the focus, and the answer is then
    // false.
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == m_editor || isAncestorOf(focus));
}

void CorrectionTablesPanel::showSelectedText() {
    const QModelIndexList selected = shownGrid()->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // selectedIndexes has no promised order, so the top left cell is searched for: lowest row
    // first, then lowest column. For rows 1 to 2 and columns 2 to 3 that is row 1, column 2.
    QModelIndex topLeft = selected.first();
    for (const QModelIndex &i : selected) {
        if (i.row() < topLeft.row() || (i.row() == topLeft.row() && i.column() < topLeft.column()))
            topLeft = i;
    }
    m_editor->setText(topLeft.data().toString().trimmed());
    // A block is stepped, not typed into.
    m_editor->setReadOnly(selected.size() > 1);
}

void CorrectionTablesPanel::editorTextEdited(const QString &text) {
    // A refused character puts back the whole text of the cell, not just the state before that
    // key: with 10 in the cell, typing 125x returns to 10.
    if (!onlyNumberCharacters(text))
        showSelectedText();
}

// Reduces the selection to its top left cell and reloads the editor from it. With the current cell
// at row 3, column 2 and a block over rows 1 to 3 and columns 2 to 4, row 1, column 2 remains. If
// there is no current cell, the search starts from the first one.
void CorrectionTablesPanel::collapse() {
    QTableView *view = shownGrid();
    const QModelIndex current =
        view->currentIndex().isValid() ? view->currentIndex() : view->model()->index(0, 0);
    QModelIndexList selected = view->selectionModel()->selectedIndexes();
    QModelIndex topLeft = current;
    for (const QModelIndex &i : selected) {
        if (i.row() < topLeft.row() || (i.row() == topLeft.row() && i.column() < topLeft.column()))
            topLeft = i;
    }
    if (topLeft.isValid())
        view->setCurrentIndex(topLeft);
    // Needed even when the selection stays the same: no selectionChanged comes then, and rejected
    // typing would remain in the editor.
    showSelectedText();
}

// Handles a key pressed in the value editor. True means it is used up; false lets the line edit
// treat it as usual, as with digits or Left and Right.
bool CorrectionTablesPanel::editorKey(QKeyEvent *event) {
    QTableView *view = shownGrid();
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    CorrectionTable &table = shownTable();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_tables.markModified();
        // Typed text is written only to a single cell. For a block, Enter writes no text and just
        // collapses the selection.
        if (selected.size() == 1)
            m_editor->setText(table.Commit_Cell(selected.first().row(), selected.first().column(),
                                                m_editor->text()));
        collapse();
        view->setFocus();
        return true;
    case Qt::Key_Escape:
        // Nothing is committed, so collapse() replaces the typed text with the stored value.
        collapse();
        view->setFocus();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (event->modifiers() & Qt::ShiftModifier || selected.isEmpty())
            return false;
        m_tables.markModified();
        // Finds the edges of the block; a single cell gives equal edges. Four cells in rows 1 to 2
        // and columns 2 to 3 lead to stepBlock(1, 2, 2, 3, 1) for Up, and -1 as the last argument
        // for Down.
        int top = selected.first().row(), bottom = top;
        int left = selected.first().column(), right = left;
        for (const QModelIndex &i : selected) {
            top = std::min(top, i.row());
            bottom = std::max(bottom, i.row());
            left = std::min(left, i.column());
            right = std::max(right, i.column());
        }
        m_editor->setText(
            table.stepBlock(top, left, bottom, right, event->key() == Qt::Key_Up ? 1 : -1));
        return true;
    }
    default:
        return false;
    }
}

bool CorrectionTablesPanel::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_editor)
        return editorKey(key);
    // Enter on the grid does what a click does: it hands the keyboard to the editor with its text
    // selected. Consuming the key keeps the grid from handling it as well.
    if (watched == shownGrid() && !(key->modifiers() & Qt::ShiftModifier) &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // A block stays read-only in the editor, where Up and Down can still step it.
        m_editor->setReadOnly(shownGrid()->selectionModel()->selectedIndexes().size() > 1);
        m_editor->setFocus();
        m_editor->selectAll();
        return true;
    }
    return false;
}
