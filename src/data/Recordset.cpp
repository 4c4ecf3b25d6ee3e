/*
 * Holds query results in memory and lets callers walk, filter, sort and edit them, and write them
 * back one row at a time as SQL. RecordsetLoader runs a statement into a RecordsetData of cells,
 * fields and per-row deletion flags, and every Recordset cloned from it shares that data. Each
 * Recordset keeps its own filter, sort, position and view, which is a list of storage rows rebuilt
 * whenever the shared generation counter has moved. An edit first records the row's original
 * values. Moving off a changed row writes it through writeRow, which builds an INSERT or UPDATE,
 * and removeRow issues a DELETE; either can be wrapped with the data's checks in one transaction.
 */
#include "Recordset.h"

#include "ColumnDecode.h"
#include "ConnectionData.h"
#include "DataError.h"
#include "DeclType.h"
#include "RecordsetData.h"
#include "Statement.h"
#include "TableDefinition.h"
#include "Transaction.h"
#include "TvError.h"
#include "UpdatableRecordset.h"

#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace {

TvError noCurrentRecord()
{
    return TvError(DataError::NoCurrentRecord,
                   QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                  "Requested operation requires a current record."));
}

TvError itemNotFound(const QString &what)
{
    return TvError(DataError::ItemNotFound,
                   QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal (%1).")
                       .arg(what));
}

TvError notUpdatable(const QString &why)
{
    return TvError(DataError::NotSupported, QStringLiteral("Current Recordset does not support updating (%1).").arg(why));
}

// The row written or deleted is no longer stored as it was read: the rows' own message, or the
// common one.
TvError conflict(const RecordsetData &rd)
{
    return TvError(DataError::UpdateConflict,
                   rd.conflictMessage.isEmpty()
                       ? QStringLiteral("Randul a fost modificat sau sters la alta statie de lucru dupa ce l-ati citit; "
                                        "modificarea nu a fost salvata. Redeschideti fereastra.")
                       : rd.conflictMessage);
}

QString quoted(const QString &identifier)
{
    return SqlIdent::quote(identifier);
}

// A string compared with a numeric or date cell is converted to that kind first, so "12" compares
// with a number as 12.0; if the conversion throws TvError, the string is compared as it stands.
Value looseRhs(const Value &cell, const Value &rhs)
{
    try {
        if (cell.isNumeric() && rhs.isString())
            return Value(rhs.toDouble());
        if (cell.isDate() && rhs.isString())
            return Value(rhs.toDateTime());
    } catch (const TvError &) {
    }
    return rhs;
}

// Builds a regex that must match the whole text, ignoring case: * and % match any run of
// characters, ? and _ match one character, and every other character matches itself.
QRegularExpression likePattern(const QString &pattern)
{
    QString re;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*') || c == QLatin1Char('%'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('?') || c == QLatin1Char('_'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    // DotMatchesEverything lets a wildcard run across line breaks in multi-line text.
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

// Stores a statement's cells without making a Value of each.
struct CellSink {
    // The loader moves row and column before each cell is decoded, so every callback lands in the
    // cell being read.
    RecordsetCells &cells;
    int row;
    int column;
    void null() { cells.putNull(row, column); }
    void boolean(bool v) { cells.putBool(row, column, v); }
    void int16(qint16 v) { cells.putInt(row, column, v, true); }
    void int32(int v) { cells.putInt(row, column, v); }
    void int64(qint64 v) { cells.putLong(row, column, v); }
    void real(double v) { cells.putDouble(row, column, v); }
    void currency(Currency v) { cells.putCurrency(row, column, v); }
    void date(const QDate &v) { cells.putDate(row, column, v); }
    void dateTime(const QDate &d, const QTime &t) { cells.putDateTime(row, column, d, t); }
    void text(const char *utf8, int size) { cells.putText(row, column, utf8, size); }
    void bytes(const char *data, int size) { cells.putText(row, column, data, size, true); }
};

}

QHash<QString, int> RecordsetData::nameIndex(const QList<Field> &fields)
{
    QHash<QString, int> byName;
    for (int i = 0; i < fields.size(); ++i) {
        // Keys are lower-cased, so lookups ignore case; when two fields share a name, as with ID
        // and id, both map to the first one's index.
        const QString key = fields[i].name.toLower();
        if (!byName.contains(key))
            byName.insert(key, i);
    }
    return byName;
}

void RecordsetData::indexNames()
{
    byName = nameIndex(fields);
}

int RecordsetData::appendEmptyRow()
{
    // Cells and deletion flags grow together so that every storage row has a flag; the returned
    // index is the row count before the append.
    cells.appendRow();
    deleted.push_back(0);
    return rows++;
}

Value RowView::value(int column) const
{
    if (column < 0 || column >= m_d->columns)
        throw itemNotFound(QString::number(column));
    return m_d->cell(m_row, column);
}

Value RowView::value(const QString &field) const
{
    // Lower-cased to match nameIndex; unlike Recordset::fieldIndex, brackets are not stripped
    // here.
    const auto it = m_d->byName.constFind(field.toLower());
    if (it == m_d->byName.constEnd())
        throw itemNotFound(field);
    return m_d->cell(m_row, *it);
}

QString RowChange::field() const
{
    return m_d->fields[m_column].name;
}

Value RowChange::value(const QString &field) const
{
    return RowView(m_d, m_row).value(field);
}

void RowChange::set(const QString &field, const Value &value)
{
    const auto it = m_d->byName.constFind(field.toLower());
    // From inside a rule only columns marked in ruled may be set; any other name is reported as
    // not found.
    if (it == m_d->byName.constEnd() || !m_d->ruled[size_t(*it)])
        throw itemNotFound(field);
    m_d->setCell(m_row, *it, value);
}

std::shared_ptr<RecordsetData> RecordsetLoader::load(const Connection &connection, const QString &sql,
                                                     const QList<Value> &params, bool updatable)
{
    Statement st(connection, sql);
    refuseWrite(st.handle());
    st.bind(params);
    sqlite3_stmt *stmt = st.handle();
    // The first step brings a kept statement up to a schema changed meanwhile: its columns are
    // read after it.
    bool more = st.step();
    PreparedStatement &prepared = st.prepared();
    prepared.readColumns();
    // Shapes are cached on the prepared statement, one for read-only loads and one for updatable
    // ones, since only the latter look up key metadata, so a later load of the same statement
    // skips analysing its columns.
    std::unique_ptr<RecordsetShape> &shape = prepared.shapes[updatable ? 1 : 0];
    const int n = sqlite3_column_count(stmt);
    if (!shape) {
        shape = std::make_unique<RecordsetShape>();
        shape->types.assign(size_t(n), 0);
        shape->fromData.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            Field f;
            f.name = st.columnName(i);
            // A column with no declared type, such as an expression, is typed as text for now and
            // flagged fromData, so that its first non-null value decides its type below.
            if (const DeclType *declared = st.declaredType(i)) {
                f.type = declared->adoType;
                f.size = declared->size;
            } else {
                const DeclType t = DeclType::fromStorageClass(SQLITE_TEXT);
                f.type = t.adoType;
                f.size = t.size;
                shape->fromData[size_t(i)] = 1;
            }
            if (const char *table = sqlite3_column_table_name(stmt, i)) {
                f.table = QString::fromUtf8(table);
                f.column = QString::fromUtf8(sqlite3_column_origin_name(stmt, i));
                int pk = 0;
                // Key flags are looked up only for updatable loads; a failed lookup leaves the
                // field marked as not a key.
                if (updatable
                    && sqlite3_table_column_metadata(connection.handle(), sqlite3_column_database_name(stmt, i), table,
                                                     sqlite3_column_origin_name(stmt, i), nullptr, nullptr, nullptr, &pk,
                                                     nullptr) == SQLITE_OK)
                    f.key = pk != 0;
            }
            // An undecided column carries type 0 until a value settles it.
            shape->types[size_t(i)] = shape->fromData[size_t(i)] ? 0 : f.type;
            shape->fields.append(f);
        }
        shape->byName = RecordsetData::nameIndex(shape->fields);
    }
    auto d = std::make_shared<RecordsetData>();
    d->columns = n;
    d->cells.setColumns(n);
    d->fields = shape->fields;
    d->byName = shape->byName;
    // The types and flags are copied because an undecided column is settled per load, and settling
    // it must not change the cached shape used by the next load.
    std::vector<int> types = shape->types;
    std::vector<char> fromData = shape->fromData;

    CellSink sink{d->cells, 0, 0};
    for (; more; more = st.step()) {
        sink.row = d->cells.appendRow();
        for (int i = 0; i < n; ++i) {
            // The first non-null value of an undecided column fixes its type and size for this
            // load: with NULL, 5, 'x' the NULL is decoded with type 0, and 5 and 'x' are decoded
            // with the type mapped from SQLITE_INTEGER.
            if (fromData[size_t(i)] && sqlite3_column_type(stmt, i) != SQLITE_NULL) {
                const DeclType t = DeclType::fromStorageClass(sqlite3_column_type(stmt, i));
                d->fields[i].type = t.adoType;
                d->fields[i].size = t.size;
                types[size_t(i)] = t.adoType;
                fromData[size_t(i)] = 0;
            }
            sink.column = i;
            decodeSqliteColumn(stmt, i, types[size_t(i)], sink);
        }
        ++d->rows;
    }
    // Rows went straight into cells, so their deletion flags are made here, one per row and all
    // clear.
    d->deleted.assign(size_t(d->rows), 0);

    if (updatable) {
        d->updatable = true;
        d->connection = connection;
        // The written table is the source table of the first field that has one, and only that
        // table's primary-key columns become keyColumns; keys of joined tables are ignored.
        for (const Field &f : std::as_const(d->fields)) {
            if (!f.table.isEmpty()) {
                d->table = f.table;
                break;
            }
        }
        for (int i = 0; i < n; ++i)
            if (d->fields[i].key && d->fields[i].table == d->table)
                d->keyColumns.append(i);
    }
    return d;
}

Recordset RecordsetLoader::makeRecordset(std::shared_ptr<RecordsetData> data)
{
    Recordset r;
    r.d = std::move(data);
    r.rebuildView();
    r.m_pos = 0;
    return r;
}

Recordset::Recordset(const QList<Field> &fields)
{
    // A recordset built from fields alone has no connection and is never updatable.
    d = std::make_shared<RecordsetData>();
    d->fields = fields;
    d->columns = int(fields.size());
    d->cells.setColumns(d->columns);
    d->indexNames();
    rebuildView();
}

RecordsetData &Recordset::data() const
{
    // Every accessor goes through here, so a closed or never-opened recordset throws ObjectNotSet
    // instead of dereferencing null.
    if (!d)
        throw TvError(DataError::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
    return *d;
}

bool Recordset::isOpen() const
{
    return d != nullptr;
}

void Recordset::close()
{
    // Drops only this handle's reference, so clones that share the data keep it.
    d.reset();
    m_view.reset();
    m_filter = {};
    m_sort.clear();
    m_pos = 0;
}

int Recordset::fieldCount() const
{
    return data().columns;
}

const Field &Recordset::field(int index) const
{
    const RecordsetData &rd = data();
    if (index < 0 || index >= rd.columns)
        throw itemNotFound(QString::number(index));
    return rd.fields[index];
}

const Field &Recordset::field(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw itemNotFound(name);
    return d->fields[i];
}

int Recordset::fieldIndex(const QString &name) const
{
    const RecordsetData &rd = data();
    // A name bracketed at both ends, such as [Cod], is looked up as cod.
    const QString key = name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')) ? name.mid(1, name.size() - 2).toLower()
                                                                                               : name.toLower();
    return rd.byName.value(key, -1);
}

QList<Field> Recordset::fields() const
{
    return data().fields;
}

void Recordset::rebuildView() const
{
    // Builds the storage rows this handle shows, meaning the rows not deleted and passing the
    // filter, in storage order, then sorted, and records the generation it was built from so that
    // syncView can tell when it is stale.
    const RecordsetData &rd = data();
    auto view = std::make_shared<std::vector<int>>();
    view->reserve(size_t(rd.rows));
    for (int row = 0; row < rd.rows; ++row)
        if (!rd.deleted[size_t(row)] && (!m_filter || m_filter(RowView(&rd, row))))
            view->push_back(row);
    if (!m_sort.isEmpty()) {
        // Each key's values are read once, not at every comparison.
        struct Key {
            std::vector<Value> values;
            bool descending;
        };
        std::vector<Key> keys;
        for (const SortKey &k : m_sort) {
            const int c = fieldIndex(k.field);
            if (c < 0)
                throw itemNotFound(k.field);
            Key key{{}, k.descending};
            key.values.reserve(view->size());
            for (int row : *view)
                key.values.push_back(rd.cell(row, c));
            keys.push_back(std::move(key));
        }
        std::vector<int> order(view->size());
        std::iota(order.begin(), order.end(), 0);
        // Sorting positions into the view lets each comparison reach the prefetched values
        // directly; because the sort is stable, rows equal on every key keep their storage order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (const Key &k : keys) {
                const int cmp = Value::compare(k.values[size_t(a)], k.values[size_t(b)]);
                if (cmp != 0)
                    return k.descending ? cmp > 0 : cmp < 0;
            }
            return false;
        });
        // Maps sorted positions back to storage rows: view [4,7,9] with order [2,0,1] becomes
        // [9,4,7].
        for (int &i : order)
            i = (*view)[size_t(i)];
        view->swap(order);
    }
    m_view = std::move(view);
    m_viewGeneration = rd.generation;
}

void Recordset::syncView() const
{
    const RecordsetData &rd = data();
    // Rebuilds only when another handle or an edit has moved the generation since the last build.
    if (m_view && m_viewGeneration == rd.generation)
        return;
    int bookmark = -1;
    if (m_view && m_pos >= 0 && m_pos < int(m_view->size()))
        bookmark = (*m_view)[size_t(m_pos)];
    rebuildView();
    const auto &v = *m_view;
    // The cursor follows its storage row into the new view. With view [2,5,8] at position 1, which
    // is row 5, deleting row 2 gives [5,8] and position 0.
    if (bookmark >= 0) {
        const auto it = std::find(v.begin(), v.end(), bookmark);
        if (it != v.end()) {
            m_pos = int(it - v.begin());
            return;
        }
    }
    // When the row is no longer shown, the old position is kept but clamped to 0..size, so it can
    // land on the next row or on EOF.
    m_pos = std::min(std::max(m_pos, 0), int(v.size()));
}

int Recordset::viewSize() const
{
    syncView();
    return int(m_view->size());
}

int Recordset::recordCount() const
{
    return viewSize();
}

bool Recordset::bof() const
{
    const int n = viewSize();
    // Position -1 is BOF, and an empty view is both BOF and EOF.
    return n == 0 || m_pos < 0;
}

bool Recordset::eof() const
{
    const int n = viewSize();
    return n == 0 || m_pos >= n;
}

int Recordset::currentRow() const
{
    const int n = viewSize();
    if (m_pos < 0 || m_pos >= n)
        throw noCurrentRecord();
    return (*m_view)[size_t(m_pos)];
}

int Recordset::storageRow(int viewRow) const
{
    const int n = viewSize();
    if (viewRow < 0 || viewRow >= n)
        throw noCurrentRecord();
    return (*m_view)[size_t(viewRow)];
}

void Recordset::leaveRow()
{
    RecordsetData &rd = data();
    // Writes the current row back when it has unsaved changes, unless change() marked it held;
    // held rows wait for an explicit writeRow. Every move, filter and sort calls this first, so an
    // edit is saved as the cursor leaves it.
    if (!rd.updatable)
        return;
    const int n = viewSize();
    if (m_pos < 0 || m_pos >= n)
        return;
    const int row = (*m_view)[size_t(m_pos)];
    if (rd.isPending(row) && !rd.held.count(row))
        writeRow(m_pos);
}

void Recordset::moveFirst()
{
    leaveRow();
    m_pos = 0;
}

void Recordset::moveLast()
{
    leaveRow();
    // On an empty view this sets 0, which eof reports as EOF.
    m_pos = std::max(0, viewSize() - 1);
}

void Recordset::moveNext()
{
    // A move can pass the last row once, onto EOF; moving on from EOF throws.
    if (eof())
        throw noCurrentRecord();
    leaveRow();
    ++m_pos;
}

void Recordset::movePrevious()
{
    if (bof())
        throw noCurrentRecord();
    leaveRow();
    --m_pos;
}

void Recordset::move(int rows)
{
    const int n = viewSize();
    if (rows != 0)
        leaveRow();
    // Out-of-range moves stop at BOF (-1) or EOF (n) instead of throwing: with 5 rows, position 2
    // moved by 10 lands at 5.
    m_pos = std::clamp(m_pos + rows, -1, n);
}

int Recordset::absolutePosition() const
{
    // Positions are 1-based; an empty view or EOF gives PosEOF, and BOF gives PosBOF.
    const int n = viewSize();
    if (n == 0 || m_pos >= n)
        return PosEOF;
    if (m_pos < 0)
        return PosBOF;
    return m_pos + 1;
}

void Recordset::setAbsolutePosition(int position)
{
    const int n = viewSize();
    if (position < 1 || position > n)
        throw TvError(DataError::OutOfRange, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."));
    // Setting the position the cursor already has does not write the row.
    if (position - 1 != m_pos)
        leaveRow();
    m_pos = position - 1;
}

int Recordset::bookmark() const
{
    // A bookmark is the storage row index, which stays the same across filtering, sorting and
    // clones of the same data.
    return currentRow();
}

void Recordset::setBookmark(int bookmark)
{
    const int viewRow = viewRowOfBookmark(bookmark);
    if (viewRow < 0)
        throw noCurrentRecord();
    if (viewRow != m_pos)
        leaveRow();
    m_pos = viewRow;
}

Value Recordset::value(int column) const
{
    const RecordsetData &rd = data();
    if (column < 0 || column >= rd.columns)
        throw itemNotFound(QString::number(column));
    return rd.cell(currentRow(), column);
}

Value Recordset::value(const QString &field) const
{
    const int c = fieldIndex(field);
    if (c < 0)
        throw itemNotFound(field);
    return d->cell(currentRow(), c);
}

void Recordset::markEdit(int row)
{
    RecordsetData &rd = data();
    // Originals are taken on the first edit only, so the UPDATE compares against what was read;
    // added rows and data that cannot be updated keep none.
    if (!rd.updatable || rd.added.count(row) || rd.originals.count(row))
        return;
    std::vector<Value> orig(size_t(rd.columns));
    for (int c = 0; c < rd.columns; ++c)
        orig[size_t(c)] = rd.cell(row, c);
    rd.originals.emplace(row, std::move(orig));
}

void Recordset::setValue(int column, const Value &value)
{
    const RecordsetData &rd = data();
    if (column < 0 || column >= rd.columns)
        throw itemNotFound(QString::number(column));
    // Edits made through the cursor are not held, so leaving the row writes them.
    change(currentRow(), column, value, false);
}

void Recordset::change(int row, int column, const Value &value, bool held)
{
    RecordsetData &rd = data();
    // Before the rule runs, the row's cells, its originals entry and its held mark are noted, so
    // that a throwing rule can put all three back before the exception goes on to the caller.
    const bool pending = rd.originals.count(row) > 0;
    const bool wasHeld = rd.held.count(row) > 0;
    std::vector<Value> before;
    if (rd.rule) {
        before.resize(size_t(rd.columns));
        for (int c = 0; c < rd.columns; ++c)
            before[size_t(c)] = rd.cell(row, c);
    }
    markEdit(row);
    // Held rows are skipped by leaveRow, and an edit that is not held clears an earlier hold.
    if (!rd.updatable || !held)
        rd.held.erase(row);
    else
        rd.held.insert(row);
    rd.setCell(row, column, value);
    if (!rd.rule)
        return;
    try {
        RowChange ch(&rd, row, column);
        rd.rule(ch);
    } catch (...) {
        for (int c = 0; c < rd.columns; ++c)
            rd.setCell(row, c, before[size_t(c)]);
        // Originals made by this call are dropped so the row is not left pending; ones from
        // earlier edits stay.
        if (!pending)
            rd.originals.erase(row);
        if (wasHeld)
            rd.held.insert(row);
        else
            rd.held.erase(row);
        throw;
    }
}

bool Recordset::isRuled(int column) const
{
    const RecordsetData &rd = data();
    // A column beyond the ruled list counts as not ruled.
    return column >= 0 && size_t(column) < rd.ruled.size() && rd.ruled[size_t(column)];
}

bool Recordset::hasRowRule() const
{
    return bool(data().rule);
}

void Recordset::setValue(const QString &field, const Value &value)
{
    const int c = fieldIndex(field);
    if (c < 0)
        throw itemNotFound(field);
    setValue(c, value);
}

int Recordset::addRowAtEnd()
{
    RecordsetData &rd = data();
    // The view is synced first, so the one extended below is current, and it is then marked as
    // matching the new generation while other handles rebuild.
    syncView();
    const int row = rd.appendEmptyRow();
    ++rd.generation;
    ownView().push_back(row);
    m_viewGeneration = rd.generation;
    // Only updatable data tracks the row as added, so that a write INSERTs it.
    if (rd.updatable)
        rd.added.emplace(row, true);
    return int(m_view->size()) - 1;
}

// The view this handle alone holds, copied first when a copy of the recordset shares it, so a loop
// of appends grows one vector instead of copying it on every row.
std::vector<int> &Recordset::ownView()
{
    if (m_view.use_count() != 1)
        m_view = std::make_shared<std::vector<int>>(*m_view);
    return *m_view;
}

void Recordset::appendRow(const QList<Value> &values)
{
    leaveRow();
    const int viewRow = addRowAtEnd();
    const int row = (*m_view)[size_t(viewRow)];
    // Values beyond the column count are ignored and missing ones leave cells empty; the new row
    // becomes current but is not written yet.
    for (int c = 0; c < std::min(int(values.size()), d->columns); ++c)
        d->setCell(row, c, values[c]);
    m_pos = viewRow;
}

Value Recordset::valueAt(int viewRow, int column) const
{
    const RecordsetData &rd = data();
    if (column < 0 || column >= rd.columns)
        throw itemNotFound(QString::number(column));
    return rd.cell(storageRow(viewRow), column);
}

void Recordset::setValueAt(int viewRow, int column, const Value &value)
{
    const RecordsetData &rd = data();
    if (column < 0 || column >= rd.columns)
        throw itemNotFound(QString::number(column));
    // Edits made by view position are held, so leaveRow does not write them until writeRow is
    // called.
    change(storageRow(viewRow), column, value, true);
}

void Recordset::putBackRow(int viewRow, const QList<Value> &values)
{
    RecordsetData &rd = data();
    const int row = storageRow(viewRow);
    // Cells are set directly, without originals, held mark or rule, so the values do not count as
    // an edit.
    for (int c = 0; c < std::min(int(values.size()), rd.columns); ++c)
        rd.setCell(row, c, values[c]);
}

int Recordset::bookmarkAt(int viewRow) const
{
    return storageRow(viewRow);
}

int Recordset::viewRowOfBookmark(int bookmark) const
{
    const int n = viewSize();
    const auto &v = *m_view;
    // With no filter, sort or deletion, a storage row sits at the same view position, so bookmark
    // 3 is found at view[3] at once; otherwise a linear search returns -1 when the row is not
    // shown.
    if (bookmark >= 0 && bookmark < n && v[size_t(bookmark)] == bookmark)
        return bookmark;
    const auto it = std::find(v.begin(), v.end(), bookmark);
    return it == v.end() ? -1 : int(it - v.begin());
}

namespace {

RowPredicate criterionPredicate(const Recordset &rs, const Criterion &c)
{
    // The field is resolved when the predicate is made, so an unknown field throws from setFilter
    // or find and never while rows are tested.
    const int column = rs.fieldIndex(c.field);
    if (column < 0)
        throw itemNotFound(c.field);
    if (c.op == Criterion::Like) {
        // A Null pattern becomes an empty one, which matches only an empty string, and a Null cell
        // never matches.
        const QRegularExpression re = likePattern(c.value.isNull() ? QString() : c.value.toString());
        return [column, re](const RowView &row) {
            const Value v = row.value(column);
            return !v.isNull() && re.match(v.toString()).hasMatch();
        };
    }
    return [column, c](const RowView &row) {
        const Value v = row.value(column);
        // Null takes part only in Eq and Ne: Null equals Null, and any ordering test with a Null
        // side is false.
        if (v.isNull() || c.value.isNull()) {
            if (c.op == Criterion::Eq)
                return v.isNull() && c.value.isNull();
            if (c.op == Criterion::Ne)
                return v.isNull() != c.value.isNull();
            return false;
        }
        // The criterion's value is converted against each cell, since the cells of a column can
        // differ in kind.
        const int cmp = Value::compare(v, looseRhs(v, c.value));
        switch (c.op) {
        case Criterion::Eq: return cmp == 0;
        case Criterion::Ne: return cmp != 0;
        case Criterion::Lt: return cmp < 0;
        case Criterion::Le: return cmp <= 0;
        case Criterion::Gt: return cmp > 0;
        case Criterion::Ge: return cmp >= 0;
        default: return false;
        }
    };
}

}

bool Recordset::find(const Criterion &criterion, FindDirection direction, bool skipCurrent)
{
    return find(criterionPredicate(*this, criterion), direction, skipCurrent);
}

bool Recordset::find(const RowPredicate &predicate, FindDirection direction, bool skipCurrent)
{
    // Searching starts at the current position clamped into the view, or one step beyond it with
    // skipCurrent; a miss leaves the cursor on EOF going forward or on BOF going back. With 5 rows
    // and the cursor on EOF, a backward search starts at 4.
    leaveRow();
    const int n = viewSize();
    const int step = direction == Forward ? 1 : -1;
    int i = std::clamp(m_pos, 0, std::max(0, n - 1));
    if (skipCurrent)
        i += step;
    for (; i >= 0 && i < n; i += step) {
        if (predicate(RowView(d.get(), (*m_view)[size_t(i)]))) {
            m_pos = i;
            return true;
        }
    }
    m_pos = direction == Forward ? n : -1;
    return false;
}

void Recordset::setFilter(const QList<Criterion> &criteria)
{
    // Criteria are joined with AND, and an empty list removes the filter.
    if (criteria.isEmpty()) {
        clearFilter();
        return;
    }
    QList<RowPredicate> parts;
    for (const Criterion &c : criteria)
        parts.append(criterionPredicate(*this, c));
    setFilter([parts](const RowView &row) {
        for (const auto &p : parts)
            if (!p(row))
                return false;
        return true;
    });
}

void Recordset::setFilter(const RowPredicate &predicate)
{
    // The current row is written first; the view is then rebuilt and the cursor goes to the first
    // row.
    leaveRow();
    m_filter = predicate;
    rebuildView();
    m_pos = 0;
}

void Recordset::clearFilter()
{
    setFilter(RowPredicate());
}

bool Recordset::isFiltered() const
{
    // Called only so that a closed recordset throws.
    data();
    return bool(m_filter);
}

void Recordset::setSort(const QString &sort)
{
    QList<SortKey> keys;
    // Parses text such as "[Data] DESC, Cod": each part may end in ASC or DESC and may be
    // bracketed, and empty parts are skipped, so an empty string clears the sort.
    const QStringList parts = sort.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString part : parts) {
        part = part.trimmed();
        SortKey key;
        static const QRegularExpression dirRe(QStringLiteral(R"(\s+(ASC|DESC)$)"), QRegularExpression::CaseInsensitiveOption);
        const auto m = dirRe.match(part);
        if (m.hasMatch()) {
            key.descending = m.captured(1).compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0;
            part = part.left(m.capturedStart()).trimmed();
        }
        if (part.startsWith(QLatin1Char('[')) && part.endsWith(QLatin1Char(']')))
            part = part.mid(1, part.size() - 2);
        key.field = part;
        keys.append(key);
    }
    setSort(keys);
}

void Recordset::setSort(const QList<SortKey> &keys)
{
    // Every field is checked before anything changes, so a bad key leaves the old sort and
    // position in place.
    for (const SortKey &k : keys)
        if (fieldIndex(k.field) < 0)
            throw itemNotFound(k.field);
    leaveRow();
    m_sort = keys;
    rebuildView();
    m_pos = 0;
}

QString Recordset::sort() const
{
    QStringList parts;
    // Produces text that setSort(QString) parses back into the same keys.
    for (const SortKey &k : m_sort)
        parts.append(QLatin1Char('[') + k.field + QLatin1Char(']') + (k.descending ? QStringLiteral(" DESC") : QString()));
    return parts.join(QStringLiteral(", "));
}

Recordset Recordset::clone() const
{
    data();
    // The clone shares the data, and so sees every edit, but starts with no filter or sort and its
    // cursor on the first row.
    Recordset r;
    r.d = d;
    r.rebuildView();
    r.m_pos = 0;
    return r;
}

Connection Recordset::activeConnection() const
{
    const RecordsetData &rd = data();
    // A recordset that cannot be updated reports a default Connection.
    return rd.updatable ? rd.connection : Connection();
}

bool Recordset::isUpdatable() const
{
    return data().updatable;
}

void Recordset::takeOutOfView(int viewRow)
{
    RecordsetData &rd = data();
    const int row = storageRow(viewRow);
    // The row stays in cells with its deletion flag set, so other rows keep their bookmarks; this
    // view is edited in place, and other handles rebuild through the generation.
    rd.deleted[size_t(row)] = 1;
    rd.originals.erase(row);
    rd.added.erase(row);
    ++rd.generation;
    std::vector<int> &view = ownView();
    view.erase(view.begin() + viewRow);
    m_viewGeneration = rd.generation;
    // A position on the removed row now points at the row that followed it, and one past the end
    // is clamped to EOF.
    if (m_pos > int(m_view->size()))
        m_pos = int(m_view->size());
}

bool Recordset::rowPending(int viewRow) const
{
    return data().isPending(storageRow(viewRow));
}

namespace {

// The fields that come from the written table.
QList<int> baseColumns(const RecordsetData &rd)
{
    QList<int> base;
    // Computed columns and columns of joined tables have no table or another one, so they are left
    // out.
    for (int c = 0; c < rd.columns; ++c)
        if (rd.fields[c].table == rd.table && !rd.fields[c].column.isEmpty())
            base.append(c);
    return base;
}

// The condition that the column still holds the value read: money within its last digit, dates
// by their day number, Booleans by truth.
void asRead(const Field &field, const Value &read, QStringList &where, QList<Value> &params)
{
    const QString name = quoted(field.column);
    switch (field.type) {
    case AdoType::Currency:
        where.append(QStringLiteral("(%1 IS ? OR abs(%1 - ?) <= 0.0000501)").arg(name));
        params << read << read;
        break;
    case AdoType::Date:
        where.append(QStringLiteral("julianday(%1) IS julianday(?)").arg(name));
        params << read;
        break;
    case AdoType::Boolean:
        where.append(QStringLiteral("(%1 <> 0) IS (? <> 0)").arg(name));
        params << read;
        break;
    default:
        where.append(name + QStringLiteral(" IS ?"));
        params << read;
    }
}

// A write of an attached recordset, inside one transaction with its write check when it has one.
void checkedWrite(RecordsetData &rd, const std::function<void()> &write, const QList<Value> *deletedKey = nullptr)
{
    // Without checks the write runs on its own; with them, writeCheck and then deleteCheck run
    // before the write inside one transaction, and a throw from any of them stops before the
    // commit.
    const bool deleteChecked = deletedKey && rd.deleteCheck;
    if (!rd.writeCheck && !deleteChecked) {
        write();
        return;
    }
    Transaction t(rd.connection);
    if (rd.writeCheck)
        rd.writeCheck(rd.connection);
    if (deleteChecked)
        rd.deleteCheck(rd.connection, *deletedKey);
    write();
    t.commit();
}

}

void Recordset::writeRow(int viewRow)
{
    RecordsetData &rd = data();
    // A row with no pending change is not written.
    if (rd.isPending(storageRow(viewRow)))
        checkedWrite(rd, [&] { writePendingRow(viewRow); });
}

void Recordset::writePendingRow(int viewRow)
{
    RecordsetData &rd = data();
    const int row = storageRow(viewRow);
    // Inserts an added row or updates an edited one, matching the stored row through the originals
    // of its key columns.
    if (!rd.updatable)
        throw notUpdatable(QStringLiteral("disconnected"));
    if (rd.table.isEmpty())
        throw notUpdatable(QStringLiteral("no table"));
    const QList<int> base = baseColumns(rd);
    const Connection &cn = rd.connection;

    if (rd.added.count(row)) {
        QStringList names, marks;
        QList<Value> params;
        for (int c : base) {
            // Cells for which isEmpty holds are left out of the INSERT so that the table's
            // defaults apply; when no column is left, DEFAULT VALUES is used.
            if (rd.cell(row, c).isEmpty())
                continue;
            names.append(quoted(rd.fields[c].column));
            marks.append(QStringLiteral("?"));
            params.append(rd.cell(row, c));
        }
        const QString sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(rd.table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(rd.table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        cn.execute(sql, params);
        // The new row is read back by rowid so that defaults, generated keys and the table's
        // conversions show in the recordset.
        const qint64 rowid = cn.lastInsertRowId();
        // The row stops being added from here on, even if the read-back below fails.
        rd.added.erase(row);
        if (!base.isEmpty()) {
            QStringList cols;
            for (int c : base)
                cols.append(quoted(rd.fields[c].column));
            try {
                Statement st(cn, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(cols.join(QLatin1Char(',')), quoted(rd.table)));
                st.bind({Value(rowid)});
                if (st.step())
                    for (int i = 0; i < base.size(); ++i)
                        rd.setCell(row, base[i], sqliteColumnValue(st.handle(), i, rd.fields[base[i]].type));
            } catch (const TvError &) {
                // a table without rowid keeps the values as they were sent
            }
        }
        return;
    }

    if (rd.keyColumns.isEmpty())
        throw notUpdatable(QStringLiteral("the key of %1 is not among the fields").arg(rd.table));
    const std::vector<Value> &orig = rd.originals.at(row);
    QStringList sets, where;
    QList<Value> params, whereParams;
    for (int c : base) {
        // Only changed columns go into SET, and each is also checked against the value read; with
        // wholeRowCheck every base column outside the key is checked as well, so a change by
        // anyone to any of them counts as a conflict.
        const bool changed = rd.cell(row, c) != orig[size_t(c)];
        if (changed) {
            sets.append(quoted(rd.fields[c].column) + QStringLiteral(" = ?"));
            params.append(rd.cell(row, c));
        }
        if (changed || (rd.wholeRowCheck && !rd.keyColumns.contains(c)))
            asRead(rd.fields[c], orig[size_t(c)], where, whereParams);
    }
    // When no column differs, the originals entry is dropped and nothing is sent.
    if (sets.isEmpty()) {
        rd.originals.erase(row);
        return;
    }
    QStringList keyWhere;
    QList<Value> keyParams;
    for (int k : rd.keyColumns) {
        keyWhere.append(quoted(rd.fields[k].column) + QStringLiteral(" = ?"));
        // The key is taken from the originals, so an edit that changes the key still finds the
        // stored row.
        keyParams.append(orig[size_t(k)]);
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(quoted(rd.table), sets.join(QStringLiteral(", ")),
                                                                     (keyWhere + where).join(QStringLiteral(" AND ")));
    // When no row is changed, the stored row is gone or differs from what was read, and this is
    // reported as a conflict; the originals stay, so the edit remains pending.
    if (cn.execute(sql, params + keyParams + whereParams) == 0)
        throw conflict(rd);
    rd.originals.erase(row);
}

void Recordset::removeRow(int viewRow)
{
    RecordsetData &rd = data();
    // Deletes the stored row unless it was only added here, then takes it out of the view. The key
    // comes from the originals of an edited row, otherwise from its cells; if no row is deleted, a
    // conflict is thrown and the row stays in view. Data that cannot be updated only loses the row
    // from the view.
    const int row = storageRow(viewRow);
    if (rd.updatable && !rd.added.count(row)) {
        if (rd.keyColumns.isEmpty())
            throw notUpdatable(QStringLiteral("the key of %1 is not among the fields").arg(rd.table));
        const auto it = rd.originals.find(row);
        QStringList keyWhere;
        QList<Value> keyParams;
        for (int k : rd.keyColumns) {
            keyWhere.append(quoted(rd.fields[k].column) + QStringLiteral(" = ?"));
            keyParams.append(it != rd.originals.end() ? it->second[size_t(k)] : rd.cell(row, k));
        }
        QList<Value> rowParams;
        if (rd.wholeRowCheck)
            for (int c : baseColumns(rd))
                if (!rd.keyColumns.contains(c))
                    asRead(rd.fields[c], it != rd.originals.end() ? it->second[size_t(c)] : rd.cell(row, c), keyWhere, rowParams);
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(rd.table), keyWhere.join(QStringLiteral(" AND ")));
        checkedWrite(
            rd,
            [&] {
                if (rd.connection.execute(sql, keyParams + rowParams) == 0)
                    throw conflict(rd);
            },
            &keyParams);
    }
    takeOutOfView(viewRow);
}

void Recordset::cancelRow(int viewRow)
{
    RecordsetData &rd = data();
    const int row = storageRow(viewRow);
    // An added row is simply dropped from the view; an edited one gets every cell back from its
    // originals and stops being pending, and an untouched row is left as it is.
    if (rd.added.count(row)) {
        takeOutOfView(viewRow);
        return;
    }
    const auto it = rd.originals.find(row);
    if (it == rd.originals.end())
        return;
    for (int c = 0; c < rd.columns; ++c)
        rd.setCell(row, c, it->second[size_t(c)]);
    rd.originals.erase(it);
}
