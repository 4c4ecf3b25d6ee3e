#pragma once

#include "Recordset.h"
#include "WriteEntry.h"

#include <functional>

// A recordset still attached to its database: a changed, added or deleted row is written back to
// its table by key when update() or deleteCurrent() is called (or when the cursor leaves a changed
// row). The write is optimistic: it names the key and every field of the table as it was read, so
// a row changed since, or another row put under the same key (a reused rowid, a key handed out
// again after a restore), is never written or deleted: nothing changes and TvError 3197 is thrown
// with the conflict message. Only fields that come from the table of the key are written; a
// recordset without the key among its fields can be read but not written (TvError 3251).
class UpdatableRecordset : public Recordset {
public:
    enum EditMode { EditNone, EditInProgress, EditAdd };

    UpdatableRecordset() = default;   // none

    // Adds an empty row at the end and stands on it; update() inserts it and reads back its key
    // (last_insert_rowid for an integer key) and the defaults the table gave it.
    TV_WRITE_ENTRY void addNew();
    // Writes the pending change of the current row (nothing when there is none).
    TV_WRITE_ENTRY void update();
    // Writes a pending change of a row by view position (used by the grid model).
    TV_WRITE_ENTRY void updateRow(int viewRow);
    // Writes every row of this handle's view with a pending change or addition, each as update()
    // does (a record writes a grid's row inside the transaction of the document's own save). A row
    // written in a transaction later rolled back is no longer pending here: read the rows again.
    TV_WRITE_ENTRY void updatePending();
    // Forgets the pending change of the current row (an added row disappears).
    void cancelUpdate();
    // Forgets a pending addition or change after a failed write, never throwing: the row that
    // could not be saved must not stay behind as if it had been.
    void abandonEdit() noexcept;
    // Deletes the current row from the table (by key) and from the recordset; the cursor stays
    // on the position, which is now the next row or EOF.
    TV_WRITE_ENTRY void deleteCurrent();
    TV_WRITE_ENTRY void deleteRow(int viewRow);

    // A check run inside the transaction of every row written or deleted from now on, by every
    // handle of these rows; a check that throws refuses the write, which changes nothing.
    TV_WRITE_ENTRY void setWriteCheck(std::function<void(const Connection &)> check);
    // The same for every row deleted, given the values of the row's key fields.
    TV_WRITE_ENTRY void setDeleteCheck(std::function<void(const Connection &, const QList<Value> &key)> check);
    // The record's rule over its rows: after a cell of a row is set, by whatever hand (the clerk
    // typing in a grid, a record's code), `rule` runs on the row and sets the fields `ruled` names
    // from what the row then holds (a line's price from its quantity); when it throws, the row is
    // as it was and the change is refused. Only the rule sets a ruled field: the grid hands the
    // clerk's typing into one to it, and refuses a window's code that sets one.
    TV_WRITE_ENTRY void setRowRule(const QStringList &ruled, RowRule rule);
    // The text of the conflict refusal (TvError 3197): the document's own "changed elsewhere"
    // message, so every grid over these rows says it.
    TV_WRITE_ENTRY void setConflictMessage(const QString &message);
    // From now on an update names only the fields it changes and a delete only the key, so that a
    // change of the row's other fields made since is written over. Only for rows that cannot be
    // replaced under their key and whose other fields do not matter to the write: the reason is
    // required and kept beside the rows.
    TV_WRITE_ENTRY void checkChangedFieldsOnly(const QString &reason);
    bool checksWholeRow() const;

    EditMode editMode() const;
    bool isRowPending(int viewRow) const;
    QString tableName() const;
    QStringList keyFields() const;

private:
    friend struct RecordsetLoader;
    friend class Connection;
    explicit UpdatableRecordset(const Recordset &r) : Recordset(r) {}
};
