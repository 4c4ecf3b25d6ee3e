#pragma once

#include "BllResult.h"
#include "FisierIE.h"

#include <QString>

// The import of an exchange file from another office: its partners and chart of accounts merge
// into the session's company, its cost centres are only staged.
namespace ImportIE {

// Reads the file with its partners, accounts and cost centres. Throws TvError, with a message that
// says what is wrong, for a file that is not a whole exchange file.
FisierIE::Continut Incarca(const QString &path, const FisierIE::Progres &progres = {});
FisierIE::Continut Incarca(QIODevice *device);

// Checks the file's rows against the company's tables (every column known by name, each value of
// its column's type and length, keys present and unique) and refuses a file of this company's own
// branch; then stages and merges everything in one write transaction, so an import is in the
// database whole or not at all. A refusal names the table, row and column; a database failure
// throws TvError with nothing changed.
BllResult Importa(const FisierIE::Continut &continut, const FisierIE::Progres &progres = {});

}
