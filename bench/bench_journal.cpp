#include "BenchInterleaved.h"
#include "BenchProcess.h"
#include "Clock.h"
#include "Connection.h"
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

// Commits in one journal mode, bare: the database opened once, its three statements prepared once.
class BareCommits {
public:
    explicit BareCommits(const char *mode)
    {
        sqlite3_open_v2(database(mode).toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(m_db, (std::string("PRAGMA journal_mode=") + mode).c_str(), nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db, "BEGIN IMMEDIATE", -1, &m_st[0], nullptr);
        sqlite3_prepare_v2(m_db, "INSERT INTO CV_TipMarfa (Denumire) VALUES ('Textile')", -1, &m_st[1], nullptr);
        sqlite3_prepare_v2(m_db, "COMMIT", -1, &m_st[2], nullptr);
    }
    ~BareCommits()
    {
        for (sqlite3_stmt *st : m_st)
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    BareCommits(const BareCommits &) = delete;
    BareCommits &operator=(const BareCommits &) = delete;

    void commit(int count)
    {
        for (int i = 0; i < count; ++i) {
            for (sqlite3_stmt *st : m_st) {
                if (sqlite3_step(st) != SQLITE_DONE)
                    std::abort();
                sqlite3_reset(st);
            }
        }
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_st[3] = {};
};

void ourCommits(const Connection &cn, int count)
{
    for (int i = 0; i < count; ++i) {
        Transaction t(cn);
        cn.execute(QStringLiteral("INSERT INTO CV_TipMarfa (Denumire) VALUES ('Textile')"));
        t.commit();
    }
}

void commits(benchmark::State &state, const char *mode)
{
    BareCommits bare(mode);
    for (auto _ : state)
        bare.commit(kCommits);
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
    for (auto _ : state)
        ourCommits(cn, kCommits);
    state.SetItemsProcessed(state.iterations() * kCommits);
}
BENCHMARK(BM_OurCommits)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same commits in turns, 20 a run: the disk's pace changes from one second to the next, so
// the modes and ours are compared round by round.
void interleaved()
{
    constexpr int kBlock = 20;
    BareCommits deleteMode("DELETE"), truncateMode("TRUNCATE"), persistMode("PERSIST");
    const Connection cn = Connection::open(database("ours"));
    Interleaved({{"CommitsDelete", [&] { deleteMode.commit(kBlock); }},
                 {"CommitsTruncate", [&] { truncateMode.commit(kBlock); }},
                 {"CommitsPersist", [&] { persistMode.commit(kBlock); }},
                 {"OurCommits", [&] { ourCommits(cn, kBlock); }}},
                {{"CommitsTruncate", "CommitsDelete", 0},
                 {"CommitsPersist", "CommitsDelete", 0},
                 {"OurCommits", "CommitsDelete", 0}},
                Interleaved::Clock::Wall)
        .run(30);
}

}

int main(int argc, char **argv)
{
    const BenchProcess process(argc, argv, BenchProcess::Kind::Core);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    interleaved();
    Connection::closeAll();
    return 0;
}
