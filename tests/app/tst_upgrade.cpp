#include "app/ComparatieVersiune.h"
#include "app/clsCompareBD.h"
#include "data/Connection.h"
#include "data/DeclType.h"
#include "data/Recordset.h"
#include "data/Session.h"
#include "data/Statement.h"
#include "data/TableDefinition.h"
#include "data/TableMetadata.h"
#include "data/TemplateDb.h"
#include "data/TvError.h"
#include "business/cBLLFacturaImport.h"

#include "RecordingPresenter.h"
#include "TestSupport.h"
#include "Workstation.h"

#include <QApplication>
#include <QObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <sqlite3.h>

namespace {

// An older company database: tables, fields, a view, an index and a trigger missing; fields too
// narrow or of another type; a table name in other letter case; objects only the company has.
const char *const kOldDatabase = R"sql(
UPDATE KO_INFO SET VERSIUNE = 100;
DROP VIEW qryTertiLinii;
DROP TABLE "Terti - Asocieri CS";
DROP TABLE CV_TipMarfa;
DROP TRIGGER trg_KO_INFO_un_rand;
DROP INDEX idx_KO_TER_NUME;
DROP INDEX idx_CV_Comanda_Import_Cerere;
DROP INDEX idx_CV_Cerere_Transfer_AnNr;
ALTER TABLE KO_INFO DROP COLUMN PlanC;
DROP TABLE KO_VAL;
CREATE TABLE ko_val (COD TEXT(3) NOT NULL COLLATE NOCASE PRIMARY KEY, TITLU TEXT(10) COLLATE NOCASE);
INSERT INTO ko_val VALUES ('EUR', 'EURO'), ('USD', 'DOLAR SUA');
DROP TABLE KO_VAL2;
CREATE TABLE KO_VAL2 (COD TEXT(3), DATA DATE, CURS TEXT(12), OBS TEXT);
INSERT INTO KO_VAL2 (rowid, COD, DATA, CURS, OBS) VALUES
    (7, 'EUR', '2024-01-02', '4.9712', 'a'), (9, 'USD', '2024-01-02', ' 4.5 ', NULL), (12, 'EUR', '2024-01-03', NULL, 'c');
CREATE VIEW qryCursuri AS SELECT COD, CURS FROM KO_VAL2;
DROP TABLE TM_TARI;
CREATE TABLE TM_TARI (COD_TARA INTEGER PRIMARY KEY AUTOINCREMENT, DEN_TARA TEXT(20) COLLATE NOCASE, DATA DOUBLE);
INSERT INTO TM_TARI VALUES (1, 'ROMANIA', '2024-01-05'), (2, 'GERMANIA', 45000), (3, 'FRANTA', NULL);
UPDATE sqlite_sequence SET seq = 50 WHERE name = 'TM_TARI';
DROP TABLE UTILIZATORI;
CREATE TABLE UTILIZATORI (NUME TEXT(5) PRIMARY KEY, PAROLA TEXT, TIP SMALLINT NOT NULL);
INSERT INTO UTILIZATORI VALUES ('admin', 'x', 0), ('ION', NULL, 2);
DROP TABLE CV_Nota_Calculatie_Articole;
CREATE TABLE CV_Nota_Calculatie_Articole (ID_NotaCalculatie INTEGER NOT NULL, ID_Articol TEXT(20) COLLATE NOCASE, Articol TEXT,
    Cant DOUBLE, Pret CURRENCY, PretTotal CURRENCY, HDDeviza BOOLEAN NOT NULL DEFAULT 0);
INSERT INTO CV_Nota_Calculatie_Articole (rowid, ID_NotaCalculatie, ID_Articol) VALUES (4, 15, 'S300'), (9, 15, 'S309');
CREATE TABLE EXTRA_T (A TEXT);
INSERT INTO EXTRA_T VALUES ('pastrat');
)sql";

const QString kCompletion = QStringLiteral("Actualizarea bazei de date s-a incheiat !");

QString questionText(const QString &file)
{
    return QStringLiteral("Structura bazei de date ") + file
           + QStringLiteral(" trebuie actualizata !\r\n Doriti sa efectuati actualizarea acum ?");
}

// Answers the login's question with "Da"; the upgrade ends with its completion message alone.
void upgradeWithoutReports(RecordingPresenter &presenter, bool force)
{
    presenter.answers = {vbYes};
    basParamSoc::ComparatieVersiune(force);
    QCOMPARE(presenter.shown.size(), 2);
    QCOMPARE(presenter.shown[1].prompt, kCompletion);
}

int gFolderCounter = 0;

QString newFolder()
{
    const QString path = TestSupport::tempDir() + QStringLiteral("/f%1").arg(++gFolderCounter);
    QDir().mkpath(path);
    return path;
}

// The template and a company database "Zelmar01.mdb" changed by the script, in a new folder; the
// session points at it.
QString makeCompany(const QString &script, const QString &templateName = TemplateDb::fileName())
{
    const QString folder = newFolder();
    TemplateDb::create(folder + u'/' + templateName);
    const QString company = folder + QStringLiteral("/Zelmar01.mdb");
    TemplateDb::create(company);
    if (!script.isEmpty())
        Connection::open(company).executeScript(script);
    Connection::closeAll();
    gCaleBazaDate = folder + u'/';
    gNumeBD = QStringLiteral("Zelmar01.mdb");
    gConnectionString = Connection::makeConnectionString(company);
    return company;
}

QByteArray fileBytes(const QString &path)
{
    Connection::closeAll();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Connection db()
{
    return Connection::open(gCaleBazaDate + gNumeBD);
}

// A table as text: its definition, indexes and triggers, and every row with its storage class.
QString dumpTable(const Connection &c, const QString &table)
{
    QStringList parts;
    const Recordset objects = c.query(QStringLiteral("SELECT type, name, ifnull(sql, name) FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE "
                                                     "AND type IN ('table', 'index', 'trigger') ORDER BY type, name"),
                                      {table});
    for (Recordset r = objects; !r.eof(); r.moveNext())
        parts.append(r.value(0).toString() + u' ' + r.value(1).toString() + u' ' + r.value(2).toString());
    QStringList columns;
    for (Recordset r = c.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}); !r.eof(); r.moveNext())
        columns.append(QStringLiteral("quote(%1)").arg(SqlIdent::quote(r.value(0).toString())));
    Statement st(c, QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(columns.join(u','), SqlIdent::quote(table)));
    while (st.step()) {
        QStringList row;
        for (int i = 0; i < st.columnCount(); ++i)
            row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.handle(), i))));
        parts.append(row.join(u'|'));
    }
    return parts.join(u'\n');
}

QString dumpDatabase(const Connection &c)
{
    QStringList parts;
    for (Recordset r = c.query(QStringLiteral("SELECT type, name, ifnull(sql, name) FROM sqlite_master ORDER BY type, name")); !r.eof(); r.moveNext())
        parts.append(r.value(2).toString());
    for (Recordset r = c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")); !r.eof(); r.moveNext())
        parts.append(dumpTable(c, r.value(0).toString()));
    return parts.join(u'\n');
}

QString integrity(const Connection &c)
{
    return c.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
}

int versiune(const Connection &c)
{
    return c.scalar(QStringLiteral("SELECT VERSIUNE FROM KO_INFO")).toInt();
}

// Every table and field of the template is in the company database, of the same type, at least
// as wide, required alike.
void verifyMatchesTemplate(const DatabaseSchema &company, const DatabaseSchema &reference)
{
    for (const TableInfo &rt : reference.tables) {
        const TableInfo *ct = company.table(rt.name);
        QVERIFY2(ct, qPrintable(rt.name));
        for (const ColumnInfo &rc : rt.columns) {
            const ColumnInfo *cc = ct->column(rc.name);
            QVERIFY2(cc, qPrintable(rt.name + u'.' + rc.name));
            QVERIFY2(cc->adoType == rc.adoType && cc->size >= rc.size && cc->notNull == rc.notNull,
                     qPrintable(rt.name + u'.' + rc.name + u' ' + cc->declaredType));
        }
    }
    for (const ViewInfo &v : reference.views)
        QVERIFY2(company.view(v.name), qPrintable(v.name));
}

// An invoice in EUR at 4.9753 with a line of each kind an older program left (see
// olderLinesAndNotesGetWhatTheirFiguresSay), written with the columns every structure had, and
// three notes in EUR; the first and the last note on the invoice.
void olderInvoiceAndNotes(const Connection &c)
{
    c.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME, TIP) VALUES (10, 'Client SA', 'C')"));
    c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DenArt, CotaTVA) VALUES ('A1', 'Expertiza', 19), "
                             "('A2', 'Fotocopii', 19), ('A4', 'Taxe', 19), ('A5', 'Forfetar', 19)"));
    c.execute(QStringLiteral("INSERT INTO CV_TARIF (ID_Tarif, Observatii, IsPublic) VALUES (1, 'T', 1), (2, 'T2', 1)"));
    c.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, InValuta) "
                             "VALUES ('A2', 'Fotocopii', 1, 2, 10, 50, 1), ('A4', 'Taxe', 1, 1.2345, 0, 0, 1), "
                             "('A1', 'Expertiza', 1, 2, 0, 0, 0), ('A5', 'Forfetar', 1, 0, 1, 50, 1)"));
    // The assistance (fixed item 6): 60 lei in tariff 1, 12 EUR in tariff 2.
    c.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole_Fixe (ID_ArticolFix, Denumire, ID_Tarif, Tarif, CantMax, "
                             "PretStandard, InValuta) VALUES (6, 'Asistenta', 1, 60, 0, 0, 0), (6, 'Asistenta', 2, 12, 0, 0, 1)"));
    c.execute(QStringLiteral("INSERT INTO CV_Factura_Import (ID_FacturaImport, Nr, Data, DataScadenta, ID_Client, ID_Deviza, Curs, "
                             "ID_Tarif, CotaTVA, IsImport) VALUES (1, 'F1', '2026-03-10', '2026-04-10', 10, 'EUR', 4.9753, 1, 0, 0)"));
    c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Cant, PretValutaFT, PretFT, "
                             "PretTFT, TVA, Modificabil) VALUES (1, 'A2', 12, 2, 9.9506, 268.67, 0, 1), "
                             "(1, 'A4', 1000, 1.2345, 6.142, 6142.01, 0, 1), (1, 'A5', 1, 0, 0, 248.77, 0, 1), "
                             "(1, 'A1', 3, NULL, 2, 6, 0, 1), (1, 'A2', 12, 2, 9.95, 119.4, 0, 1), "
                             "(1, 'A2', 12, 2, 25, 300, 0, 1), (1, 'A2', 12, 2, 9.95, 150, 0, 1), "
                             "(1, 'A1', 3, NULL, 7, 21, 0, 1), (1, 'A1', 3, NULL, 7, 25, 0, 1), "
                             "(1, 'A1', 1, NULL, 0.125, 0.12, 0, 1), (1, 'A2', 12, 2, 9.9506, 268.67, 0, 0)"));
    // Notes in EUR of tariffs 1, 2 and 9 (gone); the first and the last on the invoice.
    c.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie (ID_NotaCalculatie, Nr, Data, ID_Beneficiar, ID_Tarif, ID_Deviza, "
                             "Asistenta) VALUES (1, '1', '2026-03-05', 10, 1, 'EUR', 60), (2, '2', '2026-03-05', 10, 2, 'EUR', 12), "
                             "(3, '3', '2026-03-05', 10, 9, 'EUR', 7)"));
    c.execute(QStringLiteral("INSERT INTO CV_Factura_Note_Calculatie (ID_Factura, ID_NotaCalculatie) VALUES (1, 1), (1, 3)"));
}

}

// The version check at login and the structure upgrade against the template.
class tst_upgrade : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init()
    {
        Session::reset();
        gDenumireSocietateNoua = QStringLiteral("00");
    }
    void cleanup()
    {
        clsCompareBD::setStepHook({});
        Connection::closeAll();
    }

    void question_data();
    void question();
    void upgradeBringsOldDatabaseToTemplate();
    void valueThatDoesNotConvert_data();
    void valueThatDoesNotConvert();
    void failingTableIsRolledBackAndNotStamped();
    void largerFieldsAreLeftAlone();
    void requiredChangesWithoutNarrowing();
    void missingTemplateIsReported();
    void unreadableVersionIsReported_data();
    void unreadableVersionIsReported();
    void tableDefinitionKeepsConstraints();
    void interruptedUpgrade_data();
    void interruptedUpgrade();
    void repairsWhatOlderProgramsLeft_data();
    void repairsWhatOlderProgramsLeft();
    void olderLinesAndNotesGetWhatTheirFiguresSay_data();
    void olderLinesAndNotesGetWhatTheirFiguresSay();
    void indexesAndTriggersDefinedOtherwiseTakeTheTemplates();
};

void tst_upgrade::question_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("asked");
    QTest::newRow("same version") << QString() << false << false;
    QTest::newRow("older version") << QStringLiteral("UPDATE KO_INFO SET VERSIUNE = 122") << false << true;
    QTest::newRow("newer version") << QStringLiteral("UPDATE KO_INFO SET VERSIUNE = 130") << false << true;
    QTest::newRow("no version") << QStringLiteral("UPDATE KO_INFO SET VERSIUNE = NULL") << false << true;
    QTest::newRow("forced at same version") << QString() << true << true;
    QTest::newRow("old database, answered No") << QString::fromUtf8(kOldDatabase) << false << true;
}

// The question names the file; No leaves the file byte for byte as it was.
void tst_upgrade::question()
{
    QFETCH(QString, script);
    QFETCH(bool, force);
    QFETCH(bool, asked);
    const QString path = makeCompany(script);
    const QByteArray before = fileBytes(path);

    RecordingPresenter presenter;
    presenter.answers = {vbNo};
    basParamSoc::ComparatieVersiune(force);

    if (!asked) {
        QVERIFY(presenter.shown.isEmpty());
    } else {
        QCOMPARE(presenter.shown.size(), 1);
        const MessageRequest &r = presenter.shown.first();
        QCOMPARE(r.prompt, questionText(QStringLiteral("Zelmar01.mdb")));
        QCOMPARE(r.buttons, 36);
        QCOMPARE(r.title, QStringLiteral("Actualizare baza de date"));
        QVERIFY(r.extended);
    }
    QCOMPARE(fileBytes(path), before);
}

void tst_upgrade::upgradeBringsOldDatabaseToTemplate()
{
    makeCompany(QString::fromUtf8(kOldDatabase));
    RecordingPresenter presenter;
    presenter.answers = {vbYes};
    basParamSoc::ComparatieVersiune(false);

    QCOMPARE(presenter.shown.size(), 2);
    QCOMPARE(presenter.shown[0].prompt, questionText(QStringLiteral("Zelmar01.mdb")));
    QCOMPARE(presenter.shown[1].prompt, kCompletion);
    QCOMPARE(presenter.shown[1].buttons, int(vbInformation));
    QCOMPARE(presenter.shown[1].title, Messages::productName());
    QVERIFY(presenter.shown[1].extended);

    const Connection c = db();
    QCOMPARE(integrity(c), QStringLiteral("ok"));
    QCOMPARE(versiune(c), 127);
    const DatabaseSchema schema = TableMetadata::read(c.handle());
    const DatabaseSchema reference = TableMetadata::read(gCaleBazaDate + TemplateDb::fileName());
    verifyMatchesTemplate(schema, reference);
    if (QTest::currentTestFailed())
        return;

    // Missing tables come with their keys, indexes and triggers.
    QCOMPARE(schema.table("CV_TipMarfa")->primaryKey(), QStringList{"ID_TipMarfa"});
    QVERIFY(schema.table("CV_TipMarfa")->column("ID_TipMarfa")->autoIncrement);
    QVERIFY(schema.table("Terti - Asocieri CS")->index("idx_TertiAsocieriCS_Sucursala"));
    QVERIFY(schema.trigger("trg_KO_INFO_un_rand"));
    QVERIFY(schema.table("KO_TER")->index("idx_KO_TER_NUME"));
    QVERIFY(schema.table("KO_VAL2")->index("idx_KO_VAL2_COD_DATA"));
    // One import order per transfer-request line, orders typed by hand (no line) left free.
    QVERIFY(schema.table("CV_Comanda_Import")->index("idx_CV_Comanda_Import_Cerere"));
    c.execute("INSERT INTO CV_Comanda_Import (ID_CerereTransfer, DataIntrare, DataValidare) VALUES (NULL, '2026-01-01', '2026-01-01'), "
              "(NULL, '2026-01-01', '2026-01-01'), (5, '2026-01-01', '2026-01-01')");
    QVERIFY_THROWS_EXCEPTION(TvError, c.execute("INSERT INTO CV_Comanda_Import (ID_CerereTransfer, DataIntrare, DataValidare) "
                                                "VALUES (5, '2026-01-01', '2026-01-01')"));
    QVERIFY(schema.view("qryTertiLinii"));
    QCOMPARE(c.scalar("SELECT count(*) FROM qryTertiLinii").toInt(), 0);
    // The index the next request number is found through, an expression index with a condition.
    QVERIFY(schema.table("CV_Cerere_Transfer")->index("idx_CV_Cerere_Transfer_AnNr"));

    // A missing field, added to the row already there with its default.
    QCOMPARE(c.scalar("SELECT PlanC FROM KO_INFO").toInt(), 0);
    QCOMPARE(c.scalar("SELECT DENUMIRE FROM KO_INFO").toString(), QStringLiteral("SOCIETATE"));

    // The company's spelling stays; no second table.
    QCOMPARE(c.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'KO_VAL' COLLATE NOCASE").toInt(), 1);
    QCOMPARE(schema.table("KO_VAL")->name, QStringLiteral("ko_val"));
    QCOMPARE(schema.table("KO_VAL")->column("TITLU")->size, 30);
    QCOMPARE(schema.table("KO_VAL")->primaryKey(), QStringList{"COD"});
    QCOMPARE(c.scalar("SELECT group_concat(COD || '=' || TITLU, ';') FROM ko_val").toString(), QStringLiteral("EUR=EURO;USD=DOLAR SUA"));

    // A type change keeps every row, its rowid, the company's column order and its own field.
    QCOMPARE(schema.table("KO_VAL2")->columnNames(), (QStringList{"COD", "DATA", "CURS", "OBS"}));
    QCOMPARE(c.scalar("SELECT group_concat(rowid || ':' || typeof(CURS) || ':' || ifnull(CURS, '-') || ':' || ifnull(OBS, '-'), ';') FROM KO_VAL2").toString(),
             QStringLiteral("7:real:4.9712:a;9:real:4.5:-;12:null:-:c"));
    QCOMPARE(c.scalar("SELECT count(*) FROM qryCursuri").toInt(), 3);

    // Numbers in a field that becomes a date become that date; the AUTOINCREMENT counter stays.
    QCOMPARE(schema.table("TM_TARI")->column("DATA")->adoType, int(AdoType::Date));
    QCOMPARE(schema.table("TM_TARI")->column("DEN_TARA")->size, 30);
    QCOMPARE(c.scalar("SELECT group_concat(COD_TARA || ':' || ifnull(DATA, '-'), ';') FROM TM_TARI").toString(),
             QStringLiteral("1:2024-01-05;2:2023-03-15;3:-"));
    QCOMPARE(c.scalar("SELECT seq FROM sqlite_sequence WHERE name = 'TM_TARI'").toInt(), 50);

    // A key field whose type changed keeps its key.
    QCOMPARE(schema.table("UTILIZATORI")->primaryKey(), QStringList{"NUME"});
    QCOMPARE(schema.table("UTILIZATORI")->column("NUME")->size, 10);
    QCOMPARE(c.scalar("SELECT count(*) FROM UTILIZATORI").toInt(), 2);
    QVERIFY_THROWS_EXCEPTION(TvError, c.execute("INSERT INTO UTILIZATORI (NUME, TIP) VALUES ('ion', 1)"));

    // Rows keyed by their hidden rowid gain a key of their own: each keeps its number, and the
    // largest one, deleted, is never handed out again.
    QCOMPARE(schema.table("CV_Nota_Calculatie_Articole")->primaryKey(), QStringList{"ID_Rand"});
    QVERIFY(schema.table("CV_Nota_Calculatie_Articole")->column("ID_Rand")->autoIncrement);
    QCOMPARE(c.scalar("SELECT group_concat(ID_Rand || ':' || rowid || ':' || ID_Articol, ';') FROM CV_Nota_Calculatie_Articole").toString(),
             QStringLiteral("4:4:S300;9:9:S309"));
    c.execute("DELETE FROM CV_Nota_Calculatie_Articole WHERE ID_Rand = 9");
    c.execute("INSERT INTO CV_Nota_Calculatie_Articole (ID_NotaCalculatie, ID_Articol) VALUES (14, 'S309')");
    QCOMPARE(c.lastInsertRowId(), 10);

    // What only the company has stays.
    QCOMPARE(c.scalar("SELECT A FROM EXTRA_T").toString(), QStringLiteral("pastrat"));
    QVERIFY(c.scalar("SELECT count(*) FROM pragma_foreign_key_check").toInt() == 0);
    QCOMPARE(c.scalar("PRAGMA foreign_keys").toInt(), 1);

    // A second pass finds nothing more to do.
    const QString dump = dumpDatabase(c);
    presenter.clear();
    clsCompareBD().ComparaBazeDate();
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(dumpDatabase(db()), dump);
}

void tst_upgrade::valueThatDoesNotConvert_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");

    const QString val2 = QStringLiteral(
        "DROP TABLE KO_VAL2; CREATE TABLE KO_VAL2 (COD TEXT(2), DATA DATE, CURS TEXT(12));"
        "INSERT INTO KO_VAL2 VALUES ('EU', '2024-01-02', '%1'), ('US', '2024-01-02', '4.5');");
    const QString tail = QStringLiteral(" in procedura ModifyField din Class Module clsCompareBD Linia: 5");
    QTest::newRow("text into a number") << val2.arg("abc") << "KO_VAL2" << "CURS"
                                        << "Eroare 13 - Valoarea \"abc\" din campul CURS al tabelei KO_VAL2 nu poate fi convertita la tipul DOUBLE" + tail;
    QTest::newRow("locale number") << val2.arg("12,5") << "KO_VAL2" << "CURS"
                                   << "Eroare 13 - Valoarea \"12,5\" din campul CURS al tabelei KO_VAL2 nu poate fi convertita la tipul DOUBLE" + tail;
    QTest::newRow("thousands separator") << val2.arg("1,250") << "KO_VAL2" << "CURS"
                                         << "Eroare 13 - Valoarea \"1,250\" din campul CURS al tabelei KO_VAL2 nu poate fi convertita la tipul DOUBLE" + tail;
    QTest::newRow("infinity") << val2.arg("inf") << "KO_VAL2" << "CURS"
                              << "Eroare 13 - Valoarea \"inf\" din campul CURS al tabelei KO_VAL2 nu poate fi convertita la tipul DOUBLE" + tail;
    QTest::newRow("too large for the type")
        << QStringLiteral("DROP TABLE UTILIZATORI; CREATE TABLE UTILIZATORI (NUME TEXT(8) NOT NULL COLLATE NOCASE PRIMARY KEY, PAROLA TEXT, TIP INTEGER NOT NULL);"
                          "INSERT INTO UTILIZATORI VALUES ('admin', 'x', 70000);")
        << "UTILIZATORI" << "TIP"
        << "Eroare 13 - Valoarea \"70000\" din campul TIP al tabelei UTILIZATORI nu poate fi convertita la tipul SMALLINT" + tail;
    QTest::newRow("not a date")
        << QStringLiteral("DROP TABLE TM_TARI; CREATE TABLE TM_TARI (COD_TARA INTEGER PRIMARY KEY AUTOINCREMENT, DEN_TARA TEXT(20), DATA TEXT(10));"
                          "INSERT INTO TM_TARI VALUES (1, 'ROMANIA', '2024-01-05'), (2, 'GERMANIA', 'ieri');")
        << "TM_TARI" << "DATA"
        << "Eroare 13 - Valoarea \"ieri\" din campul DATA al tabelei TM_TARI nu poate fi convertita la tipul DATE" + tail;
    QTest::newRow("empty value into a required field")
        << QStringLiteral("DROP TABLE UTILIZATORI; CREATE TABLE UTILIZATORI (NUME TEXT(8) NOT NULL COLLATE NOCASE PRIMARY KEY, PAROLA TEXT, TIP SMALLINT);"
                          "INSERT INTO UTILIZATORI VALUES ('admin', 'x', 0), ('ion', 'y', NULL);")
        << "UTILIZATORI" << "TIP"
        << "Eroare 94 - Valoare lipsa (Null) in campul TIP al tabelei UTILIZATORI, care devine obligatoriu" + tail;
    QTest::newRow("required field missing from rows already there")
        << QStringLiteral("ALTER TABLE UTILIZATORI DROP COLUMN TIP;")
        << "UTILIZATORI" << "TIP"
        << "Eroare 94 - Campul obligatoriu TIP nu poate fi adaugat la tabela UTILIZATORI, care are deja inregistrari"
           " in procedura CreateMissingField din Class Module clsCompareBD Linia: 3";
    QTest::newRow("values that break a missing unique index")
        << QStringLiteral("DROP INDEX idx_TM_STATIUNI_den_loc; INSERT INTO TM_STATIUNI (den_loc) VALUES ('ARAD'), ('arad');")
        << "TM_STATIUNI" << "den_loc"
        << "Eroare 19 - UNIQUE constraint failed: TM_STATIUNI.den_loc in procedura CreateIndex din Class Module clsCompareBD Linia: 1";
    QTest::newRow("values that break an index an older program made not unique")
        << QStringLiteral("DROP INDEX idx_TM_STATIUNI_den_loc; CREATE INDEX idx_TM_STATIUNI_den_loc ON TM_STATIUNI (den_loc);"
                          "INSERT INTO TM_STATIUNI (den_loc) VALUES ('ARAD'), ('arad');")
        << "TM_STATIUNI" << "den_loc"
        << "Eroare 19 - UNIQUE constraint failed: TM_STATIUNI.den_loc in procedura CreateIndex din Class Module clsCompareBD Linia: 1";
}

// The field stays as it was (type and values), the other fields of its table and the rest of the
// upgrade are done, the version is stamped.
void tst_upgrade::valueThatDoesNotConvert()
{
    QFETCH(QString, script);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, message);
    makeCompany(script + QStringLiteral("; UPDATE KO_INFO SET VERSIUNE = 100; DROP TABLE CV_TipMarfa;"));
    QString declaredBefore;
    QString valuesBefore;
    bool existedBefore = false;
    {
        const Connection c = db();
        const DatabaseSchema schema = TableMetadata::read(c.handle());
        if (const ColumnInfo *column = schema.table(table)->column(field)) {
            existedBefore = true;
            declaredBefore = column->declaredType;
            valuesBefore = c.scalar(QStringLiteral("SELECT group_concat(quote(%1), ';') FROM %2").arg(field, table)).toString();
        }
    }

    RecordingPresenter presenter;
    presenter.answers = {vbYes};
    basParamSoc::ComparatieVersiune(false);

    QCOMPARE(presenter.shown.size(), 3);
    QCOMPARE(presenter.shown[1].prompt, message);
    QCOMPARE(presenter.shown[1].buttons, 0);
    QVERIFY(presenter.shown[1].extended);
    QCOMPARE(presenter.shown[2].prompt, kCompletion);

    const Connection c = db();
    QCOMPARE(integrity(c), QStringLiteral("ok"));
    const DatabaseSchema schema = TableMetadata::read(c.handle());
    const TableInfo *t = schema.table(table);
    QCOMPARE(t->column(field) != nullptr, existedBefore);
    if (existedBefore) {
        QCOMPARE(t->column(field)->declaredType, declaredBefore);
        QCOMPARE(c.scalar(QStringLiteral("SELECT group_concat(quote(%1), ';') FROM %2").arg(field, table)).toString(), valuesBefore);
    }
    const DatabaseSchema referenceSchema = TableMetadata::read(gCaleBazaDate + TemplateDb::fileName());
    const TableInfo *reference = referenceSchema.table(table);
    for (const ColumnInfo &rc : reference->columns) {
        if (rc.name == field)
            continue;
        QCOMPARE(t->column(rc.name)->adoType, rc.adoType);
        QVERIFY(t->column(rc.name)->size >= rc.size);
    }
    QVERIFY(schema.table("CV_TipMarfa"));
    QCOMPARE(versiune(c), 127);
}

// A table whose rebuild fails (a value the template's rule refuses) is left whole as it was;
// the other tables are upgraded; the error is shown and the version is not stamped.
void tst_upgrade::failingTableIsRolledBackAndNotStamped()
{
    makeCompany(QStringLiteral(
        "UPDATE KO_INFO SET VERSIUNE = 100; DROP TABLE CV_TipMarfa; DROP TABLE KO_INCHIDERI;"
        "CREATE TABLE KO_INCHIDERI (An INTEGER NOT NULL, ID_Luna TEXT NOT NULL, PRIMARY KEY (An, ID_Luna));"
        "INSERT INTO KO_INCHIDERI VALUES (2024, '1'), (2024, '13');"
        "ALTER TABLE UTILIZATORI ADD COLUMN EXTRA TEXT;"));
    const QString before = dumpTable(db(), QStringLiteral("KO_INCHIDERI"));

    RecordingPresenter presenter;
    presenter.answers = {vbYes};
    basParamSoc::ComparatieVersiune(false);

    QCOMPARE(presenter.shown.size(), 2);
    const MessageRequest &r = presenter.shown[1];
    QVERIFY(!r.extended);
    QCOMPARE(r.buttons, int(vbCritical));
    QCOMPARE(r.title, QStringLiteral("ActualizareBD"));
    QVERIFY2(r.prompt.startsWith(QStringLiteral("19 - CHECK constraint failed")), qPrintable(r.prompt));
    QVERIFY2(r.prompt.endsWith(QStringLiteral("(KO_INCHIDERI) : Eroare in actualizarea bazei de date !")), qPrintable(r.prompt));

    const Connection c = db();
    QCOMPARE(integrity(c), QStringLiteral("ok"));
    QCOMPARE(dumpTable(c, QStringLiteral("KO_INCHIDERI")), before);
    QVERIFY(TableMetadata::read(c.handle()).table("CV_TipMarfa"));
    QCOMPARE(versiune(c), 100);
}

// A company field wider than the template's keeps its size: nothing is rebuilt. The template is
// found whatever the case of its file name.
void tst_upgrade::largerFieldsAreLeftAlone()
{
    makeCompany(QStringLiteral(
                    "UPDATE KO_INFO SET VERSIUNE = 100; DROP TABLE KO_VAL;"
                    "CREATE TABLE KO_VAL (COD TEXT(3) NOT NULL COLLATE NOCASE PRIMARY KEY, TITLU TEXT(50) COLLATE NOCASE);"
                    "INSERT INTO KO_VAL VALUES ('EUR', 'O DENUMIRE MAI LUNGA DE TREIZECI DE LITERE');"),
                QStringLiteral("ZELMAR.MDB"));
    QString before;
    {
        const Connection c = db();
        before = dumpDatabase(c);
        c.execute("UPDATE KO_INFO SET VERSIUNE = 127");
    }

    RecordingPresenter presenter;
    upgradeWithoutReports(presenter, true);
    if (QTest::currentTestFailed())
        return;
    const Connection c = db();
    c.execute("UPDATE KO_INFO SET VERSIUNE = 100");
    QCOMPARE(dumpDatabase(c), before);
}

// Only "required" differs from the template's narrower field: the field becomes required and
// keeps its size, so no value is cut or refused.
void tst_upgrade::requiredChangesWithoutNarrowing()
{
    makeCompany(QStringLiteral(
        "UPDATE KO_INFO SET VERSIUNE = 100; DROP TABLE KO_VAL;"
        "CREATE TABLE KO_VAL (COD TEXT(10) COLLATE NOCASE PRIMARY KEY, TITLU TEXT(30) COLLATE NOCASE);"
        "INSERT INTO KO_VAL VALUES ('EUR', 'Euro'), ('USD12345', 'Dolar');"));

    RecordingPresenter presenter;
    upgradeWithoutReports(presenter, true);
    if (QTest::currentTestFailed())
        return;
    const Connection c = db();
    const DatabaseSchema schema = TableMetadata::read(c.handle());
    const ColumnInfo *cod = schema.table("KO_VAL")->column("COD");
    QCOMPARE(cod->size, 10);
    QVERIFY(cod->notNull);
    QCOMPARE(c.scalar("SELECT group_concat(COD, ',') FROM (SELECT COD FROM KO_VAL ORDER BY COD)").toString(),
             QStringLiteral("EUR,USD12345"));
    QCOMPARE(integrity(c), QStringLiteral("ok"));
}

void tst_upgrade::missingTemplateIsReported()
{
    const QString company = makeCompany(QStringLiteral("UPDATE KO_INFO SET VERSIUNE = 100"));
    QVERIFY(QFile::remove(gCaleBazaDate + TemplateDb::fileName()));
    const QByteArray before = fileBytes(company);

    RecordingPresenter presenter;
    presenter.answers = {vbYes};
    basParamSoc::ComparatieVersiune(false);
    QCOMPARE(presenter.shown.size(), 2);
    const MessageRequest &r = presenter.shown[1];
    QVERIFY2(r.prompt.startsWith(QStringLiteral("14 - ")), qPrintable(r.prompt));
    QVERIFY(r.prompt.endsWith(QStringLiteral(" : Eroare in actualizarea bazei de date !")));
    QCOMPARE(r.buttons, int(vbCritical));
    QCOMPARE(r.title, QStringLiteral("ActualizareBD"));
    QCOMPARE(fileBytes(company), before);
}

void tst_upgrade::unreadableVersionIsReported_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("start");
    QTest::newRow("no KO_INFO table") << QStringLiteral("DROP TABLE KO_INFO") << QStringLiteral("91 - ");
    QTest::newRow("no KO_INFO row") << QStringLiteral("DROP TRIGGER trg_KO_INFO_fara_stergere; DELETE FROM KO_INFO")
                                    << QStringLiteral("3021 - ");
}

// No question; the check's own message after whatever the query reported.
void tst_upgrade::unreadableVersionIsReported()
{
    QFETCH(QString, script);
    QFETCH(QString, start);
    makeCompany(script);
    RecordingPresenter presenter;
    presenter.defaultAnswer = vbYes;
    basParamSoc::ComparatieVersiune(true);
    QVERIFY(!presenter.shown.isEmpty());
    const MessageRequest &r = presenter.shown.last();
    QVERIFY2(r.prompt.startsWith(start), qPrintable(r.prompt));
    QVERIFY(r.prompt.endsWith(QStringLiteral(" : ComparatieVersiune")));
    QCOMPARE(r.buttons, int(vbCritical));
    QCOMPARE(r.title, QStringLiteral("Verificat Versiune"));
    QVERIFY(!r.extended);
    for (const MessageRequest &m : presenter.shown)
        QVERIFY(!m.prompt.startsWith(QStringLiteral("Structura bazei de date")));
}

// The parser keeps what a rebuild must not lose: quoted names, checks, defaults, keys.
void tst_upgrade::tableDefinitionKeepsConstraints()
{
    const TableDefinition d = TableDefinition::parse(QStringLiteral(
        "CREATE TABLE \"Terti - Asocieri CS\" (\n  \"Cod, \"\"x\"\"\" TEXT(3) DEFAULT 'a,b' -- note, here\n,"
        "  ID INTEGER PRIMARY KEY AUTOINCREMENT, Nr TEXT(10) NOT NULL CHECK (Nr IS NULL OR length(Nr) <= 10),"
        "  [Data] DATE, CONSTRAINT u UNIQUE (Nr, [Data])) WITHOUT ROWID"));
    QCOMPARE(d.columns.size(), 4);
    QCOMPARE(d.columns[0].name, QStringLiteral("Cod, \"x\""));
    QCOMPARE(d.columns[0].typeText, QStringLiteral("TEXT(3)"));
    QVERIFY(d.columns[0].hasNonNullDefault());
    QVERIFY(d.columns[1].inlinePrimaryKey);
    QCOMPARE(d.columns[1].primaryKeyClause(), QStringLiteral("PRIMARY KEY AUTOINCREMENT"));
    QCOMPARE(d.columns[1].withoutPrimaryKey(), QStringLiteral("ID INTEGER"));
    QVERIFY(d.columns[2].isNotNull());
    QCOMPARE(d.columns[2].renamed("NR"), QStringLiteral("\"NR\" TEXT(10) NOT NULL CHECK (Nr IS NULL OR length(Nr) <= 10)"));
    QCOMPARE(d.columns[3].name, QStringLiteral("Data"));
    QCOMPARE(d.constraints, QStringList{"CONSTRAINT u UNIQUE (Nr, [Data])"});
    QVERIFY(d.withoutRowid());
    QVERIFY(!d.hasTablePrimaryKey());

    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &raw), SQLITE_OK);
    TableDefinition rowidTable = d;
    rowidTable.options.clear();
    const QByteArray sql = rowidTable.toSql(QStringLiteral("x \"y\"")).toUtf8();
    char *err = nullptr;
    const int rc = sqlite3_exec(raw, sql.constData(), nullptr, nullptr, &err);
    const QString error = QString::fromUtf8(err ? err : "");
    sqlite3_free(err);
    sqlite3_close(raw);
    QVERIFY2(rc == SQLITE_OK, qPrintable(error));

    QVERIFY_THROWS_EXCEPTION(TvError, TableDefinition::parse(QStringLiteral("CREATE VIEW v AS SELECT 1")));
}

void tst_upgrade::interruptedUpgrade_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("step");
    QTest::newRow("during the rebuild of KO_VAL2") << "KO_VAL2" << "copied";
    QTest::newRow("after KO_VAL2 is committed") << "KO_VAL2" << "committed";
    QTest::newRow("during the rebuild of UTILIZATORI") << "UTILIZATORI" << "copied";
}

// The upgrade is killed at a chosen step: the database opens, is sound, and every table is either
// as before or as a whole upgrade leaves it.
void tst_upgrade::interruptedUpgrade()
{
    QFETCH(QString, table);
    QFETCH(QString, step);

    makeCompany(QString::fromUtf8(kOldDatabase));
    const Connection finished = db();
    QStringList names;
    QHash<QString, QString> before;
    for (Recordset r = finished.query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"); !r.eof(); r.moveNext()) {
        names.append(r.value(0).toString());
        before.insert(names.last().toLower(), dumpTable(finished, names.last()));
    }
    {
        RecordingPresenter presenter;
        clsCompareBD().ComparaBazeDate();
        QVERIFY(presenter.shown.isEmpty());
    }
    QHash<QString, QString> after;
    const DatabaseSchema upgraded = TableMetadata::read(finished.handle());
    for (const TableInfo &t : upgraded.tables)
        after.insert(t.name.toLower(), dumpTable(finished, t.name));
    Connection::closeAll();

    const QString company = makeCompany(QString::fromUtf8(kOldDatabase));
    QProcess victim;
    victim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    victim.start(QCoreApplication::applicationFilePath(), {"--victim", gCaleBazaDate, table, step});
    QVERIFY(victim.waitForFinished(120000));
    QCOMPARE(victim.exitStatus(), QProcess::CrashExit);

    const Connection c = Connection::open(company);
    QCOMPARE(integrity(c), QStringLiteral("ok"));
    QCOMPARE(c.scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE 'tv_actualizare%'").toInt(), 0);
    const DatabaseSchema schema = TableMetadata::read(c.handle());
    int upgradedTables = 0;
    for (const TableInfo &t : schema.tables) {
        const QString now = dumpTable(c, t.name);
        const QString key = t.name.toLower();
        const bool asBefore = before.contains(key) && now == before.value(key);
        const bool asAfter = now == after.value(key);
        QVERIFY2(asBefore || asAfter, qPrintable(t.name));
        if (asAfter && !asBefore)
            ++upgradedTables;
    }
    QVERIFY(upgradedTables > 0);
    const bool victimUpgraded = dumpTable(c, table) == after.value(table.toLower());
    QCOMPARE(victimUpgraded, step == QLatin1String("committed"));
    QCOMPARE(versiune(c), 100);
}

// A child run of the upgrade that kills itself at the chosen step of the chosen table.
static int victimMain(char **argv)
{
    gCaleBazaDate = QString::fromLocal8Bit(argv[2]);
    gNumeBD = QStringLiteral("Zelmar01.mdb");
    gConnectionString = Connection::makeConnectionString(gCaleBazaDate + gNumeBD);
    const QString table = QString::fromLocal8Bit(argv[3]);
    const QString step = QString::fromLocal8Bit(argv[4]);
    clsCompareBD::setStepHook([&](const QString &s, const QString &t) {
        if (s == step && t.compare(table, Qt::CaseInsensitive) == 0)
            std::raise(SIGKILL);
    });
    basParamSoc::ActualizareBD();
    return 0;
}

void tst_upgrade::repairsWhatOlderProgramsLeft_data()
{
    QTest::addColumn<QString>("script");
    // Invoices without a due date, from when the field could be left empty.
    const QString dueDates = QStringLiteral(
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET sql = replace(sql, 'DataScadenta DATE NOT NULL', 'DataScadenta DATE') "
        "WHERE name = 'CV_Factura_Import';"
        "PRAGMA writable_schema = OFF;");
    QTest::newRow("invoices without a due date") << dueDates;
    QTest::newRow("fixed items emptied") << QStringLiteral("DELETE FROM CV_Articole_Fixe;");
    QTest::newRow("fixed items missing") << QStringLiteral("DROP TABLE CV_Articole_Fixe;");
    QTest::newRow("both") << dueDates + QStringLiteral("DELETE FROM CV_Articole_Fixe;");
    // Filled by the print families and the parameters windows at their opening, once.
    QTest::newRow("invoice's fixed articles emptied") << QStringLiteral("DELETE FROM CV_Factura_Articole_Fixe;");
    QTest::newRow("fixed articles' accounts emptied") << QStringLiteral("DELETE FROM CV_ArticoleFixeConturi;");
    QTest::newRow("assistance line unnamed") << QStringLiteral("UPDATE KO_PAR SET DenAsistenta = NULL;");
    QTest::newRow("assistance line named blank") << QStringLiteral("UPDATE KO_PAR SET DenAsistenta = '  ';");
    QTest::newRow("all") << dueDates
                                + QStringLiteral("DELETE FROM CV_Articole_Fixe; DELETE FROM CV_Factura_Articole_Fixe; "
                                                 "DELETE FROM CV_ArticoleFixeConturi; UPDATE KO_PAR SET DenAsistenta = '';");
}

// What an older program left for the windows to mend at every opening is mended once by the
// upgrade: every invoice has a due date (its date plus one calendar month where it had none, the
// field then required), the catalogues of the fixed items, of the invoice's fixed articles and of
// their accounts hold the template's rows, and the assistance line has the template's name.
void tst_upgrade::repairsWhatOlderProgramsLeft()
{
    QFETCH(QString, script);
    makeCompany(QStringLiteral("UPDATE KO_INFO SET VERSIUNE = 100;") + script);
    const bool nullable = script.contains(QStringLiteral("DataScadenta"));
    db().execute(QStringLiteral("INSERT INTO CV_Factura_Import (Nr, Data, DataScadenta) VALUES ('F1', '2026-01-31', ?), "
                                "('F2', '2026-03-10', ?), ('F3', '2026-03-10', '2026-05-01')"),
                 {nullable ? Value::null() : Value(QStringLiteral("2026-02-28")),
                  nullable ? Value::null() : Value(QStringLiteral("2026-04-10"))});
    RecordingPresenter presenter;
    upgradeWithoutReports(presenter, false);
    if (QTest::currentTestFailed())
        return;

    const Connection c = db();
    QCOMPARE(integrity(c), QStringLiteral("ok"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT group_concat(Nr || '=' || DataScadenta, ' ') FROM "
                                     "(SELECT * FROM CV_Factura_Import ORDER BY Nr)")).toString(),
             QStringLiteral("F1=2026-02-28 F2=2026-04-10 F3=2026-05-01"));
    QVERIFY(TableMetadata::read(c.handle()).table(QStringLiteral("CV_Factura_Import"))->column(QStringLiteral("DataScadenta"))->notNull);
    const QString items = QStringLiteral("SELECT group_concat(ID_ArticolFix || ':' || Denumire || ':' || UM, '|') FROM "
                                         "(SELECT * FROM CV_Articole_Fixe ORDER BY ID_ArticolFix)");
    const QString expected = Connection::open(gCaleBazaDate + TemplateDb::fileName()).scalar(items).toString();
    QCOMPARE(expected.count(u'|'), 6);
    QCOMPARE(c.scalar(items).toString(), expected);
    const Connection reference = Connection::open(gCaleBazaDate + TemplateDb::fileName());
    for (const char *catalogue : {"CV_Factura_Articole_Fixe", "CV_ArticoleFixeConturi"}) {
        const QString all = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(catalogue));
        QVERIFY(reference.scalar(all).toInt() >= 7);
        QCOMPARE(c.scalar(all).toInt(), reference.scalar(all).toInt());
        const QString pairs = QStringLiteral("SELECT group_concat(k, '|') FROM (SELECT %2 || ':' || Denumire AS k FROM %1 ORDER BY 1)")
                                  .arg(QLatin1String(catalogue),
                                       QLatin1String(qstrcmp(catalogue, "CV_ArticoleFixeConturi") == 0 ? "ID_ArticolFix || ':' || ifnull(Cont, '')"
                                                                                                     : "ID_ArticolFixFactura"));
        QCOMPARE(c.scalar(pairs).toString(), reference.scalar(pairs).toString());
    }
    QCOMPARE(c.scalar(QStringLiteral("SELECT DenAsistenta FROM KO_PAR")).toString(), QStringLiteral("Asistenta"));

    // A second pass finds nothing more to do.
    const QString dump = dumpDatabase(c);
    presenter.clear();
    clsCompareBD().ComparaBazeDate();
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(dumpDatabase(db()), dump);
}

// Invoice lines and notes of a structure that did not keep what priced them get what their own
// figures show. Lines: those the invoice's tariff priced in currency get its value back (12
// pieces at 50 EUR up to 10 and 2 EUR above are 54 EUR; 1000 at 1.2345 EUR are 1234.5; a flat fee
// of 50 EUR, its unit rate 0) at the rate 4.9753 the window priced them at, a line in lei the
// tariff priced is TARIF; a unit price typed in the currency, its lei price the currency price at
// that rate, is VALUTA; a lei price typed over a currency line (2 EUR are 9.95 lei, the clerk
// typed 25) or over a lei one is LEI, also as an older program rounded it (0.125 to 0.12); a value
// that is neither price x quantity nor the tariff's is VALOARE; a generated line is NOTA. Notes:
// the assistance's currency mark of each note's own tariff (60 lei: not in currency; 12 EUR: in
// it), a note whose tariff is gone keeping the old one (in currency), as the template's default
// gives it to the notes of the last row. Then a rate corrected to 5.1
// prices again only what is in the currency: the lei price stays 300, the 60 lei assistance 60.
// The fill is keyed on the lines without a rule and on the stamp, so an upgrade stopped after the
// columns were added is finished by the next; the notes of a file stamped with the mark keep the
// marks their program gave them (a tariff may have changed its assistance's currency since).
void tst_upgrade::olderLinesAndNotesGetWhatTheirFiguresSay_data()
{
    QTest::addColumn<QString>("older");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("asistenta");
    QTest::addColumn<bool>("killedAt");
    const QString s125 = QStringLiteral("UPDATE KO_INFO SET VERSIUNE = 125; ALTER TABLE CV_Factura_Import_Detalii DROP COLUMN "
                                        "ValoareValuta; ALTER TABLE CV_Factura_Import_Detalii DROP COLUMN RegulaPret; "
                                        "ALTER TABLE CV_Nota_Calculatie DROP COLUMN HDAsistenta;");
    QTest::newRow("structure 125") << s125 << "0|1|1" << "95.7" << false;
    QTest::newRow("structure 126") << "UPDATE KO_INFO SET VERSIUNE = 126; ALTER TABLE CV_Factura_Import_Detalii DROP COLUMN "
                                      "RegulaPret; ALTER TABLE CV_Nota_Calculatie DROP COLUMN HDAsistenta;"
                                   << "0|1|1" << "95.7" << false;
    QTest::newRow("upgrade stopped after the columns") << "UPDATE KO_INFO SET VERSIUNE = 126;" << "0|1|1" << "95.7" << false;
    QTest::newRow("structure 125, the first upgrade killed") << s125 << "0|1|1" << "95.7" << true;
    QTest::newRow("stamped with the mark, upgrade forced") << "" << "1|1|1" << "341.7" << false;
}

void tst_upgrade::olderLinesAndNotesGetWhatTheirFiguresSay()
{
    QFETCH(QString, older);
    QFETCH(QString, marks);
    QFETCH(QString, asistenta);
    QFETCH(bool, killedAt);
    makeCompany(older);
    olderInvoiceAndNotes(db());
    Connection::closeAll();
    if (killedAt) {
        // A first upgrade killed once the notes have the column, before any fill.
        QProcess victim;
        victim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        victim.start(QCoreApplication::applicationFilePath(), {"--victim", gCaleBazaDate, "CV_Nota_Calculatie", "committed"});
        QVERIFY(victim.waitForFinished(120000));
        QCOMPARE(victim.exitStatus(), QProcess::CrashExit);
        const Connection c = db();
        QCOMPARE(integrity(c), QStringLiteral("ok"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) || ' ' || sum(HDAsistenta) FROM CV_Nota_Calculatie")).toString(),
                 QStringLiteral("3 3"));
        QCOMPARE(versiune(c), 125);
        Connection::closeAll();
    }
    RecordingPresenter presenter;
    upgradeWithoutReports(presenter, true);
    if (QTest::currentTestFailed())
        return;
    const QString typed = QStringLiteral("SELECT group_concat(v, '|') FROM (SELECT %1 AS v FROM CV_Factura_Import_Detalii "
                                         "WHERE Modificabil ORDER BY rowid)");
    const Connection c = db();
    QCOMPARE(c.scalar(typed.arg("ifnull(ValoareValuta, '-') || ' ' || RegulaPret")).toString(),
             QStringLiteral("54 TARIF|1234.5 TARIF|50 TARIF|- TARIF|- VALUTA|- LEI|- VALOARE|- LEI|- VALOARE|- LEI"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT RegulaPret FROM CV_Factura_Import_Detalii WHERE NOT Modificabil")).toString(),
             QStringLiteral("NOTA"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT group_concat(HDAsistenta, '|') FROM (SELECT HDAsistenta FROM CV_Nota_Calculatie "
                                     "ORDER BY ID_NotaCalculatie)")).toString(),
             marks);

    // The rate corrected at the invoice's header, as its window saves it.
    gDeviza = QStringLiteral("EUR");
    gUserName = QStringLiteral("ION");
    gDenAsistenta = QStringLiteral("Asistenta");
    cBLLFacturaImport f;
    f.GetFactura(1);
    f.setCurs(Value(5.1));
    QObject form;
    const BllResult saved = f.SalveazaAntet(&form, 0, false);
    QVERIFY2(saved, qPrintable(saved.message));
    QVERIFY2(presenter.shown.size() == 2, qPrintable(presenter.lastPrompt()));
    QCOMPARE(c.scalar(typed.arg("PretTFT")).toString(),
             QStringLiteral("275.4|6295.95|255.0|6.0|122.4|300.0|150.0|21.0|25.0|0.12"));
    // The assistance of the notes: 60 lei (60 EUR where the mark says so) and 7 EUR at 5.1.
    QCOMPARE(c.scalar(QStringLiteral("SELECT PretTFT FROM CV_Factura_Import_Detalii_FIX WHERE ID_Articol = 7")).toString(),
             asistenta);
}

// An index and a trigger of the template's names that an older program defined otherwise (the
// rates' index before one rate a day, a trigger that let a second company row in) are made again
// as the template defines them; a second pass finds nothing more to do.
void tst_upgrade::indexesAndTriggersDefinedOtherwiseTakeTheTemplates()
{
    makeCompany(QStringLiteral("UPDATE KO_INFO SET VERSIUNE = 100;"
                               "DROP INDEX idx_KO_VAL2_COD_DATA; CREATE INDEX idx_KO_VAL2_COD_DATA ON KO_VAL2 (COD, DATA);"
                               "DROP TRIGGER trg_KO_INFO_un_rand; CREATE TRIGGER trg_KO_INFO_un_rand BEFORE INSERT ON KO_INFO BEGIN SELECT 1; END;"));
    RecordingPresenter presenter;
    upgradeWithoutReports(presenter, false);
    if (QTest::currentTestFailed())
        return;

    const Connection c = db();
    const Connection reference = Connection::open(gCaleBazaDate + TemplateDb::fileName());
    for (const char *name : {"idx_KO_VAL2_COD_DATA", "trg_KO_INFO_un_rand"}) {
        const QString sql = QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(QLatin1String(name));
        QCOMPARE(c.scalar(sql).toString(), reference.scalar(sql).toString());
    }
    QVERIFY_THROWS_EXCEPTION(TvError, c.execute(QStringLiteral("INSERT INTO KO_INFO (DENUMIRE) VALUES ('A DOUA')")));
    QVERIFY_THROWS_EXCEPTION(TvError, c.execute(QStringLiteral("INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES ('EUR', '2024-01-02', 1), "
                                                               "('EUR', '2024-01-02', 2)")));

    const QString dump = dumpDatabase(c);
    presenter.clear();
    clsCompareBD().ComparaBazeDate();
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(dumpDatabase(db()), dump);
}

WORKSTATION_TEST_MAIN_WITH(QApplication, tst_upgrade, {"--victim", 5, victimMain})

#include "tst_upgrade.moc"
