#include "Connection.h"
#include "Recordset.h"
#include "RecordsetModel.h"
#include "Statement.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include "MemoryTuning.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;
const char *kQuery = "SELECT Pk, COD, DENUMIRE, SUMA, DATA, CANT FROM LINII ORDER BY Pk";

QString fixture()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    path = dir.filePath(QStringLiteral("Bench.mdb"));
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "CREATE TABLE LINII (Pk INTEGER PRIMARY KEY, COD TEXT(10), DENUMIRE TEXT(60), SUMA CURRENCY, DATA DATE, CANT DOUBLE)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const Connection cn = Connection::open(path);
    Transaction tx(cn);
    Statement st(cn, QStringLiteral("INSERT INTO LINII (COD, DENUMIRE, SUMA, DATA, CANT) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < kRows; ++i) {
        st.bind({Value(QStringLiteral("C%1").arg(i)), Value(QStringLiteral("Articolul numarul %1").arg(i)), Value(i * 1.25),
                 Value(QDate(2007, 1, 1).addDays(i % 3000)), Value(i / 7.0)});
        st.step();
        st.reset();
    }
    tx.commit();
    return path;
}

void BM_RawSqlite(benchmark::State &state)
{
    const QString path = fixture();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, kQuery, -1, &stmt, nullptr);
        qint64 sink = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            sink += sqlite3_column_int64(stmt, 0);
            sink += sqlite3_column_bytes(stmt, 1);
            sink += sqlite3_column_bytes(stmt, 2);
            sink += qint64(sqlite3_column_double(stmt, 3));
            sink += sqlite3_column_bytes(stmt, 4);
            sink += qint64(sqlite3_column_double(stmt, 5));
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(sink);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMillisecond);

void BM_DisconnectedRecordset(benchmark::State &state)
{
    const Connection cn = Connection::open(fixture());
    for (auto _ : state) {
        Recordset rs = cn.query(QString::fromLatin1(kQuery));
        benchmark::DoNotOptimize(rs.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DisconnectedRecordset)->Unit(benchmark::kMillisecond);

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

}

int main(int argc, char **argv)
{
    MemoryTuning::keepFreedMemory();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Connection::closeAll();
    return 0;
}
