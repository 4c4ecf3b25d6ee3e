#pragma once

#include "BllResult.h"

#include <QDateTime>
#include <QString>
#include <functional>

// Backup, restore and compaction of the company database file, and the backup of the report
// templates. The windows and menu commands ask, show the busy cursor and tell the outcome; these
// do the work and throw TvError on failure.
namespace basUtilities {

// The backups' folder inside the databases folder or the program's folder.
QString FolderSalvari(const QString &folder);

// The backup's file name for the company, the database file and the moment:
// "SOCIETATE_Zelmar01_05.07.2007_14.30.mdb". Of the company's name the first 10 characters are
// taken, and those a file name cannot hold become '_'.
QString NumeSalvare(const QString &denumireSocietate, const QString &numeBD, const QDateTime &moment);

// Whether the backup file named a is listed before b: newest first by the moment in their names
// (NumeSalvare), a later "_2", "_3", ... of one minute before the earlier; names without a moment
// after those, by name.
bool SalvareInainte(const QString &a, const QString &b);

// Copies the database numeBD of the databases folder into its backups' folder (made when missing)
// under NumeSalvare at the program's now, taken while other workstations may be writing. An
// existing backup is never replaced: a second one in the same minute gets "_2", "_3", ... before
// ".mdb". Returns the path.
QString SalvareBazaDate(const QString &caleBazaDate, const QString &numeBD, const QString &denumireSocietate);

// Copies the templates "*.ls*" of the program's folder "lst" into "Salv_Zelmar/lst" of the program's
// folder, replacing files of the same name; where the program's folder cannot take them (a user
// who may not write it), into "Salv_Zelmar/lst" of the databases folder. Returns the folder they
// were copied into. No template to copy is a failure (53).
QString SalvareSabloane(const QString &programFolder, const QString &caleBazaDate);

// Compacts the database file in place; TvError 5 when a window of this program holds it, or
// another workstation keeps it locked past the busy timeout.
void CompactareBazaDate(const QString &path);

// The number of the TvError by which a restore is refused (the text says why).
constexpr long kRestaurareRefuzata = 3051;

// Whether the file may be restored into the live database: a regular file (never opened
// otherwise: a pipe or a device would never answer), a different file, a database that passes
// SQLite's integrity check and whose header lets it be written, of a structure version no newer
// than the program's, holding a whole company: KO_INFO and KO_PAR of one row each, each view
// readable; at the program's version every table and view of its structure, each table with the
// template's columns (each of its kind: SQLite's affinity of the declared type), key, indexes and
// triggers; at an older one (the restore upgrades it) every table and column that each file of
// that version held, each column of its kind. The refusal's text otherwise.
BllResult VerificareRestaurare(const QString &source, const QString &livePath, int revizieProgram);

// When the backup's KO_INFO names another company than the live database's (whatever the letter
// case), the question to ask before restoring it, naming both, and that company's name in
// *altaSocietate; empty when it names the same company or none. Reads both files, changes neither.
QString IntrebareAltaSocietate(const QString &source, const QString &livePath, QString *altaSocietate);

// What a restore takes besides its files.
struct OptiuniRestaurare {
    // Brings a database of an older structure to the program's and stamps its version (the
    // structure upgrade lives above this layer); none leaves the structure as it is.
    std::function<void(const QString &path)> actualizare;
    // The other company the user agreed to restore over this one (IntrebareAltaSocietate); a
    // backup that names yet another is refused.
    QString altaSocietate;
};

// Backs the live database up (as SalvareBazaDate) and writes the content of source into it, under
// one lock, so the backup holds everything the restore overwrites; returns the backup's path.
// Refuses as VerificareRestaurare (TvError 3051 with its text), checking the content in the
// restore's own copy of the file, which is then brought to the program's structure and is what
// gets written; all before the live database is locked. An upgrade that fails (a value it cannot
// convert among them, whose text it names) refuses the restore the same way.
QString RestaurareBazaDate(const QString &source, const QString &caleBazaDate, const QString &numeBD,
                           const QString &denumireSocietate, int revizieProgram, const OptiuniRestaurare &optiuni = {});

// Called with "checked" once RestaurareBazaDate has looked at the chosen file, before it copies it;
// lets a test change the file there. Empty: none.
void setRestoreHook(std::function<void(const QString &step)> hook);

}
