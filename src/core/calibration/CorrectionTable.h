#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

#include <optional>

// One correction table: a grid of values in hundredths with its row and column headers.
// Cor_Factor is a gas factor (0.01 ... 1.99, sent as factor x 128), OffSet_Gas and
// OffSet_Petrol are offsets (0.00 ... 2.55, sent as value x 100). Model rows and columns are
// 0-based; the file keys and the installer count from 1.
class CorrectionTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Cor_Factor, OffSet_Gas, OffSet_Petrol };
    // data(): true on the cell the engine works in.
    static constexpr int LiveRole = Qt::UserRole + 1;

    CorrectionTable(Kind kind, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    QString name() const;
    // Range of a typed value, in hundredths.
    int minimum() const { return m_kind == Kind::Cor_Factor ? 1 : 0; }
    int maximum() const { return m_kind == Kind::Cor_Factor ? 199 : 255; }
    // "0.01 .. 1.99" or "0 .. 2.55".
    QString rangeText() const;
    // The value a Clear gives every cell: 1.00 or 0.00.
    int clearValue() const { return m_kind == Kind::Cor_Factor ? 100 : 0; }

    // Lay_Out_Table: new size and headers; every cell is 0 until values are written.
    void layOut(const QStringList &rowHeaders, const QStringList &columnHeaders,
                const QString &corner);
    QString corner() const { return m_corner; }
    const QStringList &rowHeaders() const { return m_rowHeaders; }
    const QStringList &columnHeaders() const { return m_columnHeaders; }

    int rows() const { return int(m_rowHeaders.size()); }
    int columns() const { return int(m_columnHeaders.size()); }
    int value(int row, int column) const { return m_values.at(row * columns() + column); }
    // Hundredths as a cell text with two decimals.
    static QString text(int hundredths);
    // A number typed or stored as text ("," or "." as separator); nothing when it is not one.
    static std::optional<int> parse(const QString &text);

    // The whole grid at once (a read, a file, the factory values); emits a reset.
    void setValues(const QVector<int> &values);
    const QVector<int> &values() const { return m_values; }
    // Sets a cell without the editing rules (factory values, a file); no signal.
    void putValue(int row, int column, int value);
    // Repaint after putValue.
    void refreshAll();

    // Commit_Cell: a text of digits and one separator that converts is clamped to the range;
    // anything else keeps the cell. Returns the text the cell holds after.
    QString Commit_Cell(int row, int column, const QString &typed);
    // Up / Down on a block: every cell +-0.01, each clamped on its own. Returns the text of the
    // last cell (column by column, row by row within a column).
    QString stepBlock(int top, int left, int bottom, int right, int direction);
    void clearValues();

    // The live cell, or (-1, -1) for none.
    void setLiveCell(int row, int column);
    int liveRow() const { return m_liveRow; }
    int liveColumn() const { return m_liveColumn; }

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The installer changed cells (typing, a block step, Clear, Default).
    void edited();

private:
    int clamp(int value) const;
    void setCell(int row, int column, int value);

    Kind m_kind;
    QString m_corner;
    QStringList m_rowHeaders;
    QStringList m_columnHeaders;
    QVector<int> m_values;
    int m_liveRow = -1;
    int m_liveColumn = -1;
};
