#pragma once

#include "Recordset.h"
#include "Value.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The small questions that many windows ask of the company database: existence tests, next free
// codes, exchange rates, typed numbers, the items of lists chosen by name, closed months, the
// data-entry period and the numbering of transfer requests. Every value typed by a user is bound.
// A lookup that fails tells the user itself; its result then lets the caller refuse.
namespace Module1 {

// The answer of an existence test. Failed: the test could not be made (the user has been told);
// an add or delete guard treats it as a refusal, never as "not found".
enum class Existence { Absent, Present, Failed };

// Whether the test of the kind Tip (exact: "Magazie", "CodValuta", "UTILIZATOR", "TertiLinii", ...)
// finds Valoare. "MAG_IN_GLINII" and "TertiLinii" take a whole number and "Data" a date; a value
// that is not one fails (13, a type mismatch). An unknown kind shows
// " EROARE ! EROARE ! EROARE ! - Exista <Tip>" and fails; any other failure shows
// "n - desc -  Exista" (after GetSetInregistrari's own message when the query cannot run).
Existence Exista(const QString &Valoare, const QString &Tip);

// The next free code of a table (largest code plus one; 1 when there is none), or nothing after a
// failure, shown as "n - desc -  MaximCod". Tabela is "ko_linii" (NDI), "g_aecli" (numeric NUMAE),
// "G_FACCLI" (numeric NUMFAC), or a table numbered by COD: G_MULTIMAGAZIE, G_FAMART, KO_COTE,
// KO_TER, KO_OPER (any letter case); any other name fails. Called inside an open Transaction on the
// session database it reads within it, so the code and the insert that takes it commit together
// and another workstation numbering the same table waits for the commit.
std::optional<qint32> MaximCod(const QString &Tabela);

// The rate of the currency recorded on that day (an earlier day's rate never counts); 0 when there
// is none, when it is empty, or when the query failed (GetSetInregistrari has told the user).
double GetCurs(const QString &Cod, const QDate &Data);

// The kinds of check of ValidareValoare.
enum : qint32 { ValidareNumeric = 0 };

// Checks the text of a box: "" is accepted; kind 0 wants a number between the rounded bounds
// (Min and Max are optional: Empty or Null means none). A refusal has been shown to the user.
bool ValidareValoare(const QString &Valoare, qint32 Tip, const Value &Min = Value(), const Value &Max = Value());

// The items that LoadComboByName appends to a combo box of that control name; "0-Nu exista
// inregistrari !" when the query gives no row. An unknown name shows its message and gives none;
// a failure part-way shows "n - desc" and gives the items read before it.
QStringList ComboItemsByName(const QString &controlName);

// What a bound drop-down list shows: the query, the column shown and the column kept.
struct BoundListQuery {
    QString sql;
    QString listField;
    QString boundColumn;
};
// Suppliers when Tip is "F", clients for any other value, by name.
BoundListQuery TertiListQuery(const QString &Tip);
// The article families, by name.
BoundListQuery FamArticoleListQuery();

// True when the month of Data is closed (a row of gInchideri), and also when that cannot be told:
// the failure is shown as "Eroare ... in procedura EsteInchisa din Module Module1 Linia: L".
bool EsteInchisa(const QDate &Data);
bool EsteInchisa(const QDateTime &Data);

// True when Data's day lies from gDataIC's day to gDataSC's day, both included; times of day are ignored.
bool InPerioadaCulegere(const QDateTime &Data);
bool InPerioadaCulegere(const QDate &Data);

// The transfer-request lines without an import order expiring by tomorrow at midnight (from
// Clock), with the request's Nr, Data, NrJrVama and the intermediary's name as Intermediar. None
// when the query failed (getDisconectedRecordset has told the user).
Recordset getCereriExpirate();

// The largest positive whole request number of the year (numeric texts, rounded down); 0 when
// there is none. The placeholder "-1" of a request being saved is not counted, nor the request
// exceptPk (the one being numbered). Nothing after a failure (shown as "Eroare ... in procedura
// GetMaxNrCerere din Module Module1 Linia: L").
std::optional<qint32> GetMaxNrCerere(qint16 An, qint64 exceptPk = 0);

// Carries the requests of years before An none of whose lines has an import order into the year
// An: by Data, then key, each gets the next number after GetMaxNrCerere(An) and the date 1 January
// An. All or nothing in one transaction; false after a failure (shown as "Eroare ... in procedura
// NumerotareCereriTransfer din Module Module1 Linia: L"), with every request as it was.
bool NumerotareCereriTransfer(qint16 An);

}
