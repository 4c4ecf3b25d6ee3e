#pragma once

#include "Recordset.h"

#include <QList>
#include <QString>

// The company list "Societat.xml" of a databases folder: its three columns, the built-in first
// list, and the one-time migration of an older "Societat.DBF".
class ListaSocietati {
public:
    static QString fileName() { return QStringLiteral("Societat.xml"); }
    static QString dbfFileName() { return QStringLiteral("Societat.DBF"); }
    static QString tableName() { return QStringLiteral("Societat"); }

    // COD (2), DENUMIRE (50), NUMEBD (15): text columns of the base table "Societat".
    static QList<Field> fields();
    // One row: "01", "SOCIETATE", "Zelmar01.mdb".
    static Recordset builtIn();
    // The rows of a dBase company list (deleted records left out, text read as code page 1250,
    // trailing blanks dropped). Throws TvError when the file cannot be read.
    static Recordset readDbf(const QString &path);

    // When the folder has no list: migrates "Societat.DBF" if there is one, else writes the
    // built-in list. Returns true when it wrote the file. Throws TvError.
    static bool ensure(const QString &folder);
    // The folder's list, sorted by COD. Throws TvError (missing or malformed file).
    static Recordset load(const QString &folder);
    // Writes the list into the folder (whole, through QSaveFile). Throws TvError.
    static void save(const Recordset &list, const QString &folder);

    // Text of code page 1250 (the old list's encoding) as Unicode.
    static QString fromCp1250(const QByteArray &bytes);
};
