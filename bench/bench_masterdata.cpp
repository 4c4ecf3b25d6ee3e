/*
 * Builds one temporary database with 20 families, 20,000 articles, 20,000 partners and 200,000
 * account lines, then times two master-data windows against the bare queries behind them. main
 * fills the window registry once, and each window benchmark creates, sizes, shows and flushes a
 * new window on every iteration. Each bare benchmark reuses one connection across its iterations.
 * A presenter that answers at once is installed before any benchmark and removed after the last.
 * The reporter pairs each window benchmark with its bare one.
 */
#include "BenchProcess.h"
#include "BenchRatio.h"
#include "Connection.h"
#include "DbGrid.h"
#include "MasterdataWindows.h"
#include "MessagePresenter.h"
#include "Recordset.h"
#include "Session.h"
#include "TemplateDb.h"
#include "Transaction.h"
#include "WindowRegistry.h"
#include "cBLLArticole.h"
#include "cBLLTerti.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Answers every message box at once: a benchmark never waits for a person.
class SilentPresenter final : public MessagePresenter {
public:
    // Returns vbOK whatever the request, so any message a window raises during a timed iteration
    // returns at once and never blocks the loop.
    int present(const MessageRequest &) override { return vbOK; }
};

// main registers the windows here and the window benchmarks create them by name from it, so it has
// to be filled before benchmark::RunSpecifiedBenchmarks is called.
WindowRegistry gRegistry;

void makeDatabase(const QString &dir)
{
    const QString path = dir + QStringLiteral("/bench.mdb");
    TemplateDb::create(path);
    // Set before any benchmark runs, because the bare benchmarks open the database through this
    // global string and not through the path.
    gConnectionString = Connection::makeConnectionString(path);
    Connection cn = Connection::open(path);
    cn.executeScript(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)"
        " INSERT INTO G_FAMART (COD, DENUMIRE) SELECT i, 'Familia ' || i FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
        " INSERT INTO G_ARTMAG (CODART, DENART, FAMART, UM, COTATVA)"
        " SELECT 'ART' || i, 'Articol ' || ((i * 7919) % 20000), 1 + i % 20, 'BUC', 19 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
        " INSERT INTO KO_TER (COD, NUME, TIP, CT) SELECT i, 'Partener ' || ((i * 7919) % 20000), 'C', 'RO' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000)"
        " INSERT INTO KO_LINII (NDI, NRLINIE, CONT, DEBIT, CREDIT, TERT)"
        " SELECT i / 4, i % 4, CASE i % 3 WHEN 0 THEN '4111' WHEN 1 THEN '401' ELSE '5121' END,"
        " (i % 97) * 1.25, (i % 13) * 0.5, CASE WHEN i % 50 = 0 THEN NULL ELSE 1 + i % 20000 END FROM n;"));
}

// The bare queries the articles window runs when it opens: the list by name and the families.
void BM_ArticlesBare(benchmark::State &state)
{
    // Opened once, outside the loop, so only the two queries and their loading are timed.
    const Connection cn = Connection::openConnectionString(gConnectionString);
    for (auto _ : state) {
        Recordset list = cn.query(cBLLArticole::Cautare(QString(), QString()).sql);
        Recordset families = cn.query(QStringLiteral("SELECT COD, DENUMIRE FROM G_FAMART ORDER BY DENUMIRE"));
        benchmark::DoNotOptimize(list.recordCount() + families.recordCount());
    }
}

// The articles window opened and shown on 20,000 articles.
void BM_ArticlesWindow(benchmark::State &state)
{
    for (auto _ : state) {
        // A new window on every iteration. Its construction, the loading of its data and, when the
        // pointer goes out of scope at the end of the iteration, its destruction all fall inside
        // the timing.
        std::unique_ptr<QWidget> w = gRegistry.create(QStringLiteral("frmArticole"));
        w->resize(1200, 800);
        w->show();
        // Runs the events that show and resize queued, so that work is counted in this iteration
        // rather than in the next.
        QApplication::processEvents();
        benchmark::DoNotOptimize(w->findChild<DbGrid *>(QStringLiteral("TDBGrid1"))->rowCount());
    }
}

// The bare queries of the partners window with its balances: the list, the two balance
// statements in one transaction, the list again.
void BM_PartnersBare(benchmark::State &state)
{
    const Connection cn = Connection::openConnectionString(gConnectionString);
    const QString list = cBLLTerti::ListQuery() + QStringLiteral(" Order By Nume");
    for (auto _ : state) {
        Recordset before = cn.query(list);
        Transaction tx(cn);
        // The reset comes first because the next update only touches partners present in the
        // grouped subquery. A partner with no lines on accounts starting with 4 therefore keeps 0
        // and not an old balance.
        cn.execute(QStringLiteral("UPDATE KO_TER SET SOLD = 0"));
        // For each partner, the balance is TOTAL(DEBIT) - TOTAL(CREDIT) over lines whose account
        // starts with 4, which here means 4111 and 401. Lines with a NULL partner are left out of
        // the grouping.
        cn.execute(QStringLiteral("UPDATE KO_TER SET SOLD = s.SOLD FROM (SELECT TERT, TOTAL(DEBIT) - TOTAL(CREDIT) AS SOLD"
                                  " FROM KO_LINII WHERE TERT IS NOT NULL AND substr(CONT, 1, 1) = '4' GROUP BY TERT) AS s"
                                  " WHERE KO_TER.COD = s.TERT"));
        tx.commit();
        Recordset after = cn.query(list);
        benchmark::DoNotOptimize(before.recordCount() + after.recordCount());
    }
}

// The partners window opened on 20,000 partners and its balances computed over 200,000 lines.
void BM_PartnersWindowWithBalances(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<QWidget> w = gRegistry.create(QStringLiteral("frmTerti"));
        w->resize(1200, 800);
        w->show();
        QApplication::processEvents();
        // The balance button is looked up inside picButtons. The click runs inside the timed
        // iteration, after the list has been shown.
        w->findChild<QWidget *>(QStringLiteral("picButtons"))->findChild<QPushButton *>(QStringLiteral("cmdSolduri"))->click();
        benchmark::DoNotOptimize(w->findChild<DbGrid *>(QStringLiteral("TDBGrid1"))->rowCount());
    }
}

}

int main(int argc, char **argv)
{
    const BenchProcess process(argc, argv, BenchProcess::Kind::Widgets);
    SilentPresenter presenter;
    // The presenter lives on main's stack. It is installed before any window can exist and cleared
    // before main returns, so the pointer never outlives it.
    Messages::setPresenter(&presenter);
    MasterdataWindows::registerWindows(gRegistry);
    QTemporaryDir dir;
    // The temporary directory is a local of main, so the database file stays until the benchmarks
    // have finished.
    makeDatabase(dir.path());
    benchmark::RegisterBenchmark("ArticlesBare_20k", BM_ArticlesBare)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ArticlesWindow_20k", BM_ArticlesWindow)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PartnersBare_20k_200k", BM_PartnersBare)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PartnersWindowWithBalances_20k_200k", BM_PartnersWindowWithBalances)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"ArticlesWindow_20k", "ArticlesBare_20k", 0},
                            {"PartnersWindowWithBalances_20k_200k", "PartnersBare_20k_200k", 0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Messages::setPresenter(nullptr);
    return 0;
}
