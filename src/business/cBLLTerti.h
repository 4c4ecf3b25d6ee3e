#pragma once

#include "BllResult.h"
#include "Recordset.h"
#include "Value.h"

#include <QList>
#include <QString>
#include <array>

// A partner as the partners window types it: the texts of its boxes. Fields 0 to 17 are the
// columns COD to CONTBANCAR of the list query, in its order.
struct TertDetaliu {
    std::array<QString, 18> Campuri;
    QString CodTert;
    QString RegCom;
    QString Judet;
    QString CodVechi;
    QString CT;
    bool PlatesteTVA = true;
    Value ID_Tarif = Value::null();   // Null: no tariff picked
};

// The partner table KO_TER: the list, adding (next code), saving, the delete guard and the
// balances from the general ledger.
namespace cBLLTerti {

// The list query, without order: the columns in the order the list shows them (ID_Tarif,
// COD, NUME, TIP, CodTert, CodVechi, CT, CODFISCAL, Judet, RegCom, the addresses, the contact,
// the bank, SOLD, PlatesteTVA).
QString ListQuery();
// The partner's default tariff into idTarif (Null when it has none); false, with idTarif left
// alone, when there is no such partner. Errors reach the caller.
bool TarifImplicit(const Value &cod, Value *idTarif);
// The partners matching the bound condition (none: every partner), by name.
Recordset Lista(const QString &where = QString(), const QList<Value> &params = {});
// The column names of fields 0..17 of the list query.
const QStringList &Campuri();

// Adds the partner with the next code (largest plus one, and above every code a document, a
// ledger line or a partner still names), read in the same transaction as the insert. A missing name, a non-numeric auxiliary code, or a code that cannot be read refuse it.
BllResult Adauga(const TertDetaliu &tert, qint32 *cod);
// Writes the partner's columns; COD never changes and a tariff not picked keeps the stored one.
// Only over the partner as the row `rand` of the list the window showed it from (lista): one saved
// or deleted elsewhere since, or another partner under its code, is refused and nothing is written.
BllResult Salveaza(qint32 cod, const TertDetaliu &tert, const Recordset &lista, int rand);
// Deletes the partner row `rand` of the list the window shows (lista). Refused while the partner is
// used on ledger lines, when that cannot be told, and when the stored partner is no longer as the
// list shows it (saved or deleted elsewhere, or another partner under its code).
BllResult Sterge(qint32 cod, const Recordset &lista, int rand);
// Every partner's SOLD becomes the sum of debit less credit over all its class-4 ledger lines
// (empty amounts count 0; no such line gives 0), in one transaction. Throws on failure, with
// every balance as it was.
void CalculSolduri();

}
