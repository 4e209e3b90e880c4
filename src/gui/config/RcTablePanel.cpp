/*
 * Builds the remote-control table and swaps it with the level sensor group inside the tab's scroll
 * area. An edited cell goes into the session's RcTable, and the grid is filled again from there,
 * so the table holds the values and the grid only shows them. Live data moves a red mark to the
 * row of the current level count, while a variant without the table or a lost connection brings
 * the level group back. If the level group is not found nothing is built, and showTable(),
 * showValues() and markLevel() return at once.
 */
#include "config/RcTablePanel.h"

#include "config/RcTable.h"
#include "link/EcuConnection.h"
#include "link/LiveDataDecoder.h"
#include "session/AppState.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

constexpr int LevelRowsPerEntry = 8; // the level count's row is L div 8

// Only digits can be typed; the table limits the value to 127.
class DigitsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override {
        auto *edit = new QLineEdit(parent);
        // The validator belongs to the line edit and is deleted with it when the view drops the
        // editor.
        edit->setValidator(new QIntValidator(0, 999, edit));
        return edit;
    }
};

} // namespace

RcTablePanel::RcTablePanel(KestroSession &session, QWidget &root, QObject *parent)
    : QObject(parent)
    , m_session(session) {
    m_levelGroup = root.findChild<QWidget *>(QStringLiteral("GroupBox_CFG_Gas_Level_Sensor"));
    if (!m_levelGroup)
        return;
    // The content of a QScrollArea is a child of its viewport, and the viewport is a child of the
    // scroll area, hence two steps up. If that widget is something else the cast gives null, and
    // showTable() then changes only the flag and the button.
    m_scroll = qobject_cast<QScrollArea *>(
        m_levelGroup->parentWidget() ? m_levelGroup->parentWidget()->parentWidget() : nullptr);
    m_button = new QPushButton(QStringLiteral("RC"), m_levelGroup);
    m_button->setObjectName(QStringLiteral("Button_CFG_RC"));
    m_button->setCheckable(true);
    m_button->hide();
    if (auto *form = qobject_cast<QFormLayout *>(m_levelGroup->layout()))
        form->addRow(m_button);

    // Root is the parent only until the table is first shown; setWidget() then moves the group
    // into the scroll area.
    m_group = new QGroupBox(QStringLiteral("RC PWM"), &root);
    m_group->setObjectName(QStringLiteral("GroupBox_CFG_RC"));
    m_group->hide();
    auto *v = new QVBoxLayout(m_group);
    m_grid = new QTableWidget(RcTable::Rows, 2, m_group);
    m_grid->setObjectName(QStringLiteral("StringGrid_CFG_RC_PWM"));
    m_grid->verticalHeader()->hide();
    m_grid->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("PWM")});
    m_grid->setItemDelegateForColumn(1, new DigitsDelegate(m_grid));
    for (int r = 0; r < RcTable::Rows; ++r) {
        auto *number = new QTableWidgetItem(QString::number(r));
        // Without the editable flag the row number cannot be changed.
        number->setFlags(Qt::ItemIsEnabled);
        number->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(r, 0, number);
        // Every value cell gets its item here, which lets showValues() and markLevel() use item(r,
        // 1) without a null test.
        auto *value = new QTableWidgetItem;
        value->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(r, 1, value);
    }
    v->addWidget(m_grid);
    m_result = new QLabel(m_group);
    m_result->setObjectName(QStringLiteral("Label_CFG_RC_Result"));
    m_result->setWordWrap(true);
    v->addWidget(m_result);
    auto *buttons = new QHBoxLayout;
    v->addLayout(buttons);
    const auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, m_group);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    RcTable &table = m_session.config().rcTable();
    connect(button("Button_CFG_RC_Default", QStringLiteral("Default")), &QPushButton::clicked,
            &table, &RcTable::fillDefault);
    connect(button("Button_CFG_RC_Load", QStringLiteral("Load CSV")), &QPushButton::clicked, this,
            &RcTablePanel::chooseFile);
    connect(button("Button_CFG_RC_Close", QStringLiteral("Close")), &QPushButton::clicked, this,
            [this] { showTable(false); });
    connect(m_button, &QPushButton::toggled, this, &RcTablePanel::showTable);
    connect(&table, &RcTable::changed, this, &RcTablePanel::showValues);
    // itemChanged also fires for text and colours set by the panel itself; m_filling keeps those
    // from being stored as edits. toInt() makes 0 of text that is no number.
    connect(m_grid, &QTableWidget::itemChanged, this, [this, &table](QTableWidgetItem *item) {
        if (m_filling || item->column() != 1)
            return;
        table.setValue(item->row(), item->text().toInt());
        showValues(); // a value above 127 shows as 127
    });

    LiveDataDecoder &live = m_session.ecu().connection().liveData();
    // The hardware variant decides whether the ECU has a remote-control table at all.
    connect(&live, &LiveDataDecoder::variantCodeChanged, this, [this, &live] {
        m_button->setVisible(live.rcButtonVisible());
        if (!live.rcButtonVisible() && m_shown)
            showTable(false);
    });
    connect(&live, &LiveDataDecoder::decoded, this,
            [this, &live] { markLevel(live.data().levelRaw); });
    // The signal reports only later changes, so a variant known before the panel was built is read
    // here once.
    m_button->setVisible(live.rcButtonVisible());
    connect(&m_session.ecu().connection(), &EcuConnection::connectedChanged, this, [this](bool on) {
        if (!on)
            showTable(false);
    });
    showValues();
}

// Serves the button, Close, a change of variant and a lost connection, so it has to accept a state
// that already holds: the content is swapped only if another widget is in place.
void RcTablePanel::showTable(bool on) {
    if (!m_group)
        return;
    m_shown = on;
    if (m_scroll) {
        QWidget *wanted = on ? static_cast<QWidget *>(m_group) : m_levelGroup;
        if (m_scroll->widget() != wanted) {
            // setWidget() deletes the widget it replaces, so the old one is taken out first. It
            // gets the scroll area's parent as its new owner and waits there, hidden, for the next
            // swap.
            QWidget *old = m_scroll->takeWidget();
            old->hide();
            old->setParent(m_scroll->parentWidget() ? m_scroll->parentWidget() : nullptr);
            old->hide();
            m_scroll->setWidget(wanted);
            // It was hidden explicitly before, and setWidget() does not undo that.
            wanted->show();
        }
    }
    // The button is out of step when the call did not come from it, for example after Close. The
    // block keeps toggled from calling this method again.
    if (m_button->isChecked() != on) {
        const QSignalBlocker block(m_button);
        m_button->setChecked(on);
    }
}

void RcTablePanel::showValues() {
    if (!m_grid)
        return;
    m_filling = true;
    const RcTable::Values &values = m_session.config().rcTable().values();
    for (int r = 0; r < RcTable::Rows; ++r)
        m_grid->item(r, 1)->setText(QString::number(values[size_t(r)]));
    m_filling = false;
}

// Runs for every decoded set of live data, so it returns early while the row stays the same; -1 in
// m_markedRow means that nothing is marked yet. A count of 100 marks row 12 (100 / 8, cut). A
// count of 1024 gives row 128, past the last row 127: the old mark is cleared and no new one set.
void RcTablePanel::markLevel(int levelCount) {
    if (!m_grid)
        return;
    const int row = levelCount / LevelRowsPerEntry;
    if (row == m_markedRow)
        return;
    // Changing a cell's colours raises itemChanged just as a new text does.
    m_filling = true;
    if (m_markedRow >= 0 && m_markedRow < RcTable::Rows) {
        m_grid->item(m_markedRow, 1)->setBackground(Qt::white);
        m_grid->item(m_markedRow, 1)->setForeground(Qt::black);
    }
    m_markedRow = row;
    if (row >= 0 && row < RcTable::Rows) {
        m_grid->item(row, 1)->setBackground(Qt::red);
        m_grid->item(row, 1)->setForeground(Qt::white);
    }
    m_filling = false;
}

void RcTablePanel::chooseFile() {
    const QString folder = QDir(m_session.app().startDir()).filePath(QStringLiteral("RC PWM"));
    const QString path =
        QFileDialog::getOpenFileName(m_group, QStringLiteral("Load CSV"), folder,
                                     QStringLiteral("Tables (*.csv *.txt);;All files (*)"));
    // The path is empty when the chooser was cancelled, and the last result text then stays.
    if (!path.isEmpty())
        loadFile(path);
}

// Writes only the result label; the grid follows the table's changed signal. With 126 values
// loaded and the entries a and b skipped, the label reads "126 values loaded; skipped a, b".
void RcTablePanel::loadFile(const QString &path) {
    const RcTable::LoadResult result = m_session.config().rcTable().loadCsv(path);
    if (!result.error.isEmpty()) {
        m_result->setText(QStringLiteral("Not loaded: %1").arg(result.error));
        return;
    }
    QString text = QStringLiteral("%1 values loaded").arg(result.loaded);
    if (!result.skipped.isEmpty())
        text += QStringLiteral("; skipped %1").arg(result.skipped.join(QStringLiteral(", ")));
    m_result->setText(text);
}
