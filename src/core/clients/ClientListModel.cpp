/*
 * Shows the clients database's entries as a table. The entries stay in the order the database
 * gives them; sorting builds m_order, a list of positions, and entry() turns a shown row into an
 * entry, so cell(), fileName(), rowOf() and data() agree on the order. When the database reports a
 * change, reload() takes its list again and sorts it by the remembered column before the views
 * read new rows.
 */
#include "clients/ClientListModel.h"

#include "clients/ClientRules.h"
#include "clients/ClientsDatabase.h"

#include <algorithm>
#include <numeric>

namespace {

// The window's columns 1..8 by the texts of ClientEntry.
constexpr std::array<int, ClientListModel::ColumnCount - 1> TextOfColumn{
    ClientEntry::Car_Model,     ClientEntry::Car_Engine,  ClientEntry::Date_Save,
    ClientEntry::Date_Mounting, ClientEntry::User_Name,   ClientEntry::User_Phone,
    ClientEntry::User_Address,  ClientEntry::Car_Comments};

// One key per column, in column order. The comments column has no key: its null makes headerData()
// answer with a fixed text.
constexpr std::array<const char *, ClientListModel::ColumnCount> CaptionKeys{
    "Button_DTB_Car_Num",    "Button_DTB_Car_Model",     "Button_DTB_Car_Engine",
    "Button_DTB_Save_Date",  "Button_DTB_Mounting_Date", "Button_DTB_User_Name",
    "Button_DTB_User_Phone", "Button_DTB_User_Address",  nullptr};

} // namespace

ClientListModel::ClientListModel(const ClientsDatabase &database, TextLookup text, QObject *parent)
    : QAbstractTableModel(parent)
    , m_database(database)
    , m_text(std::move(text)) {
    connect(&database, &ClientsDatabase::entriesChanged, this, &ClientListModel::reload);
    m_entries = database.entries();
}

// The new list can have another length, so m_order is rebuilt inside the reset; otherwise entry()
// would look up old positions in the new list.
void ClientListModel::reload() {
    beginResetModel();
    m_entries = m_database.entries();
    applySort();
    endResetModel();
}

int ClientListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

int ClientListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// The row must lie in 0..rowCount() - 1; fileName() and data() check their row before they come
// here. With m_order {2, 0, 1}, row 0 shows entry 2.
const ClientEntry &ClientListModel::entry(int row) const {
    return m_entries.at(m_sorted ? m_order.at(row) : row);
}

QString ClientListModel::cell(int row, int column) const {
    const ClientEntry &e = entry(row);
    // The car number has its own accessor and no place in TextOfColumn, hence the shift by one:
    // column 3 reads TextOfColumn[2], the date saved.
    return (column == 0 ? e.carNumber() : e.text(TextOfColumn.at(size_t(column - 1)))).toString();
}

QString ClientListModel::fileName(int row) const {
    return row >= 0 && row < rowCount() ? entry(row).fileName : QString();
}

int ClientListModel::rowOf(const QString &fileName) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (entry(row).fileName == fileName)
            return row;
    }
    return -1;
}

QVariant ClientListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && index.column() > 0)
        return int(Qt::AlignCenter);
    return {};
}

QVariant ClientListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    const char *key = CaptionKeys.at(size_t(section));
    if (!key)
        return QStringLiteral("Comments");
    // Without a lookup function, or when it knows no text for the key, the key itself becomes the
    // caption.
    const QString text = m_text ? m_text(QLatin1String(key)) : QString();
    return text.isEmpty() ? QString::fromLatin1(key) : text;
}

void ClientListModel::textsChanged() {
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// Once set, m_sorted stays set, so every later reload() sorts by this column too.
void ClientListModel::sortByColumn(int column) {
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged();
    m_column = column;
    m_sorted = true;
    applySort();
    emit layoutChanged();
}

void ClientListModel::applySort() {
    if (!m_sorted)
        return;
    m_order.resize(m_entries.size());
    // Each sort starts from 0, 1, 2..., not from the order shown before, so the stable sort leaves
    // rows with equal keys in the database's order.
    std::iota(m_order.begin(), m_order.end(), qsizetype(0));
    const int text = m_column == 0 ? -1 : TextOfColumn.at(size_t(m_column - 1));
    const auto key = [this, text](qsizetype at) {
        const ClientEntry &e = m_entries.at(at);
        return text < 0 ? e.carNumber() : e.text(text);
    };
    std::stable_sort(m_order.begin(), m_order.end(), [&key](qsizetype a, qsizetype b) {
        return ClientRules::sortsBefore(key(a), key(b));
    });
}
