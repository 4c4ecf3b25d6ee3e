/*
 * Builds a 100,000-row table in a temporary SQLite file and times three ways of reading the same
 * SELECT. The first reads it into a plain recordset, the second into an updatable recordset, and
 * the third opens a DbGrid on it, shows it and scrolls until every row is fetched and the last one
 * is painted. main creates the data once before any benchmark runs. It then hands RatioReporter
 * two pairs of benchmark names, each with a number, so the grid is reported against the updatable
 * read and that read against the plain one.
 */
#include "BenchProcess.h"
#include "Connection.h"
#include "DbGrid.h"
#include "Recordset.h"
#include "RecordsetModel.h"
#include "UpdatableRecordset.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include "BenchRatio.h"

#include <benchmark/benchmark.h>

namespace {

QString gPath;
const QString kQuery = QStringLiteral("SELECT * FROM Comenzi");

void makeDatabase(const QString &dir)
{
    // The empty file is written before Connection::open, so open is handed a file that already
    // exists at the path.
    gPath = dir + QStringLiteral("/bench.mdb");
    QFile f(gPath);
    f.open(QIODevice::WriteOnly);
    f.close();
    Connection cn = Connection::open(gPath);
    // The recursive CTE yields i = 1..100000, one row each; for i = 1000 the row is Nr 23, Data
    // 1000 days after 2020-01-01, Client 'Client 1000', Valoare 1250 and Cant 14.
    cn.executeScript(QStringLiteral(
        "CREATE TABLE Comenzi (ID INTEGER PRIMARY KEY, Nr INTEGER, Data DATETIME, Client TEXT(50) COLLATE NOCASE,"
        " Valoare CURRENCY, Cant DOUBLE);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
        " INSERT INTO Comenzi SELECT i, i % 977, date('2020-01-01', '+' || (i % 1500) || ' days'),"
        " 'Client ' || (i % 3001), i * 1.25, i % 17 FROM n;"));
}

// The query alone: the whole result read into a recordset.
void BM_RawQuery(benchmark::State &state)
{
    // The connection is opened outside the timed loop, so only the query is measured.
    Connection cn = Connection::open(gPath);
    for (auto _ : state) {
        Recordset rs = cn.query(kQuery);
        benchmark::DoNotOptimize(rs.recordCount());
    }
}

// The same query kept attached, as the grid's editable windows read it.
void BM_RawUpdatableQuery(benchmark::State &state)
{
    Connection cn = Connection::open(gPath);
    for (auto _ : state) {
        UpdatableRecordset rs = cn.queryUpdatable(kQuery);
        benchmark::DoNotOptimize(rs.recordCount());
    }
}

// The grid opened on the same query and scrolled to its last row, the rows on screen painted.
void BM_GridOpenAndScrollToEnd(benchmark::State &state)
{
    Connection cn = Connection::open(gPath);
    for (auto _ : state) {
        // A fresh grid each iteration, so every run pays for construction, the first fetch and the
        // first layout.
        DbGrid grid;
        grid.resize(900, 600);
        grid.setDataSource(cn.queryUpdatable(kQuery));
        grid.column("Valoare").setNumberFormat(QStringLiteral("Standard"));
        grid.show();
        grid.view()->scrollToBottom();
        // The model fetches in batches; after each batch the bottom has moved, so the view scrolls
        // again, until canFetchMore reports all 100,000 rows loaded.
        while (grid.recordsetModel()->canFetchMore({})) {
            grid.recordsetModel()->fetchMore({});
            grid.view()->scrollToBottom();
        }
        grid.setRow(grid.rowCount() - 1);
        // repaint paints at once rather than queueing a paint event, so painting the visible rows
        // falls inside the timed iteration.
        grid.view()->viewport()->repaint();
        benchmark::DoNotOptimize(grid.row());
    }
}

}

int main(int argc, char **argv)
{
    const BenchProcess process(argc, argv, BenchProcess::Kind::Widgets);
    // The directory and bench.mdb stay until dir is destroyed at the end of main, after every
    // benchmark has run.
    QTemporaryDir dir;
    makeDatabase(dir.path());
    benchmark::RegisterBenchmark("RawQuery_100k", BM_RawQuery)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RawUpdatableQuery_100k", BM_RawUpdatableQuery)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GridOpenAndScrollToEnd_100k", BM_GridOpenAndScrollToEnd)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter ratios({{"GridOpenAndScrollToEnd_100k", "RawUpdatableQuery_100k", 1.2},
                          {"RawUpdatableQuery_100k", "RawQuery_100k", 0}});
    benchmark::RunSpecifiedBenchmarks(&ratios);
    benchmark::Shutdown();
    return 0;
}
