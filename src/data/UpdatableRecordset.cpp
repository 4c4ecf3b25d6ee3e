/*
 * UpdatableRecordset's editing calls are thin. Each hands a view row to Recordset's appendRow,
 * writeRow, cancelRow or removeRow, or stores a check, rule or message in the shared
 * RecordsetData, where every handle over the same rows sees it. View rows are 0-based, while
 * absolutePosition is 1-based.
 */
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
    // absolutePosition 3 writes view row 2; at position 0 or below, -1 is passed on.
    writeRow(absolutePosition() - 1 < 0 ? -1 : absolutePosition() - 1);
}

void UpdatableRecordset::updateRow(int viewRow)
{
    writeRow(viewRow);
}

void UpdatableRecordset::updatePending()
{
    // Rows are written in view order. A throw stops the loop, so later rows stay pending.
    for (int v = 0; v < recordCount(); ++v)
        if (rowPending(v))
            writeRow(v);
}

void UpdatableRecordset::cancelUpdate()
{
    // At BOF or EOF there is no current row and nothing is forgotten.
    if (!bof() && !eof())
        cancelRow(m_pos);
}

void UpdatableRecordset::abandonEdit() noexcept
{
    try {
        // Every exception is swallowed, those from editMode included, so this can run inside a
        // catch block before a rethrow.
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
    // One flag per column, all cleared, so a new call replaces the earlier ruled set entirely.
    std::vector<char> columns(size_t(rd.columns), 0);
    for (const QString &name : ruled) {
        field(name);   // a field the rows lack is refused as every lookup refuses it
        columns[size_t(fieldIndex(name))] = 1;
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
    // A reason made only of blanks counts as empty. The flags are set only after this check, so a
    // refusal leaves whole-row checking on.
    if (reason.trimmed().isEmpty())
        throw TvError(DataError::OutOfRange, QStringLiteral("Un set de randuri scris doar pe campurile schimbate trebuie sa spuna de ce."));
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
    // Additions are checked first, so an added row reports EditAdd even if it also has originals.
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
    // Field names come out in the order of keyColumns.
    for (int k : data().keyColumns)
        out.append(d->fields[k].name);
    return out;
}
