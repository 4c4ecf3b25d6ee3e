/*
 * Drives the reporting code through Qt Test at three levels. HtmlReportEngine jobs run step by
 * step: open, variables, fields, start, rows, end, preview, close. FakeUi answers the ReportUi
 * calls and keeps counters the tests read afterwards. ReportDocument is built straight from a
 * ReportTemplate and ReportBlock rows to check pagination, the bound on documents alive, PDF
 * writing and printing. frmReportPreview, frmReportDesigner and WidgetReportUi are clicked
 * through, with static hooks for the save dialog and the progress box that each test clears on
 * exit. Most PDF checks read the file back page by page through TestSupport::pdfPages and skip the
 * test when pdftotext is absent.
 */
#include "TestSupport.h"
#include "FormDriver.h"
#include "RecordingPresenter.h"

#include "reporting/HtmlReportEngine.h"
#include "reporting/ReportDocument.h"
#include "reporting/ReportTemplate.h"
#include "reporting/ReportUi.h"
#include "reporting/WidgetReportUi.h"
#include "reporting/frmReportDesigner.h"
#include "reporting/frmReportPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScreen>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

namespace {

// Every engine job and fixtureDocument read this one template, and several tests look for its
// header, footer and stylesheet text, so editing it changes their expectations.
QString fixture() { return TestSupport::sourceDir() + QStringLiteral("/tests/reporting/fixture.lst"); }

// Zero-padded to four digits, e.g. 7 gives RAND0007 and 120 gives RAND0120, so below 10000 no name
// is contained in another and counting a name in the PDF text finds only that row.
QString rowName(int i) { return QStringLiteral("RAND%1").arg(i, 4, 10, QLatin1Char('0')); }

// Answers the engine's dialogs and records what it was asked to show.
class FakeUi final : public ReportUi {
public:
    // Returned by choosePrinter; a negative value such as LL::ErrUserAborted makes runListJob end
    // the job with that code.
    int printerAnswer = 0;
    // Stays -1 until showPreview runs, so a test can tell that no preview was shown.
    int previewPages = -1;
    // Set when printDocument starts, before any page is printed, so it records an attempt to print
    // even if the progress callback cancels it later.
    int printedPages = -1;
    // Every text passed to showProgress in call order, including the empty text that closes the
    // box.
    QStringList progress;
    // Parallel to progress: percents[i] came with progress[i].
    QList<int> percents;
    QString stopAt;   // "Anulare" at the first box whose text starts with this
    // Copies of what designTemplate received, so a test can check how the engine merged names
    // before opening the designer.
    ReportRecord designVariables;
    ReportRecord designFields;

    // Always declines, as a cancelled template choice would.
    int selectTemplate(QWidget *, const QString &, QString &) override { return LL::ErrUserAborted; }
    // Records the two lists instead of opening a designer window.
    void designTemplate(QWidget *, const QString &, int, const QString &, const ReportRecord &variables,
                        const ReportRecord &fields) override
    {
        designVariables = variables;
        designFields = fields;
    }
    int choosePrinter(QWidget *, const QString &) override { return printerAnswer; }
    // Prints to tiparit.pdf in the temp directory in place of a real printer, sending each page
    // through showProgress so stopAt can cancel part way.
    int printDocument(const ReportDocument &document) override
    {
        printedPages = document.pageCount();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(TestSupport::tempDir() + QStringLiteral("/tiparit.pdf"));
        ReportPrintOptions options;
        // done counts finished pages from 0, so the text names the page now printing: with total
        // 5, done 0 gives "Pagina 1 din 5" at 0 percent and done 4 gives "Pagina 5 din 5" at 80.
        options.progress = [this](int done, int total) {
            return showProgress(QStringLiteral("Pagina %1 din %2").arg(done + 1).arg(total), done * 100 / total);
        };
        // A false return from print, e.g. after the callback answered stop, becomes
        // LL::ErrUserAborted, the same code a refused dialog gives.
        return document.print(printer, options) ? 0 : LL::ErrUserAborted;
    }
    int showPreview(QWidget *, const QString &, const ReportDocument &document) override
    {
        previewPages = document.pageCount();
        return 0;
    }
    // The text is stored before the answer, so the text that stops the job is in progress too.
    bool showProgress(const QString &text, int percent) override
    {
        progress << text;
        percents << percent;
        // Answers stop at the first text that begins with stopAt; an empty stopAt never stops.
        return stopAt.isEmpty() || !text.startsWith(stopAt);
    }
};

// Runs one list job of the fixture with count detail rows through the engine's steps.
int runListJob(ReportEngine &engine, int count, int mode = LL::PrintPreview)
{
    // The calls below follow the order the engine takes them in: variables, field declarations,
    // printStart, one printFields per row, then the end steps.
    const int job = engine.jobOpen(32);
    engine.defineVariableStart(job);
    // Variables are set before printStart; the pages later carry "ANTET Firma Test SRL" and titles
    // built from Titlu.
    engine.defineVariable(job, QStringLiteral("Firma"), QStringLiteral("Firma Test SRL"), LL::TypeText);
    engine.defineVariable(job, QStringLiteral("Titlu"), QStringLiteral("Luna"), LL::TypeText);
    // Opens the field list; the field values themselves are set row by row in the loop below.
    engine.defineFieldStart(job);
    int code = engine.printStart(job, LL::ProjectList, fixture(), mode, 0);
    // In PrintNormal mode the options dialog's result replaces printStart's; dialogsGoThroughTheUi
    // relies on a negative FakeUi::printerAnswer coming back through here.
    if (mode == LL::PrintNormal)
        code = engine.printOptionsDialog(job, nullptr, QStringLiteral("Setare Vizualizare raport"));
    // Any negative code closes the job and is returned unchanged, e.g. LL::ErrUserAborted from a
    // refused printer.
    if (code < 0) {
        engine.jobClose(job);
        return code;
    }
    // This text reaches ReportUi::showProgress; dialogsGoThroughTheUi looks for it in
    // FakeUi::progress.
    engine.printSetBoxText(job, QStringLiteral("In Progres!"), 1);
    engine.print(job);
    for (int i = 1; i <= count; ++i) {
        // Amounts are passed as text with a decimal comma, e.g. row 12 gives Suma "120,50" and row
        // 120 gives "1200,50", which listOf120RowsToPdf looks for.
        engine.defineField(job, QStringLiteral("Nr"), QString::number(i), LL::TypeNumeric);
        engine.defineField(job, QStringLiteral("Denumire"), rowName(i), LL::TypeText);
        engine.defineField(job, QStringLiteral("Suma"), QStringLiteral("%1,50").arg(i * 10), LL::TypeNumeric);
        if (engine.printFields(job) < 0)
            return -1;
    }
    // The row list is closed before printEnd, whose code decides whether the preview step runs.
    engine.printFieldsEnd(job);
    code = engine.printEnd(job, 0);
    // Only a PrintPreview job whose printEnd did not fail reaches previewDisplay, so a job stopped
    // in printEnd leaves FakeUi::previewPages at -1 and returns its own negative code.
    if (code >= 0 && mode == LL::PrintPreview) {
        code = engine.previewDisplay(job, fixture(), QString(), nullptr);
        engine.previewDeleteFiles(job, fixture(), QString());
    }
    engine.jobClose(job);
    return code;
}

// Builds a document straight from the fixture template, with no engine, job or ReportUi involved.
// It has the same two variables as runListJob and rows numbered from 1 holding only Nr and
// Denumire.
std::unique_ptr<ReportDocument> fixtureDocument(int rows)
{
    ReportBlock block;
    block.variables = {{QStringLiteral("Firma"), QStringLiteral("Firma Test SRL"), LL::TypeText},
                       {QStringLiteral("Titlu"), QStringLiteral("Luna"), LL::TypeText}};
    // rows holds one record per detail row in order; the template's {{#Detalii}} section repeats
    // over them.
    for (int i = 1; i <= rows; ++i)
        block.rows.append({{QStringLiteral("Nr"), QString::number(i), LL::TypeNumeric},
                           {QStringLiteral("Denumire"), rowName(i), LL::TypeText}});
    auto doc = std::make_unique<ReportDocument>();
    doc->build(ReportTemplate::fromFile(fixture()), {block});
    return doc;
}

}

// Qt Test runs each private slot as a test in declaration order; each _data slot feeds the slot of
// the same name row by row.
class tst_ReportEngine : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so every test works under TestSupport::isolate's setup.
    void initTestCase() { TestSupport::isolate(); }

    void listOf120RowsToPdf()
    {
        // Reading the PDF back needs pdftotext, so without it the test is skipped rather than
        // failed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        const QString pdf = TestSupport::tempDir() + QStringLiteral("/lista.pdf");
        // No ReportUi is passed here; setPdfOutput sends the finished job to this file.
        HtmlReportEngine engine;
        engine.setPdfOutput(pdf);
        QCOMPARE(runListJob(engine, 120), 0);

        const QStringList pages = TestSupport::pdfPages(pdf);
        // 120 rows must spread over at least three pages; on failure the message gives the page
        // count found.
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        QString all;
        for (int i = 0; i < pages.size(); ++i) {
            const QString &page = pages[i];
            // Header and footer are rendered on each page, and the footer must name this page and
            // the final count, e.g. the second of three pages reads "Pagina 2 din 3".
            QVERIFY2(page.contains(QLatin1String("ANTET Firma Test SRL")), qPrintable(QString::number(i)));
            QVERIFY2(page.contains(QStringLiteral("Pagina %1 din %2").arg(i + 1).arg(pages.size())),
                     qPrintable(page));
            QVERIFY2(page.contains(QLatin1String("Denumire")), "the table header repeats on every page");
            all += page;
        }
        // Each row must appear exactly once across all pages, so none is dropped at a page break
        // and none repeated.
        for (int i = 1; i <= 120; ++i)
            QVERIFY2(all.count(rowName(i)) == 1, qPrintable(rowName(i)));
        QVERIFY(all.contains(QLatin1String("1200,50")));
        // "Lista Luna" and "Sfarsit Luna" come from the Titlu value "Luna" and must be on the
        // first and last page.
        QVERIFY(pages.first().contains(QLatin1String("Lista Luna")));
        QVERIFY(pages.last().contains(QLatin1String("Sfarsit Luna")));
    }

    void labelProjectPrintsOnePagePerMaster()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        const QString pdf = TestSupport::tempDir() + QStringLiteral("/etichete.pdf");
        HtmlReportEngine engine;
        engine.setPdfOutput(pdf);
        const int job = engine.jobOpen(32);
        engine.defineVariableStart(job);
        // A label project takes no field declarations, and printStart must succeed with code 0.
        QCOMPARE(engine.printStart(job, LL::ProjectLabel, fixture(), LL::PrintPreview, 0), 0);
        // Each pass sets Titlu anew, then print and printFields emit one master record; two passes
        // must give exactly two pages.
        for (const QString &title : {QStringLiteral("Alfa"), QStringLiteral("Beta")}) {
            engine.defineVariable(job, QStringLiteral("Titlu"), title, LL::TypeText);
            engine.print(job);
            QCOMPARE(engine.printFields(job), 0);
        }
        engine.printFieldsEnd(job);
        QCOMPARE(engine.printEnd(job, 0), 0);
        engine.jobClose(job);

        const QStringList pages = TestSupport::pdfPages(pdf);
        QCOMPARE(pages.size(), 2);
        // Each page carries only its own Titlu, and the footer counts both pages.
        QVERIFY(pages[0].contains(QLatin1String("Lista Alfa")) && !pages[0].contains(QLatin1String("Beta")));
        QVERIFY(pages[1].contains(QLatin1String("Lista Beta")) && pages[1].contains(QLatin1String("Pagina 2 din 2")));
    }

    void valuesAreTextNotMarkup()
    {
        // {{#C?}} and {{^C?}} are a section and its inverse over the boolean C; {{#Detalii}}
        // repeats over the block's rows.
        const ReportTemplate tpl = ReportTemplate::fromSource(
            QStringLiteral("<body><p>{{A}}</p>{{#Detalii}}<i>{{B}}</i>{{/Detalii}}{{#C?}}DA{{/C?}}{{^C?}}NU{{/C?}}</body>"));
        QVERIFY(tpl.isValid());
        // The block's first part holds the variables and its second the detail rows, here a single
        // row with B.
        ReportBlock block{{{QStringLiteral("A"), QStringLiteral("<b>x</b> & \"y\"\nz"), LL::TypeText},
                           {QStringLiteral("C"), QStringLiteral("False"), LL::TypeBoolean}},
                          {{{QStringLiteral("B"), QStringLiteral("<script>"), LL::TypeText}}}};
        const QString html = tpl.renderBody(block);
        // Values are escaped as HTML text: <, >, & and the quotes become entities and the newline
        // becomes <br/>, so the value stays text and adds no tags.
        QVERIFY2(html.contains(QLatin1String("&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;<br/>z")), qPrintable(html));
        QVERIFY(html.contains(QLatin1String("<i>&lt;script&gt;</i>")));
        // The boolean "False" counts as false, so only the inverse section renders, giving the
        // final "NU".
        QVERIFY(html.endsWith(QLatin1String("NU")));
    }

    void templateParts()
    {
        const ReportTemplate tpl = ReportTemplate::fromFile(fixture());
        QVERIFY(tpl.isValid());
        // The fixture's stylesheet is exposed on its own and names the DejaVu font.
        QVERIFY(tpl.styleSheet().contains(QLatin1String("DejaVu")));
        // The footer renders alone with the page numbers given, page 3 of 7, and with an empty
        // record.
        QCOMPARE(tpl.renderPageFooter({}, 3, 7).trimmed(), QStringLiteral("<p align=\"right\">Pagina 3 din 7</p>"));
        const QString body = tpl.renderBody({});
        // renderBody leaves out the header and footer, which are rendered separately for each
        // page.
        QVERIFY(!body.contains(QLatin1String("ANTET")) && !body.contains(QLatin1String("Pagina")));
    }

    void startFailures_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("exists");
        // The first row leaves no file at all; the second writes a template whose section is never
        // closed.
        QTest::newRow("missing") << QString() << false;
        QTest::newRow("unclosed section") << QStringLiteral("<body>{{#Detalii}}</body>") << true;
    }
    void startFailures()
    {
        QFETCH(QString, source);
        QFETCH(bool, exists);
        const QString path = TestSupport::tempDir() + QStringLiteral("/rau.lst");
        // Removed first so that a file left by an earlier row cannot stand in for the missing one.
        QFile::remove(path);
        if (exists) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(source.toUtf8());
        }
        auto ui = std::make_shared<FakeUi>();
        HtmlReportEngine engine(ui);
        const int job = engine.jobOpen(32);
        // Both a missing and an unusable template fail printStart and leave a message in
        // lastError.
        QVERIFY(engine.printStart(job, LL::ProjectList, path, LL::PrintPreview, 0) < 0);
        QVERIFY(!engine.lastError().isEmpty());
        // After the failed starts, the options dialog and print also return negative codes instead
        // of acting on the job.
        QVERIFY(engine.printStart(job, LL::ProjectList, path, LL::PrintNormal, -1) < 0);
        QVERIFY(engine.printOptionsDialog(job, nullptr, QString()) < 0);
        QVERIFY(engine.print(job) < 0);
        engine.jobClose(job);
        // No preview was shown for the failed job.
        QCOMPARE(ui->previewPages, -1);
    }

    void dialogsGoThroughTheUi()
    {
        // One FakeUi serves both engines; the first engine is scoped so it is destroyed before the
        // checks and the second engine.
        auto ui = std::make_shared<FakeUi>();
        {
            HtmlReportEngine engine(ui);
            QCOMPARE(runListJob(engine, 60), 0);
        }
        // 60 rows must fill at least two pages, as seen by FakeUi::showPreview.
        QVERIFY(ui->previewPages >= 2);
        QVERIFY(ui->progress.contains(QStringLiteral("In Progres!")));
        // The last progress call has an empty text, which closes the box.
        QCOMPARE(ui->progress.last(), QString());

        // A refused printer choice ends the job with that code and prints nothing; once accepted,
        // five rows print on one page.
        ui->printerAnswer = LL::ErrUserAborted;
        HtmlReportEngine engine(ui);
        QCOMPARE(runListJob(engine, 5, LL::PrintNormal), int(LL::ErrUserAborted));
        QCOMPARE(ui->printedPages, -1);
        ui->printerAnswer = 0;
        QCOMPARE(runListJob(engine, 5, LL::PrintNormal), 0);
        QCOMPARE(ui->printedPages, 1);

        // This job skips printStart; it only gathers names for the designer.
        const int job = engine.jobOpen(32);
        engine.defineVariable(job, QStringLiteral("Firma"), QStringLiteral("X"), LL::TypeText);
        // Variable names are matched without regard to case: FIRMA replaces Firma, so the designer
        // gets one variable holding the later value Y.
        engine.defineVariable(job, QStringLiteral("FIRMA"), QStringLiteral("Y"), LL::TypeText);
        engine.defineField(job, QStringLiteral("Suma"), QStringLiteral("1"), LL::TypeNumeric);
        engine.defineLayout(job, nullptr, QStringLiteral("Proiectare raport"), LL::ProjectList, fixture());
        engine.jobClose(job);
        QCOMPARE(ui->designVariables.size(), 1);
        QCOMPARE(ui->designVariables.first().contents, QStringLiteral("Y"));
        // Field types pass through to the designer unchanged.
        QCOMPARE(ui->designFields.first().type, int(LL::TypeNumeric));
    }

    // The progress box moves through every stage of a long report (its pages prepared, then
    // printed or written) and "Anulare" at any of them stops the job: no preview, nothing printed,
    // no file written and the old one left as it was.
    void anulareStopsEveryStage_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("pdf");
        // Each row pairs a mode with the text prefix at which FakeUi stops: "Pregatire" for page
        // preparation, "Pagina" for pages being written or printed. An empty stage never stops.
        QTest::newRow("pdf, preparing the pages") << int(LL::PrintPreview) << QStringLiteral("Pregatire") << true;
        QTest::newRow("pdf, writing the pages") << int(LL::PrintPreview) << QStringLiteral("Pagina") << true;
        QTest::newRow("preview, preparing the pages") << int(LL::PrintPreview) << QStringLiteral("Pregatire") << false;
        QTest::newRow("printer, preparing the pages") << int(LL::PrintNormal) << QStringLiteral("Pregatire") << false;
        QTest::newRow("printer, printing the pages") << int(LL::PrintNormal) << QStringLiteral("Pagina") << false;
        QTest::newRow("pdf, not stopped") << int(LL::PrintPreview) << QString() << true;
    }
    void anulareStopsEveryStage()
    {
        QFETCH(int, mode);
        QFETCH(QString, stage);
        QFETCH(bool, pdf);
        // A file with known content stands at the PDF path so the test can tell whether a stopped
        // job left it alone.
        const QString path = TestSupport::tempDir() + QStringLiteral("/etape.pdf");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("vechi");
        }
        // FakeUi::printDocument prints to tiparit.pdf, so the copy from an earlier row is removed
        // first.
        QFile::remove(TestSupport::tempDir() + QStringLiteral("/tiparit.pdf"));
        auto ui = std::make_shared<FakeUi>();
        ui->stopAt = stage;
        HtmlReportEngine engine(ui);
        if (pdf)
            engine.setPdfOutput(path);
        // 700 rows make a report long enough for at least three preparation texts, as checked
        // below for the run that is not stopped.
        const int code = runListJob(engine, 700, mode);

        // Preparation is reported in every row, even where the stop comes at the later "Pagina"
        // stage.
        QVERIFY2(!ui->progress.filter(QStringLiteral("Pregatire pagina")).isEmpty(), qPrintable(ui->progress.join(u'|')));
        // Stopped or not, the engine ends with an empty text, so the box is closed.
        QCOMPARE(ui->progress.last(), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Not stopped: the old content is replaced by a complete PDF.
        if (stage.isEmpty()) {
            QCOMPARE(code, 0);
            QVERIFY(file.readAll().startsWith("%PDF"));
            QVERIFY2(ui->progress.filter(QStringLiteral("Pregatire pagina")).size() >= 3, qPrintable(ui->progress.join(u'|')));
            // The bar fills as the pages are prepared.
            QList<int> preparing;
            // Only the preparation percents are kept; they must never go down and must end higher
            // than they began.
            for (int i = 0; i < ui->progress.size(); ++i)
                if (ui->progress[i].startsWith(QLatin1String("Pregatire")))
                    preparing << ui->percents[i];
            QVERIFY(std::is_sorted(preparing.begin(), preparing.end()) && preparing.last() > preparing.first());
            return;
        }
        // Stopped at any stage, the job returns LL::ErrUserAborted, the file still holds "vechi"
        // and no preview was shown.
        QCOMPARE(code, int(LL::ErrUserAborted));
        QCOMPARE(file.readAll(), QByteArray("vechi"));
        QCOMPARE(ui->previewPages, -1);
        // printedPages is set before printing begins, so only a stop during preparation can
        // require that printDocument was never reached.
        if (stage == QLatin1String("Pregatire"))
            QCOMPARE(ui->printedPages, -1);
    }

    // "Salvare PDF" and "Tiparire" in the preview of a long report show the same box; "Anulare"
    // writes and prints nothing, and a PDF is written whole.
    void previewSavesAndPrintsWithProgress_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("anulare");
        // Each row names the preview button to click and whether the progress observer presses
        // Anulare.
        QTest::newRow("Salvare PDF") << QStringLiteral("cmdPdf") << false;
        QTest::newRow("Salvare PDF, Anulare") << QStringLiteral("cmdPdf") << true;
        QTest::newRow("Tiparire, Anulare") << QStringLiteral("cmdTiparire") << true;
    }
    // The save dialog is answered through the preview's hook, the print dialog from a timer that
    // ends at once any other window that comes up (a box it does not expect would otherwise wait
    // for a person); the progress box's every text is told to the test, however fast the pages go.
    void previewSavesAndPrintsWithProgress()
    {
        QFETCH(QString, button);
        QFETCH(bool, anulare);
        // Collects any message the windows would show; presenter.shown must stay empty below.
        RecordingPresenter presenter;
        const QString path = TestSupport::tempDir() + QStringLiteral("/din-previzualizare.pdf");
        QFile::remove(path);
        // 3000 rows give many pages, so the progress box receives many texts.
        const auto doc = fixtureDocument(3000);
        frmReportPreview preview(*doc, QStringLiteral("Vizualizare"));
        preview.show();
        QStringList asked;
        // The hook returns the target path only when asked by this preview; any other parent gets
        // an empty answer, which means cancelled.
        frmReportPreview::setSaveDialog([&](QWidget *parent, const QString &title, const QString &filter) {
            asked << title + u'|' + filter;
            return parent == &preview ? path : QString();
        });
        QStringList seen;
        // Presses Anulare once, as the third text arrives; the wasCanceled check keeps it from
        // pressing again.
        WidgetReportUi::setProgressObserver([&](const QString &text, QProgressDialog &box) {
            seen << text;
            if (anulare && seen.size() >= 3 && !box.wasCanceled())
                FormDriver::pressAnulare(box);
        });
        // Both hooks are static, so they are cleared on every exit, even when a check fails and
        // returns early, to keep them out of later tests.
        const auto restore = qScopeGuard([] {
            frmReportPreview::setSaveDialog({});
            WidgetReportUi::setProgressObserver({});
        });
        QStringList unexpected;
        QTimer answer;
        // While the click's work runs, every 20 ms each visible top-level window other than the
        // preview and the progress box is handled.
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, &preview, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || w == &preview || qobject_cast<QProgressDialog *>(w))
                    continue;
                // The print dialog's combo box and file field are looked up by object name; if
                // either is missing, the dialog is treated as unexpected.
                auto *print = qobject_cast<QPrintDialog *>(w);
                auto *printers = print ? print->findChild<QComboBox *>(QStringLiteral("printers")) : nullptr;
                auto *file = print ? print->findChild<QLineEdit *>(QStringLiteral("filename")) : nullptr;
                if (print && printers && file && button == QLatin1String("cmdTiparire")) {
                    // The dialog's own destination: a file, as no printer stands on a test machine.
                    printers->setCurrentIndex(printers->count() - 1);
                    file->setText(path);
                    QMetaObject::invokeMethod(print, "accept");
                    continue;
                }
                unexpected << QString::fromLatin1(w->metaObject()->className()) + u' ' + w->windowTitle();
                // Dialogs are rejected so their modal loops end; other windows are closed.
                if (auto *dialog = qobject_cast<QDialog *>(w))
                    dialog->reject();
                else
                    w->close();
            }
        });
        answer.start();
        QTest::mouseClick(preview.findChild<QPushButton *>(button), Qt::LeftButton);
        answer.stop();

        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'|')));
        // Only cmdPdf asks for a file, exactly once, with this title and filter; printing asks
        // through the print dialog instead.
        QCOMPARE(asked, button == QLatin1String("cmdPdf") ? QStringList{QStringLiteral("Salvare PDF|Documente PDF (*.pdf)")}
                                                          : QStringList());
        // Only per-page texts whose total matches the document count, such as "Pagina 7 din N"
        // where N is pageCount(), are counted.
        const QStringList pages = seen.filter(QRegularExpression(QStringLiteral("^Pagina \\d+ din %1$").arg(doc->pageCount())));
        QVERIFY2(pages.size() >= 3, qPrintable(seen.join(u'|') + presenter.lastPrompt()));
        // Written to the end, the box told every page, in order; stopped, it went no further.
        if (!anulare) {
            QCOMPARE(pages.size(), doc->pageCount());
            QCOMPARE(pages.last(), QStringLiteral("Pagina %1 din %1").arg(doc->pageCount()));
        } else {
            // Anulare goes in with the third text and output stops there, so exactly three page
            // texts are expected.
            QCOMPARE(pages.size(), 3);
        }
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
        // The file exists only when the save or print ran to the end; a cancelled one leaves none.
        QCOMPARE(QFile::exists(path), !anulare);
        if (!anulare && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QCOMPARE(TestSupport::pdfPages(path).size(), doc->pageCount());
        // The box is gone, and the preview takes keys again.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!(qobject_cast<QProgressDialog *>(w) && w->isVisible()));
        // currentPage counts from 0, so End must land on pageCount() - 1.
        QTest::keyClick(&preview, Qt::Key_End);
        QCOMPARE(preview.currentPage(), doc->pageCount() - 1);
    }

    // "Salvare PDF" cancelled in its dialog writes nothing and shows nothing.
    void previewSaveCancelledWritesNothing()
    {
        RecordingPresenter presenter;
        const auto doc = fixtureDocument(120);
        frmReportPreview preview(*doc, QStringLiteral("Vizualizare"));
        preview.show();
        int asked = 0;
        QStringList seen;
        // A save dialog that always returns an empty path acts as Cancel.
        frmReportPreview::setSaveDialog([&](QWidget *, const QString &, const QString &) {
            ++asked;
            return QString();
        });
        WidgetReportUi::setProgressObserver([&](const QString &text, QProgressDialog &) { seen << text; });
        const auto restore = qScopeGuard([] {
            frmReportPreview::setSaveDialog({});
            WidgetReportUi::setProgressObserver({});
        });
        QTest::mouseClick(preview.findChild<QPushButton *>(QStringLiteral("cmdPdf")), Qt::LeftButton);
        // The dialog was asked exactly once, and no progress text or message followed.
        QCOMPARE(asked, 1);
        QVERIFY2(seen.isEmpty(), qPrintable(seen.join(u'|')));
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
    }

    void previewNavigatesAndZooms()
    {
        const auto doc = fixtureDocument(120);
        QVERIFY(doc->pageCount() >= 3);
        frmReportPreview preview(*doc, QStringLiteral("Vizualizare"));
        preview.show();
        auto *label = preview.findChild<QLabel *>(QStringLiteral("lblPagina"));
        // The label counts pages from 1 while currentPage counts from 0, so after one Inainte the
        // index is 1, the second page.
        QCOMPARE(label->text(), QStringLiteral("Pagina 1 din %1").arg(doc->pageCount()));
        // Inapoi is disabled on the first page, and Inainte on the last.
        QVERIFY(!preview.findChild<QToolButton *>(QStringLiteral("cmdInapoi"))->isEnabled());
        QTest::mouseClick(preview.findChild<QToolButton *>(QStringLiteral("cmdInainte")), Qt::LeftButton);
        QCOMPARE(preview.currentPage(), 1);
        QTest::mouseClick(preview.findChild<QToolButton *>(QStringLiteral("cmdUltima")), Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("Pagina %1 din %1").arg(doc->pageCount()));
        QVERIFY(!preview.findChild<QToolButton *>(QStringLiteral("cmdInainte"))->isEnabled());
        // Home goes back to index 0.
        QTest::keyClick(&preview, Qt::Key_Home);
        QCOMPARE(preview.currentPage(), 0);

        // pageView shows the page as a pixmap; its width is taken at the starting zoom.
        auto *view = preview.findChild<QLabel *>(QStringLiteral("pageView"));
        const int width = view->pixmap().width();
        // Entry 5 of cboZoom is zoom 2.0; the page image must then be more than one and a half
        // times as wide, e.g. from 600 px to over 900 px.
        preview.findChild<QComboBox *>(QStringLiteral("cboZoom"))->setCurrentIndex(5);
        QCOMPARE(preview.zoom(), 2.0);
        QVERIFY(view->pixmap().width() > width * 3 / 2);
    }

    // On a small screen (the offscreen one is 800 x 600) the preview and the designer open no
    // larger than the screen, so their buttons can be reached.
    void windowsOpenWithinTheScreen()
    {
        const auto doc = fixtureDocument(3);
        frmReportPreview preview(*doc, QStringLiteral("Vizualizare"));
        const QString path = TestSupport::tempDir() + QStringLiteral("/lst/Ecran.lst");
        // The designer gets a path inside an lst folder and empty variable and field lists.
        frmReportDesigner designer(QStringLiteral("Proiectare raport"), LL::ProjectLabel, path, {}, {});
        for (QDialog *window : {static_cast<QDialog *>(&preview), static_cast<QDialog *>(&designer)}) {
            window->show();
            // Each window is compared with the available area of the screen it opened on, frame
            // included.
            const QSize screen = window->screen()->availableGeometry().size();
            QVERIFY2(window->frameGeometry().width() <= screen.width()
                         && window->frameGeometry().height() <= screen.height(),
                     qPrintable(window->objectName()));
            window->hide();
        }
    }

    // A long report, through the PDF: every row once, on one page, in order; a row of several
    // lines never split across two pages; the table heading once on every page that has its rows;
    // page numbers right. A flow without a table is paginated whole: its rows come in order.
    void pagesHoldTheirOwnRows_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("tallRows");
        QTest::addColumn<bool>("heading");
        // The two cells shared by the table bodies below, put in where each body has %1.
        const QString cells = QStringLiteral("<td>{{Nr}}</td><td>{{Denumire}}</td>");
        // tallRows marks data with five-line names; heading marks a thead whose COLOANA-DENUMIRE
        // must be checked page by page.
        QTest::newRow("table with a heading")
            << QStringLiteral("<h2>Lista</h2><table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
                              "<thead><tr><th width=\"20%\">Nr</th><th>COLOANA-DENUMIRE</th></tr></thead>"
                              "{{#Detalii}}<tr>%1</tr>{{/Detalii}}</table><p>SFARSIT-LISTA</p>").arg(cells)
            << true << true;
        // Each record spans two table rows joined by a rowspan cell, with no thead.
        QTest::newRow("rows spanned by a cell")
            << QStringLiteral("<table border=\"1\" cellspacing=\"0\">{{#Detalii}}<tr><td rowspan=\"2\">{{Nr}}</td>"
                              "<td>{{Denumire}}</td></tr><tr><td>-</td></tr>{{/Detalii}}</table><p>SFARSIT-LISTA</p>")
            << true << false;
        // Only the first table repeats over the rows; the second holds one fixed cell after it.
        QTest::newRow("two tables")
            << QStringLiteral("<table border=\"1\"><thead><tr><th>COLOANA-DENUMIRE</th><th>x</th></tr></thead>"
                              "{{#Detalii}}<tr>%1</tr>{{/Detalii}}</table><p>intre</p>"
                              "<table border=\"1\"><tr><td>alt tabel</td></tr></table><p>SFARSIT-LISTA</p>").arg(cells)
            << true << true;
        // No table: each row is a paragraph, so only the order of the rows is checked.
        QTest::newRow("paragraphs") << QStringLiteral("{{#Detalii}}<p>{{Nr}} {{Denumire}}</p>{{/Detalii}}<p>SFARSIT-LISTA</p>")
                                    << false << false;
        // The table sits inside a div; its rows must still appear once each, because the body
        // contains a table.
        QTest::newRow("table inside a div")
            << QStringLiteral("<div><table border=\"1\">{{#Detalii}}<tr>%1</tr>{{/Detalii}}</table></div>"
                              "<p>SFARSIT-LISTA</p>").arg(cells)
            << false << false;
    }

    void pagesHoldTheirOwnRows()
    {
        QFETCH(QString, body);
        QFETCH(bool, tallRows);
        QFETCH(bool, heading);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        // 260 rows must give at least four pages, checked after writing.
        const int rows = 260;
        // top and bottom give a row's first and last line, e.g. row 15 gives R0015-SUS and
        // R0015-JOS.
        const auto top = [](int i) { return QStringLiteral("R%1-SUS").arg(i, 4, 10, QLatin1Char('0')); };
        const auto bottom = [](int i) { return QStringLiteral("R%1-JOS").arg(i, 4, 10, QLatin1Char('0')); };
        ReportBlock block;
        for (int i = 1; i <= rows; ++i) {
            // Every fifth row is five lines tall, so rows of both heights meet the ends of pages.
            const QString name = tallRows && i % 5 == 0
                ? QStringLiteral("%1\nlinia 2\nlinia 3\nlinia 4\n%2").arg(top(i), bottom(i)) : top(i);
            block.rows.append({{QStringLiteral("Nr"), QString::number(i), LL::TypeNumeric},
                               {QStringLiteral("Denumire"), name, LL::TypeText}});
        }
        // Header and footer wrap the body from the data row; the footer takes {{Pagina}} and
        // {{NrPagini}}.
        ReportDocument doc;
        doc.build(ReportTemplate::fromSource(
                      QStringLiteral("<html><head><style>body { font-family: 'DejaVu Sans'; font-size: 10pt; }</style>"
                                     "</head><body><header><p>ANTET</p></header>%1"
                                     "<footer><p>Pagina {{Pagina}} din {{NrPagini}}</p></footer></body></html>")
                          .arg(body)),
                  {block});
        const QString pdf = TestSupport::tempDir() + QStringLiteral("/pagini.pdf");
        // writePdf reports success, and the PDF text must have exactly pageCount() pages.
        QVERIFY(doc.writePdf(pdf));
        const QStringList pages = TestSupport::pdfPages(pdf);
        QCOMPARE(pages.size(), doc.pageCount());
        QVERIFY2(pages.size() >= 4, qPrintable(QString::number(pages.size())));

        // Table layouts are checked for each row being on a single page; the paragraph flow only
        // for order.
        const bool table = body.contains(QLatin1String("<table"));
        QList<int> rowsOn(pages.size(), 0);
        int previous = 0;
        for (int i = 1; i <= rows; ++i) {
            int page = -1;
            for (int p = 0; p < pages.size(); ++p) {
                // For tables, finding a row's top line on a second page fails, because page is
                // already set by then.
                const int count = int(pages[p].count(top(i)));
                if (table)
                    QVERIFY2(count <= 1 && (count == 0 || page < 0), qPrintable(top(i)));
                if (count >= 1 && page < 0)
                    page = p;
            }
            QVERIFY2(page >= 0, qPrintable(top(i)));
            ++rowsOn[page];
            // Rows only move forward, by at most one page: row i sits on the page of row i-1 or
            // the next one.
            QVERIFY2(page >= previous && page <= previous + 1, qPrintable(QStringLiteral("%1 on page %2").arg(top(i)).arg(page + 1)));
            // A tall row's last line must be on the page that holds its first line, so the row was
            // not cut.
            if (tallRows && i % 5 == 0)
                QVERIFY2(pages[page].contains(bottom(i)), qPrintable(QStringLiteral("%1 cut at page %2").arg(top(i)).arg(page + 1)));
            previous = page;
        }
        for (int p = 0; p < pages.size(); ++p) {
            // The header appears once on every page.
            QCOMPARE(pages[p].count(QLatin1String("ANTET")), 1);
            QVERIFY2(pages[p].contains(QStringLiteral("Pagina %1 din %2").arg(p + 1).arg(pages.size())), qPrintable(pages[p]));
            // Where a thead exists, it appears once on each page holding rows and not on pages
            // without rows, such as a last page with only SFARSIT-LISTA.
            if (heading)
                QVERIFY2(pages[p].count(QLatin1String("COLOANA-DENUMIRE")) == (rowsOn[p] ? 1 : 0),
                         qPrintable(QString::number(p + 1)));
        }
        QVERIFY(pages.last().contains(QLatin1String("SFARSIT-LISTA")));
    }

    // A long report holds only a few laid-out pages at once, written to a PDF, printed on another
    // paper or paged through in the preview; its pages still carry every row once, in order, and
    // "Pagina x din y" right; "Anulare" part way leaves no file and the old one as it was.
    void longReportHoldsFewPages_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("pdf") << QStringLiteral("pdf");
        QTest::newRow("printer, another paper") << QStringLiteral("printer");
        QTest::newRow("preview") << QStringLiteral("preview");
        QTest::newRow("anulare") << QStringLiteral("anulare");
    }

    void longReportHoldsFewPages()
    {
        QFETCH(QString, output);
        const bool text = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
        const int rows = 4000;
        // bound caps how far documentsPeak may rise above the number of documents alive before the
        // test.
        const int bound = ReportDocument::KeptPages + 8;
        const int before = ReportDocument::documentsAlive();
        // The peak is reset so only this test's work is measured.
        ReportDocument::resetDocumentsPeak();
        const auto doc = fixtureDocument(rows);
        // 4000 rows must give more than twice bound pages, so the checks below cover a report well
        // past the bound.
        QVERIFY2(doc->pageCount() > 2 * bound, qPrintable(QString::number(doc->pageCount())));
        const QString pdf = TestSupport::tempDir() + QStringLiteral("/lung.pdf");

        if (output == QLatin1String("preview")) {
            frmReportPreview preview(*doc, QStringLiteral("Vizualizare"));
            preview.show();
            auto *label = preview.findChild<QLabel *>(QStringLiteral("lblPagina"));
            QTest::keyClick(&preview, Qt::Key_End);
            QCOMPARE(label->text(), QStringLiteral("Pagina %1 din %1").arg(doc->pageCount()));
            // Five PageUp presses from the last page reach pageCount() - 5, e.g. with 200 pages
            // the label reads "Pagina 195 din 200".
            for (int i = 0; i < 5; ++i)
                QTest::keyClick(&preview, Qt::Key_PageUp);
            QCOMPARE(label->text(), QStringLiteral("Pagina %1 din %2").arg(doc->pageCount() - 5).arg(doc->pageCount()));
            // The page shown after moving back is painted, not empty.
            QVERIFY(!preview.findChild<QLabel *>(QStringLiteral("pageView"))->pixmap().isNull());
            QVERIFY2(ReportDocument::documentsPeak() - before <= bound, qPrintable(QString::number(ReportDocument::documentsPeak())));
            return;
        }
        if (output == QLatin1String("anulare")) {
            {
                QFile old(pdf);
                QVERIFY(old.open(QIODevice::WriteOnly));
                old.write("vechi");
            }
            // error starts non-empty so the test can see writePdf clear it when cancelled.
            QString error = QStringLiteral("x");
            int asked = 0;
            // The callback answers stop once done reaches 20; it is asked 21 times, for done 0 to
            // 20, and writePdf returns false.
            QVERIFY(!doc->writePdf(pdf, &error, [&](int done, int) { ++asked; return done < 20; }));
            QCOMPARE(asked, 21);
            // A cancel is not an error, so the message is left empty.
            QVERIFY(error.isEmpty());
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("vechi"));
            // Only one file matching lung* remains, so nothing partial or temporary is left beside
            // it.
            QCOMPARE(QDir(TestSupport::tempDir()).entryList({QStringLiteral("lung*")}, QDir::Files).size(), 1);
            QVERIFY(ReportDocument::documentsPeak() - before <= bound);
            // Removed so the next row starts with no file.
            QFile::remove(pdf);
            return;
        }
        QFile::remove(pdf);
        int pages = doc->pageCount();
        if (output == QLatin1String("printer")) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            ReportPrintOptions options;
            // A5 paper instead of the size the document was built for.
            options.paper = QPageSize(QPageSize::A5);
            QVERIFY(doc->print(printer, options));
            pages = -1;   // laid out again for the smaller paper: more pages
        } else {
            QVERIFY(doc->writePdf(pdf));
        }
        // Writing or printing every page must keep the peak within bound.
        QVERIFY2(ReportDocument::documentsPeak() - before <= bound, qPrintable(QString::number(ReportDocument::documentsPeak())));
        if (!text)
            QSKIP("pdftotext is not installed");
        const QStringList written = TestSupport::pdfPages(pdf);
        // For the printer the page count is known only from the written file, and it must exceed
        // the document's own count.
        if (pages < 0) {
            pages = int(written.size());
            QVERIFY(pages > doc->pageCount());
        }
        QCOMPARE(written.size(), pages);
        // next is the first row not yet seen; each page must contain it, then the loop skips every
        // following row on that page, so a gap or a change of order fails the next page's check.
        int next = 1;
        for (int p = 0; p < pages; ++p) {
            const QString &page = written[p];
            QVERIFY2(page.contains(QStringLiteral("Pagina %1 din %2").arg(p + 1).arg(pages)), qPrintable(page));
            QVERIFY2(page.contains(rowName(next)), qPrintable(QStringLiteral("%1 not at the top of page %2").arg(rowName(next)).arg(p + 1)));
            while (next <= rows && page.contains(rowName(next)))
                ++next;
        }
        QCOMPARE(next, rows + 1);
        QVERIFY(written.last().contains(QLatin1String("Sfarsit Luna")));
    }

    void pagesArePaintedWithTheirText()
    {
        const auto doc = fixtureDocument(3);
        QCOMPARE(doc->pageCount(), 1);
        // At scale 1.0 the image has the page's size in pixels.
        const QImage image = doc->pageImage(0, 1.0);
        QCOMPARE(image.size(), doc->pageSize().toSize());
        int dark = 0;
        // Every second pixel in each direction is sampled, a quarter of the image; more than 100
        // dark samples show text was painted.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                dark += qGray(image.pixel(x, y)) < 128;
        QVERIFY(dark > 100);
    }

    void marginFromTheTemplate_data()
    {
        QTest::addColumn<QString>("meta");
        QTest::addColumn<double>("marginMm");
        // Without a margin meta the default is 12 mm; larger values are capped, e.g. 400 gives 50.
        QTest::newRow("default") << QString() << 12.0;
        QTest::newRow("none") << QStringLiteral("<meta name=\"margin\" content=\"0\">") << 0.0;
        QTest::newRow("wide") << QStringLiteral("<meta name=\"margin\" content=\"25.5\">") << 25.5;
        QTest::newRow("too wide") << QStringLiteral("<meta name=\"margin\" content=\"400\">") << 50.0;
    }

    void marginFromTheTemplate()
    {
        QFETCH(QString, meta);
        QFETCH(double, marginMm);
        // A 40pt line of M glyphs puts dark pixels against the left margin near the top of the
        // page.
        ReportTemplate tpl = ReportTemplate::fromSource(
            QStringLiteral("<html><head>%1</head><body><p style=\"font-size:40pt\">MMMM</p></body></html>").arg(meta));
        QCOMPARE(tpl.marginMm(), marginMm);
        ReportDocument doc;
        doc.build(std::move(tpl), {ReportBlock()});
        const QImage image = doc.pageImage(0, 1.0);
        // left ends at the leftmost dark pixel in the top quarter; the inner loop shortens as left
        // drops.
        int left = image.width();
        for (int y = 0; y < image.height() / 4; ++y)
            for (int x = 0; x < left; ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    left = x;
        // Millimetres to pixels at ReportDocument::Dpi, e.g. with Dpi 100 a 12 mm margin is 47.2
        // px, so left must be 48 to 57.
        const double expected = marginMm / 25.4 * ReportDocument::Dpi;
        QVERIFY2(left >= expected && left < expected + 10, qPrintable(QString::number(left)));
    }

    void designerOnMissingTemplate()
    {
        RecordingPresenter presenter;
        const QString path = TestSupport::tempDir() + QStringLiteral("/lst/Nou.lst");
        // The template file does not exist yet, so the designer opens with an empty source.
        QVERIFY(!QFile::exists(path));
        const ReportRecord vars{{QStringLiteral("Firma"), QStringLiteral("Firma Test SRL"), LL::TypeText}};
        const ReportRecord fields{{QStringLiteral("Suma"), QStringLiteral("12,5"), LL::TypeNumeric},
                                  {QStringLiteral("Denumire"), QStringLiteral("Marfa"), LL::TypeText}};
        frmReportDesigner designer(QStringLiteral("Proiectare raport"), LL::ProjectList, path, vars, fields);
        designer.show();
        QVERIFY(designer.windowTitle().startsWith(QLatin1String("Proiectare raport")));
        auto *source = designer.findChild<QPlainTextEdit *>(QStringLiteral("txtSursa"));
        QVERIFY(source->toPlainText().isEmpty());

        auto *list = designer.findChild<QListWidget *>(QStringLiteral("lstCampuri"));
        // One variable and two fields give three entries; item 1 is Suma.
        QCOMPARE(list->count(), 3);
        // The signal is emitted directly rather than through a mouse click, and inserts the
        // field's placeholder.
        list->itemClicked(list->item(1));
        QCOMPARE(source->toPlainText(), QStringLiteral("{{Suma}}"));

        // With text present the first press only prompts; after the source is cleared, the second
        // press writes a draft with a Detalii section whose preview has one page.
        QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("cmdSchita")), Qt::LeftButton);
        QCOMPARE(presenter.shown.size(), 1);   // the text typed so far would be replaced
        presenter.clear();
        source->clear();
        QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("cmdSchita")), Qt::LeftButton);
        QVERIFY(presenter.shown.isEmpty());
        QVERIFY(source->toPlainText().contains(QLatin1String("{{#Detalii}}")));
        QCOMPARE(designer.previewPages(), 1);

        // Leaving with changes asks; Cancel keeps the window, Yes saves.
        presenter.answers = {vbCancel};
        QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("cmdIesire")), Qt::LeftButton);
        QVERIFY(designer.isVisible());
        presenter.answers = {vbYes};
        QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("cmdIesire")), Qt::LeftButton);
        QVERIFY(!designer.isVisible());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file holds exactly the source text as UTF-8.
        QCOMPARE(QString::fromUtf8(saved.readAll()), source->toPlainText());
    }

    void designerSaveFailureIsReported()
    {
        RecordingPresenter presenter;
        // A plain file stands where the template's folder should be, so the path beneath it cannot
        // be created.
        const QString blocker = TestSupport::tempDir() + QStringLiteral("/fisier");
        {
            QFile f(blocker);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        frmReportDesigner designer(QStringLiteral("Proiectare raport"), LL::ProjectLabel,
                                   blocker + QStringLiteral("/Nou.lst"), {}, {});
        designer.findChild<QPlainTextEdit *>(QStringLiteral("txtSursa"))->insertPlainText(QStringLiteral("<body/>"));
        // save returns false, the presenter shows a message starting with the failure text, and
        // the designer stays modified.
        QVERIFY(!designer.save());
        QVERIFY(presenter.lastPrompt().startsWith(QLatin1String("Sablonul nu a putut fi salvat")));
        QVERIFY(designer.isModified());
    }
    // The progress box offers "Anulare": once clicked, the box answers "stop" to every later
    // call; an empty text takes the box away.
    void progressBoxOffersAnulare()
    {
        WidgetReportUi ui;
        QVERIFY(ui.showProgress(QStringLiteral("In Progres!"), 1));
        QProgressDialog *box = nullptr;
        // The box is found among the visible top-level widgets, since the test has no other handle
        // to it.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->isVisible())
                box = d;
        }
        QVERIFY(box);
        QCOMPARE(box->labelText(), QStringLiteral("In Progres!"));
        // The box's push button must be its cancel button, labelled Anulare.
        auto *anulare = box->findChild<QPushButton *>();
        QVERIFY(anulare);
        QCOMPARE(anulare->text(), QStringLiteral("Anulare"));
        QTest::mouseClick(anulare, Qt::LeftButton);
        QVERIFY(!ui.showProgress(QStringLiteral("In Progres!"), 1));
        QVERIFY(!ui.showProgress(QStringLiteral("Pagina 2 din 3"), 50));
        // QPointer turns null when the box is deleted, so the empty text must destroy the box, not
        // just hide it.
        QPointer<QProgressDialog> gone(box);
        QVERIFY(ui.showProgress(QString(), -1));
        QVERIFY(gone.isNull());
    }
};

// QTEST_MAIN creates the QApplication the widget tests need and runs every private slot.
QTEST_MAIN(tst_ReportEngine)
#include "tst_ReportEngine.moc"
