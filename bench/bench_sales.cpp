#include "OfficeGenerator.h"
#include "BenchRatio.h"
#include "BenchWindows.h"
#include "MemoryTuning.h"

#include "app/basUtilities.h"
#include "data/Connection.h"
#include "business/cBLLRapoarte.h"
#include "reporting/HtmlReportEngine.h"
#include "reports/frmRapVanzari.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr int kInvoices = 10000;

// An office of mkoffice's making; the financial year spans its invoices, so the window's default
// period takes them all.
void fixture()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return;
    path = dir.filePath(QStringLiteral("Zelmar01.mdb"));
    OfficeGenerator::Options opt;
    opt.invoices = kInvoices;
    OfficeGenerator::genereaza(path, opt);
    OfficeGenerator::sesiune(path);
    Connection::open(path).execute(QStringLiteral(
        "UPDATE KO_PAR SET DataIN = (SELECT min(date(Data)) FROM CV_Factura_Import), "
        "DataSN = (SELECT max(date(Data)) FROM CV_Factura_Import)"));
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
        QDate dela, la;
        cBLLRapoarte::anFinanciar(dela, la);
        const Recordset r = cBLLRapoarte::getVanzari(dela, la);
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
    return runWindowBenchmarks(argc, argv, {{"BM_SalesReportToPdf", "BM_BareQueryAndDocument", 1.5}},
                               RatioReporter::Clock::Cpu, pdfPath());
}
