#include "TestSupport.h"

#include "Currency.h"
#include "reporting/ReportBuilder.h"
#include "reporting/ReportDocument.h"
#include "reporting/ReportEngine.h"
#include "reporting/ReportFlow.h"
#include "reporting/ReportFormat.h"
#include "reporting/ReportTemplate.h"
#include "reporting/frmReportPreview.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QTextDocument>
#include <QTextLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

// A report built a row at a time (its rows rendered as they come and kept as text in a scratch
// file) against the same report rendered and laid out whole: the same body text, the same cut, the
// same pages drawn alike, over the program's report templates and bodies of every shape.
namespace {

// Reads a template source from the lst folder under the source tree; a file that cannot be opened
// gives an empty string, which callers catch through QVERIFY(!tpl.isEmpty()) or an invalid
// template.
QString source(const QString &file)
{
    QFile f(TestSupport::sourceDir() + QStringLiteral("/lst/") + file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Shorthands for a named item with the given type constant; the name comes from a Latin-1 literal.
ReportItem text(const char *name, const QString &value) { return ReportItem{QLatin1String(name), value, LL::TypeText}; }
ReportItem number(const char *name, const QString &value) { return ReportItem{QLatin1String(name), value, LL::TypeNumeric}; }

// What the four reports' print dialogs give, and the fixture's own names.
ReportRecord variables(bool details)
{
    // Only ParamDetaliu depends on details, given as the text "True" or "False", so templates that
    // test that condition render their detail parts only when details is set; every other value is
    // fixed.
    return {text("DENUMIRE", QStringLiteral("Firma de test SRL")), text("KO_CODFISCAL", QStringLiteral("RO123456")),
            text("NREGCOM", QStringLiteral("J40/1/2000")), text("ORAS1", QStringLiteral("Bucuresti")),
            text("ParamData1", QStringLiteral("01.01.2025")), text("ParamData2", QStringLiteral("31.12.2025")),
            ReportItem{QStringLiteral("ParamDetaliu"), details ? QStringLiteral("True") : QStringLiteral("False"), LL::TypeBoolean},
            text("OrdonatDupa", QStringLiteral("client")), text("ParamDataPanala", QStringLiteral("31.12.2025")),
            text("ComenziAlese", QStringLiteral("toate")), text("GrupareDupa", QStringLiteral("client")),
            text("ParamDataDela", QStringLiteral("01.01.2025")),
            ReportItem{QStringLiteral("ParamToate"), QStringLiteral("True"), LL::TypeBoolean},
            text("Nume", QStringLiteral("Titular SRL")), text("NrJrVama", QStringLiteral("J-77")),
            ReportItem{QStringLiteral("IsAer"), QStringLiteral("False"), LL::TypeBoolean},
            text("NrAuto", QStringLiteral("B-12-XYZ")), text("VamaIntrare", QStringLiteral("Otopeni")),
            text("NrTir", QStringLiteral("TIR-1")), text("TaraTir", QStringLiteral("RO")), text("TaraExp", QStringLiteral("DE")),
            text("Titlu", QStringLiteral("Luna"))};
}

// Names of the lengths an office has: short, wrapping over two or three lines, one long word, and
// now and then a name of several lines.
QString name(int i)
{
    // Seven names: short, wrapping over two or three lines, one word too long to break at a space,
    // and one holding characters that must be HTML-escaped.
    static const QStringList names{
        QStringLiteral("Alfa Trans SRL"), QStringLiteral("Intercontinental Logistics and Forwarding SA"),
        QStringLiteral("Beta Com"), QStringLiteral("Societatea Comerciala Vamal Expres Import Export Transporturi SRL"),
        QStringLiteral("Delta"), QStringLiteral("Transporturiinternationalerapidecarpati"), QStringLiteral("Omega & <Fiii> SA")};
    // The suffix i % 97 keeps names that repeat apart; for example i = 8 takes names[8 % 7 = 1]
    // and appends " 8".
    QString n = names[i % names.size()] + QStringLiteral(" %1").arg(i % 97);
    // Rows 5, 155, 305 and so on get two extra lines, so a few rows in each body are several lines
    // tall.
    if (i % 150 == 5)
        n += QStringLiteral("\nsucursala\nBrasov");
    return n;
}

ReportRecord row(int i, int tallRow)
{
    // An amount with a decimal comma: the whole part is 100 + (i * 7919) % 9000000 and the cents
    // are i % 100, padded to two digits; for i = 3 that gives 100 + 23757 = "23857,03".
    const QString money = QStringLiteral("%1,%2").arg(100 + (i * 7919) % 9000000).arg(i % 100, 2, 10, QLatin1Char('0'));
    QString nume = name(i);
    // Only the row whose index equals tallRow gets 120 lines and an end word, which makes it
    // taller than a page; a tallRow of -1 matches no row, since i is never negative.
    if (i == tallRow)
        nume = QStringLiteral("INALT\n").repeated(120) + QStringLiteral("CAPAT");
    // Denumire repeats NUME, and Client changes every 25 rows (i / 25), so grouped templates see
    // groups of 25 rows; TotalFT, Valoare, Suma and ValoareIntermediar all share the same amount.
    return {text("NUME", nume), number("Nr", QString::number(1000 + i)), text("Data", QStringLiteral("%1.03.2025").arg(1 + i % 28, 2, 10, QLatin1Char('0'))),
            text("ID_Deviza", i % 3 ? QStringLiteral("EUR") : QStringLiteral("LEI")), number("Curs", QStringLiteral("4,9%1").arg(i % 10)),
            number("CotaTVA", QStringLiteral("19")), number("TotalFT", money), number("TVA", QStringLiteral("%1,19").arg(i)),
            text("TipMarfa", i % 2 ? QStringLiteral("Textile") : QStringLiteral("Piese auto si accesorii")),
            text("DataIntrare", QStringLiteral("02.03.2025")), text("Expeditor", name(i + 3)), number("NrColete", QString::number(i % 40)),
            number("Greutate", QStringLiteral("%1,5").arg(i * 3)), number("Valoare", money), text("NrDVI", QStringLiteral("DVI-%1").arg(i)),
            text("Inchisa", QStringLiteral("Da")), text("Facturata", QStringLiteral("Nu")), text("Beneficiar", name(i + 1)),
            text("NrDocTransport", QStringLiteral("AWB-%1").arg(i)), text("ID_DevizaBeneficiar", QStringLiteral("USD")),
            number("ValoareIntermediar", money), text("ID_DevizaIntermediar", QStringLiteral("EUR")),
            text("DataExpirare", QStringLiteral("30.03.2025")), number("ID_CerereTransfer", QString::number(i)),
            text("Denumire", nume), number("Suma", money), text("Client", QStringLiteral("Client %1").arg(i / 25))};
}

// One block of the first rows of row(), built as they come into doc.
bool buildRows(const std::shared_ptr<const ReportTemplate> &tpl, int rows, ReportDocument &doc)
{
    // Starts one block with details on and feeds rows 0 to rows - 1 with no tall row; the result
    // of finish says whether doc was filled.
    ReportBuilder builder(tpl);
    builder.startBlock(variables(true));
    for (int i = 0; i < rows; ++i)
        builder.addRow(row(i, -1));
    return builder.finish(doc);
}

// The sales report of 400 rows laid out exactly into reference, and into built from row heights
// made wrong on purpose, so that its pages are not as counted.
bool withWrongHeights(ReportDocument &reference, ReportDocument &built)
{
    // Both documents are built from one shared template, so any difference between them comes only
    // from the layout settings switched between the two builds.
    auto shared = std::make_shared<const ReportTemplate>(ReportTemplate::fromSource(source(QStringLiteral("RapVanzari.lst"))));
    const auto make = [&](ReportDocument &doc) { return buildRows(shared, 400, doc); };
    // With estimates off, the reference finds every break from a full layout, giving the exact
    // page count.
    ReportDocument::setEstimates(false);
    // The result is kept in a variable rather than checked at once, so the settings below are put
    // back even when this build fails.
    const bool exact = make(reference);
    ReportDocument::setEstimates(true);
    // With a large estimate error the heights taken from rows come out wrong, so the page count
    // counted from them differs from the exact one.
    ReportDocument::setEstimateError(6.0);
    const bool found = make(built);
    // The error is reset to zero before returning, so later tests estimate with true heights.
    ReportDocument::setEstimateError(0);
    // Success requires that built still holds estimated pages and that its count differs from the
    // exact one; this is the starting state that the two tests using this helper depend on.
    return exact && found && built.estimatedPages() > 0 && built.pageCount() != reference.pageCount();
}

// A page skeleton: %1 takes the body, the header shows DENUMIRE, and the footer shows {{Pagina}}
// and {{NrPagini}}, which renderPageFooter fills with the page's 1-based number and the page
// count.
const QString kPage = QStringLiteral(
    "<html><head><style>body { font-family: 'DejaVu Sans'; font-size: 9pt; } td.n { text-align: right; }</style></head>"
    "<body><header><p>ANTET {{DENUMIRE}}</p></header>%1<footer><p>Pagina {{Pagina}} din {{NrPagini}}</p></footer></body></html>");

}

class tst_ReportStream : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs before every test function in this class.
        TestSupport::isolate();
        // Every body's text goes to the scratch file after its first few rows.
        ReportText::setMemoryLimit(6000);
    }

    void builtAsRowsComeEqualsWhole_data()
    {
        // tpl is a template source; blocks and rows give how many blocks of how many rows; details
        // sets ParamDetaliu; tallRow picks the one over-tall row or -1; streams says whether the
        // builder is expected to stream rows rather than hold them until the body is rendered
        // whole.
        QTest::addColumn<QString>("tpl");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("details");
        QTest::addColumn<int>("tallRow");
        QTest::addColumn<bool>("streams");
        // Three cells per row: a number, a name that wraps and a right-aligned amount in the
        // Standard format.
        const QString cells = QStringLiteral("<td>{{Nr}}</td><td>{{NUME}}</td><td class=\"n\">{{TotalFT:Standard}}</td>");
        // A table whose head row repeats on pages it spans; the data rows follow it in each case
        // below.
        const QString table = QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">"
                                             "<thead><tr><th width=\"15%\">Nr</th><th width=\"30%\">Nume</th><th>Suma</th></tr></thead>");
        QTest::newRow("sales") << source(QStringLiteral("RapVanzari.lst")) << 1 << 500 << true << -1 << true;
        QTest::newRow("sales, totals only") << source(QStringLiteral("RapVanzari.lst")) << 1 << 300 << false << -1 << true;
        QTest::newRow("client statistics") << source(QStringLiteral("StaCl.lst")) << 1 << 400 << true << -1 << true;
        QTest::newRow("orders") << source(QStringLiteral("ComNelivCl.lst")) << 1 << 400 << true << -1 << true;
        // Four blocks of 90 rows, each with its own variables, so each block starts a body of its
        // own.
        QTest::newRow("transfer requests, one block each") << source(QStringLiteral("RapCereriTR.lst")) << 4 << 90 << true << -1 << true;
        // The total after the table reads Numar and Suma over every row, so the tail can only be
        // written after the last row.
        QTest::newRow("wrapped cells") << kPage.arg(table + QStringLiteral("\n{{#Detalii}}\n<tr>%1</tr>\n{{/Detalii}}\n</table><p>{{Numar.Nr}} randuri, {{Suma.TotalFT:Standard}}</p>").arg(cells))
                                       << 1 << 300 << true << -1 << true;
        // Row 40 is the tall one, so one row must be cut across pages the same way in both builds.
        QTest::newRow("a row taller than a page") << kPage.arg(table + QStringLiteral("{{#Detalii}}<tr>%1</tr>{{/Detalii}}</table><p>SFARSIT</p>").arg(cells))
                                                  << 1 << 120 << true << 40 << true;
        QTest::newRow("rows on one line, no heading") << kPage.arg(QStringLiteral("<table border=\"1\">{{#Detalii}}<tr>%1</tr>{{/Detalii}}</table>").arg(cells))
                                                      << 1 << 200 << true << -1 << true;
        // A cell spanning two rows ties each pair of rows together, so a page break cannot fall
        // between them.
        QTest::newRow("rows spanned by a cell") << kPage.arg(QStringLiteral("<table border=\"1\" cellspacing=\"0\">{{#Detalii}}<tr><td rowspan=\"2\">{{Nr}}</td>"
                                                                           "<td>{{NUME}}</td></tr><tr><td>{{TotalFT}}</td></tr>{{/Detalii}}</table>"))
                                                << 1 << 200 << true << -1 << true;
        // The TVA cell shows only when ParamDetaliu holds, a condition inside the repeated row.
        QTest::newRow("inline tags in the cells") << kPage.arg(table + QStringLiteral("{{#Detalii}}<tr><td><b>{{Nr}}</b></td><td><i>{{NUME}}</i> <span style=\"font-size:14pt\">x</span></td>"
                                                                                      "<td class=\"n\">{{#ParamDetaliu?}}{{TVA}}{{/ParamDetaliu?}}</td></tr>{{/Detalii}}</table>"))
                                                  << 1 << 200 << true << -1 << true;
        QTest::newRow("paragraphs") << kPage.arg(QStringLiteral("<h2>Lista</h2>\n{{#Detalii}}\n<p>{{Nr}} {{NUME}}</p>\n{{/Detalii}}\n<p>SFARSIT</p>"))
                                    << 1 << 300 << true << -1 << true;
        // Groups by Client contain the detail section, so rows cannot be written before their
        // group is known; streams is false, and the builder must hold the rows.
        QTest::newRow("groups: rendered whole") << kPage.arg(table + QStringLiteral("{{#Grupuri.Client}}<tr><td colspan=\"3\">{{Client}}</td></tr>{{#Detalii}}<tr>%1</tr>{{/Detalii}}"
                                                                                    "<tr><td colspan=\"3\">{{Suma.TotalFT:Standard}}</td></tr>{{/Grupuri.Client}}</table>").arg(cells))
                                                << 1 << 200 << true << -1 << false;
        // A row count above the rows is needed before the first row is written, so this body is
        // also rendered whole.
        QTest::newRow("a total above the rows: rendered whole") << kPage.arg(QStringLiteral("<p>{{Numar.Nr}} randuri</p>") + table
                                                                             + QStringLiteral("{{#Detalii}}<tr>%1</tr>{{/Detalii}}</table>").arg(cells))
                                                                << 1 << 200 << true << -1 << false;
        // Here the opening tag follows the table head on the same line, not alone on its line,
        // which stops the body from being cut and forces a whole render.
        QTest::newRow("a section tag after text: rendered whole") << kPage.arg(table + QStringLiteral("{{#Detalii}}\n<tr>%1</tr>\n{{/Detalii}}\n</table>").arg(cells))
                                                                  << 1 << 100 << true << -1 << false;
        // The same body with the tags on their own indented lines can be cut, so it streams.
        QTest::newRow("a section tag indented") << kPage.arg(table + QStringLiteral("\n  {{#Detalii}}\n<tr>%1</tr>\n  {{/Detalii}}\n</table>").arg(cells))
                                                << 1 << 100 << true << -1 << true;
    }

    void builtAsRowsComeEqualsWhole()
    {
        QFETCH(QString, tpl);
        QFETCH(int, blocks);
        QFETCH(int, rows);
        QFETCH(bool, details);
        QFETCH(int, tallRow);
        QFETCH(bool, streams);
        QVERIFY(!tpl.isEmpty());
        auto shared = std::make_shared<const ReportTemplate>(ReportTemplate::fromSource(tpl));
        QVERIFY(shared->isValid());

        // The peak is reset so that only rows held by this build are counted against the level
        // taken next.
        ReportBuilder::resetRowsPeak();
        const qint64 heldBefore = ReportBuilder::rowsHeld();
        ReportBuilder builder(shared);
        std::vector<ReportDocument::Body> whole;
        for (int b = 0; b < blocks; ++b) {
            // Each row is also kept in block, so the reference can render the whole body; the
            // added Bloc variable makes each block's variables differ.
            ReportBlock block{variables(details), {}};
            block.variables.append(number("Bloc", QString::number(b)));
            builder.startBlock(block.variables);
            for (int i = 0; i < rows; ++i) {
                // The row number b * 1000 + i keeps rows of different blocks distinct; block 0,
                // row 40 is the tall one when tallRow is 40.
                block.rows.append(row(b * 1000 + i, tallRow));
                QVERIFY(builder.addRow(block.rows.last()));
            }
            // The reference body is rendered all at once and wrapped in a ReportFlow, paired with
            // its block's variables.
            whole.push_back({block.variables, std::make_shared<ReportFlow>(shared->renderBody(block))});
        }
        // The peak rises above the level held before only when the builder keeps rows, which is
        // exactly the case a body cannot be streamed; if a streaming body held its rows, or a
        // whole body did not, this comparison fails.
        QCOMPARE(ReportBuilder::rowsPeak() > heldBefore, !streams);

        ReportDocument built;
        QVERIFY(builder.finish(built));
        // The reference lays every page out to find its breaks.
        ReportDocument::setEstimates(false);
        ReportDocument reference;
        QVERIFY(reference.build(shared, whole));
        // Estimates are switched back on at once, so the rest of the suite runs with the default
        // even if a check below fails.
        ReportDocument::setEstimates(true);
        // With estimates off, the reference must have no pages counted from row heights.
        QCOMPARE(reference.estimatedPages(), 0);
        // For these two larger reports, more than half of the built pages must come from estimated
        // heights, so the comparison below really covers pages laid out from estimates.
        if (QTest::currentDataTag() == QLatin1String("sales") || QTest::currentDataTag() == QLatin1String("client statistics"))
            QVERIFY2(built.estimatedPages() > built.pageCount() / 2, qPrintable(QString::number(built.estimatedPages())));

        // Same count, at least three pages when detail rows are shown, and every page drawn at
        // 0.75 scale identical pixel for pixel.
        QCOMPARE(built.pageCount(), reference.pageCount());
        QVERIFY2(built.pageCount() >= (details ? 3 : 1), qPrintable(QString::number(built.pageCount())));
        for (int p = 0; p < built.pageCount(); ++p)
            QVERIFY2(built.pageImage(p, 0.75) == reference.pageImage(p, 0.75), qPrintable(QStringLiteral("page %1").arg(p + 1)));
    }

    void unreadableScratchFileReportsAndPrintsNothing_data()
    {
        // beforeLayout chooses whether the reads fail before finish lays the pages out or after,
        // while the PDF is written.
        QTest::addColumn<bool>("beforeLayout");
        QTest::newRow("while the pages are laid out") << true;
        QTest::newRow("while the PDF is written") << false;
    }
    // A scratch file that cannot be read back (here its handle fails every read) stops the report
    // with the program's text: no pages of blank rows, no file written.
    void unreadableScratchFileReportsAndPrintsNothing()
    {
        QFETCH(bool, beforeLayout);
        auto shared = std::make_shared<const ReportTemplate>(ReportTemplate::fromSource(source(QStringLiteral("RapVanzari.lst"))));
        // The scratch file has no name in the folder: it is reached through this process's handle.
        const QDir temp(QDir::tempPath());
        // Lists this process's open descriptors, through the /proc/self/fd links, whose target
        // lies in the temp folder and whose name carries the scratch file's marker or a '#'.
        const auto scratchFiles = [&] {
            QStringList handles;
            for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
                if (const QString target = fd.symLinkTarget(); target.startsWith(temp.canonicalPath())
                    && (target.contains(QLatin1String("tolvanix-raport")) || target.contains(u'#')))
                    handles << fd.absoluteFilePath();
            return handles;
        };
        // Taken first, so descriptors that were already open are removed below and only the new
        // scratch file is left.
        const QStringList before = scratchFiles();
        ReportBuilder builder(shared);
        builder.startBlock(variables(true));
        // Two thousand rows pass the 6000 memory limit set in initTestCase, so the body is written
        // to the scratch file.
        for (int i = 0; i < 2000; ++i)
            QVERIFY(builder.addRow(row(i, -1)));
        QStringList scratch = scratchFiles();
        for (const QString &handle : before)
            scratch.removeAll(handle);
        // Exactly one new descriptor must appear; the joined list is shown on failure.
        QVERIFY2(scratch.size() == 1, qPrintable(scratch.join(u'|')));
        // The handle is made one that takes writes but fails every read.
        const int handle = QFileInfo(scratch.first()).fileName().toInt();
        const auto failReads = [&] {
            // dup2 puts a write-only /dev/null handle in the scratch descriptor's slot, so later
            // writes succeed and every read fails; the extra descriptor is closed once it has been
            // copied.
            const int sink = ::open("/dev/null", O_WRONLY);
            QVERIFY(sink >= 0 && ::dup2(sink, handle) == handle);
            ::close(sink);
        };
        const QString unread = QStringLiteral("Fisierul de lucru al raportului nu poate fi citit: ");
        ReportDocument doc;
        if (beforeLayout) {
            failReads();
            // finish reads the text back to lay the pages out, so it fails; its error puts the
            // preparing text before the unread-file message, and doc is left with no pages.
            QVERIFY(!builder.finish(doc));
            QVERIFY2(builder.error().startsWith(QStringLiteral("Raportul nu a putut fi pregatit: ") + unread),
                     qPrintable(builder.error()));
            QCOMPARE(doc.pageCount(), 0);
            return;
        }
        // In this case the layout ends before the reads fail, and the document must already have
        // at least three pages.
        QVERIFY(builder.finish(doc));
        QVERIFY(doc.pageCount() >= 3);
        failReads();
        const QString pdf = temp.filePath(QStringLiteral("necitit.pdf"));
        // An old file is removed first, so the final existence check shows that writePdf left
        // nothing behind.
        QFile::remove(pdf);
        QString error;
        // The PDF needs the body text again, so writing fails, with the unread-file message at the
        // start of the error.
        QVERIFY(!doc.writePdf(pdf, &error));
        QVERIFY2(error.startsWith(unread), qPrintable(error));
        QVERIFY(!QFile::exists(pdf));
    }

    // A body cut at its detail section into the text before the rows, one row and the text after
    // them gives, row by row, the text the whole body gives: tags alone on their lines (which take
    // their lines away) or among text, the rows inside conditions, values that leave a row's line
    // blank in some rows only, and the bodies that must be rendered whole.
    void bodyInPiecesEqualsWhole_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("streams");
        // One table row of three values, and a paragraph after the rows with a count, a sum and a
        // maximum taken over every row.
        const QString row = QStringLiteral("<tr><td>{{Nr}}</td><td>{{NUME}}</td><td>{{TotalFT:Standard}}</td></tr>");
        const QString after = QStringLiteral("<p>{{Numar.Nr}} randuri, {{Suma.TotalFT:Standard}}, cel mult {{Max.Nr}}</p>");
        QTest::newRow("tags alone on their lines") << QStringLiteral("<table>\n{{#Detalii}}\n%1\n{{/Detalii}}\n</table>\n%2").arg(row, after) << true << true;
        QTest::newRow("tags indented") << QStringLiteral("<table>\n  {{#Detalii}}\n  %1\n\t{{/Detalii}}  \n</table>%2").arg(row, after) << true << true;
        // CR LF line ends must be dropped with their tag lines just as LF ends are.
        QTest::newRow("lines ended by CR LF") << QStringLiteral("<table>\r\n{{#Detalii}}\r\n%1\r\n{{/Detalii}}\r\n</table>\r\n%2").arg(row, after) << true << true;
        QTest::newRow("in a condition that holds") << QStringLiteral("<table>\n{{#ParamDetaliu?}}\n{{#Detalii}}\n%1\n{{/Detalii}}\n{{/ParamDetaliu?}}\n</table>%2").arg(row, after) << true << true;
        // With details false the condition fails, so no row is output, yet the body still streams
        // and must match the empty whole render.
        QTest::newRow("in a condition that fails") << QStringLiteral("<table>\n{{#ParamDetaliu?}}\n{{#Detalii}}\n%1\n{{/Detalii}}\n{{/ParamDetaliu?}}\n</table>%2").arg(row, after) << false << true;
        QTest::newRow("in an inverted condition") << QStringLiteral("<div>\n{{^ParamDetaliu?}}\n{{#Detalii}}\n<p>{{Nr}}</p>\n{{/Detalii}}\n{{/ParamDetaliu?}}\n</div>") << false << true;
        QTest::newRow("on one line") << QStringLiteral("<table>{{#Detalii}}%1{{/Detalii}}</table>%2").arg(row, after) << true << true;
        // Observatii is empty in most rows, so in those rows its lines stay blank, or are dropped
        // where a tag stands alone; the closing paragraph tests that rows exist.
        QTest::newRow("a line blank in some rows") << QStringLiteral("{{#Detalii}}\n{{#Observatii?}}{{Observatii}}{{/Observatii?}}\n  {{Observatii}}\n<p>{{Nr}}</p>\n{{/Detalii}}\n<p>{{#Detalii?}}sunt{{/Detalii?}}</p>") << true << true;
        // Triple braces and the & form print values without escaping, inside a streamed row.
        QTest::newRow("values left unescaped") << QStringLiteral("<table>\n{{#Detalii}}\n<tr><td>{{{NUME}}}</td><td>{{&Nr}}</td></tr>\n{{/Detalii}}\n</table>") << true << true;
        // From here on every body must be rendered whole: streamBody has to return null for each.
        QTest::newRow("a value first on the tag's line: whole") << QStringLiteral("<table>{{#Detalii}}{{Observatii}}\n%1\n{{/Detalii}}</table>").arg(row) << true << false;
        QTest::newRow("rows ending inside a line: whole") << QStringLiteral("<table>\n{{#Detalii}}\n%1{{/Detalii}}\n</table>").arg(row) << true << false;
        QTest::newRow("the rows listed twice: whole") << QStringLiteral("<table>\n{{#Detalii}}\n%1\n{{/Detalii}}\n{{#Detalii}}\n%1\n{{/Detalii}}\n</table>").arg(row) << true << false;
        QTest::newRow("a condition on the rows above them: whole") << QStringLiteral("{{#Detalii?}}<p>lista</p>{{/Detalii?}}\n<table>\n{{#Detalii}}\n%1\n{{/Detalii}}\n</table>").arg(row) << true << false;
        QTest::newRow("a total inside a row: whole") << QStringLiteral("<table>\n{{#Detalii}}\n<tr><td>{{Nr}}</td><td>{{Suma.Nr}}</td></tr>\n{{/Detalii}}\n</table>") << true << false;
        // After the delimiters change, the detail tags are no longer written with braces.
        QTest::newRow("delimiters changed: whole") << QStringLiteral("{{=<% %>=}}<table>\n<%#Detalii%>\n<tr><td><%Nr%></td></tr>\n<%/Detalii%>\n</table>") << true << false;
    }

    void bodyInPiecesEqualsWhole()
    {
        QFETCH(QString, body);
        QFETCH(bool, details);
        QFETCH(bool, streams);
        // The body is taken as a template source on its own, with no page around it.
        const ReportTemplate tpl = ReportTemplate::fromSource(body);
        QVERIFY2(tpl.isValid(), qPrintable(tpl.error()));
        ReportBlock block{variables(details), {}};
        for (int i = 0; i < 40; ++i) {
            ReportRecord r = row(i, -1);
            // Empty in most rows, the first included; now and then spaces only.
            r.append(text("Observatii", i % 5 == 3 ? QStringLiteral("obs %1").arg(i) : i % 7 == 6 ? QStringLiteral("  ") : QString()));
            block.rows.append(r);
        }
        // streamBody gets the variables and the first row; it returns null when the body must be
        // rendered whole, and that must match streams.
        const std::unique_ptr<ReportTemplate::BodyStream> stream = tpl.streamBody(block.variables, block.rows.first());
        QCOMPARE(bool(stream), streams);
        if (!stream)
            return;
        // Head, then each row's text in order, then the tail must equal the whole render character
        // for character.
        QString pieces = stream->head();
        for (const ReportRecord &r : block.rows)
            pieces += stream->row(r);
        pieces += stream->tail();
        QCOMPARE(pieces, tpl.renderBody(block));
    }

    // Pages found from row heights are proven as they are painted: heights made wrong on purpose are
    // caught at the first page, and the report comes out as the exact layout gives it, through the
    // preview and through a PDF.
    void wrongHeightsAreCaught_data()
    {
        // The same wrongly estimated document is checked once through the preview path and once
        // through PDF output.
        QTest::addColumn<QString>("output");
        QTest::newRow("pdf") << QStringLiteral("pdf");
        QTest::newRow("preview") << QStringLiteral("preview");
    }
    void wrongHeightsAreCaught()
    {
        QFETCH(QString, output);
        ReportDocument reference, built;
        QVERIFY(withWrongHeights(reference, built));

        // In the preview path, drawing pages is what checks the estimates; each page checked this
        // way must correct the count.
        if (output == QLatin1String("preview")) {
            // Paged through as in the preview: the first page found from heights proves them wrong.
            for (int p = 0; p < built.pageCount(); ++p)
                built.pageImage(p, 0.25);
            QCOMPARE(built.pageCount(), reference.pageCount());
            // Once every page has been drawn, no page remains counted from heights.
            QCOMPARE(built.estimatedPages(), 0);
            for (int p = 0; p < reference.pageCount(); ++p)
                QVERIFY2(built.pageImage(p, 0.75) == reference.pageImage(p, 0.75), qPrintable(QString::number(p + 1)));
            return;
        }
        const QString a = TestSupport::tempDir() + QStringLiteral("/gasit.pdf");
        const QString b = TestSupport::tempDir() + QStringLiteral("/exact.pdf");
        // Writing the built PDF checks every page, so after both writes the counts must be equal.
        QVERIFY(built.writePdf(a));
        QVERIFY(reference.writePdf(b));
        QCOMPARE(built.pageCount(), reference.pageCount());
        // pdfPages gives the text of each page; both lists empty means pdftotext is not installed,
        // and the comparison is skipped.
        const QStringList pa = TestSupport::pdfPages(a), pb = TestSupport::pdfPages(b);
        if (pa.isEmpty() && pb.isEmpty())
            QSKIP("pdftotext is not installed");
        // The extracted text must match the exact layout on every page.
        QCOMPARE(pa.size(), reference.pageCount());
        for (int p = 0; p < pa.size(); ++p)
            QVERIFY2(pa[p] == pb[p], qPrintable(QString::number(p + 1) + pa[p] + QStringLiteral("\n---\n") + pb[p]));
    }

    // The page count a user or a footer sees before any page found from row heights is painted is
    // the exact layout's, though the heights were made wrong; "Anulare" while the pages are proven
    // leaves no pages.
    void countShownIsTheExactOne_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("preview") << QStringLiteral("preview");
        QTest::newRow("stopped") << QStringLiteral("stopped");
    }
    void countShownIsTheExactOne()
    {
        QFETCH(QString, how);
        ReportDocument reference, built;
        QVERIFY(withWrongHeights(reference, built));

        if (how == QLatin1String("stopped")) {
            // settle calls the callback with two counts and stops at the first false; returning
            // false on the third call stops it there.
            int asked = 0;
            QVERIFY(!built.settle([&](int, int) { return ++asked < 3; }));
            QCOMPARE(asked, 3);
            // A stopped settle returns false and leaves the document with no pages rather than a
            // mix of checked and estimated pages.
            QCOMPARE(built.pageCount(), 0);
            return;
        }
        // Opening the preview on the wrongly estimated document must already show the exact count
        // on the page label.
        frmReportPreview preview(built, QStringLiteral("Vanzari"));
        auto *label = preview.findChild<QLabel *>(QStringLiteral("lblPagina"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Pagina 1 din %1").arg(reference.pageCount()));
        QCOMPARE(built.pageCount(), reference.pageCount());
        // The footers say so too.
        for (int p : {0, 1, reference.pageCount() - 1})
            QVERIFY2(built.pageImage(p, 0.75) == reference.pageImage(p, 0.75), qPrintable(QString::number(p + 1)));
    }

    // Totals of amounts keep every digit, whole or streamed: two amounts whose cents a double loses
    // at this size, and one text beyond four decimals that leaves the total to the double sum.
    void totalsOfAmountsKeepTheirCents_data()
    {
        // Each row is an amount text with a decimal comma; expected is the Standard-formatted
        // total, with dot thousands separators.
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("expected");
        // 500000000000000,01 plus 400000000000000,02 must give exactly 900000000000000,03.
        QTest::newRow("cents of 10^14") << QStringList{"500000000000000,01", "400000000000000,02"} << "900.000.000.000.000,03";
        QTest::newRow("negative") << QStringList{"-123456789012345,67", "-0,01"} << "-123.456.789.012.345,68";
        QTest::newRow("ordinary") << QStringList{"0,1", "0,2", "1234,5"} << "1.234,80";
        // "1,00001" has five decimals, so the total falls back to the double sum 3.00001, shown
        // with two decimals as 3,00.
        QTest::newRow("a text not an amount") << QStringList{"1,00001", "2"} << "3,00";
    }
    void totalsOfAmountsKeepTheirCents()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, expected);
        // Suma.Valoare sums the detail rows in the paragraph after the table.
        const ReportTemplate tpl = ReportTemplate::fromSource(QStringLiteral(
            "<table>{{#Detalii}}<tr><td>{{Valoare}}</td></tr>{{/Detalii}}</table><p>TOTAL {{Suma.Valoare:Standard}}</p>"));
        QVERIFY(tpl.isValid());
        QList<ReportRecord> rows;
        for (const QString &a : amounts)
            rows.append(ReportRecord{ReportItem{QStringLiteral("Valoare"), a, LL::TypeNumeric}});
        const QString total = QStringLiteral("TOTAL ") + expected;
        // The whole render is checked first; on failure the rendered text is printed.
        QVERIFY2(tpl.renderBody(ReportBlock{{}, rows}).contains(total), qPrintable(tpl.renderBody(ReportBlock{{}, rows})));
        // The stream gets no variables; only the first row serves to open it.
        const auto stream = tpl.streamBody({}, rows.first());
        QVERIFY(stream);
        for (const ReportRecord &r : rows)
            stream->row(r);
        QVERIFY2(stream->tail().contains(total), qPrintable(stream->tail()));
    }

    // Every money cell of every template holds any amount whole, on one line: totals of a billion and
    // of a thousand billion lei in the reports and the invoice prints, and the ends of the money range
    // (a storno's negative total included) in every template, bold totals included. The room a large
    // amount takes never cuts a caption inside a word, and an ordinary amount cuts none either.
    void moneyCellsHoldTheLargestAmounts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        // The reports and invoice prints that get totals of 10^9 and 10^12.
        const QStringList printed{QStringLiteral("RapVanzari.lst"), QStringLiteral("StaCl.lst"), QStringLiteral("ComNelivCl.lst"),
                                  QStringLiteral("RapCereriTR.lst"), QStringLiteral("FacturiCLI.lst"), QStringLiteral("FacturiCLIFull.lst"),
                                  QStringLiteral("FacturiCLIFull_STORNO.lst")};
        for (const QString &file : printed) {
            QTest::addRow("%s, 10^9", qPrintable(file)) << file << QStringLiteral("1000000000") << QStringLiteral("1.000.000.000,00");
            QTest::addRow("%s, 10^12", qPrintable(file)) << file << QStringLiteral("1000000000000") << QStringLiteral("1.000.000.000.000,00");
        }
        const QDir lst(TestSupport::sourceDir() + QStringLiteral("/lst"));
        // Every template file, both .lst and .lbl, sorted by name; there must be more of them than
        // printed ones, so the ordinary-amount rows reach templates beyond the printed ones.
        const QStringList all = lst.entryList({QStringLiteral("*.lst"), QStringLiteral("*.lbl")}, QDir::Files, QDir::Name);
        QVERIFY(all.size() > printed.size());
        for (const QString &file : all)
            QTest::addRow("%s, an ordinary amount", qPrintable(file)) << file << QStringLiteral("1234,5") << QStringLiteral("1.234,50");
        // The ends of the range as a print hands them to the engine (a number's text) and as the
        // template shows them.
        const std::pair<qint64, const char *> ends[]{{std::numeric_limits<qint64>::max(), "the largest amount"},
                                                     {std::numeric_limits<qint64>::min(), "the most negative amount"}};
        for (const auto &[end, what] : ends) {
            // The largest and the most negative Currency values go through the same number text a
            // print passes to the engine, then through the Standard format.
            const QString amount = ReportFormat::numberText(Currency::fromRaw(end).toDouble());
            const QString shown = ReportFormat::apply(amount, QStringLiteral("Standard"));
            // Only the leading digits and sign are checked, so the formatted value is known to
            // carry the magnitude of the extreme.
            QVERIFY2(shown.startsWith(end < 0 ? QStringLiteral("-922.337.203.685.4") : QStringLiteral("922.337.203.685.4")), qPrintable(shown));
            for (const QString &file : all)
                QTest::addRow("%s, %s", qPrintable(file), what) << file << amount << shown;
        }
    }
    void moneyCellsHoldTheLargestAmounts()
    {
        QFETCH(QString, file);
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        const QString text = source(file);
        const ReportTemplate tpl = ReportTemplate::fromSource(text);
        QVERIFY(tpl.isValid());
        // Every name the template reads: money in the amount, conditions true, the rest short.
        static const QRegularExpression tag(QStringLiteral("\\{\\{\\s*[#^/]?\\s*([A-Za-z_][A-Za-z0-9_]*)(\\?)?\\s*(:[^}]*)?\\}\\}"));
        ReportRecord values;
        int money = 0;
        for (auto it = tag.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QString name = m.captured(1);
            const QString format = m.captured(3).mid(1).trimmed();
            // Detalii is the row section itself, and a name seen before keeps its first value.
            if (name == QLatin1String("Detalii") || std::any_of(values.begin(), values.end(), [&](const ReportItem &v) { return v.name == name; }))
                continue;
            // Conditions are set true, so every part they guard is rendered and checked.
            if (!m.captured(2).isEmpty())
                values.append({name, QStringLiteral("True"), LL::TypeBoolean});
            else if (format.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0 && ++money)
                values.append({name, amount, LL::TypeNumeric});
            else
                values.append({name, QStringLiteral("X"), LL::TypeText});
        }
        // A template that uses the Standard format must have had at least one of its names given
        // the amount.
        QVERIFY(money > 0 || !text.contains(QLatin1String(":Standard")));
        // The single row repeats the variables, so names read inside and outside the detail
        // section get the same values.
        ReportBlock block{values, {values}};
        ReportDocument doc;
        // The document is built only to learn the page size; its result is not checked.
        doc.build(ReportTemplate::fromSource(text), {block});
        // Margin in millimetres to pixels: mm / 25.4 gives inches, times ReportDocument::Dpi.
        const double margin = tpl.marginMm() / 25.4 * ReportDocument::Dpi;
        const double width = doc.pageSize().width() - 2 * margin;

        // The body is laid out alone at the width between the margins, with no margin of its own,
        // so line breaks can be read from its layout.
        QTextDocument body;
        body.setDocumentMargin(0);
        body.setDefaultStyleSheet(tpl.styleSheet());
        body.setTextWidth(width);
        body.setHtml(tpl.renderBody(block));
        const QSizeF size = body.documentLayout()->documentSize();
        int found = 0;
        for (QTextBlock b = body.begin(); b.isValid(); b = b.next()) {
            // Each occurrence of the shown amount must end on the line where it starts, so it is
            // not broken.
            for (int at = int(b.text().indexOf(shown)); at >= 0; at = int(b.text().indexOf(shown, at + 1))) {
                ++found;
                const QTextLine line = b.layout()->lineForTextPosition(at);
                QVERIFY2(line.isValid() && at + shown.size() <= line.textStart() + line.textLength(),
                         qPrintable(QStringLiteral("%1 broken in \"%2\" (%3 wide, needs %4)").arg(shown, b.text())
                                        .arg(line.width()).arg(QFontMetricsF(b.charFormat().font()).horizontalAdvance(shown))));
            }
            // The room an amount takes is given up by whole words: no caption is cut inside a word.
            const QString t = b.text();
            // Every line but the last must end at a space or a hyphen, or just before a space, so
            // no word is split by the room an amount takes.
            for (int l = 0; l + 1 < b.layout()->lineCount(); ++l) {
                const QTextLine line = b.layout()->lineAt(l);
                const int end = line.textStart() + line.textLength();
                const QChar before = t.at(end - 1);
                QVERIFY2(end >= t.size() || before.isSpace() || before == QLatin1Char('-') || t.at(end).isSpace(),
                         qPrintable(QStringLiteral("\"%1\" cut after \"%2\"").arg(t, t.left(end))));
            }
        }
        // When the template has money names, the amount must appear at least once.
        QVERIFY2(found >= (money ? 1 : 0), qPrintable(QString::number(found)));
        // Nothing was pushed past the page's right margin to make room.
        QVERIFY2(size.width() <= width + 1, qPrintable(QStringLiteral("%1 > %2").arg(size.width()).arg(width)));
    }

    // The page numbers set into a header and footer laid out once draw every page as the part laid
    // out anew for that page does: numbers growing and shrinking by a digit, side by side, in bold,
    // shown twice, and a page number shown in a format of its own.
    void pageNumbersSetInPlaceDrawAsLaidOutAnew_data()
    {
        QTest::addColumn<QString>("tpl");
        const QString body = QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\"><thead><tr><th>Nr</th><th>Nume</th></tr></thead>\n"
                                            "{{#Detalii}}\n<tr><td>{{Nr}}</td><td>{{NUME}}</td></tr>\n{{/Detalii}}\n</table>");
        QTest::newRow("sales") << source(QStringLiteral("RapVanzari.lst"));
        QTest::newRow("side by side, bold, twice")
            << QStringLiteral("<html><body><header><table width=\"100%\"><tr><td>{{DENUMIRE}}</td><td align=\"right\"><b>{{Pagina}}</b>{{NrPagini}}</td></tr></table></header>%1"
                              "<footer><p align=\"center\">{{Pagina}} / {{NrPagini}} ({{Pagina}})</p></footer></body></html>").arg(body);
        // The page number is shown with a number picture, and the footer's condition tests the
        // page number itself.
        QTest::newRow("a page number of its own format")
            << QStringLiteral("<html><body><header><p>Pagina {{Pagina:#,##0.00}}</p></header>%1<footer><p>{{#Pagina?}}din {{NrPagini}}{{/Pagina?}}</p></footer></body></html>").arg(body);
    }
    void pageNumbersSetInPlaceDrawAsLaidOutAnew()
    {
        QFETCH(QString, tpl);
        auto shared = std::make_shared<const ReportTemplate>(ReportTemplate::fromSource(tpl));
        QVERIFY(shared->isValid());
        // inPlace uses the default setting, page numbers set into a header and footer laid out
        // once; anew lays them out again for each page.
        ReportDocument inPlace, anew;
        QVERIFY(buildRows(shared, 900, inPlace));
        ReportDocument::setNumbersInPlace(false);
        // The result is kept in a variable so the setting is restored before QVERIFY could return.
        const bool made = buildRows(shared, 900, anew);
        ReportDocument::setNumbersInPlace(true);
        QVERIFY(made);
        QCOMPARE(inPlace.pageCount(), anew.pageCount());
        // At least 11 pages, so the numbers cross from one digit to two between pages 9 and 10.
        QVERIFY2(inPlace.pageCount() >= 11, qPrintable(QString::number(inPlace.pageCount())));
        const int last = inPlace.pageCount() - 1;
        // Pages are drawn out of order and some twice, so the numbers set in place must change in
        // both directions and not keep the previous page's digits.
        for (int p : {0, 8, 9, 10, 1, last, 9, 0, last - 1})
            QVERIFY2(inPlace.pageImage(p, 0.75) == anew.pageImage(p, 0.75), qPrintable(QStringLiteral("page %1").arg(p + 1)));
    }

    // A page's header and footer look as their documents draw themselves on the page, on every page.
    void headerAndFooterDrawAsTheirDocuments()
    {
        auto shared = std::make_shared<const ReportTemplate>(ReportTemplate::fromSource(source(QStringLiteral("RapVanzari.lst"))));
        ReportDocument doc;
        QVERIFY(buildRows(shared, 120, doc));
        QVERIFY(doc.pageCount() >= 3);
        // The page's text area starts one margin in from each side; the margin is converted from
        // millimetres to pixels as in the other tests.
        const double margin = shared->marginMm() / 25.4 * ReportDocument::Dpi;
        const double width = doc.pageSize().width() - 2 * margin;
        // The first and third pages, so a page other than the first is checked too.
        for (int page : {0, 2}) {
            const QImage drawn = doc.pageImage(page, 1.0);
            QImage expected(drawn.size(), drawn.format());
            expected.fill(Qt::white);
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            // Lays out a header or footer alone at the text width and draws it where the page puts
            // it: at the top margin, or ending one margin above the bottom edge.
            const auto part = [&](const QString &html, bool footer) {
                QTextDocument d;
                d.setDocumentMargin(0);
                d.setDefaultStyleSheet(shared->styleSheet());
                d.setTextWidth(width);
                d.setHtml(html);
                const double height = d.size().height();
                const double top = footer ? doc.pageSize().height() - margin - height : margin;
                painter.save();
                painter.translate(margin, top);
                // The height gets 6 extra pixels, so the last line is not clipped while it is
                // drawn.
                d.drawContents(&painter, QRectF(0, 0, width, height + 6));
                painter.restore();
                // Within the page's text area: a rule's soft edge outside it is left to the clip.
                return QRect(int(std::ceil(margin)), int(top) - 1, int(width) - 1, int(height) + 2);
            };
            // Header and footer are rendered for this page's 1-based number and the document's
            // page count.
            const QRect header = part(shared->renderPageHeader(variables(true), page + 1, doc.pageCount()), false);
            const QRect footer = part(shared->renderPageFooter(variables(true), page + 1, doc.pageCount()), true);
            painter.end();
            // Only the header and footer areas are compared; the body between them is drawn
            // differently and is left out.
            QCOMPARE(drawn.copy(header), expected.copy(header));
            QCOMPARE(drawn.copy(footer), expected.copy(footer));
        }
    }

    // Codes, numbers and dates never break inside a cell, in any part of any template: each is
    // given its widest ordinary value (an invoice number of a year's series, a customs declaration's
    // number, a weight of tonnes, a date), all at once beside amounts of hundreds of millions, and
    // each shows on one line, with the table still inside the page. A cell holding one keeps its
    // lines whole ("numar", "cod"), so that a longer value widens its column instead of breaking.
    void codesNumbersAndDatesStayWhole_data()
    {
        QTest::addColumn<QString>("file");
        const QDir lst(TestSupport::sourceDir() + QStringLiteral("/lst"));
        for (const QString &file : lst.entryList({QStringLiteral("*.lst"), QStringLiteral("*.lbl")}, QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(file)) << file;
    }
    void codesNumbersAndDatesStayWhole()
    {
        QFETCH(QString, file);
        // The codes the prints show, by name, at the longest they ordinarily come.
        static const QHash<QString, QString> codes{
            {QStringLiteral("nr"), QStringLiteral("F-2026/00001")}, {QStringLiteral("numfac"), QStringLiteral("F-2026/00001")},
            {QStringLiteral("nrdvi"), QStringLiteral("26ROBU1000I0012345")},
            {QStringLiteral("nrdecintermediar"), QStringLiteral("26ROBU1000I0012345")},
            {QStringLiteral("nrdeclintermediar"), QStringLiteral("26ROBU1000I0012345")},
            {QStringLiteral("nrdoctransport"), QStringLiteral("160-12345675")}, {QStringLiteral("nrjrvama"), QStringLiteral("JV-2026/00123")},
            {QStringLiteral("nrauto"), QStringLiteral("B-123-ABC")}, {QStringLiteral("nrtir"), QStringLiteral("XH12345678")},
            {QStringLiteral("id_articol"), QStringLiteral("ART-2026-000123")}, {QStringLiteral("ko_codfiscal"), QStringLiteral("RO12345678")},
            {QStringLiteral("nregcom"), QStringLiteral("J40/12345/2026")}, {QStringLiteral("nrcrt"), QStringLiteral("123")},
            {QStringLiteral("nrcolete"), QStringLiteral("12345")}, {QStringLiteral("cotatva"), QStringLiteral("19")},
            {QStringLiteral("batva1"), QStringLiteral("19")}, {QStringLiteral("comanda"), QStringLiteral("2026/00123")},
            {QStringLiteral("pozitiect"), QStringLiteral("12345/12")}, {QStringLiteral("pretstandard"), QStringLiteral("123456,78")},
            {QStringLiteral("cantmax"), QStringLiteral("123456,78")}, {QStringLiteral("tarif"), QStringLiteral("123456,78")},
            {QStringLiteral("um"), QStringLiteral("buc")},
            {QStringLiteral("nrfactura"), QStringLiteral("F-2026/00001")}, {QStringLiteral("nrfacturastornata"), QStringLiteral("F-2026/00001")},
            {QStringLiteral("dvi"), QStringLiteral("26ROBU1000I0012345")}, {QStringLiteral("nrcerere"), QStringLiteral("CT-2026/00123")},
            {QStringLiteral("pozitie"), QStringLiteral("87")}, {QStringLiteral("codfiscal"), QStringLiteral("RO12345678")},
            {QStringLiteral("regcom"), QStringLiteral("J40/12345/2026")}, {QStringLiteral("contbancar"), QStringLiteral("RO49AAAA1B31007593840000")},
            {QStringLiteral("ko_contbancar"), QStringLiteral("RO49AAAA1B31007593840000")}, {QStringLiteral("datainceput"), QStringLiteral("28.12.2026")}};
        const QString text = source(file);
        const ReportTemplate tpl = ReportTemplate::fromSource(text);
        QVERIFY(tpl.isValid());
        // Like the money pattern, but group 1 keeps the section mark and names may contain dots.
        static const QRegularExpression tag(QStringLiteral("\\{\\{\\s*([#^/]?)\\s*([A-Za-z_][A-Za-z0-9_.]*)(\\?)?\\s*(:[^}]*)?\\}\\}"));
        ReportRecord values;
        QStringList whole;   // the texts that must stay on one line
        for (auto it = tag.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QString name = m.captured(2);
            const QString format = m.captured(4).mid(1).trimmed();
            // Dotted names such as totals are computed by the engine and cannot be given values.
            if (name == QLatin1String("Detalii") || name.contains(QLatin1Char('.'))
                || std::any_of(values.begin(), values.end(), [&](const ReportItem &v) { return v.name == name; }))
                continue;
            // Sections and conditions are set true, so the parts they guard are rendered.
            if (!m.captured(3).isEmpty() || !m.captured(1).isEmpty()) {
                values.append({name, QStringLiteral("True"), LL::TypeBoolean});
                continue;
            }
            // Value by format: Standard or Fixed get a large amount, a number picture gets a
            // three-decimal number, any other format gets a date and time, and with no format a
            // known code name gets its long code; everything else stays X.
            QString value = QStringLiteral("X");
            if (format.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0 || format.compare(QLatin1String("Fixed"), Qt::CaseInsensitive) == 0)
                value = QStringLiteral("123456789,12");
            else if (format.contains(QLatin1Char('#')) || format.contains(QLatin1Char('0')))
                value = QStringLiteral("123456,789");
            else if (!format.isEmpty())
                value = QStringLiteral("28.12.2026 23:59:58");
            else if (codes.contains(name.toLower()))
                value = codes.value(name.toLower());
            // Any value other than X, codes included, is typed numeric.
            values.append({name, value, value == QLatin1String("X") ? LL::TypeText : LL::TypeNumeric});
            if (value != QLatin1String("X")) {
                const QString shown = ReportFormat::apply(value, format);
                // A formatted value must differ from its raw text, which shows that the format was
                // applied; with no format, the code is shown as given.
                QVERIFY2(shown != value || format.isEmpty(), qPrintable(name + QLatin1Char(':') + format));
                // The shown text is kept once, since several names may share a value.
                if (!whole.contains(shown))
                    whole << shown;
            }
        }
        QVERIFY(!whole.isEmpty());
        ReportBlock block{values, {values}};
        ReportDocument doc;
        // As in the money test, the document is built only for its page size.
        doc.build(ReportTemplate::fromSource(text), {block});
        const double width = doc.pageSize().width() - 2 * tpl.marginMm() / 25.4 * ReportDocument::Dpi;

        int found = 0;
        // Header and footer are rendered as page 123 of 456, so the page numbers take more than
        // one digit.
        for (const QString &html : {tpl.renderPageHeader(values, 123, 456), tpl.renderBody(block), tpl.renderPageFooter(values, 123, 456)}) {
            QTextDocument part;
            part.setDocumentMargin(0);
            part.setDefaultStyleSheet(tpl.styleSheet());
            part.setTextWidth(width);
            part.setHtml(html);
            const QSizeF size = part.documentLayout()->documentSize();
            // No part may grow wider than the text width, plus one pixel of rounding.
            QVERIFY2(size.width() <= width + 1, qPrintable(QStringLiteral("%1 > %2").arg(size.width()).arg(width)));
            for (QTextBlock b = part.begin(); b.isValid(); b = b.next()) {
                const QString t = b.text();
                for (const QString &shown : std::as_const(whole)) {
                    for (int at = int(t.indexOf(shown)); at >= 0; at = int(t.indexOf(shown, at + 1))) {
                        ++found;
                        const QTextLine line = b.layout()->lineForTextPosition(at);
                        QVERIFY2(line.isValid() && at + shown.size() <= line.textStart() + line.textLength(),
                                 qPrintable(QStringLiteral("%1 broken in \"%2\" (%3 wide)").arg(shown, t).arg(line.width())));
                        // Inside a table cell, a protected value is allowed only where the block
                        // keeps its lines whole, so a longer value widens its column rather than
                        // wrapping.
                        QVERIFY2(!QTextCursor(b).currentTable() || b.blockFormat().nonBreakableLines(),
                                 qPrintable(QStringLiteral("%1 in a cell that may wrap: \"%2\"").arg(shown, t)));
                    }
                }
            }
        }
        QVERIFY(found > 0);
    }

    // The body's text and its cut, piece by piece against whole: every unit in the same place.
    void flowCutAsTextComes_data()
    {
        QTest::addColumn<QString>("html");
        // Pieces split the HTML comment, the nested table inside a div and the table left open at
        // the end.
        QTest::newRow("tables, comments, a tag across pieces")
            << QStringLiteral("<p>a</p> <table border=\"1\"><thead><tr><th>x</th></tr></thead><tr><td rowspan=\"2\">1</td><td>2</td></tr>"
                              "<tr><td>3</td></tr><!-- <table> --><tr><td>4</td><td>5</td></tr></table>\n \n<table><tr><td>t</td></tr></table>"
                              "<div><table><tr><td>in div</td></tr></table></div><table><tr><td>unclosed");
        QTest::newRow("a heading after the rows") << QStringLiteral("<table><tr><td>1</td></tr><thead><tr><th>h</th></tr></thead></table><p>z</p>");
        QTest::newRow("a tag never closed") << QStringLiteral("<p>a</p><table><tr><td>1</td></tr></table><p b=\"x>");
    }

    void flowCutAsTextComes()
    {
        QFETCH(QString, html);
        // The reference flow is built from the whole text in one go.
        const ReportFlow whole(html);
        // With pieces of 1, 3, 7 and 50 characters, tags and comments are cut in different places.
        for (int piece : {1, 3, 7, 50}) {
            auto textStore = std::make_shared<ReportText>();
            // The shared store already holds another body, so the flow's unit positions must count
            // from its own text and not from the store's start.
            textStore->append(QStringLiteral("an earlier body"));
            ReportFlow flow(textStore);
            for (int at = 0; at < html.size(); at += piece)
                QVERIFY(flow.append(QStringView(html).mid(at, piece)));
            flow.finish();
            QCOMPARE(flow.source(), html);
            QCOMPARE(flow.size(), whole.size());
            // Every unit must match the whole flow's in bounds, table, row and frame data, and in
            // the HTML it gives back.
            for (int u = 0; u < whole.size(); ++u) {
                const auto &a = flow.units()[size_t(u)];
                const auto &b = whole.units()[size_t(u)];
                QVERIFY2(a.start == b.start && a.end == b.end && a.table == b.table && a.rows == b.rows
                             && a.frames == b.frames && a.opensTable == b.opensTable && a.closesTable == b.closesTable,
                         qPrintable(QStringLiteral("piece %1, unit %2").arg(piece).arg(u)));
                QCOMPARE(flow.html(u, u + 1), whole.html(u, u + 1));
            }
        }
    }
};

// Runs the test class under QApplication, which the preview dialog and the text layouts need.
QTEST_MAIN(tst_ReportStream)
#include "tst_ReportStream.moc"
