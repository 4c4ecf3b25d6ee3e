#pragma once

#include <QString>

#include <optional>

class Connection;
class UpdatableRecordset;

// The redenomination of 1 July 2005: the lei amounts of the documents dated before it and the lei
// prices of the tariffs become new lei (10000 old lei = 1 new leu), once per company database;
// the currency "ROL" ("LEI VECHI") marks a converted database.
namespace Module1 {

// Whether the database is converted (KO_VAL holds "ROL"). A failure shows the standard error
// text naming ROL and counts as not converted.
bool ROL();
// The same, with a failure as no answer, so that a caller can refuse rather than guess.
std::optional<bool> StareROL();

// The company-wide mark the conversion raises (KO_VAL holds "ROL"), read on the caller's
// connection: a document remembers it when loaded and every save and row write compares it inside
// its transaction, so a window opened before the conversion can no longer write old-lei amounts.
// Errors reach the caller.
bool MarcaDenominare(const Connection &connection);

// The currencies a document is made out in, for the lists that offer them (COD, by COD): every
// row of KO_VAL but the mark, which names the old lei and is no currency to bill in.
QString ValuteDocument();

// Converts the amounts and adds the mark, in one transaction on the session's database. Returns
// false, changing nothing, when the mark is found inside the transaction (another workstation
// converted meanwhile). Throws TvError on failure, with nothing changed.
bool ConversieLeiNoi();

// Why a currency may not be deleted: "" for any currency but the mark, whose loss would let the
// conversion run again over amounts already converted.
QString RefuzStergereValuta(const QString &cod);
// Makes every delete of the mark through these rows of KO_VAL refuse, checked inside the
// delete's transaction.
void PastreazaMarca(UpdatableRecordset &valute);

}
