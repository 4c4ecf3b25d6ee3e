#pragma once

#include "Connection.h"
#include "Value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct RecordsetData;

// One column of a recordset. type is the old field-type code (DeclType/AdoType), from the declared
// type of the column in the schema, or from the storage class for an expression column.
struct Field {
    QString name;
    int type = 202;
    int size = 0;
    QString table;        // the table the column comes from; "" for an expression
    QString column;       // its name in that table
    bool key = false;     // part of the table's key (declared primary key or rowid alias)
};

// A simple condition on one field, for Find and Filter. Text compares case-blind; Like takes
// '*' or '%' for any run of characters and '?' or '_' for one.
struct Criterion {
    enum Op { Eq, Ne, Lt, Le, Gt, Ge, Like };
    QString field;
    Op op = Eq;
    Value value;
    static Criterion eq(const QString &f, const Value &v) { return {f, Eq, v}; }
};

struct SortKey {
    QString field;
    bool descending = false;
};

class Recordset;

// Read access to one row inside Find and Filter predicates.
class RowView {
public:
    Value value(int column) const;
    Value value(const QString &field) const;
    Value operator[](const QString &field) const { return value(field); }
private:
    friend class Recordset;
    friend class RowChange;
    RowView(const RecordsetData *d, int row) : m_d(d), m_row(row) {}
    const RecordsetData *m_d;
    int m_row;
};

using RowPredicate = std::function<bool(const RowView &)>;

// A change of one cell of a row, as the rule of its recordset sees it
// (UpdatableRecordset::setRowRule): the field set, the row's values, and the fields the rule sets
// from them.
class RowChange {
public:
    QString field() const;
    Value value(const QString &field) const;
    // Only a field the rule was given (TvError 3265 for another).
    void set(const QString &field, const Value &value);
private:
    friend class Recordset;
    RowChange(RecordsetData *d, int row, int column) : m_d(d), m_row(row), m_column(column) {}
    RecordsetData *m_d;
    int m_row;
    int m_column;
};

using RowRule = std::function<void(RowChange &)>;

// A result set held in memory: fields, rows of Values and a cursor. Copies are cheap and share
// the rows; each copy has its own cursor, filter and sort (copying is Clone). A default-made
// Recordset is "none": every use of it throws TvError 91, it never crashes.
// Positions: a view row is an index 0..recordCount()-1 in the current filter and sort order;
// a bookmark is the row's stable number in the shared rows.
class Recordset {
public:
    enum { PosUnknown = -1, PosBOF = -2, PosEOF = -3 };
    enum FindDirection { Forward, Backward };

    Recordset() = default;
    // An empty, open, in-memory recordset with the given fields (rows come from appendRow).
    explicit Recordset(const QList<Field> &fields);

    bool isNone() const { return d == nullptr; }
    bool isOpen() const;
    // Closes the recordset: the rows are let go by this handle, later use throws TvError 91.
    void close();

    int fieldCount() const;
    const Field &field(int index) const;          // throws TvError 3265 out of range
    const Field &field(const QString &name) const; // case-blind; throws TvError 3265
    int fieldIndex(const QString &name) const;    // case-blind; -1 when absent (no throw)
    QList<Field> fields() const;

    int recordCount() const;   // rows in the current filter
    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();           // at EOF throws TvError 3021
    void movePrevious();       // at BOF throws TvError 3021
    void move(int rows);
    // 1-based position of the current row, PosBOF / PosEOF at the ends.
    int absolutePosition() const;
    void setAbsolutePosition(int position);
    int bookmark() const;                 // throws TvError 3021 at BOF/EOF
    void setBookmark(int bookmark);       // TvError 3021 when the row is not in the current view

    // Fields of the current row; at BOF/EOF they throw TvError 3021.
    Value value(int column) const;
    Value value(const QString &field) const;
    Value operator[](const QString &field) const { return value(field); }
    Value operator[](int column) const { return value(column); }
    // Changes the current row in memory. On an UpdatableRecordset the change is pending until
    // update() (or a move away from the row, which updates it first). A recordset with a row rule
    // runs it on the row after the change; when the rule throws, the row is as it was before.
    void setValue(int column, const Value &value);
    void setValue(const QString &field, const Value &value);
    // Adds a row at the end in memory (a disconnected recordset; see UpdatableRecordset::addNew
    // for the database). The cursor moves to it.
    void appendRow(const QList<Value> &values);

    // Access by view row, for models and loops that do not move the cursor. A change made by
    // position is written only when asked for (UpdatableRecordset::updateRow, the grid leaving
    // the row), never by a cursor moving off it.
    Value valueAt(int viewRow, int column) const;
    void setValueAt(int viewRow, int column, const Value &value);
    int bookmarkAt(int viewRow) const;
    int viewRowOfBookmark(int bookmark) const;   // -1 when not in the view
    // Whether the rows' rule sets the column (UpdatableRecordset::setRowRule): a window does not.
    bool isRuled(int column) const;
    bool hasRowRule() const;

    // Find: searches from the current row (or the next one with skipCurrent) in the direction;
    // on success the cursor stands on the row and true is returned, else it stands at EOF
    // (forward) or BOF (backward) and false is returned.
    bool find(const Criterion &criterion, FindDirection direction = Forward, bool skipCurrent = false);
    bool find(const RowPredicate &predicate, FindDirection direction = Forward, bool skipCurrent = false);

    // Filter: only rows meeting every criterion (or the predicate) stay in view; the cursor goes
    // to the first of them. An empty list or clearFilter() shows every row again.
    void setFilter(const QList<Criterion> &criteria);
    void setFilter(const RowPredicate &predicate);
    void clearFilter();
    bool isFiltered() const;

    // Sort: "[Nr] DESC, Data" (brackets optional, ASC/DESC) or keys; a stable sort on Value::compare.
    // "" restores the natural order. The cursor goes to the first row.
    void setSort(const QString &sort);
    void setSort(const QList<SortKey> &keys);
    QString sort() const;

    // A new handle on the same rows: all rows, natural order, cursor on the first row.
    Recordset clone() const;

    // The connection an attached recordset writes through (not open for a disconnected one).
    Connection activeConnection() const;
    bool isUpdatable() const;

protected:
    friend class Connection;
    friend class Statement;
    friend class UpdatableRecordset;
    friend class RecordsetModel;
    friend struct RecordsetLoader;
    RecordsetData &data() const;   // throws TvError 91 for none
    void rebuildView() const;
    void syncView() const;
    int viewSize() const;
    int currentRow() const;        // storage row of the cursor; throws 3021 at BOF/EOF
    int storageRow(int viewRow) const;
    void markEdit(int row);
    void leaveRow();               // writes a pending row before a move (attached only)
    void takeOutOfView(int viewRow);
    // Writing through an attached recordset (UpdatableRecordset and the grid model use these).
    void writeRow(int viewRow);
    void writePendingRow(int viewRow);
    void removeRow(int viewRow);
    void cancelRow(int viewRow);
    // The row's cells put back as they were before a change that a handler then refused, without
    // the rule: they were what the rule had made of them.
    void putBackRow(int viewRow, const QList<Value> &values);
    // A cell of a storage row set, and the rule run on the row; the row as it was when it throws.
    void change(int row, int column, const Value &value, bool held);
    bool rowPending(int viewRow) const;
    int addRowAtEnd();
    std::vector<int> &ownView();

    std::shared_ptr<RecordsetData> d;
    // Storage rows in view order; copies share it until one of them changes it.
    mutable std::shared_ptr<std::vector<int>> m_view;
    mutable quint64 m_viewGeneration = 0;
    mutable int m_pos = 0;          // -1 BOF, view size EOF
    RowPredicate m_filter;
    QList<SortKey> m_sort;
};
