/*
 * Tests for the invoice print dialogs frmLstFC and frmLstStorno, run on a fresh copy of the
 * company database with the clock fixed at 20 March 2026 09:00. init creates the fixture invoice
 * F-100, dated 10.03.2026, and keeps its key in m_id. open() asks WindowHost for a dialog by that
 * key alone and fetches it from m_host->last. Most tests export the dialog's report to PDF, read
 * the text back with pdftotext and look for fragments, skipping when pdftotext is missing. The
 * others give the dialog a RecordingReportEngine to check the chosen template, the report
 * variables, and that nothing reaches the engine when printing is refused.
 */
#include "FacturaTiparireFixture.h"
#include "AreaHost.h"
#include "Clock.h"
#include "CompanyFixture.h"
#include "GridDriver.h"
#include "InvoicingWindows.h"
#include "RecordingPresenter.h"
#include "RecordingReportEngine.h"
#include "Session.h"
#include "TestSupport.h"
#include "WindowHost.h"
#include "WindowRegistry.h"
#include "basUtilities.h"
#include "DbGrid.h"
#include "frmLstFC.h"
#include "frmLstStorno.h"
#include "frmSearchForFacturi.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

// The invoice print dialogs on a real office: the invoice of FacturaTiparireFixture, printed
// through the report layer to PDF and read back.
class tst_frmLstFC : public QObject {
    Q_OBJECT

    CompanyFixture m_db;
    // Connection to the current test's fresh database, replaced in each init; the helpers change
    // the stored invoice through it while a dialog is open.
    Connection m_c;
    // Collects every message shown, for checks through shown and lastPrompt; it is recreated in
    // each init, so counts start from zero in every test.
    std::unique_ptr<RecordingPresenter> m_msgs;
    // Host with the invoicing windows registered; last follows the latest window opened and
    // becomes null once it closes, and lastArgs holds the arguments it was opened with.
    std::unique_ptr<AreaHost> m_host;
    // Key of the fixture invoice; 0 means the fixture failed, which init rejects.
    qint32 m_id = 0;

    // A dialog as the invoice and search windows open it: by the invoice's key alone.
    template <typename D = frmLstFC>
    D *open(qint32 id)
    {
        // The window name follows the type: frmLstFC for the default, frmLstStorno for any other
        // D; the only argument passed is ID_FacturaImport.
        WindowHost::open(std::is_same_v<D, frmLstFC> ? QStringLiteral("frmLstFC") : QStringLiteral("frmLstStorno"),
                         {{QStringLiteral("ID_FacturaImport"), id}});
        // qobject_cast gives null when the window opened is not a D, so callers can QVERIFY the
        // result.
        return qobject_cast<D *>(m_host->last.data());
    }
    // No WHERE clause, so every invoice in the database takes the rate, including a storno made
    // before the call.
    void curs(double c) { m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET Curs = ?"), {Value(c)}); }
    template <typename D>
    QString pdf(D *dialog, const QString &name)
    {
        // The name is chosen per test or per data row, so PDFs from different rows do not
        // overwrite each other.
        const QString path = TestSupport::tempDir() + QLatin1Char('/') + name + QStringLiteral(".pdf");
        dialog->ExportPdf(path);
        // Amounts are matched as the report formats them, for example "482,20".
        return TestSupport::pdfText(path);
    }
    static void has(const QString &text, const QStringList &parts)
    {
        // A missing fragment fails with the whole text in the message, so a layout change shows
        // what was printed instead.
        for (const QString &p : parts)
            QVERIFY2(text.contains(p), qPrintable(p + QStringLiteral(" missing in: ") + text));
    }
    // The declaration number of an order behind a note linked to the invoice.
    void dvi(qint32 id, const QString &nr)
    {
        // The declaration number reaches the invoice only through a link: the note's order gets
        // NrDVI, then the note is tied to invoice id.
        const qint32 nota = FacturaFixture::nota(m_c, {});
        m_c.execute(QStringLiteral("UPDATE CV_Comanda_Import SET NrDVI = ? WHERE ID_Comanda = "
                                   "(SELECT ID_Comanda FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie = ?)"),
                    {Value(nr), Value(nota)});
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Note_Calculatie (ID_Factura, ID_NotaCalculatie) VALUES (?, ?)"),
                    {Value(id), Value(nota)});
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        basUtilities::setProgramFolder(TestSupport::binDir());
        // The template database is built once; each init copies it.
        m_db.makeTemplate();
    }
    void init()
    {
        // A fresh copy per test, so updates made by one test never reach the next.
        m_c = m_db.fresh();
        FacturaFixture::societate(m_c);
        // The fixed clock supplies the dispatch date 20.03.2026, which the dialog defaults to and
        // the PDF prints.
        Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
        m_msgs = std::make_unique<RecordingPresenter>();
        m_host = std::make_unique<AreaHost>(&InvoicingWindows::registerWindows);
        m_id = FacturaTiparireFixture::factura(m_c);
        QVERIFY(m_id);
    }
    void cleanup()
    {
        // Windows and the presenter are dropped before the clock and session are reset, so the
        // next init starts from nothing.
        m_host.reset();
        m_msgs.reset();
        Clock::reset();
        Session::reset();
    }

    // Both templates print the invoice's number, date, client, company, its printed lines (not
    // the unknown article), the VAT, the total and the delegate typed in the dialog.
    void invoiceToPdf_data()
    {
        // tipizat true means chkTiparire is checked, which prints on the pre-printed form; extra
        // lists the fragments only that template prints.
        QTest::addColumn<bool>("tipizat");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("plain paper") << false
                                     << QStringList{"FACTURA", "Cumparator", "TOTAL DE PLATA (lei) 482,20", "Cota TVA",
                                                    "19% 380,00 72,20", "fara TVA 30,00 0,00", "Nr. ord. reg. com.: J13/9/1999",
                                                    "Curs de schimb: 1 EUR = 5,1000 lei", "DVI nr.: 10234/2026"};
        // 410,00 is 380,00 at 19% plus 30,00 without VAT, next to VAT 72,20; with the VAT, the
        // total is 482,20.
        QTest::newRow("pre-printed form") << true << QStringList{"410,00 72,20", "482,20", "din care fara TVA: 30,00", "Curs 5,1000 lei/EUR", "DVI 10234/2026"};
    }
    void invoiceToPdf()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        QFETCH(bool, tipizat);
        QFETCH(QStringList, extra);
        curs(5.1);
        dvi(m_id, QStringLiteral("10234/2026"));
        frmLstFC *d = open(m_id);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Facturi Clienti"));
        // The dialog opens with the pre-printed form chosen, CheckFara hidden and the dispatch
        // date set to today.
        QVERIFY(TestSupport::child<QCheckBox>(d, QStringLiteral("chkTiparire"))->isChecked());
        QVERIFY(!TestSupport::child<QCheckBox>(d, QStringLiteral("CheckFara"))->isVisible());
        QCOMPARE(TestSupport::child<QDateEdit>(d, QStringLiteral("DataExp"))->date(), QDate(2026, 3, 20));
        TestSupport::child<QCheckBox>(d, QStringLiteral("chkTiparire"))->setChecked(tipizat);
        // The delegate and vehicle are typed key by key, as a clerk would, so the print must read
        // the dialog's edits.
        QTest::keyClicks(TestSupport::child<QLineEdit>(d, QStringLiteral("txtNume")), QStringLiteral("Ionescu Vasile"));
        QTest::keyClicks(TestSupport::child<QLineEdit>(d, QStringLiteral("txtAuto")), QStringLiteral("B-22-XYZ"));
        const QString text = pdf(d, QStringLiteral("factura"));
        // "1,00 150,00 150,00 28,50" is quantity 1 at 150,00, value 150,00, and 19% VAT of 28,50.
        has(text, {"F-100", "10.03.2026", "Client SA", "RO7654321", "Vamis Broker SRL", "RO1234567", "Expertize", "CT 5",
                   "Fotocopii", "Servicii vamale", "1,00 150,00 150,00 28,50", "Servicii vamale scutite", "Manipulare",
                   "Ionescu Vasile", "B-22-XYZ", "20.03.2026"});
        has(text, extra);
        // The fixture's unknown article, priced 999,00, must print neither its name nor its price.
        QVERIFY2(!text.contains(QStringLiteral("Articol sters")) && !text.contains(QStringLiteral("999,00")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("STORNO")));
    }

    // The delegate left empty prints the client's own delegate; a storno printed through the
    // dialog says so.
    void clientDelegateAndStorno()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        const qint32 s = FacturaTiparireFixture::storno(m_c, m_id);
        // The storno is opened through frmLstFC, not frmLstStorno; the delegate stays empty, so
        // the client's own delegate and ID card print.
        frmLstFC *d = open(s);
        TestSupport::child<QCheckBox>(d, QStringLiteral("chkTiparire"))->setChecked(false);
        has(pdf(d, QStringLiteral("storno-fc")), {"STORNO", "S-100", "Storneaza factura nr. F-100 din 10.03.2026", "Pop Dan",
                                                   "CT 123456", "TOTAL DE PLATA (lei) -482,20"});
    }

    // The rate is printed with every decimal it has, as the lines were priced at it: through the
    // invoice window's print, a reprint at the stored rate and the storno alike.
    void rateWithItsDecimals_data()
    {
        QTest::addColumn<QString>("print");
        QTest::addColumn<QString>("expected");
        // "window" and "reprint" run the same branch below, both on plain paper; only "form"
        // checks chkTiparire.
        QTest::newRow("plain paper") << "window" << "Curs de schimb: 1 EUR = 4,97654321 lei";
        QTest::newRow("pre-printed form") << "form" << "Curs 4,97654321 lei/EUR";
        QTest::newRow("reprint at the stored rate") << "reprint" << "Curs de schimb: 1 EUR = 4,97654321 lei";
        QTest::newRow("storno") << "storno" << "Curs de schimb: 1 EUR = 4,97654321 lei";
    }
    void rateWithItsDecimals()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        QFETCH(QString, print);
        QFETCH(QString, expected);
        // A rate of 5.1 prints as 5,1000; this one has eight decimals, which must all print.
        curs(4.97654321);
        QString text;
        if (print == QLatin1String("storno")) {
            // The storno is made after the rate is set, and is printed through its own dialog.
            text = pdf(open<frmLstStorno>(FacturaTiparireFixture::storno(m_c, m_id)), QStringLiteral("curs-storno"));
        } else {
            frmLstFC *d = open(m_id);
            TestSupport::child<QCheckBox>(d, QStringLiteral("chkTiparire"))->setChecked(print == QLatin1String("form"));
            text = pdf(d, QStringLiteral("curs-") + print);
        }
        has(text, {expected});
    }

    // A dialog left open while the invoice is saved at another workstation prints the invoice as
    // stored when "Listare" is pressed, never what it read when it opened.
    void printsTheInvoiceAsStoredAtListare()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        curs(5.1);
        frmLstFC *d = open(m_id);
        TestSupport::child<QCheckBox>(d, QStringLiteral("chkTiparire"))->setChecked(false);
        // These changes come after the dialog opened: new number, rate 5,5 and a new price on
        // article 1.
        m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET Curs = 5.5, Nr = 'F-101' WHERE ID_FacturaImport = ?"), {Value(m_id)});
        m_c.execute(QStringLiteral("UPDATE CV_Factura_Import_Detalii_FIX SET PretFT = 110, PretTFT = 110, TVA = 20.9 "
                                   "WHERE ID_FacturaImport = ? AND ID_Articol = 1"),
                    {Value(m_id)});
        const QString text = pdf(d, QStringLiteral("deschis"));
        has(text, {"F-101", "Curs de schimb: 1 EUR = 5,5000 lei", "1,00 160,00 160,00 30,40"});
        // Neither the rate nor the number read at opening may appear anywhere.
        QVERIFY2(!text.contains(QStringLiteral("5,1000")) && !text.contains(QStringLiteral("F-100")), qPrintable(text));
    }

    // The storno dialog prints the storno template: negative amounts, the invoice it reverses,
    // no delegate.
    void stornoTemplate()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        const qint32 s = FacturaTiparireFixture::storno(m_c, m_id);
        frmLstStorno *d = open<frmLstStorno>(s);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Factura client stornata"));
        // The storno dialog has no line edit at all, so no delegate can be typed.
        QVERIFY(!d->findChild<QLineEdit *>());
        const QString text = pdf(d, QStringLiteral("storno"));
        has(text, {"FACTURA", "STORNO", "S-100", "20.03.2026", "Storneaza factura nr. F-100 din 10.03.2026", "Client SA",
                   "Servicii vamale BUC 1,00 -150,00 -150,00 -28,50", "J13/9/1999", "-72,20", "TOTAL DE PLATA (lei) -482,20"});
        // The storno template has no dispatch section.
        QVERIFY(!text.contains(QStringLiteral("Date privind expeditia")));
    }

    // "Listare pe formular tipizat" picks the template; the variables carry the delegate, the
    // invoice's rate and declarations and the client.
    void templateChoiceAndVariables()
    {
        curs(5.1);
        dvi(m_id, QStringLiteral("X1"));
        for (const bool tipizat : {true, false}) {
            // A fresh engine and a fresh dialog on each pass, since the previous dialog closes
            // after its command.
            auto engine = std::make_shared<RecordingReportEngine>();
            frmLstFC *d = open(m_id);
            TestSupport::child<QCheckBox>(d, QStringLiteral("chkTiparire"))->setChecked(tipizat);
            // TiparireIntegrala is always the opposite of the checkbox.
            QCOMPARE(d->TiparireIntegrala(), !tipizat);
            d->setEngine(engine);
            QTest::mouseClick(TestSupport::child<QPushButton>(d, QStringLiteral("cmdVisualizare")), Qt::LeftButton);
            // The first printStart step names the template file used.
            const QString start = engine->steps().filter(QStringLiteral("printStart")).value(0);
            QVERIFY2(start.contains(tipizat ? QStringLiteral("/lst/FacturiCLI.lst") : QStringLiteral("/lst/FacturiCLIFull.lst")),
                     qPrintable(start));
            const QStringList vars = engine->definitions(QStringLiteral("var "));
            // Variables use the decimal comma with trailing zeros dropped (5,1 and 482,2, not
            // 5,1000 and 482,20) and booleans as False.
            for (const char *v : {"var Curs=5,1", "var DVI=X1", "var NUME=Client SA", "var KO_CODFISCAL=RO1234567",
                                  "var TotalFactura=482,2", "var FaraDetaliu=False"})
                QVERIFY2(!vars.filter(QLatin1String(v)).isEmpty(), qPrintable(QLatin1String(v) + vars.join(QLatin1Char('\n'))));
            // QTRY waits for the dialog to close and last to clear.
            QTRY_VERIFY(!m_host->last);   // closed after the command
        }
    }

    // A client missing from the partners: two plain messages and no report; the preview closes
    // the dialog, the design leaves it open.
    void missingClient()
    {
        // 70000 is the key of no partner in the fresh database.
        m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET ID_Client = 70000 WHERE ID_FacturaImport = ?"), {Value(m_id)});
        auto engine = std::make_shared<RecordingReportEngine>();
        frmLstFC *d = open(m_id);
        d->setEngine(engine);
        auto *listare = TestSupport::child<QPushButton>(d, QStringLiteral("cmdVisualizare"));
        QTest::keyClick(listare, Qt::Key_P);
        QTest::mouseClick(TestSupport::child<QPushButton>(d, QStringLiteral("cmdDesign")), Qt::LeftButton);
        // After the key press and Design, exactly the two plain messages for the missing client
        // have been shown.
        QCOMPARE(m_msgs->shown.size(), 2);
        QCOMPARE(m_msgs->shown[0].prompt, QStringLiteral("Client inexistent in baza de date"));
        QCOMPARE(m_msgs->shown[1].prompt, QStringLiteral("Trebuie introdus in baza de date"));
        QVERIFY(!m_msgs->shown[0].extended && !m_msgs->shown[1].extended);
        // Design left the dialog open.
        QVERIFY(m_host->last && d->isVisible());
        QTest::mouseClick(listare, Qt::LeftButton);
        // The click on Listare shows two more messages, passes nothing to the engine and still
        // closes the dialog.
        QCOMPARE(m_msgs->shown.size(), 4);
        QVERIFY(engine->calls.isEmpty());
        QTRY_VERIFY(!m_host->last);
    }

    // An invoice without printable lines (only an unknown article) has nothing to print.
    void emptyInvoice()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F-0")));
        // The invoice's only line is the unknown article, so there is nothing printable.
        FacturaTiparireFixture::articol(m_c, f.Pk(), QStringLiteral("ZZ"), QStringLiteral("X"), Value::null(), 5, 1);
        auto engine = std::make_shared<RecordingReportEngine>();
        frmLstFC *d = open(f.Pk());
        d->setEngine(engine);
        QTest::mouseClick(TestSupport::child<QPushButton>(d, QStringLiteral("cmdVisualizare")), Qt::LeftButton);
        // The refusal comes as a message; the engine is never called.
        QCOMPARE(m_msgs->lastPrompt(), QStringLiteral("Nu exista inregistrari"));
        QVERIFY(engine->calls.isEmpty());
    }

    // The search window's print passes neither rate nor declarations: the invoice's stored rate
    // and its declaration numbers are printed, never a rate of 0.
    void printFromSearchWindow()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        dvi(m_id, QStringLiteral("55501"));
        // The real search window is used, not the host; its print button opens frmLstFC through
        // the host.
        frmSearchForFacturi search;
        search.show();
        QVERIFY(QTest::qWaitForWindowExposed(&search));
        auto *grid = TestSupport::child<DbGrid>(&search, QStringLiteral("grdAntete"));
        const int r = GridDriver::rowOf(grid, QStringLiteral("ID_FacturaImport"), Value(m_id));
        QVERIFY(r >= 0);
        // Clicking the Nr cell selects the row as a user would.
        GridDriver::clickCell(grid, r, grid->column(QStringLiteral("Nr")).index());
        QTest::mouseClick(TestSupport::child<QPushButton>(&search, QStringLiteral("cmdTiparire")), Qt::LeftButton);
        // The search window passes neither the rate nor the declaration text, so both must come
        // from the stored invoice.
        QVERIFY(!m_host->lastArgs.contains(QStringLiteral("Curs")));
        QVERIFY(!m_host->lastArgs.contains(QStringLiteral("DVIExplicatie")));
        auto *d = qobject_cast<frmLstFC *>(m_host->last.data());
        QVERIFY(d);
        TestSupport::child<QCheckBox>(d, QStringLiteral("chkTiparire"))->setChecked(false);
        // The stored rate prints, not 0, and the linked declaration number prints as well.
        has(pdf(d, QStringLiteral("cautare")), {"F-100", "Curs de schimb: 1 EUR = 4,9765 lei", "DVI nr.: 55501"});
    }
};

// QTEST_MAIN builds the application and runs the private slots in order, with each test between
// init and cleanup.
QTEST_MAIN(tst_frmLstFC)
#include "tst_frmLstFC.moc"
