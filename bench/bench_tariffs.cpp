/*
 * Compares Module1::GetTarifCantitate, called 100,000 times, with the same lookup done by hand
 * through SQLite on a statement prepared once. Both run on a company fixture of 20 tariffs with
 * 2,000 articles each. Both cycle tariffs and article codes by the lookup index and use the same
 * quantities, so they read the same rows. RatioReporter compares their wall times with a 1.2
 * limit.
 */
#include "BenchCompany.h"
#include "BenchProcess.h"
#include "BenchRatio.h"
#include "Connection.h"
#include "Session.h"
#include "Statement.h"
#include "Transaction.h"
#include "business/Module1Tarife.h"

#include <QCoreApplication>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>

// The tariff-line value asked for 100,000 typed quantities, against the same bound query stepped
// by hand on a statement prepared once, after the same check that the file was not replaced; the
// ratio of the two is printed at the end.
namespace {

// Lookups per timed iteration, which is also the item count behind items-per-second.
constexpr int kLookups = 100000;
// Together with kTariffs this gives 20 * 2,000 = 40,000 tariff lines in the fixture.
constexpr int kArticles = 2000;
constexpr int kTariffs = 20;
// ORDER BY ID_Asociere LIMIT 1 keeps the earliest association when an article appears more than
// once in a tariff.
const char *kQuery = "SELECT Tarif, CantMax, PretStandard FROM CV_Tarife_Articole WHERE ID_Tarif=? AND ID_Articol=?"
                     " ORDER BY ID_Asociere LIMIT 1";

QString code(int i)
{
    // Zero-padded to five digits, so code(42) is "ART00042".
    return QStringLiteral("ART%1").arg(i, 5, 10, QLatin1Char('0'));
}

QString fixture()
{
    return benchCompany([](const QString &path) {
        const Connection cn = Connection::open(path);
        // All 40,000 inserts share one transaction and are committed once at the end.
        Transaction tx(cn);
        Statement st(cn, QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Tarif, ID_Articol, Denumire, Tarif, CantMax, PretStandard)"
                                        " VALUES (?, ?, 'Articol', ?, ?, ?)"));
        for (int t = 1; t <= kTariffs; ++t) {
            for (int i = 0; i < kArticles; ++i) {
                // For i = 13 the row holds Tarif 3.25, CantMax 3 and PretStandard 60; none of
                // these depend on the tariff.
                insertRow(st, {Value(t), Value(code(i)), Value(0.25 * (i % 40)), Value(double(i % 10)), Value(double(i % 7) * 10)});
            }
        }
        tx.commit();
    });
}

const QStringList &codes()
{
    // Built on the first call and then shared by both benchmarks.
    static QStringList list = [] {
        QStringList l;
        for (int i = 0; i < kArticles; ++i)
            l.append(code(i));
        return l;
    }();
    return list;
}

void BM_RawBoundQuery(benchmark::State &state)
{
    const QString path = fixture();
    // SQLITE_STATIC binds without copying, so these UTF-8 strings must outlive every step of the
    // loop.
    std::vector<std::string> utf8;
    for (const QString &c : codes())
        utf8.push_back(c.toStdString());
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Applies the SQL from Connection::settingsSql() to the raw handle before preparing the
    // statement.
    sqlite3_exec(db, Connection::settingsSql(), nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, kQuery, -1, &stmt, nullptr);
    for (auto _ : state) {
        double sink = 0;
        for (int i = 0; i < kLookups; ++i) {
            // Every read of the program first asks whether the file was replaced under it (one stat).
            int moved = 0;
            sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved);
            if (moved)
                break;
            // Lookup 25, for example, uses tariff 1 + 25 % 20 = 6 and article ART00025.
            sqlite3_bind_int(stmt, 1, 1 + i % kTariffs);
            const std::string &c = utf8[size_t(i) % utf8.size()];
            sqlite3_bind_text(stmt, 2, c.data(), int(c.size()), SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                // Lookup 13 uses quantity 13.5 against CantMax 3, so the excess is 10.5 and the
                // sink grows by 60 + 3.25 * 10.5 = 94.125.
                const float qty = float(i % 25) + 0.5f;
                float excess = float(double(qty) - sqlite3_column_double(stmt, 1));
                if (excess < 0)
                    excess = 0;
                sink += sqlite3_column_double(stmt, 2) + sqlite3_column_double(stmt, 0) * double(excess);
            }
            // Resetting lets the next pass rebind and step the same prepared statement.
            sqlite3_reset(stmt);
        }
        benchmark::DoNotOptimize(sink);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_RawBoundQuery)->Unit(benchmark::kMillisecond);

void BM_GetTarifCantitate(benchmark::State &state)
{
    fixture();
    const QStringList &list = codes();
    for (auto _ : state) {
        qint64 sink = 0;
        for (int i = 0; i < kLookups; ++i)
            sink += Module1::GetTarifCantitate(1 + i % kTariffs, list[i % list.size()], double(i % 25) + 0.5).raw();
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_GetTarifCantitate)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    const BenchProcess process(argc, argv, BenchProcess::Kind::Core);
    benchmark::Initialize(&argc, argv);
    // The ratio divides GetTarifCantitate's wall time by the raw query's, with a limit of 1.2.
    RatioReporter reporter({{"BM_GetTarifCantitate", "BM_RawBoundQuery", 1.2}}, RatioReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Runs after all benchmarks so the connections opened during the runs are closed.
    Connection::closeAll();
    return 0;
}
