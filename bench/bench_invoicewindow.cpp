/*
 * Measures the reads the invoice window makes when an invoice is chosen. company() builds a
 * database with one invoice of 500 identical article lines and seven fixed lines, and alegeFactura
 * repeats the window's calls on cBLLFacturaImport. BM_AlegereFactura runs that path, while
 * BM_BareSameQueries prepares six equivalent statements once and steps them through sqlite3. The
 * remaining benchmarks run alegeFactura on generated offices of two sizes to check whether its
 * cost grows with the office. main reports the business path against the bare one and the large
 * office against the small one.
 */
#include "BenchCompany.h"
#include "BenchOffice.h"
#include "BenchProcess.h"
#include "BenchRatio.h"
#include "Connection.h"
#include "Currency.h"
#include "Recordset.h"
#include "Session.h"
#include "business/cBLLFacturaImport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <map>
#include <sqlite3.h>

// Choosing an invoice of 500 article lines in the invoice window: the header, the client's notes,
// the fixed lines, the article lines (updatable), the totals over the lines read and the posted
// state, through the invoice record; next to the very same queries run bare with sqlite3.
namespace {

// Article lines given to the single invoice.
constexpr int kLinii = 500;
// Set inside company()'s setup and read by both BM_AlegereFactura and BM_BareSameQueries.
qint32 gFactura = 0;

QString company()
{
    return benchCompany([](const QString &path) {
        const Connection c = Connection::open(path);
        c.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME, TIP) VALUES (10, 'Client SA', 'C')"));
        c.execute(QStringLiteral("INSERT INTO CV_TARIF (ID_Tarif, Observatii, IsPublic) VALUES (1, 'T', 1)"));
        c.execute(QStringLiteral("INSERT INTO CV_Factura_Import (Nr, Data, DataScadenta, ID_Client, ID_Tarif, CotaTVA, IsImport) "
                                 "VALUES ('F1', '2026-03-10', '2026-04-10', 10, 1, 19, 1)"));
        gFactura = qint32(c.lastInsertRowId());
        // The 507 inserts share one transaction, so they commit once instead of once per
        // statement.
        c.execute(QStringLiteral("BEGIN"));
        for (int i = 0; i < kLinii; ++i)
            c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                     "PretTFT, TVA, Total, Modificabil) VALUES (?, 'A1', 'Articol', 1, 10, 10, 1.9, 11.9, 1)"),
                      {Value(gFactura)});
        // Seven fixed lines with article ids 1 to 7, each priced at 100.
        for (int i = 1; i <= 7; ++i)
            c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                     "PretTFT, TVA) VALUES (?, ?, 'Fix', 1, 100, 100, 19)"),
                      {Value(gFactura), Value(i)});
        c.execute(QStringLiteral("COMMIT"));
    });
}

// What the invoice window reads when an invoice is chosen; the number of the client's notes.
int alegeFactura(qint32 factura)
{
    // The header is loaded first; the calls after it read notes, fixed lines, article lines,
    // totals and the posted state of the invoice loaded here.
    cBLLFacturaImport f;
    f.GetFactura(factura);
    const int note = f.getNoteCalculatie().recordCount();
    benchmark::DoNotOptimize(f.GetDetaliiFIXE());
    const UpdatableRecordset linii = f.GetDetalii();
    Currency v, t;
    // The totals are given the article lines already read, so they are computed over those lines
    // rather than a new read.
    f.GetTotalFactura(v, t, &linii);
    benchmark::DoNotOptimize(f.Validata());
    benchmark::DoNotOptimize(v);
    // The note count is returned so callers can report it as a counter.
    return note;
}

void BM_AlegereFactura(benchmark::State &state)
{
    // The business object is given only a key, so the global connection string is pointed at the
    // company database before the loop.
    gConnectionString = Connection::makeConnectionString(company());
    for (auto _ : state)
        benchmark::DoNotOptimize(alegeFactura(gFactura));
}
BENCHMARK(BM_AlegereFactura)->Unit(benchmark::kMillisecond);

void BM_BareSameQueries(benchmark::State &state)
{
    const QByteArray path = company().toUtf8();
    sqlite3 *db = nullptr;
    // The return value is not checked, and neither are the prepares that follow.
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Each statement takes the invoice as ?1. The notes query fixes the client at 10, the client
    // the setup inserts, and the fifth reads the fixed lines' prices and VAT that feed the totals.
    const char *sqls[] = {
        "SELECT * FROM CV_Factura_Import WHERE ID_FacturaImport = ?1",
        "SELECT n.ID_NotaCalculatie, n.Nr, n.Data, CASE WHEN l.ID_NotaCalculatie IS NULL THEN 'NU' ELSE 'DA' END AS Inchisa, "
        "n.ID_Beneficiar, l.ID_Factura, s.ID_FacturaStorno, n.ID_Deviza AS DEVIZA FROM CV_Nota_Calculatie n "
        "LEFT JOIN CV_Factura_Note_Calculatie l ON n.ID_NotaCalculatie = l.ID_NotaCalculatie "
        "LEFT JOIN CV_Factura_Storno s ON l.ID_Factura = s.ID_Factura WHERE s.ID_FacturaStorno IS NULL "
        "AND (l.ID_Factura IS NULL OR l.ID_Factura = ?1) AND n.ID_Beneficiar = 10 ORDER BY n.Data, n.ID_NotaCalculatie",
        "SELECT rowid, *, TVA + PretTFT AS Total FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ?1 ORDER BY rowid",
        "SELECT rowid, * FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ?1 ORDER BY rowid",
        "SELECT PretTFT, TVA FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ?1",
        "SELECT EXISTS (SELECT 1 FROM qryFacturiValidate WHERE ID_FacturaImport = ?1)"};
    std::vector<sqlite3_stmt *> st;
    for (const char *s : sqls) {
        sqlite3_stmt *p = nullptr;
        sqlite3_prepare_v2(db, s, -1, &p, nullptr);
        st.push_back(p);
    }
    for (auto _ : state) {
        // Only float columns are added to sum, and every column value is passed to DoNotOptimize
        // so none of the reads can be dropped.
        double sum = 0;
        for (sqlite3_stmt *p : st) {
            sqlite3_bind_int(p, 1, gFactura);
            while (sqlite3_step(p) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(p); ++c) {
                    benchmark::DoNotOptimize(sqlite3_column_value(p, c));
                    if (sqlite3_column_type(p, c) == SQLITE_FLOAT)
                        sum += sqlite3_column_double(p, c);
                }
            // Each statement is drained and then reset, so the next iteration can bind and step it
            // again.
            sqlite3_reset(p);
        }
        benchmark::DoNotOptimize(sum);
    }
    for (sqlite3_stmt *p : st)
        sqlite3_finalize(p);
    sqlite3_close(db);
}
BENCHMARK(BM_BareSameQueries)->Unit(benchmark::kMillisecond);

// The same choice on offices made by mkoffice, of 1,000 and of 100,000 invoices
// (TOLVANIX_BENCH_INVOICES sets the larger): the last invoice of the busiest client, whose notes
// the window lists. Its cost should not follow the size of the office.
constexpr int kSmall = 1000;

// An office file and the invoice chosen in it.
struct Office {
    QString path;
    qint32 factura = 0;
};

Office &office(int invoices)
{
    // The lambda fills o.factura once the office exists. It picks the client with the most
    // invoices (LIMIT 1 keeps the first on a tie) and then the highest invoice key of that client.
    return benchOffice<Office>(invoices, [](Office &o) {
        o.factura = Connection::open(o.path)
                        .scalar(QStringLiteral("SELECT max(ID_FacturaImport) FROM CV_Factura_Import WHERE ID_Client = "
                                               "(SELECT ID_Client FROM CV_Factura_Import GROUP BY ID_Client ORDER BY count(*) DESC LIMIT 1)"))
                        .toInt();
    });
}

void alegereInBirou(benchmark::State &state, int invoices)
{
    const Office &o = office(invoices);
    int note = 0;
    for (auto _ : state)
        note = alegeFactura(o.factura);
    // The note count of the last iteration, reported with the office size so both runs can be
    // compared.
    state.counters["notes"] = note;
    state.counters["invoices"] = invoices;
}

void BM_AlegereFacturaBirouMare(benchmark::State &state)
{
    // 100000 is the default count; benchInvoices may return another.
    alegereInBirou(state, benchInvoices(100000));
}
BENCHMARK(BM_AlegereFacturaBirouMare)->Unit(benchmark::kMillisecond);

void BM_AlegereFacturaBirouMic(benchmark::State &state)
{
    alegereInBirou(state, kSmall);
}
BENCHMARK(BM_AlegereFacturaBirouMic)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    const BenchProcess process(argc, argv, BenchProcess::Kind::Core);
    benchmark::Initialize(&argc, argv);
    // Two pairs: the business path against the bare queries, and the large office against the
    // small one.
    RatioReporter reporter({{"BM_AlegereFactura", "BM_BareSameQueries", 1.5},
                            {"BM_AlegereFacturaBirouMare", "BM_AlegereFacturaBirouMic", 2}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Open connections are closed after the benchmark library shuts down.
    Connection::closeAll();
    return 0;
}
