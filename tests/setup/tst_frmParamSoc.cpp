/*
 * Tests the company parameters window and its five tabs: company identity, financial years,
 * accounts, journals and commission agents. init gives each test a fresh fixture database, an
 * ADMIN user and a new RecordingPresenter that records messages and answers questions; cleanup
 * drops the presenter, then every connection, then the session. Widgets are found by a naming
 * rule: "b" plus the column for boxes and date pickers, "dc" plus the column for combos. Each test
 * then reads KO_PAR and KO_INFO directly, or the session globals, to see what a save, a focus
 * change or a close actually wrote.
 */
#include "CompanyFixture.h"
#include "FacturaFixture.h"
#include "DbGrid.h"
#include "Module1Widgets.h"
#include "NullableDateEdit.h"
#include "RecordingPresenter.h"
#include "SessionDatabase.h"
#include "frmParamSoc.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

class tst_frmParamSoc : public QObject {
    Q_OBJECT

private:
    // The order follows the tab indices that showTab passes to setCurrentIndex.
    enum Tab { Societate, Exercitiu, Conturi, Jurnale, Comisionari };

    CompanyFixture fixture;
    Connection db;
    // A pointer, so that cleanup can destroy it before the connections close.
    std::unique_ptr<RecordingPresenter> presenter;

    // Waits until the window is active, because the checks made on leaving a box depend on real
    // focus changes. A window that never activates only draws a warning.
    std::unique_ptr<frmParamSoc> open()
    {
        auto w = std::make_unique<frmParamSoc>();
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("the window did not become active");
        return w;
    }
    template <typename T> static T *child(QWidget *w, const QString &name) { return TestSupport::child<T>(w, name); }
    static QLineEdit *box(QWidget *w, const QString &column) { return child<QLineEdit>(w, "b" + column); }
    static NullableDateEdit *picker(QWidget *w, const QString &column) { return child<NullableDateEdit>(w, "b" + column); }
    static QComboBox *combo(QWidget *w, const QString &column) { return child<QComboBox>(w, "dc" + column); }
    static QTabWidget *tabs(QWidget *w) { return child<QTabWidget>(w, "tabParametri"); }

    // Shows the tab and puts the focus on its bar, where leaving runs no check.
    static void showTab(QWidget *w, int tab)
    {
        tabs(w)->setCurrentIndex(tab);
        tabs(w)->tabBar()->setFocus();
    }
    static void save(QWidget *w) { QTest::mouseClick(child<QPushButton>(w, "cmdSalvare"), Qt::LeftButton); }
    // Picks the row of the code from the combo's drop-down list with the mouse, as the user does.
    static void pick(QComboBox *c, const QString &code)
    {
        int target = -1;
        for (int i = 0; i < c->count() && target < 0; ++i)
            if (c->itemData(i).value<Value>().toString() == code)
                target = i;
        QVERIFY2(target >= 0, qPrintable(code));
        c->showPopup();
        QAbstractItemView *view = c->view();
        view->setCurrentIndex(view->model()->index(target, c->modelColumn(), view->rootIndex()));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(!view->isVisible());
    }
    // Returns a single value from KO_PAR; par and info read one column each of the table's row.
    QVariant par(const QString &column) { return db.scalar("SELECT " + column + " FROM KO_PAR").toVariant(); }
    QVariant info(const QString &column) { return db.scalar("SELECT " + column + " FROM KO_INFO").toVariant(); }
    // The button flags, masked with 0x70, must equal vbCritical.
    static bool critical(const MessageRequest &m) { return (m.buttons & 0x70) == vbCritical; }

private slots:
    void initTestCase() { fixture.prepare(); }
    void init()
    {
        db = fixture.fresh();
        gUserName = "ADMIN";
        gTipUtilizator = 0;
        presenter = std::make_unique<RecordingPresenter>();
    }
    // The presenter goes first; this handle is dropped before closeAll so that no connection
    // outlives the database, and the session is reset last.
    void cleanup()
    {
        presenter.reset();
        db = Connection();
        Connection::closeAll();
        Session::reset();
    }

    // The accounts of the fixed articles and the name of the assistance line an older program left
    // empty are the structure upgrade's to fill: the window shows them as stored and writes nothing.
    void showsWhatAnOlderProgramLeftWithoutWriting()
    {
        // Keeps only fixed article 3's account row.
        db.execute("DELETE FROM CV_ArticoleFixeConturi WHERE ID_ArticolFix <> 3");
        db.execute("UPDATE KO_PAR SET DenAsistenta = NULL");
        auto w = open();
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CV_ArticoleFixeConturi").toInt(), 1);
        QCOMPARE(child<DbGrid>(w.get(), "grdConturi")->rowCount(), 1);
        QVERIFY(box(w.get(), "DenAsistenta")->text().isEmpty());
        QVERIFY(par("DenAsistenta").isNull());
        QVERIFY(presenter->shown.isEmpty());
    }

    // Year N+1 follows an end of year N that was changed: from the next day, 365 days long. A visit
    // to the box, or one whose date comes back to what it was, keeps the N+1 dates as they were
    // typed (here a longer year N+1).
    void leavingTheEndOfYearNSetsYearNPlus1_data()
    {
        QTest::addColumn<QList<QDate>>("typed");   // into "N end" while it has the focus, in turn
        QTest::addColumn<QDate>("in1");
        QTest::addColumn<QDate>("sn1");
        QTest::newRow("changed") << QList<QDate>{QDate(2007, 12, 31)} << QDate(2008, 1, 1) << QDate(2008, 12, 30);
        QTest::newRow("visited") << QList<QDate>{} << QDate(2007, 12, 1) << QDate(2009, 3, 31);
        QTest::newRow("changed and put back") << QList<QDate>{QDate(2007, 12, 31), QDate(2007, 11, 30)} << QDate(2007, 12, 1)
                                              << QDate(2009, 3, 31);
    }
    void leavingTheEndOfYearNSetsYearNPlus1()
    {
        QFETCH(QList<QDate>, typed);
        QFETCH(QDate, in1);
        QFETCH(QDate, sn1);
        // The stored N+1 lasts longer than a year, so any recomputation would show in the expected
        // dates.
        db.execute("UPDATE KO_PAR SET DataIN = '2007-01-01', DataSN = '2007-11-30', DATAIN1 = '2007-12-01', "
                   "DATASN1 = '2009-03-31', DataIC = '2007-01-01', DataSC = '2007-12-31'");
        auto w = open();
        showTab(w.get(), Exercitiu);
        QCOMPARE(picker(w.get(), "DATASN")->dateEdit()->displayFormat(), QString("dd/MM/yyyy"));
        picker(w.get(), "DATASN")->setFocus();
        for (const QDate &d : typed)
            picker(w.get(), "DATASN")->setDate(d);
        // Moving the focus away from the N end picker is the leaving that runs the check and
        // recomputes N+1.
        picker(w.get(), "DATAIN")->setFocus();
        QCOMPARE(picker(w.get(), "DATAIN1")->date(), in1);
        QCOMPARE(picker(w.get(), "DATASN1")->date(), sn1);
        QVERIFY(presenter->shown.isEmpty());
        // The save must pass with no message and store exactly the dates the pickers show.
        save(w.get());
        QVERIFY2(presenter->shown.isEmpty(), qPrintable(presenter->lastPrompt()));
        QCOMPARE(par("DATAIN1").toDate(), in1);
        QCOMPARE(par("DATASN1").toDate(), sn1);
    }

    // Each row changes one picker against the stored dates set in the test below. An empty message
    // means the value is accepted; equal N start and N end are accepted, and so is a period end
    // equal to the N+1 end.
    void leavingAPickerChecksItsRow_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QDate>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("N start after N end") << "DATAIN" << QDate(2008, 1, 5)
            << "Data de inceput a exercitiului trebuie sa fie mai mica decat data de sfarsit!";
        QTest::newRow("N end before N start") << "DATASN" << QDate(2006, 12, 1)
            << "Data de sfarsit a exercitiului trebuie sa fie mai mare decat data de inceput!";
        QTest::newRow("N+1 start before N end") << "DATAIN1" << QDate(2007, 12, 30)
            << "Data de inceput a exercitiului N+1 trebuie sa fie mai mare decat data de sfarsit a exercitiului N!";
        QTest::newRow("N+1 end before N+1 start") << "DATASN1" << QDate(2007, 12, 31)
            << "Data de sfarsit a exercitiului trebuie sa fie mai mare decat data de inceput!";
        QTest::newRow("period start after its end") << "DATAIC" << QDate(2009, 1, 1)
            << "Data de inceput trebuie sa fie mai mica decat data de sfarsit!";
        QTest::newRow("period start before N") << "DATAIC" << QDate(2006, 1, 1)
            << "Perioada de culegere trebuie sa fie cuprinsa in exercitiul N,N+1!";
        QTest::newRow("period end after N+1") << "DATASC" << QDate(2008, 12, 31)
            << "Perioada de culegere trebuie sa fie cuprinsa in exercitiul N ,N+1!";
        QTest::newRow("period end before its start") << "DATASC" << QDate(2006, 12, 31)
            << "Data de sfarsit trebuie sa fie mai mare decat data de inceput!";
        QTest::newRow("whole span accepted") << "DATASC" << QDate(2008, 12, 30) << "";
        QTest::newRow("equal dates accepted") << "DATAIN" << QDate(2007, 12, 31) << "";
    }
    // Focusing cmdIesire is the leaving that runs the check. On refusal, one critical "Validare"
    // message is shown and the focus goes back inside the picker; isAncestorOf is needed because
    // the focus lands on the picker's inner editor.
    void leavingAPickerChecksItsRow()
    {
        QFETCH(QString, column);
        QFETCH(QDate, value);
        QFETCH(QString, message);
        db.execute("UPDATE KO_PAR SET DataIN = '2007-01-01', DataSN = '2007-12-31', DATAIN1 = '2008-01-01', "
                   "DATASN1 = '2008-12-30', DataIC = '2007-01-01', DataSC = '2008-06-30'");
        auto w = open();
        showTab(w.get(), Exercitiu);
        NullableDateEdit *p = picker(w.get(), column);
        p->setFocus();
        p->setDate(value);
        child<QPushButton>(w.get(), "cmdIesire")->setFocus();
        if (message.isEmpty()) {
            QVERIFY(presenter->shown.isEmpty());
            QCOMPARE(QApplication::focusWidget(), child<QPushButton>(w.get(), "cmdIesire"));
            return;
        }
        QCOMPARE(presenter->shown.size(), 1);
        QCOMPARE(presenter->lastPrompt(), message);
        QCOMPARE(presenter->shown.last().title, QString("Validare"));
        QVERIFY(critical(presenter->shown.last()));
        QVERIFY(p->isAncestorOf(QApplication::focusWidget()));
    }

    // The checks run in a fixed order, and only the first failure is reported. In row 1, several
    // checks fail and only the first message appears. The messages differ in small ways, such as
    // the spacing in "N,N+1", so the exact comparison pins which check fired.
    void savingTheYearsChecksInOrder_data()
    {
        QTest::addColumn<QList<QDate>>("dates");   // N start, N end, N+1 start, N+1 end, period start, period end
        QTest::addColumn<QString>("message");
        const QDate in(2007, 1, 1), sn(2007, 12, 31), in1(2008, 1, 1), sn1(2008, 12, 30);
        const QString tail = " ! Salvarea nu se poate efectua !";
        QTest::newRow("all pass") << QList<QDate>{in, sn, in1, sn1, in, sn1} << "";
        QTest::newRow("1 N start after N end") << QList<QDate>{QDate(2008, 1, 1), sn, QDate(2007, 12, 1), QDate(2007, 1, 1), in, sn1}
            << "Data de inceput a exercitiului trebuie sa fie mai mica decat data de sfarsit" + tail;
        QTest::newRow("2 N+1 starts the day N ends") << QList<QDate>{in, sn, sn, sn1, in, sn1}
            << "Data de inceput a exercitiului N+1 trebuie sa fie mai mare decat data de sfarsit a exercitiului N" + tail;
        QTest::newRow("3 N+1 start after its end") << QList<QDate>{in, sn, in1, sn, QDate(2009, 1, 1), in}
            << "Data de inceput a exercitiului N+1 trebuie sa fie mai mica decat data de sfarsit" + tail;
        QTest::newRow("4 period start after its end") << QList<QDate>{in, sn, in1, sn1, QDate(2008, 2, 1), QDate(2006, 1, 1)}
            << "Data de inceput a perioadei de culegere trebuie sa fie mai mica decat data de sfarsit" + tail;
        QTest::newRow("5 period before N") << QList<QDate>{in, sn, in1, sn1, QDate(2006, 12, 31), sn1}
            << "Perioada de culegere trebuie sa fie cuprinsa in exercitiul N,N+1" + tail;
        QTest::newRow("6 period start after N+1") << QList<QDate>{in, sn, in1, sn1, QDate(2008, 12, 31), QDate(2009, 1, 5)}
            << "Perioada de culegere trebuie sa fie cuprinsa in exercitiul N,N+1" + tail;
        // The period ends one day after a 365-day N+1 ends.
        QTest::newRow("7 period ends on 31/12 after an N+1 of 365 days") << QList<QDate>{in, sn, in1, sn1, in, QDate(2008, 12, 31)}
            << "Perioada de culegere trebuie sa fie cuprinsa in exercitiul N, N+1" + tail;
        QTest::newRow("8 N+1 starts two days after N") << QList<QDate>{in, sn, QDate(2008, 1, 2), sn1, in, sn1}
            << "Data de inceput a exercitiului N+1 trebuie sa fie ziua urmatoare datei de sfarsit a exercitiului N" + tail;
    }
    // setDate without focus changes runs no leaving check, so the save alone decides. A refusal
    // writes no date: every date column of KO_PAR stays NULL, and the pickers keep what was typed.
    void savingTheYearsChecksInOrder()
    {
        QFETCH(QList<QDate>, dates);
        QFETCH(QString, message);
        const QStringList columns{"DATAIN", "DATASN", "DATAIN1", "DATASN1", "DATAIC", "DATASC"};
        auto w = open();
        showTab(w.get(), Exercitiu);
        for (int i = 0; i < columns.size(); ++i)
            picker(w.get(), columns.at(i))->setDate(dates.at(i));
        save(w.get());
        if (message.isEmpty()) {
            QVERIFY(presenter->shown.isEmpty());
            for (int i = 0; i < columns.size(); ++i)
                QCOMPARE(db.scalar("SELECT date(" + columns.at(i) + ") FROM KO_PAR").toString(), dates.at(i).toString(Qt::ISODate));
            return;
        }
        QCOMPARE(presenter->shown.size(), 1);
        QCOMPARE(presenter->lastPrompt(), message);
        QCOMPARE(presenter->shown.last().title, QString("Validare"));
        QVERIFY(critical(presenter->shown.last()));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM KO_PAR WHERE COALESCE(DataIN, DataSN, DATAIN1, DATASN1, DataIC, DataSC) IS NOT NULL").toInt(), 0);
        QCOMPARE(picker(w.get(), "DATAIN1")->date(), dates.at(2));
    }

    // ranges holds the invoice series and limits followed by the delivery notes' series and
    // limits. Each message is "prompt|title|1 if critical". written says whether the save went on
    // to store DenComision. The rows show that invoices are checked before notes, that a refused
    // invoice range stops everything, that a refused note range or a half-filled invoice range
    // lets the save go on, and that a hidden frame is not checked at all.
    void numberRangesGuardTheSettingsSave_data()
    {
        QTest::addColumn<bool>("frameShown");
        QTest::addColumn<QStringList>("ranges");   // SERIEFC, FCSTART, FCEND, SERIEAE, AESTART, AEEND
        QTest::addColumn<QStringList>("messages"); // prompt|title|critical
        QTest::addColumn<bool>("written");
        const QString fc = "Facturi Client--Atentie !", ae = "Avize de Expeditie--Atentie !";
        QTest::newRow("all empty") << true << QStringList{"", "", "", "", "", ""} << QStringList{} << true;
        QTest::newRow("valid ranges") << true << QStringList{" F ", "9", "10", "AE", "1", "500"} << QStringList{} << true;
        QTest::newRow("digit in series") << true << QStringList{"F1", "1", "100", "", "", ""}
            << QStringList{"Introduceti numai litere pentru Serie !|" + fc + "|1"} << false;
        QTest::newRow("letter in a limit") << true << QStringList{"F", "1A", "100", "", "", ""}
            << QStringList{"Introduceti numai cifre pentru plaja de numere !|" + fc + "|1"} << false;
        // "100" against "20" is refused; compared as text, "100" would sort first and pass.
        QTest::newRow("limits compared as numbers") << true << QStringList{"F", "100", "20", "", "", ""}
            << QStringList{"Introduceti limite in ordine crescatoare pentru plaja de numere !|" + fc + "|1"} << false;
        QTest::newRow("equal limits, after the empty invoices wrote") << true << QStringList{"", "", "", "A", "7", "7"}
            << QStringList{"Introduceti limite in ordine crescatoare pentru plaja de numere !|" + ae + "|1"} << true;
        QTest::newRow("notes refused") << true << QStringList{"F", "1", "9", "A1", "1", "5"}
            << QStringList{"Introduceti numai litere pentru Serie !|" + ae + "|1"} << true;
        QTest::newRow("invoices refused, notes never checked") << true << QStringList{"F", "x", "9", "A1", "1", "5"}
            << QStringList{"Introduceti numai cifre pentru plaja de numere !|" + fc + "|1"} << false;
        QTest::newRow("partial invoices, empty notes") << true << QStringList{"F", "", "", "", "", ""}
            << QStringList{"Verificati plaja de numere si seria introduse!|" + fc + "|0"} << true;
        QTest::newRow("both partial") << true << QStringList{"F", "", "", "", "", "9"}
            << QStringList{"Verificati plaja de numere si seria introduse!|" + fc + "|0",
                           "Verificati plaja de numere si seria introduse!|" + ae + "|0"} << false;
        QTest::newRow("hidden frame does not block") << false << QStringList{"F1", "1", "100", "A", "100", "20"}
            << QStringList{} << true;
    }
    void numberRangesGuardTheSettingsSave()
    {
        QFETCH(bool, frameShown);
        QFETCH(QStringList, ranges);
        QFETCH(QStringList, messages);
        QFETCH(bool, written);
        // The parameters are bound in the order of the six placeholders.
        db.execute("UPDATE KO_PAR SET SERIEFC = ?, FCSTART = ?, FCEND = ?, SERIEAE = ?, AESTART = ?, AEEND = ?",
                   {ranges[0], ranges[1], ranges[2], ranges[3], ranges[4], ranges[5]});
        auto w = open();
        child<QGroupBox>(w.get(), "fraPlaja")->setVisible(frameShown);
        // DenComision serves as the witness: when the save gets through, it holds "Comision
        // vamal"; otherwise the fixture's "Comision" remains.
        box(w.get(), "DenComision")->setText("Comision vamal");
        showTab(w.get(), Conturi);
        save(w.get());
        QCOMPARE(presenter->shown.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            const QStringList m = messages.at(i).split('|');
            QCOMPARE(presenter->shown.at(i).prompt, m.at(0));
            QCOMPARE(presenter->shown.at(i).title, m.at(1));
            // Non-critical rows expect 0 in the masked bits, which only the partial-range warnings
            // give.
            QCOMPARE(presenter->shown.at(i).buttons & 0x70, m.at(2) == "1" ? int(vbCritical) : 0);
        }
        QCOMPARE(par("DenComision").toString(), written ? QString("Comision vamal") : QString("Comision"));
    }

    // Saving with the Conturi tab shown stores Deviza but neither JURFACCLI, which stays at the
    // fixture's JV, nor the company name. Saving with Jurnale shown then stores the journal, and
    // the name is still untouched.
    void eachTabSavesOnlyItsOwnColumns()
    {
        auto w = open();
        pick(combo(w.get(), "Deviza"), "USD");
        pick(combo(w.get(), "JURFACCLI"), "JD");
        box(w.get(), "DENUMIRE")->setText("Alta firma");
        showTab(w.get(), Conturi);
        save(w.get());
        QVERIFY(presenter->shown.isEmpty());
        QCOMPARE(par("Deviza").toString(), QString("USD"));
        QCOMPARE(par("JURFACCLI").toString(), QString("JV"));
        QCOMPARE(info("DENUMIRE").toString(), QString("SOCIETATE"));
        showTab(w.get(), Jurnale);
        save(w.get());
        QCOMPARE(par("JURFACCLI").toString(), QString("JD"));
        QCOMPARE(info("DENUMIRE").toString(), QString("SOCIETATE"));
    }

    void accountPicks()
    {
        // A two-character account for the refusal below.
        db.execute("INSERT INTO KO_PC (CONT, TITLU) VALUES ('51', 'CONT SCURT')");
        auto w = open();
        QComboBox *clienti = combo(w.get(), "CONTCLIENTI");
        QCOMPARE(clienti->currentText(), QString("4111-CLIENTI"));
        pick(clienti, "5121");
        QCOMPARE(clienti->currentText(), QString("5121-CONTURI LA BANCI IN LEI"));
        QComboBox *furnizori = combo(w.get(), "CONTFURNIZORI");
        // Picking an account shorter than three characters shows one critical message, and the
        // combo goes back to its previous account.
        pick(furnizori, "51");
        QCOMPARE(presenter->shown.size(), 1);
        QCOMPARE(presenter->lastPrompt(), QString("Va rugam selectati un cont corespunzator (minim 3 caractere) !"));
        QCOMPARE(presenter->shown.last().title, Messages::productName());
        QVERIFY(critical(presenter->shown.last()));
        QCOMPARE(furnizori->currentText(), QString("401-FURNIZORI"));
        QComboBox *tva = combo(w.get(), "TVAVanzare");
        // Typing into the combo's text without picking a row changes nothing stored; TVAVanzare
        // stays 4427 after the save.
        tva->lineEdit()->selectAll();
        QTest::keyClicks(tva->lineEdit(), "4426");
        showTab(w.get(), Conturi);
        save(w.get());
        QCOMPARE(par("CONTCLIENTI").toString(), QString("5121"));
        // The save writes the picked client account to both CONTCLIENTI and Client.
        QCOMPARE(par("Client").toString(), QString("5121"));
        QCOMPARE(par("CONTFURNIZORI").toString(), QString("401"));
        QCOMPARE(par("TVAVanzare").toString(), QString("4427"));
        w->close();
        // Closing the window moves the saved client account into the session.
        QCOMPARE(gContClient, QString("5121"));
    }

    void stornoStyle()
    {
        auto w = open();
        QVERIFY(child<QRadioButton>(w.get(), "optRosu")->isChecked());
        showTab(w.get(), Conturi);
        auto *negru = child<QRadioButton>(w.get(), "optNegru");
        // The click lands six pixels from the radio button's left edge, halfway down, and checks
        // it.
        QTest::mouseClick(negru, Qt::LeftButton, {}, QPoint(6, negru->height() / 2));
        QVERIFY(negru->isChecked());
        save(w.get());
        QCOMPARE(par("StornareNegru").toInt(), 1);
        w->close();
        QVERIFY(gStornareNegru);
    }

    // Whatever a tab saves is the session's at "Salvare", the window left open: the postings and
    // the documents read the session's parameters.
    void everySaveIsTheSessionsAtOnce_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("session");
        QTest::newRow("storno style") << int(Conturi) << "optNegru" << "StornareNegru=1";
        QTest::newRow("client account") << int(Conturi) << "CONTCLIENTI" << "ContClient=5121";
        QTest::newRow("VAT account") << int(Conturi) << "TVAVanzare" << "TVAVanzare=4426";
        QTest::newRow("currency") << int(Comisionari) << "Deviza" << "Deviza=EUR";
        QTest::newRow("handling name") << int(Comisionari) << "DenManipulare" << "DenManipulare=Manipulare marfa";
        QTest::newRow("data-entry period") << int(Exercitiu) << "DATASC" << "DataSC=2007-11-30";
    }
    // Every session global is cleared first, so each expected value can only come from the save,
    // made while the window stays open. The stored years cover the period end that the DATASC row
    // types.
    void everySaveIsTheSessionsAtOnce()
    {
        QFETCH(int, tab);
        QFETCH(QString, change);
        QFETCH(QString, session);
        db.execute("INSERT OR IGNORE INTO KO_PC (CONT, TITLU) VALUES ('4426', 'TVA DEDUCTIBILA')");
        db.execute("UPDATE KO_PAR SET DataIN = '2007-01-01', DataSN = '2007-12-31', DATAIN1 = '2008-01-01', "
                   "DATASN1 = '2008-12-31', DataIC = '2007-01-01', DataSC = '2007-12-31', StornareNegru = 0");
        gStornareNegru = false;
        gDeviza = gDenManipulare = gContClient = gTVAVanzare = QString();
        gDataSC = QDateTime();
        // Reads back the global named before '='; any name not listed falls through to the
        // data-entry period end, as an ISO date.
        const auto sessionValue = [&]() -> QString {
            const QString name = session.section('=', 0, 0);
            if (name == "StornareNegru")
                return name + "=" + QString::number(int(gStornareNegru));
            if (name == "ContClient")
                return name + "=" + gContClient;
            if (name == "TVAVanzare")
                return name + "=" + gTVAVanzare;
            if (name == "Deviza")
                return name + "=" + gDeviza;
            if (name == "DenManipulare")
                return name + "=" + gDenManipulare;
            return name + "=" + gDataSC.date().toString(Qt::ISODate);
        };
        auto w = open();
        showTab(w.get(), tab);
        const QString value = session.section('=', 1);
        // The storno style is a radio click; the period end needs focus in and out of its picker;
        // an existing "dc" combo is picked by code; anything else is a "b" text box.
        if (change == "optNegru") {
            auto *negru = child<QRadioButton>(w.get(), "optNegru");
            QTest::mouseClick(negru, Qt::LeftButton, {}, QPoint(6, negru->height() / 2));
        } else if (change == "DATASC") {
            picker(w.get(), "DATASC")->setFocus();
            picker(w.get(), "DATASC")->setDate(QDate::fromString(value, Qt::ISODate));
            tabs(w.get())->tabBar()->setFocus();
        } else if (auto *c = w->findChild<QComboBox *>("dc" + change)) {
            pick(c, value);
        } else {
            box(w.get(), change)->setText(value);
        }
        save(w.get());
        QVERIFY2(presenter->shown.isEmpty(), qPrintable(presenter->lastPrompt()));
        QVERIFY(w->isVisible());
        QCOMPARE(sessionValue(), session);
    }

    // "Negru" saved, the window still open, the next storno goes out in that style: the
    // invoice's own sides, every amount negative.
    void stornoStyleSavedIsTheStornosAtOnce()
    {
        FacturaFixture::societate(db);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, "F1"));
        db.execute("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, PretTFT, TVA, "
                   "Modificabil, Total) VALUES (?, 'A1', 'Expertiza', 1, 100, 100, 19, 1, 119)",
                   {Value(f.Pk())});
        QVERIFY(f.AddNoteContabile());
        auto w = open();
        showTab(w.get(), Conturi);
        auto *negru = child<QRadioButton>(w.get(), "optNegru");
        QTest::mouseClick(negru, Qt::LeftButton, {}, QPoint(6, negru->height() / 2));
        save(w.get());
        QVERIFY2(presenter->shown.isEmpty(), qPrintable(presenter->lastPrompt()));
        QVERIFY(w->isVisible());
        QVERIFY(f.Stornare());
        QCOMPARE(db.scalar("SELECT group_concat(printf('%g/%g', DEBIT, CREDIT), ' ') FROM (SELECT DEBIT, CREDIT FROM KO_LINII "
                           "WHERE NDI = (SELECT MAX(NDI) FROM KO_LINII) ORDER BY NRLINIE)").toString(),
                 QString("-119/0 0/-19 0/-100"));
    }

    // KO_PAR is rebuilt from its own CREATE statement with the NOT NULL dropped from the storno
    // style, and its rows are copied back.
    void opensOverNullStornoAndUnknownCodes()
    {
        // An older database: no NOT NULL on the storno style.
        const QString create = db.scalar("SELECT sql FROM sqlite_master WHERE name = 'KO_PAR'").toString();
        db.execute("ALTER TABLE KO_PAR RENAME TO KO_PAR_OLD");
        db.execute(QString(create).replace("StornareNegru SMALLINT NOT NULL DEFAULT 0", "StornareNegru SMALLINT"));
        db.execute("INSERT INTO KO_PAR SELECT * FROM KO_PAR_OLD");
        db.execute("DROP TABLE KO_PAR_OLD");
        // StornareNegru is NULL, while 999 and ZZ are codes with no matching combo row; JB exists.
        db.execute("UPDATE KO_PAR SET StornareNegru = NULL, CONTFURNIZORI = '999', JURFACSTORNO = 'ZZ', JURFACCLI = 'JB'");
        auto w = open();
        QVERIFY(presenter->shown.isEmpty());
        QVERIFY(child<QRadioButton>(w.get(), "optRosu")->isChecked());
        QVERIFY(!child<QRadioButton>(w.get(), "optNegru")->isChecked());
        // An unknown code shows as an empty combo and is kept as stored when saved.
        QCOMPARE(combo(w.get(), "CONTFURNIZORI")->currentText(), QString());
        QCOMPARE(combo(w.get(), "JURFACSTORNO")->currentText(), QString());
        QCOMPARE(combo(w.get(), "JURFACCLI")->currentText(), QString("JB-REGISTRU DE BANCA"));
        QCOMPARE(combo(w.get(), "CONTCLIENTI")->currentText(), QString("4111-CLIENTI"));
        QCOMPARE(child<DbGrid>(w.get(), "grdConturi")->rowCount(), 7);
        showTab(w.get(), Conturi);
        save(w.get());
        QVERIFY(presenter->shown.isEmpty());
        // A NULL storno style shows as red, and saving writes nothing over the NULL.
        QVERIFY(par("StornareNegru").isNull());
        QCOMPARE(par("CONTFURNIZORI").toString(), QString("999"));
    }

    // An empty company name refuses the whole save. One critical message is shown, the focus goes
    // to the name box, and the registration number and empty stock method stay unwritten.
    void emptyNameWritesNothing()
    {
        db.execute("UPDATE KO_INFO SET TCOST = ''");
        auto w = open();
        showTab(w.get(), Societate);
        box(w.get(), "DENUMIRE")->clear();
        box(w.get(), "NREGCOM")->setText("J40/1/2007");
        save(w.get());
        QCOMPARE(presenter->shown.size(), 1);
        QCOMPARE(presenter->lastPrompt(),
                 QString("Salvarea nu se poate efectua. Introduceti o denumire pentru societatea curenta !"));
        QCOMPARE(presenter->shown.last().title, QString("Configurare societate"));
        QVERIFY(critical(presenter->shown.last()));
        QCOMPARE(QApplication::focusWidget(), box(w.get(), "DENUMIRE"));
        QCOMPARE(info("DENUMIRE").toString(), QString("SOCIETATE"));
        QVERIFY(info("NREGCOM").isNull());
        QCOMPARE(info("TCOST").toString(), QString(""));

        // A name the old text-built statement choked on: the stock method still lands on the row.
        QTest::keyClicks(box(w.get(), "DENUMIRE"), "Transport D'Artagnan SRL");
        save(w.get());
        QCOMPARE(presenter->shown.size(), 1);
        QCOMPARE(info("DENUMIRE").toString(), QString("Transport D'Artagnan SRL"));
        QCOMPARE(info("NREGCOM").toString(), QString("J40/1/2007"));
        // Once the save goes through, the empty stock method is stored as MP.
        QCOMPARE(info("TCOST").toString(), QString("MP"));
    }

    // FIFO and MP are kept; any other stored method is saved as MP.
    void stockMethodKeptOrMended_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("saved");
        QTest::newRow("FIFO") << "FIFO" << "FIFO";
        QTest::newRow("MP") << "MP" << "MP";
        QTest::newRow("other") << "LIFO" << "MP";
    }
    void stockMethodKeptOrMended()
    {
        QFETCH(QString, stored);
        QFETCH(QString, saved);
        db.execute("UPDATE KO_INFO SET TCOST = ?", {stored});
        auto w = open();
        save(w.get());
        QCOMPARE(info("TCOST").toString(), saved);
    }

    // Text loaded from the database is shown whole even past the box's limit. Typing at its end
    // adds nothing, and Backspace removes one character. Typed from empty, only 35 of 40
    // characters are kept. Setting the long name back with setText saves it whole.
    void longLoadedNameShownWhole()
    {
        const QString longName = "SOCIETATEA COMERCIALA DE EXPEDITII VAMALE SRL";   // 45 characters
        db.execute("UPDATE KO_INFO SET DENUMIRE = ?", {longName});
        auto w = open();
        QLineEdit *name = box(w.get(), "DENUMIRE");
        QCOMPARE(name->text(), longName);
        name->setFocus();
        name->end(false);
        QTest::keyClicks(name, "XY");
        QCOMPARE(name->text(), longName);
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(name->text(), longName.chopped(1));
        name->clear();
        QTest::keyClicks(name, QString(40, 'A'));
        QCOMPARE(name->text(), QString(35, 'A'));
        box(w.get(), "TIP")->setFocus();
        name->setText(longName);
        save(w.get());
        QCOMPARE(info("DENUMIRE").toString(), longName);
    }

    // Each row edits one box and leaves it for BANCA. An empty message means the text is accepted:
    // "1.000,50" passes as a number written in the locale, lower-case "d" passes the D/N check,
    // and an empty name is not checked on leaving.
    void identityBoxesCheckedOnLeaving_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("Fp empty") << "FP" << "" << "Va rugam introduceti o valoare numerica pentru forma de proprietate !";
        QTest::newRow("capital text") << "CAPSOC" << "mult"
            << "Va rugam introduceti o valoare numerica pentru capitalul social !";
        QTest::newRow("capital in the locale") << "CAPSOC" << "1.000,50" << "";
        QTest::newRow("CAEN with a letter") << "RAMURA" << "51a" << "Va rugam introduceti o valoare numerica pentru codul CAEN !";
        QTest::newRow("CAEN number") << "RAMURA" << "5229" << "";
        QTest::newRow("VAT payer X") << "PLATITVA" << "X" << "Va rugam completati D (de la DA) sau N (de la NU) !";
        QTest::newRow("VAT payer d") << "PLATITVA" << "d" << "";
        QTest::newRow("name unchecked") << "DENUMIRE" << "" << "";
    }
    void identityBoxesCheckedOnLeaving()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // Valid stored values, so only the edited box can be refused.
        db.execute("UPDATE KO_INFO SET CAPSOC = '200', FP = '34', RAMURA = '5229'");
        auto w = open();
        QLineEdit *edit = box(w.get(), column);
        edit->setFocus();
        edit->selectAll();
        // Delete empties the selected text; typing replaces it.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
        QLineEdit *next = box(w.get(), "BANCA");
        next->setFocus();
        if (message.isEmpty()) {
            QVERIFY(presenter->shown.isEmpty());
            QCOMPARE(QApplication::focusWidget(), next);
            return;
        }
        QCOMPARE(presenter->shown.size(), 1);
        QCOMPARE(presenter->lastPrompt(), message);
        QCOMPARE(presenter->shown.last().title, Messages::productName());
        QVERIFY(critical(presenter->shown.last()));
        // A refused box keeps the focus.
        QCOMPARE(QApplication::focusWidget(), edit);
        // A save pressed while the box is refused does nothing but ask again.
        save(w.get());
        QCOMPARE(presenter->shown.size(), 2);
        QCOMPARE(QApplication::focusWidget(), edit);
    }

    void everyCloseReloadsTheParameters_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Iesire after a save") << "save";
        QTest::newRow("Iesire without a save") << "button";
        QTest::newRow("close box") << "close";
    }
    // gDeviza starts at ROL. A save puts EUR into the session at once. A change written straight
    // to the database, as USD is here, reaches the session only when the window closes, whether
    // through cmdIesire or the close box.
    void everyCloseReloadsTheParameters()
    {
        QFETCH(QString, how);
        gDeviza = "ROL";
        auto w = open();
        if (how == "save") {
            pick(combo(w.get(), "Deviza"), "EUR");
            showTab(w.get(), Comisionari);
            save(w.get());
        } else {
            db.execute("UPDATE KO_PAR SET Deviza = 'USD'");
        }
        // A save is the session's at once; a change made elsewhere waits for the close.
        QCOMPARE(gDeviza, how == "save" ? QString("EUR") : QString("ROL"));
        if (how == "close")
            w->close();
        else
            QTest::mouseClick(child<QPushButton>(w.get(), "cmdIesire"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(gDeviza, how == "save" ? QString("EUR") : QString("USD"));
        QVERIFY(presenter->shown.isEmpty());
    }

    // The company's file restored at another workstation under the session: the window says so
    // once and closes, never left standing empty with a "Salvare" that saves nothing unsaid, nor
    // a second message for the parameters it could not read either.
    void replacedCompanyClosesAfterItsMessage()
    {
        // The file is bound to the session first, then every connection is closed so that a
        // separate raw SQLite handle can change user_version behind the session's back.
        const QString path = db.path();
        SessionDatabase::bind(path, QStringLiteral("SOCIETATE"));
        db = Connection();
        Connection::closeAll();
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "PRAGMA user_version = 4242", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);

        // Shown as its host shows it: once made, after the events pending meanwhile.
        auto w = std::make_unique<frmParamSoc>();
        // Events pending at creation are run before show, as the window's host does.
        QCoreApplication::processEvents();
        w->show();
        QVERIFY(w->isVisible());
        // The window must close by itself after it is shown; one message must name both the
        // session's refusal and the Form_Load location.
        QTRY_VERIFY(!w->isVisible());
        SessionDatabase::unbind();
        QCOMPARE(presenter->shown.size(), 1);
        QVERIFY2(presenter->shown[0].prompt.contains(SessionDatabase::refusal(QStringLiteral("SOCIETATE"))),
                 qPrintable(presenter->shown[0].prompt));
        QVERIFY2(presenter->shown[0].prompt.contains(QStringLiteral("in procedura Form_Load din Form frmParamSoc")),
                 qPrintable(presenter->shown[0].prompt));
    }

    // The edit left open in the grid's cell is committed by the save. Row 0, column 2 is the
    // account cell, and column 0 of the recordset holds the fixed article's ID used to read the
    // row back.
    void gridEditCommittedBySave()
    {
        auto w = open();
        auto *grid = child<DbGrid>(w.get(), "grdConturi");
        showTab(w.get(), Comisionari);
        QVERIFY(grid->setRow(0));
        grid->setCol(2);
        QTableView *view = grid->view();
        view->setFocus();
        view->edit(view->currentIndex());
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != view);
        QTest::keyClicks(editor, "7041");
        save(w.get());
        const int id = grid->recordset().valueAt(0, 0).toInt();
        QCOMPARE(db.scalar("SELECT Cont FROM CV_ArticoleFixeConturi WHERE ID_ArticolFix = ?", {id}).toString(),
                 QString("7041"));
    }
};

QTEST_MAIN(tst_frmParamSoc)
#include "tst_frmParamSoc.moc"
