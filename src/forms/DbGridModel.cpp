/*
 * Passes a RecordsetModel through row for row and can add one extra row after the source's rows,
 * the new-row line. That line has no source row: it gives no data, refuses writes and maps to no
 * source index, yet it is editable, and its heading reads "*". Other row headings number the rows
 * from 1, and column captions come from a function the grid sets.
 */
#include "DbGridModel.h"

#include "RecordsetModel.h"

DbGridModel::DbGridModel(QObject *parent) : QIdentityProxyModel(parent)
{
}

void DbGridModel::setRecordsetModel(RecordsetModel *model)
{
    m_source = model;
    setSourceModel(model);
}

int DbGridModel::sourceRows() const
{
    return m_source ? m_source->rowCount() : 0;
}

void DbGridModel::setNewRowLine(bool on)
{
    if (on == m_newLine)
        return;
    // The line is always inserted or removed just after the last source row. The flag changes
    // between begin and end, so views see the new count only inside the notification.
    const int row = sourceRows();
    if (on) {
        beginInsertRows({}, row, row);
        m_newLine = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        m_newLine = false;
        endRemoveRows();
    }
}

void DbGridModel::captionsChanged()
{
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int DbGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // The line counts only when the source has columns; a missing or column-less source shows no
    // extra row.
    return sourceRows() + (m_newLine && m_source && m_source->columnCount() > 0 ? 1 : 0);
}

QModelIndex DbGridModel::index(int row, int column, const QModelIndex &parent) const
{
    // The base class would refuse a row past the source's rows, so the line's index is made here;
    // mapToSource turns it into an invalid index.
    if (!parent.isValid() && isNewRowLine(row) && column >= 0 && column < columnCount())
        return createIndex(row, column);
    return QIdentityProxyModel::index(row, column, parent);
}

QModelIndex DbGridModel::sibling(int row, int column, const QModelIndex &idx) const
{
    // Going through index lets siblings on the new-row line work too.
    return index(row, column, idx.parent());
}

QModelIndex DbGridModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (proxyIndex.isValid() && proxyIndex.row() >= sourceRows())
        return {};
    return QIdentityProxyModel::mapToSource(proxyIndex);
}

QVariant DbGridModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && isNewRowLine(index.row()))
        return {};
    return QIdentityProxyModel::data(index, role);
}

bool DbGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.isValid() && isNewRowLine(index.row()))
        return false;
    return QIdentityProxyModel::setData(index, value, role);
}

Qt::ItemFlags DbGridModel::flags(const QModelIndex &index) const
{
    // The line can be selected and typed into even though it holds nothing.
    if (index.isValid() && isNewRowLine(index.row()))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    return QIdentityProxyModel::flags(index);
}

QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return isNewRowLine(section) ? QVariant(QStringLiteral("*")) : QVariant(section + 1);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && m_caption)
        return m_caption(section);
    return QIdentityProxyModel::headerData(section, orientation, role);
}
