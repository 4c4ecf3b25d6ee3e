#include "Connection.h"
#include "DataError.h"
#include "DeclType.h"
#include "Module1.h"
#include "RecordingPresenter.h"
#include "Recordset.h"
#include "Session.h"
#include "Statement.h"
#include "TestSupport.h"
#include "Transaction.h"
#include "TvError.h"
#include "UpdatableRecordset.h"

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <sqlite3.h>
#include <unistd.h>

// Kept statements, connections found by their connection string, and the company file replaced
// under an open connection by another workstation (a restore or a compaction).
namespace {

QString makeDatabase(const QString &name)
{
    return TestSupport::makeDatabase(name, R"(
        CREATE TABLE KO_TER (Pk INTEGER PRIMARY KEY, COD TEXT(10) COLLATE NOCASE, DATA DATE, SOLD CURRENCY);
        INSERT INTO KO_TER VALUES (1, 'A1', '2007-01-31', 10.5);
        INSERT INTO KO_TER VALUES (2, 'B2', NULL, 0);
        INSERT INTO KO_TER VALUES (3, 'C3', '2008-02-29', NULL);
    )");
}

// Runs SQL on the file through a connection of its own, as another workstation would.
void otherConnection(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    const QString message = QString::fromUtf8(err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

QStringList codes(const QString &path)
{
    QStringList out;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT COD FROM KO_TER ORDER BY Pk", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Another process compacts the company file into a new one with one row more (N9) and renames it
// over the old, as a restore or a compaction on another workstation does. The old file stays
// reachable under "<path>.old" to show what was written into it.
void replaceByAnotherProcess(const QString &path)
{
    const QString old = path + QStringLiteral(".old");
    const QString fresh = path + QStringLiteral(".new");
    QFile::remove(old);
    QFile::remove(fresh);
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(old).constData()), 0);
    QVERIFY(run(QStringLiteral("sqlite3"), {path, QStringLiteral("VACUUM INTO '%1'").arg(fresh)}));
    QVERIFY(run(QStringLiteral("sqlite3"), {fresh, QStringLiteral("INSERT INTO KO_TER (Pk, COD) VALUES (9, 'N9')")}));
    QVERIFY(run(QStringLiteral("mv"), {fresh, path}));
}

}

class tst_Connections : public QObject {
    Q_OBJECT
    QString m_path;

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void init()
    {
        Connection::closeAll();
        m_path = makeDatabase(QStringLiteral("Zelmar01.mdb"));
        gConnectionString = Connection::makeConnectionString(m_path);
    }

    void cleanup() { Connection::closeAll(); }

    // A read never writes: write SQL handed to query, scalar or an updatable recordset's read is
    // refused before it runs, whatever its spelling, and the table stays as it was. Nor does a
    // read change the connection, which SQLite counts as reading: a PRAGMA that sets (the CHECKs
    // or foreign keys off, the file locked for this workstation alone), a transaction's control,
    // ATTACH and DETACH are refused alike, and the connection keeps its settings.
    void readsRefuseWriteSql_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("sql");
        QTest::newRow("query, a delete") << "query" << "DELETE FROM KO_TER";
        QTest::newRow("query, an insert returning its key") << "query" << "INSERT INTO KO_TER (COD) VALUES ('X') RETURNING Pk";
        QTest::newRow("scalar, an update") << "scalar" << "UPDATE KO_TER SET SOLD = 0";
        QTest::newRow("scalar, a delete behind a WITH") << "scalar" << "WITH x AS (SELECT 1) DELETE FROM KO_TER";
        QTest::newRow("scalar, a pragma that writes") << "scalar" << "PRAGMA user_version = 7";
        QTest::newRow("updatable read, a delete") << "queryUpdatable" << "DELETE FROM KO_TER";
        QTest::newRow("scalar, the CHECKs off") << "scalar" << "PRAGMA ignore_check_constraints = ON";
        QTest::newRow("query, the foreign keys off") << "query" << "PRAGMA foreign_keys = OFF";
        QTest::newRow("scalar, the foreign keys off as a call") << "scalar" << "PRAGMA foreign_keys(0)";
        QTest::newRow("scalar, set in the main schema") << "scalar" << "PRAGMA main.synchronous = OFF";
        QTest::newRow("query, locked for this workstation alone") << "query" << "PRAGMA locking_mode = EXCLUSIVE";
        QTest::newRow("updatable read, the schema writable") << "queryUpdatable" << "PRAGMA writable_schema = ON";
        QTest::newRow("scalar, the sync off") << "scalar" << "pragma SYNCHRONOUS=off";
        QTest::newRow("scalar, a pragma that acts") << "scalar" << "PRAGMA optimize";
        QTest::newRow("query, a pragma function that acts") << "query" << "SELECT * FROM pragma_optimize";
        QTest::newRow("scalar, a transaction begun") << "scalar" << "BEGIN";
        QTest::newRow("query, a transaction begun for writing") << "query" << "BEGIN IMMEDIATE";
        QTest::newRow("scalar, a commit") << "scalar" << "COMMIT";
        QTest::newRow("scalar, an end") << "scalar" << "END TRANSACTION";
        QTest::newRow("query, a rollback") << "query" << "ROLLBACK";
        QTest::newRow("scalar, a savepoint") << "scalar" << "SAVEPOINT alta";
        QTest::newRow("scalar, a savepoint released") << "scalar" << "RELEASE alta";
        QTest::newRow("query, another file attached") << "query" << "ATTACH 'atasat.mdb' AS alta";
        QTest::newRow("scalar, a file detached") << "scalar" << "DETACH DATABASE main";
        QTest::newRow("query, a pragma behind a select") << "query" << "SELECT 1; PRAGMA foreign_keys = OFF";
        QTest::newRow("execute, a pragma behind an update") << "execute" << "UPDATE KO_TER SET SOLD = 1; PRAGMA ignore_check_constraints = 1";
    }

    void readsRefuseWriteSql()
    {
        QFETCH(QString, call);
        QFETCH(QString, sql);
        const QString path = makeDatabase(QStringLiteral("readsrefuse.mdb"));
        const Connection cn = Connection::open(path);
        const QString before = cn.query(QStringLiteral("SELECT group_concat(Pk || COD || ifnull(SOLD, ''), ';') FROM KO_TER")).value(0).toString();
        const QString settings = QStringLiteral(
            "SELECT (SELECT foreign_keys FROM pragma_foreign_keys) || ' ' || (SELECT ignore_check_constraints FROM pragma_ignore_check_constraints) "
            "|| ' ' || (SELECT locking_mode FROM pragma_locking_mode) || ' ' || (SELECT synchronous FROM pragma_synchronous) "
            "|| ' ' || (SELECT writable_schema FROM pragma_writable_schema) || ' ' || (SELECT count(*) FROM pragma_database_list)");
        const QString settingsBefore = cn.scalar(settings).toString();
        try {
            if (call == QLatin1String("query"))
                cn.query(sql);
            else if (call == QLatin1String("scalar"))
                cn.scalar(sql);
            else if (call == QLatin1String("execute"))
                cn.execute(sql);
            else
                cn.queryUpdatable(sql);
            QFAIL("the statement ran");
        } catch (const TvError &e) {
            // A second statement is refused as such, whatever it is.
            QCOMPARE(e.number(), sql.contains(QLatin1Char(';')) ? long(SQLITE_ERROR) : long(DataError::NotSupported));
        }
        QCOMPARE(cn.query(QStringLiteral("SELECT group_concat(Pk || COD || ifnull(SOLD, ''), ';') FROM KO_TER")).value(0).toString(), before);
        QCOMPARE(cn.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 0);
        QCOMPARE(cn.scalar(settings).toString(), settingsBefore);
        QCOMPARE(sqlite3_get_autocommit(cn.handle()), 1);
        QVERIFY(!QFile::exists(QStringLiteral("atasat.mdb")));
        // A write still takes the file for a moment only: another workstation reads it after.
        cn.execute(QStringLiteral("UPDATE KO_TER SET SOLD = 1 WHERE Pk = 2"));
        QCOMPARE(codes(path).size(), 3);
    }

    // What only reads still reads: a pragma's value, bare or through its function, and the
    // structure of a table.
    void readsOfPragmasStillRead_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("value");
        QTest::newRow("a bare pragma") << "PRAGMA foreign_keys" << "1";
        QTest::newRow("a pragma function") << "SELECT foreign_keys FROM pragma_foreign_keys" << "1";
        QTest::newRow("the check of the file") << "PRAGMA integrity_check" << "ok";
        QTest::newRow("a table's columns") << "SELECT group_concat(name) FROM pragma_table_info('KO_TER')" << "Pk,COD,DATA,SOLD";
        QTest::newRow("the version") << "pragma user_version" << "0";
        QTest::newRow("a plain select") << "SELECT count(*) FROM KO_TER" << "3";
    }

    void readsOfPragmasStillRead()
    {
        QFETCH(QString, sql);
        QFETCH(QString, value);
        const Connection cn = Connection::open(makeDatabase(QStringLiteral("readsread.mdb")));
        QCOMPARE(cn.scalar(sql).toString(), value);
        QCOMPARE(cn.query(sql).value(0).toString(), value);
    }

    // SQLite's codes that are also the runtime's numbers of another error reach the callers, which
    // tell a refused value by its number, as what they are: a full database is no type mismatch, a
    // table locked no overflow.
    void sqliteFailuresKeepTheirMeaning_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<long>("number");
        QTest::addColumn<QString>("told");
        QTest::newRow("the database full") << "full" << long(DataError::DiskFull) << "spatiu pe disc";
        QTest::newRow("a table locked by a read under way") << "locked" << long(DataError::Busy) << "folosita";
        QTest::newRow("a row refused by its constraint") << "constraint" << long(DataError::Constraint) << "KO_TER";
    }

    void sqliteFailuresKeepTheirMeaning()
    {
        QFETCH(QString, failure);
        QFETCH(long, number);
        QFETCH(QString, told);
        const Connection cn = Connection::open(makeDatabase(QStringLiteral("meaning-%1.mdb").arg(failure)));
        try {
            if (failure == QLatin1String("full")) {
                cn.execute(QStringLiteral("CREATE TABLE Umplutura (x BLOB)"));
                cn.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(cn.scalar(QStringLiteral("PRAGMA page_count")).toInt() + 2));
                for (int i = 0; i < 100; ++i)
                    cn.execute(QStringLiteral("INSERT INTO Umplutura VALUES (zeroblob(100000))"));
            } else if (failure == QLatin1String("locked")) {
                Statement reading(cn, QStringLiteral("SELECT COD FROM KO_TER"));
                QVERIFY(reading.step());
                cn.execute(QStringLiteral("DROP TABLE KO_TER"));
            } else {
                cn.execute(QStringLiteral("INSERT INTO KO_TER (Pk, COD) VALUES (1, 'X')"));
            }
            QFAIL("no failure");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), number);
            QVERIFY2(e.description().contains(told), qPrintable(e.description()));
        }
    }

    // A statement is prepared once per connection and taken up again by the next run of its text;
    // the table changed by another connection, rows or structure, is read as it now stands, each
    // column by its new declared type.
    void keptStatementSeesChangesOfAnotherConnection()
    {
        const Connection cn = Connection::openConnectionString(gConnectionString);
        const QString sql = QStringLiteral("SELECT * FROM KO_TER WHERE Pk = ?");
        sqlite3_stmt *first = nullptr;
        {
            Statement st(cn, sql);
            first = st.handle();
        }
        Recordset rs = cn.query(sql, {Value(1)});
        QCOMPARE(rs.fieldCount(), 4);
        QCOMPARE(rs.value(QStringLiteral("DATA")).toDate(), QDate(2007, 1, 31));
        {
            Statement again(cn, sql);
            QCOMPARE(again.handle(), first);
        }

        otherConnection(m_path, "UPDATE KO_TER SET COD = 'A1 nou' WHERE Pk = 1;"
                                "ALTER TABLE KO_TER ADD COLUMN VALIDAT DATETIME;"
                                "UPDATE KO_TER SET VALIDAT = '2024-03-05 10:30:15' WHERE Pk = 1;");
        rs = cn.query(sql, {Value(1)});
        QCOMPARE(rs.fieldCount(), 5);
        QCOMPARE(rs.value(QStringLiteral("COD")).toString(), QStringLiteral("A1 nou"));
        QCOMPARE(rs.field(4).type, int(AdoType::Date));
        QCOMPARE(rs.value(QStringLiteral("VALIDAT")).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15)));

        // The same names, other types: a column's type is read again, not kept from before.
        otherConnection(m_path, "CREATE TABLE T (A TEXT(10), B TEXT(10)); INSERT INTO T VALUES ('2007-01-31', '12.5');");
        const QString all = QStringLiteral("SELECT * FROM T");
        QCOMPARE(cn.query(all).value(1).kind(), Value::Kind::String);
        otherConnection(m_path, "DROP TABLE T; CREATE TABLE T (A DATE, B CURRENCY, C SMALLINT);"
                                "INSERT INTO T VALUES ('2007-01-31', 12.5, 3);");
        Recordset t = cn.query(all);
        QCOMPARE(t.fieldCount(), 3);
        QCOMPARE(t.value(0).kind(), Value::Kind::Date);
        QCOMPARE(t.value(1).kind(), Value::Kind::Currency);
        QVERIFY(t.value(2).isInt16());
        Statement st(cn, all);
        QVERIFY(st.step());
        QCOMPARE(st.columnName(2), QStringLiteral("C"));
        QCOMPARE(st.column(1).kind(), Value::Kind::Currency);
    }

    // The kept statements of a connection are bounded, and none outlives a change of the
    // structure made through the connection itself.
    void keptStatementsBoundedAndDroppedOnStructureChange()
    {
        const Connection cn = Connection::openConnectionString(gConnectionString);
        for (int i = 0; i < 150; ++i)
            QCOMPARE(cn.scalar(QStringLiteral("SELECT %1 + count(*) FROM KO_TER").arg(i)).toInt(), i + 3);
        QVERIFY(cn.keptStatements() > 0);
        QVERIFY(cn.keptStatements() <= 100);
        cn.execute(QStringLiteral("CREATE TABLE Y (A INTEGER)"));
        QCOMPARE(cn.keptStatements(), 0);
        cn.scalar(QStringLiteral("SELECT count(*) FROM Y"));
        cn.executeScript(QStringLiteral("DROP TABLE Y; CREATE TABLE Y (A TEXT, B TEXT);"));
        QCOMPARE(cn.keptStatements(), 0);
        QCOMPARE(cn.query(QStringLiteral("SELECT * FROM Y")).fieldCount(), 2);
    }

    // Savepoints run as kept statements and still undo only their own work.
    void nestedTransactionsOnKeptStatements()
    {
        const Connection cn = Connection::openConnectionString(gConnectionString);
        for (int round = 0; round < 3; ++round) {
            Transaction outer(cn);
            cn.execute(QStringLiteral("INSERT INTO KO_TER (COD) VALUES (?)"), {Value(QStringLiteral("O%1").arg(round))});
            {
                Transaction kept(cn);
                cn.execute(QStringLiteral("INSERT INTO KO_TER (COD) VALUES (?)"), {Value(QStringLiteral("K%1").arg(round))});
                kept.commit();
            }
            {
                Transaction undone(cn);
                cn.execute(QStringLiteral("INSERT INTO KO_TER (COD) VALUES ('X')"));
            }
            outer.commit();
        }
        QCOMPARE(codes(m_path), (QStringList{"A1", "B2", "C3", "O0", "K0", "O1", "K1", "O2", "K2"}));
    }

    // A connection string is resolved once: later calls find its connection without looking at
    // the disk, and the file is checked when work begins.
    void connectionStringResolvedOnce()
    {
        const Connection cn = Connection::openConnectionString(gConnectionString);
        QVERIFY(Connection::openConnectionString(gConnectionString) == cn);
        const QString away = m_path + QStringLiteral(".away");
        QVERIFY(QFile::rename(m_path, away));
        QVERIFY(Connection::openConnectionString(gConnectionString) == cn);
        try {
            cn.scalar(QStringLiteral("SELECT count(*) FROM KO_TER"));
            QFAIL("a database moved away was still read");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), long(DataError::CantOpen));
        }
        QVERIFY(QFile::rename(away, m_path));
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM KO_TER")).toInt(), 3);

        // Closing the file (a company deleted, a restore by this program) forgets it: the next
        // call opens it anew, and a window that kept the old handle still works.
        Connection::closeFile(m_path);
        const Connection fresh = Connection::openConnectionString(gConnectionString);
        QVERIFY(!(fresh == cn));
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM KO_TER")).toInt(), 3);
    }

    // Logging into another company reads that company's file; back to the first, its connection
    // is found again.
    void companyChangeReadsTheOtherFile()
    {
        const QString second = makeDatabase(QStringLiteral("Zelmar02.mdb"));
        otherConnection(second, "DELETE FROM KO_TER WHERE Pk > 1; UPDATE KO_TER SET COD = 'S2'");
        const QString first = gConnectionString;
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT group_concat(COD) FROM KO_TER")), QStringLiteral("A1,B2,C3"));
        gConnectionString = Connection::makeConnectionString(second);
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT group_concat(COD) FROM KO_TER")), QStringLiteral("S2"));
        QVERIFY(!(Connection::openConnectionString(first) == Connection::openConnectionString(gConnectionString)));
        gConnectionString = first;
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT count(*) FROM KO_TER")), QStringLiteral("3"));
    }

    // The company file replaced outside the program (copied over by hand) under an open connection: the next write of
    // any kind goes to the new file, through the same connection handle, and nothing reaches the
    // old one.
    void writeAfterReplaceGoesToNewFile_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("transaction") << 0;
        QTest::newRow("ExecutaSQL") << 1;
        QTest::newRow("updatable recordset") << 2;
    }

    void writeAfterReplaceGoesToNewFile()
    {
        QFETCH(int, how);
        const Connection cn = Connection::openConnectionString(gConnectionString);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM KO_TER")).toInt(), 3);
        UpdatableRecordset rs = cn.queryUpdatable(QStringLiteral("SELECT Pk, COD FROM KO_TER WHERE Pk = 2"));
        replaceByAnotherProcess(m_path);

        RecordingPresenter presenter;
        if (how == 0) {
            Transaction t(cn);
            cn.execute(QStringLiteral("INSERT INTO KO_TER (Pk, COD) VALUES (10, 'W')"));
            t.commit();
        } else if (how == 1) {
            QVERIFY(Module1::ExecutaSQL(QStringLiteral("INSERT INTO KO_TER (Pk, COD) VALUES (10, 'W')")));
        } else {
            rs.setValue(QStringLiteral("COD"), Value(QStringLiteral("W")));
            rs.update();
        }
        QVERIFY(presenter.shown.isEmpty());
        const QStringList expected = how == 2 ? QStringList{"A1", "W", "C3", "N9"} : QStringList{"A1", "B2", "C3", "N9", "W"};
        QCOMPARE(codes(m_path), expected);
        QCOMPARE(codes(m_path + QStringLiteral(".old")), (QStringList{"A1", "B2", "C3"}));
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM KO_TER")).toInt(), expected.size());
    }

    // Replaced while a transaction is open: its commit is refused with a message and nothing is
    // written to either file; the next transaction works on the new file.
    void replaceDuringTransactionRefusesCommit()
    {
        const Connection cn = Connection::openConnectionString(gConnectionString);
        {
            Transaction t(cn);
            cn.execute(QStringLiteral("INSERT INTO KO_TER (Pk, COD) VALUES (10, 'W')"));
            replaceByAnotherProcess(m_path);
            try {
                t.commit();
                QFAIL("a transaction was committed into a replaced file");
            } catch (const TvError &e) {
                QCOMPARE(e.number(), long(DataError::CantOpen));
                // The window that tried cannot go on as it stands.
                QVERIFY(e.description().contains(QStringLiteral("inlocuita")));
                QVERIFY(e.description().contains(QStringLiteral("Inchideti fereastra si deschideti-o din nou")));
            }
        }
        QCOMPARE(codes(m_path), (QStringList{"A1", "B2", "C3", "N9"}));
        QCOMPARE(codes(m_path + QStringLiteral(".old")), (QStringList{"A1", "B2", "C3"}));
        Transaction again(cn);
        cn.execute(QStringLiteral("INSERT INTO KO_TER (Pk, COD) VALUES (10, 'W')"));
        again.commit();
        QCOMPARE(codes(m_path), (QStringList{"A1", "B2", "C3", "N9", "W"}));
    }

    // Replaced while a statement on the connection is still being read: the connection cannot be
    // swapped under it, so a write is refused rather than made into the old file.
    void replaceUnderOpenReaderRefusesWrite()
    {
        const Connection cn = Connection::openConnectionString(gConnectionString);
        Statement reader(cn, QStringLiteral("SELECT COD FROM KO_TER ORDER BY Pk"));
        QVERIFY(reader.step());
        replaceByAnotherProcess(m_path);
        QVERIFY_THROWS_EXCEPTION(TvError, cn.execute(QStringLiteral("INSERT INTO KO_TER (Pk, COD) VALUES (10, 'W')")));
        QCOMPARE(codes(m_path + QStringLiteral(".old")), (QStringList{"A1", "B2", "C3"}));
        QCOMPARE(codes(m_path), (QStringList{"A1", "B2", "C3", "N9"}));
    }

    // Date-times are read as wall-clock parts, alike through a recordset and a statement; a
    // midnight or a bare date is a date.
    void dateTimesReadAlikeByBothPaths_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Value>("expected");
        QTest::newRow("date-time") << "'2024-03-05 10:30:15'" << Value(QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15)));
        QTest::newRow("T separator") << "'2024-03-05T07:05:00'" << Value(QDateTime(QDate(2024, 3, 5), QTime(7, 5)));
        QTest::newRow("midnight") << "'2024-03-05 00:00:00'" << Value(QDate(2024, 3, 5));
        QTest::newRow("bare date") << "'2024-03-05'" << Value(QDate(2024, 3, 5));
        QTest::newRow("summer time") << "'2024-07-01 23:59:59'" << Value(QDateTime(QDate(2024, 7, 1), QTime(23, 59, 59)));
        QTest::newRow("old double") << "45356.4375" << Value(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
        QTest::newRow("bad time") << "'2024-03-05 1x:00'" << Value(QDate(2024, 3, 5));
        QTest::newRow("not a date") << "'mai'" << Value(QStringLiteral("mai"));
        QTest::newRow("no such day") << "'2024-02-30'" << Value(QStringLiteral("2024-02-30"));
        QTest::newRow("date-shaped text") << "'2024-0a-05'" << Value(QStringLiteral("2024-0a-05"));
        QTest::newRow("other separators") << "'2024/03/05'" << Value(QStringLiteral("2024/03/05"));
        QTest::newRow("ten letters") << "'trei martie'" << Value(QStringLiteral("trei martie"));
        QTest::newRow("ten bytes, not ASCII") << "'2024-03-\u00e9'" << Value(QStringLiteral("2024-03-\u00e9"));
        QTest::newRow("null") << "NULL" << Value::null();
    }

    void dateTimesReadAlikeByBothPaths()
    {
        QFETCH(QString, stored);
        QFETCH(Value, expected);
        const Connection cn = Connection::openConnectionString(gConnectionString);
        cn.execute(QStringLiteral("CREATE TABLE D (V DATETIME)"));
        cn.execute(QStringLiteral("INSERT INTO D VALUES (%1)").arg(stored));
        const Value fromRecordset = cn.query(QStringLiteral("SELECT V FROM D")).value(0);
        Statement st(cn, QStringLiteral("SELECT V FROM D"));
        QVERIFY(st.step());
        const Value fromStatement = st.column(0);
        QCOMPARE(fromRecordset.kind(), expected.kind());
        QCOMPARE(fromStatement.kind(), expected.kind());
        QVERIFY(fromRecordset == expected);
        QVERIFY(fromStatement == expected);
    }

    // Dates and date-times are bound as the text they are stored as, the reverse of the reads;
    // a year that has no four-digit form is bound as Qt writes it.
    void datesBoundAsStoredText_data()
    {
        QTest::addColumn<Value>("bound");
        QTest::addColumn<QString>("stored");
        QTest::newRow("date") << Value(QDate(2026, 3, 5)) << "2026-03-05";
        QTest::newRow("first year") << Value(QDate(1, 1, 1)) << "0001-01-01";
        QTest::newRow("last day") << Value(QDate(9999, 12, 31)) << "9999-12-31";
        QTest::newRow("zero date") << Value(QDate(1899, 12, 30)) << "1899-12-30";
        QTest::newRow("date-time") << Value(QDateTime(QDate(2024, 7, 1), QTime(23, 59, 59, 999))) << "2024-07-01 23:59:59";
        QTest::newRow("midnight") << Value(QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << "2024-03-05 00:00:00";
        QTest::newRow("morning") << Value(QDateTime(QDate(2024, 3, 5), QTime(7, 5, 9))) << "2024-03-05 07:05:09";
        QTest::newRow("year 10000") << Value(QDate(10000, 1, 2)) << QDate(10000, 1, 2).toString(Qt::ISODate);
    }

    void datesBoundAsStoredText()
    {
        QFETCH(Value, bound);
        QFETCH(QString, stored);
        const Connection cn = Connection::openConnectionString(gConnectionString);
        cn.execute(QStringLiteral("CREATE TABLE T (V TEXT)"));
        cn.execute(QStringLiteral("INSERT INTO T VALUES (?)"), {bound});
        QCOMPARE(cn.scalar(QStringLiteral("SELECT V FROM T")).toString(), stored);
        QCOMPARE(bound.toString(), stored);
    }
};

QTEST_MAIN(tst_Connections)
#include "tst_connections.moc"
