/*
 * Tests the HTML reporting path at four levels: ReportFormat::apply on number and date format
 * codes, clsListLabel::valueText on exact currency text, ReportTemplate's section, group and total
 * syntax, and whole jobs through clsListLabel and HtmlReportEngine to a PDF. The PDF is checked by
 * running poppler's pdftotext, pdfinfo and pdfimages as child processes through the helpers below.
 * Tests that need those tools skip when they are absent. Template files are written into
 * TestSupport's temp folder before clsListLabel is pointed at them. A RecordingPresenter on the
 * stack lets the tests assert how many prompts were shown and what the last one said.
 */
#include "TestSupport.h"
#include "RecordingPresenter.h"

#include "data/DeclType.h"
#include "data/Recordset.h"
#include "reporting/HtmlReportEngine.h"
#include "reporting/ReportDocument.h"
#include "reporting/ReportFormat.h"
#include "reporting/ReportTemplate.h"
#include "reporting/WidgetReportUi.h"
#include "reporting/clsListLabel.h"

#include <QDate>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// Returns the tool's standard output decoded as UTF-8. It returns an empty string when the tool
// does not finish within 60 seconds or exits nonzero, so callers see no pages or keys rather than
// an error.
QString run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    // A tool that cannot be started also makes waitForFinished return false, so it lands on the
    // same empty result.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// All three tools must be on the PATH. The PDF tests skip as a whole instead of failing halfway
// for one missing tool.
bool havePopplerTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty();
}

// pdftotext writes to "-" (stdout) and ends each page with a form feed. So "A\fB\f" splits into
// ["A", "B", ""], and dropping the blank tail leaves one entry per page, which printDialogChoices
// compares with its expected page count.
QStringList pdfPages(const QString &pdf)
{
    QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Scans pdfinfo's "Key: value" lines and returns the trimmed text after the colon of the first
// line that starts with the key. For key "Page size", the line "Page size: X" gives "X". The
// result is empty when no line matches or pdfinfo failed.
QString pdfInfo(const QString &pdf, const QString &key)
{
    for (const QString &line : run(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    // QVERIFY only returns from this helper, so a failed open is recorded but the calling test
    // goes on with no file written.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Only the name and type are set; every other Field member keeps its default.
Field col(const QString &name, int type)
{
    Field f;
    f.name = name;
    f.type = type;
    return f;
}

// The invoice template mixes the case of names ({{firma}}, {{client}}, {{Suma.valoare}}) against
// the columns, nests the Detalii rows inside a Grupuri.Client section, and uses Suma/Numar/Max
// before a column for totals. The totals cover the current client inside the group and all rows
// outside it. The {{#Detalii?}} section renders only when there are detail rows, which
// invoiceToPdf checks through "ARE RANDURI".
const char *const kInvoice = R"(<html><head><style>td { padding: 2px; }</style></head><body>
<header><img src="folder/SIGLA.png" width="60"> {{firma}}</header>
<p>Factura {{NUMAR}} din {{data:dd.MM.yyyy}}</p>
<table>
{{#Grupuri.Client}}<tr><td>CLIENT {{client}}</td></tr>
{{#Detalii}}<tr><td>{{Articol}}</td><td>{{Valoare:Standard}}</td></tr>{{/Detalii}}
<tr><td>SUBTOTAL {{Client}} {{Suma.valoare:Standard}} ({{Numar.Valoare}} randuri)</td></tr>
{{/Grupuri.Client}}
<tr><td>TOTAL {{Suma.Valoare:Standard}} MAXIM {{Max.Valoare:#,##0.000}}</td></tr>
</table>
{{#Detalii?}}ARE RANDURI{{/Detalii?}}
</body></html>)";

}

class tst_ReportSyntax : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test slot, so every test below works in the setup TestSupport::isolate
    // leaves.
    void initTestCase() { TestSupport::isolate(); }

    void formats_data()
    {
        // Contents are text in the decimal-comma form the wrapper produces; the format is either a
        // named format or a pattern.
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("standard") << "1234,5" << "Standard" << "1.234,50";
        QTest::newRow("standard case-blind") << "1234567,891" << "standard" << "1.234.567,89";
        // Fixed does not group, and it rounds a half away from zero: -0,125 becomes -0,13, not
        // -0,12.
        QTest::newRow("fixed half away") << "-0,125" << "Fixed" << "-0,13";
        // Every digit of the money range, where a double keeps 15: cents exact, halves away from zero.
        QTest::newRow("standard, the largest amount") << "922337203685477,5807" << "Standard" << "922.337.203.685.477,58";
        QTest::newRow("fixed, the least amount") << "-922337203685477,5808" << "Fixed" << "-922337203685477,58";
        // The third decimal is exactly 5, so the cents must round up to ,68 even at 18 significant
        // digits.
        QTest::newRow("standard, a half of 10^14") << "123456789012345,675" << "Standard" << "123.456.789.012.345,68";
        // Input text that already has dot grouping is read as 1234,5 and formatted again, not
        // passed through.
        QTest::newRow("standard, grouped text") << "1.234,5" << "Standard" << "1.234,50";
        QTest::newRow("standard, an exponent") << "1,5e3" << "Standard" << "1.500,00";
        // The pattern uses "," for grouping and "." for the decimal point, yet the output comes
        // out in dot-grouped, comma-decimal form.
        QTest::newRow("pattern") << "1234,5" << "#,##0.000" << "1.234,500";
        QTest::newRow("pattern no grouping") << "7" << "0.00" << "7,00";
        // An empty format returns the contents unchanged, and so does text that is not a number
        // (next two rows).
        QTest::newRow("no format") << "1234,5" << "" << "1234,5";
        QTest::newRow("not a number") << "abc" << "Standard" << "abc";
        QTest::newRow("empty") << "" << "Standard" << "";
        QTest::newRow("short date") << "01.07.2005" << "Short Date" << "01.07.2005";
        // A date-time given as dd.MM.yyyy HH:mm:ss text is parsed and re-emitted in the pattern.
        QTest::newRow("date pattern") << "01.07.2005 13:05:00" << "yyyy-MM-dd HH:mm" << "2005-07-01 13:05";
        // ISO date text is accepted as input as well as the dd.MM.yyyy form.
        QTest::newRow("iso date") << "2005-07-01" << "dd.MM.yyyy" << "01.07.2005";
        // Text that parses as no date comes back as it was.
        QTest::newRow("not a date") << "mâine" << "dd.MM.yyyy" << "mâine";
    }

    void formats()
    {
        QFETCH(QString, contents);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(ReportFormat::apply(contents, format), expected);
    }

    // An amount reaches the templates with every digit it has, the ends of the money range too.
    void amountsReachTheTemplatesWhole()
    {
        // fromRaw takes the raw 64-bit count, four decimals deep: the largest raw value
        // 9223372036854775807 reads as 922337203685477,5807.
        QCOMPARE(clsListLabel::valueText(Value(Currency::fromRaw(std::numeric_limits<qint64>::max()))),
                 QStringLiteral("922337203685477,5807"));
        QCOMPARE(clsListLabel::valueText(Value(Currency::fromRaw(std::numeric_limits<qint64>::min()))),
                 QStringLiteral("-922337203685477,5808"));
        // Raw 125000 is 12,5000, and the trailing zeros are dropped in the text.
        QCOMPARE(clsListLabel::valueText(Value(Currency::fromRaw(125000))), QStringLiteral("12,5"));
        // Raw 10000000000000001 is 1000000000000,0001. Its text keeps the last digit, and Standard
        // then rounds to two decimals and groups it.
        QCOMPARE(ReportFormat::apply(clsListLabel::valueText(Value(Currency::fromRaw(10000000000000001))), QStringLiteral("Standard")),
                 QStringLiteral("1.000.000.000.000,00"));
    }

    void groupsAndTotalsOnTheirRows()
    {
        // Country groups enclose client groups. {{tara}} is matched to the TARA column case-blind,
        // and {{^Lipsa?}} is the inverted form of the row test.
        const ReportTemplate tpl = ReportTemplate::fromSource(QStringLiteral(
            "{{#Grupuri.Tara}}[{{tara}}{{#Grupuri.Client}}<{{Client}}:{{Suma.Valoare}}>{{/Grupuri.Client}}"
            "={{Suma.Valoare}}]{{/Grupuri.Tara}} {{Suma.Valoare}} {{Numar.Valoare}} {{Medie.Valoare:Fixed}} "
            "{{Min.Valoare}}{{^Lipsa?}} fara{{/Lipsa?}}"));
        QVERIFY(tpl.isValid());
        // VALOARE is typed numeric so that it takes part in the sums, counts, averages and
        // minimum.
        auto row = [](const char *tara, const char *client, const char *valoare) {
            return ReportRecord{{QStringLiteral("TARA"), QString::fromLatin1(tara), LL::TypeText},
                                {QStringLiteral("CLIENT"), QString::fromLatin1(client), LL::TypeText},
                                {QStringLiteral("VALOARE"), QString::fromLatin1(valoare), LL::TypeNumeric}};
        };
        // Rows are already ordered by country; client B appears under both RO and DE and forms a
        // separate group in each.
        const ReportBlock block{{}, {row("RO", "A", "1,5"), row("RO", "A", "2"), row("RO", "B", ""),
                                     row("DE", "B", "-0,5"), row("DE", "C", "10")}};
        // RO: A is 1,5+2=3,5; B's empty value counts as 0; the RO total is 3,5. DE: -0,5 and 10
        // give 9,5. Overall, Suma is 13, Numar is 4 (the empty value is not counted), Medie is
        // 13/4=3,25 and Min is -0,5. Lipsa has no rows, so " fara" renders.
        QCOMPARE(tpl.renderBody(block),
                 QStringLiteral("[RO<A:3,5><B:0>=3,5][DE<B:-0,5><C:10>=9,5] 13 4 3,25 -0,5 fara"));
    }

    // A whole invoice through the wrapper to PDF: logo, case-blind names, money, date, a subtotal
    // per client and a grand total.
    void invoiceToPdf()
    {
        if (!havePopplerTools())
            QSKIP("poppler's pdftotext, pdfinfo and pdfimages are not installed");
        const QString folder = TestSupport::tempDir();
        // The 40x20 size is what the pdfimages check at the end looks for, even though the
        // template asks for width 60.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(folder + QStringLiteral("/Sigla.png")));
        writeFile(folder + QStringLiteral("/Factura.lst"), QString::fromUtf8(kInvoice));

        clsListLabel ll;
        // The single master row feeds {{NUMAR}}, {{data:...}} and {{firma}}; its columns are typed
        // so the date takes the date format.
        Recordset master({col(QStringLiteral("NUMAR"), AdoType::Integer), col(QStringLiteral("DATA"), AdoType::Date),
                          col(QStringLiteral("FIRMA"), AdoType::VarWChar)});
        master.appendRow({Value(17), Value(QDate(2005, 7, 1)), Value(QStringLiteral("Firma Test SRL"))});
        Recordset rows({col(QStringLiteral("CLIENT"), AdoType::VarWChar), col(QStringLiteral("ARTICOL"), AdoType::VarWChar),
                        col(QStringLiteral("VALOARE"), AdoType::Currency)});
        // VALOARE is a Currency column filled with doubles. Alfa gives 1234,5+100=1.334,50, Beta
        // 0,1+0,2 shows as 0,30, the total is 1.334,80, and Max in #,##0.000 is 1.234,500.
        rows.appendRow({Value(QStringLiteral("Alfa")), Value(QStringLiteral("Transport")), Value(1234.5)});
        rows.appendRow({Value(QStringLiteral("Alfa")), Value(QStringLiteral("Vamuire")), Value(100.0)});
        rows.appendRow({Value(QStringLiteral("Beta")), Value(QStringLiteral("Depozitare")), Value(0.1)});
        rows.appendRow({Value(QStringLiteral("Beta")), Value(QStringLiteral("Manipulare")), Value(0.2)});
        ll.rs = master;
        ll.rsChild = rows;
        auto engine = std::make_shared<HtmlReportEngine>();
        const QString pdf = folder + QStringLiteral("/factura.pdf");
        // The engine writes its PDF to this path, so the preview job leaves a file the tools can
        // read back.
        engine->setPdfOutput(pdf);
        ll.setEngine(engine);
        ll.setFileName(folder + QStringLiteral("/Factura.lst"));
        // The presenter must exist during Print_Preview. No prompt is expected, and if one appears
        // its text becomes the failure message.
        RecordingPresenter presenter;
        QCOMPARE(ll.Print_Preview(LL::PrintPreview), 0);
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));

        // simplified() folds pdftotext's layout padding and line breaks into single spaces, so
        // each phrase matches whatever the column spacing.
        const QString text = pdfPages(pdf).join(QLatin1Char('\n')).simplified();
        for (const char *expected : {"Firma Test SRL", "Factura 17 din 01.07.2005", "CLIENT Alfa",
                                     "Transport 1.234,50", "SUBTOTAL Alfa 1.334,50 (2 randuri)", "CLIENT Beta",
                                     "SUBTOTAL Beta 0,30 (2 randuri)", "TOTAL 1.334,80", "MAXIM 1.234,500",
                                     "ARE RANDURI"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(expected + QStringLiteral(" in ") + text));
        // pdfimages -list prints a heading and a rule line and then one line per image, so index 2
        // is the first drawn image.
        const QStringList images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(images.size() >= 3, "the logo is drawn: a heading, a rule and at least one image line");
        // The width and height columns of that line must be the source image's 40 and 20 pixels.
        QVERIFY(images.at(2).contains(QLatin1String(" 40 ")) && images.at(2).contains(QLatin1String(" 20 ")));
    }

    void missingAndBrokenTemplatesSayWhich_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("code");
        // An empty source means no file is written, so the template path does not exist.
        QTest::newRow("missing") << "Lipsa.lst" << QString() << int(LL::ErrNoProject);
        QTest::newRow("unclosed section") << "Stricat.lst" << "<body>{{#Detalii}}{{X}}</body>" << int(LL::ErrTemplate);
        QTest::newRow("unclosed tag") << "Stricat2.lst" << "<body>{{X</body>" << int(LL::ErrTemplate);
    }

    void missingAndBrokenTemplatesSayWhich()
    {
        QFETCH(QString, name);
        QFETCH(QString, source);
        QFETCH(int, code);
        const QString path = TestSupport::tempDir() + QLatin1Char('/') + name;
        if (!source.isEmpty())
            writeFile(path, source);
        // Preview and normal print must both fail with the same code and name the file in their
        // prompt.
        for (const int mode : {int(LL::PrintPreview), int(LL::PrintNormal)}) {
            RecordingPresenter presenter;
            clsListLabel ll;
            ll.setEngine(std::make_shared<HtmlReportEngine>());
            // A child recordset with column X gives the template's {{X}} a field to refer to.
            ll.rsChild = Recordset({col(QStringLiteral("X"), AdoType::VarWChar)});
            ll.setFileName(path);
            QCOMPARE(ll.Print_Preview(qint16(mode)), code);
            // Each run shows exactly one prompt; a fresh presenter per mode keeps the counts
            // apart.
            QCOMPARE(presenter.shown.size(), 1);
            QVERIFY2(presenter.lastPrompt().contains(name), qPrintable(presenter.lastPrompt()));
        }
    }

    // The print dialog's pages, copies and paper reach the printed output.
    void printDialogChoices_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("paper");
        QTest::addColumn<QStringList>("pages");
        // From 0 means no range is set. Two copies repeat the whole run (1 to 5, then 1 to 5), not
        // each page twice in a row.
        QTest::newRow("pages 2-3") << 2 << 3 << 1 << int(QPageSize::A4) << QStringList{"2", "3"};
        QTest::newRow("all, two copies") << 0 << 0 << 2 << int(QPageSize::A4)
                                         << QStringList{"1", "2", "3", "4", "5", "1", "2", "3", "4", "5"};
        QTest::newRow("page 5 on A5") << 5 << 5 << 1 << int(QPageSize::A5) << QStringList{"5"};
    }

    void printDialogChoices()
    {
        if (!havePopplerTools())
            QSKIP("poppler's pdftotext, pdfinfo and pdfimages are not installed");
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        QFETCH(int, paper);
        QFETCH(QStringList, pages);
        QList<ReportBlock> blocks;
        // Five blocks with one Nr variable each give one page per block, hence pageCount 5.
        for (int i = 0; i < 5; ++i)
            blocks.append(ReportBlock{{{QStringLiteral("Nr"), QString::number(i + 1), LL::TypeNumeric}}, {}});
        ReportDocument doc;
        doc.build(ReportTemplate::fromSource(QStringLiteral("<body>FOAIA {{Nr}}<footer>P{{Pagina}}/{{NrPagini}}</footer></body>")),
                  blocks);
        QCOMPARE(doc.pageCount(), 5);

        const QString pdf = TestSupport::tempDir() + QStringLiteral("/interval.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
        // The page range is set only when a range was chosen; otherwise the printer keeps its
        // default of all pages.
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        printer.setCopyCount(copies);
        // The printer's range, copies and paper go through WidgetReportUi::printOptions, the same
        // way a dialog's choices would.
        QVERIFY(doc.print(printer, WidgetReportUi::printOptions(printer)));

        const QStringList text = pdfPages(pdf);
        QCOMPARE(text.size(), pages.size());
        for (int i = 0; i < pages.size(); ++i) {
            // Each output page keeps its own number, and the footer keeps the full total: printing
            // pages 2-3 still shows "P2/5".
            QVERIFY2(text[i].contains(QStringLiteral("FOAIA %1").arg(pages[i])), qPrintable(text[i]));
            QVERIFY2(text[i].contains(QStringLiteral("P%1/5").arg(pages[i])), qPrintable(text[i]));
        }
        const QString size = pdfInfo(pdf, QStringLiteral("Page size"));
        // pdfinfo's page-size line must name the chosen paper.
        QVERIFY2(size.contains(paper == int(QPageSize::A5) ? QLatin1String("A5") : QLatin1String("A4")), qPrintable(size));
    }
};

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(tst_ReportSyntax)
#include "tst_ReportSyntax.moc"
