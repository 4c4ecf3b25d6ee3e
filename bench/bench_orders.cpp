#include "BenchBare.h"
#include "BenchCompany.h"
#include "BenchProcess.h"
#include "BenchRatio.h"
#include "Clock.h"
#include "Connection.h"
#include "DbGrid.h"
#include "Session.h"
#include "WhereBuilder.h"
#include "orders/frmComandaImport.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <sqlite3.h>
#include <string>
#include <vector>

// The import-order window opened on 100,000 orders and filtered on one client, against the
// window's own list SQL (its joins and EXISTS, as the window ran it, caught from SQLite's trace)
// read into recordsets, and that against the same SQL stepped bare in plain SQLite (the floor).
// The window runs twice: with the zone read once, as the program runs, and with TZ unset and the
// zone read again by every local-time conversion. Ratios at the end.
namespace {

constexpr int kOrders = 100000;
constexpr int kClients = 200;
constexpr int kChosenClient = 17;

void fixture()
{
    benchCompany([](const QString &path) {
        gUserName = QStringLiteral("ION");
        Connection::open(path).executeScript(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO KO_TER (COD, NUME, TIP) SELECT i, 'Client ' || i, 'C' FROM n;"
            "INSERT INTO CV_TipMarfa (Denumire) VALUES ('Textile');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)"
            " INSERT INTO CV_Comanda_Import (ID_Beneficiar, ID_TipMarfa, ID_Agent, Nr, DataIntrare, Agent, IntrareDirecta,"
            " Expeditor, NrColete, Greutate, Valoare, NrDVI, DataDVI, UserName, DataValidare, ValoareIntermediar)"
            " SELECT 1 + i % %1, 1, 1 + (i * 7) % %1, i, date('2020-01-01', '+' || (i % 1500) || ' days'), 'ION', i % 2,"
            " 'Expeditor', 1 + i % 9, 10 + i % 500, i * 1.5, 'DVI' || i, date('2020-01-03', '+' || (i % 1500) || ' days'),"
            " 'ION', '2020-01-01 10:00:00', 0 FROM n;"
            "INSERT INTO CV_Nota_Calculatie (Nr, Data, ID_Comanda, ID_Beneficiar, ID_Tarif)"
            " SELECT Nr, DataIntrare, ID_Comanda, ID_Beneficiar, 1 FROM CV_Comanda_Import WHERE ID_Comanda % 3 = 0;")
                                                 .arg(kClients)
                                                 .arg(kOrders));
    });
}

// The window opened on every order, then filtered on the client and searched, as a user does.
int openAndFilter()
{
    frmComandaImport window;
    auto *wb = window.findChild<WhereBuilder *>(QStringLiteral("WhereBuilder"));
    const int i = wb->addCriterion();
    wb->fieldBox(i)->setCurrentIndex(wb->fieldBox(i)->findData(QStringLiteral("ID_Beneficiar")));
    auto *who = qobject_cast<QComboBox *>(wb->valueEditor(i));
    who->setCurrentIndex(who->findText(QStringLiteral("Client %1").arg(kChosenClient)));
    window.findChild<QPushButton *>(QStringLiteral("cmdCauta"))->click();
    return window.findChild<DbGrid *>(QStringLiteral("grdListaComenzi"))->rowCount();
}

int traceList(unsigned, void *context, void *p, void *)
{
    auto *stmt = static_cast<sqlite3_stmt *>(p);
    const std::string text = sqlite3_sql(stmt);
    if (text.rfind("SELECT * FROM (SELECT CASE WHEN EXISTS", 0) == 0 && text.find("ORDER BY") != std::string::npos) {
        char *sql = sqlite3_expanded_sql(stmt);
        static_cast<std::vector<std::string> *>(context)->push_back(sql);
        sqlite3_free(sql);
    }
    return 0;
}

// The list SQL the window runs (on opening, then filtered), with its values written in.
const std::vector<std::string> &listSql()
{
    static std::vector<std::string> list = [] {
        fixture();
        std::vector<std::string> caught;
        sqlite3 *db = Connection::openConnectionString(gConnectionString).handle();
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceList, &caught);
        openAndFilter();
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        if (caught.size() != 2)
            std::abort();
        return caught;
    }();
    return list;
}

void BM_ListSqlIntoRecordsets(benchmark::State &state)
{
    const std::vector<std::string> &list = listSql();
    const Connection cn = Connection::openConnectionString(gConnectionString);
    for (auto _ : state) {
        int rows = 0;
        for (const std::string &sql : list)
            rows += cn.query(QString::fromStdString(sql)).recordCount();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_ListSqlIntoRecordsets)->Unit(benchmark::kMillisecond);

void BM_ListSqlStepped(benchmark::State &state)
{
    const std::vector<std::string> &list = listSql();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(Connection::openConnectionString(gConnectionString).path().toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, Connection::settingsSql(), nullptr, nullptr, nullptr);
    std::vector<sqlite3_stmt *> statements;
    for (const std::string &sql : list) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        statements.push_back(st);
    }
    for (auto _ : state) {
        int rows = 0;
        for (sqlite3_stmt *st : statements)
            rows += stepAllBare(st);
        benchmark::DoNotOptimize(rows);
    }
    for (sqlite3_stmt *st : statements)
        sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_ListSqlStepped)->Unit(benchmark::kMillisecond);

void BM_OrderWindowOpenAndFilter(benchmark::State &state)
{
    listSql();
    int shown = 0;
    for (auto _ : state) {
        shown = openAndFilter();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rows"] = shown;
}
BENCHMARK(BM_OrderWindowOpenAndFilter)->Unit(benchmark::kMillisecond);

// The same with TZ unset and the zone not kept: what every local time then costs.
void BM_OrderWindowTzUnset(benchmark::State &state)
{
    listSql();
    const bool had = qEnvironmentVariableIsSet("TZ");
    const QByteArray tz = qgetenv("TZ");
    qunsetenv("TZ");
    tzset();
    int shown = 0;
    for (auto _ : state) {
        shown = openAndFilter();
        benchmark::DoNotOptimize(shown);
    }
    if (had)
        qputenv("TZ", tz);
    tzset();
    state.counters["rows"] = shown;
}
BENCHMARK(BM_OrderWindowTzUnset)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    const BenchProcess process(argc, argv, BenchProcess::Kind::Widgets);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_OrderWindowOpenAndFilter", "BM_ListSqlIntoRecordsets", 1.2},
                            {"BM_ListSqlIntoRecordsets", "BM_ListSqlStepped", 2.0},
                            {"BM_OrderWindowTzUnset", "BM_OrderWindowOpenAndFilter", 1.05}},
                           RatioReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Connection::closeAll();
    return 0;
}
