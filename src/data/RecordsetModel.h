#pragma once

#include "Recordset.h"
#include "UpdatableRecordset.h"
#include "WriteEntry.h"

#include <QAbstractTableModel>
#include <QHash>

// A table model over a recordset for the grids. Read-only over a Recordset; over an
// UpdatableRecordset the cells can be edited, and the edited row is written to the database when
// the grid leaves it (currentRowChanged) or when submitRow() is called. Cells are read from the
// recordset on demand and rows are announced in batches (canFetchMore/fetchMore) that double as
// the view asks for more, so a grid on 100,000 rows shows its first rows at once.
class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The Value of a cell (QVariant::fromValue<Value>).
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit RecordsetModel(QObject *parent = nullptr);

    void setRecordset(const Recordset &recordset);              // read-only
    void setRecordset(const UpdatableRecordset &recordset);     // writable
    // The model's own handle (its sort and filter are the grid's order); moving its cursor
    // does not change the model.
    Recordset &recordset() { return m_rs; }
    const Recordset &recordset() const { return m_rs; }
    bool isWritable() const { return m_writable; }
    void setReadOnly(bool readOnly);
    // Column captions other than the field names.
    void setHeader(int column, const QString &caption);
    // Rows announced at once; std::numeric_limits<int>::max() announces the whole list.
    void setBatchSize(int rows) { m_batch = rows > 0 ? rows : 1; }

    Value value(int row, int column) const;
    int rowOfBookmark(int bookmark);   // fetches up to it; -1 when not shown
    void ensureFetched(int row);

    // Writes the row's pending change (if any) to the database; throws TvError on failure (the
    // row keeps its pending values so the user can correct them or cancel).
    TV_GRID_ROW_WRITE void submitRow(int row);
    // The grid's current row changed: the previous row is written when it has a pending change.
    // Throws as submitRow.
    TV_GRID_ROW_WRITE void currentRowChanged(int current, int previous);
    // Forgets the pending change of a row (an added row disappears).
    void cancelRow(int row);
    // Puts the row's cells back as they were before a typed change a handler then refused,
    // without the rows' rule (only the grid, which took the values).
    TV_GRID_ROW_WRITE void putBack(int row, const QList<Value> &values);
    // Adds an empty row at the end (writable only); returns its row. It is inserted at submit.
    int addRow();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // Deletes rows from the table at once (writable only).
    TV_GRID_ROW_WRITE bool removeRows(int row, int count, const QModelIndex &parent = {}) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void rowSubmitted(int row);
    // A pending row was given up: a new one went away, an edited one has its stored values again.
    void rowCancelled();

private:
    void reset(const Recordset &rs, bool writable);
    Recordset m_rs;
    bool m_writable = false;
    int m_shown = 0;
    int m_batch = 1000;
    QHash<int, QString> m_headers;
};
