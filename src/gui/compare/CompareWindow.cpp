/*
 * Compares two chosen configurations and shows the result as a list of rows, a map grid and three
 * table grids. Each combo box keeps a side id as its item data; refresh() turns the two ids into
 * snapshots, has the channel compare them, and redraws the pages from the stored result. Choosing
 * a side, finishing an ECU read, taking values over or editing the program all end in refresh().
 * The row indices used by take() refer to the latest comparison, so they are good only until the
 * next refresh().
 */
#include "compare/CompareWindow.h"

#include "calibration/CorrectionTable.h"
#include "compare/DifferenceExport.h"
#include "config/ConfigModel.h"
#include "link/EcuConnection.h"
#include "session/CalibrationChannel.h"
#include "session/CompareChannel.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/Language.h"
#include "shell/TabOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Section, field, unit, left, right, note.
constexpr int ColumnLeft = 3;
// This index and ColumnLeft must match the order in which showRows() lists its texts, as they pick
// the cells to colour.
constexpr int ColumnRight = 4;
constexpr int ColumnCount = 6;
// Item data of the entry that opens the file dialog. It names no configuration; sideChosen()
// replaces it with a real side id.
const QString ChooseFile = QStringLiteral("choose");
// Must stay equal to the prefix that fileSide() in the header writes, or showSides() would no
// longer recognise its ids.
const QString FilePrefix = QStringLiteral("file:");
const QString HistoryPrefix = QStringLiteral("history:");

// Pale yellow for a small difference to red for a large one.
QColor differenceColour(double size) {
    // Clamping keeps hue and saturation within what fromHsvF() accepts, so callers may pass sizes
    // above 1. A size of 0.5 gives hue 0.08 and saturation 0.55, halfway between the two ends.
    const double s = std::clamp(size, 0.0, 1.0);
    return QColor::fromHsvF(0.16 * (1.0 - s), 0.25 + 0.6 * s, 1.0);
}

QTableWidget *grid(const char *name, QWidget *parent) {
    auto *t = new QTableWidget(parent);
    t->setObjectName(QLatin1String(name));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setDefaultSectionSize(48);
    t->verticalHeader()->setDefaultSectionSize(20);
    return t;
}

QTableWidgetItem *cell(const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

// The session and its compare channel are held by reference and must outlive the window. The
// controls are all built before the closing showSides() call, because refresh() writes to the
// label, the tabs and the grids.
CompareWindow::CompareWindow(KestroSession &session, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_session(session)
    , m_compare(session.compare()) {
    setObjectName(QStringLiteral("Form_Compare"));
    setWindowTitle(text("Form_Compare"));
    resize(900, 560);
    auto *outer = new QVBoxLayout(this);

    auto *sides = new QHBoxLayout;
    m_left = new QComboBox(this);
    m_left->setObjectName(QStringLiteral("ComboBox_CMP_Left"));
    m_right = new QComboBox(this);
    m_right->setObjectName(QStringLiteral("ComboBox_CMP_Right"));
    m_left->setAccessibleName(text("Compare_Left_Name"));
    m_right->setAccessibleName(text("Compare_Right_Name"));
    m_readEcu = new QPushButton(text("Button_CMP_Read_Ecu"), this);
    m_readEcu->setObjectName(QStringLiteral("Button_CMP_Read_Ecu"));
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("Label_CMP_State"));
    m_state->setWordWrap(true);
    sides->addWidget(m_left, 1);
    sides->addWidget(new QLabel(QStringLiteral("<->"), this));
    sides->addWidget(m_right, 1);
    sides->addWidget(m_readEcu);
    outer->addLayout(sides);
    outer->addWidget(m_state);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl_CMP"));
    m_list = new QTableWidget(0, ColumnCount, m_pages);
    m_list->setObjectName(QStringLiteral("TableWidget_CMP_Rows"));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    m_list->setAccessibleName(text("Compare_List_Name"));
    // The list must remain tab 0 and the calibration page tab 1: refresh() sets the caption of tab
    // 0 and showCalibration() switches by these numbers. The count is left blank until the first
    // comparison.
    m_pages->addTab(m_list, text("Compare_Count").arg(QString()));
    auto *calibration = new QWidget(m_pages);
    auto *cl = new QVBoxLayout(calibration);
    m_map = grid("TableWidget_CMP_Map", calibration);
    m_map->setMaximumHeight(90);
    m_map->setAccessibleName(text("Compare_Section_Map"));
    cl->addWidget(m_map);
    auto *tables = new QTabWidget(calibration);
    tables->setObjectName(QStringLiteral("PageControl_CMP_Tables"));
    // The order matters: showTables() pairs grid i with tables[i] of both snapshots.
    const char *names[] = {"TableWidget_CMP_Cor_Factor", "TableWidget_CMP_OffSet_Gas",
                           "TableWidget_CMP_OffSet_Petrol"};
    for (size_t i = 0; i < m_tables.size(); ++i) {
        m_tables[i] = grid(names[i], tables);
        // Skips the 16 characters of "TableWidget_CMP_", so the first tab reads "Cor_Factor". A
        // name with another prefix would need another offset.
        const QString table = QString::fromLatin1(names[i] + 16);
        m_tables[i]->setAccessibleName(table);
        tables->addTab(m_tables[i], table);
    }
    cl->addWidget(tables, 1);
    m_pages->addTab(calibration, text("Compare_Section_Map"));
    outer->addWidget(m_pages, 1);

    auto *buttons = new QHBoxLayout;
    // The one key serves as text key and as object name. Buttons join the row as they are created,
    // so the order of the calls below is the order on screen, with the check box in between.
    const auto button = [this, buttons](const char *name) {
        auto *b = new QPushButton(text(name), this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    connect(button("Button_CMP_Take_Left"), &QPushButton::clicked, this,
            [this] { takeSelected(true); });
    connect(button("Button_CMP_Take_Right"), &QPushButton::clicked, this,
            [this] { takeSelected(false); });
    m_wholeSection = new QCheckBox(text("Button_CMP_Take_Section"), this);
    m_wholeSection->setObjectName(QStringLiteral("CheckBox_CMP_Section"));
    buttons->addWidget(m_wholeSection);
    buttons->addStretch();
    // Unlike take(), this button and the next call no refresh() of their own; the window learns of
    // changes through the signals connected below.
    connect(button("Button_CMP_Take_All_Ecu"), &QPushButton::clicked, &m_compare,
            &CompareChannel::takeAllFromEcu);
    connect(button("Button_CMP_Write_All_Ecu"), &QPushButton::clicked, &m_compare,
            &CompareChannel::writeAllToEcu);
    connect(button("Button_CMP_Export"), &QPushButton::clicked, this, &CompareWindow::chooseExport);
    outer->addLayout(buttons);
    TabOrder::follow(this);

    // A true result means the read has begun and its end is reported by ecuReadFinished(). On
    // false the connection is looked at to tell a missing ECU from one that is busy.
    connect(m_readEcu, &QPushButton::clicked, this, [this] {
        if (m_compare.readEcu())
            m_state->setText(text("Compare_Reading"));
        else if (!m_session.ecu().connection().EcuConnected())
            m_state->setText(text("Compare_Not_Connected"));
        else
            m_state->setText(text("Compare_Busy"));
    });
    connect(&m_compare, &CompareChannel::ecuReadFinished, this, &CompareWindow::ecuReadFinished);
    // The activated signal comes from the user's choice and not from setCurrentIndex(), so
    // refilling a box does not start a comparison. It also comes when the same entry is picked
    // again.
    for (QComboBox *box : {m_left, m_right})
        connect(box, &QComboBox::activated, this, [this, box] { sideChosen(box); });
    // The program's side follows its edits while the window is open.
    const auto followProgram = [this] {
        // Edits are passed over while the window is hidden, and reopen() takes both sides afresh.
        // They are also passed over during an ECU read, whose successful end refreshes anyway, and
        // when neither side is the program.
        if (isVisible() && !m_compare.readingEcu() &&
            (sideOf(m_left) == programSide() || sideOf(m_right) == programSide()))
            refresh();
    };
    connect(&session.config().model(), &ConfigModel::changed, this, followProgram);
    connect(&session.calibration().map(), &CalibrationMapModel::changed, this, followProgram);
    connect(&session.calibration().tables(), &CorrectionTables::edited, this, followProgram);
    buildSources();
    // The same ids as programSide() and ecuSide(); they have to match the item data for the boxes
    // to find them.
    showSides(QStringLiteral("program"), QStringLiteral("ecu"));
}

QString CompareWindow::text(const char *key) const {
    return m_compare.text(QLatin1String(key));
}

void CompareWindow::reopen() {
    // The boxes are refilled first because refresh() reads its side ids from them.
    buildSources();
    refresh();
}

void CompareWindow::buildSources() {
    // sideOf() returns its own string, so the id survives the clearing of the box it was read
    // from.
    fillSources(m_left, sideOf(m_left));
    fillSources(m_right, sideOf(m_right));
}

void CompareWindow::fillSources(QComboBox *box, const QString &current) {
    // While this is set, sideChosen() returns at once, so a half-filled box is not taken for a
    // choice.
    m_filling = true;
    box->clear();
    box->addItem(text("Compare_Program"), programSide());
    box->addItem(text("Compare_Ecu"), ecuSide());
    for (const QString &path : m_files)
        box->addItem(QFileInfo(path).fileName(), FilePrefix + path);
    const QLocale locale;
    for (const ConfigHistory::Copy &copy : m_compare.historyCopies())
        box->addItem(text("Compare_History").arg(locale.toString(copy.when, QLocale::ShortFormat)),
                     HistoryPrefix + copy.path);
    box->addItem(text("Compare_File"), ChooseFile);
    const int at = box->findData(current);
    // An id that is not in the box, such as a history copy no longer listed, falls back to entry
    // 0, the program.
    box->setCurrentIndex(at >= 0 ? at : 0);
    m_filling = false;
}

QString CompareWindow::sideOf(const QComboBox *box) const {
    return box->currentData().toString();
}

void CompareWindow::sideChosen(QComboBox *box) {
    if (m_filling)
        return;
    if (sideOf(box) != ChooseFile) {
        refresh();
        return;
    }
    auto *dialog =
        new QFileDialog(this, text("Compare_File"),
                        m_session.configFiles().loadDialogStart().folder, QStringLiteral("*.cfg"));
    dialog->setObjectName(QStringLiteral("OpenDialog_Compare"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The box just used stands on the "choose" entry, so its own side becomes the program here and
    // the other side keeps its id. With "ecu" on the left and the dialog opened from the right,
    // cancelling gives "ecu" and "program", while picking a.cfg gives "ecu" and "file:" plus its
    // path.
    const QString left = sideOf(m_left) == ChooseFile ? programSide() : sideOf(m_left);
    const QString right = sideOf(m_right) == ChooseFile ? programSide() : sideOf(m_right);
    const bool isLeft = box == m_left;
    // The dialog is opened without waiting, so both ids are captured by value and are still there
    // when the answer comes.
    connect(dialog, &QFileDialog::fileSelected, this,
            [this, isLeft, left, right](const QString &p) {
                showSides(isLeft ? fileSide(p) : left, isLeft ? right : fileSide(p));
            });
    connect(dialog, &QFileDialog::rejected, this, [this, left, right] { showSides(left, right); });
    dialog->open();
}

void CompareWindow::showSides(const QString &left, const QString &right) {
    // New files are noted before the boxes are filled, because fillSources() can select only an id
    // it has added. Each path is kept once and stays listed for the life of the window. History
    // ids are not added, as those entries come from the channel.
    for (const QString &side : {left, right}) {
        if (side.startsWith(FilePrefix) && !m_files.contains(side.mid(FilePrefix.size())))
            m_files << side.mid(FilePrefix.size());
    }
    fillSources(m_left, left);
    fillSources(m_right, right);
    refresh();
}

void CompareWindow::showCalibration(bool calibration) {
    m_pages->setCurrentIndex(calibration ? 1 : 0);
}

std::optional<ConfigSnapshot> CompareWindow::snapshot(const QString &side, QString *error) const {
    if (side == programSide())
        return m_compare.program();
    if (side == ecuSide()) {
        // The error is written only on failure, so a caller can pass one string for both sides and
        // test it afterwards.
        if (!m_compare.ecu())
            *error = text("Compare_Not_Connected");
        return m_compare.ecu();
    }
    // Cuts at the first colon, which suits both prefixes and keeps a drive letter whole:
    // "file:C:/cars/a.cfg" becomes "C:/cars/a.cfg".
    const QString path = side.mid(side.indexOf(QLatin1Char(':')) + 1);
    ConfigSnapshot::FileError fileError;
    std::optional<ConfigSnapshot> s = m_compare.file(path, &fileError);
    if (!s) {
        *error = m_session.language().text(fileError.key) + QLatin1Char(' ') +
                 QDir::toNativeSeparators(path) +
                 (fileError.detail.isEmpty() ? QString() : QLatin1Char('\n') + fileError.detail);
    } else if (side.startsWith(HistoryPrefix)) {
        // A history copy is named by its folder and file, so ".../AB/1.cfg" shows as "AB/1.cfg" in
        // the column header and in the export.
        s->name = QFileInfo(path).dir().dirName() + QLatin1Char('/') + QFileInfo(path).fileName();
    }
    return s;
}

void CompareWindow::refresh() {
    QString error;
    m_leftData = snapshot(sideOf(m_left), &error);
    // Both sides share one error string: if neither can be read, the right side's message replaces
    // the left's.
    m_rightData = snapshot(sideOf(m_right), &error);
    // A side that cannot be read is compared with nothing.
    m_rows = m_leftData && m_rightData ? m_compare.compare(*m_leftData, *m_rightData)
                                       : QList<ConfigDifference>();
    // The error is tested first, since an unreadable side also leaves the list empty and would
    // otherwise be reported as no difference.
    if (!error.isEmpty())
        m_state->setText(error);
    else if (m_rows.isEmpty())
        m_state->setText(text("Compare_Same"));
    else
        m_state->setText(text("Compare_Count").arg(ConfigComparison::differing(m_rows)));
    // The list may also hold rows in a state other than Differs, so the number comes from
    // differing() and not from the length of the list.
    m_pages->setTabText(0, text("Compare_Count").arg(ConfigComparison::differing(m_rows)));
    // The three methods read the stored snapshots and rows, so they come after all of these are
    // set.
    showRows();
    showMap();
    showTables();
}

void CompareWindow::showRows() {
    const DifferenceExport::Sides sides{m_leftData ? m_leftData->name : QString(),
                                        m_rightData ? m_rightData->name : QString()};
    m_list->clearContents();
    m_list->setRowCount(int(m_rows.size()));
    m_list->setHorizontalHeaderLabels({text("Compare_Column_Section"), text("Compare_Column_Field"),
                                       text("Compare_Column_Unit"), sides.left, sides.right,
                                       text("Compare_Column_Note")});
    // Table row r is m_rows index r. takeSelected() relies on this, so sorting the table by itself
    // would make it take the wrong rows.
    for (int r = 0; r < m_rows.size(); ++r) {
        const ConfigDifference &d = m_rows.at(r);
        const QStringList texts{d.section, d.caption, d.unit,
                                d.left,    d.right,   DifferenceExport::stateText(d.state, sides)};
        for (int c = 0; c < ColumnCount; ++c) {
            auto *item = new QTableWidgetItem(texts.at(c));
            // Rows that do not count as differing are greyed throughout; in the others the two
            // value columns alone are coloured.
            if (d.state != ConfigDifference::State::Differs)
                item->setForeground(Qt::gray);
            else if (c == ColumnLeft || c == ColumnRight)
                item->setBackground(differenceColour(d.size));
            m_list->setItem(r, c, item);
        }
    }
    m_list->resizeColumnsToContents();
}

void CompareWindow::showMap() {
    // Clears headers and cells before the check, so that a missing side leaves an empty grid and
    // not the previous comparison.
    m_map->clear();
    if (!m_leftData || !m_rightData)
        return;
    m_map->setColumnCount(CalibrationMap::Points);
    m_map->setRowCount(2);
    m_map->setVerticalHeaderLabels({QStringLiteral("ms"), QStringLiteral("factor")});
    const QLocale locale;
    const CalibrationMap &a = m_leftData->map;
    const CalibrationMap &b = m_rightData->map;
    for (int p = 0; p < CalibrationMap::Points; ++p) {
        const size_t i = size_t(p);
        // Row 0 holds the petrol points and row 1 the factors, each as a pair of left and right.
        const std::array<std::pair<int, int>, 2> values{
            std::pair{a.Petrol_Point[i], b.Petrol_Point[i]},
            std::pair{a.Factor_Point[i], b.Factor_Point[i]}};
        for (int r = 0; r < 2; ++r) {
            const auto [l, rt] = values[size_t(r)];
            // Petrol points are stored in thousandths of the "ms" shown, so 2500 reads as 2.50.
            // Factors are divided by FactorOne, the stored value that stands for 1.
            const double scale = r == 0 ? 1000.0 : double(CalibrationMap::FactorOne);
            QString t = locale.toString(rt / scale, 'f', 2);
            QTableWidgetItem *item = cell(t);
            // The stored integers are compared, not the rounded texts. Petrol points 2500 and 3000
            // show as "2.50 > 3.00", and 2500 against 2501 is still marked although both sides
            // read 2.50.
            if (l != rt) {
                item->setText(locale.toString(l / scale, 'f', 2) + QStringLiteral(" > ") + t);
                const double range =
                    r == 0 ? CalibrationMap::PetrolRange : CalibrationMap::FactorRange;
                // A tenth of the range already gives full red: a difference of 5% gives 0.5, and
                // 10% or more reaches 1. The range is a double, which keeps the division from
                // being cut to whole numbers.
                item->setBackground(differenceColour(std::abs(l - rt) / range * 10.0));
            }
            m_map->setItem(r, p, item);
        }
    }
    m_map->resizeColumnsToContents();
}

void CompareWindow::showTables() {
    for (size_t i = 0; i < m_tables.size(); ++i) {
        QTableWidget *t = m_tables[i];
        t->clear();
        // Goes on to the next table instead of returning, so that all three grids are cleared when
        // a side is missing.
        if (!m_leftData || !m_rightData)
            continue;
        const TableGrid &a = m_leftData->tables[i];
        const TableGrid &b = m_rightData->tables[i];
        // The right side decides the size and the headers of the grid, and its values fill the
        // cells.
        t->setRowCount(b.rows);
        t->setColumnCount(b.columns);
        t->setVerticalHeaderLabels(b.rowHeaders);
        t->setHorizontalHeaderLabels(b.columnHeaders);
        // With different layouts the same row and column need not mean the same cell, so nothing
        // is marked. The check also keeps a.value() from being asked for a cell the left table
        // lacks.
        const bool sameLayout = a.rows == b.rows && a.columns == b.columns;
        for (int r = 0; r < b.rows; ++r) {
            for (int c = 0; c < b.columns; ++c) {
                const int vb = b.value(r, c);
                QTableWidgetItem *item = cell(CorrectionTable::text(vb));
                if (sameLayout && a.value(r, c) != vb) {
                    // Measured in stored units: a difference of 25 gives 0.5 and 50 or more gives
                    // full red. The left value is put in the tooltip, as the cell has room for the
                    // right one only.
                    item->setBackground(differenceColour(std::abs(a.value(r, c) - vb) / 50.0));
                    item->setToolTip(CorrectionTable::text(a.value(r, c)));
                }
                t->setItem(r, c, item);
            }
        }
    }
}

void CompareWindow::take(const QList<int> &indices, bool fromLeft) {
    const std::optional<ConfigSnapshot> &from = fromLeft ? m_leftData : m_rightData;
    if (!from)
        return;
    QSet<QString> sections;
    QList<ConfigDifference> chosen;
    for (const int i : indices) {
        // Indices outside the current list are skipped, not treated as an error.
        if (i >= 0 && i < m_rows.size()) {
            chosen << m_rows.at(i);
            sections.insert(m_rows.at(i).section);
        }
    }
    // With the box checked, the chosen rows serve only to name their sections. One selected row
    // brings in all rows of its section, each once and in list order.
    if (m_wholeSection->isChecked()) {
        chosen.clear();
        for (const ConfigDifference &d : m_rows) {
            if (sections.contains(d.section))
                chosen << d;
        }
    }
    // Works on copies of the snapshot and the rows. Taking a value can change the program, whose
    // change signal may run refresh() in the middle of the loop and replace m_leftData,
    // m_rightData and m_rows.
    const ConfigSnapshot source = *from;
    for (const ConfigDifference &d : chosen)
        m_compare.take(d, source);
    refresh();
}

void CompareWindow::takeSelected(bool fromLeft) {
    QList<int> rows;
    // selectedRows() gives one index for each fully selected row, so a row is not taken once per
    // column.
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        rows << index.row();
    take(rows, fromLeft);
}

bool CompareWindow::exportTo(const QString &path) {
    QString error;
    const DifferenceExport::Sides sides{m_leftData ? m_leftData->name : QString(),
                                        m_rightData ? m_rightData->name : QString()};
    // Writes the rows of the last comparison without reading the sides again. A missing side is
    // given an empty name.
    if (DifferenceExport::write(path, m_rows, sides, &error))
        return true;
    m_state->setText(QDir::toNativeSeparators(path) + QStringLiteral(": ") + error);
    return false;
}

void CompareWindow::chooseExport() {
    auto *dialog = new QFileDialog(this, text("Button_CMP_Export"),
                                   m_session.configFiles().loadDialogStart().folder,
                                   QStringLiteral("CSV (*.csv);;Text (*.txt)"));
    dialog->setObjectName(QStringLiteral("SaveDialog_Compare"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The result can be dropped here because exportTo() puts its own message in the state line.
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString &path) { exportTo(path); });
    dialog->open();
}

void CompareWindow::ecuReadFinished(const QString &error) {
    // On failure the lists keep the previous comparison and only the state line changes. On
    // success refresh() picks up the new ECU snapshot and replaces the reading message.
    if (!error.isEmpty()) {
        m_state->setText(text("Compare_Read_Failed") + QLatin1Char(' ') + error);
        return;
    }
    refresh();
}
