/*
 * Checks that the template database comes out with the expected tables, column order, types,
 * rules, indexes, triggers, views and seed rows, and tests the password hashing and file creation
 * around it. initTestCase creates one template file in an isolated temporary folder, opens it
 * read-write through the raw sqlite3 API and reads its metadata into m_schema once. Each test
 * function then runs inside a savepoint that cleanup rolls back, so rows inserted or changed by
 * one test never reach the next. The exec, column and scalar helpers all share that connection. A
 * few tests build databases of their own: an in-memory one, new files, and the template file
 * shipped beside the binaries, which is also opened with the sqlite3 shell.
 */
#include "data/DeclType.h"
#include "data/PasswordHash.h"
#include "data/StructureRevisions.h"
#include "data/TableMetadata.h"
#include "data/TemplateDb.h"
#include "data/TvError.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <sqlite3.h>

namespace {

// One expected table: its name as written in the schema and its columns joined by commas in
// declaration order. The data functions split the list on commas, so a column name can never hold
// one; table names may hold blanks and hyphens.
struct ExpectedTable {
    const char *name;
    const char *columns;
};

// Every table of the company database with its columns in order, as the consolidated schema
// lists them (SYS_ColumnRules is the program's own and not reported by the metadata).
const ExpectedTable kTables[] = {
    {"UTILIZATORI",
     "NUME,PAROLA,TIP"},
    {"KO_INFO",
     "DENUMIRE,TIP,NREGCOM,CODFISCAL,CAPSOC,FP,RAMURA,PLATITVA,BANCA,CONTBANCAR,STRADA1,NR1,BLOC1,AP1,"
     "ORAS1,JUDET1,CODPOSTAL1,TELEFON1,FAX1,EMAIL1,SECTOR1,STRADA2,NR2,BLOC2,AP2,ORAS2,JUDET2,"
     "CODPOSTAL2,TELEFON2,FAX2,EMAIL2,TCOST,PlanC,VERSIUNE"},
    {"KO_PAR",
     "DataIN,DataSN,DATAIN1,DATASN1,DataIC,DataSC,Client,CONTCLIENTI,CONTFURNIZORI,ContPlataBeneficiar,"
     "TVAVanzare,TVACumparare,ContVenituri,CONTVAMA,CONTINTRPROD,CONTAVIZEXP_M,CONTAVIZEXP_P,CONTNIR,"
     "VENIT,StornareNegru,Deviza,JURFACCLI,JURFACSTORNO,JURFACFUR,JURFACIMP,JURAVIZ,JURBONINTR,"
     "JURBONCONS,JURNIR,DenDepozitare,DenManipulare,DenIntocmireDVI,DenManipAnterioare,DenComision,"
     "DenAsistenta,DenPlatiBeneficiar,HDProcentComision,HDDVI,HDDepozitare,HDManipulare,Depozitare1,"
     "Depozitare2,Depozitare3,Manipulare1,Manipulare2,Manipulare3,ProcentComision1,ProcentComision2,"
     "ProcentComision3,ValDVIPrimara1,ValDVIPrimara2,ValDVIPrimara3,ValDVICompl1,ValDVICompl2,"
     "ValDVICompl3,NrZileGratuiteMagazinaj1,NrZileGratuiteMagazinaj2,NrZileGratuiteMagazinaj3,"
     "Asistenta1,Asistenta2,Asistenta3,SERIEFC,FCSTART,FCEND,SERIEAE,AESTART,AEEND"},
    {"KO_INCHIDERI",
     "An,ID_Luna"},
    {"G_LDOCUM",
     "CODMAG,ARTID"},
    {"G_FACFUR",
     "NUMFAC"},
    {"G_FACIMP",
     "NUMFAC,NUMFACTR"},
    {"G_FACCLI",
     "NUMFAC"},
    {"G_NRFURN",
     "NUMNR"},
    {"G_BONINT",
     "NUMNR"},
    {"G_PROFOR",
     "NUMPF"},
    {"G_AECLI",
     "NUMAE"},
    {"G_BONCON",
     "NUMAE"},
    {"G_COMCLI",
     "NUMCOM"},
    {"G_COMFUR",
     "NUMCOM"},
    {"KO_OPER",
     "COD,DENUMIRE,TIP,CONT"},
    {"SYS_ColumnRules",
     "TableName,ColumnName,Required,AllowZeroLength"},
    {"KO_VAL",
     "COD,TITLU"},
    {"KO_VAL2",
     "COD,DATA,CURS"},
    {"KO_COTE",
     "COD,CONT,PROCENT"},
    {"TM_TARI",
     "COD_TARA,DEN_TARA,DATA"},
    {"TM_STATIUNI",
     "cod_loc,den_loc"},
    {"CV_TipMarfa",
     "ID_TipMarfa,Denumire"},
    {"G_MULTIMAGAZIE",
     "COD,DENUMIRE"},
    {"CV_ArticoleFixeConturi",
     "ID_ArticolFix,Denumire,Cont"},
    {"KO_PC",
     "CONT,TITLU,CREARE,DEBITN,CREDITN,CODBUG,DEBITN_1,CREDITN_1,SOLDN"},
    {"KO_JUR",
     "COD,TITLU,TIP"},
    {"CV_TARIF",
     "ID_Tarif,DataInceput,Observatii,IsPublic,Inchis,UserName,ID_Deviza,DataValidare"},
    {"CV_Tarife_Articole",
     "ID_Asociere,ID_Articol,Denumire,ID_Tarif,Tarif,CantMax,PretStandard,InValuta"},
    {"CV_Tarife_Articole_Fixe",
     "ID_Asociere,ID_ArticolFix,Denumire,ID_Tarif,Tarif,CantMax,PretStandard,InValuta"},
    {"CV_Articole_Fixe",
     "ID_ArticolFix,Denumire,UM"},
    {"G_ARTMAG",
     "CODART,DenArt,DenAltaLimba,FAMART,UM,CotaTVA,CodProdFur,CodFurnizo,Provenienta,FaraStoc,"
     "CODDEVIZAVANZ,PRETDEVIZAVANZ,COST,Adaos,PretVFT,PretVTTI,STOC,Tarif1,Tarif2,Tarif3,CODMagazie,"
     "Pachet,CalculFT,FixPV,FixPVDev,CodDeviza,CostDev,AdaosDEV,PretVFTDev,CursAcciza,StocMinim,"
     "StocMaxim,ContC,ContV,ContChelt,Greutate"},
    {"G_FAMART",
     "COD,DENUMIRE,CONTSTOCMARFA,CONTCHELT,CONTVEN,CONTSTOCPROD,CODJURNAL"},
    {"Familii Articole - Discounturi",
     "ID_Discount,CODFamilie,CantMin,CantMax,Discount"},
    {"Articole - Discounturi",
     "ID_Discount,CODArticol,CantMin,CantMax,Discount"},
    {"KO_TER",
     "COD,NUME,TIP,FAMILIE,CODFISCAL,AD,ADL,AD3,CP,ORAS,TARA,TELEFON,FAX,EMAIL,CREDITAC,TOTALDAT,"
     "UTILIZABIL,REPREZ,PROCPEN,CPL,ORASL,TARAL,BANCA,CONTBANCAR,NUMEDELEGAT,ACTIDENT,SOLD,CodTert,"
     "RegCom,Judet,CodVechi,PlatesteTVA,ID_Tarif,CT,ID_Angajator"},
    {"CV_Comanda_Import",
     "ID_Comanda,ID_Beneficiar,ID_CerereTransfer,ID_TipMarfa,ID_Agent,ID_Deviza,Nr,DataIntrare,Agent,"
     "IntrareDirecta,Expeditor,NrColete,Greutate,Valoare,NrDVI,DataDVI,UserName,DataValidare,"
     "ValoareIntermediar,ID_DevizaIntermediar"},
    {"CV_Nota_Calculatie",
     "ID_NotaCalculatie,Nr,Data,ID_Comanda,ID_Beneficiar,ID_Tarif,ID_Deviza,Depozitare,HDDepozitare,"
     "Manipulare,HDManipulare,Comision,HDComision,ValoriPlatite,HDValoriPlatite,Asistenta,"
     "NrArticoleDVI,UserName,DataValidare,HDAsistenta"},
    {"CV_Nota_Calculatie_DVI",
     "ID_NotaCalculatie,ID_Deviza,TipDVI,Valoare,NrArticole,Total,ID_Rand"},
    {"CV_Nota_Calculatie_Articole",
     "ID_NotaCalculatie,ID_Articol,Articol,Cant,Pret,PretTotal,HDDeviza,ID_Rand"},
    {"CV_Cerere_Transfer",
     "ID_CerereTransferAntet,Nr,Data,NrJrVama,ID_Intermediar,IsAer,NrAuto,NrTir,VamaIntrare,TaraExp,"
     "TaraTir,UserName,DataValidare,Inchisa"},
    {"CV_Cerere_Transfer_Detalii",
     "ID_CerereTransfer,ID_CTAntet,Expeditor,ID_Beneficiar,Beneficiar,ID_TipMarfa,TipMarfa,"
     "NrDocTransport,Valoare,ID_DevizaBeneficiar,NrColete,Greutate,NrDeclIntermediar,"
     "DataDeclIntermediar,ValoareIntermediar,ID_DevizaIntermediar,DataExpirare,MANIPULARETERT,UserName,"
     "DataValidare"},
    {"CV_Factura_Import",
     "ID_FacturaImport,Nr,Data,DataScadenta,ID_Client,ID_Deviza,Curs,CotaTVA,IsImport,IsTAROM,IsStorno,"
     "Observatii,Explicatie,InLei,ID_Tarif,UserName,DataValidare"},
    {"CV_Factura_Note_Calculatie",
     "ID_Factura,ID_NotaCalculatie"},
    {"CV_Factura_Import_Detalii",
     "ID_FacturaImport,ID_Articol,Denumire,Cant,PretValutaFT,PretFT,PretTFT,TVA,Modificabil,Total,"
     "Explicatie,ValoareValuta,RegulaPret"},
    {"CV_Factura_Import_Detalii_FIX",
     "ID_FacturaImport,ID_Articol,Denumire,Cant,PretValutaFT,PretFT,PretTFT,TVA,Explicatie"},
    {"KO_LINII",
     "NDI,NRLINIE,JURNAL,DATAINR,CONT,EXPL,DEBIT,CREDIT,DOC,MARCA,LITM,CODBUG,CODTREZO,COD,CURS,"
     "DEVDEBIT,DEVCREDIT,CANTIT,TERT,TVA_LINREF,CODOPER,COTATVA,PROV,CODCC,DATASCAD,UTILIZATOR,TIMP,"
     "CodIE,CodSucursala,ID_Formula,DocExplicatie,TIPDOC"},
    {"CV_Factura_Articole_Fixe",
     "ID_ArticolFixFactura,Denumire"},
    {"CV_Factura_Familii_Articole",
     "ID_Familie,Denumire,DenumireFaraTVA"},
    {"CV_Factura_Familii_ArticoleFIXE",
     "ID_Asoc,ID_Familie,ID_ArticolFix"},
    {"CV_Factura_Familii_ArticoleNefixe",
     "ID_Asoc,ID_Familie,CODART"},
    {"CV_Factura_Storno",
     "ID_Factura,ID_FacturaStorno"},
    {"CV_Factura_NDI",
     "ID_FacturaImport,NDI"},
    {"KO_CC",
     "COD,TITLU,UTILIZABIL"},
    {"tmp_Ter",
     "COD,NUME,TIP,FAMILIE,CODFISCAL,AD,ADL,AD3,CP,ORAS,TARA,TELEFON,FAX,EMAIL,CREDITAC,TOTALDAT,"
     "UTILIZABIL,REPREZ,PROCPEN,CPL,ORASL,TARAL,BANCA,CONTBANCAR,NUMEDELEGAT,ACTIDENT,SOLD,CodTert,"
     "RegCom,Judet,CodVechi,PlatesteTVA,ID_Tarif,CT,ID_Angajator"},
    {"tmp_PC",
     "CONT,TITLU,CREARE,DEBITN,CREDITN,CODBUG,DEBITN_1,CREDITN_1,SOLDN"},
    {"tmp_CC",
     "COD,TITLU,UTILIZABIL"},
    {"tmp_Linii",
     "NDI,NRLINIE,JURNAL,DATAINR,CONT,EXPL,DEBIT,CREDIT,DOC,MARCA,LITM,CODBUG,CODTREZO,COD,CURS,"
     "DEVDEBIT,DEVCREDIT,CANTIT,TERT,TVA_LINREF,CODOPER,COTATVA,PROV,CODCC,DATASCAD,UTILIZATOR,TIMP,"
     "CodIE,CodSucursala,ID_Formula,DocExplicatie,TIPDOC"},
    {"Terti - Asocieri CS",
     "ID_TertSucursala,ID_TertCentru,CodSucursala"},
};

// Makes any name usable as an SQL identifier by wrapping it in double quotes and doubling each
// quote inside. For example, Terti - Asocieri CS becomes "Terti - Asocieri CS", and a"b becomes
// "a""b". The shell script in templateMatchesScriptAndOpensInSqliteShell needs this for the tables
// whose names contain blanks.
QString quoted(const QString &identifier)
{
    // The copy is needed because replace changes the string in place, and the parameter is a const
    // reference.
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

}

// The template database: its structure, rules, triggers and first rows, and the tools around it.
class tst_Schema : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the first test and cleanupTestCase once after the
    // last. It calls init and cleanup around every test function, and around every data row of a
    // data-driven one.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Each _data slot fills the rows that the slot of the same name without the suffix runs once
    // per row.
    void everyTableHasItsColumnsInOrder_data();
    void everyTableHasItsColumnsInOrder();
    void noTableBeyondTheSchema();
    void columnTypesAndRules_data();
    void columnTypesAndRules();
    void memoAndColumnRulesThroughMetadata();
    void metadataKeysIndexesTriggersAndView();
    void singleRowTablesRefuseSecondRowAndDelete_data();
    void singleRowTablesRefuseSecondRowAndDelete();
    void usedFamilyCannotBeDeleted();
    void databaseRules_data();
    void databaseRules();
    void seedRows();
    void parametersReferToShippedAccountsAndJournals();
    void adminUserHasHashedPassword();
    void passwordHash_data();
    void passwordHash();
    void createRefusesAnExistingFile();
    void createTakesTheGivenAdminPassword();
    void qryTertiLiniiListsLedgerPartners();
    void templateMatchesScriptAndOpensInSqliteShell();
    void structureRevisionsNameWhatTheTemplateHas();

private:
    // Returns an empty string on success and SQLite's error text on failure, so tests compare the
    // result with QString() or check that it is not empty.
    QString exec(const QString &sql);
    // Returns the first column of every row the statement yields; scalar keeps only the first of
    // them.
    QVariantList column(const QString &sql);
    QVariant scalar(const QString &sql);

    // Path of the fixture database created in initTestCase.
    QString m_path;
    // The connection every helper uses. initTestCase opens it and cleanupTestCase closes it.
    sqlite3 *m_db = nullptr;
    // Metadata read once from the freshly created file. Nothing refreshes it, so structural
    // changes a test makes inside its savepoint never show up here.
    DatabaseSchema m_schema;
};

// sqlite3_exec runs the statements in the string one after another and stops at the first error.
// Statements that ran before that error stay applied until cleanup rolls back the savepoint. This
// is why a multi-statement row in databaseRules is accepted only when all of its statements pass.
QString tst_Schema::exec(const QString &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    // SQLite may leave the message null; "?" keeps a failure from ever looking like the empty
    // success value.
    const QString text = QString::fromUtf8(message ? message : "?");
    sqlite3_free(message);
    return text;
}

// Prepares only the first statement of sql. It steps through the rows until the first result that
// is not a row, then converts each storage class to a QVariant: NULL to an invalid QVariant,
// INTEGER to qint64, FLOAT to double, and text or anything else to a UTF-8 QString.
QVariantList tst_Schema::column(const QString &sql)
{
    QVariantList values;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        // qFail only records the failure, so the calling test keeps running with an empty list,
        // and its later comparisons normally fail as well.
        QTest::qFail(qPrintable(QString::fromUtf8(sqlite3_errmsg(m_db))), __FILE__, __LINE__);
        return values;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        switch (sqlite3_column_type(st, 0)) {
        case SQLITE_NULL: values.append(QVariant()); break;
        case SQLITE_INTEGER: values.append(sqlite3_column_int64(st, 0)); break;
        case SQLITE_FLOAT: values.append(sqlite3_column_double(st, 0)); break;
        default: values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
        }
    }
    sqlite3_finalize(st);
    return values;
}

// Gives an invalid QVariant both when no row came back and when the first value is NULL; callers
// cannot tell these two cases apart.
QVariant tst_Schema::scalar(const QString &sql)
{
    const QVariantList values = column(sql);
    return values.isEmpty() ? QVariant() : values.first();
}

// isolate must run before tempDir and before any file is created, so every path the test uses ends
// up in the isolated area.
void tst_Schema::initTestCase()
{
    TestSupport::isolate();
    m_path = TestSupport::tempDir() + QStringLiteral("/Zelmar.mdb");
    TemplateDb::create(m_path);
    // Opening without SQLITE_OPEN_CREATE fails if TemplateDb::create did not actually leave a file
    // at m_path.
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    m_schema = TableMetadata::read(m_path);
}

void tst_Schema::cleanupTestCase()
{
    // sqlite3_close_v2 accepts a null handle, so this is harmless even when the open in
    // initTestCase failed.
    sqlite3_close_v2(m_db);
}

// Every test changes the fixture inside a savepoint that is rolled back afterwards.
void tst_Schema::init()
{
    // Outside a transaction, a savepoint also starts one, so everything the test writes stays
    // pending until cleanup.
    QCOMPARE(exec(QStringLiteral("SAVEPOINT testcase")), QString());
}

void tst_Schema::cleanup()
{
    // ROLLBACK TO undoes the test's changes but leaves the savepoint open. RELEASE then ends it,
    // so the next init starts from a fresh transaction.
    QCOMPARE(exec(QStringLiteral("ROLLBACK TO testcase; RELEASE testcase")), QString());
}

// One row per kTables entry, named after the table. The expected columns come from splitting its
// list on commas.
void tst_Schema::everyTableHasItsColumnsInOrder_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    for (const ExpectedTable &t : kTables)
        QTest::newRow(t.name) << QString::fromLatin1(t.name) << QString::fromLatin1(t.columns).split(QLatin1Char(','));
}

// Reads the columns straight from SQLite, in the order of their declaration, and compares them
// with the expected list. It then checks that the metadata layer reports the same list.
void tst_Schema::everyTableHasItsColumnsInOrder()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QStringList actual;
    // SQLite matches table names regardless of case. The name goes inside single quotes, so the
    // tables with blanks in their names also work here.
    for (const QVariant &v : column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table.toLower())))
        actual.append(v.toString());
    // Checking the count first keeps actual.at(i) inside its range in the loop below.
    QCOMPARE(actual.size(), columns.size());
    // The comparison ignores case, because the schema may spell a name differently from the list;
    // a failure names the column and its position, counted from 1.
    for (int i = 0; i < columns.size(); ++i)
        QVERIFY2(actual.at(i).compare(columns.at(i), Qt::CaseInsensitive) == 0,
                 qPrintable(QStringLiteral("%1: column %2 is %3").arg(columns.at(i)).arg(i + 1).arg(actual.at(i))));

    // The metadata reports the same, except for the program's own SYS_ tables.
    const TableInfo *info = m_schema.table(table.toLower());
    // The SYS_ rule table is in kTables but must stay hidden from the metadata, so a null entry is
    // the expected result for it.
    if (TableMetadata::isInternalTable(table)) {
        QVERIFY(!info);
        return;
    }
    QVERIFY2(info, qPrintable(table));
    // Here the spelling must match exactly, since the metadata has to hand back the names as
    // SQLite stores them.
    QCOMPARE(info->columnNames(), actual);
    // Looking up the first column in upper case checks that column lookups ignore case.
    QVERIFY(info->column(columns.first().toUpper()));
}

// Checks that the file holds exactly the tables of kTables, no more and no fewer. It compares
// lower-cased, sorted names on both sides.
void tst_Schema::noTableBeyondTheSchema()
{
    QStringList expected;
    for (const ExpectedTable &t : kTables)
        expected.append(QString::fromLatin1(t.name).toLower());
    QStringList actual;
    // sqlite_sequence is left out because SQLite creates it on its own for AUTOINCREMENT columns.
    for (const QVariant &v : column(QStringLiteral(
             "SELECT lower(name) FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'")))
        actual.append(v.toString());
    expected.sort();
    actual.sort();
    QCOMPARE(actual, expected);
    // The metadata lists one table fewer than kTables, namely SYS_ColumnRules.
    QCOMPARE(m_schema.tables.size(), int(std::size(kTables)) - 1);
}

// Each row gives a table and a column, then the expected ADO type, size, required flag, default as
// SQL text, and collation. Size is 0 for columns without a length. An empty default means the
// column has none, and a text default keeps its quotes, as in 'MP'. Some rows spell table and
// column in lower case to check that lookups ignore case.
void tst_Schema::columnTypesAndRules_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("adoType");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("collation");

    QTest::newRow("company name") << "KO_INFO" << "DENUMIRE" << int(AdoType::VarWChar) << 35 << false << "" << "NOCASE";
    QTest::newRow("version") << "ko_info" << "versiune" << int(AdoType::SmallInt) << 0 << false << "" << "BINARY";
    QTest::newRow("stock valuation") << "KO_INFO" << "TCOST" << int(AdoType::VarWChar) << 4 << false << "'MP'" << "BINARY";
    QTest::newRow("user name") << "UTILIZATORI" << "NUME" << int(AdoType::VarWChar) << 10 << true << "" << "NOCASE";
    QTest::newRow("password holds a hash") << "UTILIZATORI" << "PAROLA" << int(AdoType::VarWChar) << 255 << false << ""
                                           << "BINARY";
    QTest::newRow("user type") << "UTILIZATORI" << "TIP" << int(AdoType::SmallInt) << 0 << true << "" << "BINARY";
    QTest::newRow("air transport") << "CV_Cerere_Transfer" << "IsAer" << int(AdoType::Boolean) << 0 << true << "1"
                                   << "BINARY";
    QTest::newRow("null reads as true") << "KO_PAR" << "HDProcentComision" << int(AdoType::Boolean) << 0 << false << "1"
                                        << "BINARY";
    QTest::newRow("storno style") << "KO_PAR" << "StornareNegru" << int(AdoType::SmallInt) << 0 << true << "0"
                                  << "BINARY";
    QTest::newRow("data-entry period") << "KO_PAR" << "DataIC" << int(AdoType::Date) << 0 << false << "" << "BINARY";
    QTest::newRow("currency") << "CV_Comanda_Import" << "ValoareIntermediar" << int(AdoType::Currency) << 0 << false
                              << "0" << "BINARY";
    QTest::newRow("single") << "CV_Comanda_Import" << "Greutate" << int(AdoType::Single) << 0 << false << "" << "BINARY";
    QTest::newRow("entry date required") << "CV_Comanda_Import" << "DataIntrare" << int(AdoType::Date) << 0 << true << ""
                                         << "BINARY";
    QTest::newRow("order number") << "CV_Comanda_Import" << "Nr" << int(AdoType::VarWChar) << 10 << false << ""
                                  << "NOCASE";
    QTest::newRow("byte") << "CV_Factura_Import" << "CotaTVA" << int(AdoType::UnsignedTinyInt) << 0 << false << ""
                          << "BINARY";
    QTest::newRow("double") << "KO_LINII" << "DEBIT" << int(AdoType::Double) << 0 << false << "" << "BINARY";
    QTest::newRow("partner code 32-bit") << "KO_TER" << "COD" << int(AdoType::Integer) << 0 << false << "" << "BINARY";
    QTest::newRow("country prefix") << "KO_TER" << "CT" << int(AdoType::VarWChar) << 4 << false << "'RO'" << "BINARY";
    QTest::newRow("quoted table") << "familii articole - discounturi" << "Discount" << int(AdoType::Double) << 0 << false
                                  << "" << "BINARY";
    QTest::newRow("staged names compare blind") << "tmp_Ter" << "NUME" << int(AdoType::VarWChar) << 40 << false << ""
                                                << "NOCASE";
}

// Besides the row's own values, checks that required always equals notNull for these columns. It
// also checks that parsing the declared SQL type again gives the same ADO type that the metadata
// reported.
void tst_Schema::columnTypesAndRules()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, adoType);
    QFETCH(int, size);
    QFETCH(bool, required);
    QFETCH(QString, defaultValue);
    QFETCH(QString, collation);
    const TableInfo *t = m_schema.table(table);
    QVERIFY(t);
    const ColumnInfo *c = t->column(column);
    QVERIFY(c);
    QCOMPARE(c->adoType, adoType);
    QCOMPARE(c->size, size);
    QCOMPARE(c->required, required);
    QCOMPARE(c->notNull, required);
    QCOMPARE(c->hasDefault, !defaultValue.isEmpty());
    QCOMPARE(c->defaultValue, defaultValue);
    QCOMPARE(c->collation, collation);
    QCOMPARE(DeclType::parse(c->declaredType).adoType, adoType);
}

// Builds a second database in memory, so structural changes cannot touch the fixture. It adds a
// table with LONGTEXT and BOOLEAN columns, switches on both rules for Expeditor, and adds a rule
// for the new table, then reads the metadata back. The rule rows spell names in a case different
// from the schema, and they still take effect, so matching rules to columns ignores case.
void tst_Schema::memoAndColumnRulesThroughMetadata()
{
    sqlite3 *mem = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &mem), SQLITE_OK);
    // The guard closes the in-memory database on every way out of the test, including an early
    // return from a failed QCOMPARE.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(mem, &sqlite3_close);
    TemplateDb::build(mem, QStringLiteral("x"));
    QCOMPARE(sqlite3_exec(mem,
                          "CREATE TABLE Note (ID INTEGER PRIMARY KEY, Text LONGTEXT, Done BOOLEAN);"
                          "UPDATE SYS_ColumnRules SET Required = 1, AllowZeroLength = 1 "
                          "  WHERE TableName = 'cv_cerere_transfer_detalii' AND ColumnName = 'EXPEDITOR';"
                          "INSERT INTO SYS_ColumnRules (TableName, ColumnName, AllowZeroLength) VALUES ('NOTE', 'text', 1);",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    const DatabaseSchema schema = TableMetadata::read(mem);

    const TableInfo *note = schema.table(QStringLiteral("note"));
    QVERIFY(note);
    // LONGTEXT maps to LongVarWChar with size 0, and the rule row inserted above marks this column
    // as allowing empty text.
    QCOMPARE(note->column(QStringLiteral("TEXT"))->adoType, int(AdoType::LongVarWChar));
    QCOMPARE(note->column(QStringLiteral("Text"))->size, 0);
    QVERIFY(note->column(QStringLiteral("Text"))->allowZeroLength);
    QCOMPARE(note->column(QStringLiteral("Done"))->adoType, int(AdoType::Boolean));

    // The consignment lines: every column without an empty text; a rule may add what NOT NULL lacks.
    const TableInfo *lines = schema.table(QStringLiteral("CV_Cerere_Transfer_Detalii"));
    QVERIFY(lines);
    // Only Expeditor got both rules from the UPDATE above. ID_CTAntet is required even though its
    // rule row says Required = 0, which shows that a NOT NULL column counts as required on its
    // own.
    for (const ColumnInfo &c : lines->columns) {
        const bool changed = c.name == u"Expeditor";
        QCOMPARE(c.allowZeroLength, changed);
        QCOMPARE(c.required, changed || c.name == u"ID_CTAntet");
    }
}

// Checks the finer parts of the metadata: which tables it hides, primary keys, auto-increment,
// indexes, triggers and views. It also checks that lookups ignore case, that missing names give
// null, and that a missing file raises an error.
void tst_Schema::metadataKeysIndexesTriggersAndView()
{
    for (const QString &name : m_schema.tableNames())
        QVERIFY2(!name.startsWith(QLatin1String("sqlite_")) && !name.startsWith(QLatin1String("SYS_"), Qt::CaseInsensitive),
                 qPrintable(name));

    // A composite key is reported in its declared order. KO_LINII has no primary key; its lines
    // are kept unique by the index checked below.
    QCOMPARE(m_schema.table(QStringLiteral("KO_INCHIDERI"))->primaryKey(), (QStringList{"An", "ID_Luna"}));
    QCOMPARE(m_schema.table(QStringLiteral("KO_LINII"))->primaryKey(), QStringList());
    QCOMPARE(m_schema.table(QStringLiteral("KO_PC"))->primaryKey(), QStringList{"CONT"});
    QVERIFY(m_schema.table(QStringLiteral("CV_TARIF"))->column(QStringLiteral("ID_Tarif"))->autoIncrement);
    QVERIFY(!m_schema.table(QStringLiteral("KO_TER"))->column(QStringLiteral("COD"))->autoIncrement);
    // The rows the note's grids write back have keys of their own, never handed out again.
    for (const char *table : {"CV_Nota_Calculatie_DVI", "CV_Nota_Calculatie_Articole"}) {
        QCOMPARE(m_schema.table(QLatin1String(table))->primaryKey(), QStringList{"ID_Rand"});
        QVERIFY(m_schema.table(QLatin1String(table))->column(QStringLiteral("ID_Rand"))->autoIncrement);
    }

    const IndexInfo *ledger = m_schema.table(QStringLiteral("ko_linii"))->index(QStringLiteral("IDX_KO_LINII_NDI_NRLINIE"));
    QVERIFY(ledger);
    QVERIFY(ledger->unique);
    QCOMPARE(ledger->columns, (QStringList{"NDI", "NRLINIE"}));
    QVERIFY(ledger->sql.startsWith(QLatin1String("CREATE UNIQUE INDEX")));
    const IndexInfo *orderLine = m_schema.table(QStringLiteral("CV_Comanda_Import"))->index(QStringLiteral("idx_CV_Comanda_Import_Cerere"));
    QVERIFY(orderLine && orderLine->unique && orderLine->partial);
    // UTILIZATORI has no named index on NUME; its uniqueness shows up as an automatic index that
    // SQLite creates for a UNIQUE constraint.
    bool hasAutomatic = false;
    for (const IndexInfo &ix : m_schema.table(QStringLiteral("UTILIZATORI"))->indexes)
        hasAutomatic = hasAutomatic || (ix.isAutomatic() && ix.unique && ix.columns == QStringList{"NUME"});
    QVERIFY(hasAutomatic);

    // Two triggers on each of these three tables add up to the six the whole schema has, so no
    // other table has a trigger. The KO_INFO and KO_PAR ones back
    // singleRowTablesRefuseSecondRowAndDelete, and the G_FAMART ones back
    // usedFamilyCannotBeDeleted.
    QCOMPARE(m_schema.table(QStringLiteral("KO_INFO"))->triggers.size(), 2);
    QCOMPARE(m_schema.table(QStringLiteral("KO_PAR"))->triggers.size(), 2);
    QCOMPARE(m_schema.table(QStringLiteral("G_FAMART"))->triggers.size(), 2);
    QCOMPARE(m_schema.triggers.size(), 6);
    QVERIFY(m_schema.trigger(QStringLiteral("TRG_G_FAMART_FOLOSITA"))->sql.contains(QLatin1String("G_ARTMAG")));

    QCOMPARE(m_schema.viewNames(), (QStringList{"qryFacturiValidate", "qryTertiLinii"}));
    // The lookup is done with the name in upper case, so views are found regardless of case as
    // well.
    const ViewInfo *view = m_schema.view(QStringLiteral("QRYTERTILINII"));
    QVERIFY(view);
    QVERIFY(view->sql.contains(QLatin1String("KO_LINII")));
    QCOMPARE(view->columnNames(), QStringList{"TERT"});

    QVERIFY(!m_schema.table(QStringLiteral("NoSuchTable")));
    QVERIFY(!m_schema.table(QStringLiteral("KO_INFO"))->column(QStringLiteral("NoSuchColumn")));
    // Reading a file that does not exist must throw, rather than quietly yield an empty schema.
    QVERIFY_THROWS_EXCEPTION(TvError, TableMetadata::read(TestSupport::tempDir() + QStringLiteral("/absent.mdb")));
}

void tst_Schema::singleRowTablesRefuseSecondRowAndDelete_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("KO_INFO") << "KO_INFO" << "DENUMIRE";
    QTest::newRow("KO_PAR") << "KO_PAR" << "DenComision";
}

// Inserting a named value, inserting only defaults and deleting must each fail, and the count must
// stay at 1. An UPDATE of the single row must still work. Every change is undone by the savepoint
// in cleanup.
void tst_Schema::singleRowTablesRefuseSecondRowAndDelete()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    // The table names in this data set have no blanks, so they are put into the SQL without
    // quotes.
    const QString count = QStringLiteral("SELECT count(*) FROM ") + table;
    QVERIFY(!exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('A DOUA')").arg(table, column)).isEmpty());
    QVERIFY(!exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)).isEmpty());
    QVERIFY(!exec(QStringLiteral("DELETE FROM ") + table).isEmpty());
    QCOMPARE(scalar(count).toInt(), 1);
    QCOMPARE(exec(QStringLiteral("UPDATE %1 SET %2 = 'NOU'").arg(table, column)), QString());
    QCOMPARE(scalar(QStringLiteral("SELECT %2 FROM %1").arg(table, column)).toString(), QStringLiteral("NOU"));
    QCOMPARE(scalar(count).toInt(), 1);
}

// Family 1 is used by article DEP and has one discount row; family 2 is unused and has two.
// Deleting family 1 is refused with an error message, while deleting family 2 succeeds and takes
// its two discount rows with it, leaving only family 1's row. Once no article points at family 1,
// deleting it succeeds, and the discount table ends up empty.
void tst_Schema::usedFamilyCannotBeDeleted()
{
    QCOMPARE(exec(QStringLiteral(
                 "INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (1, 'SERVICII'), (2, 'NEFOLOSITA');"
                 "INSERT INTO G_ARTMAG (CODART, DenArt, FAMART) VALUES ('DEP', 'DEPOZITARE', 1);"
                 "INSERT INTO \"Familii Articole - Discounturi\" (CODFamilie, CantMin, CantMax, Discount) "
                 "  VALUES (1, 0, 10, 5), (2, 0, 10, 5), (2, 11, 20, 7);")),
             QString());

    const QString refused = exec(QStringLiteral("DELETE FROM G_FAMART WHERE COD = 1"));
    QVERIFY(refused.contains(QLatin1String("Familia de articole")));
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM G_FAMART WHERE COD = 1")).toInt(), 1);

    QCOMPARE(exec(QStringLiteral("DELETE FROM G_FAMART WHERE COD = 2")), QString());
    QCOMPARE(column(QStringLiteral("SELECT CODFamilie FROM [Familii Articole - Discounturi]")), QVariantList{1});

    QCOMPARE(exec(QStringLiteral("UPDATE G_ARTMAG SET FAMART = NULL")), QString());
    QCOMPARE(exec(QStringLiteral("DELETE FROM G_FAMART WHERE COD = 1")), QString());
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM [Familii Articole - Discounturi]")).toInt(), 0);
}

// Each row holds SQL and whether the database must accept it. The order template puts the transfer
// line into %1 and the order number into %2; a row that joins two templates inserts two orders.
void tst_Schema::databaseRules_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("accepted");
    const QString order = QStringLiteral("INSERT INTO CV_Comanda_Import (ID_CerereTransfer, Nr, DataIntrare, DataValidare) "
                                         "VALUES (%1, %2, '2025-03-01', '2025-03-01 10:00:00');");
    // The orders of 10 and 11 characters check the length limit on Nr, whose size
    // columnTypesAndRules gives as 10.
    QTest::newRow("order of 10 characters") << order.arg("NULL", "'1234567890'") << true;
    QTest::newRow("order of 11 characters") << order.arg("NULL", "'12345678901'") << false;
    QTest::newRow("order without entry date")
        << QStringLiteral("INSERT INTO CV_Comanda_Import (DataValidare) VALUES ('2025-03-01 10:00:00')") << false;
    QTest::newRow("two typed orders (0)") << order.arg("0", "'A'") + order.arg("0", "'B'") << true;
    QTest::newRow("two typed orders (Null)") << order.arg("NULL", "'A'") + order.arg("NULL", "'B'") << true;
    QTest::newRow("two orders of one line") << order.arg("7", "'A'") + order.arg("7", "'B'") << false;
    QTest::newRow("two notes of one order")
        << QStringLiteral("INSERT INTO CV_Nota_Calculatie (ID_Comanda) VALUES (3), (3)") << false;
    QTest::newRow("ledger line twice")
        << QStringLiteral("INSERT INTO KO_LINII (NDI, NRLINIE) VALUES (1, 1), (1, 1)") << false;
    QTest::newRow("ledger lines of a note") << QStringLiteral("INSERT INTO KO_LINII (NDI, NRLINIE) VALUES (1, 1), (1, 2)")
                                            << true;
    QTest::newRow("second storno of an invoice")
        << QStringLiteral("INSERT INTO CV_Factura_Storno VALUES (1, 2), (1, 3)") << false;
    QTest::newRow("note on two invoices")
        << QStringLiteral("INSERT INTO CV_Factura_Note_Calculatie VALUES (1, 5), (2, 5)") << false;
    // The seed user is admin and NUME compares ignoring case, so ADMIN counts as the same name.
    // The KO_PC row collides with the shipped account 4111.
    QTest::newRow("user name in other case") << QStringLiteral("INSERT INTO UTILIZATORI VALUES ('ADMIN', NULL, 1)")
                                             << false;
    QTest::newRow("user without type") << QStringLiteral("INSERT INTO UTILIZATORI (NUME) VALUES ('ion')") << false;
    QTest::newRow("currency in other case") << QStringLiteral("INSERT INTO KO_VAL VALUES ('eur', 'X')") << false;
    QTest::newRow("account in other case") << QStringLiteral("INSERT INTO KO_PC (CONT) VALUES ('4111')") << false;
    QTest::newRow("customs office twice")
        << QStringLiteral("INSERT INTO TM_STATIUNI (den_loc) VALUES ('Otopeni'), ('OTOPENI')") << false;
    QTest::newRow("print family twice")
        << QStringLiteral("INSERT INTO CV_Factura_Familii_Articole (Denumire) VALUES ('Servicii'), ('SERVICII')") << false;
    QTest::newRow("fixed item 7 of a tariff")
        << QStringLiteral("INSERT INTO CV_Tarife_Articole_Fixe (ID_ArticolFix, ID_Tarif) VALUES (7, 1)") << false;
    QTest::newRow("fixed item twice in a tariff")
        << QStringLiteral("INSERT INTO CV_Tarife_Articole_Fixe (ID_ArticolFix, ID_Tarif) VALUES (2, 1), (2, 1)") << false;
    QTest::newRow("invoice fixed article 9")
        << QStringLiteral("INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol) VALUES (1, 9)")
        << false;
    QTest::newRow("month 13") << QStringLiteral("INSERT INTO KO_INCHIDERI VALUES (2025, 13)") << false;
    QTest::newRow("rates of one day twice")
        << QStringLiteral("INSERT INTO KO_VAL2 VALUES ('EUR', '2025-03-01', 4.97), ('EUR', '2025-03-01', 4.98)") << false;
    QTest::newRow("rates of one day twice, code in other case")
        << QStringLiteral("INSERT INTO KO_VAL2 VALUES ('EUR', '2025-03-01', 4.97), ('eur', '2025-03-01', 4.98)") << false;
    QTest::newRow("rates of two days")
        << QStringLiteral("INSERT INTO KO_VAL2 VALUES ('EUR', '2025-03-01', 4.97), ('EUR', '2025-03-02', 4.98)") << true;
    // The tmp_ staging tables take NULL codes and repeated accounts, which the real tables refuse.
    QTest::newRow("staging takes anything")
        << QStringLiteral("INSERT INTO tmp_Ter (COD) VALUES (NULL), (NULL); INSERT INTO tmp_PC (CONT) VALUES ('1'), ('1')")
        << true;
}

// On a mismatch, the failure shows SQLite's message. That message is empty when a statement that
// should have been refused went through.
void tst_Schema::databaseRules()
{
    QFETCH(QString, sql);
    QFETCH(bool, accepted);
    const QString error = exec(sql);
    QVERIFY2(error.isEmpty() == accepted, qPrintable(error));
}

// Checks the rows the template ships with: one company row and one parameter row with their
// defaults, currencies and VAT rates, the fixed articles, the column rules, and empty transaction
// tables.
void tst_Schema::seedRows()
{
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM KO_INFO")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT VERSIUNE FROM KO_INFO")).toInt(), 127);
    QCOMPARE(scalar(QStringLiteral("SELECT DENUMIRE FROM KO_INFO")).toString(), QStringLiteral("SOCIETATE"));
    QCOMPARE(scalar(QStringLiteral("SELECT TCOST || '/' || PlanC FROM KO_INFO")).toString(), QStringLiteral("MP/0"));
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM KO_PAR")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT DenAsistenta FROM KO_PAR")).toString(), QStringLiteral("Asistenta"));
    // Both columns are 0 or 1, so a total of 1 means HDProcentComision = 1 and StornareNegru = 0;
    // a value of 1 in StornareNegru would give at least 10.
    QCOMPARE(scalar(QStringLiteral("SELECT HDProcentComision + 10 * StornareNegru FROM KO_PAR")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT VENIT FROM KO_PAR")).toString(), QStringLiteral("7"));
    QVERIFY(scalar(QStringLiteral("SELECT Deviza FROM KO_PAR")).isNull());

    QCOMPARE(scalar(QStringLiteral("SELECT TITLU FROM KO_VAL WHERE COD = 'rol'")).toString(), QStringLiteral("LEI VECHI"));
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM KO_VAL WHERE COD = 'LEI'")).toInt(), 0);
    // The VAT rates must be exactly 0, 11 and 21 percent.
    QCOMPARE(column(QStringLiteral("SELECT PROCENT FROM KO_COTE ORDER BY PROCENT")), (QVariantList{0, 11, 21}));

    // The account links cover every fixed article except 4.
    QCOMPARE(column(QStringLiteral("SELECT ID_ArticolFix FROM CV_ArticoleFixeConturi ORDER BY 1")),
             (QVariantList{1, 2, 3, 5, 6, 7, 8}));
    // The units in ID order, with a single blank for the last article.
    QCOMPARE(column(QStringLiteral("SELECT UM FROM CV_Articole_Fixe ORDER BY ID_ArticolFix")),
             (QVariantList{"KG/ZI", "KG", "%", "ZILE", "POZ", "POZ", " "}));
    QCOMPARE(column(QStringLiteral("SELECT Denumire FROM CV_Factura_Articole_Fixe ORDER BY 1 DESC LIMIT 1")).value(0),
             QVariant(QStringLiteral("VALORI PLATITE IN VAMA")));
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM CV_Factura_Articole_Fixe")).toInt(), 8);

    // One rule row for each consignment-line column, all without Required and AllowZeroLength.
    QStringList ruled;
    for (const QVariant &v : column(QStringLiteral(
             "SELECT ColumnName FROM SYS_ColumnRules WHERE TableName = 'CV_Cerere_Transfer_Detalii' "
             "AND Required = 0 AND AllowZeroLength = 0 ORDER BY rowid")))
        ruled.append(v.toString());
    QCOMPARE(ruled, m_schema.table(QStringLiteral("CV_Cerere_Transfer_Detalii"))->columnNames());
    // CV_Cerere_Transfer_Detalii has 20 columns, so the total of 20 means that table's rows are
    // the only rules the template ships with.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM SYS_ColumnRules")).toInt(), 20);

    // None of the transaction and master tables holds a row in a new database.
    for (const char *empty : {"KO_TER", "KO_LINII", "G_ARTMAG", "CV_Factura_Import", "KO_INCHIDERI", "KO_CC"})
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(empty)).toInt(), 0);
}

// Checks that every account parameter that is set names exactly one account in KO_PC, and that
// five of them are always set. It also checks that each journal parameter names a journal of type
// C, V or D, and that the accounts used by fixed articles and VAT rates exist.
void tst_Schema::parametersReferToShippedAccountsAndJournals()
{
    const QStringList accounts{"Client", "CONTCLIENTI", "CONTFURNIZORI", "ContPlataBeneficiar", "TVAVanzare",
                               "TVACumparare", "ContVenituri", "CONTVAMA", "CONTINTRPROD", "CONTAVIZEXP_M",
                               "CONTAVIZEXP_P", "CONTNIR"};
    for (const QString &c : accounts) {
        // A NULL parameter is allowed here; the loop below decides which of them must be set.
        const QVariant code = scalar(QStringLiteral("SELECT %1 FROM KO_PAR").arg(c));
        if (!code.isNull())
            QVERIFY2(scalar(QStringLiteral("SELECT count(*) FROM KO_PC WHERE CONT = (SELECT %1 FROM KO_PAR)").arg(c)).toInt() == 1,
                     qPrintable(c));
    }
    for (const char *required : {"Client", "CONTCLIENTI", "ContPlataBeneficiar", "TVAVanzare", "TVACumparare"})
        QVERIFY2(!scalar(QStringLiteral("SELECT %1 FROM KO_PAR").arg(QLatin1String(required))).isNull(), required);
    QCOMPARE(scalar(QStringLiteral("SELECT Client FROM KO_PAR")).toString(), QStringLiteral("4111"));
    QCOMPARE(scalar(QStringLiteral("SELECT TVAVanzare || ',' || TVACumparare FROM KO_PAR")).toString(),
             QStringLiteral("4427,4426"));

    // The parameters window offers journals of types C, V and D; the posting needs a sales journal.
    const QStringList journals{"JURFACCLI", "JURFACSTORNO", "JURFACFUR", "JURFACIMP", "JURAVIZ", "JURBONINTR",
                               "JURBONCONS", "JURNIR"};
    for (const QString &c : journals) {
        if (!scalar(QStringLiteral("SELECT %1 FROM KO_PAR").arg(c)).isNull())
            QVERIFY2(scalar(QStringLiteral("SELECT count(*) FROM KO_JUR WHERE TIP IN ('C', 'V', 'D') "
                                           "AND COD = (SELECT %1 FROM KO_PAR)").arg(c)).toInt() == 1,
                     qPrintable(c));
    }
    QCOMPARE(scalar(QStringLiteral("SELECT J.TIP FROM KO_JUR J JOIN KO_PAR P ON J.COD = P.JURFACCLI")).toString(),
             QStringLiteral("V"));

    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM CV_ArticoleFixeConturi F LEFT JOIN KO_PC P ON P.CONT = F.Cont "
                                   "WHERE P.CONT IS NULL")).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM KO_COTE C LEFT JOIN KO_PC P ON P.CONT = C.CONT "
                                   "WHERE P.CONT IS NULL")).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT TITLU FROM KO_PC WHERE CONT = '4427'")).toString(),
             QStringLiteral("TVA COLECTATA"));
    for (const char *account : {"4111", "401", "4426", "4427", "704", "706", "708", "5121", "5311", "461", "462", "446", "447"})
        QVERIFY2(scalar(QStringLiteral("SELECT count(*) FROM KO_PC WHERE CONT = '%1'").arg(QLatin1String(account))).toInt() == 1,
                 account);
    // VENIT holds 7 in the seed, so the pattern becomes 7%. It matches at least the accounts 704,
    // 706 and 708 checked above.
    QVERIFY(scalar(QStringLiteral("SELECT count(*) FROM KO_PC WHERE CONT LIKE (SELECT VENIT FROM KO_PAR) || '%'")).toInt() >= 3);
}

// The only user is admin with type 0. The lookup with ADMIN finds it because NUME compares
// ignoring case. The stored value is a hash, never the password itself, and it accepts the
// password in either case but not with a character appended.
void tst_Schema::adminUserHasHashedPassword()
{
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM UTILIZATORI")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT NUME || '/' || TIP FROM UTILIZATORI")).toString(), QStringLiteral("admin/0"));
    const QString stored = scalar(QStringLiteral("SELECT PAROLA FROM UTILIZATORI WHERE NUME = 'ADMIN'")).toString();
    const QString password = QStringLiteral(TOLVANIX_ADMIN_PASSWORD);
    QVERIFY(stored != password);
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(PasswordHash::verify(password.toLower(), stored));
    QVERIFY(PasswordHash::verify(password.toUpper(), stored));
    QVERIFY(!PasswordHash::verify(password + QStringLiteral("x"), stored));
}

// Typed text matches regardless of case, even for letters with diacritics, while blanks still
// count. An empty password matches only an empty entry.
void tst_Schema::passwordHash_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("as set") << "Parola1" << "Parola1" << true;
    QTest::newRow("lower case") << "Parola1" << "parola1" << true;
    QTest::newRow("upper case") << "Parola1" << "PAROLA1" << true;
    QTest::newRow("other password") << "Parola1" << "Parola2" << false;
    QTest::newRow("empty typed") << "Parola1" << "" << false;
    QTest::newRow("trailing blank counts") << "Parola1" << "Parola1 " << false;
    QTest::newRow("diacritics fold") << QStringLiteral("ștefan") << QStringLiteral("ȘTEFAN") << true;
    QTest::newRow("empty password") << "" << "" << true;
}

void tst_Schema::passwordHash()
{
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    const QString stored = PasswordHash::hash(password);
    // Every hash is stored in the Argon2id string format, which begins with $argon2id$.
    QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
    // The upper-cased password must not appear in the stored text. For an empty password, a
    // control character is checked instead, because every string contains the empty string.
    QVERIFY(!stored.contains(password.isEmpty() ? QStringLiteral("\x01") : password.toUpper()));
    QCOMPARE(PasswordHash::verify(typed, stored), matches);
    // Hashing the same password twice gives different text, so each call uses a fresh salt.
    QVERIFY(PasswordHash::hash(password) != stored);

    // A value that is not a hash (a password kept in plain text, say) never lets anyone in.
    QVERIFY(!PasswordHash::verify(password, password));
    QVERIFY(!PasswordHash::verify(password, QString()));
    QVERIFY(!PasswordHash::verify(password, QStringLiteral("$argon2id$garbage")));
}

// Creating over an existing file must throw TvError number 58 and leave the file's bytes
// untouched. It must also leave nothing else behind, hidden files included. A path whose folders
// are missing must throw as well, without creating any folder.
void tst_Schema::createRefusesAnExistingFile()
{
    const QString dir = TestSupport::tempDir() + QStringLiteral("/existing");
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/Zelmar01.mdb");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    try {
        TemplateDb::create(path);
        QFAIL("an existing file was overwritten");
    } catch (const TvError &e) {
        QCOMPARE(e.number(), 58L);
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"Zelmar01.mdb"});

    QVERIFY_THROWS_EXCEPTION(TvError, TemplateDb::create(dir + QStringLiteral("/no/such/folder/Zelmar.mdb")));
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{"Zelmar01.mdb"});
}

// Creates a database with its own admin password and reads the stored hash read-only. The password
// is accepted in lower case, and the default name admin does not work as a password. No file
// beginning with .Alta is left in the folder afterwards.
void tst_Schema::createTakesTheGivenAdminPassword()
{
    const QString path = TestSupport::tempDir() + QStringLiteral("/Alta.mdb");
    TemplateDb::create(path, QStringLiteral("Secret9"));
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(db, &sqlite3_close);
    sqlite3_stmt *st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "SELECT PAROLA FROM UTILIZATORI WHERE NUME = 'admin'", -1, &st, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    const QString stored = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    QVERIFY(PasswordHash::verify(QStringLiteral("secret9"), stored));
    QVERIFY(!PasswordHash::verify(QStringLiteral("admin"), stored));
    QCOMPARE(QDir(TestSupport::tempDir()).entryList({QStringLiteral(".Alta*")}, QDir::Files | QDir::Hidden), QStringList());
}

// With no ledger lines the view is empty. From four lines, with partners 5, NULL, 5 and 9, it
// lists 5 and 9 once each, so it yields the distinct partners that are not null.
void tst_Schema::qryTertiLiniiListsLedgerPartners()
{
    QCOMPARE(column(QStringLiteral("SELECT * FROM qryTertiLinii")), QVariantList());
    QCOMPARE(exec(QStringLiteral("INSERT INTO KO_LINII (NDI, NRLINIE, TERT) VALUES (1, 1, 5), (1, 2, NULL), (2, 1, 5), "
                                 "(2, 2, 9)")),
             QString());
    QCOMPARE(column(QStringLiteral("SELECT TERT FROM qryTertiLinii ORDER BY TERT")), (QVariantList{5, 9}));
    // The filter compares TERT with the integer 9 produced by the cast, so the view's values
    // compare as integers.
    QCOMPARE(scalar(QStringLiteral("SELECT TERT FROM qryTertiLinii WHERE TERT = CAST('9' AS INTEGER)")).toInt(), 9);
}

// The template file shipped beside the binaries must have the same tables, columns and views as
// the fixture made in initTestCase. When the sqlite3 shell is installed, the file must also pass
// an integrity check and give up every row of every object to it.
void tst_Schema::templateMatchesScriptAndOpensInSqliteShell()
{
    const QString templatePath = TestSupport::binDir() + QLatin1Char('/') + TemplateDb::fileName();
    QVERIFY2(QFile::exists(templatePath), qPrintable(templatePath));

    // The build's template is made from the same script as the fixture.
    const DatabaseSchema built = TableMetadata::read(templatePath);
    QCOMPARE(built.tableNames(), m_schema.tableNames());
    for (const TableInfo &t : m_schema.tables)
        QCOMPARE(built.table(t.name)->columnNames(), t.columnNames());
    QCOMPARE(built.viewNames(), m_schema.viewNames());

    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        QSKIP("the sqlite3 command-line shell is not installed");

    QString sql = QStringLiteral("PRAGMA integrity_check;");
    QStringList objects = built.tableNames() + built.viewNames();
    objects << QStringLiteral("SYS_ColumnRules") << QStringLiteral("sqlite_sequence");
    for (const QString &name : objects)
        sql += QStringLiteral("SELECT count(*) FROM %1;SELECT * FROM %1;").arg(quoted(name));
    // The last line prints the company row's version and name in a form that can be found in the
    // output.
    sql += QStringLiteral("SELECT '#' || VERSIUNE || '|' || DENUMIRE FROM KO_INFO;");

    QProcess process;
    // The shell opens the file read-only, so the template stays untouched. -bail stops at the
    // first error and -batch keeps it non-interactive. The script follows the path as one argument
    // and runs before the shell exits.
    process.start(shell, {QStringLiteral("-readonly"), QStringLiteral("-bail"), QStringLiteral("-batch"), templatePath, sql});
    // The wait gives up after 60 seconds.
    QVERIFY(process.waitForFinished(60000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, qPrintable(errors));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    const QStringList out = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The first output line comes from integrity_check. The #127|SOCIETATE line holds the same
    // values that seedRows checks.
    QCOMPARE(out.first(), QStringLiteral("ok"));
    QVERIFY(out.contains(QStringLiteral("#127|SOCIETATE")));
}

// What a revision is said to have added is a table or a column of the template, under its name:
// a name spelt otherwise would leave the real one asked of every older backup, which a restore
// would then refuse. Revisions come oldest first, none newer than the program.
void tst_Schema::structureRevisionsNameWhatTheTemplateHas()
{
    // objectNames gives entries like "table NAME", with the name in upper case. program is the
    // last dot-separated part of the version, so a version ending in .35 gives 35.
    const QStringList objects = TemplateDb::objectNames();
    const int program = QStringLiteral(TOLVANIX_VERSION).section(QLatin1Char('.'), -1).toInt();
    int previous = 0;
    for (const StructureRevisions::Revision &revision : StructureRevisions::all()) {
        // Revision numbers must rise strictly from above 0, and none may exceed program.
        QVERIFY2(revision.number > previous && revision.number <= program, qPrintable(QString::number(revision.number)));
        previous = revision.number;
        QVERIFY(!revision.added.isEmpty());
        for (const QString &added : revision.added) {
            // An entry is a table or Table.Column: KO_TER.CT splits into KO_TER and CT, while
            // KO_CC leaves the column empty.
            const QString table = added.section(QLatin1Char('.'), 0, 0);
            const QString column = added.section(QLatin1Char('.'), 1);
            QVERIFY2(objects.contains(QStringLiteral("table ") + table.toUpper()), qPrintable(added));
            if (!column.isEmpty())
                QVERIFY2(m_schema.table(table) && m_schema.table(table)->column(column), qPrintable(added));
            // Asked of the files of that revision, not of those before it.
            QVERIFY2(StructureRevisions::alwaysHad(revision.number, table, column), qPrintable(added));
            QVERIFY2(!StructureRevisions::alwaysHad(revision.number - 1, table, column), qPrintable(added));
            // With no revision given, alwaysHad must be false for anything a revision added.
            QVERIFY2(!StructureRevisions::alwaysHad(std::nullopt, table, column), qPrintable(added));
        }
    }
}

// Supplies main with a non-GUI application object. The moc include that follows is needed because
// tst_Schema declares Q_OBJECT in this .cpp file.
QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"
