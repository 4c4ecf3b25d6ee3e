#include "UpdatableRecordset.h"

#include "DataError.h"
#include "RecordsetData.h"
#include "TvError.h"

void UpdatableRecordset::addNew()
{
    appendRow({});
}

void UpdatableRecordset::update()
{
    writeRow(absolutePosition() - 1 < 0 ? -1 : absolutePosition() - 1);
}

void UpdatableRecordset::updateRow(int viewRow)
{
    writeRow(viewRow);
}

void UpdatableRecordset::updatePending()
{
    for (int v = 0; v < recordCount(); ++v)
        if (rowPending(v))
            writeRow(v);
}

void UpdatableRecordset::cancelUpdate()
{
    if (!bof() && !eof())
        cancelRow(m_pos);
}

void UpdatableRecordset::abandonEdit() noexcept
{
    try {
        if (!isNone() && editMode() != EditNone)
            cancelUpdate();
    } catch (...) {
    }
}

void UpdatableRecordset::deleteCurrent()
{
    currentRow();
    removeRow(m_pos);
}

void UpdatableRecordset::deleteRow(int viewRow)
{
    removeRow(viewRow);
}

void UpdatableRecordset::setWriteCheck(std::function<void(const Connection &)> check)
{
    data().writeCheck = std::move(check);
}

void UpdatableRecordset::setDeleteCheck(std::function<void(const Connection &, const QList<Value> &)> check)
{
    data().deleteCheck = std::move(check);
}

void UpdatableRecordset::setRowRule(const QStringList &ruled, RowRule rule)
{
    RecordsetData &rd = data();
    std::vector<char> columns(size_t(rd.columns), 0);
    for (const QString &field : ruled) {
        const int c = fieldIndex(field);
        if (c < 0)
            throw TvError(DataError::ItemNotFound, QStringLiteral("Item cannot be found in the collection corresponding to the "
                                                                  "requested name or ordinal (%1).")
                                                       .arg(field));
        columns[size_t(c)] = 1;
    }
    rd.ruled = std::move(columns);
    rd.rule = std::move(rule);
}

void UpdatableRecordset::setConflictMessage(const QString &message)
{
    data().conflictMessage = message;
}

void UpdatableRecordset::checkChangedFieldsOnly(const QString &reason)
{
    if (reason.trimmed().isEmpty())
        throw TvError(DataError::OutOfRange, QStringLiteral("A recordset written by its changed fields alone must say why."));
    data().wholeRowCheck = false;
    data().keyOnlyReason = reason;
}

bool UpdatableRecordset::checksWholeRow() const
{
    return data().wholeRowCheck;
}

UpdatableRecordset::EditMode UpdatableRecordset::editMode() const
{
    if (bof() || eof())
        return EditNone;
    const int row = currentRow();
    if (d->added.count(row))
        return EditAdd;
    return d->originals.count(row) ? EditInProgress : EditNone;
}

bool UpdatableRecordset::isRowPending(int viewRow) const
{
    return rowPending(viewRow);
}

QString UpdatableRecordset::tableName() const
{
    return data().table;
}

QStringList UpdatableRecordset::keyFields() const
{
    QStringList out;
    for (int k : data().keyColumns)
        out.append(d->fields[k].name);
    return out;
}
