#pragma once

#include "BllResult.h"
#include "Recordset.h"

#include <QString>

// The article families G_FAMART: adding with the next code, updating, and the delete that the
// template refuses for a family its articles use.
namespace cBLLFamArticole {

// Every family, in the database's order.
Recordset Lista();
// One family (at EOF when there is none).
Recordset Familie(qint32 cod);
// The revenue accounts offered: codes beginning with the company's revenue digits (gVenit) or 4.
Recordset ConturiVenit();
// The sales journals.
Recordset Jurnale();

// A blank name is refused; the name is stored trimmed; an empty account or journal as Null.
BllResult Adauga(const QString &denumire, const QString &contVen, const QString &codJurnal, qint32 *cod);
// The name as typed, over the family as `afisata` (its row read by Familie) shows it: one saved or
// deleted elsewhere since, or another family under its code, is refused and nothing is written.
BllResult Modifica(qint32 cod, const QString &denumire, const QString &contVen, const QString &codJurnal,
                   const Recordset &afisata);
// A family its articles use is refused with "<n> - Familia de articole a fost utilizata in
// documente.Operatia nu se poate efectua"; its tiers go with a deleted family. Only the family as
// the list's row `rand` shows it: one saved or deleted elsewhere since, or another family under
// its code, is refused.
BllResult Sterge(qint32 cod, const Recordset &lista, int rand);

}
