/*
 * Tests for the invoice search window frmSearchForFacturi on a fresh database per test, using
 * form, db, fixture, msgs, child(), click(), showForm() and storedRows() inherited from
 * WindowCase. init makes two invoices from calculation notes with storage 100 and handling 50:
 * F-1, dated 10.03.2026 and posted, and F-2, dated 12.03.2026 and only saved. The clock is fixed
 * at 20.03.2026. Each test opens the window, selects rows of grdAntete through GridDriver, presses
 * buttons by name, and checks the messages, the grids and the stored rows through SQL. Questions
 * are answered from msgs->answers or by a replacement presenter, and the print tests read PDFs
 * back with pdftotext.
 */
#include "FacturaFixture.h"
#include "Clock.h"
#include "CompanyFixture.h"
#include "DbGrid.h"
#include "GridDriver.h"
#include "RecordingPresenter.h"
#include "WindowCase.h"
#include "Session.h"
#include "TestSupport.h"
#include "Rounding.h"
#include "WhereBuilder.h"
#include "WidgetMessagePresenter.h"
#include "frmSearchForFacturi.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QComboBox>
#include <QTableView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

// The invoice search window on a real office: F-1 posted, F-2 saved only, F-3 posted later.
class tst_frmSearchForFacturi : public QObject, private WindowCase<frmSearchForFacturi> {
    Q_OBJECT

    qint32 m_f1 = 0, m_f2 = 0;

    // The invoice list; its selected row decides what grdDetalii shows and what the buttons act
    // on.
    DbGrid *antete() const { return child<DbGrid>("grdAntete"); }
    void open()
    {
        // Each call makes a new window; the one held before is destroyed.
        form = std::make_unique<frmSearchForFacturi>();
        showForm();
    }
    void select(qint32 key)
    {
        const int r = GridDriver::rowOf(antete(), QStringLiteral("ID_FacturaImport"), Value(key));
        QVERIFY(r >= 0);
        // Clicking the Nr cell selects the row as a user would.
        GridDriver::clickCell(antete(), r, antete()->column(QStringLiteral("Nr")).index());
    }
    qint32 factura(const QString &nr, const QDate &data, bool posteaza)
    {
        cBLLFacturaImport f;
        FacturaFixture::Nota n;
        n.depozitare = 100;
        n.manipulare = 50;
        // Any failed step returns 0, which the QVERIFY in init rejects.
        if (!FacturaFixture::factura(f, nr) || !f.AddNotaCalculatie(FacturaFixture::nota(db, n)))
            return 0;
        // The date is stored with Update before posting, so the invoice is posted with its own
        // date.
        f.setData(data);
        f.Update();
        if (posteaza && !f.AddNoteContabile())
            return 0;
        return f.Pk();
    }
    // Reads the first column of the first row as an integer.
    int count(const QString &sql) const { return db.scalar(sql).toInt(); }
    // The list as "Listare" prints it with the selection of the moment, written to that PDF and
    // read back line by line; empty when it could not be printed or read.
    QString listare(const QString &pdf)
    {
        // pregatesteListare runs first, then the grid prints its selected rows; with none selected
        // it prints the whole list.
        form->pregatesteListare();
        if (!antete()->printSelectedRowsToPdf(pdf))
            return QString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // -layout keeps each row's columns on one line and "-" sends the text to standard output;
        // a process still running after 120 s gives empty text.
        return p.waitForFinished(120000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
    }
    qint32 stornoOfF1()
    {
        select(m_f1);
        // Answers Yes to the storno question.
        msgs->answers = {vbYes};
        click("cmdStornare");
        // The key of the storno, or 0 when there is none; the query assumes at most one storno
        // exists.
        return db.scalar(QStringLiteral("SELECT ID_FacturaImport FROM CV_Factura_Import WHERE IsStorno = 1")).toInt();
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        fixture.makeTemplate();
    }
    void init()
    {
        db = fixture.fresh();
        FacturaFixture::societate(db);
        Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
        msgs = std::make_unique<RecordingPresenter>();
        m_f1 = factura(QStringLiteral("F-1"), QDate(2026, 3, 10), true);
        m_f2 = factura(QStringLiteral("F-2"), QDate(2026, 3, 12), false);
        QVERIFY(m_f1 && m_f2);
        // Messages shown while building the fixtures are dropped, so each test counts only its
        // own.
        msgs->clear();
    }
    void cleanup()
    {
        form.reset();
        msgs.reset();
        Clock::reset();
        Session::reset();
    }

    void listsFiltersAndTotals()
    {
        open();
        // F-2 is listed above F-1.
        QCOMPARE(GridDriver::columnTexts(antete(), QStringLiteral("Nr")), QStringList({"F-2", "F-1"}));
        QCOMPARE(GridDriver::columnTexts(antete(), QStringLiteral("Validata")), QStringList({"NU", "DA"}));
        // unu is F-1's total: the value of its lines plus their VAT.
        const double unu = db.scalar(QStringLiteral("SELECT SUM(PretTFT + TVA) FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ?"),
                                      {Value(m_f1)}).toDouble();
        QVERIFY(unu > 0);
        // The footer is twice unu, because both invoices come from notes with the same amounts.
        QCOMPARE(antete()->column(QStringLiteral("Total")).footerText(), VbMath::formatStandard(2 * unu));

        // The lines and their sums follow the selection.
        select(m_f1);
        DbGrid *detalii = child<DbGrid>("grdDetalii");
        QVERIFY(detalii->rowCount() > 0);
        const double v = db.scalar(QStringLiteral("SELECT SUM(PretTFT) FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ?"),
                                    {Value(m_f1)}).toDouble();
        QCOMPARE(detalii->column(QStringLiteral("PretTFT")).footerText(), VbMath::formatStandard(v));
        QCOMPARE(detalii->column(QStringLiteral("Total")).footerText(), VbMath::formatStandard(unu));
        // Both grids spread their columns over their width, and follow the window's.
        const auto spread = [](DbGrid *g) {
            int used = 0;
            for (int c = 0; c < g->view()->horizontalHeader()->count(); ++c)
                if (!g->view()->isColumnHidden(c))
                    used += g->view()->columnWidth(c);
            return double(used) / g->view()->width();
        };
        for (DbGrid *g : {antete(), detalii})
            QTRY_VERIFY2(spread(g) > 0.9 && spread(g) < 1.02, qPrintable(g->objectName()));
        // After widening by 300 pixels, QTRY waits for the grids to spread their columns again.
        form->resize(form->width() + 300, form->height());
        for (DbGrid *g : {antete(), detalii})
            QTRY_VERIFY2(spread(g) > 0.9 && spread(g) < 1.02, qPrintable(g->objectName()));
        // Every total can be read whole: its column is at least as wide as the text.
        const QList<std::pair<DbGrid *, const char *>> footers{
            {antete(), "Total"}, {detalii, "PretTFT"}, {detalii, "TVA"}, {detalii, "Total"}};
        for (const auto &[g, f] : footers) {
            DbGridColumn &c = g->column(QString::fromLatin1(f));
            // Each footer column must be at least as wide as its text in the grid's font.
            QVERIFY2(g->view()->columnWidth(c.index()) >= g->fontMetrics().horizontalAdvance(c.footerText()), f);
        }

        // A filter typed in lower case finds the upper-case mark.
        auto *wb = form->findChild<WhereBuilder *>();
        // Criterion 0 filters the field shown as Validata, with the value typed in lower case.
        wb->addCriterion();
        wb->fieldBox(0)->setCurrentIndex(wb->fieldBox(0)->findText(QStringLiteral("Validata")));
        auto *value = qobject_cast<QLineEdit *>(wb->valueEditor(0));
        QVERIFY(value);
        value->setText(QStringLiteral("da"));
        click("cmdSearch");
        // Only F-1 is left, and the footer becomes its total alone.
        QCOMPARE(GridDriver::columnTexts(antete(), QStringLiteral("Nr")), QStringList({"F-1"}));
        QCOMPARE(antete()->column(QStringLiteral("Total")).footerText(), VbMath::formatStandard(unu));
        // A value that quotes stays a value.
        value->setText(QStringLiteral("x' OR '1'='1"));
        click("cmdSearch");
        QCOMPARE(antete()->rowCount(), 0);
        QVERIFY(msgs->shown.isEmpty());
        // With nothing listed there is nothing to select, so printing is refused with a message.
        click("cmdTiparire");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Trebuie sa selectati o factura"));
    }

    // The filter offers the fields by words, never by their columns' names; the lines' unit price
    // reads as an amount, with its decimals.
    void filterFieldsAndUnitPricesReadWell()
    {
        // Prices 4975 and 185.4, plus a new line at 12.3456, must show as 4.975,00, 185,40 and
        // 12,3456: at least two decimals, a thousands dot, and extra decimals kept.
        db.execute(QStringLiteral("UPDATE CV_Factura_Import_Detalii_FIX SET PretFT = 4975 WHERE ID_FacturaImport = ? AND ID_Articol = 1"),
                   {Value(m_f1)});
        db.execute(QStringLiteral("UPDATE CV_Factura_Import_Detalii_FIX SET PretFT = 185.4 WHERE ID_FacturaImport = ? AND ID_Articol = 3"),
                   {Value(m_f1)});
        db.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                  "PretTFT, TVA) VALUES (?, 7, 'Asistenta', 3, 12.3456, 37.04, 7.04)"),
                   {Value(m_f1)});
        open();
        auto *wb = form->findChild<WhereBuilder *>();
        // addCriterion returns the new criterion's index, which addresses its field box.
        const int i = wb->addCriterion();
        QStringList offered;
        for (int f = 0; f < wb->fieldBox(i)->count(); ++f)
            offered << wb->fieldBox(i)->itemText(f);
        // Raw column names must not be offered; the readable names below must be.
        for (const char *raw : {"DataScadenta", "IsTAROM", "InLei", "CotaTVA", "IsStorno", "DataValidare"})
            QVERIFY2(!offered.contains(QLatin1String(raw)), raw);
        for (const char *shown : {"Data Scadenta", "TAROM", "In Lei", "Cota TVA", "Storno", "Data Validare", "CLIENT"})
            QVERIFY2(offered.contains(QLatin1String(shown)), qPrintable(offered.join(QLatin1Char('|'))));

        select(m_f1);
        const QStringList preturi = GridDriver::shownTexts(child<DbGrid>("grdDetalii"), QStringLiteral("PretFT"));
        for (const char *p : {"4.975,00", "185,40", "12,3456"})
            QVERIFY2(preturi.contains(QLatin1String(p)), qPrintable(preturi.join(QLatin1Char('|'))));
    }

    void unpostStornoAndDelete()
    {
        open();
        // Un-posting an invoice never posted changes nothing.
        select(m_f2);
        // F-2 was never posted, so un-posting only reports it.
        click("cmdDeValidare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Factura nu este validata"));

        // Storno answered No changes nothing; Yes makes the storno invoice, listed and deletable.
        select(m_f1);
        // The delete button stays hidden for an ordinary invoice.
        QVERIFY(!child<QPushButton>("cmdSterge")->isVisible());
        msgs->answers = {vbNo};
        click("cmdStornare");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CV_Factura_Import WHERE IsStorno = 1")), 0);
        msgs->answers = {vbYes};
        click("cmdStornare");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CV_Factura_Import WHERE IsStorno = 1")), 1);
        // The storno is listed as a third row.
        QCOMPARE(antete()->rowCount(), 3);
        const qint32 storno = db.scalar(QStringLiteral("SELECT ID_FacturaImport FROM CV_Factura_Import WHERE IsStorno = 1")).toInt();
        // The storno shows its original's amounts negative: with F-1 it nets to 0 in the grand total
        // (F-2's total alone remains), as in the sales reports; its lines and their sums too.
        const double unu = db.scalar(QStringLiteral("SELECT SUM(PretTFT + TVA) FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ?"),
                                      {Value(m_f1)}).toDouble();
        const int r = GridDriver::rowOf(antete(), QStringLiteral("ID_FacturaImport"), Value(storno));
        // The storno's row Total is F-1's total negated.
        QCOMPARE(antete()->recordset().valueAt(r, antete()->recordset().fieldIndex(QStringLiteral("Total"))).toDouble(), -unu);
        // Grand total: F-1 + storno + F-2 = unu - unu + unu = unu.
        QCOMPARE(antete()->column(QStringLiteral("Total")).footerText(), VbMath::formatStandard(unu));
        select(storno);
        QCOMPARE(child<DbGrid>("grdDetalii")->column(QStringLiteral("Total")).footerText(), VbMath::formatStandard(-unu));
        QVERIFY(child<QPushButton>("cmdSterge")->isVisible());
        msgs->answers = {vbYes};
        click("cmdSterge");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CV_Factura_Import WHERE IsStorno = 1")), 0);
        QCOMPARE(antete()->rowCount(), 2);

        // Un-post of the posted invoice, confirmed: its ledger rows go, it reads 'NU'.
        select(m_f1);
        msgs->answers = {vbYes};
        click("cmdDeValidare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Sigur doriti sa devalidati factura?"));
        // qryFacturiValidate is now empty: F-2 was never posted and F-1 has been un-posted.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM qryFacturiValidate")), 0);
        QCOMPARE(GridDriver::columnTexts(antete(), QStringLiteral("Validata")), QStringList({"NU", "NU"}));
    }

    // What refuses an un-posting, a storno or a storno's delete is said before the question is
    // asked, and alone: nothing is asked and nothing written.
    void refusalsComeBeforeTheQuestion_data()
    {
        QTest::addColumn<QString>("buton");
        QTest::addColumn<QString>("factura");   // f1, f2 or the storno of f1
        // For example, "stornata inchisa" makes the storno first and then closes March.
        QTest::addColumn<QString>("stare");     // stornata: f1 stornoed; inchisa: March closed (either or both)
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("un-post, stornoed") << "cmdDeValidare" << "f1" << "stornata"
                                           << "Factura a fost stornata: stergeti intai factura storno, apoi anulati validarea";
        QTest::newRow("un-post, closed month")
            << "cmdDeValidare" << "f1" << "inchisa"
            << "Luna: 3 2026 este inchisa din contabilitate\nNu puteti anula validarea unei facturi dintr-o perioada inchisa";
        QTest::newRow("storno, stornoed") << "cmdStornare" << "f1" << "stornata" << "Factura a fost stornata, nu mai poate fi stornata";
        QTest::newRow("storno, not posted") << "cmdStornare" << "f2" << "" << "Factura nu este validata, nu poate fi stornata";
        QTest::newRow("storno of a storno") << "cmdStornare" << "storno" << "stornata"
                                            << "Factura este o factura storno, nu poate fi stornata";
        QTest::newRow("delete a storno, closed month")
            << "cmdSterge" << "storno" << "stornata inchisa"
            << "Luna: 3 2026 este inchisa din contabilitate\nNu puteti sterge o factura storno dintr-o perioada inchisa";
        QTest::newRow("storno, closed month")
            << "cmdStornare" << "f1" << "inchisa"
            << "Luna: 3 2026 este inchisa din contabilitate\nNu puteti storna o factura dintr-o perioada inchisa";
    }
    void refusalsComeBeforeTheQuestion()
    {
        QFETCH(QString, buton);
        QFETCH(QString, factura);
        QFETCH(QString, stare);
        QFETCH(QString, mesaj);
        open();
        qint32 key = factura == QLatin1String("f2") ? m_f2 : m_f1;
        if (stare.contains(QLatin1String("stornata"))) {
            // The storno is made before the month is closed, because a closed month refuses a
            // storno.
            const qint32 storno = stornoOfF1();
            QVERIFY(storno != 0);
            if (factura == QLatin1String("storno"))
                key = storno;
        }
        if (stare.contains(QLatin1String("inchisa"))) {
            // Closes March 2026; gInchideri is reloaded from the table, so the window sees the
            // closure.
            db.execute(QStringLiteral("INSERT INTO KO_INCHIDERI (An, ID_Luna) VALUES (2026, 3)"));
            gInchideri = db.query(QStringLiteral("SELECT * FROM KO_INCHIDERI"));
        }
        // Number of invoices and of ledger lines before the click; a refusal must leave both
        // unchanged.
        const QString inainte = storedRows("SELECT count(*), (SELECT count(*) FROM KO_LINII) FROM CV_Factura_Import");
        select(key);
        msgs->clear();
        // Any question would be answered Yes, so the single message and the unchanged counts show
        // that the refusal came first.
        msgs->defaultAnswer = vbYes;
        click(qPrintable(buton));
        QCOMPARE(msgs->shown.size(), 1);
        QCOMPARE(msgs->lastPrompt(), mesaj);
        QCOMPARE(storedRows("SELECT count(*), (SELECT count(*) FROM KO_LINII) FROM CV_Factura_Import"), inainte);
    }

    // Un-posted, the invoice holds no validation date and the list shows none.
    void unpostingClearsTheValidationDate()
    {
        open();
        // Reads F-1's DataValidare from the recordset as loaded now; a later call sees a reload.
        const auto dataValidare = [this] {
            const Recordset &rs = antete()->recordset();
            return rs.valueAt(GridDriver::rowOf(antete(), QStringLiteral("ID_FacturaImport"), Value(m_f1)),
                              rs.fieldIndex(QStringLiteral("DataValidare")));
        };
        QVERIFY(!dataValidare().isNull());
        select(m_f1);
        msgs->answers = {vbYes};
        click("cmdDeValidare");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM qryFacturiValidate")), 0);
        QVERIFY(dataValidare().isNull());
        QVERIFY(db.scalar(QStringLiteral("SELECT DataValidare FROM CV_Factura_Import WHERE ID_FacturaImport = ?"), {Value(m_f1)}).isNull());
    }

    // A posted storno is deleted, with its ledger rows, only after one question asked before
    // anything is written; No deletes nothing. An un-posted storno goes without a question.
    void deletingAPostedStornoAsksFirst()
    {
        // Records each message and whether the connection was inside a transaction at that moment.
        struct Answering final : MessagePresenter {
            Connection db;
            int answer = vbNo;
            QList<MessageRequest> shown;
            QList<bool> inTransaction;
            int present(const MessageRequest &r) override
            {
                shown << r;
                inTransaction << db.inTransaction();
                return answer;
            }
        };
        open();
        const qint32 storno = stornoOfF1();
        QVERIFY(storno != 0);
        const int ledger = count(QStringLiteral("SELECT COUNT(*) FROM KO_LINII"));
        select(storno);
        Answering answering;
        answering.db = db;
        Messages::setPresenter(&answering);
        // The guard restores the recording presenter on any exit, including a failed check.
        const auto restore = qScopeGuard([this] { Messages::setPresenter(msgs.get()); });
        click("cmdSterge");
        QCOMPARE(answering.shown.size(), 1);
        QCOMPARE(answering.shown[0].prompt, QStringLiteral("Sigur doriti sa stergeti factura storno?"));
        // Masking with 7 keeps the button-set bits, which must equal Yes/No.
        QCOMPARE(answering.shown[0].buttons & 7, int(vbYesNo));
        // The one question was asked before any transaction began.
        QCOMPARE(answering.inTransaction, QList<bool>{false});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CV_Factura_Import WHERE IsStorno = 1")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KO_LINII")), ledger);

        answering.answer = vbYes;
        click("cmdSterge");
        QCOMPARE(answering.shown.size(), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CV_Factura_Import WHERE IsStorno = 1")), 0);
        // Fewer ledger lines: the storno's postings are gone, and F-1 stays posted.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM KO_LINII")) < ledger);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM qryFacturiValidate WHERE ID_FacturaImport = ") + QString::number(m_f1)), 1);

        // Un-posted first, the storno goes at once.
        Messages::setPresenter(msgs.get());
        // A second storno of F-1 is possible once the first is deleted.
        const qint32 again = stornoOfF1();
        QVERIFY(again != 0);
        select(again);
        msgs->answers = {vbYes};
        // Un-posting the storno first lets it be deleted without a question.
        click("cmdDeValidare");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM qryFacturiValidate WHERE ID_FacturaImport = ") + QString::number(again)), 0);
        select(again);
        msgs->clear();
        click("cmdSterge");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CV_Factura_Import WHERE IsStorno = 1")), 0);
    }

    // "Stergere" takes the storno as its row in the list shows it: saved at another workstation
    // since the list was read, it stays, and the list is read again; deleted from that list, it goes.
    void deleteTakesOnlyTheStornoListed()
    {
        open();
        const qint32 storno = stornoOfF1();
        QVERIFY(storno != 0);
        select(storno);
        QVERIFY(child<QPushButton>("cmdSterge")->isVisible());
        // Changing the stored row makes it differ from the row the list shows.
        db.execute(QStringLiteral("UPDATE CV_Factura_Import SET Observatii = 'Statia B' WHERE ID_FacturaImport = ?"), {Value(storno)});
        msgs->clear();
        msgs->answers = {vbYes};
        click("cmdSterge");
        // The delete is refused with a message, and the storno stays.
        QVERIFY2(msgs->lastPrompt().contains(QStringLiteral("modificata sau stearsa la alta statie de lucru")),
                 qPrintable(msgs->lastPrompt()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CV_Factura_Import WHERE IsStorno = 1")), 1);

        // The list was read again after the refusal, so selecting the row anew lets the delete
        // through.
        select(storno);
        msgs->clear();
        msgs->answers = {vbYes};
        click("cmdSterge");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CV_Factura_Import WHERE IsStorno = 1")), 0);
    }

    // A clerk's habits cannot delete a posted storno: Enter on the question answers "Nu", and
    // choosing the storno moves no button of the bar (so "Stergere" never lands under the mouse
    // where another button stood).
    void habitsDeleteNoStorno()
    {
        open();
        const qint32 storno = stornoOfF1();
        QVERIFY(storno != 0);
        // Each visible button of the bottom bar with its x position in window coordinates.
        const auto places = [this] {
            QStringList at;
            for (QPushButton *b : child<QWidget>("pctBottom")->findChildren<QPushButton *>())
                if (b->isVisible())
                    at << b->objectName() + QLatin1Char('@') + QString::number(b->mapTo(form.get(), QPoint()).x());
            return at;
        };
        select(m_f1);
        const QStringList plain = places();
        select(storno);
        QVERIFY(child<QPushButton>("cmdSterge")->isVisible());
        QStringList shown = places();
        // Apart from cmdSterge itself, every button must stay where it stood for an ordinary
        // invoice.
        shown.removeIf([](const QString &p) { return p.startsWith(QLatin1String("cmdSterge@")); });
        QCOMPARE(shown, plain);

        // Real message boxes, so Return reaches the default button.
        WidgetMessagePresenter boxes;
        Messages::setPresenter(&boxes);
        const auto restore = qScopeGuard([this] { Messages::setPresenter(msgs.get()); });
        QString asked;
        // The zero-delay timer fires inside the modal loop opened by the click: it reads the
        // question and presses Return.
        QTimer::singleShot(0, this, [&asked] {
            QWidget *box = QApplication::activeModalWidget();
            QVERIFY(box);
            asked = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        click("cmdSterge");
        QCOMPARE(asked, QStringLiteral("Sigur doriti sa stergeti factura storno?"));
        // Return chose No, so the storno remains.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CV_Factura_Import WHERE IsStorno = 1")), 1);
    }

    void listPrintReadsWell()
    {
        open();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
        // Nothing is selected, so the whole list prints.
        const QString text = listare(pdf);
        QVERIFY(!text.isEmpty());
        // The spaced heading comes back from the PDF with or without its spaces.
        QVERIFY2(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("RAPORT")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Pagina: 1 din 1")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("F-1")) && text.contains(QStringLiteral("F-2")));
        // The name of a number format must not leak into the printed cells.
        QVERIFY(!text.contains(QStringLiteral("General Number")));
        QVERIFY(text.contains(antete()->column(QStringLiteral("Total")).footerText()));
        // The columns print in their order on screen.
        const QString heading = text.section(QLatin1Char('\n'), 0, -1, QString::SectionSkipEmpty)
                                    .split(QLatin1Char('\n'))
                                    .filter(QStringLiteral("Validata"))
                                    .value(0);
        const QStringList order{QStringLiteral("Validata"), QStringLiteral("Data"), QStringLiteral("Nr"),
                                QStringLiteral("Client"), QStringLiteral("Total"), QStringLiteral("Deviza")};
        // Each column name must appear after the one before it.
        for (int i = 1; i < order.size(); ++i)
            QVERIFY2(heading.indexOf(order[i - 1]) < heading.indexOf(order[i]), qPrintable(heading));

        // One invoice selected prints that invoice under its own total, not the list's.
        select(m_f1);
        // Row 1 is F-1, since F-2 is listed first.
        const QString unu = GridDriver::shownTexts(antete(), QStringLiteral("Total")).value(1);
        QVERIFY(!unu.isEmpty() && unu != antete()->column(QStringLiteral("Total")).footerText());
        const QString one = dir.filePath(QStringLiteral("una.pdf"));
        QVERIFY(antete()->printSelectedRowsToPdf(one));
        const QString printed = TestSupport::pdfText(one);
        QVERIFY2(printed.contains(QStringLiteral("F-1")) && !printed.contains(QStringLiteral("F-2")), qPrintable(printed));
        QVERIFY2(!printed.contains(antete()->column(QStringLiteral("Total")).footerText()), qPrintable(printed));
        // F-1's total appears twice: on its row and as the total of the printed rows.
        QCOMPARE(printed.count(unu), 2);
    }

    // "Listare" with no invoice selected prints the whole list, longer than the grid shows at
    // first, under the list's total: every invoice once, its totals adding up to the footer.
    void listingWithNothingSelectedPrintsEveryInvoice()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        // 1300 copies of F-1 make the list longer than the grid shows at first.
        FacturaFixture::copii(db, m_f1, 1300);
        open();
        const int facturi = count(QStringLiteral("SELECT COUNT(*) FROM CV_Factura_Import"));
        QCOMPARE(antete()->rowCount(), facturi);
        QVERIFY(antete()->selBookmarks().isEmpty());
        const QString footer = antete()->column(QStringLiteral("Total")).footerText();
        QTemporaryDir dir;
        const QString text = listare(dir.filePath(QStringLiteral("lista.pdf")));
        QVERIFY(!text.isEmpty());
        // nr matches an invoice number such as F-12 or C-3 standing alone; suma matches an amount
        // with a thousands dot and a decimal comma, optionally negative.
        static const QRegularExpression nr(QStringLiteral(R"((?<![\w-])([CF]-\d+)(?![\w-]))"));
        static const QRegularExpression suma(QStringLiteral(R"((?<![\d.,])(-?\d{1,3}(?:\.\d{3})*),(\d{2})(?![\d,]))"));
        QSet<QString> numere;
        int randuri = 0;
        // Summing hundredths as integers keeps 1300 additions free of floating-point drift.
        qint64 bani = 0;   // hundredths
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch n = nr.match(line);
            if (!n.hasMatch())
                continue;
            ++randuri;
            numere.insert(n.captured(1));
            QList<QRegularExpressionMatch> sume;
            for (auto it = suma.globalMatch(line); it.hasNext();)
                sume << it.next();
            // Each invoice line must carry exactly one amount, its total.
            QVERIFY2(sume.size() == 1, qPrintable(line));
            const QString lei = sume[0].captured(1);
            // For example, "-1.234,56" gives 1234 * 100 + 56 = 123456, negated below because of
            // the sign.
            const qint64 parte = QString(lei).remove(QLatin1Char('.')).remove(QLatin1Char('-')).toLongLong() * 100
                + sume[0].captured(2).toLongLong();
            bani += lei.startsWith(QLatin1Char('-')) ? -parte : parte;
        }
        // One printed line per invoice, and each number only once.
        QCOMPARE(randuri, facturi);
        QCOMPARE(numere.size(), facturi);
        // The sum from SQL over both line tables must give the same footer as the printed amounts.
        const double sql = db.scalar(QStringLiteral("SELECT MONEYSUM(v) FROM (SELECT COALESCE(Total, 0) AS v FROM "
                                                    "CV_Factura_Import_Detalii UNION ALL SELECT PretTFT + TVA FROM "
                                                    "CV_Factura_Import_Detalii_FIX)")).toDouble();
        QCOMPARE(VbMath::formatStandard(double(bani) / 100), footer);
        QCOMPARE(VbMath::formatStandard(sql), footer);
        QVERIFY2(text.count(footer) >= 1, qPrintable(footer));
    }
};

QTEST_MAIN(tst_frmSearchForFacturi)
#include "tst_frmSearchForFacturi.moc"
