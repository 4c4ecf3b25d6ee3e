#pragma once

#include <QString>

// The structure version check that the login runs before the user check, and the upgrade it offers.
namespace basParamSoc {

// The program's revision: the structure version it compares with and stamps.
inline constexpr int RevizieProgram = 123;

// Reads KO_INFO.VERSIUNE of the session's database; when it is Null or differs from the revision,
// or when Forteaza is true, asks whether to upgrade and on Yes runs ActualizareBD. Reports its own
// failures; the login goes on whatever happened.
void ComparatieVersiune(const bool &Forteaza);

// Upgrades the session's database (gCaleBazaDate + gNumeBD) to the template beside it, stamps the
// version and tells the user; on failure shows the error and leaves the old stamp.
void ActualizareBD();

// Writes the revision into KO_INFO.VERSIUNE of the database NumeFisier in gCaleBazaDate, and the
// pending company name (gDenumireSocietateNoua, unless "00") into DENUMIRE. Throws on failure.
void ScrieVersiuneBD(const QString &NumeFisier);

}
