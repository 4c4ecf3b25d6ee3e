#include "BenchCompany.h"
#include "BenchRatio.h"
#include "MemoryTuning.h"

#include "app/basUtilities.h"
#include "business/cBLLRapoarte.h"
#include "reporting/HtmlReportEngine.h"
#include "reports/frmRapVanzari.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr int kInvoices = 10000;
constexpr int kClients = 300;

// A year of invoices: each with two article lines and two fixed lines.
void fixture()
{
    benchCompany([](const QString &path) {
        Connection::open(path).executeScript(QStringLiteral(
            "UPDATE KO_PAR SET DataIN = '2026-01-01', DataSN = '2026-12-31';"
            "UPDATE KO_INFO SET DENUMIRE = 'Vama Expert SRL', CODFISCAL = 'RO777';"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO KO_TER (COD, NUME, TIP) SELECT i, 'Client ' || i, 'C' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)"
            " INSERT INTO CV_Factura_Import (Nr, Data, DataScadenta, ID_Client, ID_Deviza, Curs, CotaTVA, Observatii)"
            " SELECT 'F' || i, date('2026-01-01', '+' || (i % 365) || ' days'), date('2026-02-01', '+' || (i % 365) || ' days'),"
            " 1 + i % %1, CASE WHEN i % 4 = 0 THEN 'EUR' ELSE 'LEI' END, CASE WHEN i % 4 = 0 THEN 4.97 ELSE 1 END, 19,"
            " 'Comanda ' || i FROM n;"
            "INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, Denumire, Cant, PretTFT, TVA, Total)"
            " SELECT ID_FacturaImport, 'Serviciu', 1, 100 + ID_FacturaImport % 50, 19, 119 FROM CV_Factura_Import"
            " UNION ALL SELECT ID_FacturaImport, 'Transport', 2, 40.5, 7.7, 48.2 FROM CV_Factura_Import;"
            "INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol, Denumire, PretTFT, TVA)"
            " SELECT ID_FacturaImport, 1, 'Depozitare', 12.25, 2.33 FROM CV_Factura_Import"
            " UNION ALL SELECT ID_FacturaImport, 2, 'Comision', 30, 5.7 FROM CV_Factura_Import;")
                                                 .arg(kClients)
                                                 .arg(kInvoices));
    });
}

QString pdfPath()
{
    return QDir::temp().filePath(QStringLiteral("bench_sales.pdf"));
}

// The bare work: the sales query, and its rows printed as one plain HTML table to a PDF.
void BM_BareQueryAndDocument(benchmark::State &state)
{
    fixture();
    int rows = 0;
    for (auto _ : state) {
        const Recordset r = cBLLRapoarte::getVanzari(QDate(2026, 1, 1), QDate(2026, 12, 31));
        QString html = QStringLiteral("<html><body><p>VANZARI</p><table border=\"1\" width=\"100%\">");
        const QLocale ro(QLocale::Romanian, QLocale::Romania);
        for (int i = 0; i < r.recordCount(); ++i) {
            html += QStringLiteral("<tr>");
            for (int c = 0; c < r.fieldCount(); ++c) {
                const Value v = r.valueAt(i, c);
                html += QStringLiteral("<td>")
                    + (v.isNumeric() ? ro.toString(v.toDouble(), 'f', 2) : v.toString().toHtmlEscaped())
                    + QStringLiteral("</td>");
            }
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table></body></html>");
        QPdfWriter writer(pdfPath());
        writer.setPageSize(QPageSize(QPageSize::A4));
        QTextDocument doc;
        doc.setHtml(html);
        doc.print(&writer);
        rows = r.recordCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_BareQueryAndDocument)->Unit(benchmark::kMillisecond);

// The sales window's "Listare" over the year, written to a PDF.
void BM_SalesReportToPdf(benchmark::State &state)
{
    fixture();
    frmRapVanzari window;
    for (auto _ : state) {
        if (window.ExportPdf(pdfPath()) != 0)
            state.SkipWithError("the report was not written");
    }
}
BENCHMARK(BM_SalesReportToPdf)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    MemoryTuning::keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    basUtilities::setProgramFolder(QStringLiteral(TOLVANIX_BIN_DIR));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_SalesReportToPdf", "BM_BareQueryAndDocument", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Connection::closeAll();
    QDir::temp().remove(QStringLiteral("bench_sales.pdf"));
    return 0;
}
