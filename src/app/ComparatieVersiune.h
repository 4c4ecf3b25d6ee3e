#pragma once

#include <QString>

// The structure version check that the login runs before the user check, and the upgrade it offers.
namespace basParamSoc {

// Reads KO_INFO.VERSIUNE of the session's database; when it is Null or differs from the revision,
// or when Forteaza is true, asks whether to upgrade and on Yes runs ActualizareBD. Reports its own
// failures; the login goes on whatever happened.
void ComparatieVersiune(const bool &Forteaza);

// Brings a database file other than the session's (the copy a restore is about to write) to the
// template beside the session's database and stamps the program's version in it, without a
// question or a message of its own; throws TvError on failure, a value that does not convert
// included (the copy stays unstamped).
void ActualizareFisier(const QString &path);

// Upgrades the session's database (gCaleBazaDate + gNumeBD) to the template beside it, stamps the
// version and tells the user; on failure shows the error and leaves the old stamp.
void ActualizareBD();

}
