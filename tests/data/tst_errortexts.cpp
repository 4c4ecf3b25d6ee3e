/*
 * Checks that each failure reaches the clerk as Romanian text in the frame built by
 * ErrorReport::text, and that FileUtil::errorText turns common file-system texts into Romanian.
 * The test binary is started again as a child by startWorkstation with --holder, --user or --half,
 * so a workstation can hold the file locked, die in the middle of a save, or act as a user with
 * fewer rights. The parent reads what the child prints and compares it with the expected words.
 * Every database case opens, fails and closes within one call, so the next case starts from a
 * closed connection.
 */
#include "Connection.h"
#include "DataError.h"
#include "FileUtil.h"
#include "SessionDatabase.h"
#include "TableMetadata.h"
#include "TestSupport.h"
#include "Transaction.h"
#include "TvError.h"
#include "Value.h"
#include "Workstation.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <vector>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The company's name that the session is bound to; most database-failure cases expect it in the
// shown text, with the exceptions named beside that check.
const QString kCompany = QStringLiteral("Firma Cinci (05)");

// What a user of the company is shown when a read or a save of it fails (the session logged into
// it while it was sound).
QString failureOf(const QString &path, const QString &operation)
{
    // Stays empty only until one of the branches below sets it, so the caller always gets some
    // text back.
    QString shown;
    try {
        if (operation == QLatin1String("read")) {
            // Opening and reading happen in one expression, so a failure either at the open or at
            // the query lands in the same catch.
            Connection::open(path).query(QStringLiteral("SELECT * FROM KO_TER"));
        } else if (operation == QLatin1String("structure")) {
            // Reads the table structure straight from the path, not through a connection, so a
            // damaged file is met on a different path from a plain read.
            TableMetadata::read(path);
        } else {
            const Connection cn = Connection::open(path);
            // The insert runs in a transaction so the failure can come either at the statement or
            // at the commit, as a real save does.
            Transaction t(cn);
            cn.execute(QStringLiteral("INSERT INTO KO_TER (COD) VALUES (?)"), {QStringLiteral("NOU")});
            t.commit();
        }
        // A marker text for "nothing failed": the caller's check for the expected words then
        // fails, and it prints what was shown.
        shown = QStringLiteral("(nimic)");
    } catch (const TvError &e) {
        shown = e.description();
    }
    // Both are undone whether the call failed or not, so the next case or the next child opens the
    // file afresh and is not handed this connection or session.
    SessionDatabase::unbind();
    Connection::closeAll();
    return shown;
}

// A workstation that holds the company's file locked as a commit does, until it is killed.
int holderMain(char **argv)
{
    sqlite3 *db = nullptr;
    // The holder opens for writing only; it never creates the file, which the parent has already
    // made.
    sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr);
    // BEGIN EXCLUSIVE takes the file's write lock, and the insert leaves the transaction open; if
    // the lock cannot be had the child returns 1 and never prints "held", so the parent's wait for
    // that line fails.
    if (sqlite3_exec(db, "BEGIN EXCLUSIVE; INSERT INTO KO_TER (COD) VALUES ('ALT');", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    // Printed only once the lock is held, so the parent knows the file is locked before it tries
    // its own read or save.
    std::fputs("held\n", stdout);
    // Without the flush the line could wait in the stdout buffer until exit, which never comes.
    std::fflush(stdout);
    // Sleeps forever so the lock lasts until killWorkstation ends the process; the insert is never
    // committed.
    for (;;)
        QThread::msleep(100);
}

// A workstation killed in the middle of a save of partners.
int halfMain(char **argv)
{
    // Inserts 3000 ten-digit texts, e.g. i = 7 gives '0000000007', a single write large enough to
    // be stopped part way through.
    return stopInTheMiddleOfAWrite(argv[2], "INSERT INTO KO_TER (COD) WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r "
                                            "WHERE i < 3000) SELECT printf('%010d', i) FROM r");
}

// A workstation of a user who may only read the file or its folder: as root the file modes bind
// no one, so it runs as "nobody" then.
int userMain(char **argv)
{
    // Only a process whose effective user is root drops its rights; the group is set first because
    // after setuid a non-root process can no longer change it. Exit code 2 makes the parent's
    // exit-code check fail.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        return 2;
    QString shown;
    try {
        // For a read-only user the bind itself may already refuse the file; then that text is the
        // result and no operation is tried.
        SessionDatabase::bind(QString::fromLocal8Bit(argv[2]), kCompany);
    } catch (const TvError &e) {
        shown = e.description();
    }
    if (shown.isEmpty())
        shown = failureOf(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    // The text goes to stdout for the parent to read, and the exit code stays 0 because the
    // failure is the expected result, not a fault of the child.
    std::fputs(shown.toUtf8().constData(), stdout);
    return 0;
}

}

// Error texts: a description is shown as it is, whatever it holds, and the common file errors
// speak Romanian.
class tst_ErrorTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::isolate(); }

    void descriptionIsSubstitutedInOnePass_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("plain") << "Fisierul lipseste";
        // Place markers in the description must come out as they stand and must not be filled by
        // the procedure, form or line that follow.
        QTest::newRow("place markers") << "Fisierul C:\\Date%1\\%2%5 lipseste";
        QTest::newRow("percent sign") << "Reducere 50% din %";
    }

    void descriptionIsSubstitutedInOnePass()
    {
        QFETCH(QString, description);
        // E.g. "Reducere 50% din %" gives "Eroare 53 - Reducere 50% din % in procedura Form_Load
        // din Form frmLogin Linia: 20".
        QCOMPARE(ErrorReport::text(53, description, "Form_Load", "Form frmLogin", 20),
                 "Eroare 53 - " + description + " in procedura Form_Load din Form frmLogin Linia: 20");
        // Arguments that are themselves markers stay literal, which holds only if every part is
        // put in in a single pass.
        QCOMPARE(ErrorReport::text(-1, "%1", "%2", "%3", 7), QString("Eroare -1 - %1 in procedura %2 din %3 Linia: 7"));
    }

    void commonFileErrorsSpeakRomanian()
    {
        const QString folder = TestSupport::tempDir();
        // The folder does not exist, so the open fails and the text must be the Romanian one for a
        // missing file or folder.
        QFile missing(QDir(folder).filePath("nu-exista/fisier.xml"));
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        QCOMPARE(FileUtil::errorText(missing), QString("Fisierul sau dosarul nu exista"));

        QVERIFY(QDir(folder).mkpath("dosar"));
        // Saving over a folder fails either at open or at commit, depending on where QSaveFile
        // notices it; the check accepts either.
        QSaveFile onFolder(QDir(folder).filePath("dosar"));
        QVERIFY(!onFolder.open(QIODevice::WriteOnly) || !onFolder.commit());
        // Only what the text must not contain is checked, because the reason given for this
        // failure is not fixed.
        QVERIFY2(!FileUtil::errorText(onFolder).contains(QRegularExpression("[Dd]irectory|exists|denied")),
                 qPrintable(FileUtil::errorText(onFolder)));

        QCOMPARE(FileUtil::errorText(QString("Permission denied")), QString("Acces interzis"));
        QCOMPARE(FileUtil::errorText(QString("No space left on device")), QString("Nu mai este spatiu pe disc"));
        // A text it does not know is kept.
        QCOMPARE(FileUtil::errorText(QString("Ceva neobisnuit")), QString("Ceva neobisnuit"));
    }

    // Whatever fails, the clerk reads it in Romanian: SQLite's refusals of a row or a statement,
    // a file the system or Qt could not copy or write, the C++ library's own failures and the
    // program's reports of its own faults; the names they carry (a table, a column, a file) stay.
    void everyFailureIsToldInRomanian_data()
    {
        QTest::addColumn<QString>("kind");
        // Passed to contains on the shown text, so each name a failure carries (a table, a column,
        // a file) must survive the translation.
        QTest::addColumn<QString>("named");   // what the text must still name
        QTest::newRow("a unique index") << "unique" << "VAMA.den";
        QTest::newRow("a key taken") << "key" << "VAMA.cod";
        QTest::newRow("a required column") << "not null" << "VAMA.den";
        QTest::newRow("a rule of the table") << "check" << "nr > 0";
        QTest::newRow("a foreign key") << "foreign key" << "";
        QTest::newRow("a table that is not there") << "no table" << "NIMIC";
        QTest::newRow("a column that is not there") << "no column" << "NUEXISTA";
        QTest::newRow("a statement that is not SQL") << "syntax" << "SELEC";
        QTest::newRow("values that do not fit the columns") << "values" << "VAMA";
        // The two values add up to 1.8e15, which MONEYSUM is expected to refuse.
        QTest::newRow("a sum beyond money") << "moneysum" << "";
        QTest::newRow("a trigger's own words") << "trigger" << "Vama Otopeni ramane";
        QTest::newRow("Qt's copy into a missing folder") << "qt copy" << "";
        QTest::newRow("Qt's text with the system's reason") << "qt text" << "nimic.mdb";
        QTest::newRow("the C library's text") << "errno" << "";
        QTest::newRow("the system's text of an unusual error") << "errno other" << "40";
        QTest::newRow("the C++ library out of memory") << "bad_alloc" << "";
        QTest::newRow("the C++ library's own fault") << "out_of_range" << "";
        QTest::newRow("the file system library") << "filesystem" << "nu-exista";
        QTest::newRow("a list without a current row") << "eof" << "";
        QTest::newRow("a value that is not there") << "null" << "";
    }

    void everyFailureIsToldInRomanian()
    {
        QFETCH(QString, kind);
        QFETCH(QString, named);
        const QString folder = TestSupport::tempDir();
        // The counter gives each row its own file (romana_1.mdb, romana_2.mdb, ...), so no row
        // meets rows left by an earlier one.
        static int cases = 0;
        // The table gives one target per constraint: a unique den, a CHECK on nr, a foreign key
        // from LOC, and a trigger whose RAISE text must reach the user as written. The single
        // Otopeni row is what the key, unique and trigger cases collide with.
        const QString path = TestSupport::makeDatabase(QStringLiteral("romana_%1.mdb").arg(++cases), R"(
            CREATE TABLE VAMA (cod INTEGER PRIMARY KEY, den TEXT NOT NULL UNIQUE, nr INTEGER CHECK (nr > 0));
            CREATE TABLE LOC (cod INTEGER PRIMARY KEY, vama INTEGER REFERENCES VAMA (cod));
            CREATE TRIGGER VAMA_RAMANE BEFORE DELETE ON VAMA WHEN old.den = 'Otopeni'
            BEGIN SELECT RAISE(ABORT, 'Vama Otopeni ramane'); END;
            INSERT INTO VAMA VALUES (1, 'Otopeni', 1);
        )");
        const Connection cn = Connection::open(path);
        // Each lambda captures cn, path and folder by reference; they are called only inside this
        // method, while all three still exist.
        const QMap<QString, std::function<void()>> failures{
            {"unique", [&] { cn.execute(QStringLiteral("INSERT INTO VAMA VALUES (2, 'Otopeni', 1)")); }},
            {"key", [&] { cn.execute(QStringLiteral("INSERT INTO VAMA VALUES (1, 'Arad', 1)")); }},
            {"not null", [&] { cn.execute(QStringLiteral("INSERT INTO VAMA VALUES (3, NULL, 1)")); }},
            {"check", [&] { cn.execute(QStringLiteral("INSERT INTO VAMA VALUES (4, 'Arad', 0)")); }},
            {"foreign key", [&] { cn.execute(QStringLiteral("INSERT INTO LOC VALUES (1, 99)")); }},
            {"no table", [&] { cn.query(QStringLiteral("SELECT * FROM NIMIC")); }},
            {"no column", [&] { cn.scalar(QStringLiteral("SELECT NUEXISTA FROM VAMA")); }},
            {"syntax", [&] { cn.query(QStringLiteral("SELEC * FROM VAMA")); }},
            {"values", [&] { cn.execute(QStringLiteral("INSERT INTO VAMA VALUES (5, 'Arad')")); }},
            {"moneysum", [&] { cn.scalar(QStringLiteral("SELECT MONEYSUM(x) FROM (SELECT 9e14 AS x UNION ALL SELECT 9e14)")); }},
            {"trigger", [&] { cn.execute(QStringLiteral("DELETE FROM VAMA")); }},
            {"qt copy", [&] {
                 QFile from(path);
                 // QFile::copy into a folder that does not exist fails; its errorText is what must
                 // come out in Romanian.
                 if (!from.copy(QDir(folder).filePath(QStringLiteral("nu-exista/copie.mdb"))))
                     throw TvError(75, FileUtil::errorText(from));
             }},
            {"qt text", [&] {
                 throw TvError(75, FileUtil::errorText(QStringLiteral("Cannot create /date/nimic.mdb for output: No space left on device")));
             }},
            {"errno", [&] { throw TvError(75, FileUtil::errorText(QString::fromLocal8Bit(std::strerror(ENOTEMPTY)))); }},
            {"errno other", [&] { throw TvError(75, FileUtil::errorText(QStringLiteral("Too many levels of symbolic links"))); }},
            {"bad_alloc", [&] { throw std::bad_alloc(); }},
            {"out_of_range", [&] { (void)std::vector<int>().at(3); }},
            {"filesystem", [&] { std::filesystem::copy_file(QFile::encodeName(QDir(folder).filePath("nu-exista")).toStdString(), "/tmp/x"); }},
            {"eof", [&] { cn.query(QStringLiteral("SELECT * FROM VAMA WHERE cod = 9")).value(0); }},
            {"null", [&] { (void)Value::null().toDouble(); }},
        };
        QString shown;
        try {
            // Runs the one failure that this row names.
            failures.value(kind)();
            QFAIL("nothing failed");
        } catch (const std::exception &e) {
            // numberOf and descriptionOf take the number and the text out of whatever exception
            // was caught, and text puts them into the same frame as a form's error handler would.
            shown = ErrorReport::text(ErrorReport::numberOf(e), ErrorReport::descriptionOf(e), QStringLiteral("cmdSalvare_Click"),
                                      QStringLiteral("Form frmVama"), 20);
        }
        // Whole English words, in any case; the static regex is compiled once for all rows.
        static const QRegularExpression english(QStringLiteral(
            "\\b(?:constraint|failed|no such|syntax|error|near|values? were|supplied|columns?|table|exists|directory|space left|"
            "device|Cannot|Overflow|bad_alloc|vector|range|filesystem|copy_file|Invalid|Either|record|[Ii]tem|Unknown)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!english.match(shown).hasMatch(), qPrintable(shown));
        // Every text keeps the frame: "Eroare " at the start and the procedure, form and line at
        // the end.
        QVERIFY2(shown.startsWith(QStringLiteral("Eroare ")) && shown.endsWith(QStringLiteral(" in procedura cmdSalvare_Click din Form frmVama Linia: 20")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(named), qPrintable(shown));
        // Closing lets the next row's file be opened on a fresh connection.
        Connection::closeAll();
    }

    // A company that cannot be read or written says so in Romanian, names the company and what
    // to do; none of SQLite's own words reach the user.
    void databaseFailuresNameTheCompany_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("read-only file, save") << "file" << "save" << "poate fi doar citita";
        QTest::newRow("read-only folder, save") << "folder" << "save" << "administratorului";
        QTest::newRow("locked mid-commit, read") << "locked" << "read" << "nu si-a terminat scrierea";
        QTest::newRow("locked mid-commit, save") << "locked" << "save" << "nu si-a terminat scrierea";
        QTest::newRow("malformed schema, read") << "malformed" << "read" << "este deteriorata";
        QTest::newRow("malformed schema, its structure read") << "malformed" << "structure" << "este deteriorata";
        QTest::newRow("a write left unfinished, read by a user who may only read") << "unfinished" << "read"
                                                                                  << "are o scriere neterminata";
        QTest::newRow("a write left unfinished, its structure looked at") << "unfinished" << "structure"
                                                                         << "are o scriere neterminata";
        QTest::newRow("a key counter at its end, save") << "counter" << "save" << "contorul cheilor ei a ajuns";
    }

    void databaseFailuresNameTheCompany()
    {
        QFETCH(QString, kind);
        QFETCH(QString, operation);
        QFETCH(QString, expected);
        static int cases = 0;
        // Each case gets its own folder (caz1, caz2, ...), so the rights taken from one folder do
        // not reach another case.
        const QString folder = QDir(TestSupport::tempDir()).filePath(QStringLiteral("caz%1").arg(++cases));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("Zelmar05.mdb"));
        // The database is copied into the case's folder under the company's file name, so the
        // rights set below act on this copy only.
        QVERIFY(QFile::copy(TestSupport::makeDatabase(QStringLiteral("errortexts.mdb"),
                                                      "CREATE TABLE KO_TER (Pk INTEGER PRIMARY KEY AUTOINCREMENT, COD TEXT(10));"
                                                      "INSERT INTO KO_TER VALUES (1, 'A1');"),
                            path));
        // Every user reaches the folder; the case takes away what it tries.
        for (QString d = folder; d.startsWith(TestSupport::tempDir()) && d != QDir::rootPath(); d = QFileInfo(d).path())
            ::chmod(QFile::encodeName(d).constData(), 0777);
        ::chmod(QFile::encodeName(TestSupport::tempDir()).constData(), 0777);
        ::chmod(QFile::encodeName(path).constData(), 0666);

        // The session is bound here only for the cases whose failure is met in this process; for
        // the read-only file and folder the child binds its own session, as the user does at
        // login.
        if (kind != QLatin1String("file") && kind != QLatin1String("folder") && kind != QLatin1String("unfinished"))
            SessionDatabase::bind(path, kCompany);
        QString shown;
        if (kind == QLatin1String("unfinished")) {
            // A workstation killed in the middle of a save: its pages in the file, the old ones in
            // the journal beside it, which only a user who may write the file can undo.
            QProcess *half = startWorkstation(this, {QStringLiteral("--half"), path}, true);
            // The child prints "mid" once its write is under way; it is killed right after,
            // leaving half-written pages and the journal.
            QVERIFY(half->waitForReadyRead(30000));
            QCOMPARE(half->readLine().trimmed(), QByteArray("mid"));
            QVERIFY(killWorkstation(half));
            delete half;
            QVERIFY(QFile::exists(path + QStringLiteral("-journal")));
            ::chmod(QFile::encodeName(path).constData(), 0444);
            // The structure read runs in this process, which is allowed to write the folder.
            if (operation == QLatin1String("structure")) {
                shown = failureOf(path, operation);
            } else {
                // The read runs in a child as a user who cannot write the now read-only file, so
                // it cannot roll the journal back.
                QProcess *user = startWorkstation(this, {QStringLiteral("--user"), path, operation}, true);
                QVERIFY(workstationEnded(user, 60000));
                QCOMPARE(user->exitCode(), 0);
                shown = QString::fromUtf8(user->readAllStandardOutput());
                delete user;
            }
            // The journal is still there: no one who could write the file undid the unfinished
            // save.
            QVERIFY(QFile::exists(path + QStringLiteral("-journal")));
        } else if (kind == QLatin1String("counter")) {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            // The largest signed 64-bit value: AUTOINCREMENT cannot make a key after it, so the
            // save's insert has to fail.
            QCOMPARE(sqlite3_exec(db, "UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'KO_TER'", nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
            shown = failureOf(path, operation);
            // SQLite reports this with the same code as a full database, so the text must speak of
            // the key counter and not of disk space.
            QVERIFY2(!shown.contains(QLatin1String("spatiu pe disc")), qPrintable(shown));
            QVERIFY2(shown.contains(QLatin1String("KO_TER")), qPrintable(shown));
        } else if (kind == QLatin1String("file") || kind == QLatin1String("folder")) {
            ::chmod(QFile::encodeName(kind == QLatin1String("file") ? path : folder).constData(),
                    kind == QLatin1String("file") ? 0444 : 0555);
            // The child runs as a user with a read-only file (0444) or a read-only folder (0555);
            // the folder gets 0777 back afterwards.
            QProcess *user = startWorkstation(this, {QStringLiteral("--user"), path, operation}, true);
            QVERIFY(workstationEnded(user, 60000));
            QCOMPARE(user->exitCode(), 0);
            shown = QString::fromUtf8(user->readAllStandardOutput());
            ::chmod(QFile::encodeName(folder).constData(), 0777);
            delete user;
        } else if (kind == QLatin1String("locked")) {
            // The holder keeps the file locked while this process reads or saves, then is killed,
            // which drops its lock and its uncommitted insert.
            QProcess *holder = startWorkstation(this, {QStringLiteral("--holder"), path}, true);
            QVERIFY(holder->waitForReadyRead(30000));
            QCOMPARE(holder->readLine().trimmed(), QByteArray("held"));
            shown = failureOf(path, operation);
            QVERIFY(killWorkstation(holder));
            delete holder;
        } else {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            // With writable_schema on, the stored CREATE text of KO_TER is overwritten with one
            // whose closing parenthesis is missing, so reading the schema fails on the next open.
            QCOMPARE(sqlite3_exec(db, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = 'CREATE TABLE KO_TER (Pk INTEGER PRIMARY KEY, COD TEXT(10)' WHERE name = 'KO_TER';",
                                  nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
            // As a workstation opening it afresh (a restore reading a backup) does.
            Connection::closeAll();
            shown = failureOf(path, operation);
        }
        QVERIFY2(shown.contains(expected), qPrintable(shown));
        // A read-only user's connection is refused as it opens, before a session names the company
        // (the login puts the company's name before the text).
        QVERIFY2(shown.contains(kCompany) || operation == QLatin1String("structure") || kind == QLatin1String("unfinished"), qPrintable(shown));
        // The file is named as the system writes its paths, so the clerk can find it.
        QVERIFY2(shown.contains(QDir::toNativeSeparators(path)), qPrintable(shown));
        // None of SQLite's own phrases may be shown, whichever way the failure was met.
        static const QRegularExpression english(QStringLiteral(
            "readonly|read-only|database is locked|malformed|attempt to|unable to|disk I/O|not a database|database schema|locked"));
        QVERIFY2(!english.match(shown).hasMatch(), qPrintable(shown));
    }
};

// Starts the child role that the first argument names, checking the given count of arguments;
// without a flag the tests run as usual.
WORKSTATION_TEST_MAIN(tst_ErrorTexts, {"--holder", 3, holderMain}, {"--user", 4, userMain}, {"--half", 3, halfMain})
#include "tst_errortexts.moc"
