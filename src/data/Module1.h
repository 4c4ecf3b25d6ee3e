#pragma once

#include "Connection.h"
#include "Recordset.h"
#include "UpdatableRecordset.h"
#include "Value.h"
#include "WriteEntry.h"

#include <QList>
#include <QString>

class QObject;

// The shared data-access helpers every window and business object uses. Each runs on the
// session's database (gConnectionString); every value goes beside the SQL text, bound to its '?'
// placeholders in order, never pasted into it.
namespace Module1 {

// A complete snapshot of the query, on its first row (at EOF when there is none). On failure shows
// "Eroare n - desc in procedura getDisconectedRecordset din Module Module1 Linia: L" through
// MsgBoxEx (L 40 when the database cannot be opened, 100 for the query) and returns none.
Recordset getDisconectedRecordset(const QString &sql, const QList<Value> &params = {});

// A recordset that writes the current row at update(). On failure a plain message box reads
// "n - desc - Functia GetSetInregistrari Linia: L" (40 open, 50 query) and none is returned.
TV_WRITE_ENTRY UpdatableRecordset GetSetInregistrari(const QString &sql, const QList<Value> &params = {});

// As GetSetInregistrari, but with no handler: failures throw TvError to the caller.
TV_WRITE_ENTRY UpdatableRecordset getUpdatableRecordset(const QString &sql, const QList<Value> &params = {});

// Opens the caller's connection on gConnectionString unless it is open already; throws on failure.
void OpenConnection(Connection &connection);
// Lets the caller's connection go when it is open.
void CloseConnection(Connection &connection);

// Runs an action statement. On failure clears the busy cursor and shows a plain message box
// "n - desc - ExecutaSQL"; returns whether it succeeded (a caller of several steps can stop).
// Inside an open Transaction it joins it.
TV_WRITE_ENTRY bool ExecutaSQL(const QString &sql, const QList<Value> &params = {});

// Releases a recordset: closes it and sets the reference to none. A reference that is already
// none is left alone without a message.
void ir(Recordset &recordset);

// The first field of the first row as text. No handler: no row, a Null value, or a failed query
// (already reported by GetSetInregistrari) throw TvError to the caller.
QString GetScalar(const QString &sql, const QList<Value> &params = {});

using ::Nz;
using ::NzEmpty;

// The number as text with a point for decimals and no grouping ("1234.5"); non-numeric text comes
// back with every ',' made '.'; Null throws TvError 94.
QString SqlNumber(const Value &value);

// The text with backslash, '%' and '_' escaped by a backslash, for LIKE ? ESCAPE '\\'; LikeBeginsWith
// adds the trailing '%' of a prefix search.
QString LikeEscaped(const QString &text);
QString LikeBeginsWith(const QString &text);
// The condition "expr LIKE ?" blind to the case of every letter ("ș" finds "Ș"), not only of
// ASCII ones: both sides go through the program's LOWER. The bound pattern is escaped as above.
QString LikeNoCase(const QString &expr);

// 0 numeric, 1 text, 2 date, -1 other (memo, binary, GUID...) for an old field-type code.
int FieldTypeCategory(int adoType);

// True when the object has the property (declared or dynamic) and it can be read.
bool PropertyExists(const QString &propertyName, const QObject *object);

// The text after "Data Source=" (any letter case) up to the next ';' or the end; "" without it.
QString getDataSource(const QString &connectionString);

}
