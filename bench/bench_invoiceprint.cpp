/*
 * Builds one company database holding a single invoice and times printing it to a PDF in two ways.
 * The bare way runs the invoice's two print statements straight through SQLite and lays their rows
 * out as an HTML table in a QTextDocument. The other way opens the frmLstFC dialog on the invoice
 * and calls its ExportPdf. fixture() builds the data on its first call and caches the invoice key,
 * so both benchmarks call it first. Both write to the same file in the temp directory, and
 * runWindowBenchmarks in main reports the dialog against the bare work on the CPU clock.
 */
#include "BenchCompany.h"
#include "BenchRatio.h"
#include "BenchWindows.h"
#include "MemoryTuning.h"

#include "app/basUtilities.h"
#include "business/cBLLFacturaImport.h"
#include "data/Connection.h"
#include "data/SqlFunctions.h"
#include "invoicing/frmLstFC.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QTextDocument>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Each article line gets its own G_ARTMAG article, so no two lines share a code and none are
// merged when printed.
constexpr int kArticole = 196;   // with the four fixed lines, 200 printed lines

// One invoice of 200 lines, none summed with another: 196 article lines of distinct articles
// and four fixed lines outside any print family.
QString g_path;

// Builds the database once and returns the invoice key, setting g_path as a side effect; a
// non-zero static id marks it as built.
qint32 fixture()
{
    static qint32 id = 0;
    if (id)
        return id;
    g_path = benchCompany([](const QString &path) {
        Connection c = Connection::open(path);
        c.execute(QStringLiteral("UPDATE KO_INFO SET DENUMIRE = 'Vamis Broker SRL', CODFISCAL = 'RO1234567', NREGCOM = 'J40/1/2001'"));
        c.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME, TIP, CODFISCAL, AD) VALUES (10, 'Client SA', 'C', 'RO7654321', 'Str. Portului 3')"));
        c.execute(QStringLiteral("INSERT INTO CV_Factura_Import (Nr, Data, DataScadenta, ID_Client, ID_Deviza, Curs, CotaTVA) "
                                 "VALUES ('F-200', '2026-03-10', '2026-04-10', 10, 'EUR', 4.9765, 19)"));
        // The header is inserted before any line, so this rowid is the key every detail and fixed
        // line refers to.
        id = qint32(c.lastInsertRowId());
        for (int i = 0; i < kArticole; ++i) {
            // Codes are zero-padded to three digits, S000 to S195.
            const QString cod = QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'));
            // For example, i = 2 gives a price of 12.74, VAT of 12.74 × 0.19 = 2.4206 and a total
            // of 15.1606.
            const double val = 10 + i * 1.37;
            c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DenArt, CotaTVA) VALUES (?, ?, 19)"),
                      {Value(cod), Value(QStringLiteral("Serviciu vamal %1").arg(i))});
            c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                     "PretTFT, TVA, Modificabil, Total, Explicatie) VALUES (?, ?, ?, 1, ?, ?, ?, 1, ?, ?)"),
                      {Value(id), Value(cod), Value(QStringLiteral("Serviciu vamal %1").arg(i)), Value(val), Value(val),
                       Value(val * 0.19), Value(val * 1.19), Value(QStringLiteral("CT %1").arg(i))});
        }
        // Four fixed lines with article ids 1, 2, 3 and 5, each at 100, which brings the printed
        // count to 200.
        for (int articol : {1, 2, 3, 5})
            c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol, Denumire, Cant, "
                                     "PretFT, PretTFT, TVA) VALUES (?, ?, ?, 1, 100, 100, 19)"),
                      {Value(id), Value(articol), Value(QStringLiteral("Serviciu fix %1").arg(articol))});
    });
    return id;
}

QString pdfPath()
{
    // Every iteration of both benchmarks overwrites this one file.
    return QDir::temp().filePath(QStringLiteral("bench_invoiceprint.pdf"));
}

// The bare work: the two statements of the print data, run with SQLite alone, and their rows
// printed as one QTextDocument table to a PDF.
void BM_BareQueriesAndDocument(benchmark::State &state)
{
    // Called first, since g_path is empty until fixture has run.
    const qint32 id = fixture();
    sqlite3 *db = nullptr;
    const QByteArray file = g_path.toUtf8();
    // The result of the open is not checked here; a failure shows up below as a null prepared
    // statement.
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The helper SQL functions are registered on this raw handle, so print SQL that calls them can
    // be prepared outside Connection.
    SqlFunctions::registerAll(db);
    sqlite3_stmt *antet = nullptr, *detalii = nullptr;
    sqlite3_prepare_v2(db, cBLLFacturaImport::printInfoAntetSql().toUtf8().constData(), -1, &antet, nullptr);
    sqlite3_prepare_v2(db, cBLLFacturaImport::printInfoDetaliiSql().toUtf8().constData(), -1, &detalii, nullptr);
    // If either statement failed to prepare, the benchmark is skipped with SQLite's message and
    // the handle is closed.
    if (!antet || !detalii) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    const QLocale ro(QLocale::Romanian, QLocale::Romania);
    // Integers and floats are both formatted as doubles with two decimals in the Romanian locale,
    // so 12.74 becomes "12,74". Text is HTML-escaped so it cannot break the markup, and NULL or
    // blob columns become empty cells.
    const auto cell = [&ro](sqlite3_stmt *st, int c) {
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return ro.toString(sqlite3_column_double(st, c), 'f', 2);
        case SQLITE_TEXT: return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c))).toHtmlEscaped();
        default: return QString();
        }
    };
    int rows = 0;
    for (auto _ : state) {
        QString html = QStringLiteral("<html><body>");
        // The header statement takes the invoice key as its only parameter.
        sqlite3_bind_int(antet, 1, id);
        while (sqlite3_step(antet) == SQLITE_ROW) {
            html += QStringLiteral("<p>");
            for (int c = 0; c < sqlite3_column_count(antet); ++c)
                html += cell(antet, c) + QLatin1Char(' ');
            html += QStringLiteral("</p>");
        }
        // The statement is reset so the next iteration can step it from the start.
        sqlite3_reset(antet);
        html += QStringLiteral("<table border=\"1\" width=\"100%\">");
        // The detail statement has two parameters, and both are bound to the same invoice key.
        sqlite3_bind_int(detalii, 1, id);
        sqlite3_bind_int(detalii, 2, id);
        // The count restarts each iteration, so the counter reports the rows of a single print,
        // 200 for this fixture.
        rows = 0;
        while (sqlite3_step(detalii) == SQLITE_ROW) {
            ++rows;
            html += QStringLiteral("<tr>");
            for (int c = 0; c < sqlite3_column_count(detalii); ++c)
                html += QStringLiteral("<td>") + cell(detalii, c) + QStringLiteral("</td>");
            html += QStringLiteral("</tr>");
        }
        sqlite3_reset(detalii);
        html += QStringLiteral("</table></body></html>");
        // A new writer and document each iteration, so opening the PDF and laying out the pages
        // are measured too.
        QPdfWriter writer(pdfPath());
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);   // the resolution the report layer writes at
        QTextDocument doc;
        doc.setHtml(html);
        doc.print(&writer);
    }
    sqlite3_finalize(antet);
    sqlite3_finalize(detalii);
    sqlite3_close(db);
    // The counter holds the row count of the last iteration.
    state.counters["rows"] = rows;
}
BENCHMARK(BM_BareQueriesAndDocument)->Unit(benchmark::kMillisecond);

// The print dialog as the invoice window opens it, "Listare" of the whole invoice on plain paper
// written to a PDF.
void BM_InvoicePrintToPdf(benchmark::State &state)
{
    const qint32 id = fixture();
    for (auto _ : state) {
        // The dialog is built from the same argument map the invoice window passes, keyed by
        // ID_FacturaImport.
        QPointer<frmLstFC> dialog = frmLstFC::fromArgs({{QStringLiteral("ID_FacturaImport"), id}});
        // The checkbox is cleared on each new dialog before the export runs.
        dialog->findChild<QCheckBox *>(QStringLiteral("chkTiparire"))->setChecked(false);
        // A non-zero return from ExportPdf counts as a failed print.
        if (dialog->ExportPdf(pdfPath()) != 0)
            state.SkipWithError("the report was not written");
        // Deleted explicitly, so the dialogs do not pile up across iterations.
        delete dialog.data();
    }
}
BENCHMARK(BM_InvoicePrintToPdf)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    // The pair compares the dialog's export with the bare work, using the CPU clock; the PDF path
    // is passed along with them.
    return runWindowBenchmarks(argc, argv, {{"BM_InvoicePrintToPdf", "BM_BareQueriesAndDocument", 0}},
                               RatioReporter::Clock::Cpu, pdfPath());
}
