/*
 * Drives the four registered report windows end to end against a fresh company database that init
 * fills for each test with transfer requests and invoices dated March 2026. Each test opens a
 * window from the registry by name and gives it a report engine: an HTML engine whose PDF is read
 * back as text, a recording engine whose call log is inspected, or an engine that fails on
 * opening. It then clicks preview or design and checks the output, the prompts a
 * RecordingPresenter gathered and the window's state. cleanup resets the clock and the session so
 * a test that fixes them does not affect the next.
 */
#include "ReportFixture.h"
#include "Clock.h"
#include "PageCache.h"
#include "ProgramHost.h"
#include "CompanyFixture.h"
#include "RecordingPresenter.h"
#include "RecordingReportEngine.h"
#include "Session.h"
#include "TestSupport.h"

#include "reporting/HtmlReportEngine.h"
#include "reports/ReportsWindows.h"
#include "app/basUtilities.h"
#include "forms/WindowRegistry.h"
#include "forms/frmLstBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QtTest>

namespace {

// Period bounds inside the year init opens, around the fixture rows dated in March; typed into the
// pickers so the reports cover those rows.
const QDate kMartie1(2026, 3, 1);
const QDate kMartie31(2026, 3, 31);

// An engine whose library cannot be loaded.
class BrokenEngine final : public ReportEngine {
public:
    // Only jobOpen fails. Every other member does nothing and returns 0, so the failure comes up
    // when the window opens a job.
    int jobOpen(int) override { throw std::runtime_error("no engine"); }
    void jobClose(int) override {}
    void defineVariableStart(int) override {}
    void defineFieldStart(int) override {}
    void defineVariable(int, const QString &, const QString &, int) override {}
    void defineField(int, const QString &, const QString &, int) override {}
    int selectFileDlgTitle(int, QWidget *, const QString &, int, QString &) override { return 0; }
    int defineLayout(int, QWidget *, const QString &, int, const QString &) override { return 0; }
    int printStart(int, int, const QString &, int, int) override { return 0; }
    int printOptionsDialog(int, QWidget *, const QString &) override { return 0; }
    int printSetBoxText(int, const QString &, int) override { return 0; }
    int print(int) override { return 0; }
    int printFields(int) override { return 0; }
    int printFieldsEnd(int) override { return 0; }
    int printEnd(int, int) override { return 0; }
    int previewDisplay(int, const QString &, const QString &, QWidget *) override { return 0; }
    int previewDeleteFiles(int, const QString &, const QString &) override { return 0; }
};

// Looks up a child by object name and ends the whole run with qFatal when it is missing, so a
// renamed control stops the tests instead of handing them a null pointer.
template <typename T>
T *find(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

void click(QWidget *w, const char *name)
{
    // A real mouse click, so the button's clicked signal fires through the same path a user's
    // click takes.
    QTest::mouseClick(find<QPushButton>(w, name), Qt::LeftButton);
}

// Types a date into the picker of that name, as a clerk would.
void typeDate(QWidget *w, const char *name, const QDate &d)
{
    auto *e = find<QDateEdit>(w, name);
    DateDriver::type(e, d);
    // Confirms that the keystrokes produced exactly that date.
    QCOMPARE(e->date(), d);
}

// The names of the variables defined while printing (the definition pass left out).
QStringList printedVariables(const RecordingReportEngine &e)
{
    QStringList names;
    // Starts the scan at the first call beginning with printStart, so the definition pass is left
    // out.
    const int start = e.calls.indexOf(QRegularExpression(QStringLiteral("^printStart")));
    for (const QString &c : e.calls.mid(start)) {
        if (!c.startsWith(QLatin1String("var ")))
            continue;
        // The name is the text between "var " and the first '='.
        const QString name = c.mid(4).section(QLatin1Char('='), 0, 0);
        // A name seen again means the next record's variables have begun, so the list holds one
        // record's set in order. For example, var A, var B, var A gives [A, B].
        if (names.contains(name))
            break;
        names << name;
    }
    return names;
}

QString variable(const RecordingReportEngine &e, const QString &name)
{
    // Scans the whole log, definition pass included, and returns the first match.
    for (const QString &c : e.calls)
        if (c.startsWith(QStringLiteral("var %1=").arg(name)))
            return c.mid(5 + name.size());
    // A sentinel, so a missing variable fails the comparison with a readable value.
    return QStringLiteral("<absent>");
}

// The company identity variables, 11 names, in the order they must follow each window's own
// parameters.
const QStringList kCompany{"DENUMIRE", "NREGCOM", "STRADA1", "NR1", "BLOC1", "AP1", "ORAS1", "SECTOR1",
                           "KO_BANCA", "KO_CONTBANCAR", "KO_CODFISCAL"};

}

// Builds the company template and the window registry once per run; m_c is replaced by a fresh
// database before each test.
class tst_ReportWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        m_db.makeTemplate();
        // Fills the registry with the report windows so open() can create them by name.
        ReportsWindows::registerWindows(m_registry);
        basUtilities::setProgramFolder(TestSupport::binDir());
    }

    void init()
    {
        // Each test gets a fresh database whose period is all of 2026, the year defaultDates
        // expects as picker bounds.
        m_c = m_db.freshInPeriod(QDate(2026, 1, 1), QDate(2026, 12, 31));
        // The company name and fiscal code are looked for in the PDF by the cereri and vanzari
        // rows.
        m_c.execute(QStringLiteral("UPDATE KO_INFO SET DENUMIRE = 'Vama Expert SRL', CODFISCAL = 'RO777'"));
        OrderFixture::parties(m_c);
        OrderFixture::partner(m_c, 30, QStringLiteral("alfa-Beta SRL"));
        // Requests 1 and 2 give the lines AWB-1-1 to AWB-1-3 and AWB-2-1 to AWB-2-2 that the
        // transfer tests expect; request 3 has none.
        ReportFixture::cerere(m_c, "1", "2026-03-01", 3, 2);
        ReportFixture::cerere(m_c, "2", "2026-03-05", 2, 2);
        ReportFixture::cerere(m_c, "3", "2026-03-10", 0, 0);
        ReportFixture::factura(m_c, 10, "FC-1", "2026-03-01", 100, 50);
        // FC-2 is stamped 18:00 on the last day of March. The vanzari row expects 150,00 and
        // 300,00 and their sum 450,00, so both invoices must fall inside the period.
        ReportFixture::factura(m_c, 30, "FC-2", "2026-03-31 18:00:00", 300, 0);
        m_pdf = QDir(TestSupport::tempDir()).filePath(QStringLiteral("raport.pdf"));
        // Removed so that a PDF left by an earlier test cannot pass the read-back.
        QFile::remove(m_pdf);
    }

    void cleanup()
    {
        // Undoes Clock::setFixed from defaultDates so later tests see the real clock.
        Clock::reset();
        Session::reset();
    }

    // Each window, opened from its name, lists its rows in a PDF read back.
    void everyReportPrintsItsRowsToPdf_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("cereri") << "frmRapcereriTR" << QStringList{"CERERI DE TRANSFER", "AWB-1-3", "AWB-2-2", "Agent SRL", "Vama Expert SRL"}
                                << QStringList{};
        // The options print in words, never as their codes.
        QTest::newRow("comenzi") << "frmRapComNelivCl"
                                 << QStringList{"COMENZI DE IMPORT", "Client SA", "Textile", "Total: 4 comenzi",
                                                "toate comenzile, grupate dupa clienti"}
                                 << QStringList{"grupare C", "C clienti"};
        QTest::newRow("statistici") << "frmRapStaCl"
                                    << QStringList{"STATISTICI CLIENTI", "FC-1", "FC-2", "alfa-Beta SRL", "450,00",
                                                   "ordonat dupa nume client"}
                                    << QStringList{"NU nume client", "CA cifra"};
        QTest::newRow("vanzari") << "frmRapVanzari" << QStringList{"VANZARI", "FC-1", "FC-2", "150,00", "300,00", "450,00", "RO777"}
                                 << QStringList{};
    }
    void everyReportPrintsItsRowsToPdf()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        auto w = open(window);
        // Picks each window's picker. comenzi has only an end picker (DTPickerPanala), which gets
        // 31 March. cereri names its start dtDela and the other two name it DTPickerdela; these
        // start pickers get 1 March.
        typeDate(w.get(), window == "frmRapcereriTR" ? "dtDela" : window == "frmRapComNelivCl" ? "DTPickerPanala" : "DTPickerdela",
                 window == "frmRapComNelivCl" ? kMartie31 : kMartie1);
        pdfEngine(w.get());
        RecordingPresenter presenter;
        click(w.get(), "cmdVisualizare");
        // An empty prompt list means the report ran without a message; otherwise the last prompt
        // becomes the failure text.
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
        const QString text = TestSupport::pdfText(m_pdf);
        for (const QString &s : shown)
            QVERIFY2(text.contains(s), qPrintable(s + " not in: " + text));
        for (const QString &s : absent)
            QVERIFY2(!text.contains(s), qPrintable(s));
        // Printing must leave the window open.
        QVERIFY(w->isVisible());
    }

    // An invoice number of a year's series and the dates print whole, each on one line of its cell.
    void invoiceNumbersAndDatesPrintWhole_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("vanzari") << "frmRapVanzari";
        QTest::newRow("statistici") << "frmRapStaCl";
    }
    void invoiceNumbersAndDatesPrintWhole()
    {
        QFETCH(QString, window);
        // Two invoice numbers of the kind a yearly series gives, dated inside the period.
        ReportFixture::factura(m_c, 10, "F-2026/001", "2026-03-02", 100, 0);
        ReportFixture::factura(m_c, 30, "F-2026/00123", "2026-03-03", 200, 0);
        auto w = open(window);
        // Only the start is typed; the end keeps its default, so FC-2's 31.03.2026 prints as well.
        typeDate(w.get(), "DTPickerdela", kMartie1);
        pdfEngine(w.get());
        RecordingPresenter presenter;
        click(w.get(), "cmdVisualizare");
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
        const QString text = TestSupport::pdfText(m_pdf);
        // Each value must appear as one unbroken substring of the read-back text.
        for (const char *whole : {"F-2026/001", "F-2026/00123", "02.03.2026", "03.03.2026", "31.03.2026"})
            QVERIFY2(text.contains(QLatin1String(whole)), qPrintable(QLatin1String(whole) + " not in: " + text));
    }

    // A report gives the connection's cache back once its rows are read: the pages a long read
    // brought in do not stay for the rest of the session.
    void theCacheIsGivenBackAfterTheReport_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("cereri") << "frmRapcereriTR";
        QTest::newRow("comenzi") << "frmRapComNelivCl";
        QTest::newRow("statistici") << "frmRapStaCl";
        QTest::newRow("vanzari") << "frmRapVanzari";
    }
    void theCacheIsGivenBackAfterTheReport()
    {
        QFETCH(QString, window);
        // A second connection to the same database; the cache is measured on this one.
        const Connection cn = Connection::openConnectionString(gConnectionString);
        // About 20000 rows of 200 repeated characters plus a counter, more than 4 MB, rebuilt from
        // empty for each data row.
        cn.executeScript(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS Citite (t TEXT); DELETE FROM Citite;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
            " INSERT INTO Citite SELECT printf('%.200c', 'a') || i FROM n;"));
        const auto cacheUsed = [&] { return PageCache::used(cn); };
        // Reading every row's length also pulls the table's pages into this connection's cache;
        // the check also confirms the script built enough data.
        QVERIFY(cn.scalar(QStringLiteral("SELECT total(length(t)) FROM Citite")).toDouble() > 4e6);
        const int before = cacheUsed();
        // More than 4 MiB is cached before the report, so the later check has a large drop to
        // show.
        QVERIFY2(before > 4 * 1024 * 1024, qPrintable(QString::number(before)));
        auto w = open(window);
        auto engine = std::make_shared<RecordingReportEngine>();
        static_cast<frmLstBase *>(w.get())->setEngine(engine);
        RecordingPresenter presenter;
        click(w.get(), "cmdVisualizare");
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
        QVERIFY(!engine->calls.isEmpty());   // the report ran
        const int after = cacheUsed();
        // The report must leave less than an eighth. For example, 5 MiB before allows less than
        // 640 KiB after.
        QVERIFY2(after < before / 8, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    }

    // The window's own parameters in order, then the company's identity.
    void parametersInOrderThenTheCompany_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("params");
        QTest::newRow("cereri") << "frmRapcereriTR" << QStringList{"ParamDataDela", "ParamDataPanala", "ParamGrupare", "ParamToate"};
        QTest::newRow("comenzi") << "frmRapComNelivCl" << QStringList{"ParamDataPanala", "ParamGrupare", "ParamToate"};
        QTest::newRow("statistici") << "frmRapStaCl"
                                    << QStringList{"ParamClientdela", "ParamClientla", "ParamData1", "ParamData2", "ParamTipSort"};
        QTest::newRow("vanzari") << "frmRapVanzari" << QStringList{"ParamData1", "ParamData2", "ParamTipSort", "ParamDetaliu"};
    }
    void parametersInOrderThenTheCompany()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, params);
        auto w = open(window);
        auto engine = std::make_shared<RecordingReportEngine>();
        static_cast<frmLstBase *>(w.get())->setEngine(engine);
        click(w.get(), "cmdVisualizare");
        // One record's variables, in printing order.
        QStringList vars = printedVariables(*engine);
        // Whatever comes before the first own parameter is not checked.
        const int firstParam = vars.indexOf(params.first());
        QVERIFY(firstParam >= 0);
        // The params and then kCompany must follow as one unbroken run. For comenzi, 3 + 11 = 14
        // names are compared from that index.
        QCOMPARE(vars.mid(firstParam, params.size() + kCompany.size()), params + kCompany);
    }

    // Each block opens a fresh window with a recording engine, changes an option, previews without
    // typing a date and compares the recorded values with their type words.
    void optionsGiveTheirParameters()
    {
        auto w = open("frmRapcereriTR");
        auto engine = std::make_shared<RecordingReportEngine>();
        static_cast<frmLstBase *>(w.get())->setEngine(engine);
        // The option's caption is checked before it is clicked.
        QCOMPARE(find<QRadioButton>(w.get(), "optInchise")->text(), QStringLiteral("Inchise"));
        QTest::mouseClick(find<QRadioButton>(w.get(), "optInchise"), Qt::LeftButton);
        click(w.get(), "cmdVisualizare");
        QCOMPARE(variable(*engine, "ParamToate"), QStringLiteral("False boolean"));
        // An empty grouping code still records its type word after a space.
        QCOMPARE(variable(*engine, "ParamGrupare"), QStringLiteral(" text"));
        // No date was typed, so the start is the first day of the period from init.
        QCOMPARE(variable(*engine, "ParamDataDela"), QStringLiteral("01.01.2026 date"));

        // Reassigning w destroys the previous window.
        w = open("frmRapComNelivCl");
        engine = std::make_shared<RecordingReportEngine>();
        static_cast<frmLstBase *>(w.get())->setEngine(engine);
        QTest::mouseClick(find<QRadioButton>(w.get(), "optArticole"), Qt::LeftButton);
        QTest::mouseClick(find<QRadioButton>(w.get(), "optNefacturate"), Qt::LeftButton);
        click(w.get(), "cmdVisualizare");
        QCOMPARE(variable(*engine, "ParamGrupare"), QStringLiteral("A text"));
        QCOMPARE(variable(*engine, "ParamToate"), QStringLiteral("False boolean"));
        // The codes go out as ParamGrupare and ParamToate, while GrupareDupa and ComenziAlese
        // carry the same choices in words for printing.
        QCOMPARE(variable(*engine, "GrupareDupa"), QStringLiteral("tip marfa text"));
        QCOMPARE(variable(*engine, "ComenziAlese"), QStringLiteral("comenzile nefacturate text"));

        w = open("frmRapStaCl");
        engine = std::make_shared<RecordingReportEngine>();
        static_cast<frmLstBase *>(w.get())->setEngine(engine);
        QTest::mouseClick(find<QRadioButton>(w.get(), "optSortCADescr"), Qt::LeftButton);
        click(w.get(), "cmdVisualizare");
        QCOMPARE(variable(*engine, "ParamTipSort"), QStringLiteral("CA text"));
        QCOMPARE(variable(*engine, "OrdonatDupa"), QStringLiteral("cifra de afaceri descrescatoare text"));
        // Every label of the period keeps its access letter.
        QCOMPARE(find<QLabel>(w.get(), "lblPerioada")->text(), QStringLiteral("&De la "));
        QCOMPARE(find<QLabel>(w.get(), "lblla")->text(), QStringLiteral("&la"));
        // An empty client start is recorded as 0 numeric.
        QCOMPARE(variable(*engine, "ParamClientdela"), QStringLiteral("0 numeric"));
        // The bounds carry times, one second after midnight on the first day and 23:59:59 on the
        // last, so a row stamped late on the last day still falls inside.
        QCOMPARE(variable(*engine, "ParamData1"), QStringLiteral("01.01.2026 00:00:01 date"));
        QCOMPARE(variable(*engine, "ParamData2"), QStringLiteral("31.12.2026 23:59:59 date"));

        w = open("frmRapVanzari");
        engine = std::make_shared<RecordingReportEngine>();
        static_cast<frmLstBase *>(w.get())->setEngine(engine);
        // ChkDetaliu starts checked (defaultDates checks this), so one click makes ParamDetaliu
        // False.
        QTest::mouseClick(find<QCheckBox>(w.get(), "ChkDetaliu"), Qt::LeftButton);
        click(w.get(), "cmdVisualizare");
        QCOMPARE(variable(*engine, "ParamDetaliu"), QStringLiteral("False boolean"));
    }

    // A request's total counts its lines, those without a transport document among them.
    void transferRequestTotalCountsEveryLine()
    {
        // Two of the five lines lose their transport document; the totals must still count 3 and 2
        // lines.
        m_c.execute(QStringLiteral("UPDATE CV_Cerere_Transfer_Detalii SET NrDocTransport = NULL WHERE NrDocTransport IN ('AWB-1-2', 'AWB-2-1')"));
        auto w = open("frmRapcereriTR");
        typeDate(w.get(), "dtDela", kMartie1);
        pdfEngine(w.get());
        RecordingPresenter presenter;
        click(w.get(), "cmdVisualizare");
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
        // simplified() joins the PDF's line breaks and runs of spaces, so each phrase matches as
        // one string.
        const QString text = TestSupport::pdfText(m_pdf).simplified();
        QVERIFY2(text.contains(QStringLiteral("Total cerere (3 linii)")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Total cerere (2 linii)")), qPrintable(text));
    }

    // Each request is printed with its own lines, not all lines under the first request.
    void transferRequestsCarryTheirOwnLines()
    {
        auto w = open("frmRapcereriTR");
        auto engine = std::make_shared<RecordingReportEngine>();
        static_cast<frmLstBase *>(w.get())->setEngine(engine);
        click(w.get(), "cmdVisualizare");
        QString master;
        QString line;
        QStringList pairs;
        // Calls before the first printStart belong to the definition pass and are skipped; once
        // true, printing stays true.
        bool printing = false;
        for (const QString &c : std::as_const(engine->calls)) {
            printing = printing || c.startsWith(QLatin1String("printStart"));
            if (!printing)
                continue;
            if (c.startsWith(QLatin1String("var Nr=")))
                master = c.section(QLatin1Char('='), 1).section(QLatin1Char(' '), 0, 0);
            if (c.startsWith(QLatin1String("field NrDocTransport=")))
                line = c.section(QLatin1Char('='), 1).section(QLatin1Char(' '), 0, 0);
            if (c == QLatin1String("printFields"))
                pairs << master + QLatin1Char(':') + line;
        }
        // Request 3 has no lines and gives no pair.
        QCOMPARE(pairs, (QStringList{"1:AWB-1-1", "1:AWB-1-2", "1:AWB-1-3", "2:AWB-2-1", "2:AWB-2-2"}));
    }

    void clientRangeFromThePickers()
    {
        auto w = open("frmRapStaCl");
        auto *dela = find<QComboBox>(w.get(), "cboClientiDela");
        QCOMPARE(dela->count(), 4);   // empty, then the clients by name
        QCOMPARE(dela->itemText(1), QStringLiteral("Agent SRL"));
        // Typed in lower case; the bound is the name after the picker text's first "-".
        dela->lineEdit()->setFocus();
        // Only the start of the range is typed. The result must keep FC-1 and drop FC-2, partner
        // 30's invoice.
        QTest::keyClicks(dela->lineEdit(), QStringLiteral("x-beta"));
        pdfEngine(w.get());
        click(w.get(), "cmdVisualizare");
        QString text = TestSupport::pdfText(m_pdf);
        QVERIFY(text.contains(QStringLiteral("FC-1")));
        QVERIFY(!text.contains(QStringLiteral("FC-2")));

        // The designer works on the whole period, whatever the range.
        auto engine = std::make_shared<RecordingReportEngine>();
        static_cast<frmLstBase *>(w.get())->setEngine(engine);
        // The P key on the preview button brings up cmdDesign; emptyPeriodAndReversedPeriod checks
        // that the button is then visible.
        QTest::keyClick(find<QPushButton>(w.get(), "cmdVisualizare"), Qt::Key_P);
        click(w.get(), "cmdDesign");
        QVERIFY(engine->calls.join('|').contains(QStringLiteral("field Nr=")));
        // A field definition plus a defineLayout step show that the designer was reached with the
        // rows' fields.
        QVERIFY(engine->steps().join('|').contains(QStringLiteral("defineLayout")));
    }

    void emptyPeriodAndReversedPeriod_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("dela");
        QTest::addColumn<QString>("panala");
        QTest::newRow("cereri") << "frmRapcereriTR" << "dtDela" << "DTPickerPanala";
        QTest::newRow("statistici") << "frmRapStaCl" << "DTPickerdela" << "DTPickerla";
        QTest::newRow("vanzari") << "frmRapVanzari" << "DTPickerdela" << "DTPickerla";
        // comenzi has no start picker, so only its end moves and the reversed-period half is
        // skipped.
        QTest::newRow("comenzi") << "frmRapComNelivCl" << "" << "DTPickerPanala";
    }
    void emptyPeriodAndReversedPeriod()
    {
        QFETCH(QString, window);
        QFETCH(QString, dela);
        QFETCH(QString, panala);
        auto w = open(window);
        auto engine = std::make_shared<RecordingReportEngine>();
        static_cast<frmLstBase *>(w.get())->setEngine(engine);
        RecordingPresenter presenter;
        if (!dela.isEmpty())
            find<QDateEdit>(w.get(), qPrintable(dela))->setDate(QDate(2025, 5, 1));
        // May 2025 holds none of the fixture rows.
        find<QDateEdit>(w.get(), qPrintable(panala))->setDate(QDate(2025, 5, 31));
        click(w.get(), "cmdVisualizare");
        QTest::keyClick(find<QPushButton>(w.get(), "cmdVisualizare"), Qt::Key_P);
        QVERIFY(find<QPushButton>(w.get(), "cmdDesign")->isVisible());
        click(w.get(), "cmdDesign");
        // One prompt comes from the preview and one from the design, and the engine is never
        // reached.
        QCOMPARE(presenter.shown.size(), 2);
        for (const MessageRequest &m : std::as_const(presenter.shown))
            QCOMPARE(m.prompt, QStringLiteral("Nu exista inregistrari"));
        QVERIFY(engine->calls.isEmpty());

        if (!dela.isEmpty()) {
            presenter.clear();
            // A start one day after the end must be refused before any engine call.
            find<QDateEdit>(w.get(), qPrintable(dela))->setDate(QDate(2026, 4, 2));
            find<QDateEdit>(w.get(), qPrintable(panala))->setDate(QDate(2026, 4, 1));
            click(w.get(), "cmdVisualizare");
            QCOMPARE(presenter.lastPrompt(), QStringLiteral("Data inceput trebuie sa fie mai mica decat data sfarsit"));
            QVERIFY(engine->calls.isEmpty());
        }
        QVERIFY(w->isVisible());
    }

    void brokenEngineIsReportedAndTheWindowStays()
    {
        auto w = open("frmRapVanzari");
        static_cast<frmLstBase *>(w.get())->setEngine(std::make_shared<BrokenEngine>());
        RecordingPresenter presenter;
        click(w.get(), "cmdVisualizare");
        QCOMPARE(presenter.lastPrompt(), QStringLiteral("Eroare in modulul DllPrint"));
        QVERIFY(w->isVisible());
        // No override cursor may remain after the failure.
        QVERIFY(!QApplication::overrideCursor());
    }

    // Without financial-year dates the pickers start on today; with them, on the year.
    void defaultDates()
    {
        // Today is fixed at 15 June 2026, so the two cases differ: year bounds against today.
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        auto w = open("frmRapVanzari");
        QCOMPARE(find<QDateEdit>(w.get(), "DTPickerdela")->date(), QDate(2026, 1, 1));
        QCOMPARE(find<QDateEdit>(w.get(), "DTPickerla")->date(), QDate(2026, 12, 31));
        QVERIFY(find<QCheckBox>(w.get(), "ChkDetaliu")->isChecked());
        // The chart button stays hidden in this window.
        QVERIFY(!find<QPushButton>(w.get(), "cmdGrafic")->isVisible());

        m_c.execute(QStringLiteral("UPDATE KO_PAR SET DataIN = NULL, DataSN = NULL"));
        gDataIN = QDate();
        // The financial-year bounds are cleared both in KO_PAR and in the globals, so neither
        // holds the year.
        gDataSN = QDate();
        for (const char *name : {"frmRapcereriTR", "frmRapComNelivCl", "frmRapStaCl", "frmRapVanzari"}) {
            w = open(name);
            for (QDateEdit *d : w->findChildren<QDateEdit *>())
                QCOMPARE(d->date(), QDate(2026, 6, 15));
        }
    }

private:
    std::unique_ptr<QWidget> open(const QString &name)
    {
        // A name registered only as a placeholder ends the run with qFatal.
        if (m_registry.isPlaceholder(name))
            qFatal("%s is a placeholder", qPrintable(name));
        std::unique_ptr<QWidget> w = m_registry.create(name);
        w->show();
        // Waits until the window is on screen so clicks and key presses reach it.
        if (!QTest::qWaitForWindowExposed(w.get()))
            qFatal("the window did not show");
        // Ownership passes to the caller.
        return w;
    }

    void pdfEngine(QWidget *w)
    {
        auto engine = std::make_shared<HtmlReportEngine>();
        engine->setPdfOutput(m_pdf);
        // The static_cast assumes that every registered report window derives from frmLstBase.
        static_cast<frmLstBase *>(w)->setEngine(engine);
    }

    // Template built once in initTestCase; init takes a fresh database from it.
    CompanyFixture m_db;
    // The current test's connection, replaced in each init.
    Connection m_c;
    WindowRegistry m_registry;
    // Where pdfEngine's engine writes; removed in each init.
    QString m_pdf;
};

QTEST_MAIN(tst_ReportWindows)
#include "tst_reportwindows.moc"
