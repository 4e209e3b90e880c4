#pragma once

#include "clients/ClientEntry.h"

#include <QAbstractTableModel>

#include <functional>

class ClientsDatabase;

// The rows of the clients window: caption the car number, then model, engine, date saved,
// date mounted, owner name, phone, address and the comments (stored form). Follows the
// database; a click on a column header sorts by it (ClientRules::sortsBefore), again
// ascending on a second click. The sort column survives a new look at the folder.
class ClientListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 9;
    static constexpr int CommentsColumn = 8;
    using TextLookup = std::function<QString(const QString &key)>;

    ClientListModel(const ClientsDatabase &database, TextLookup text, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The header's click.
    void sortByColumn(int column);
    int sortColumn() const { return m_column; }
    // The row's cell text; its file name (car number + extension).
    QString cell(int row, int column) const;
    QString fileName(int row) const;
    int rowOf(const QString &fileName) const;
    // The column captions follow the language.
    void textsChanged();

private:
    void reload();
    void applySort();
    const ClientEntry &entry(int row) const;

    const ClientsDatabase &m_database;
    TextLookup m_text;
    ClientEntries m_entries;  // a shared copy of the database's list
    QList<qsizetype> m_order; // row -> entry, empty while in file name order
    int m_column = 0;
    bool m_sorted = false;
};
