#pragma once

#include <QString>

// The databases folder's setting, the program's folder, the user checks of the login and the
// stamp of a company database's KO_INFO row.
namespace basUtilities {

// The folder the program runs from (QCoreApplication::applicationDirPath() unless a test set
// another), without a trailing separator.
QString programFolder();
void setProgramFolder(const QString &folder);
// A report template of the program: the folder "lst" beside the program, then the file name.
QString templatePath(const QString &fileName);

// The folder with '/' separators and exactly one trailing '/'; "" stays "".
QString folderWithSeparator(const QString &folder);

// The setting "DatabasesPath" (organisation "ZELMAR", application "Setari") as a folder ending
// with a separator; "" when it is absent.
QString CaleBazaDateREG();
// Writes the folder into "DatabasesPath"; a failure is reported and the folder is still used.
void Update_CaleBazaDateREG(const QString &folder);

// True when UTILIZATORI has the name (compared without regard to case). The name is bound.
// A user name holds no control characters: with a NUL in it a name could pass for another.
bool NumeUtilizatorValid(const QString &Nume);
QString MesajNumeUtilizatorInvalid();
bool ExistaUtilizator(const QString &Nume);
// True when the user exists and the password matches the stored hash (see PasswordHash).
bool ParolaValida(const QString &Nume, const QString &Parola);
// The user's type 0..3, or -1 when it cannot be read, is Null or lies outside 0..3.
qint16 TipUtilizator(const QString &Nume);

// The program's revision, written into KO_INFO.VERSIUNE by the stamp (127).
qint16 RevizieProgram();

// True when a company's database name from the list is a bare file name: 1 to 15 characters,
// no folder separator, no ';', ':' or control character, not starting with '.'.
bool NumeBDValid(const QString &NumeBD);

// Stamps the database NumeFisier of the databases folder (gCaleBazaDate): VERSIUNE becomes the
// program's revision and, when a name is pending in gDenumireSocietateNoua, DENUMIRE becomes it
// and nothing is pending any more. Throws TvError (missing file, no KO_INFO row, ...).
void ActualizareInfoBD(const QString &NumeFisier);
// The same for the database at path (a new company's file before it takes its name).
void ActualizareInfoFisier(const QString &path);

}
