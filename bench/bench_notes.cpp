/*
 * Sets up one company with a client, a goods type, one tariff with seven fixed items and 10,000
 * import orders, all in the database named by gConnectionString. rows() runs the real pricing once
 * and copies the note and declaration rows it wrote into memory. It then empties both tables
 * again, so the two bare baselines replay exactly the values our pricing produced. Every benchmark
 * empties the note tables with timing paused before it prices. priceAll aborts the process on any
 * failed step, so a partial run is never timed.
 */
#include "BenchBare.h"
#include "BenchCompany.h"
#include "BenchProcess.h"
#include "BenchRatio.h"
#include "Clock.h"
#include "Connection.h"
#include "Recordset.h"
#include "Session.h"
#include "Statement.h"
#include "Transaction.h"
#include "business/cBLLNotaCalculatie.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>
#include <vector>

// Pricing 10,000 calculation notes (creation from the order, pricing from the tariff's fixed items,
// the split of 8 declared articles into 4 declaration rows) against two baselines in plain SQLite,
// each statement prepared once: the same reads and writes as ours (the order row, the "has a note"
// and "invoiced" tests, the fixed items read twice, the note's insert and its user stamp, the
// declarations' delete and inserts, the savepoints), and as the floor only the inserts of the
// finished rows in one transaction. Ours runs twice: each note in its own transactions as the
// windows do, and all notes inside one outer transaction (the baselines' shape), which shows the
// cost of the rules apart from the cost of committing. Ratios at the end.
namespace {

constexpr int kNotes = 10000;
constexpr int kArticole = 8;
// The pricing date passed to every note. Orders are dated up to 29 days before it: order i gets
// kData minus i % 30 days.
const QDate kData(2026, 3, 20);

struct Rows {
    std::vector<std::vector<Value>> note;   // every column but the key, in table order
    std::vector<std::vector<Value>> dvi;    // rows with the note's index in place of its key
    // Names of the note table's columns after the first, in the same order as the values in each
    // note row. noteInsertSql builds its column list from them.
    QStringList noteColumns;
};

QString fixture()
{
    // gUserName is set inside the set-up, and the bare baseline stamps the same "ION", so both
    // sides write the same user.
    return benchCompany([](const QString &path) {
        gUserName = QStringLiteral("ION");
        gDeviza = QStringLiteral("EUR");
        const Connection cn = Connection::open(path);
        Transaction tx(cn);
        cn.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME, TIP) VALUES (10, 'Client SA', 'C')"));
        cn.execute(QStringLiteral("INSERT INTO CV_TipMarfa (Denumire) VALUES ('Textile')"));
        cn.execute(QStringLiteral("INSERT INTO CV_TARIF (ID_Tarif, Observatii, IsPublic) VALUES (1, 'Standard', 1)"));
        // One row per fixed item: Tarif, CantMax, PretStandard and an InValuta flag, where any
        // nonzero value means true. The first row is tariff 0.05, maximum quantity 100, standard
        // price 25, not in foreign currency.
        const double items[7][4] = {{0.05, 100, 25, 0}, {0.02, 50, 40, 1}, {0, 3, 0, 0}, {0, 2, 0, 0},
                                    {80, 0, 0, 1}, {12.5, 0, 0, 0}, {45, 0, 0, 1}};
        for (int i = 0; i < 7; ++i)
            cn.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole_Fixe (ID_ArticolFix, Denumire, ID_Tarif, Tarif, CantMax, "
                                      "PretStandard, InValuta) VALUES (?, 'Item', 1, ?, ?, ?, ?)"),
                       {Value(i), Value(items[i][0]), Value(items[i][1]), Value(items[i][2]), Value(items[i][3] != 0)});
        // Prepared once and bound for each order. Order i gets Nr = i as text and Greutate = 50.5
        // + i % 400, so i = 1 weighs 51.5 and i = 400 weighs 50.5. The orders are expected to
        // receive keys 1 to kNotes in this order, because priceAll and the bare baseline address
        // them as 1 to kNotes.
        Statement st(cn, QStringLiteral("INSERT INTO CV_Comanda_Import (ID_Beneficiar, ID_TipMarfa, Nr, DataIntrare, Agent, NrColete, "
                                        "Greutate, Valoare, NrDVI, DataDVI, DataValidare, ValoareIntermediar) "
                                        "VALUES (10, 1, ?, ?, 'ION', 2, ?, 1000, 'D', '2026-03-19', '2026-03-19 10:00:00', 15)"));
        for (int i = 1; i <= kNotes; ++i) {
            insertRow(st, {Value(QString::number(i)), Value(kData.addDays(-(i % 30))), Value(50.0 + (i % 400) + 0.5)});
        }
        tx.commit();
    });
}

// Removes every note and its declaration rows in one transaction. The orders stay, so pricing can
// run again on the same orders.
void clearNotes()
{
    const Connection cn = Connection::openConnectionString(gConnectionString);
    Transaction tx(cn);
    cn.execute(QStringLiteral("DELETE FROM CV_Nota_Calculatie"));
    cn.execute(QStringLiteral("DELETE FROM CV_Nota_Calculatie_DVI"));
    tx.commit();
}

// A new business object per order. It takes tariff 1, builds the note from the order, then splits
// kArticole articles into declaration rows. Both steps report failure through their return value.
void priceAll()
{
    for (qint32 comanda = 1; comanda <= kNotes; ++comanda) {
        cBLLNotaCalculatie n;
        n.setID_Tarif(1);
        if (!n.AddFromComanda(comanda, kData))
            std::abort();
        n.setNrArticoleDVI(kArticole);
        if (!n.Articole2DVI())
            std::abort();
    }
}

// The rows our pricing wrote, kept for the baseline to insert again.
const Rows &rows()
{
    // Runs once, on the first call. Later calls only return the captured rows, and the benchmarks
    // call rows() first so that the set-up happens before any timing starts.
    static Rows r = [] {
        fixture();
        clearNotes();
        {
            // One outer transaction around the whole priced run, so capturing the reference rows
            // does not pay a commit per note.
            Transaction tx;
            priceAll();
            tx.commit();
        }
        Rows out;
        const Connection cn = Connection::openConnectionString(gConnectionString);
        const Recordset notes = cn.query(QStringLiteral("SELECT * FROM CV_Nota_Calculatie ORDER BY ID_NotaCalculatie"));
        // Starts at column 1 because column 0 of SELECT * is taken to be the key, which the replay
        // leaves to the database.
        for (int c = 1; c < notes.fieldCount(); ++c)
            out.noteColumns.append(notes.field(c).name);
        for (int i = 0; i < notes.recordCount(); ++i) {
            std::vector<Value> row;
            for (int c = 1; c < notes.fieldCount(); ++c)
                row.push_back(notes.valueAt(i, c));
            out.note.push_back(row);
        }
        // Replaces each declaration row's note key with the note's 0-based position in key order,
        // which is also its index in out.note. The lowest key becomes 0. Ordering by d.rowid keeps
        // the rows in insert order, so one note's rows stay together and follow the notes' order.
        const Recordset dvi = cn.query(QStringLiteral("SELECT n.rn, d.ID_Deviza, d.TipDVI, d.Valoare, d.NrArticole, d.Total "
                                                      "FROM CV_Nota_Calculatie_DVI d JOIN (SELECT ID_NotaCalculatie, "
                                                      "row_number() OVER (ORDER BY ID_NotaCalculatie) - 1 AS rn "
                                                      "FROM CV_Nota_Calculatie) n USING (ID_NotaCalculatie) ORDER BY d.rowid"));
        for (int i = 0; i < dvi.recordCount(); ++i) {
            std::vector<Value> row;
            for (int c = 0; c < dvi.fieldCount(); ++c)
                row.push_back(dvi.valueAt(i, c));
            out.dvi.push_back(row);
        }
        // Leaves the tables empty again, so no benchmark starts with the reference rows already
        // present.
        clearNotes();
        return out;
    }();
    return r;
}


// The insert of a whole note row, every column but the key.
QByteArray noteInsertSql(const Rows &r)
{
    // One "?" per captured column. For columns A, B and C the result is "INSERT INTO
    // CV_Nota_Calculatie (A,B,C) VALUES (?,?,?)", returned as UTF-8 for sqlite3_prepare_v2.
    QStringList marks;
    for (int i = 0; i < r.noteColumns.size(); ++i)
        marks.append(QStringLiteral("?"));
    return QStringLiteral("INSERT INTO CV_Nota_Calculatie (%1) VALUES (%2)")
        .arg(r.noteColumns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
        .toUtf8();
}

void BM_BareInserts(benchmark::State &state)
{
    const Rows &r = rows();
    // Closes the program's own connections before the raw handle opens the same file and writes
    // through it.
    Connection::closeAll();
    const QByteArray noteSql = noteInsertSql(r);
    const char *dviSql = "INSERT INTO CV_Nota_Calculatie_DVI (ID_NotaCalculatie, ID_Deviza, TipDVI, Valoare, NrArticole, Total) "
                         "VALUES (?, ?, ?, ?, ?, ?)";
    sqlite3 *db = nullptr;
    sqlite3_open_v2(fixture().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Runs the Connection class's settings statement on the raw handle, so the baseline uses the
    // settings that class supplies.
    sqlite3_exec(db, Connection::settingsSql(), nullptr, nullptr, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the tables is left out of the timing, as clearNotes is in the priced
        // benchmarks.
        sqlite3_exec(db, "DELETE FROM CV_Nota_Calculatie; DELETE FROM CV_Nota_Calculatie_DVI;", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *note = nullptr;
        sqlite3_stmt *dvi = nullptr;
        // Prepared once per iteration, inside the timing, and reused for every note and
        // declaration row of that iteration.
        sqlite3_prepare_v2(db, noteSql.constData(), -1, &note, nullptr);
        sqlite3_prepare_v2(db, dviSql, -1, &dvi, nullptr);
        std::vector<sqlite3_int64> keys;
        keys.reserve(r.note.size());
        for (const std::vector<Value> &row : r.note) {
            for (size_t c = 0; c < row.size(); ++c)
                bindValue(note, int(c) + 1, row[c]);
            sqlite3_step(note);
            sqlite3_reset(note);
            // keys[i] is the key the i-th replayed note received. The declaration rows are
            // captured with that index in place of a key.
            keys.push_back(sqlite3_last_insert_rowid(db));
        }
        for (const std::vector<Value> &row : r.dvi) {
            // row[0] holds the note's index from the capture query, and this turns it into the
            // note's new key.
            sqlite3_bind_int64(dvi, 1, keys[size_t(row[0].toLongLong())]);
            for (size_t c = 1; c < row.size(); ++c)
                bindValue(dvi, int(c) + 1, row[c]);
            sqlite3_step(dvi);
            sqlite3_reset(dvi);
        }
        sqlite3_finalize(note);
        sqlite3_finalize(dvi);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_BareInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

// The statements of one note as our pricing runs them, bare.
struct SameWork : BareStatements {
    // Steps until the statement has no more rows and discards them, then resets it so it can run
    // again. SQLite keeps the bindings across a reset.
    void run(sqlite3_stmt *st)
    {
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_reset(st);
    }
    // Reads every column of every row, as a recordset load does.
    int read(sqlite3_stmt *st) { return stepAllBare(st); }
};

void BM_SameWorkBare(benchmark::State &state)
{
    const Rows &r = rows();
    Connection::closeAll();
    const QByteArray noteSql = noteInsertSql(r);
    SameWork w;
    sqlite3_open_v2(fixture().toUtf8().constData(), &w.db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(w.db, Connection::settingsSql(), nullptr, nullptr, nullptr);
    sqlite3_stmt *begin = w.prepare("BEGIN IMMEDIATE");
    sqlite3_stmt *commit = w.prepare("COMMIT");
    // Each note takes two savepoint and release pairs inside the outer BEGIN: one around creation
    // and one around the declaration split.
    sqlite3_stmt *savepoint = w.prepare("SAVEPOINT tv_2");
    sqlite3_stmt *release = w.prepare("RELEASE tv_2");
    sqlite3_stmt *order = w.prepare("SELECT * FROM CV_Comanda_Import WHERE ID_Comanda = ?");
    sqlite3_stmt *hasNote = w.prepare("SELECT count(ID_NotaCalculatie) FROM CV_Nota_Calculatie WHERE ID_Comanda = ?");
    sqlite3_stmt *fixed = w.prepare("SELECT ID_ArticolFix, Tarif, InValuta, CantMax, PretStandard FROM CV_Tarife_Articole_Fixe "
                                    "WHERE ID_Tarif = ? ORDER BY ID_ArticolFix, ID_Asociere");
    sqlite3_stmt *note = w.prepare(noteSql.constData());
    sqlite3_stmt *stamp = w.prepare("UPDATE CV_Nota_Calculatie SET UserName = ? WHERE ID_NotaCalculatie = ?");
    sqlite3_stmt *invoiced = w.prepare("SELECT count(*) FROM CV_Factura_Note_Calculatie WHERE ID_NotaCalculatie = ?");
    sqlite3_stmt *clear = w.prepare("DELETE FROM CV_Nota_Calculatie_DVI WHERE ID_NotaCalculatie = ?");
    sqlite3_stmt *dvi = w.prepare("INSERT INTO CV_Nota_Calculatie_DVI (ID_NotaCalculatie, ID_Deviza, TipDVI, Valoare, "
                                  "NrArticole, Total) VALUES (?, ?, ?, ?, ?, ?)");
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(w.db, "DELETE FROM CV_Nota_Calculatie; DELETE FROM CV_Nota_Calculatie_DVI;", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        w.run(begin);
        size_t d = 0;
        for (size_t i = 0; i < r.note.size(); ++i) {
            // Orders are addressed as 1 to kNotes, matching the keys priceAll uses.
            const sqlite3_int64 comanda = sqlite3_int64(i) + 1;
            w.run(savepoint);
            sqlite3_bind_int64(order, 1, comanda);
            w.read(order);
            sqlite3_bind_int64(hasNote, 1, comanda);
            w.read(hasNote);
            sqlite3_bind_int64(fixed, 1, 1);
            w.read(fixed);
            const std::vector<Value> &row = r.note[i];
            for (size_t c = 0; c < row.size(); ++c)
                bindValue(note, int(c) + 1, row[c]);
            w.run(note);
            const sqlite3_int64 key = sqlite3_last_insert_rowid(w.db);
            // SQLITE_STATIC is enough here because the text is a string literal that lives as long
            // as the program.
            sqlite3_bind_text(stamp, 1, "ION", 3, SQLITE_STATIC);
            sqlite3_bind_int64(stamp, 2, key);
            w.run(stamp);
            w.run(release);

            // The second step's savepoint covers the invoiced check, the delete of any earlier
            // declaration rows, the fixed items read again, and this note's inserts.
            w.run(savepoint);
            sqlite3_bind_int64(invoiced, 1, key);
            w.read(invoiced);
            sqlite3_bind_int64(clear, 1, key);
            w.run(clear);
            sqlite3_bind_int64(fixed, 1, 1);
            w.read(fixed);
            // d carries over from one note to the next. Because the captured rows are grouped by
            // note index in order, each note takes its own run of rows, and a note with none
            // leaves d where it is.
            for (; d < r.dvi.size() && size_t(r.dvi[d][0].toLongLong()) == i; ++d) {
                sqlite3_bind_int64(dvi, 1, key);
                for (size_t c = 1; c < r.dvi[d].size(); ++c)
                    bindValue(dvi, int(c) + 1, r.dvi[d][c]);
                w.run(dvi);
            }
            w.run(release);
        }
        // One commit for all 10,000 notes, the same shape as BM_PriceNotesInOneTransaction.
        w.run(commit);
    }
    w.finalizeAll();
    sqlite3_close(w.db);
    state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_SameWorkBare)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PriceNotesEachInItsTransactions(benchmark::State &state)
{
    // Called only so that the set-up and the reference capture are finished before the first timed
    // iteration.
    rows();
    for (auto _ : state) {
        state.PauseTiming();
        clearNotes();
        state.ResumeTiming();
        // No outer transaction here, so each note commits through the business object's own
        // transactions.
        priceAll();
    }
    state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_PriceNotesEachInItsTransactions)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PriceNotesInOneTransaction(benchmark::State &state)
{
    rows();
    for (auto _ : state) {
        state.PauseTiming();
        clearNotes();
        state.ResumeTiming();
        // Constructed without a connection and wrapping the whole run, so the business object's
        // transactions take place inside it and there is one commit in all.
        Transaction tx;
        priceAll();
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_PriceNotesInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);

}

int main(int argc, char **argv)
{
    const BenchProcess process(argc, argv, BenchProcess::Kind::Core);
    benchmark::Initialize(&argc, argv);
    // Ratios are taken on wall time, so time spent waiting for commits to reach the disk counts
    // even though CPU time would miss it.
    RatioReporter reporter({{"BM_PriceNotesInOneTransaction", "BM_SameWorkBare", 3.0},
                            {"BM_PriceNotesInOneTransaction", "BM_BareInserts", 0},
                            {"BM_SameWorkBare", "BM_BareInserts", 0},
                            {"BM_PriceNotesEachInItsTransactions", "BM_SameWorkBare", 0}},
                           RatioReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Closes the connections the business code opened during the runs before the process exits.
    Connection::closeAll();
    return 0;
}
