/*
 * Builds a year's worth of a company once, then measures three things against a baseline of the
 * same run. The first is the export through ExportIE, set against a hand-written pass over the C
 * API. The second is the import of that export into a fresh company through ImportIE, set against
 * bare staging and merge statements. The third is a rowset read of one million rows, set against
 * ten reads of one hundred thousand. A lazily built static Fixture holds the office, the import
 * file and the pristine target, and every import iteration starts from a new copy of that target.
 * main pairs each figure with its baseline under an aim of 2x.
 */
#include "BenchCompany.h"
#include "BenchProcess.h"
#include "BenchRatio.h"
#include "Connection.h"
#include "DeclType.h"
#include "ExportIE.h"
#include "ImportIE.h"
#include "Session.h"
#include "Statement.h"
#include "TemplateDb.h"
#include "Transaction.h"
#include "XmlRowset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

// The exchange file of a year: 100,000 ledger lines, 1,000 partners, the chart of accounts. The
// export (read, write the whole file, mark the lines) is set against the bare reads, the same
// XML text written by hand and the same marking; the import (read the whole file, stage, merge)
// against a bare pass of the XML reader and the same inserts and merge statements through the C
// API. Ratios are printed at the end.

namespace {

// Every fourth ledger line is a client line, so 100,000 lines make 25,000 notes; the import checks
// expect exactly kPartners new partners.
constexpr int kLines = 100000;
constexpr int kPartners = 1000;
constexpr int kAccounts = 200;
// Lines are dated (i / 4) % 365 days after kFrom, that is day 0 to 364, and 2026 has 365 days, so
// every line falls inside kFrom..kTo and is exported and marked.
const QDate kFrom(2026, 1, 1);
const QDate kTo(2026, 12, 31);

// The exporting office: the rows a year of postings leaves.
void fillOffice(const QString &)
{
    // benchCompany has set gConnectionString to the new office before calling fill, so this opens
    // the office; one transaction covers every insert.
    const Connection c = Connection::openConnectionString(gConnectionString);
    Transaction tx(c);
    {
        // Only COD, NUME and CODFISCAL vary; the other columns are the same literal for every
        // partner.
        Statement st(c, "INSERT INTO KO_TER (COD, NUME, TIP, CODFISCAL, AD, ORAS, TARA, TELEFON, BANCA, CONTBANCAR, SOLD, "
                        "PlatesteTVA, CT) VALUES (?, ?, 'C', ?, 'Str. Lunga nr. 7', 'Bucuresti', 'Romania', '021 123 45 67', "
                        "'Banca Comerciala', 'RO49AAAA1B31007593840000', 0, 1, 'RO')");
        // Names are unique ("Client 1 SRL" to "Client 1000 SRL"), and the import matches partners
        // by NUME, so each of them counts as new in an empty target.
        for (int i = 1; i <= kPartners; ++i) {
            insertRow(st, {Value(i), Value(QStringLiteral("Client %1 SRL").arg(i)), Value(QStringLiteral("RO%1").arg(1000000 + i))});
        }
    }
    {
        // Accounts 4111.1 to 4111.200, each with fixed opening figures that the bare import later
        // zeroes.
        Statement st(c, "INSERT INTO KO_PC (CONT, TITLU, CREARE, DEBITN, CREDITN, SOLDN) VALUES (?, ?, '2020-01-01', 10, 5, 5)");
        for (int i = 1; i <= kAccounts; ++i) {
            insertRow(st, {Value(QStringLiteral("4111.%1").arg(i)), Value(QStringLiteral("Clienti analitic %1").arg(i))});
        }
    }
    c.execute("INSERT INTO KO_CC (COD, TITLU, UTILIZABIL) VALUES ('C1', 'Centru 1', 'D'), ('C2', 'Centru 2', 'D')");
    // Eleven placeholders, bound in the order NDI, NRLINIE, DATAINR, CONT, DEBIT, CREDIT, DOC,
    // MARCA, TERT, DATASCAD, TIMP.
    Statement st(c, "INSERT INTO KO_LINII (NDI, NRLINIE, JURNAL, DATAINR, CONT, EXPL, DEBIT, CREDIT, DOC, MARCA, LITM, CODBUG, "
                    "CODTREZO, COD, CURS, DEVDEBIT, DEVCREDIT, CANTIT, TERT, TVA_LINREF, CODOPER, COTATVA, PROV, CODCC, DATASCAD, "
                    "UTILIZATOR, TIMP, CodIE, CodSucursala, ID_Formula, DocExplicatie, TIPDOC) VALUES (?, ?, 'V', ?, ?, "
                    "'Factura client', ?, ?, ?, ?, '', '', '', 'LEI', 1, 0, 0, 0, ?, 0, 0, 19, '', '', ?, 'ADMIN', ?, '', '01', 0, "
                    "'Factura', '')");
    for (int i = 0; i < kLines; ++i) {
        const int note = 1 + i / 4;
        const QDate day = kFrom.addDays((i / 4) % 365);
        const bool client = i % 4 == 0;
        insertRow(st, {Value(note), Value(1 + i % 4), Value(day), Value(client ? QStringLiteral("4111") : QStringLiteral("704")),
                       Value(client ? 119.0 + i % 100 : 0.0), Value(client ? 0.0 : 39.67 + i % 100), Value(QString::number(note)),
                       Value(client ? QString::number(note) : QString()), Value(1 + note % kPartners), Value(day.addMonths(1)),
                       Value(day.startOfDay().addSecs(36000))});
    }
    tx.commit();
}

// Built on the first fixture() call, which comes before the timed loop or inside paused timing, so
// its export and copies are never measured.
struct Fixture {
    QTemporaryDir dir;
    QString office;       // the exporting company
    QString target;       // the importing company, before each import
    QString work;         // the copy each import writes
    QString file;         // a file from office 05 for the import

    Fixture()
    {
        // Creates and fills the office only once per process; gCaleBazaDate is set to its folder,
        // with a trailing slash, before the export file name is taken.
        office = benchCompany(fillOffice);
        gCaleBazaDate = QFileInfo(office).absolutePath() + QLatin1Char('/');
        // The empty template stays untouched; imports write only to work, so every iteration
        // merges into the same starting state.
        target = dir.filePath("Zelmar02.base");
        TemplateDb::create(target);
        work = dir.filePath("Zelmar02.mdb");
        const QString exported = ExportIE::FisierExport();
        // Exports as office 01, then rewrites the CodCC element to 05 so that the file arrives as
        // another branch. If the export spells that element differently, the replace finds nothing
        // and the file keeps 01.
        ExportIE::GenerateXML("01", kFrom, kTo, 0, false, exported);
        QFile in(exported);
        in.open(QIODevice::ReadOnly);
        QByteArray x = in.readAll();
        x.replace("<CodCC>01</CodCC>", "<CodCC>05</CodCC>");
        file = dir.filePath("Export05.xml");
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(x);
    }

    // A fresh importing company as the session's database.
    void freshTarget()
    {
        // Closes every connection before the file under them is removed, and removes it first
        // because QFile::copy does not overwrite an existing file.
        Connection::closeAll();
        QFile::remove(work);
        QFile::copy(target, work);
        gConnectionString = Connection::makeConnectionString(work);
    }

    void useOffice()
    {
        // Puts the session back on the office, because an import case run earlier leaves it on the
        // work copy.
        Connection::closeAll();
        gConnectionString = Connection::makeConnectionString(office);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Failures are printed and the run goes on, so a broken statement shows in the output without
// stopping the benchmark.
void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
}

// Escapes the four characters that matter inside a double-quoted attribute; every other byte,
// UTF-8 sequences included, is copied as it is.
void escape(std::string &out, const unsigned char *text)
{
    for (const unsigned char *p = text; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += char(*p);
        }
    }
}

// One table as the rowset format writes it, straight from the statement.
void bareRowset(sqlite3 *db, const std::string &element, const std::string &sql, const std::string &from,
                const std::string &to, std::string &out, FILE *f)
{
    // With from non-empty the statement must have exactly two parameters, the first and last date
    // as ISO text.
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    if (!from.empty()) {
        sqlite3_bind_text(st, 1, from.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, to.c_str(), -1, SQLITE_TRANSIENT);
    }
    const int n = sqlite3_column_count(st);
    out += "  <" + element + ">\n   <xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\" xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-"
           "00AA00C14882\" xmlns:rs=\"urn:schemas-microsoft-com:rowset\" xmlns:z=\"#RowsetSchema\">\n    <s:Schema id=\"RowsetSchema\">"
           "\n     <s:ElementType name=\"row\" content=\"eltOnly\" rs:updatable=\"true\">\n";
    // Column names, base tables and origin columns come from SQLite's column metadata, and every
    // column is declared as a string.
    for (int i = 0; i < n; ++i) {
        out += "      <s:AttributeType name=\"";
        out += sqlite3_column_name(st, i);
        out += "\" rs:number=\"" + std::to_string(i + 1) + "\" rs:nullable=\"true\" rs:write=\"true\" rs:basetable=\"";
        out += sqlite3_column_table_name(st, i);
        out += "\" rs:basecolumn=\"";
        out += sqlite3_column_origin_name(st, i);
        out += "\">\n       <s:datatype dt:type=\"string\" dt:maxLength=\"255\"/>\n      </s:AttributeType>\n";
    }
    out += "      <s:extends type=\"rs:rowbase\"/>\n     </s:ElementType>\n    </s:Schema>\n    <rs:data>\n";
    while (sqlite3_step(st) == SQLITE_ROW) {
        out += "     <z:row";
        for (int i = 0; i < n; ++i) {
            // NULL and empty text are both left out of the row, so a reader sees them as the same
            // missing attribute (bareRead stages such a column as NULL).
            if (sqlite3_column_type(st, i) == SQLITE_NULL)
                continue;
            const unsigned char *text = sqlite3_column_text(st, i);
            if (!*text)
                continue;
            out += ' ';
            out += sqlite3_column_name(st, i);
            out += "=\"";
            escape(out, text);
            out += '"';
        }
        out += "/>\n";
        // Once the buffer passes 1 MiB (1,048,576 bytes) it is written out and emptied, so memory
        // stays bounded for 100,000 lines; whatever remains is written by the caller's final
        // fwrite.
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    }
    out += "    </rs:data>\n   </xml>\n  </" + element + ">\n";
    sqlite3_finalize(st);
}

// Mirrors the export inside one write transaction. The tables are written in the order Terti,
// PlanConturi, Linii, then the marking, then CC and Jurnale; the file is written to a .tmp file,
// synced and renamed, and only then is the transaction committed.
void BM_ExportBare(benchmark::State &state)
{
    fixture().useOffice();
    const QString path = ExportIE::FisierExport();
    const std::string tmp = (path + ".tmp").toStdString();
    const std::string from = kFrom.toString(Qt::ISODate).toStdString(), to = kTo.toString(Qt::ISODate).toStdString();
    for (auto _ : state) {
        const Connection c = Connection::openConnectionString(gConnectionString);
        sqlite3 *db = c.handle();
        exec(db, "BEGIN IMMEDIATE");
        FILE *f = std::fopen(tmp.c_str(), "wb");
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IE>\n <HEADER>\n  <CodCC>01</CodCC>\n  <DataInceput>" + from
                          + "</DataInceput>\n  <DataSfarsit>" + to + "</DataSfarsit>\n  <TipPlanCont>0</TipPlanCont>\n  "
                          "<EsteCentru>False</EsteCentru>\n </HEADER>\n <Tables>\n";
        bareRowset(db, "Terti", "SELECT * FROM KO_TER", {}, {}, out, f);
        bareRowset(db, "PlanConturi", "SELECT * FROM KO_PC", {}, {}, out, f);
        bareRowset(db, "Linii", "SELECT * FROM KO_LINII WHERE DATAINR >= ? AND DATAINR <= ?", from, to, out, f);
        sqlite3_stmt *mark = nullptr;
        sqlite3_prepare_v2(db, "UPDATE KO_LINII SET CodIE = 'E' WHERE DATAINR >= ? AND DATAINR <= ?", -1, &mark, nullptr);
        sqlite3_bind_text(mark, 1, from.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(mark, 2, to.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(mark);
        sqlite3_finalize(mark);
        bareRowset(db, "CC", "SELECT * FROM KO_CC", {}, {}, out, f);
        bareRowset(db, "Jurnale", "SELECT * FROM KO_JUR", {}, {}, out, f);
        out += " </Tables>\n</IE>\n";
        std::fwrite(out.data(), 1, out.size(), f);
        std::fflush(f);
        fsync(fileno(f));
        std::fclose(f);
        std::rename(tmp.c_str(), path.toStdString().c_str());
        exec(db, "COMMIT");
    }
    // RatioReporter records this counter as "BM_ExportBare.lines".
    state.counters["lines"] = kLines;
}
// Runs exactly three iterations instead of letting the library choose how many, as the other
// export and import cases do.
BENCHMARK(BM_ExportBare)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Export(benchmark::State &state)
{
    fixture().useOffice();
    const QString path = ExportIE::FisierExport();
    for (auto _ : state)
        ExportIE::GenerateXML("01", kFrom, kTo, 0, false, path);
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3);

// The rows of one staged table as the file gives them: texts by column.
struct BareTable {
    // rows and present run parallel to columns; present[r][i] is 0 when row r had no attribute for
    // column i, and that column is then bound as NULL.
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<char>> present;
};

// Staging only partners, accounts and cost centres: a Linii or Jurnale element clears current, so
// their schemas and rows are skipped. Each attribute is matched to a column by a linear scan.
void bareRead(const QString &path, BareTable &terti, BareTable &pc, BareTable &cc)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader r(&file);
    BareTable *current = nullptr;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = r.name();
        if (name == u"Terti")
            current = &terti;
        else if (name == u"PlanConturi")
            current = &pc;
        else if (name == u"CC")
            current = &cc;
        else if (name == u"Linii" || name == u"Jurnale")
            current = nullptr;
        else if (current && name == u"AttributeType")
            current->columns.push_back(r.attributes().value(QLatin1String("name")).toString().toStdString());
        else if (current && name == u"row") {
            // The rowset's schema comes before its data, so columns is already complete when the
            // first row arrives.
            std::vector<std::string> row(current->columns.size());
            std::vector<char> present(current->columns.size(), 0);
            for (const QXmlStreamAttribute &a : r.attributes())
                for (size_t i = 0; i < current->columns.size(); ++i)
                    if (a.name() == QLatin1String(current->columns[i].c_str())) {
                        row[i] = a.value().toString().toStdString();
                        present[i] = 1;
                    }
            current->rows.push_back(std::move(row));
            current->present.push_back(std::move(present));
        }
    }
}

// Column names from the file go into the SQL unquoted. Every column is bound again for every row,
// because sqlite3_reset keeps the previous bindings. SQLITE_STATIC holds because t outlives each
// step.
void bareStage(sqlite3 *db, const char *table, const BareTable &t)
{
    std::string sql = std::string("INSERT INTO ") + table + " (";
    std::string marks;
    for (size_t i = 0; i < t.columns.size(); ++i) {
        sql += (i ? "," : "") + t.columns[i];
        marks += i ? ",?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    for (size_t r = 0; r < t.rows.size(); ++r) {
        for (size_t i = 0; i < t.columns.size(); ++i) {
            if (t.present[r][i])
                sqlite3_bind_text(st, int(i + 1), t.rows[r][i].c_str(), -1, SQLITE_STATIC);
            else
                sqlite3_bind_null(st, int(i + 1));
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

void BM_ImportBare(benchmark::State &state)
{
    for (auto _ : state) {
        // Copying the target is left out of the timing; reading, staging and merging are measured.
        state.PauseTiming();
        fixture().freshTarget();
        state.ResumeTiming();
        BareTable terti, pc, cc;
        bareRead(fixture().file, terti, pc, cc);
        const Connection c = Connection::openConnectionString(gConnectionString);
        sqlite3 *db = c.handle();
        exec(db, "BEGIN IMMEDIATE");
        // Staging tables are emptied first, since the target copy may hold staged rows from an
        // earlier import.
        for (const char *t : {"DELETE FROM tmp_Ter", "DELETE FROM tmp_PC", "DELETE FROM tmp_CC", "DELETE FROM tmp_Linii"})
            exec(db, t);
        bareStage(db, "tmp_Ter", terti);
        bareStage(db, "tmp_PC", pc);
        bareStage(db, "tmp_CC", cc);
        // A file partner whose code is not yet in KO_TER but whose name already is gets linked to
        // the existing code and is then dropped from staging, so it is not added twice.
        exec(db, "INSERT INTO \"Terti - Asocieri CS\" (ID_TertSucursala, ID_TertCentru, CodSucursala) SELECT t.COD, k.COD, '05' "
                 "FROM tmp_Ter t INNER JOIN KO_TER k ON t.NUME = k.NUME WHERE t.COD NOT IN (SELECT COD FROM KO_TER) "
                 "ORDER BY t.rowid, k.COD");
        exec(db, "DELETE FROM tmp_Ter WHERE COD IN (SELECT t.COD FROM tmp_Ter t INNER JOIN KO_TER k ON t.NUME = k.NUME "
                 "WHERE t.COD NOT IN (SELECT COD FROM KO_TER))");
        // MAX over an empty KO_TER is NULL, which sqlite3_column_int64 reads as 0, so new codes
        // then start at 1.
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT MAX(COD) FROM KO_TER", -1, &st, nullptr);
        sqlite3_step(st);
        sqlite3_int64 last = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        // Each partner whose name is new, in file order, gets the next code (last + 1). Its row is
        // copied from staging under that code and linked as branch code to centre code for branch
        // 05; with an empty KO_TER, file partner 7 becomes partner 7.
        std::vector<std::pair<sqlite3_int64, sqlite3_int64>> noi;
        sqlite3_prepare_v2(db, "SELECT t.rowid, t.COD FROM tmp_Ter t WHERE t.NUME IS NOT NULL AND NOT EXISTS "
                               "(SELECT 1 FROM KO_TER k WHERE k.NUME = t.NUME) ORDER BY t.rowid", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            noi.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1));
        sqlite3_finalize(st);
        // Leaves out the file's first column, which the insert replaces with the new code.
        std::string cols;
        for (size_t i = 1; i < terti.columns.size(); ++i)
            cols += (i > 1 ? "," : "") + terti.columns[i];
        sqlite3_stmt *add = nullptr, *link = nullptr;
        sqlite3_prepare_v2(db, ("INSERT INTO KO_TER (COD," + cols + ") SELECT ?," + cols + " FROM tmp_Ter WHERE rowid = ?").c_str(),
                           -1, &add, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO \"Terti - Asocieri CS\" (ID_TertSucursala, ID_TertCentru, CodSucursala) VALUES (?, ?, ?)",
                           -1, &link, nullptr);
        for (const auto &[rowid, cod] : noi) {
            ++last;
            sqlite3_bind_int64(add, 1, last);
            sqlite3_bind_int64(add, 2, rowid);
            sqlite3_step(add);
            sqlite3_reset(add);
            sqlite3_bind_int64(link, 1, cod);
            sqlite3_bind_int64(link, 2, last);
            sqlite3_bind_text(link, 3, "05", -1, SQLITE_STATIC);
            sqlite3_step(link);
            sqlite3_reset(link);
        }
        sqlite3_finalize(add);
        sqlite3_finalize(link);
        // Accounts arrive without creation date, budget code or opening figures, and only accounts
        // whose CONT is not yet in KO_PC are inserted.
        exec(db, "UPDATE tmp_PC SET CREARE = NULL, DEBITN = 0, CREDITN = 0, CODBUG = NULL, DEBITN_1 = 0, CREDITN_1 = 0, SOLDN = 0");
        exec(db, "INSERT INTO KO_PC (CONT,TITLU,CREARE,DEBITN,CREDITN,CODBUG,DEBITN_1,CREDITN_1,SOLDN) SELECT t.CONT,t.TITLU,"
                 "t.CREARE,t.DEBITN,t.CREDITN,t.CODBUG,t.DEBITN_1,t.CREDITN_1,t.SOLDN FROM tmp_PC t LEFT JOIN KO_PC k "
                 "ON t.CONT = k.CONT WHERE k.CONT IS NULL ORDER BY t.rowid");
        exec(db, "COMMIT");
        // An empty target yields exactly kPartners new names; any other count means staging or
        // matching went wrong.
        if (noi.size() != size_t(kPartners))
            state.SkipWithError("the bare import added the wrong number of partners");
    }
}
BENCHMARK(BM_ImportBare)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Import(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        fixture().freshTarget();
        state.ResumeTiming();
        // Incarca reads the file, and Importa stages and merges it; a false return marks the run
        // as an error.
        if (!ImportIE::Importa(ImportIE::Incarca(fixture().file)))
            state.SkipWithError("the import was refused");
    }
    // Runs after the loop, on the last iteration's target: one association row per imported
    // partner is expected.
    const Connection c = Connection::openConnectionString(gConnectionString);
    if (c.scalar("SELECT count(*) FROM \"Terti - Asocieri CS\"").toInt() != kPartners)
        state.SkipWithError("the import added the wrong number of partners");
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);

// A partners' rowset of 100,000 rows, and the same rows ten times over in one file: reading the
// large file should cost what ten reads of the small one do, whatever the number of rows.
struct RowsetFiles {
    QTemporaryDir dir;
    QString small = dir.filePath("terti100k.xml");
    QString large = dir.filePath("terti1M.xml");

    RowsetFiles()
    {
        using namespace AdoType;
        QList<Field> fields;
        for (const auto &[name, type] : std::vector<std::pair<const char *, int>>{
                 {"COD", Integer}, {"NUME", VarWChar}, {"CODFISCAL", VarWChar}, {"AD", VarWChar}, {"ORAS", VarWChar},
                 {"TELEFON", VarWChar}, {"SOLD", AdoType::Currency}, {"PlatesteTVA", Boolean}}) {
            Field f;
            f.name = QString::fromLatin1(name);
            f.type = type;
            f.size = type == VarWChar ? 50 : 0;
            fields.append(f);
        }
        Recordset rs(fields);
        for (int i = 1; i <= 100000; ++i)
            rs.appendRow({Value(i), Value(QStringLiteral("Client %1 SRL").arg(i)), Value(QStringLiteral("RO%1").arg(1000000 + i)),
                          Value(QStringLiteral("Str. Lunga nr. %1").arg(i % 300)), Value(QStringLiteral("Bucuresti")),
                          Value(QStringLiteral("021 123 45 67")), Value(::Currency::fromDouble(i * 1.25)), Value(i % 2 == 0)});
        XmlRowset::write(rs, small, QStringLiteral("KO_TER"));
        QFile in(small);
        in.open(QIODevice::ReadOnly);
        const QByteArray text = in.readAll();
        // sizeof counts the terminating NUL, hence the - 1, so begin is the first byte after the
        // 9-character "<rs:data>".
        const qsizetype begin = text.indexOf("<rs:data>") + qsizetype(sizeof("<rs:data>") - 1);
        const qsizetype end = text.indexOf("</rs:data>");
        QFile out(large);
        out.open(QIODevice::WriteOnly);
        // The large file is the small file's head, its rows ten times over and its tail, so the
        // same COD values repeat ten times.
        out.write(text.left(begin));
        for (int copy = 0; copy < 10; ++copy)
            out.write(text.mid(begin, end - begin));
        out.write(text.mid(end));
    }
};

RowsetFiles &rowsetFiles()
{
    static RowsetFiles f;
    return f;
}

// Reads the whole file each call; the recordset is freed on return, so that freeing is timed as
// well.
void readRowset(benchmark::State &state, const QString &path, int expected)
{
    const Recordset rs = XmlRowset::read(path);
    if (rs.recordCount() != expected)
        state.SkipWithError("the rowset was not read whole");
}

void BM_ReadRowset100kTenTimes(benchmark::State &state)
{
    // The files are made before the loop, so creating them is never timed.
    const QString path = rowsetFiles().small;
    for (auto _ : state)
        for (int i = 0; i < 10; ++i)
            readRowset(state, path, 100000);
}
BENCHMARK(BM_ReadRowset100kTenTimes)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReadRowset1M(benchmark::State &state)
{
    const QString path = rowsetFiles().large;
    for (auto _ : state)
        readRowset(state, path, 1000000);
}
BENCHMARK(BM_ReadRowset1M)->Unit(benchmark::kMillisecond)->Iterations(2);

}

int main(int argc, char **argv)
{
    const BenchProcess process(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Each figure meets its aim when its median time is at most twice its baseline's; for the
    // rowsets, that means one million rows in one file cost at most twice ten reads of one hundred
    // thousand.
    RatioReporter reporter({{"BM_Export", "BM_ExportBare", 2}, {"BM_Import", "BM_ImportBare", 2},
                            {"BM_ReadRowset1M", "BM_ReadRowset100kTenTimes", 2}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
