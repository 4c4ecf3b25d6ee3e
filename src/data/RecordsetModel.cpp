/*
 * Serves a Recordset to Qt item views as a flat table whose rows are announced lazily. m_shown
 * counts the rows the view has been told of, and it changes only in reset, ensureFetched,
 * cancelRow, addRow, removeRows and sort, each time inside the matching begin/end pair. Cells are
 * read from the recordset each time a role asks, so the model copies no values. Edits go through
 * setValueAt and stay pending in the recordset until submitRow writes them; currentRowChanged
 * calls it for the row the view left, and cancelRow drops the pending change instead.
 */
#include "RecordsetModel.h"

#include "Currency.h"
#include "DeclType.h"
#include "Module1.h"
#include "RecordsetData.h"
#include "TvError.h"

RecordsetModel::RecordsetModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void RecordsetModel::reset(const Recordset &rs, bool writable)
{
    beginResetModel();
    m_rs = rs.isNone() ? Recordset() : rs;
    // Both the caller's flag and the recordset's own updatability are needed, so an
    // UpdatableRecordset that cannot be updated still gives a read-only grid.
    m_writable = writable && !rs.isNone() && rs.isUpdatable();
    // Only the first batch is announced: with the default batch of 1000, a 250-row recordset shows
    // all 250 rows, and a 5000-row one shows 1000, with the rest left to fetchMore.
    m_shown = m_rs.isNone() ? 0 : std::min(m_batch, m_rs.recordCount());
    endResetModel();
}

void RecordsetModel::setRecordset(const Recordset &recordset)
{
    reset(recordset, false);
}

void RecordsetModel::setRecordset(const UpdatableRecordset &recordset)
{
    reset(recordset, true);
}

void RecordsetModel::setReadOnly(bool readOnly)
{
    // Writability is recomputed from the recordset alone, so setReadOnly(false) cannot make a
    // non-updatable recordset writable.
    m_writable = !readOnly && !m_rs.isNone() && m_rs.isUpdatable();
}

void RecordsetModel::setHeader(int column, const QString &caption)
{
    m_headers.insert(column, caption);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

Value RecordsetModel::value(int row, int column) const
{
    return m_rs.valueAt(row, column);
}

void RecordsetModel::ensureFetched(int row)
{
    if (m_rs.isNone())
        return;
    const int total = m_rs.recordCount();
    // Rows are only ever added here, never taken back. With a total of 300, 100 rows shown and row
    // 500 asked for, want becomes 300 and rows 100 to 299 are announced; a row already shown
    // changes nothing.
    const int want = std::min(total, row + 1);
    if (want > m_shown) {
        beginInsertRows({}, m_shown, want - 1);
        m_shown = want;
        endInsertRows();
    }
}

int RecordsetModel::rowOfBookmark(int bookmark)
{
    if (m_rs.isNone())
        return -1;
    // The bookmark is mapped to a position in this handle's sorted and filtered order, and that
    // row is then announced so the view can select it.
    const int row = m_rs.viewRowOfBookmark(bookmark);
    if (row >= 0)
        ensureFetched(row);
    return row;
}

void RecordsetModel::submitRow(int row)
{
    // A row that is not shown or has no pending change is ignored, so currentRowChanged with no
    // earlier row (-1) does nothing. When writeRow throws, neither signal is emitted and the row
    // keeps its pending values.
    if (m_rs.isNone() || row < 0 || row >= m_shown || !m_rs.rowPending(row))
        return;
    m_rs.writeRow(row);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit rowSubmitted(row);
}

void RecordsetModel::currentRowChanged(int current, int previous)
{
    if (current != previous)
        submitRow(previous);
}

void RecordsetModel::cancelRow(int row)
{
    if (m_rs.isNone() || row < 0 || row >= m_shown || !m_rs.rowPending(row))
        return;
    // The added map is keyed by storage row, not view row. A row added but not yet inserted leaves
    // the view, while an edited row only gets its stored values back.
    const int row0 = m_rs.storageRow(row);
    if (m_rs.d->added.count(row0)) {
        beginRemoveRows({}, row, row);
        m_rs.cancelRow(row);
        --m_shown;
        endRemoveRows();
    } else {
        m_rs.cancelRow(row);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    emit rowCancelled();
}

int RecordsetModel::addRow()
{
    if (!m_writable)
        return -1;
    // Every existing row is announced first, so the new row lands right after them; m_shown then
    // takes the index the recordset returned rather than a simple increment.
    ensureFetched(m_rs.recordCount() - 1);
    beginInsertRows({}, m_shown, m_shown);
    const int row = m_rs.addRowAtEnd();
    // Held, so per RecordsetData only an explicit write settles the new row, not a cursor leaving
    // it.
    m_rs.d->held.insert(m_rs.storageRow(row));
    m_shown = row + 1;
    endInsertRows();
    return row;
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || m_rs.isNone() ? 0 : m_rs.fieldCount();
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || m_rs.isNone() || index.row() >= m_shown)
        return {};
    // A view asks for many roles at each cell; only these read the cell.
    if (role == Qt::TextAlignmentRole) {
        // Alignment depends only on the field's type, so it is answered without reading the cell.
        if (index.row() < m_rs.recordCount() && index.column() < m_rs.fieldCount()
            && Module1::FieldTypeCategory(m_rs.field(index.column()).type) == 0)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != ValueRole)
        return {};
    Value v;
    // A cell that fails to read shows as blank instead of throwing through the view.
    try {
        v = m_rs.valueAt(index.row(), index.column());
    } catch (const TvError &) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return v.toDisplayString();
    case Qt::EditRole:
        return v.toVariant();
    default:
        return QVariant::fromValue(v);
    }
}

bool RecordsetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_writable || (role != Qt::EditRole && role != ValueRole))
        return false;
    // A QVariant that already holds a Value, as ValueRole gives, is taken as it is; any other is
    // converted.
    Value v = value.metaType() == QMetaType::fromType<Value>() ? value.value<Value>() : Value::fromVariant(value);
    m_rs.setValueAt(index.row(), index.column(), v);
    // The rows' rule may have set other cells of the row.
    if (m_rs.hasRowRule())
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    else
        emit dataChanged(index, index);
    return true;
}

// Every cell of the row may change, so the whole row is refreshed.
void RecordsetModel::putBack(int row, const QList<Value> &values)
{
    m_rs.putBackRow(row, values);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers are 1-based positions; captions set by setHeader take precedence over field
    // names.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (m_headers.contains(section))
        return m_headers.value(section);
    if (m_rs.isNone() || section < 0 || section >= m_rs.fieldCount())
        return {};
    return m_rs.field(section).name;
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A field with an empty column stays read-only even in a writable model.
    if (index.isValid() && m_writable && !m_rs.field(index.column()).column.isEmpty())
        f |= Qt::ItemIsEditable;
    return f;
}

bool RecordsetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_rs.isNone() && m_shown < m_rs.recordCount();
}

// For example, with a batch of 1000: 1000 shown grows to 2000, then 4000, then 8000, capped at the
// record count. The sum is taken in qint64 because a batch of INT_MAX would overflow an int.
void RecordsetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Each fetch announces as many rows again as are shown (a batch at least): a view scrolled to
    // the end of a long list takes it in a few steps, and lays itself out again after each.
    ensureFetched(int(std::min<qint64>(m_rs.recordCount(), qint64(m_shown) + std::max(m_batch, m_shown))) - 1);
}

bool RecordsetModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || !m_writable || row < 0 || count <= 0 || row + count > m_shown)
        return false;
    // Removing rows from last to first keeps the indexes of the rows still to go unchanged. Each
    // row is removed from the recordset before the view is told, so if removeRow throws, m_shown
    // still matches the rows already removed.
    for (int i = row + count - 1; i >= row; --i) {
        m_rs.removeRow(i);
        beginRemoveRows({}, i, i);
        --m_shown;
        endRemoveRows();
    }
    return true;
}

void RecordsetModel::sort(int column, Qt::SortOrder order)
{
    if (m_rs.isNone() || column < 0 || column >= m_rs.fieldCount())
        return;
    beginResetModel();
    m_rs.setSort(QList<SortKey>{{m_rs.field(column).name, order == Qt::DescendingOrder}});
    // The shown count is kept at least one batch and at most the record count: 2500 shown stays
    // 2500, and 300 shown out of 5000 becomes 1000.
    m_shown = std::min(std::max(m_shown, m_batch), m_rs.recordCount());
    endResetModel();
}
