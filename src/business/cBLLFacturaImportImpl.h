#pragma once

// The helpers shared by the files of the client invoice record (cBLLFacturaImport*.cpp): the
// record's constants, its statement shortcuts, its refusals and the amounts' rounding. Private to
// src/business.

#include "BllResult.h"
#include "Connection.h"
#include "Currency.h"
#include "ExactDecimal.h"
#include "Lei.h"
#include "Session.h"
#include "MessagePresenter.h"
#include "Statement.h"
#include "Transaction.h"
#include "Value.h"

#include <QList>
#include <QString>

class Recordset;

namespace FacturaImportImpl {

inline const QString kWhere = QStringLiteral("Class Module cBLLFacturaImport");
inline const QString kTable = QStringLiteral("CV_Factura_Import");
inline const QString kValidataNuModificati = QStringLiteral("Factura a fost validata, nu o mai puteti modifica");
inline const QString kSchimbata =
    QStringLiteral("Factura a fost modificata la alta statie de lucru dupa ce ati deschis-o: redeschideti factura.");
inline const QString kStearsa = QStringLiteral("Factura nu mai exista.");

inline bool isEmptyText(const Value &v)
{
    return v.isEmpty() || (v.isString() && v.toString().isEmpty());
}

inline Connection sessionConnection()
{
    return Connection::openConnectionString(gConnectionString);
}

inline Currency money(const Value &v)
{
    return v.isNull() || isEmptyText(v) ? Currency() : v.toCurrency();
}

// A statement run for every invoice: prepared once on the connection and kept; each row it
// gives is handed to `row`.
template <typename Row>
void eachRow(const Connection &c, const QString &sql, const QList<Value> &params, Row row)
{
    Statement st(c, sql, Statement::Reuse::Kept);
    st.bind(params);
    while (st.step())
        row(st);
}

inline void kept(const Connection &c, const QString &sql, const QList<Value> &params)
{
    eachRow(c, sql, params, [](const Statement &) {});
}

inline Value scalarKept(const Connection &c, const QString &sql, const QList<Value> &params)
{
    Statement st(c, sql, Statement::Reuse::Kept);
    st.bind(params);
    return st.step() ? st.column(0) : Value::null();
}

inline QString lei(const char *column)
{
    return Lei::sqlEsteLei(QLatin1String(column));
}

// Every refusal of a write: the transaction, when there is one, rolled back before the box shows,
// so that no other workstation waits on the write lock while the user reads it. True (refused);
// false, with nothing done, for a result that is not a refusal.
inline bool refuzat(Transaction *t, const BllResult &r)
{
    if (r)
        return false;
    if (t)
        t->rollback();
    if (!r.message.isEmpty())
        MsgBoxEx(r.message, r.style);
    return true;
}

inline BllResult refuz(const QString &message)
{
    return BllResult::refused(message, vbExclamation);
}

inline bool refuzat(Transaction *t, const QString &message)
{
    return refuzat(t, refuz(message));
}

// A lei amount of an invoice line, to the ban, halves away from zero (cBLLFacturaImportPret.cpp).
Currency laBan(Currency suma);
Currency laBan(const Value &v);
Currency laBan(const ExactDecimal &suma);

// Whether a stored line carries VAT: as its article says; an article gone from the table no
// longer says, and the line keeps what it had (cBLLFacturaImportPret.cpp).
bool cuTVAStocat(const Value &articol, bool articolExista, const Value &tva, const Value &pretTFT);

// Amounts of the attached notes to convert and no rate to convert them at: refused, naming the
// currencies, with urmare after them (cBLLFacturaImportLinii.cpp). Given urmareLinii, an invoice in
// a currency whose article lines are priced in it is refused the same way, with urmareLinii.
BllResult faraCurs(const Connection &c, double curs, const Value &key, const QString &urmare,
                   const QString &urmareLinii = QString());

}
