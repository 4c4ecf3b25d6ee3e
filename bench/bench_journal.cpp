#include "BenchRatio.h"
#include "Clock.h"
#include "Connection.h"
#include "MemoryTuning.h"
#include "TemplateDb.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

// One small commit (a row of a document written in its own transaction, as a window saves it) in
// each rollback-journal mode that keeps SQLite's atomic commit on a folder shared over the network
// (WAL needs shared memory on one machine). Plain SQLite on a copy of the template in the build
// folder, on the real disk with its syncs; wall time. Each mode beside DELETE at the end, and ours
// (through Connection and Transaction) beside the same commits bare in the mode the program uses.
namespace {

constexpr int kCommits = 200;

QString folder()
{
    static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench_journal_XXXXXX"));
    return dir.path();
}

QString database(const char *name)
{
    const QString path = QDir(folder()).filePath(QString::fromLatin1(name) + QStringLiteral(".mdb"));
    if (!QFile::exists(path))
        TemplateDb::create(path);
    return path;
}

void commits(benchmark::State &state, const char *mode)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(database(mode).toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, (std::string("PRAGMA journal_mode=") + mode).c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt *begin = nullptr, *insert = nullptr, *commit = nullptr;
    sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO CV_TipMarfa (Denumire) VALUES ('Textile')", -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < kCommits; ++i) {
            for (sqlite3_stmt *st : {begin, insert, commit}) {
                if (sqlite3_step(st) != SQLITE_DONE)
                    std::abort();
                sqlite3_reset(st);
            }
        }
    }
    for (sqlite3_stmt *st : {begin, insert, commit})
        sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kCommits);
}

void BM_CommitsDelete(benchmark::State &state) { commits(state, "DELETE"); }
void BM_CommitsTruncate(benchmark::State &state) { commits(state, "TRUNCATE"); }
void BM_CommitsPersist(benchmark::State &state) { commits(state, "PERSIST"); }
BENCHMARK(BM_CommitsDelete)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CommitsTruncate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CommitsPersist)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OurCommits(benchmark::State &state)
{
    const Connection cn = Connection::open(database("ours"));
    for (auto _ : state) {
        for (int i = 0; i < kCommits; ++i) {
            Transaction t(cn);
            cn.execute(QStringLiteral("INSERT INTO CV_TipMarfa (Denumire) VALUES ('Textile')"));
            t.commit();
        }
    }
    state.SetItemsProcessed(state.iterations() * kCommits);
}
BENCHMARK(BM_OurCommits)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char **argv)
{
    MemoryTuning::keepFreedMemory();
    Clock::readZoneOnce();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_CommitsTruncate", "BM_CommitsDelete", 0},
                            {"BM_CommitsPersist", "BM_CommitsDelete", 0},
                            {"BM_OurCommits", "BM_CommitsTruncate", 0},
                            {"BM_OurCommits", "BM_CommitsPersist", 0},
                            {"BM_OurCommits", "BM_CommitsDelete", 0}},
                           RatioReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Connection::closeAll();
    return 0;
}
