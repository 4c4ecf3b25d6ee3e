#include "OfficeGenerator.h"
#include "BenchInterleaved.h"
#include "BenchOffice.h"
#include "BenchRatio.h"
#include "BenchWindows.h"

#include "data/DeclType.h"
#include "data/Recordset.h"
#include "data/Connection.h"
#include "business/cBLLRapoarte.h"
#include "reporting/HtmlReportEngine.h"
#include "reporting/clsListLabel.h"
#include "reports/frmRapVanzari.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>

// The sales report to PDF at 1,000, 10,000 and 100,000 invoices, each beside the same rows paged
// through plain text documents, one per page; each size's peak memory, in a process of its own,
// beside the 1,000 one's; and the sales window over an office of mkoffice's making (its query
// included) beside the same query and the same paging.
namespace {

QString pdfPath()
{
    return QDir::temp().filePath(QStringLiteral("bench_sales.pdf"));
}

Field col(const QString &name, int type)
{
    Field f;
    f.name = name;
    f.type = type;
    return f;
}

// Invoices as the sales query gives them, with clients' names of the lengths an office has.
Recordset salesRows(int count)
{
    static const QStringList clients{
        QStringLiteral("Alfa Trans SRL"), QStringLiteral("Intercontinental Logistics and Forwarding SA"),
        QStringLiteral("Beta Com"), QStringLiteral("Societatea Comerciala Vamal Expres Import Export SRL"),
        QStringLiteral("Gama Distributie SRL"), QStringLiteral("Delta Impex"),
        QStringLiteral("Transporturi Internationale Rapide Carpati SRL"), QStringLiteral("Omega SA")};
    static const QStringList currencies{QStringLiteral("EUR"), QStringLiteral("USD"), QStringLiteral("LEI")};
    Recordset r({col(QStringLiteral("NUME"), AdoType::VarWChar), col(QStringLiteral("ID_Deviza"), AdoType::VarWChar),
                 col(QStringLiteral("Data"), AdoType::Date), col(QStringLiteral("Nr"), AdoType::Integer),
                 col(QStringLiteral("CotaTVA"), AdoType::Double), col(QStringLiteral("Curs"), AdoType::Double),
                 col(QStringLiteral("Observatii"), AdoType::VarWChar), col(QStringLiteral("TotalFT"), AdoType::Double),
                 col(QStringLiteral("TVA"), AdoType::Double)});
    const QDate start(2025, 1, 1);
    for (int i = 0; i < count; ++i) {
        const double total = 100.0 + (i * 37) % 90000 + 0.25;
        r.appendRow({Value(clients[i % clients.size()] + QStringLiteral(" %1").arg(i % 997)),
                     Value(currencies[i % currencies.size()]), Value(start.addDays(qint64(i) * 365 / count)),
                     Value(i + 1), Value(19.0), Value(4.9 + (i % 100) / 1000.0), Value(QString()), Value(total),
                     Value(total * 0.19)});
    }
    return r;
}

// The pages each scale's report took: the baseline lays the same rows out on as many pages.
std::map<int, int> &pagesOf()
{
    static std::map<int, int> pages;
    return pages;
}

int pdfPageCount(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray data = f.readAll();
    return int(data.count("/Type /Page\n") + data.count("/Type /Page ") + data.count("/Type /Page/"));
}

// The report layer as the sales window drives it, with the rows fed directly.
int runReport(const Recordset &rows)
{
    auto engine = std::make_shared<HtmlReportEngine>();
    engine->setPdfOutput(pdfPath());
    clsListLabel ll;
    ll.setEngine(engine);
    ll.rsChild = rows;
    ll.VarsExtra.Add(QStringLiteral("ParamData1"), LL::TypeDate, Value(QDate(2025, 1, 1)));
    ll.VarsExtra.Add(QStringLiteral("ParamData2"), LL::TypeDate, Value(QDate(2025, 12, 31)));
    ll.VarsExtra.Add(QStringLiteral("ParamTipSort"), LL::TypeText, Value(QString()));
    ll.VarsExtra.Add(QStringLiteral("ParamDetaliu"), LL::TypeBoolean, Value(true));
    ll.VarsExtra.Add(QStringLiteral("DENUMIRE"), LL::TypeText, Value(QStringLiteral("Firma de test SRL")));
    ll.VarsExtra.Add(QStringLiteral("KO_CODFISCAL"), LL::TypeText, Value(QStringLiteral("RO123456")));
    ll.VarsExtra.Add(QStringLiteral("NREGCOM"), LL::TypeText, Value(QStringLiteral("J40/1/2000")));
    ll.VarsExtra.Add(QStringLiteral("ORAS1"), LL::TypeText, Value(QStringLiteral("Bucuresti")));
    ll.setFileName(QStringLiteral(TOLVANIX_BIN_DIR "/lst/RapVanzari.lst"));
    return ll.Print_Preview(512);
}

void reportCounters(benchmark::State &state, int pages)
{
    const qint64 bytes = QFileInfo(pdfPath()).size();
    state.counters["pages"] = pages;
    state.counters["pdf_bytes"] = double(bytes);
    state.counters["bytes_per_page"] = pages ? double(bytes) / pages : 0;
}

void salesReport(benchmark::State &state, int count)
{
    const Recordset rows = salesRows(count);
    for (auto _ : state) {
        if (runReport(rows) != 0)
            state.SkipWithError("the report was not written");
    }
    const int pages = pdfPageCount(pdfPath());
    pagesOf()[count] = pages;
    reportCounters(state, pages);
}

// Kilobytes of the process's resident set: "VmRSS" now or "VmHWM" at its peak.
double residentKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field)) + 1).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// Run as "bench_sales --peak=N": the report of N rows once, in this process alone; prints the
// process's peak and how much of it came after the rows were made (what the report held).
int measurePeak(int count)
{
    const Recordset rows = salesRows(count);
    const double before = residentKb("VmRSS:");
    const int code = runReport(rows);
    const double peak = residentKb("VmHWM:");
    std::printf("%d %.0f %.0f %d\n", code, peak, peak - before, pdfPageCount(pdfPath()));
    QFile::remove(pdfPath());
    return code == 0 ? 0 : 1;
}

// Each size's peak in a process of its own, as counters (MB) for the ratios beside the 1k figure.
void salesPeak(benchmark::State &state, int count)
{
    QStringList out;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak=%1").arg(count)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            state.SkipWithError("the report's own process failed");
            return;
        }
        out = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    }
    if (out.size() < 4)
        return;
    state.counters["peak_mb"] = out[1].toDouble() / 1024;
    state.counters["report_mb"] = out[2].toDouble() / 1024;
    state.counters["pages"] = out[3].toDouble();
}

// The bare work of a paged report: the rows formatted as the template formats them, in a table of
// its column widths and cell styles (so that the same names wrap and no number does), each page's rows under the heading row, with
// the page's header and footer lines (their tables and rules) and its number in one plain text
// document, painted on its page of a PDF; the title on the first page, the total on the last.
void pagedDocuments(const Recordset &r, int pages)
{
    const QLocale ro(QLocale::Romanian, QLocale::Romania);
    const QString style = QStringLiteral(
        "body { font-family: 'DejaVu Sans'; font-size: 8pt; color: #000000; } "
        ".firma { font-size: 10pt; font-weight: bold; } .titlu { font-size: 14pt; font-weight: bold; } "
        ".mic { font-size: 7pt; color: #333333; } th { background-color: #dfe4ee; font-weight: bold; white-space: nowrap; } "
        ".numar { text-align: right; white-space: nowrap; } .cod { white-space: nowrap; }");
    QFile file(pdfPath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    QPdfWriter writer(&file);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    const QSizeF page = QPageSize(QPageSize::A4).size(QPageSize::Inch) * 96.0;
    const double margin = 12.0 / 25.4 * 96.0;
    const double scale = writer.width() / page.width();
    const int rows = r.recordCount();
    const int perPage = (rows + pages - 1) / std::max(1, pages);
    double total = 0, vat = 0;
    for (int p = 0, first = 0; first < rows; ++p, first += perPage) {
        QString html = QStringLiteral(
            "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td><span class=\"firma\">Firma de test "
            "SRL</span> <span class=\"mic\">CF RO123456 - Nr. Reg. Com. J40/1/2000</span></td><td align=\"right\">"
            "<span class=\"mic\">Vanzari 01.01.2025 - 31.12.2025</span></td></tr></table><hr/>");
        if (p == 0)
            html += QStringLiteral("<p align=\"center\"><span class=\"titlu\">VANZARI</span><br/>"
                                   "Perioada 01.01.2025 - 31.12.2025</p>");
        html += QStringLiteral(
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr>"
            "<th width=\"10%\">Data</th><th width=\"12%\">Factura</th><th width=\"16%\">Client</th>"
            "<th width=\"5%\">Dev.</th><th width=\"7%\">Curs</th><th width=\"4%\">TVA<br/>%</th>"
            "<th width=\"23%\">Valoare fara TVA</th><th width=\"23%\">TVA</th></tr></thead>");
        for (int i = first; i < std::min(rows, first + perPage); ++i) {
            total += r.valueAt(i, 7).toDouble();
            vat += r.valueAt(i, 8).toDouble();
            html += QStringLiteral("<tr><td class=\"cod\">%1</td><td class=\"cod\">%2</td><td>%3</td><td class=\"cod\">%4</td><td class=\"numar\">%5</td>"
                                   "<td class=\"numar\">%6</td><td class=\"numar\">%7</td><td class=\"numar\">%8</td></tr>")
                        .arg(r.valueAt(i, 2).toDate().toString(QStringLiteral("dd.MM.yyyy")),
                             r.valueAt(i, 3).toString(), r.valueAt(i, 0).toString().toHtmlEscaped(),
                             r.valueAt(i, 1).toString(), ro.toString(r.valueAt(i, 5).toDouble(), 'f', 4),
                             r.valueAt(i, 4).toString(), ro.toString(r.valueAt(i, 7).toDouble(), 'f', 2),
                             ro.toString(r.valueAt(i, 8).toDouble(), 'f', 2));
        }
        if (first + perPage >= rows)
            html += QStringLiteral("<tr><td colspan=\"6\"><b>Total vanzari (%1 facturi)</b></td><td class=\"numar\"><b>%2"
                                   "</b></td><td class=\"numar\"><b>%3</b></td></tr>")
                        .arg(rows)
                        .arg(ro.toString(total, 'f', 2), ro.toString(vat, 'f', 2));
        html += QStringLiteral("</table><hr/><table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>"
                               "<span class=\"mic\">Firma de test SRL - Bucuresti</span></td><td align=\"right\">"
                               "<span class=\"mic\">Pagina %1 din %2</span></td></tr></table>")
                    .arg(p + 1)
                    .arg(pages);
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultStyleSheet(style);
        doc.setTextWidth(page.width() - 2 * margin);
        doc.setHtml(html);
        if (p > 0)
            writer.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(margin, margin);
        doc.drawContents(&painter, QRectF(0, 0, page.width() - 2 * margin, page.height() - 2 * margin));
        painter.restore();
    }
    painter.end();
}

void pagedBaseline(benchmark::State &state, int count)
{
    const Recordset rows = salesRows(count);
    if (!pagesOf().count(count)) {
        runReport(rows);
        pagesOf()[count] = pdfPageCount(pdfPath());
    }
    const int pages = pagesOf()[count];
    for (auto _ : state)
        pagedDocuments(rows, pages);
    reportCounters(state, pages);
}

// An office of mkoffice's making, the session on it; the financial year spans its invoices, so the
// window's default period takes them all.
void office()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty()) {
        OfficeGenerator::sesiune(path);
        return;
    }
    path = benchOfficeCopy(dir.path(), benchInvoices(10000));
    Connection::open(path).execute(QStringLiteral(
        "UPDATE KO_PAR SET DataIN = (SELECT min(date(Data)) FROM CV_Factura_Import), "
        "DataSN = (SELECT max(date(Data)) FROM CV_Factura_Import)"));
}

int windowPages = 0;

// The sales window's "Listare" over the year, written to a PDF.
void BM_SalesWindowToPdf(benchmark::State &state)
{
    office();
    frmRapVanzari window;
    for (auto _ : state) {
        if (window.ExportPdf(pdfPath()) != 0)
            state.SkipWithError("the report was not written");
    }
    windowPages = pdfPageCount(pdfPath());
    reportCounters(state, windowPages);
}

// The window's bare work: the sales query, and its rows paged as the baseline pages them.
void BM_BareQueryAndPages(benchmark::State &state)
{
    office();
    QDate dela, la;
    cBLLRapoarte::anFinanciar(dela, la);
    if (windowPages == 0) {
        frmRapVanzari window;
        window.ExportPdf(pdfPath());
        windowPages = pdfPageCount(pdfPath());
    }
    for (auto _ : state) {
        const Recordset r = cBLLRapoarte::getVanzari(dela, la);
        pagedDocuments(r, windowPages);
    }
    reportCounters(state, windowPages);
}

// The reports of 1,000, 10,000 and 100,000 rows and the window's "Listare" in turns with their
// baselines, each once a round in random order, so that a machine whose load changes during the run
// weighs on both alike (TOLVANIX_BENCH_ROUNDS=0 leaves them out).
void interleaved()
{
    if (qgetenv("TOLVANIX_BENCH_ROUNDS") == "0")
        return;
    const Recordset small = salesRows(1000), medium = salesRows(10000);
    for (const Recordset *rows : {&small, &medium}) {
        if (!pagesOf().count(rows->recordCount())) {
            runReport(*rows);
            pagesOf()[rows->recordCount()] = pdfPageCount(pdfPath());
        }
    }
    office();
    frmRapVanzari window;
    if (windowPages == 0) {
        window.ExportPdf(pdfPath());
        windowPages = pdfPageCount(pdfPath());
    }
    QDate dela, la;
    cBLLRapoarte::anFinanciar(dela, la);
    Interleaved({{"Sales_1k", [&] { runReport(small); }},
                 {"PagedBaseline_1k", [&] { pagedDocuments(small, pagesOf()[1000]); }},
                 {"Sales_10k", [&] { runReport(medium); }},
                 {"PagedBaseline_10k", [&] { pagedDocuments(medium, pagesOf()[10000]); }},
                 {"SalesWindowToPdf", [&] { window.ExportPdf(pdfPath()); }},
                 {"BareQueryAndPages", [&] { pagedDocuments(cBLLRapoarte::getVanzari(dela, la), windowPages); }}},
                {{"Sales_1k", "PagedBaseline_1k", 1.2},
                 {"Sales_10k", "PagedBaseline_10k", 1.2},
                 {"SalesWindowToPdf", "BareQueryAndPages", 1.2}})
        .run(5);
    // The year of 100,000 invoices, fewer rounds: each takes about two minutes.
    const Recordset large = salesRows(100000);
    if (!pagesOf().count(100000)) {
        runReport(large);
        pagesOf()[100000] = pdfPageCount(pdfPath());
    }
    Interleaved({{"Sales_100k", [&] { runReport(large); }},
                 {"PagedBaseline_100k", [&] { pagedDocuments(large, pagesOf()[100000]); }}},
                {{"Sales_100k", "PagedBaseline_100k", 1.2}})
        .run(3);
}

}

int main(int argc, char **argv)
{
    if (argc == 2 && std::strncmp(argv[1], "--peak=", 7) == 0) {
        const BenchProcess process(argc, argv, BenchProcess::Kind::Widgets);
        basUtilities::setProgramFolder(QStringLiteral(TOLVANIX_BIN_DIR));
        return measurePeak(std::atoi(argv[1] + 7));
    }
    const std::pair<const char *, int> scales[] = {{"1k", 1000}, {"10k", 10000}, {"100k", 100000}};
    for (const auto &[name, count] : scales) {
        benchmark::RegisterBenchmark((std::string("BM_SalesPeak_") + name).c_str(),
                                     [n = count](benchmark::State &s) { salesPeak(s, n); })
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
        const int n = count;
        const int iterations = n >= 100000 ? 1 : n >= 10000 ? 2 : 5;
        benchmark::RegisterBenchmark((std::string("BM_Sales_") + name).c_str(),
                                     [n](benchmark::State &s) { salesReport(s, n); })
            ->Unit(benchmark::kMillisecond)->Iterations(iterations);
        benchmark::RegisterBenchmark((std::string("BM_PagedBaseline_") + name).c_str(),
                                     [n](benchmark::State &s) { pagedBaseline(s, n); })
            ->Unit(benchmark::kMillisecond)->Iterations(iterations);
    }
    benchmark::RegisterBenchmark("BM_SalesWindowToPdf", BM_SalesWindowToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("BM_BareQueryAndPages", BM_BareQueryAndPages)->Unit(benchmark::kMillisecond)->Iterations(2);
    return runWindowBenchmarks(argc, argv,
                               {{"BM_Sales_1k", "BM_PagedBaseline_1k", 1.2},
                                {"BM_Sales_10k", "BM_PagedBaseline_10k", 1.2},
                                {"BM_Sales_100k", "BM_PagedBaseline_100k", 1.2},
                                {"BM_Sales_100k", "BM_Sales_10k", 12},
                                {"BM_Sales_100k.bytes_per_page", "BM_Sales_1k.bytes_per_page", 1.2},
                                {"BM_SalesPeak_10k.peak_mb", "BM_SalesPeak_1k.peak_mb", 1.5},
                                {"BM_SalesPeak_100k.peak_mb", "BM_SalesPeak_1k.peak_mb", 1.5},
                                {"BM_SalesPeak_10k.report_mb", "BM_SalesPeak_1k.report_mb", 1.5},
                                {"BM_SalesPeak_100k.report_mb", "BM_SalesPeak_1k.report_mb", 1.5},
                                {"BM_SalesWindowToPdf", "BM_BareQueryAndPages", 1.2}},
                               RatioReporter::Clock::Cpu, pdfPath(), interleaved);
}
