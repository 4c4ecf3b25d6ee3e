#pragma once

#include "DbGrid.h"
#include "Rounding.h"
#include "TvError.h"
#include "Value.h"

#include <QString>
#include <exception>

// How the invoice window reads what was typed into its boxes and cells, and where it says a
// failure happened; shared by the window's source files (the header and lists, the line grids).
namespace FacturaImportValori {

inline const QString kWhere = QStringLiteral("Form frmFacturaImport");

inline void report(const std::exception &e, const char *proc, int line)
{
    ErrorReport::report(e, QString::fromLatin1(proc), kWhere, line);
}

inline bool isEmpty(const Value &v)
{
    return v.isNull() || v.isEmpty() || (v.kind() == Value::Kind::String && v.toString().trimmed().isEmpty());
}

// Typed text is a number as the program reads numbers: "NaN" and "inf" are not.
inline bool isNumber(const Value &v)
{
    if (v.isNull())
        return false;
    if (v.isNumeric())
        return true;
    return VbMath::parseLocaleNumber(v.toString(), nullptr);
}

inline double number(const Value &v)
{
    if (isEmpty(v) || !isNumber(v))
        return 0;
    if (v.isNumeric())
        return v.toDouble();
    double d = 0;
    VbMath::parseLocaleNumber(v.toString(), &d);
    return d;
}

// The cell of the row the grid stands on, as being edited; Null on the new-row line.
inline Value current(DbGrid *grid, const QString &field)
{
    if (grid->recordset().isNone() || grid->rowCount() == 0 || grid->isNewRowLine())
        return Value::null();
    return grid->column(field).value();
}

}
