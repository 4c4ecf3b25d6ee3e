#pragma once

#include "BllResult.h"
#include "Recordset.h"

#include <QList>
#include <QString>
#include <functional>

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
    // trailing blanks dropped). Throws TvError when the file cannot be read or holds fewer or
    // shorter records than its header declares.
    static Recordset readDbf(const QString &path);

    // When the folder has no list: migrates "Societat.DBF" if there is one, else writes the
    // built-in list. Returns true when it wrote the file. Throws TvError.
    static bool ensure(const QString &folder);
    // The folder's list, sorted by COD. Throws TvError (missing, malformed or oversized file).
    static Recordset load(const QString &folder);
    // Writes the list into the folder (whole, through QSaveFile). Throws TvError.
    static void save(const Recordset &list, const QString &folder);

    // Changes the folder's list as one step among several workstations: under the list's lock the
    // file is read afresh, change gives the new list, which replaces the file whole. A change that
    // throws leaves the file as it was. written, when given, runs once the file is written, still
    // under the lock; failed, when given, runs when the step throws once the lock is held, still
    // under it (what it throws is dropped). Returns the list written. Throws TvError.
    static Recordset update(const QString &folder, const std::function<Recordset(const Recordset &current)> &change,
                            const std::function<void()> &written = {}, const std::function<void()> &failed = {});
    // The list without the rows of that code (compared case-blind); the same list when none.
    static Recordset without(const Recordset &list, const QString &cod);
    // The list with one more row; columns other than the three are Null.
    static Recordset withRow(const Recordset &list, const Value &cod, const Value &denumire, const Value &numeBD);
    // Whether the list has a row of that code (case-blind).
    static bool hasCode(const Recordset &list, const QString &cod);

    // A company database set aside while its row leaves the list, so the two go together.
    static QString setAsidePath(const QString &databasePath) { return databasePath + QStringLiteral("~sters"); }
    // A new company's database until its row is in the list, which it then follows under its name.
    static QString newPath(const QString &databasePath) { return databasePath + QStringLiteral("~nou"); }
    // Finishes what a program stopped in the middle of a write left, under the list's lock: a
    // database set aside by a delete gets its name back while its company is listed and goes once
    // its row has gone; a new company's database takes its name once its row is listed and goes
    // otherwise; the list's own unfinished copies go. Mark files of the companies nobody uses go
    // too. Never throws; a list that cannot be read or locked leaves everything as it is.
    static void finishInterrupted(const QString &folder);
    // What the login does to a databases folder before showing its list: removes the scratch files
    // of stopped programs, writes the list when there is none, finishes the interrupted writes and
    // rolls back the saves of this user's that stopped in the middle of a listed company
    // (rollBackOwnJournal) and stamps the listed companies that have no creation stamp yet
    // (stampIfUnstamped).
    // Throws TvError when the list cannot be written.
    static void startUp(const QString &folder);
    // Rolls back the save of this user's own that stopped in the middle and left the company's
    // journal, which in some folders no other user may take over. Never throws.
    static void rollBackOwnJournal(const QString &path);
    // Gives a company made by an earlier version (no creation stamp) a stamp of its own, once,
    // while it holds its in-use mark alone; a company in use elsewhere is left for a later start
    // or login. True when stamped. Never throws.
    static bool stampIfUnstamped(const QString &path);
    // Whether another workstation is at work on the folder's list (a create or a delete holds its
    // lock), so that reading it may wait.
    static bool inLucru(const QString &folder);

    // What tells a company's database file from another one of the same name: the file itself
    // (device, inode, creation time), the stamp written into it when the company was created,
    // and the company its KO_INFO names. Restore and compaction keep all of them.
    struct IdentitateBD {
        bool exista = false;
        QString fisier;
        qint64 stamp = 0;
        QString denumire;
        bool operator==(const IdentitateBD &) const = default;
    };
    // A company row as a window showed it, with its database file as it then was.
    struct Rand {
        Value cod;
        Value denumire;
        Value numeBD;
        IdentitateBD bd;
    };

    // The database file of a company code: "Zelmar" + the code in upper case + ".mdb".
    static QString numeFisier(const QString &cod);
    // The rows of the list with their files as they are now (read only; opens no shared
    // connection).
    static QList<Rand> randuri(const Recordset &list, const QString &folder);

    // The writes of the company list window. Each runs under the list's lock and compares what
    // the window showed with the list and the files as they are now: a row or a file changed,
    // deleted or created since (a code taken again elsewhere) is refused with nothing changed.
    // *lista gets the list as the file holds it afterwards, whatever the outcome. Throws TvError
    // when a file cannot be read or written.
    // Creates the company: a stamped copy of the template under its set-aside name, its row (the
    // name stored as typed, stamped trimmed), then the file under the code's file name.
    static BllResult adauga(const QString &folder, const QString &cod, const QString &denumire, Recordset *lista);
    // Deletes the company the window showed and its database file, which must be the file it
    // showed, in use at no workstation (InUseMark) and held by no other connection.
    static BllResult sterge(const QString &folder, const Rand &aratat, Recordset *lista);
    // Writes the names changed in the window: each row must still be the one shown and its company
    // in use at no other workstation.
    static BllResult redenumeste(const QString &folder, const QList<QPair<Rand, Value>> &nume, Recordset *lista);

    // Text of code page 1250 (the old list's encoding) as Unicode.
    static QString fromCp1250(const QByteArray &bytes);
};
