/*
 * Runs the data layer end to end against a small SQLite database that is made again before each
 * case. It covers the Module1 helpers that open connections, run statements and report failures
 * through the presenter; disconnected and updatable recordsets with their cursor, find, filter,
 * sort and conflict checks; transactions and savepoints; kept statements; SQL functions; and the
 * item model that shows a recordset in a grid. init sets gConnectionString, which the Module1
 * helpers read. cleanup closes every connection so that file swaps and locks do not carry into the
 * next case. A RecordingPresenter captures boxes so a case can count them and check their text.
 */
#include "Connection.h"
#include "DataError.h"
#include "DeclType.h"
#include "Module1.h"
#include "RecordingPresenter.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "Statement.h"
#include "TestSupport.h"
#include "Transaction.h"
#include "TvError.h"

#include <QDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Holds a quote, a semicolon, a DROP statement and a comment marker; trickyValueIsData checks that
// it goes in and comes back only as bound data and that the table survives it.
const QString kTricky = QStringLiteral("O'Brien; DROP TABLE KO_TER; -- x");

QString makeDatabase(const QString &name)
{
    // The declared types (TEXT(10), CURRENCY, BOOLEAN, DATE, SMALLINT, MEMO) are what
    // typesFromDeclaredColumns expects to see mapped. COD and DENUMIRE are NOCASE, so 'C3' finds
    // 'c3'. Row 3 has NULL SOLD and DATA and ACTIV -1. OBS defaults to 'nou', which is read back
    // after addNew. LINII references KO_TER for the foreign key case.
    return TestSupport::makeDatabase(name, R"(
        CREATE TABLE KO_TER (Pk INTEGER PRIMARY KEY, COD TEXT(10) COLLATE NOCASE, DENUMIRE TEXT(60) COLLATE NOCASE,
                             SOLD CURRENCY, ACTIV BOOLEAN, DATA DATE, NR SMALLINT, OBS MEMO DEFAULT 'nou');
        INSERT INTO KO_TER VALUES (1, 'A1', 'Alfa', 10.5, 1, '2007-01-31', 3, NULL);
        INSERT INTO KO_TER VALUES (2, 'B2', 'Beta', 0.00015, 0, '2008-01-31', 1, 'x');
        INSERT INTO KO_TER VALUES (3, 'c3', 'Gama', NULL, -1, NULL, 2, NULL);
        CREATE TABLE LINII (Pk INTEGER PRIMARY KEY, TerPk INTEGER REFERENCES KO_TER(Pk), SUMA DOUBLE);
    )");
}

}

class tst_Recordsets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::isolate(); }

    void init()
    {
        // Connections are closed before the file is made again, so none still points at the
        // previous case's file; counts such as 3 and 5 in the cases assume the three rows made
        // here.
        Connection::closeAll();
        gConnectionString = Connection::makeConnectionString(makeDatabase(QStringLiteral("Zelmar01.mdb")));
    }

    void cleanup() { Connection::closeAll(); }

    void noRowsIsOpenAtEof()
    {
        RecordingPresenter presenter;
        // Pk 99 matches nothing, so this is the empty result, not a failure.
        Recordset rs = Module1::getDisconectedRecordset(QStringLiteral("SELECT * FROM KO_TER WHERE Pk = ?"), {Value(99)});
        QVERIFY(!rs.isNone());
        QVERIFY(rs.eof());
        QVERIFY(rs.bof());
        QCOMPARE(rs.recordCount(), 0);
        // The eight columns of KO_TER are known from the statement even with no row.
        QCOMPARE(rs.fieldCount(), 8);
        // Reading with no current row throws to the caller and shows no box, as the next line
        // confirms.
        QVERIFY_THROWS_EXCEPTION(TvError, rs.value(0));
        QVERIFY(presenter.shown.isEmpty());
    }

    void invalidSqlGivesOneMessageAndNone()
    {
        RecordingPresenter presenter;
        // SELEC is a syntax error, so preparing the statement fails.
        Recordset rs = Module1::getDisconectedRecordset(QStringLiteral("SELEC * FROM KO_TER"));
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(presenter.shown[0].extended);
        QCOMPARE(presenter.shown[0].buttons, 0);
        // 1 is SQLite's generic error code; the prompt ends by naming the procedure, its module
        // and the line label it reports.
        QVERIFY(presenter.lastPrompt().startsWith(QStringLiteral("Eroare 1 - ")));
        QVERIFY(presenter.lastPrompt().endsWith(QStringLiteral("in procedura getDisconectedRecordset din Module Module1 Linia: 100")));
        QVERIFY(rs.isNone());
        // A none recordset throws ObjectNotSet on any use, so a caller that ignores the failure
        // stops at its first move rather than reading nothing.
        try {
            rs.moveNext();
            QFAIL("a none recordset was used without error");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), long(DataError::ObjectNotSet));
        }
        QVERIFY_THROWS_EXCEPTION(TvError, rs.recordCount());
        QVERIFY_THROWS_EXCEPTION(TvError, rs.value(QStringLiteral("COD")));
    }

    void missingDatabaseReportsLine40()
    {
        RecordingPresenter presenter;
        // The file was never made, so opening it fails before any statement runs.
        gConnectionString = Connection::makeConnectionString(QDir(TestSupport::tempDir()).filePath(QStringLiteral("Lipsa.mdb")));
        QVERIFY(Module1::getDisconectedRecordset(QStringLiteral("SELECT 1")).isNone());
        QVERIFY(presenter.lastPrompt().endsWith(QStringLiteral("Linia: 40")));
        // The failed open must not leave an empty database behind under that name.
        QVERIFY(!QFile::exists(QDir(TestSupport::tempDir()).filePath(QStringLiteral("Lipsa.mdb"))));
        QVERIFY(Module1::GetSetInregistrari(QStringLiteral("SELECT 1")).isNone());
        // GetSetInregistrari reports the same failure with its own suffix and through the plain
        // box, unlike getDisconectedRecordset.
        QVERIFY(presenter.lastPrompt().endsWith(QStringLiteral(" - Functia GetSetInregistrari Linia: 40")));
        QVERIFY(!presenter.shown.last().extended);
    }

    void databaseFoundWhateverItsCase()
    {
        // The name differs only in letter case from the file init made; it must still be found,
        // also on a file system where case matters.
        gConnectionString = Connection::makeConnectionString(QDir(TestSupport::tempDir()).filePath(QStringLiteral("ZELMAR01.MDB")));
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER")), QStringLiteral("3"));
    }

    // A database deleted and made again under the same name (a restore, a new company in its
    // place) is read from the new file, not through a connection to the old one.
    void replacedFileIsReopened()
    {
        // The path is read back out of the connection string, so the swap below replaces the file
        // the helpers use.
        const QString path = Module1::getDataSource(gConnectionString);
        // Reads the first file once, so the later reads go to a path that has already been opened.
        QCOMPARE(Connection::open(path).scalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER")).toInt(), 3);
        const QString other = QDir(TestSupport::tempDir()).filePath(QStringLiteral("Alta.mdb"));
        QFile::remove(other);
        sqlite3 *db = nullptr;
        // Builds the replacement with the raw SQLite API, so nothing in the data layer knows about
        // it; it holds one row, Pk 7.
        sqlite3_open_v2(other.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db, "CREATE TABLE KO_TER (Pk INTEGER PRIMARY KEY); INSERT INTO KO_TER VALUES (7);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(other, path));
        // A count of 1 rather than 3 shows the new file was read.
        QCOMPARE(Connection::open(path).scalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER")).toInt(), 1);
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT Pk FROM KO_TER")), QStringLiteral("7"));

        // Deleted and not made again: the error of a missing database, not the old rows.
        QVERIFY(QFile::remove(path));
        // With the file gone the open throws CantOpen; it must not return the old rows or create
        // an empty file.
        try {
            Connection::open(path);
            QFAIL("a deleted database was still read");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), long(DataError::CantOpen));
        }
    }

    // A ';' in the folder would end Data Source early and open another file: refused with a message.
    void semicolonInPathRefused()
    {
        const QString folder = QDir(TestSupport::tempDir()).filePath(QStringLiteral("Firme;2008"));
        QVERIFY(QDir().mkpath(folder));
        // The database is copied into the folder first, so the refusal comes from the ';' and not
        // from a missing file.
        QVERIFY(QFile::copy(Module1::getDataSource(gConnectionString), folder + QStringLiteral("/Zelmar01.mdb")));
        try {
            Connection::makeConnectionString(folder + QStringLiteral("/Zelmar01.mdb"));
            QFAIL("a path with ';' gave a connection string");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), long(DataError::CantOpen));
            // QVERIFY2 prints the description when the check fails.
            QVERIFY2(e.description().contains(QStringLiteral("';'")), qPrintable(e.description()));
            QVERIFY(e.description().contains(QStringLiteral("Firme;2008")));
        }
    }

    void typesFromDeclaredColumns()
    {
        // DUBLU is an expression with no declared type, so its type comes from the value it holds.
        Recordset rs = Module1::getDisconectedRecordset(QStringLiteral("SELECT *, SOLD * 2 AS DUBLU FROM KO_TER ORDER BY Pk"));
        // Field lookup ignores case: 'sold' finds SOLD.
        QCOMPARE(rs.field(QStringLiteral("sold")).type, int(AdoType::Currency));
        QCOMPARE(rs.field(QStringLiteral("ACTIV")).type, int(AdoType::Boolean));
        QCOMPARE(rs.field(QStringLiteral("DATA")).type, int(AdoType::Date));
        QCOMPARE(rs.field(QStringLiteral("NR")).type, int(AdoType::SmallInt));
        QCOMPARE(rs.field(QStringLiteral("OBS")).type, int(AdoType::LongVarWChar));
        // The size comes from the 10 in TEXT(10).
        QCOMPARE(rs.field(QStringLiteral("COD")).size, 10);
        QCOMPARE(rs.field(QStringLiteral("DUBLU")).type, int(AdoType::Double));
        QCOMPARE(rs.value(QStringLiteral("SOLD")).kind(), Value::Kind::Currency);
        QCOMPARE(rs.value(QStringLiteral("DATA")).toDate(), QDate(2007, 1, 31));
        QCOMPARE(rs.value(QStringLiteral("ACTIV")).toBool(), true);
        QVERIFY(rs.value(QStringLiteral("NR")).isInt16());
        QVERIFY(rs.value(QStringLiteral("OBS")).isNull());
        rs.moveNext();
        // 0.00015 stored in SOLD reads back as raw 2. With four decimal places that is 1.5 units
        // rounded to 2, so a currency does not keep digits past its scale.
        QCOMPARE(rs.value(QStringLiteral("SOLD")).toCurrency(), Currency::fromRaw(2));
        rs.moveNext();
        // ACTIV -1 is read as true, like 1.
        QCOMPARE(rs.value(QStringLiteral("ACTIV")).toBool(), true);
        QVERIFY(rs.value(QStringLiteral("DATA")).isNull());
        QVERIFY_THROWS_EXCEPTION(TvError, rs.value(QStringLiteral("NUEXISTA")));
    }

    void cursorFindFilterSortClone()
    {
        Recordset rs = Module1::getDisconectedRecordset(QStringLiteral("SELECT Pk, COD, DENUMIRE, NR FROM KO_TER ORDER BY Pk"));
        QCOMPARE(rs.recordCount(), 3);
        // Positions start at 1.
        QCOMPARE(rs.absolutePosition(), 1);
        rs.moveLast();
        QCOMPARE(rs.value(0).toInt(), 3);
        rs.moveNext();
        QVERIFY(rs.eof());
        QCOMPARE(rs.absolutePosition(), int(Recordset::PosEOF));
        // Moving past eof throws instead of staying put.
        QVERIFY_THROWS_EXCEPTION(TvError, rs.moveNext());
        rs.moveFirst();
        rs.movePrevious();
        QVERIFY(rs.bof());

        rs.moveFirst();
        // Finds 'c3': both the field name and the value compare without case here.
        QVERIFY(rs.find(Criterion::eq(QStringLiteral("cod"), Value("C3"))));
        QCOMPARE(rs.value(QStringLiteral("Pk")).toInt(), 3);
        rs.moveFirst();
        // '*' works as a wildcard in Like, so '*et*' matches Beta.
        QVERIFY(rs.find({QStringLiteral("DENUMIRE"), Criterion::Like, Value("*et*")}));
        QCOMPARE(rs.value(QStringLiteral("Pk")).toInt(), 2);
        // A1 is behind the cursor, so the forward search fails and leaves the cursor at eof.
        QVERIFY(!rs.find(Criterion::eq(QStringLiteral("COD"), Value("A1")), Recordset::Forward, true));
        QVERIFY(rs.eof());
        rs.moveLast();
        // Searches backward from the last row with a predicate; NR 3 belongs to A1, Pk 1.
        QVERIFY(rs.find([](const RowView &r) { return r[QStringLiteral("NR")].toInt() == 3; }, Recordset::Backward));
        QCOMPARE(rs.value(QStringLiteral("COD")).toString(), QStringLiteral("A1"));

        // The clone keeps its own position and is untouched by the filter and sort set on rs
        // below.
        Recordset copy = rs.clone();
        // NR values are 3, 1, 2 for Pk 1 to 3; NR >= 2 keeps Pk 1 and Pk 3, hence 2 rows.
        rs.setFilter({{QStringLiteral("NR"), Criterion::Ge, Value(2)}});
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(copy.recordCount(), 3);
        rs.setSort(QStringLiteral("[NR] DESC"));
        // Of the two filtered rows, NR 3 (A1) sorts first when descending.
        QCOMPARE(rs.value(QStringLiteral("COD")).toString(), QStringLiteral("A1"));
        rs.clearFilter();
        rs.setSort(QStringLiteral("COD DESC, Pk"));
        // With the filter cleared, COD descending puts c3 ahead of B2 and A1.
        QCOMPARE(rs.value(QStringLiteral("COD")).toString(), QStringLiteral("c3"));
        // The sort is given back with each column in brackets, whatever form was set.
        QCOMPARE(rs.sort(), QStringLiteral("[COD] DESC, [Pk]"));
        // An unknown column in the sort throws rather than being ignored.
        QVERIFY_THROWS_EXCEPTION(TvError, rs.setSort(QStringLiteral("NIMIC")));
        QCOMPARE(copy.value(QStringLiteral("Pk")).toInt(), 1);
    }

    // Cells are held compact; what comes back is the value stored, kind for kind, whatever it is,
    // across many rows and after it is overwritten.
    void cellsGiveBackWhatWasStored()
    {
        const QString longText = QString(70000, QChar(0x0103));   // its own arena block
        // The list covers an empty value and null, each integer width, a negative currency, the
        // earliest date, a leap day, local and UTC times, null against empty text and bytes, an
        // embedded NUL, a lone surrogate and a long text.
        const QList<Value> values = {
            Value(), Value::null(), Value(true), Value(false), Value(-7), Value::int16(-32768), Value(qint64(1) << 40),
            Value(-0.1), Value(Currency::fromRaw(-123456789)), Value(QDate(1, 1, 1)), Value(QDate(2024, 2, 29)),
            Value(QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15, 250))),
            Value(QDateTime(QDate(2024, 3, 5), QTime(10, 30), Qt::UTC)), Value(QString()), Value(QStringLiteral("")),
            Value(QStringLiteral("Ștefan\u0000cel Mare")), Value(QString(QChar(0xd800))), Value(longText),
            Value(QByteArray("\x00\xff", 2)), Value(QByteArray()), Value(QByteArray(""))};
        // Stricter than ==. It also compares kind, the int16 flag, the raw variant and its null
        // state, so QString() and "" are told apart. For dates it compares the time spec, so a
        // local time and a UTC time with equal clock values differ.
        const auto same = [](const Value &a, const Value &b) {
            return a.kind() == b.kind() && a.isInt16() == b.isInt16() && a == b && a.raw() == b.raw()
                && a.raw().isNull() == b.raw().isNull()
                && (!a.isDate() || a.raw().toDateTime().timeSpec() == b.raw().toDateTime().timeSpec());
        };
        Field a, b;
        a.name = QStringLiteral("A");
        b.name = QStringLiteral("B");
        Recordset rs(QList<Field>{a, b});
        // 9000 rows over the 21 values store each one about 428 times.
        const int rows = 9000;
        for (int r = 0; r < rows; ++r)
            rs.appendRow({values[r % values.size()], Value(QString::number(r))});
        // 97 and 21 share no factor, so the 93 sampled rows (0, 97, ..., 8924) land on every index
        // of values, not just a few.
        for (int r = 0; r < rows; r += 97) {
            QVERIFY2(same(rs.valueAt(r, 0), values[r % values.size()]), qPrintable(QString::number(r)));
            QCOMPARE(rs.valueAt(r, 1).toString(), QString::number(r));
        }
        // Each of the first 21 rows has its cell overwritten with every value in turn; column B is
        // checked after each write so a write cannot spill into its neighbour.
        for (int r = 0; r < int(values.size()); ++r) {
            for (const Value &v : values) {
                rs.setValueAt(r, 0, v);
                QVERIFY(same(rs.valueAt(r, 0), v));
                QCOMPARE(rs.valueAt(r, 1).toString(), QString::number(r));
            }
        }
    }

    void trickyValueIsData()
    {
        RecordingPresenter presenter;
        // The value goes in only as a bound parameter, never as part of the text.
        QVERIFY(Module1::ExecutaSQL(QStringLiteral("INSERT INTO KO_TER (Pk, COD, DENUMIRE) VALUES (?, ?, ?)"),
                                    {Value(10), Value("T1"), Value(kTricky)}));
        Recordset rs = Module1::getDisconectedRecordset(QStringLiteral("SELECT DENUMIRE FROM KO_TER WHERE DENUMIRE = ?"), {Value(kTricky)});
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(0).toString(), kTricky);
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT COD FROM KO_TER WHERE DENUMIRE = ?"), {Value(kTricky)}), QStringLiteral("T1"));
        UpdatableRecordset up = Module1::GetSetInregistrari(QStringLiteral("SELECT * FROM KO_TER WHERE COD = ?"), {Value("T1")});
        // Written back through an updatable recordset found by COD.
        up.setValue(QStringLiteral("OBS"), Value(kTricky));
        up.update();
        // Found by the value just written to OBS, so the update stored it unchanged.
        UpdatableRecordset up2 = Module1::getUpdatableRecordset(QStringLiteral("SELECT * FROM KO_TER WHERE OBS = ?"), {Value(kTricky)});
        QCOMPARE(up2.recordCount(), 1);
        up2.addNew();
        up2.setValue(QStringLiteral("COD"), Value(kTricky));
        up2.update();
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER WHERE COD = ?"), {Value(kTricky)}), QStringLiteral("1"));
        // 3 rows made by init, plus T1 and the row added through up2, gives 5; the DROP in the
        // value never ran.
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER")), QStringLiteral("5"));
        // The filter runs in memory on the rows already read, not in SQL.
        rs.setFilter({Criterion::eq(QStringLiteral("DENUMIRE"), Value(kTricky))});
        QCOMPARE(rs.recordCount(), 1);
        QVERIFY(presenter.shown.isEmpty());
    }

    void executaSqlReportsAndReturnsFalse()
    {
        RecordingPresenter presenter;
        // ExecutaSQL reports through the plain box, not the extended one, and returns false.
        QVERIFY(!Module1::ExecutaSQL(QStringLiteral("UPDATE NUEXISTA SET X = 1")));
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(!presenter.shown[0].extended);
        QVERIFY(presenter.lastPrompt().startsWith(QStringLiteral("1 - no such table: NUEXISTA")));
        QVERIFY(presenter.lastPrompt().endsWith(QStringLiteral(" - ExecutaSQL")));
        // Pk 1 already exists; 19 is SQLite's constraint error code.
        QVERIFY(!Module1::ExecutaSQL(QStringLiteral("INSERT INTO KO_TER (Pk) VALUES (1)")));
        QVERIFY(presenter.lastPrompt().startsWith(QStringLiteral("19 - ")));
        // One placeholder and no values to bind also fails.
        QVERIFY(!Module1::ExecutaSQL(QStringLiteral("DELETE FROM KO_TER WHERE Pk = ?"), {}));
        // Two statements in one text are refused; the count of 3 below shows the KO_TER delete
        // never ran.
        QVERIFY(!Module1::ExecutaSQL(QStringLiteral("DELETE FROM LINII; DELETE FROM KO_TER")));
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER")), QStringLiteral("3"));
        QVERIFY(Module1::ExecutaSQL(QStringLiteral("UPDATE KO_TER SET NR = NR + 1")));
        // Four failures give four boxes; the successful update adds none.
        QCOMPARE(presenter.shown.size(), 4);
    }

    void irReleasesOnceWithoutMessage()
    {
        RecordingPresenter presenter;
        Recordset rs = Module1::getDisconectedRecordset(QStringLiteral("SELECT * FROM KO_TER"));
        // ir releases the recordset and leaves it none; a second call on a none recordset does
        // nothing and shows nothing.
        Module1::ir(rs);
        QVERIFY(rs.isNone());
        Module1::ir(rs);
        QVERIFY(presenter.shown.isEmpty());
    }

    void getScalarFailsInCaller()
    {
        RecordingPresenter presenter;
        // No row and a NULL value both throw to the caller without a box.
        QVERIFY_THROWS_EXCEPTION(TvError, Module1::GetScalar(QStringLiteral("SELECT COD FROM KO_TER WHERE Pk = 99")));
        QVERIFY_THROWS_EXCEPTION(TvError, Module1::GetScalar(QStringLiteral("SELECT OBS FROM KO_TER WHERE Pk = 1")));
        QVERIFY(presenter.shown.isEmpty());
        // A syntax error does show one box, and it names GetSetInregistrari, so GetScalar reads
        // through that function and its report.
        QVERIFY_THROWS_EXCEPTION(TvError, Module1::GetScalar(QStringLiteral("SELEC 1")));
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(presenter.lastPrompt().endsWith(QStringLiteral("Functia GetSetInregistrari Linia: 50")));
    }

    void secondConflictingUpdateFails()
    {
        UpdatableRecordset a = Module1::getUpdatableRecordset(QStringLiteral("SELECT Pk, DENUMIRE, SOLD FROM KO_TER WHERE Pk = 1"));
        // Both read the same row before either writes.
        UpdatableRecordset b = Module1::getUpdatableRecordset(QStringLiteral("SELECT Pk, DENUMIRE, SOLD FROM KO_TER WHERE Pk = 1"));
        // The table and key come from the statement itself.
        QCOMPARE(a.tableName(), QStringLiteral("KO_TER"));
        QCOMPARE(a.keyFields(), QStringList{QStringLiteral("Pk")});
        a.setValue(QStringLiteral("DENUMIRE"), Value("Prima"));
        QCOMPARE(a.editMode(), UpdatableRecordset::EditInProgress);
        a.update();
        QCOMPARE(a.editMode(), UpdatableRecordset::EditNone);
        b.setValue(QStringLiteral("DENUMIRE"), Value("A doua"));
        try {
            // a's write changed DENUMIRE after b read it, so b's write is refused.
            b.update();
            QFAIL("the second update overwrote the first");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), long(DataError::UpdateConflict));
        }
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT DENUMIRE FROM KO_TER WHERE Pk = 1")), QStringLiteral("Prima"));
        // cancelUpdate drops b's edit and shows the value as read, Alfa.
        b.cancelUpdate();
        QCOMPARE(b.value(QStringLiteral("DENUMIRE")).toString(), QStringLiteral("Alfa"));

        // A currency read back through rounding still matches its stored value.
        UpdatableRecordset c = Module1::getUpdatableRecordset(QStringLiteral("SELECT Pk, SOLD FROM KO_TER WHERE Pk = 2"));
        c.setValue(QStringLiteral("SOLD"), Value(Currency::fromDouble(7.25)));
        c.update();
        // The value written as a currency reads back as exactly 7.25.
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT SOLD FROM KO_TER WHERE Pk = 2")), QStringLiteral("7.25"));
    }

    // By default a row is written and deleted only as it was read, whole: another field changed
    // since, or another row put under the same key, refuses the write with the rows' own message
    // (the common one when they have none) and changes nothing. Naming the changed fields alone
    // must be asked for, with its reason; the delete checks see the key alone.
    void wholeRowAsReadByDefault_data()
    {
        // Each of the three changes is made once before an update and once before a delete, six
        // rows in all.
        QTest::addColumn<QString>("since");
        QTest::addColumn<bool>("sterge");
        QTest::addColumn<QString>("message");
        const QString common = QStringLiteral("Randul a fost modificat sau sters la alta statie de lucru dupa ce l-ati citit; "
                                              "modificarea nu a fost salvata. Redeschideti fereastra.");
        for (const bool sterge : {false, true}) {
            const char *op = sterge ? "delete" : "update";
            // The edit touches only DENUMIRE, so only a check of the whole row sees that SOLD
            // changed.
            QTest::addRow("another field changed, %s", op) << "UPDATE KO_TER SET SOLD = 11 WHERE Pk = 1" << sterge << common;
            QTest::addRow("a date changed, %s", op) << "UPDATE KO_TER SET DATA = '2007-02-01' WHERE Pk = 1" << sterge << common;
            // The row keeps its key and name but its COD and NR differ, so a check on the key
            // alone would let the write through.
            QTest::addRow("another row under the key, %s", op)
                << "DELETE FROM KO_TER WHERE Pk = 1; INSERT INTO KO_TER VALUES (1, 'Z9', 'Alfa', 10.5, 1, '2007-01-31', 4, NULL)"
                << sterge << QStringLiteral("Randul facturii a fost schimbat");
        }
    }

    void wholeRowAsReadByDefault()
    {
        QFETCH(QString, since);
        QFETCH(bool, sterge);
        QFETCH(QString, message);
        UpdatableRecordset rs = Module1::getUpdatableRecordset(QStringLiteral("SELECT * FROM KO_TER WHERE Pk = 1"));
        QVERIFY(rs.checksWholeRow());
        // Only the replaced-row case sets its own message; the other two expect the common one.
        if (message.startsWith(u"Randul facturii"))
            rs.setConflictMessage(message);
        QList<QList<Value>> keys;
        // Records each key the delete check is given; it is called once per delete, even when the
        // delete is then refused, and never for an update.
        rs.setDeleteCheck([&](const Connection &, const QList<Value> &key) { keys.append(key); });
        // The competing change is made on a separate connection after rs has read its row.
        const Connection c = Connection::openConnectionString(gConnectionString);
        c.executeScript(since);
        // Joins the fields into one text so the row can be compared before and after the refused
        // write.
        const auto stored = [&] {
            return c.scalar(QStringLiteral("SELECT COD || '/' || DENUMIRE || '/' || SOLD || '/' || DATA || '/' || NR FROM KO_TER WHERE Pk = 1"))
                .toString();
        };
        const QString before = stored();
        try {
            if (sterge) {
                rs.deleteCurrent();
            } else {
                rs.setValue(QStringLiteral("DENUMIRE"), Value(QStringLiteral("A")));
                rs.update();
            }
            QFAIL("the row was written over");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), long(DataError::UpdateConflict));
            QCOMPARE(e.description(), message);
        }
        QCOMPARE(stored(), before);
        QCOMPARE(keys, sterge ? QList<QList<Value>>{{Value(1)}} : QList<QList<Value>>{});

        // Asked for with its reason, only the changed fields are named.
        UpdatableRecordset partial = Module1::getUpdatableRecordset(QStringLiteral("SELECT * FROM KO_TER WHERE Pk = 2"));
        // A blank reason is refused, and the whole-row check stays on.
        QVERIFY_THROWS_EXCEPTION(TvError, partial.checkChangedFieldsOnly(QStringLiteral(" ")));
        QVERIFY(partial.checksWholeRow());
        partial.checkChangedFieldsOnly(QStringLiteral("the other fields are kept by their own window"));
        // SOLD changes behind the recordset's back, yet the write of DENUMIRE alone succeeds and
        // leaves SOLD at 11.
        c.execute(QStringLiteral("UPDATE KO_TER SET SOLD = 11 WHERE Pk = 2"));
        partial.setValue(QStringLiteral("DENUMIRE"), Value(QStringLiteral("B")));
        partial.update();
        QCOMPARE(c.scalar(QStringLiteral("SELECT DENUMIRE || '/' || SOLD FROM KO_TER WHERE Pk = 2")).toString(), QStringLiteral("B/11"));
    }

    void addAndDeleteThroughKey()
    {
        UpdatableRecordset rs = Module1::getUpdatableRecordset(QStringLiteral("SELECT * FROM KO_TER ORDER BY Pk"));
        rs.addNew();
        QCOMPARE(rs.editMode(), UpdatableRecordset::EditAdd);
        rs.setValue(QStringLiteral("COD"), Value("N1"));
        rs.setValue(QStringLiteral("DATA"), Value(QDate(2009, 3, 1)));
        rs.update();
        // The key is given by the database on insert (rows 1 to 3 exist, so 4) and read back into
        // the recordset.
        const int pk = rs.value(QStringLiteral("Pk")).toInt();
        QCOMPARE(pk, 4);
        // OBS was never set, so its column default 'nou' shows only because the row is read again
        // after the insert.
        QCOMPARE(rs.value(QStringLiteral("OBS")).toString(), QStringLiteral("nou"));
        // The date is stored as ISO text.
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT DATA FROM KO_TER WHERE Pk = ?"), {Value(pk)}), QStringLiteral("2009-03-01"));

        rs.moveFirst();
        rs.setValue(QStringLiteral("NR"), Value(9));
        rs.moveNext();   // leaving a changed row writes it
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT NR FROM KO_TER WHERE Pk = 1")), QStringLiteral("9"));

        // The cursor stands on Pk 2 after the moveNext above; deleting it moves the cursor to the
        // next row, Pk 3.
        rs.deleteCurrent();
        QCOMPARE(rs.recordCount(), 3);
        QCOMPARE(rs.value(QStringLiteral("Pk")).toInt(), 3);
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER WHERE Pk = 2")), QStringLiteral("0"));

        UpdatableRecordset keyless = Module1::getUpdatableRecordset(QStringLiteral("SELECT COD FROM KO_TER"));
        // A statement with no key column cannot be written back, so update throws.
        keyless.setValue(0, Value("Z"));
        QVERIFY_THROWS_EXCEPTION(TvError, keyless.update());
    }

    void transactionGuard()
    {
        const Connection cn = Connection::openConnectionString(gConnectionString);
        {
            Transaction tx(cn);
            // ExecutaSQL runs inside cn's transaction, so the helpers use the same connection for
            // gConnectionString. The rollback below undoes the delete, which is why the count
            // stays 3.
            QVERIFY(Module1::ExecutaSQL(QStringLiteral("DELETE FROM KO_TER WHERE Pk = 3")));
            QVERIFY(cn.inTransaction());
        }
        QVERIFY(!cn.inTransaction());
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER")), QStringLiteral("3"));
        {
            // Made with no connection, yet the transactions on cn below are nested in it, so it
            // opens on the same connection.
            Transaction outer;
            Module1::ExecutaSQL(QStringLiteral("UPDATE KO_TER SET NR = 50 WHERE Pk = 1"));
            {
                // Never committed: only the change to Pk 2 is rolled back, while the outer
                // transaction continues.
                Transaction inner(cn);
                QVERIFY(inner.isNested());
                Module1::ExecutaSQL(QStringLiteral("UPDATE KO_TER SET NR = 60 WHERE Pk = 2"));
            }
            {
                Transaction inner(cn);
                Module1::ExecutaSQL(QStringLiteral("UPDATE KO_TER SET NR = 70 WHERE Pk = 3"));
                inner.commit();
            }
            outer.commit();
        }
        // Pk 1 took 50, Pk 2 kept its 1 because its savepoint was rolled back, and Pk 3 took 70
        // from the committed savepoint.
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT group_concat(NR) FROM (SELECT NR FROM KO_TER ORDER BY Pk)")),
                 QStringLiteral("50,1,70"));
    }

    void busyDatabaseGivesClearError()
    {
        const QString path = Module1::getDataSource(gConnectionString);
        const Connection cn = Connection::openConnectionString(gConnectionString);
        sqlite3 *other = nullptr;
        sqlite3_open(path.toUtf8().constData(), &other);
        // A second raw handle holds an exclusive lock, so every write from cn must wait.
        sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        // A 200 ms timeout makes the wait end quickly in Busy.
        sqlite3_busy_timeout(cn.handle(), 200);
        try {
            // The failure comes from the constructor, so a transaction takes the write lock when
            // it begins, not at its first write.
            Transaction tx(cn);
            QFAIL("a locked database was written");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), long(DataError::Busy));
            QVERIFY(e.description().contains(QStringLiteral("alt utilizator")));
        }
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // With the lock released and the timeout back to 5000 ms, a transaction begins and commits
        // normally.
        sqlite3_busy_timeout(cn.handle(), 5000);
        Transaction tx(cn);
        tx.commit();
    }

    // A kept statement serves every run of its text with fresh values, gives a second statement
    // to a run inside a run, and holds no lock between runs.
    void keptStatementIsReusedWithoutLocking()
    {
        const Connection cn = Connection::openConnectionString(gConnectionString);
        const QString sql = QStringLiteral("SELECT DENUMIRE FROM KO_TER WHERE COD=?");
        sqlite3_stmt *first = nullptr;
        sqlite3_stmt *second = nullptr;
        {
            Statement outer(cn, sql, Statement::Reuse::Kept);
            // "a1" finds A1 because COD is NOCASE.
            outer.bind({Value(QStringLiteral("a1"))});
            QVERIFY(outer.step());   // left on its row
            first = outer.handle();
            // The same text while outer is still on its row gets a second handle, so the two do
            // not disturb each other's rows or bindings.
            Statement inner(cn, sql, Statement::Reuse::Kept);
            second = inner.handle();
            QVERIFY(second != first);
            inner.bind({Value(QStringLiteral("B2"))});
            QVERIFY(inner.step());
            QCOMPARE(inner.column(0).toString(), QStringLiteral("Beta"));
            QCOMPARE(outer.column(0).toString(), QStringLiteral("Alfa"));
        }
        // Nothing stays bound or locked: another connection writes at once.
        sqlite3 *other = nullptr;
        // The exclusive lock is granted only if no statement on cn is still open on a row.
        sqlite3_open(Module1::getDataSource(gConnectionString).toUtf8().constData(), &other);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE KO_TER SET DENUMIRE='Alfa 2' WHERE Pk=1; COMMIT",
                              nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        Statement again(cn, sql, Statement::Reuse::Kept);
        // The kept handles are used again rather than a third being prepared.
        QVERIFY(again.handle() == first || again.handle() == second);
        QCOMPARE(sqlite3_bind_parameter_count(again.handle()), 1);
        QVERIFY(!again.step());   // the old value is cleared: Null matches no code
        // Reset before binding again.
        again.reset();
        again.bind({Value(QStringLiteral("A1"))});
        QVERIFY(again.step());
        QCOMPARE(again.column(0).toString(), QStringLiteral("Alfa 2"));
    }

    void sqlFunctions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        // Rounds half to even: 0.125 to 0.12, 2.5 to 2 and 3.5 to 4.
        QTest::newRow("round half even") << "ROUND(0.125, 2)" << "0.12";
        QTest::newRow("round 2.5") << "ROUND(2.5)" << "2";
        QTest::newRow("round 3.5") << "ROUND(3.5)" << "4";
        // INT rounds down, so -2.5 gives -3, not -2.
        QTest::newRow("int floor") << "INT(-2.5)" << "-3";
        // The comma is taken as the decimal separator.
        QTest::newRow("isnumeric text") << "ISNUMERIC('12,5')" << "1";
        QTest::newRow("isnumeric word") << "ISNUMERIC('abc')" << "0";
        // Adding a month to 31 January clamps to the last day of February, 28 or 29 in a leap
        // year, and keeps any time of day.
        QTest::newRow("add months") << "ADDMONTHS('2007-01-31', 1)" << "2007-02-28";
        QTest::newRow("add months leap") << "DATEADDM('2008-01-31', 1)" << "2008-02-29";
        QTest::newRow("add months time") << "ADDMONTHS('2008-01-31 10:00:00', 1)" << "2008-02-29 10:00:00";
        // Case mapping covers letters outside ASCII.
        QTest::newRow("ucase") << "UCASE('ăşţîâ')" << "ĂŞŢÎÂ";
        QTest::newRow("lower") << "LOWER('ȘȚ')" << "șț";
        QTest::newRow("collation") << "'ă' = 'Ă' COLLATE UNICODE_NOCASE" << "1";
        // MONEYSUM adds in fixed money units, so the sum prints as 518.95 and three 0.1 values,
        // one given as text, give 0.3.
        QTest::newRow("money sum to the ten-thousandth") << "MONEYSUM(x) FROM (SELECT 436.09 AS x UNION ALL SELECT 82.86)"
                                                         << "518.95";
        QTest::newRow("money sum of thirds of a ban") << "MONEYSUM(x) FROM (SELECT 0.1 AS x UNION ALL SELECT 0.1 UNION ALL SELECT '0.1')"
                                                      << "0.3";
        // With only NULL inputs the sum is NULL, not 0.
        QTest::newRow("money sum without values") << "MONEYSUM(x) IS NULL FROM (SELECT NULL AS x)" << "1";
    }
    void sqlFunctions()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT ") + expr), expected);
    }

    // A money sum never wraps: beyond the range of money it is an error.
    void moneySumBeyondTheRangeFails()
    {
        const Connection cn = Connection::openConnectionString(gConnectionString);
        // Two large values whose sum is past the range, and one value past it on its own; each
        // throws instead of wrapping or rounding.
        QVERIFY_THROWS_EXCEPTION(TvError, cn.scalar(QStringLiteral("SELECT MONEYSUM(x) FROM (SELECT 9e14 AS x UNION ALL SELECT 9e14)")));
        QVERIFY_THROWS_EXCEPTION(TvError, cn.scalar(QStringLiteral("SELECT MONEYSUM(x) FROM (SELECT 1e300 AS x)")));
    }

    void foreignKeysAreOn()
    {
        RecordingPresenter presenter;
        // There is no KO_TER row with Pk 99. SQLite leaves foreign keys off unless a connection
        // turns them on, so this failure shows they are on.
        QVERIFY(!Module1::ExecutaSQL(QStringLiteral("INSERT INTO LINII (TerPk, SUMA) VALUES (?, ?)"), {Value(99), Value(1.0)}));
        QVERIFY(presenter.lastPrompt().startsWith(QStringLiteral("19 - FOREIGN KEY")));
    }

    // A double-quoted word is a name: an unknown one is an error, never a text equal to itself
    // that lets every row through.
    void doubleQuotedWordIsAlwaysAName()
    {
        const Connection cn = Connection::openConnectionString(gConnectionString);
        // SQLite normally treats an unknown double-quoted word as a text literal, which would make
        // this WHERE true for every row; here it has to throw.
        QVERIFY_THROWS_EXCEPTION(TvError, cn.query(QStringLiteral("SELECT * FROM KO_TER WHERE \"NuExista\" = 'NuExista'")));
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM \"KO_TER\"")).toInt(), 3);
    }

    void modelShowsFirstRowsOnly()
    {
        const Connection cn = Connection::openConnectionString(gConnectionString);
        {
            Transaction tx(cn);
            // One prepared insert, bound, stepped and reset 5000 times in a single transaction.
            Statement st(cn, QStringLiteral("INSERT INTO LINII (TerPk, SUMA) VALUES (1, ?)"));
            for (int i = 0; i < 5000; ++i) {
                st.bind({Value(i * 0.5)});
                st.step();
                st.reset();
            }
            tx.commit();
        }
        RecordsetModel model;
        model.setBatchSize(256);
        model.setRecordset(Module1::getDisconectedRecordset(QStringLiteral("SELECT Pk, SUMA FROM LINII ORDER BY Pk")));
        // Only the first batch of 256 rows is shown at first.
        QCOMPARE(model.rowCount(), 256);
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        QCOMPARE(model.rowCount(), 512);
        // Row 3 holds SUMA 3 * 0.5 = 1.5, shown with a comma as the decimal separator.
        QCOMPARE(model.data(model.index(3, 1)).toString(), QStringLiteral("1,5"));
        // Asking for the row of bookmark 4999 loads the rows up to it, so rowCount jumps to 5000.
        QCOMPARE(model.rowOfBookmark(4999), 4999);
        QCOMPARE(model.rowCount(), 5000);
        // A disconnected recordset gives a read-only model.
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 1), 3.0));
    }

    void writableModelWritesWhenRowIsLeft()
    {
        RecordsetModel model;
        model.setRecordset(Module1::getUpdatableRecordset(QStringLiteral("SELECT Pk, COD, NR FROM KO_TER ORDER BY Pk")));
        QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
        QVERIFY(model.setData(model.index(0, 1), QStringLiteral("ZZ")));
        // setData only holds the change; the database is unchanged while the row is current.
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT COD FROM KO_TER WHERE Pk = 1")), QStringLiteral("A1"));
        QSignalSpy spy(&model, &RecordsetModel::rowSubmitted);
        // Moving from row 0 to row 1 writes row 0 and emits rowSubmitted once.
        model.currentRowChanged(1, 0);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT COD FROM KO_TER WHERE Pk = 1")), QStringLiteral("ZZ"));

        const int row = model.addRow();
        // The new row goes after the three existing ones.
        QCOMPARE(row, 3);
        model.setData(model.index(row, 1), QStringLiteral("NOU"));
        model.submitRow(row);
        QCOMPARE(model.data(model.index(row, 0)).toString(), QStringLiteral("4"));
        // Removing the row deletes Pk 1 in the database.
        QVERIFY(model.removeRows(0, 1));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER WHERE Pk = 1")), QStringLiteral("0"));

        Module1::ExecutaSQL(QStringLiteral("UPDATE KO_TER SET NR = 40 WHERE Pk = 2"));
        model.setData(model.index(0, 2), 41);
        // Row 0 is now Pk 2, whose NR changed in the database after it was read, so its write is
        // refused.
        QVERIFY_THROWS_EXCEPTION(TvError, model.submitRow(0));
        model.cancelRow(0);
        // cancelRow brings back NR as it was read, 1.
        QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("1"));
    }

    // A row a grid changed by position waits for the grid: another handle on the same rows that
    // sorts, filters or moves while standing on it writes nothing.
    void rowChangedByPositionWaitsForItsWrite()
    {
        // The model and the cursor below share the same recordset.
        UpdatableRecordset window = Module1::getUpdatableRecordset(QStringLiteral("SELECT Pk, COD, NR FROM KO_TER ORDER BY Pk"));
        RecordsetModel model;
        model.setRecordset(window);
        QVERIFY(model.setData(model.index(0, 1), QStringLiteral("REFUZAT")));
        const int added = model.addRow();
        QVERIFY(model.setData(model.index(added, 1), QStringLiteral("NOU")));
        // Sorting, filtering and moving the cursor while the model's edits are pending must not
        // write them.
        window.setSort(QStringLiteral("[COD] DESC"));
        window.setFilter(QList<Criterion>{Criterion{QStringLiteral("NR"), Criterion::Ge, Value(0)}});
        window.moveFirst();
        window.moveLast();
        window.clearFilter();
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT COD FROM KO_TER WHERE Pk = 1")), QStringLiteral("A1"));
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER")), QStringLiteral("3"));
        // Only the model's own submit writes the two rows.
        model.submitRow(0);
        model.submitRow(added);
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT COD FROM KO_TER WHERE Pk = 1")), QStringLiteral("REFUZAT"));
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER WHERE COD = 'NOU'")), QStringLiteral("1"));
        // A change made through the cursor is still written when the cursor leaves it.
        window.moveFirst();
        // The change made through the cursor, by contrast, is written as soon as the cursor leaves
        // the row.
        window.setValue(QStringLiteral("NR"), Value(8));
        window.moveNext();
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER WHERE NR = 8")), QStringLiteral("1"));
    }

    // A row rule sets what follows from a row after each change of one of its cells, by any
    // handle: the cursor, a position, a grid's model. Refused, the change leaves the row as it was,
    // not pending when it was not; the rule sets only the fields it was given.
    void rowRuleFollowsEveryChange_data()
    {
        QTest::addColumn<QString>("how");       // cursor, position, model
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("row");       // NR/SOLD/DENUMIRE after it, "" when refused
        for (const char *how : {"cursor", "position", "model"}) {
            // NR 5 makes SOLD 10; DENUMIRE is untouched.
            QTest::addRow("%s: a number doubled", how) << how << "NR" << 5 << "5/10/Alfa";
            // A change of COD passes through the rule untouched, so NR, SOLD and DENUMIRE stay as
            // read.
            QTest::addRow("%s: another field leaves it", how) << how << "COD" << 7 << "3/10.5/Alfa";
            QTest::addRow("%s: refused by the rule", how) << how << "NR" << -1 << "";
            // NR 99 makes the rule set DENUMIRE, which is not among its fields, so the change is
            // refused.
            QTest::addRow("%s: a field not its own", how) << how << "NR" << 99 << "";
        }
    }
    void rowRuleFollowsEveryChange()
    {
        QFETCH(QString, how);
        QFETCH(QString, field);
        QFETCH(int, value);
        QFETCH(QString, row);
        UpdatableRecordset rs = Module1::getUpdatableRecordset(QStringLiteral("SELECT Pk, COD, DENUMIRE, SOLD, NR FROM KO_TER ORDER BY Pk"));
        // The rule may set only SOLD; setting any other field throws, and the 99 case relies on
        // that.
        rs.setRowRule({QStringLiteral("SOLD")}, [](RowChange &r) {
            if (r.field() != QLatin1String("NR"))
                return;
            const int nr = r.value(QStringLiteral("NR")).toInt();
            if (nr < 0)
                throw TvError(DataError::WriteRefused, QStringLiteral("negativ"));
            r.set(QStringLiteral("SOLD"), Value(nr * 2));
            if (nr == 99)
                r.set(QStringLiteral("DENUMIRE"), Value(QStringLiteral("altul")));
        });
        // Only the field given to the rule is marked as ruled.
        QVERIFY(rs.isRuled(rs.fieldIndex(QStringLiteral("SOLD"))));
        QVERIFY(!rs.isRuled(rs.fieldIndex(QStringLiteral("NR"))));
        RecordsetModel model;
        model.setRecordset(rs);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const int c = rs.fieldIndex(field);
        const auto change = [&] {
            if (how == QLatin1String("cursor"))
                rs.setValue(field, Value(value));
            else if (how == QLatin1String("position"))
                rs.setValueAt(0, c, Value(value));
            else
                model.setData(model.index(0, c), value);
        };
        if (row.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(TvError, change());
            // A refused change leaves the row not pending and its cells as read.
            QVERIFY(!rs.isRowPending(0));
            row = QStringLiteral("3/10.5/Alfa");
        } else {
            change();
            QVERIFY(rs.isRowPending(0));
            if (how == QLatin1String("model")) {
                // The whole row is shown again: the rule may have moved any cell of it.
                QCOMPARE(changed.count(), 1);
                // One signal covers the row up to the last column.
                QCOMPARE(changed.at(0).at(1).value<QModelIndex>().column(), model.columnCount() - 1);
            }
        }
        const auto shown = [&] {
            // Columns 4, 3 and 2 of the statement are NR, SOLD and DENUMIRE.
            return QStringLiteral("%1/%2/%3").arg(rs.valueAt(0, 4).toString(), rs.valueAt(0, 3).toString(), rs.valueAt(0, 2).toString());
        };
        QCOMPARE(shown(), row);
        rs.updatePending();
        // After updatePending the database holds what the row showed; for a refused change that is
        // the row as read.
        QCOMPARE(Module1::GetScalar(QStringLiteral("SELECT NR || '/' || SOLD || '/' || DENUMIRE FROM KO_TER WHERE Pk = 1")), row);
    }

    void propertyExists()
    {
        QObject o;
        o.setObjectName(QStringLiteral("cmdOK"));
        o.setProperty("Pk", 5);
        // Both a declared property (objectName) and a dynamic one (Pk) count.
        QVERIFY(Module1::PropertyExists(QStringLiteral("objectName"), &o));
        QVERIFY(Module1::PropertyExists(QStringLiteral("Pk"), &o));
        QVERIFY(!Module1::PropertyExists(QStringLiteral("Nimic"), &o));
        // A null object has no properties.
        QVERIFY(!Module1::PropertyExists(QStringLiteral("Pk"), nullptr));
    }

    void openAndCloseCallerConnection()
    {
        Connection cn;
        // Opens the caller's own Connection object in place.
        Module1::OpenConnection(cn);
        QVERIFY(cn.isOpen());
        QCOMPARE(cn.scalar(QStringLiteral("SELECT COD FROM KO_TER WHERE Pk = ?"), {Value(2)}), Value("B2"));
        Module1::CloseConnection(cn);
        QVERIFY(!cn.isOpen());
        // Once closed, using the connection throws.
        QVERIFY_THROWS_EXCEPTION(TvError, cn.execute(QStringLiteral("SELECT 1")));
    }
};

QTEST_MAIN(tst_Recordsets)
#include "tst_recordsets.moc"
