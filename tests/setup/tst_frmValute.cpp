/*
 * Exercises the currencies window in both of its modes: the rates of the current currency, and the
 * list of currencies. WindowCase supplies form, db, fixture and the child, type and click helpers.
 * Each test gets a fresh company database whose currencies are EUR, ROL and USD, and a clock fixed
 * at 10 March 2025 09:30, so the date editor's default is known. shownRates reads the grid newest
 * first and storedRates reads the table oldest first, both as "date=rate" texts that can be
 * compared directly. A RecordingPresenter made inside a test records the messages the window shows
 * and answers its prompts, from answers in order or from defaultAnswer.
 */
#include "CompanyFixture.h"
#include "FormDriver.h"
#include "Clock.h"
#include "DbGrid.h"
#include "GridDriver.h"
#include "Module1Lookups.h"
#include "RecordingPresenter.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "TabelSetup.h"
#include "SetupWindows.h"
#include "WindowCase.h"
#include "WindowRegistry.h"
#include "frmValute.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

// WindowCase<frmValute> provides the form pointer, the database handle, the fixture and the widget
// helpers used below.
class tst_frmValute : public QObject, private WindowCase<frmValute> {
    Q_OBJECT

private:
    DbGrid *rates() const { return child<DbGrid>("grdCursValuta"); }
    DbGrid *currencies() const { return child<DbGrid>("grdValute"); }

    // Each call builds a new window and shows it through showForm.
    void open()
    {
        form = std::make_unique<frmValute>();
        showForm();
    }
    // type replaces the box's text rather than appending to it, as the second code typed in
    // currencyTypedInUpperCaseAndAdded shows.
    void addRate(const QDate &day, const QString &rate)
    {
        child<QDateEdit>("dteDataCurs")->setDate(day);
        type("txtCurs", rate);
        click("cmdAdauga");
    }
    void clickRow(DbGrid *grid, int row) { GridDriver::clickCell(grid, row, 0); }
    // The rates grid as "yyyy-MM-dd=rate" texts, top to bottom.
    QStringList shownRates() const
    {
        QStringList out;
        RecordsetModel *m = rates()->recordsetModel();
        // The columns are found by field name, so adding columns to the grid does not shift these
        // indexes.
        const int data = rates()->column(QStringLiteral("DATA")).index();
        const int curs = rates()->column(QStringLiteral("CURS")).index();
        for (int r = 0; r < rates()->rowCount(); ++r)
            out << m->value(r, data).toDate().toString(Qt::ISODate) + "=" + QString::number(m->value(r, curs).toDouble());
        return out;
    }
    QStringList storedRates(const QString &cod) const
    {
        QStringList out;
        // DATA || '' returns the date as stored, so a value kept with a time of day would show it.
        Recordset rs = db.query("SELECT DATA || '', CURS FROM KO_VAL2 WHERE COD = ? ORDER BY DATA", {cod});
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toString() + "=" + QString::number(rs.value(1).toDouble());
        return out;
    }
    void chooseRatesShown(const QString &text)
    {
        auto *cbo = child<QComboBox>("cboNumarCursuri");
        cbo->setFocus();
        const int target = cbo->findText(text);
        // The combo is stepped with arrow keys so its index-change handling runs as it would for a
        // user.
        while (cbo->currentIndex() != target)
            QTest::keyClick(cbo, cbo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }

private slots:
    // The template is prepared once; init takes a fresh copy of it for each test.
    void initTestCase() { fixture.prepare(); }
    void init()
    {
        Session::reset();
        // The fixed clock makes the date editor start on 2025-03-10.
        Clock::setFixed(QDateTime(QDate(2025, 3, 10), QTime(9, 30)));
        db = fixture.fresh();
        gUserName = QStringLiteral("ADMIN");
    }
    void cleanup()
    {
        closeWindowAndCompany();
        // The clock is restored so later tests do not see the fixed time.
        Clock::reset();
    }

    void opensInRatesModeOnTheFirstCurrency()
    {
        db.execute("INSERT INTO KO_VAL2 VALUES ('EUR', '2025-03-07', 4.97), ('USD', '2025-03-07', 4.6)");
        open();
        QCOMPARE(form->windowTitle(), QString("Valute"));
        QVERIFY(child<QRadioButton>("optCurs")->isChecked());
        QVERIFY(child<QGroupBox>("fraCurs")->isVisible());
        QVERIFY(!child<QGroupBox>("fraValuta")->isVisible());
        // The list starts limited to five rates.
        QCOMPARE(child<QComboBox>("cboNumarCursuri")->currentText(), QString("5"));
        QCOMPARE(child<QDateEdit>("dteDataCurs")->date(), QDate(2025, 3, 10));
        QCOMPARE(child<QDateEdit>("dteDataCurs")->displayFormat(), QString("dd/MM/yyyy"));
        QCOMPARE(child<QLabel>("lblValuta")->text(), QString("EUR"));
        QCOMPARE(shownRates(), QStringList{"2025-03-07=4.97"});
        QCOMPARE(currencies()->column("COD").caption(), QString("Cod"));
        QCOMPARE(currencies()->column("TITLU").caption(), QString("Titlu"));
        // Another currency row made current shows its rates.
        clickRow(currencies(), 2);
        QCOMPARE(child<QLabel>("lblValuta")->text(), QString("USD"));
        QCOMPARE(shownRates(), QStringList{"2025-03-07=4.6"});
        // The other mode swaps the frames and keeps the currency.
        QTest::mouseClick(child<QRadioButton>("optValuta"), Qt::LeftButton);
        QVERIFY(!child<QGroupBox>("fraCurs")->isVisible());
        QVERIFY(child<QGroupBox>("fraValuta")->isVisible());
        QCOMPARE(child<QLabel>("lblValuta")->text(), QString("USD"));
        // The menu makes the real window.
        WindowRegistry registry;
        // The registry maps the window's name to a factory for the real window.
        SetupWindows::registerWindows(registry);
        QVERIFY(!registry.isPlaceholder("frmValute"));
        QCOMPARE(registry.create("frmValute")->windowTitle(), QString("Valute"));
    }

    void ratesAddedAndOneDayReplaced()
    {
        RecordingPresenter presenter;
        open();
        // Rates are typed with a decimal comma.
        addRate(QDate(2025, 3, 3), "4,97");
        // The rate box is cleared after a successful add.
        QCOMPARE(child<QLineEdit>("txtCurs")->text(), QString());
        addRate(QDate(2025, 3, 5), "4,98");
        addRate(QDate(2025, 3, 4), "4,9750");
        QCOMPARE(shownRates(), (QStringList{"2025-03-05=4.98", "2025-03-04=4.975", "2025-03-03=4.97"}));
        // The latest day and an earlier day alike get the new rate in place of the old one.
        addRate(QDate(2025, 3, 5), "5,01");
        addRate(QDate(2025, 3, 3), "4,9");
        // Stored rows stay one per day; each new rate replaced the old row instead of adding a
        // second one.
        QCOMPARE(storedRates("EUR"), (QStringList{"2025-03-03=4.9", "2025-03-04=4.975", "2025-03-05=5.01"}));
        QCOMPARE(shownRates(), (QStringList{"2025-03-05=5.01", "2025-03-04=4.975", "2025-03-03=4.9"}));
        QCOMPARE(db.scalar("SELECT count(*) FROM KO_VAL2 WHERE DATA = '2025-03-05'").toInt(), 1);
        // typeof gives real, so the rate is stored as a number, not as text.
        QCOMPARE(db.scalar("SELECT typeof(CURS) FROM KO_VAL2 LIMIT 1").toString(), QString("real"));
        QCOMPARE(Module1::GetCurs("EUR", QDate(2025, 3, 3)), 4.9);
        // A day kept with a time of day by an older program is still that day.
        db.execute("INSERT INTO KO_VAL2 VALUES ('EUR', '2025-03-06 00:00:00', 1)");
        // Written after the list was read, the day's rate is replaced only once the list shows it.
        addRate(QDate(2025, 3, 6), "0,0001");
        // The first try is refused with refuzModificat, the stored 1 stays, and the list is
        // refreshed so that it shows that row.
        QCOMPARE(presenter.lastPrompt(), TabelSetup::refuzModificat());
        QCOMPARE(db.scalar("SELECT CURS FROM KO_VAL2 WHERE date(DATA) = '2025-03-06'").toDouble(), 1.0);
        QCOMPARE(shownRates().first(), QString("2025-03-06=1"));
        presenter.clear();
        // Once the list shows the row, the same add replaces it, leaving one row holding the
        // smallest allowed rate, 0.0001.
        addRate(QDate(2025, 3, 6), "0,0001");
        QCOMPARE(db.scalar("SELECT count(*) || '/' || CURS FROM KO_VAL2 WHERE date(DATA) = '2025-03-06'").toString(),
                 QString("1/0.0001"));
        // Dots are thousands separators, so "1.000.000" is one million, the largest allowed rate.
        addRate(QDate(2025, 3, 6), "1.000.000");
        QCOMPARE(db.scalar("SELECT CURS FROM KO_VAL2 WHERE date(DATA) = '2025-03-06'").toDouble(), 1000000.0);
        QVERIFY(presenter.shown.isEmpty());
    }

    void listLimitToateAndFind()
    {
        for (int day = 1; day <= 8; ++day)
            db.execute("INSERT INTO KO_VAL2 VALUES ('EUR', ?, ?)", {QString("2025-02-%1").arg(day, 2, 10, QChar('0')), 4.9 + day / 100.0});
        // A USD rate on a day that also has an EUR rate, which the find must not show.
        db.execute("INSERT INTO KO_VAL2 VALUES ('USD', '2025-02-04', 4.5)");
        RecordingPresenter presenter;
        open();
        QCOMPARE(rates()->rowCount(), 5);
        // The limit of five shows the newest days, from 8 down to 4 February.
        QCOMPARE(shownRates().first(), QString("2025-02-08=4.98"));
        chooseRatesShown("Toate");
        QCOMPARE(rates()->rowCount(), 8);
        QCOMPARE(rates()->columnCount(), 3);
        QCOMPARE(shownRates().first(), QString("2025-02-08=4.98"));
        QCOMPARE(shownRates().last(), QString("2025-02-01=4.91"));
        // Find shows the rate of the picked day of the selected currency only.
        child<QDateEdit>("dteDataCurs")->setDate(QDate(2025, 2, 4));
        click("cmdCautaCurs");
        // The find shows a single row, the EUR rate only, even though USD has the same day.
        QCOMPARE(shownRates(), QStringList{"2025-02-04=4.94"});
        // An added rate refreshes whichever list is shown.
        type("txtCurs", "4,99");
        click("cmdAdauga");
        // An add made while the find result is shown replaces that day's rate, and the find list
        // stays in view.
        QCOMPARE(shownRates(), QStringList{"2025-02-04=4.99"});
        child<QDateEdit>("dteDataCurs")->setDate(QDate(2025, 2, 20));
        click("cmdCautaCurs");
        // A day with no rate gives an empty list and no message.
        QCOMPARE(rates()->rowCount(), 0);
        QVERIFY(presenter.shown.isEmpty());
        chooseRatesShown("10");
        // A limit of 10 is larger than the eight stored rows, so all eight show.
        QCOMPARE(rates()->rowCount(), 8);
    }

    // The list shows the latest five days: a rate typed for an older day that has one stored is
    // refused, the window finds that day, and the rate seen there is replaced at the next try. An
    // older day without a rate takes the new one at once.
    void rateOfADayTheListDoesNotShow()
    {
        for (int day = 1; day <= 8; ++day)
            db.execute("INSERT INTO KO_VAL2 VALUES ('EUR', ?, ?)", {QString("2025-02-%1").arg(day, 2, 10, QChar('0')), 4.9 + day / 100.0});
        RecordingPresenter presenter;
        open();
        // The oldest day shown is 4 February, so 1 to 3 February are stored but not shown.
        QCOMPARE(shownRates().last(), QString("2025-02-04=4.94"));
        addRate(QDate(2025, 2, 2), "5,5");
        QCOMPARE(presenter.lastPrompt(),
                 QString("Ziua 02/02/2025 are deja un curs, pe care lista nu il arata. Verificati cursul afisat si adaugati din nou !"));
        QCOMPARE(db.scalar("SELECT CURS FROM KO_VAL2 WHERE DATA = '2025-02-02'").toDouble(), 4.92);
        // The refusal leaves the stored 4.92 and switches the list to that single day.
        QCOMPARE(shownRates(), QStringList{"2025-02-02=4.92"});
        presenter.clear();
        // The date and the 5,5 stay in their boxes after the refusal, so a second click replaces
        // the rate that is now shown.
        click("cmdAdauga");
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
        QCOMPARE(shownRates(), QStringList{"2025-02-02=5.5"});
        QCOMPARE(db.scalar("SELECT count(*) || '/' || CURS FROM KO_VAL2 WHERE DATA = '2025-02-02'").toString(), QString("1/5.5"));
        // 31 January has no stored rate, so the add goes through at once.
        addRate(QDate(2025, 1, 31), "4,8");
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
        QCOMPARE(db.scalar("SELECT CURS FROM KO_VAL2 WHERE DATA = '2025-01-31'").toDouble(), 4.8);
    }

    void rateRefusals_data()
    {
        QTest::addColumn<bool>("currencies");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << true << "abc" << "Va rugam introduceti o valoare numerica !";
        QTest::newRow("empty") << true << "" << "Va rugam introduceti o valoare numerica !";
        // With the dot as a grouping sign, "4.9750" does not form groups of three digits, so it is
        // not a number.
        QTest::newRow("point off the grouping") << true << "4.9750" << "Va rugam introduceti o valoare numerica !";
        QTest::newRow("1.2.3") << true << "1.2.3" << "Va rugam introduceti o valoare numerica !";
        // A rate is a positive number up to a million lei a unit.
        const char *range = "Cursul valutar trebuie sa fie un numar pozitiv, intre 0,0001 si 1.000.000 !";
        QTest::newRow("zero") << true << "0" << range;
        QTest::newRow("negative") << true << "-2" << range;
        // 0,00009 is below the smallest allowed rate, 0,0001.
        QTest::newRow("below the smallest") << true << "0,00009" << range;
        QTest::newRow("above the largest") << true << "1000000,01" << range;
        QTest::newRow("1e308") << true << "1e308" << range;
        QTest::newRow("grouped 1e18") << true << "1.000.000.000.000.000" << range;
        // NaN and inf are refused as not numeric, not as out of range.
        QTest::newRow("NaN") << true << "NaN" << "Va rugam introduceti o valoare numerica !";
        QTest::newRow("inf") << true << "inf" << "Va rugam introduceti o valoare numerica !";
        QTest::newRow("no currency") << false << "4,5" << "Va rugam selectati un cod de valuta !";
        // The number is checked before the currency, so "x" gets the numeric message even with no
        // currency.
        QTest::newRow("no currency, letters first") << false << "x" << "Va rugam introduceti o valoare numerica !";
    }
    void rateRefusals()
    {
        QFETCH(bool, currencies);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // Removing every currency leaves the window with none selected.
        if (!currencies)
            db.execute("DELETE FROM KO_VAL");
        RecordingPresenter presenter;
        open();
        if (!currencies)
            QCOMPARE(child<QLabel>("lblValuta")->text(), QString("Valuta"));
        addRate(QDate(2025, 3, 3), typed);
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown[0].prompt, message);
        QCOMPARE(presenter.shown[0].buttons, int(vbCritical));
        QVERIFY(presenter.shown[0].extended);
        // No refusal writes a rate.
        QCOMPARE(db.scalar("SELECT count(*) FROM KO_VAL2").toInt(), 0);
    }

    void currencyTypedInUpperCaseAndAdded()
    {
        RecordingPresenter presenter;
        open();
        QTest::mouseClick(child<QRadioButton>("optValuta"), Qt::LeftButton);
        type("txtCodValuta", "gbpx");
        type("txtDenumireValuta", "lira d'aur ");
        // The code box keeps three characters in upper case, while the title is upper-cased with
        // its trailing space kept.
        QCOMPARE(child<QLineEdit>("txtCodValuta")->text(), QString("GBP"));
        QCOMPARE(child<QLineEdit>("txtDenumireValuta")->text(), QString("LIRA D'AUR "));
        click("cmdAdauga");
        QVERIFY(presenter.shown.isEmpty());
        // The title is trimmed when stored.
        QCOMPARE(db.scalar("SELECT TITLU FROM KO_VAL WHERE COD = 'GBP'").toString(), QString("LIRA D'AUR"));
        // The new currency becomes the current one, and its code stays in the box.
        QCOMPARE(child<QLabel>("lblValuta")->text(), QString("GBP"));
        QCOMPARE(currencies()->column("COD").value().toString(), QString("GBP"));
        QCOMPARE(currencies()->rowCount(), 4);
        QCOMPARE(child<QLineEdit>("txtCodValuta")->text(), QString("GBP"));
        // A code with an apostrophe is a value like any other, and its rates too.
        type("txtCodValuta", "a'b");
        type("txtDenumireValuta", "");
        click("cmdAdauga");
        QCOMPARE(db.scalar("SELECT count(*) FROM KO_VAL WHERE COD = 'A''B' AND TITLU = ''").toInt(), 1);
        QTest::mouseClick(child<QRadioButton>("optCurs"), Qt::LeftButton);
        addRate(QDate(2025, 3, 3), "1,5");
        QCOMPARE(storedRates("A'B"), QStringList{"2025-03-03=1.5"});
        QCOMPARE(shownRates(), QStringList{"2025-03-03=1.5"});
        QVERIFY(presenter.shown.isEmpty());
    }

    void currencyRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << "  " << "Va rugam completati codul valutei  !";
        // The duplicate check ignores case both ways: "usd" matches USD, and "EUR" matches the
        // "eur" made by the update below.
        QTest::newRow("taken") << "usd" << "Acest cod de valuta exista deja ! Adaugarea nu se poate efectua !";
        QTest::newRow("taken in other case") << "EUR" << "Acest cod de valuta exista deja ! Adaugarea nu se poate efectua !";
    }
    void currencyRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        // Stores one existing code in lower case so the case-insensitive match can be checked.
        db.execute("UPDATE KO_VAL SET COD = 'eur' WHERE COD = 'EUR'");
        RecordingPresenter presenter;
        open();
        QTest::mouseClick(child<QRadioButton>("optValuta"), Qt::LeftButton);
        type("txtCodValuta", code);
        click("cmdAdauga");
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown[0].prompt, message);
        QCOMPARE(presenter.shown[0].buttons, int(vbCritical));
        // Each refusal leaves the three currencies unchanged.
        QCOMPARE(db.scalar("SELECT count(*) FROM KO_VAL").toInt(), 3);
    }

    void deleteAsksAndKeepsTheRates()
    {
        // A company never converted has no "ROL", so every currency can go.
        db.execute("DELETE FROM KO_VAL WHERE COD = 'ROL'");
        db.execute("INSERT INTO KO_VAL2 VALUES ('USD', '2025-03-07', 4.6)");
        RecordingPresenter presenter;
        // The first confirmation gets No and the second gets Yes.
        presenter.answers = {vbNo, vbYes};
        open();
        clickRow(currencies(), 1);
        // The Delete key in the currencies grid starts the delete.
        QTest::keyClick(currencies()->view(), Qt::Key_Delete);
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown[0].prompt, QString("Sunteti sigur ca doriti sa stergeti valuta cu codul : USD ?"));
        QCOMPARE(presenter.shown[0].buttons, int(vbYesNo | vbQuestion));
        QCOMPARE(presenter.shown[0].title, QString("Confirmare stergere"));
        // No kept USD.
        QCOMPARE(db.scalar("SELECT count(*) FROM KO_VAL").toInt(), 2);
        QTest::keyClick(currencies()->view(), Qt::Key_Delete);
        QCOMPARE(presenter.shown.size(), 2);
        QCOMPARE(db.scalar("SELECT count(*) FROM KO_VAL WHERE COD = 'USD'").toInt(), 0);
        // Deleting a currency leaves its rates in KO_VAL2.
        QCOMPARE(db.scalar("SELECT count(*) FROM KO_VAL2 WHERE COD = 'USD'").toInt(), 1);
        QCOMPARE(currencies()->rowCount(), 1);
        QVERIFY(child<QLabel>("lblValuta")->text() != QString("USD"));
        // Deleting the last currency leaves no currency selected.
        presenter.defaultAnswer = vbYes;
        clickRow(currencies(), 0);
        QTest::keyClick(currencies()->view(), Qt::Key_Delete);
        QCOMPARE(db.scalar("SELECT count(*) FROM KO_VAL").toInt(), 0);
        // With no currency left, the label returns to its placeholder and the rates grid is empty.
        QCOMPARE(child<QLabel>("lblValuta")->text(), QString("Valuta"));
        QCOMPARE(rates()->rowCount(), 0);
        presenter.clear();
        addRate(QDate(2025, 3, 3), "1");
        QCOMPARE(presenter.lastPrompt(), QString("Va rugam selectati un cod de valuta !"));
    }

    // "ROL" marks the amounts as converted once: without it "Denominare" would divide every lei
    // price again. The window refuses to delete it without asking; the other currencies still go.
    void theRedenominationMarkIsKept()
    {
        RecordingPresenter presenter;
        // Even with Yes as the default answer, ROL is refused before any confirmation is shown.
        presenter.defaultAnswer = vbYes;
        open();
        clickRow(currencies(), 1);
        QCOMPARE(child<QLabel>("lblValuta")->text(), QString("ROL"));
        QTest::keyClick(currencies()->view(), Qt::Key_Delete);
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown[0].prompt, QString("Valuta ROL nu poate fi stearsa: ea marcheaza denominarea efectuata !"));
        QCOMPARE(presenter.shown[0].buttons, int(vbExclamation));
        QCOMPARE(db.scalar("SELECT count(*) FROM KO_VAL WHERE COD = 'ROL'").toInt(), 1);
        // All three currencies remain.
        QCOMPARE(currencies()->rowCount(), 3);
        presenter.clear();
        clickRow(currencies(), 0);
        QTest::keyClick(currencies()->view(), Qt::Key_Delete);
        QCOMPARE(presenter.lastPrompt(), QString("Sunteti sigur ca doriti sa stergeti valuta cu codul : EUR ?"));
        // Other currencies can still be deleted; only ROL and USD remain.
        QCOMPARE(db.scalar("SELECT group_concat(COD, ' ') FROM (SELECT COD FROM KO_VAL ORDER BY COD)").toString(),
                 QString("ROL USD"));
    }

    void failedWritesAreReportedAndLeaveNothingPending()
    {
        RecordingPresenter presenter;
        open();
        // The trigger aborts every rate insert, which forces the write to fail.
        db.execute("CREATE TRIGGER noRate BEFORE INSERT ON KO_VAL2 BEGIN SELECT RAISE(ABORT, 'curs refuzat'); END");
        addRate(QDate(2025, 3, 3), "4,97");
        QCOMPARE(presenter.shown.size(), 1);
        // A write failure is reported under its own title with the database's text, and its
        // extended flag is not set.
        QVERIFY(!presenter.shown[0].extended);
        QCOMPARE(presenter.shown[0].title, QString("Eroare adaugare curs valuta"));
        QVERIFY2(presenter.shown[0].prompt.contains("curs refuzat"), qPrintable(presenter.shown[0].prompt));
        // The typed rate stays in its box, and neither the table nor the grid keeps a half-done
        // row.
        QCOMPARE(child<QLineEdit>("txtCurs")->text(), QString("4,97"));
        QCOMPARE(db.scalar("SELECT count(*) FROM KO_VAL2").toInt(), 0);
        QCOMPARE(rates()->rowCount(), 0);

        db.execute("CREATE TRIGGER noCurrency BEFORE INSERT ON KO_VAL BEGIN SELECT RAISE(ABORT, 'valuta refuzata'); END");
        presenter.clear();
        QTest::mouseClick(child<QRadioButton>("optValuta"), Qt::LeftButton);
        type("txtCodValuta", "chf");
        click("cmdAdauga");
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(presenter.shown[0].extended);
        // The currency error names the procedure and the form it came from.
        QVERIFY2(presenter.shown[0].prompt.startsWith("Eroare ")
                     && presenter.shown[0].prompt.contains("valuta refuzata in procedura AdaugaValuta din Form frmValute"),
                 qPrintable(presenter.shown[0].prompt));
        QCOMPARE(currencies()->rowCount(), 3);
        // The list and the current currency are unchanged after the failure.
        QCOMPARE(child<QLabel>("lblValuta")->text(), QString("EUR"));
        // Once the database takes rows again, the same add goes through.
        db.execute("DROP TRIGGER noCurrency");
        presenter.clear();
        // The code typed earlier is still in the box, so the same click now adds CHF.
        click("cmdAdauga");
        QVERIFY(presenter.shown.isEmpty());
        QCOMPARE(db.scalar("SELECT count(*) FROM KO_VAL WHERE COD = 'CHF'").toInt(), 1);
        QCOMPARE(currencies()->rowCount(), 4);
    }

    void opensMaximisedInTheMainWindowAndCloses()
    {
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        auto *window = new frmValute;
        window->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *sub = area.addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        // The window maximises itself inside the MDI area; QTRY waits for that to happen.
        QTRY_VERIFY(sub->isMaximized());
        // The currencies take a third of the rates grid's height.
        auto *rates = window->findChild<DbGrid *>("grdCursValuta");
        auto *currencies = window->findChild<DbGrid *>("grdValute");
        // A three-pixel tolerance allows for rounding of the two heights.
        QTRY_VERIFY2(qAbs(currencies->height() * 3 - rates->height()) <= 3,
                     qPrintable(QString("%1 / %2").arg(currencies->height()).arg(rates->height())));
        // QPointer becomes null once the subwindow is deleted, which WA_DeleteOnClose makes happen
        // when it closes.
        QPointer<QMdiSubWindow> watch(sub);
        QTest::mouseClick(window->findChild<QPushButton *>("cmdIesire"), Qt::LeftButton);
        QTRY_VERIFY(watch.isNull());
        QVERIFY(area.subWindowList().isEmpty());
    }
};

QTEST_MAIN(tst_frmValute)
#include "tst_frmValute.moc"
