#pragma once

#include "Currency.h"
#include "ExactDecimal.h"
#include "Value.h"

#include <QString>

// The price of an article in a tariff, for the calculation-note and invoice lines. Both read the
// first line of the article in the tariff; when there is none they throw TvError 3021 to the
// caller, which must handle it.
namespace Module1 {

// The line's unit rate Tarif (Null as 0); InValuta receives the line's flag (Null as false).
Currency GetTarifArticol(qint32 ID_Tarif, const QString &ID_Articol, bool &InValuta);

// The line's value for the quantity (ValoareLinieTarif of its stored line). The quantity is the
// exact decimal it is stored or typed as; a single-precision one does not build.
Currency GetTarifCantitate(qint32 ID_Tarif, const QString &ID_Articol, const ExactDecimal &Cantitate);

// The value of a tariff line as stored for the quantity: PretStandard + Tarif x max(0, Cantitate -
// CantMax), the excess kept fractional, Null columns as 0, worked exactly and rounded once to four
// decimals halves to even.
Currency ValoareLinieTarif(const Value &Tarif, const Value &CantMax, const Value &PretStandard, const ExactDecimal &Cantitate);

}
