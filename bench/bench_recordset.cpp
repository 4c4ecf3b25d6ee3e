/*
 * Builds one 100,000-row table once and times three ways of reading the same ordered query:
 * stepping the statement only, copying the rows into hand-written Qt structs, and loading a
 * Recordset. Each way is timed both as a fresh load and as a reload that replaces earlier rows.
 * BM_Memory measures heap growth per row for the Recordset and for the structs against the raw
 * size SQLite hands over. A grid model reads its first rows, and after the library run,
 * interleaved() repeats the load comparisons in shuffled rounds.
 */
#include "BenchCompany.h"
#include "BenchInterleaved.h"
#include "BenchProcess.h"
#include "Connection.h"
#include "Recordset.h"
#include "RecordsetModel.h"
#include "Statement.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include "BenchRatio.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kRows = 100000;
// Every reader runs this same text, so all readers see the same rows in the same order.
const char *kQuery = "SELECT Pk, COD, DENUMIRE, SUMA, DATA, CANT FROM LINII ORDER BY Pk";

QString fixture()
{
    // Both are static: the file is created on the first call only, and the directory lives until
    // the process exits.
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    path = dir.filePath(QStringLiteral("Bench.mdb"));
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The table is created through a raw handle. Pk is an INTEGER PRIMARY KEY, so SQLite assigns
    // it, and the insert below leaves it out.
    sqlite3_exec(db, "CREATE TABLE LINII (Pk INTEGER PRIMARY KEY, COD TEXT(10), DENUMIRE TEXT(60), SUMA CURRENCY, DATA DATE, CANT DOUBLE)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const Connection cn = Connection::open(path);
    Transaction tx(cn);
    Statement st(cn, QStringLiteral("INSERT INTO LINII (COD, DENUMIRE, SUMA, DATA, CANT) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < kRows; ++i) {
        // Row i: COD "C" + i, SUMA = i * 1.25, a date 2007-01-01 plus i % 3000 days, and CANT = i
        // / 7.0. For example, i = 4 gives SUMA 5.0, and i = 3000 gives the first date again.
        insertRow(st, {Value(QStringLiteral("C%1").arg(i)), Value(QStringLiteral("Articolul numarul %1").arg(i)), Value(i * 1.25),
                       Value(QDate(2007, 1, 1).addDays(i % 3000)), Value(i / 7.0)});
    }
    tx.commit();
    return path;
}

// Live heap, small blocks and mapped ones.
size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    // glibc's bytes in use in ordinary chunks plus bytes in mmapped blocks. Large allocations go
    // to mmap and would be missed by uordblks alone.
    return m.uordblks + m.hblkhd;
}

// The floor: the query stepped and each column read, nothing kept.
qint64 stepOnly(sqlite3 *db)
{
    // Prepared on every call, so preparation is part of the floor just as it is part of each
    // loader.
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, kQuery, -1, &stmt, nullptr);
    qint64 sink = 0;
    // Each column is read and summed into sink, and the result goes to DoNotOptimize, so the reads
    // cannot be dropped. Reading the text columns by byte count touches their content without
    // copying it.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        sink += sqlite3_column_int64(stmt, 0);
        sink += sqlite3_column_bytes(stmt, 1);
        sink += sqlite3_column_bytes(stmt, 2);
        sink += qint64(sqlite3_column_double(stmt, 3));
        sink += sqlite3_column_bytes(stmt, 4);
        sink += qint64(sqlite3_column_double(stmt, 5));
    }
    sqlite3_finalize(stmt);
    return sink;
}

void BM_StepOnly(benchmark::State &state)
{
    const Connection cn = Connection::open(fixture());
    for (auto _ : state)
        benchmark::DoNotOptimize(stepOnly(cn.handle()));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StepOnly)->Unit(benchmark::kMillisecond);

// The fair limit: the same rows stepped into a hand-written struct of Qt types.
struct TypedRow {
    qint64 pk;
    QString cod;
    QString denumire;
    double suma;
    QDate data;
    double cant;
};

// Parses count decimal digits starting at from. For "2007-03-05", (0, 4) gives 2007, (5, 2) gives
// 3 and (8, 2) gives 5. Characters are not checked.
int digitsAt(const unsigned char *t, int from, int count)
{
    int v = 0;
    for (int i = from; i < from + count; ++i)
        v = v * 10 + (t[i] - '0');
    return v;
}

std::vector<TypedRow> typedRows(sqlite3 *db)
{
    std::vector<TypedRow> rows;
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, kQuery, -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        TypedRow r;
        r.pk = sqlite3_column_int64(stmt, 0);
        r.cod = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)), sqlite3_column_bytes(stmt, 1));
        r.denumire = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)), sqlite3_column_bytes(stmt, 2));
        r.suma = sqlite3_column_double(stmt, 3);
        const unsigned char *d = sqlite3_column_text(stmt, 4);
        // Parses only when at least 10 bytes are present. A NULL or short value has 0 or fewer
        // bytes and leaves data as a null QDate, so d is never read in that case.
        if (sqlite3_column_bytes(stmt, 4) >= 10)
            r.data = QDate(digitsAt(d, 0, 4), digitsAt(d, 5, 2), digitsAt(d, 8, 2));
        r.cant = sqlite3_column_double(stmt, 5);
        // No reserve call, so the vector's regrowth is counted as part of the typed load.
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(stmt);
    return rows;
}

// Load: the rows read into memory (freeing them is not counted).
void BM_TypedRowsLoad(benchmark::State &state)
{
    const Connection cn = Connection::open(fixture());
    for (auto _ : state) {
        std::vector<TypedRow> rows = typedRows(cn.handle());
        benchmark::DoNotOptimize(rows.size());
        // The rows are freed with timing paused, so only building them is measured, the same as
        // for the Recordset below.
        state.PauseTiming();
        rows = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TypedRowsLoad)->Unit(benchmark::kMillisecond);

void BM_RecordsetLoad(benchmark::State &state)
{
    const Connection cn = Connection::open(fixture());
    for (auto _ : state) {
        Recordset rs = cn.query(QString::fromLatin1(kQuery));
        benchmark::DoNotOptimize(rs.recordCount());
        state.PauseTiming();
        rs = Recordset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RecordsetLoad)->Unit(benchmark::kMillisecond);

// Reload: the rows read again in place of the previous ones, which are freed.
void BM_TypedRowsReload(benchmark::State &state)
{
    const Connection cn = Connection::open(fixture());
    // Filled before the loop, so every timed iteration both builds new rows and frees the previous
    // ones on assignment.
    std::vector<TypedRow> rows = typedRows(cn.handle());
    for (auto _ : state) {
        rows = typedRows(cn.handle());
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TypedRowsReload)->Unit(benchmark::kMillisecond);

void BM_RecordsetReload(benchmark::State &state)
{
    const Connection cn = Connection::open(fixture());
    Recordset rs = cn.query(QString::fromLatin1(kQuery));
    for (auto _ : state) {
        rs = cn.query(QString::fromLatin1(kQuery));
        benchmark::DoNotOptimize(rs.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RecordsetReload)->Unit(benchmark::kMillisecond);

// Memory held, per row: the recordset, the typed rows, and the payload (what SQLite hands over:
// the text's bytes and eight bytes a number).
void BM_Memory(benchmark::State &state)
{
    const Connection cn = Connection::open(fixture());
    // Text counts its byte length and every other column counts 8, NULLs included. A row whose COD
    // is "C5" adds 2 for that column.
    double payload = 0;
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(cn.handle(), kQuery, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                payload += sqlite3_column_type(stmt, i) == SQLITE_TEXT ? sqlite3_column_bytes(stmt, i) : 8;
        sqlite3_finalize(stmt);
    }
    double held = 0, typed = 0;
    for (auto _ : state) {
        // The heap delta is taken while the Recordset is still alive. The inner block then frees
        // it, so the typed rows are measured from a baseline without it.
        size_t before = heapInUse();
        {
            Recordset rs = cn.query(QString::fromLatin1(kQuery));
            held = double(heapInUse() - before);
            benchmark::DoNotOptimize(rs.recordCount());
        }
        before = heapInUse();
        std::vector<TypedRow> rows = typedRows(cn.handle());
        typed = double(heapInUse() - before);
        benchmark::DoNotOptimize(rows.size());
    }
    // Each counter keeps the last iteration's measurement, divided by kRows.
    state.counters["recordset_B_row"] = held / kRows;
    state.counters["typed_B_row"] = typed / kRows;
    state.counters["payload_B_row"] = payload / kRows;
}
BENCHMARK(BM_Memory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GridModelFirstRows(benchmark::State &state)
{
    const Connection cn = Connection::open(fixture());
    for (auto _ : state) {
        RecordsetModel model;
        model.setRecordset(cn.query(QString::fromLatin1(kQuery)));
        QString text;
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                text = model.data(model.index(r, c)).toString();
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GridModelFirstRows)->Unit(benchmark::kMillisecond);

// The load and reload against their baselines once more, in turns: one run of each a round, in
// random order, so that the ratios do not follow the load of the machine between benchmarks.
void interleaved()
{
    const Connection cn = Connection::open(fixture());
    // The load entries start empty, and each has a second function that empties its result again,
    // in line with the untimed free of the load benchmarks. The reload entries are filled here and
    // have no such function, so each of their runs replaces rows already held.
    std::vector<TypedRow> typed, typedAgain = typedRows(cn.handle());
    Recordset rs, rsAgain = cn.query(QString::fromLatin1(kQuery));
    const QString query = QString::fromLatin1(kQuery);
    Interleaved({{"StepOnly", [&] { benchmark::DoNotOptimize(stepOnly(cn.handle())); }},
                 {"TypedRowsLoad", [&] { typed = typedRows(cn.handle()); }, [&] { typed = {}; }},
                 {"RecordsetLoad", [&] { rs = cn.query(query); }, [&] { rs = Recordset(); }},
                 {"TypedRowsReload", [&] { typedAgain = typedRows(cn.handle()); }},
                 {"RecordsetReload", [&] { rsAgain = cn.query(query); }}},
                {{"RecordsetLoad", "TypedRowsLoad", 1.1},
                 {"RecordsetReload", "TypedRowsReload", 1.1},
                 {"RecordsetLoad", "StepOnly", 0},
                 {"TypedRowsLoad", "StepOnly", 0}})
        .run(25);
}

}

int main(int argc, char **argv)
{
    const BenchProcess process(argc, argv, BenchProcess::Kind::Core);
    benchmark::Initialize(&argc, argv);
    RatioReporter ratios({{"BM_GridModelFirstRows", "BM_RecordsetLoad", 0},
                          {"BM_Memory.recordset_B_row", "BM_Memory.payload_B_row", 2.0},
                          {"BM_Memory.typed_B_row", "BM_Memory.payload_B_row", 0}});
    benchmark::RunSpecifiedBenchmarks(&ratios);
    benchmark::Shutdown();
    // Runs after benchmark::Shutdown, outside the library's own run, with its own rounds and
    // ratios.
    interleaved();
    Connection::closeAll();
    return 0;
}
