#include "BenchCompany.h"
#include "BenchProcess.h"
#include "BenchRatio.h"
#include "Connection.h"
#include "DbGrid.h"
#include "Session.h"
#include "TemplateDb.h"
#include "WhereBuilder.h"
#include "business/cBLLCerereTransfer.h"
#include "transfer/frmListaCereriTransfer.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The transfer-request list opened on 50,000 requests with 200,000 lines and filtered on one
// intermediary, against the bare bound queries it runs; and the save of a new request numbered by
// its year among 33,000 requests of the year against the same save among 300. The ratios are
// printed at the end.
namespace {

constexpr int kRequests = 50000;
constexpr int kLinesPerRequest = 4;
constexpr int kPartners = 200;
constexpr int kChosen = 17;

void fixture()
{
    benchCompany([](const QString &path) {
        Connection::open(path).executeScript(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO KO_TER (COD, NUME, TIP) SELECT i, 'Partener ' || i, 'C' FROM n;"
            "INSERT INTO CV_TipMarfa (Denumire) VALUES ('Textile');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)"
            " INSERT INTO CV_Cerere_Transfer (Nr, Data, ID_Intermediar, IsAer, NrJrVama, UserName, DataValidare)"
            " SELECT i, date('2020-01-01', '+' || (i % 2000) || ' days'), 1 + i % %1, i % 3 <> 0, 'J' || i, 'ION',"
            " '2020-01-01 10:00:00' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %2 * %3 - 1)"
            " INSERT INTO CV_Cerere_Transfer_Detalii (ID_CTAntet, Expeditor, ID_Beneficiar, Beneficiar, ID_TipMarfa, TipMarfa,"
            " Valoare, ID_DevizaBeneficiar, NrColete, Greutate, DataExpirare)"
            " SELECT 1 + i / %3, 'Expeditor ' || i, 1 + i % %1, 'Partener ' || (1 + i % %1), 1, 'Textile', i * 2.5, 'EUR',"
            " 1 + i % 9, 10 + i % 300, date('2020-02-01', '+' || (i % 2000) || ' days') FROM n;"
            // Two lines in three made into orders: requests closed, under way and untouched.
            "INSERT INTO CV_Comanda_Import (ID_Beneficiar, ID_CerereTransfer, ID_TipMarfa, Nr, DataIntrare, Agent,"
            " IntrareDirecta, UserName, DataValidare)"
            " SELECT ID_Beneficiar, ID_CerereTransfer, 1, ID_CerereTransfer, '2020-03-01', 'ION', 0, 'ION', '2020-03-01 10:00:00'"
            " FROM CV_Cerere_Transfer_Detalii WHERE ID_CerereTransfer % 3 <> 0;")
                                                 .arg(kPartners)
                                                 .arg(kRequests)
                                                 .arg(kLinesPerRequest));
    });
}

// What the window reads, bare: the list unfiltered, then filtered on the intermediary, each whole
// into a recordset, and the lines of the request it then stands on.
void BM_BareQueries(benchmark::State &state)
{
    fixture();
    const Connection cn = Connection::openConnectionString(gConnectionString);
    const QString lista = cBLLCerereTransfer::listaCereriFields().replace(QStringLiteral(" LIMIT 1"), QString());
    for (auto _ : state) {
        const Recordset all = cn.query(lista + QStringLiteral(" S ORDER BY Data DESC, ID_CerereTransferAntet DESC"));
        const Recordset some = cn.query(lista + QStringLiteral(" S WHERE \"ID_Intermediar\" = ? ORDER BY Data DESC, "
                                                                "ID_CerereTransferAntet DESC"),
                                        {Value(kChosen)});
        const Recordset lines = cn.query(QStringLiteral("SELECT d.*, CASE WHEN EXISTS (SELECT 1 FROM CV_Comanda_Import o "
                                                        "WHERE o.ID_CerereTransfer = d.ID_CerereTransfer) THEN 'DA' ELSE 'NU' END "
                                                        "FROM CV_Cerere_Transfer_Detalii d WHERE d.ID_CTAntet = ? "
                                                        "ORDER BY d.ID_CerereTransfer"),
                                         {some.valueAt(0, some.fieldIndex(QStringLiteral("ID_CerereTransferAntet")))});
        benchmark::DoNotOptimize(all.recordCount() + some.recordCount() + lines.recordCount());
    }
}
BENCHMARK(BM_BareQueries)->Unit(benchmark::kMillisecond);

// The window opened, filtered on the intermediary and searched, as a clerk does.
void BM_ListWindowOpenAndFilter(benchmark::State &state)
{
    fixture();
    int shown = 0;
    for (auto _ : state) {
        frmListaCereriTransfer window;
        auto *wb = window.findChild<WhereBuilder *>(QStringLiteral("wb"));
        const int i = wb->addCriterion();
        wb->fieldBox(i)->setCurrentIndex(wb->fieldBox(i)->findData(QStringLiteral("ID_Intermediar")));
        auto *who = qobject_cast<QComboBox *>(wb->valueEditor(i));
        who->setCurrentIndex(who->findText(QStringLiteral("Partener %1").arg(kChosen)));
        window.findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
        shown = window.findChild<DbGrid *>(QStringLiteral("grdAntete"))->rowCount();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rows"] = shown;
}
BENCHMARK(BM_ListWindowOpenAndFilter)->Unit(benchmark::kMillisecond);

// A company of its own whose year 2026 holds that many numbered requests (a few numbers written
// otherwise among them), beside as many of 2025; made once, then the session database.
void numberingCompany(int ofTheYear)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Numerotare%1.mdb").arg(ofTheYear));
    if (!QFile::exists(path)) {
        TemplateDb::create(path);
        Connection::open(path).executeScript(QStringLiteral(
            "INSERT INTO KO_TER (COD, NUME, TIP) VALUES (1, 'Intermediar', 'C');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO CV_Cerere_Transfer (Nr, Data, ID_Intermediar, IsAer, UserName, DataValidare)"
            " SELECT CASE WHEN i % 500 = 0 THEN 'A' || i ELSE i END, y || '-' || printf('%02d', 1 + i % 12) || '-15',"
            " 1, 1, 'ION', '2026-01-01 10:00:00' FROM n CROSS JOIN (SELECT '2025' AS y UNION ALL SELECT '2026');")
                                                 .arg(ofTheYear));
    }
    gConnectionString = Connection::makeConnectionString(path);
}

// Saves new requests of 2026 with an empty number, as the editor does: each is numbered the
// year's largest number + 1 in its write. The fixed count keeps the year near its size.
void saveNumbered(benchmark::State &state, int ofTheYear)
{
    numberingCompany(ofTheYear);
    cBLLCerereTransfer c;
    QString last;
    for (auto _ : state) {
        c.setPk(0);
        c.setNr(QString());
        c.setData(QDate(2026, 6, 1));
        c.setID_Intermediar(Value(1));
        c.setIsAer(true);
        if (!c.Save())
            state.SkipWithError("save refused");
        last = c.Nr();
    }
    state.counters["nr"] = last.toDouble();
}

void BM_SaveNumberedAmong300(benchmark::State &state)
{
    saveNumbered(state, 300);
}
BENCHMARK(BM_SaveNumberedAmong300)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_SaveNumberedAmong33000(benchmark::State &state)
{
    saveNumbered(state, 33000);
}
BENCHMARK(BM_SaveNumberedAmong33000)->Iterations(300)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    const BenchProcess process(argc, argv, BenchProcess::Kind::Widgets);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_ListWindowOpenAndFilter", "BM_BareQueries", 1.5},
                            {"BM_SaveNumberedAmong33000", "BM_SaveNumberedAmong300", 2.0}},
                           RatioReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Connection::closeAll();
    return 0;
}
