#include "BenchCompany.h"
#include "BenchRatio.h"
#include "Connection.h"
#include "DbGrid.h"
#include "MemoryTuning.h"
#include "Session.h"
#include "WhereBuilder.h"
#include "orders/frmComandaImport.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <benchmark/benchmark.h>
#include <string>

// The import-order window opened on 100,000 orders and filtered on one client, against the bare
// query of the same orders read into a recordset; the ratio of the two is printed at the end.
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

// The bare queries of what the window shows: every order newest first, then the chosen client's,
// each read whole into a recordset.
void BM_BareQuery(benchmark::State &state)
{
    fixture();
    const Connection cn = Connection::openConnectionString(gConnectionString);
    for (auto _ : state) {
        const Recordset all = cn.query(QStringLiteral("SELECT * FROM CV_Comanda_Import ORDER BY DataIntrare DESC"));
        const Recordset rs = cn.query(QStringLiteral("SELECT * FROM CV_Comanda_Import WHERE ID_Beneficiar = ? "
                                                     "ORDER BY DataIntrare DESC"),
                                      {Value(kChosenClient)});
        benchmark::DoNotOptimize(all.recordCount() + rs.recordCount());
    }
}
BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond);

// The window opened on every order, then filtered on the client and searched, as a user does.
void BM_OrderWindowOpenAndFilter(benchmark::State &state)
{
    fixture();
    int shown = 0;
    for (auto _ : state) {
        frmComandaImport window;
        auto *wb = window.findChild<WhereBuilder *>(QStringLiteral("WhereBuilder"));
        const int i = wb->addCriterion();
        wb->fieldBox(i)->setCurrentIndex(wb->fieldBox(i)->findData(QStringLiteral("ID_Beneficiar")));
        auto *who = qobject_cast<QComboBox *>(wb->valueEditor(i));
        who->setCurrentIndex(who->findText(QStringLiteral("Client %1").arg(kChosenClient)));
        window.findChild<QPushButton *>(QStringLiteral("cmdCauta"))->click();
        shown = window.findChild<DbGrid *>(QStringLiteral("grdListaComenzi"))->rowCount();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rows"] = shown;
}
BENCHMARK(BM_OrderWindowOpenAndFilter)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    MemoryTuning::keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_OrderWindowOpenAndFilter", "BM_BareQuery", 0}}, RatioReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Connection::closeAll();
    return 0;
}
