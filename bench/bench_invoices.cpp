#include "BenchBare.h"
#include "BenchOffice.h"
#include "BenchProcess.h"
#include "BenchRatio.h"
#include "Connection.h"
#include "OfficeGenerator.h"
#include "Recordset.h"
#include "Session.h"
#include "Statement.h"
#include "Transaction.h"
#include "business/cBLLFacturaImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <vector>

// Posting the invoices of an office made by mkoffice (10,000 by default; TOLVANIX_BENCH_INVOICES
// sets another count) inside one outer transaction, next to two baselines of the same run:
// inserting the very ledger rows that posting wrote with one bare prepared statement, and the
// same reads and writes as the posting (header, lines with their accounts, journal, note and line
// numbers, the rows, the recorded note, the stamp) with bare prepared statements; both baselines
// put each invoice under a savepoint, as each posting nests in the outer one. The invoices are
// loaded before the clock starts, as the window holds its invoice before it posts. Apart: the
// posting as the window runs it, one commit (one sync of the disk) per invoice.
namespace {

int facturi()
{
    return benchInvoices(10000);
}

struct Office {
    QTemporaryDir dir;
    QString path;
    std::vector<qint32> keys;
    std::vector<std::vector<Value>> ledger;   // the rows one posting of every invoice wrote
};

std::vector<std::unique_ptr<cBLLFacturaImport>> load(size_t count);
void postAll(const std::vector<std::unique_ptr<cBLLFacturaImport>> &facturi);

Office &office()
{
    static Office o;
    if (!o.path.isEmpty())
        return o;
    o.path = o.dir.filePath(QStringLiteral("Zelmar01.mdb"));
    OfficeGenerator::Options opt;
    opt.invoices = facturi();
    opt.post = false;
    generateBenchOffice(o.path, opt);
    const Recordset rs = Connection::open(o.path).query(QStringLiteral("SELECT ID_FacturaImport FROM CV_Factura_Import ORDER BY 1"));
    for (int i = 0; i < rs.recordCount(); ++i)
        o.keys.push_back(rs.valueAt(i, 0).toInt());
    // The rows the baselines write: those of one posting of every invoice.
    {
        const auto facturi = load(o.keys.size());
        Transaction tx;
        postAll(facturi);
        tx.commit();
    }
    const Recordset ledger = Connection::open(o.path).query(QStringLiteral("SELECT * FROM KO_LINII ORDER BY NDI, NRLINIE"));
    for (int r = 0; r < ledger.recordCount(); ++r) {
        std::vector<Value> row;
        for (int c = 0; c < ledger.fieldCount(); ++c)
            row.push_back(ledger.valueAt(r, c));
        o.ledger.push_back(std::move(row));
    }
    return o;
}

void stepOnce(sqlite3_stmt *st)
{
    sqlite3_step(st);
    sqlite3_reset(st);
}

void unpost()
{
    const Connection c = Connection::open(office().path);
    c.execute(QStringLiteral("DELETE FROM KO_LINII"));
    c.execute(QStringLiteral("DELETE FROM CV_Factura_NDI"));
}

// The bare baseline's rounds, each on the office unposted again (not measured), through a plain
// handle on the office's file.
template <typename Round>
void bareRounds(benchmark::State &state, Round round)
{
    Office &o = office();
    sqlite3 *db = Connection::open(o.path).handle();
    for (auto _ : state) {
        state.PauseTiming();
        unpost();
        state.ResumeTiming();
        round(db, o);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(o.keys.size()));
}

// The invoices loaded as the search window loads one before posting it (not measured).
std::vector<std::unique_ptr<cBLLFacturaImport>> load(size_t count)
{
    std::vector<std::unique_ptr<cBLLFacturaImport>> facturi;
    for (size_t i = 0; i < count; ++i) {
        facturi.push_back(std::make_unique<cBLLFacturaImport>());
        facturi.back()->GetFactura(office().keys[i]);
    }
    return facturi;
}

void postAll(const std::vector<std::unique_ptr<cBLLFacturaImport>> &facturi)
{
    for (const auto &f : facturi) {
        if (!f->AddNoteContabile())
            std::abort();   // every invoice of the office posts
    }
}

void BM_PostInOneTransaction(benchmark::State &state)
{
    Office &o = office();
    for (auto _ : state) {
        state.PauseTiming();
        unpost();
        const auto facturi = load(o.keys.size());
        state.ResumeTiming();
        Transaction tx;
        postAll(facturi);
        tx.commit();
    }
    state.counters["rows"] = double(o.ledger.size());
    state.SetItemsProcessed(state.iterations() * int64_t(o.keys.size()));
}
BENCHMARK(BM_PostInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);


void BM_BareLedgerInserts(benchmark::State &state)
{
    bareRounds(state, [](sqlite3 *db, const Office &o) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO KO_LINII VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
        // Each invoice's rows under their own savepoint, as each posting nests in the outer transaction.
        sqlite3_stmt *savepoint = nullptr, *release = nullptr;
        sqlite3_prepare_v2(db, "SAVEPOINT tv_2", -1, &savepoint, nullptr);
        sqlite3_prepare_v2(db, "RELEASE tv_2", -1, &release, nullptr);
        qint64 nota = -1;
        for (const std::vector<Value> &row : o.ledger) {
            if (row[0].toLongLong() != nota) {
                if (nota != -1)
                    stepOnce(release);
                stepOnce(savepoint);
                nota = row[0].toLongLong();
            }
            for (size_t c = 0; c < row.size(); ++c)
                bindValue(st, int(c) + 1, row[c]);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        if (nota != -1)
            stepOnce(release);
        sqlite3_finalize(st);
        sqlite3_finalize(savepoint);
        sqlite3_finalize(release);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
}
BENCHMARK(BM_BareLedgerInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

// The posting's reads and writes (its check of the validated state, its lines with their
// accounts, its journal, its note and line numbers, the rows, the recorded note, the stamp), each a
// bare prepared statement, with no rules around them.
void BM_BareSameWork(benchmark::State &state)
{
    bareRounds(state, [](sqlite3 *db, const Office &o) {
        BareStatements b{db};
        sqlite3_stmt *validata = b.prepare("SELECT EXISTS (SELECT 1 FROM qryFacturiValidate WHERE ID_FacturaImport = ?)");
        sqlite3_stmt *fixe = b.prepare("SELECT x.ID_Articol, x.PretTFT, x.TVA, c.Cont FROM CV_Factura_Import_Detalii_FIX x "
                                       "LEFT JOIN CV_ArticoleFixeConturi c ON c.ID_ArticolFix = x.ID_Articol WHERE x.ID_FacturaImport = ?");
        sqlite3_stmt *articole = b.prepare("SELECT d.PretTFT, d.TVA, f.CONTVEN FROM CV_Factura_Import_Detalii d LEFT JOIN G_ARTMAG a "
                                           "ON a.CODART = d.ID_Articol LEFT JOIN G_FAMART f ON f.COD = a.FAMART WHERE d.ID_FacturaImport = ?");
        sqlite3_stmt *jurnal = b.prepare("SELECT f.CODJURNAL FROM CV_Factura_Import_Detalii d JOIN G_ARTMAG a ON a.CODART = d.ID_Articol "
                                         "JOIN G_FAMART f ON f.COD = a.FAMART WHERE d.ID_FacturaImport = ? ORDER BY d.rowid LIMIT 1");
        sqlite3_stmt *jurfaccli = b.prepare("SELECT JURFACCLI FROM KO_PAR");
        sqlite3_stmt *ndi = b.prepare("SELECT MAX(NDI) FROM KO_LINII");
        sqlite3_stmt *linie = b.prepare("SELECT MAX(NRLINIE) FROM KO_LINII WHERE NDI = ?");
        sqlite3_stmt *insert = b.prepare("INSERT INTO KO_LINII VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        sqlite3_stmt *record = b.prepare("INSERT INTO CV_Factura_NDI (ID_FacturaImport, NDI) VALUES (?, ?)");
        sqlite3_stmt *stamp = b.prepare("UPDATE CV_Factura_Import SET DataValidare = ? WHERE ID_FacturaImport = ?");
        sqlite3_stmt *savepoint = b.prepare("SAVEPOINT tv_2");
        sqlite3_stmt *release = b.prepare("RELEASE tv_2");
        const auto run = [](sqlite3_stmt *st) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    benchmark::DoNotOptimize(sqlite3_column_value(st, c));
            }
            sqlite3_reset(st);
        };
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        size_t row = 0;
        for (qint32 key : o.keys) {
            run(savepoint);
            for (sqlite3_stmt *st : {validata, fixe, articole, jurnal}) {
                sqlite3_bind_int(st, 1, key);
                run(st);
            }
            run(jurfaccli);
            run(ndi);
            const qint64 nota = o.ledger[row][0].toLongLong();
            while (row < o.ledger.size() && o.ledger[row][0].toLongLong() == nota) {
                sqlite3_bind_int64(linie, 1, nota);
                run(linie);
                for (size_t c = 0; c < o.ledger[row].size(); ++c)
                    bindValue(insert, int(c) + 1, o.ledger[row][c]);
                run(insert);
                ++row;
            }
            sqlite3_bind_int(record, 1, key);
            sqlite3_bind_int64(record, 2, nota);
            run(record);
            sqlite3_bind_text(stamp, 1, "2026-12-12 23:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_int(stamp, 2, key);
            run(stamp);
            run(release);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
}
BENCHMARK(BM_BareSameWork)->Unit(benchmark::kMillisecond)->Iterations(3);

// As the window posts: each invoice in its own transaction, so each pays one commit.
void BM_PostEachWithItsCommit(benchmark::State &state)
{
    const size_t n = std::min<size_t>(500, office().keys.size());
    for (auto _ : state) {
        state.PauseTiming();
        unpost();
        const auto facturi = load(n);
        state.ResumeTiming();
        postAll(facturi);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
    state.counters["postings"] = double(n);
}
BENCHMARK(BM_PostEachWithItsCommit)->Unit(benchmark::kMillisecond)->Iterations(1);

}

int main(int argc, char **argv)
{
    const BenchProcess process(argc, argv, BenchProcess::Kind::Core);
    benchmark::Initialize(&argc, argv);
    office();
    RatioReporter reporter({{"BM_PostInOneTransaction", "BM_BareLedgerInserts", 3.0}, {"BM_PostInOneTransaction", "BM_BareSameWork", 0}},
                           RatioReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double all = reporter.value("BM_PostInOneTransaction") / double(office().keys.size());
    const double each = reporter.value("BM_PostEachWithItsCommit") / reporter.value("BM_PostEachWithItsCommit.postings");
    if (all > 0 && each > 0)
        std::printf("\none posting: %.3f ms inside one transaction, %.3f ms with its own commit: the commit costs %.3f ms\n",
                    all, each, each - all);
    benchmark::Shutdown();
    Connection::closeAll();
    return 0;
}
