#pragma once

#include "BllResult.h"
#include "Value.h"

#include <QDate>
#include <QString>
#include <functional>

class Connection;

// The rules of a transfer request's consignment lines (CV_Cerere_Transfer_Detalii): what a typed
// cell must hold, which values a line needs before it becomes an import order, and the order's
// generation. A line is read through a function that gives a column's value by name.
namespace cBLLCerereTransferDetalii {

using Linie = std::function<Value(const QString &column)>;

// "Trebuie sa introduceti o valoare numerica!" when the column is one of the numeric ones (weight,
// value, intermediary's value, packages) and the value is not a number (empty included); "" else.
QString VerificaNumeric(const QString &column, const Value &value);

// The value a road request's line gets for ValoareIntermediar before it is edited: 0 when it is
// empty; the line's own value otherwise (and always on an air request).
Value ValoareIntermediarInitiala(const Value &current, bool isAer);

// The captions of the values the line lacks for an import order, in the table's column order,
// joined by ", "; "" when nothing is missing. A value is missing when it is Null, "" or 0.
QString Validare(const Linie &line, bool isAer);

// What stops the line from becoming an order even with its values complete: no key yet (not
// written), no goods currency, a number of packages outside 1..32767. Done when none.
BllResult VerificaGenerare(const Linie &line);

// The check of the request the line belongs to, run inside the generation's transaction: throws
// TvError WriteRefused with its message when the request is no longer as the window loaded it.
using Verificare = std::function<void(const Connection &)>;

// Turns the line into an import order for the chosen user (its UserName and Agent), entered on
// dataIntrare, after VerificaGenerare, in one transaction that first checks the request
// (cerereCaIncarcata, when given), that no order names the line yet, and that the line is stored
// as `line` shows it (deleted or changed elsewhere since: refused); the order is made from the
// stored line. Refusals say why nothing was generated; an error is reported and leaves nothing
// behind (empty message).
BllResult GenerareComanda(const Linie &line, const QDate &dataIntrare, const QString &user,
                          const Verificare &cerereCaIncarcata = {});

}
