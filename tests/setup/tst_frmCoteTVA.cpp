/*
 * Tests the VAT-rate setup window against a fresh company database for each test. init resets the
 * session, sets the purchase and sales VAT account parameters and adds odd chart accounts; a test
 * may change those parameters before open(), since the account combo is checked against them right
 * after the window appears. Helpers drive the account combo, the percentage box and the grid, and
 * read back both the combo items and the stored KO_COTE rows. A RecordingPresenter created in a
 * test records every message the window shows and supplies scripted answers to its questions.
 */
#include "CompanyFixture.h"
#include "FormDriver.h"
#include "DbGrid.h"
#include "GridDriver.h"
#include "RecordingPresenter.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "SetupWindows.h"
#include "WindowCase.h"
#include "WindowRegistry.h"
#include "frmCoteTVA.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Members used here but not declared in this class, such as form, db, fixture, child, type, click,
// showForm and closeWindowAndCompany, come from the WindowCase base.
class tst_frmCoteTVA : public QObject, private WindowCase<frmCoteTVA> {
    Q_OBJECT

private:
    DbGrid *grid() const { return child<DbGrid>("grdDataGrid"); }
    QComboBox *cbo() const { return child<QComboBox>("cboCont"); }

    void open()
    {
        form = std::make_unique<frmCoteTVA>();
        form->resize(600, 400);
        showForm();
    }
    void typeAccount(const QString &text) { type(cbo()->lineEdit(), text); }
    // Clears the selection so that Down keys walk the list from its first item, then presses Down
    // until the first item whose text starts with cont is current. For example, "4426-" stops on
    // "4426-TVA DEDUCTIBILA" and not on "4426.01-TVA 9". A failed QVERIFY here ends only this
    // helper, so the caller carries on.
    void pickAccount(const QString &cont)
    {
        cbo()->setFocus();
        cbo()->setCurrentIndex(-1);
        const int target = cbo()->findText(cont, Qt::MatchStartsWith);
        QVERIFY(target >= 0);
        while (cbo()->currentIndex() != target)
            QTest::keyClick(cbo(), Qt::Key_Down);
    }
    void add(const QString &procent)
    {
        type("txtProcent", procent);
        click("cmdAdauga");
    }
    void clickRow(int row) { GridDriver::clickCell(grid(), row, 1); }
    QStringList items() const
    {
        QStringList out;
        for (int i = 0; i < cbo()->count(); ++i)
            out << cbo()->itemText(i);
        return out;
    }
    QStringList stored() const
    {
        QStringList out;
        Recordset rs = db.query("SELECT COD, CONT, PROCENT FROM KO_COTE ORDER BY COD");
        for (; !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1 %2 %3").arg(rs.value(0).toString(), rs.value(1).toString(),
                                                 QString::number(rs.value(2).toDouble()));
        return out;
    }

private slots:
    void initTestCase() { fixture.prepare(); }
    // The inserted accounts cover a dotted sub-account, an underscore in the code and a NULL
    // title, which the list tests below rely on.
    void init()
    {
        Session::reset();
        db = fixture.fresh();
        gTVACumparare = QStringLiteral("4426");
        gTVAVanzare = QStringLiteral("4427");
        db.execute("INSERT INTO KO_PC (CONT, TITLU) VALUES ('44261', 'TVA DED. ANALITIC'), ('4426.01', 'TVA 9'),"
                   " ('44_6', 'CONT CIUDAT'), ('4429', NULL)");
    }
    void cleanup() { closeWindowAndCompany(); }

    void accountListFollowsTheParameters_data()
    {
        QTest::addColumn<QString>("cumparare");
        QTest::addColumn<QString>("vanzare");
        QTest::addColumn<QStringList>("expected");
        // Every account starting with 4426 or 4427 is listed by code as "CONT-TITLU"; 4429 matches
        // neither prefix and is left out.
        QTest::newRow("4426 and 4427")
            << "4426" << "4427"
            << QStringList{"4426-TVA DEDUCTIBILA", "4426.01-TVA 9", "44261-TVA DED. ANALITIC", "4427-TVA COLECTATA"};
        // Were the underscore a pattern wildcard, 4426, 4426.01 and 44261 would match "44_"; only
        // the literal "44_6" may.
        QTest::newRow("an underscore is not a wildcard") << "44_" << "4427"
                                                          << QStringList{"4427-TVA COLECTATA", "44_6-CONT CIUDAT"};
        // No account starts with "44'"; 4429 has a NULL title and still shows, with nothing after
        // the hyphen.
        QTest::newRow("an apostrophe is a value") << "44'" << "4429" << QStringList{"4429-"};
    }
    void accountListFollowsTheParameters()
    {
        QFETCH(QString, cumparare);
        QFETCH(QString, vanzare);
        QFETCH(QStringList, expected);
        gTVACumparare = cumparare;
        gTVAVanzare = vanzare;
        RecordingPresenter presenter;
        open();
        QCOMPARE(items(), expected);
        // The window opens with no account picked and no message shown.
        QCOMPARE(cbo()->currentText(), QString());
        QVERIFY(presenter.shown.isEmpty());
    }

    void bothAccountsEmptyListTheWholeChart()
    {
        gTVACumparare.clear();
        gTVAVanzare.clear();
        open();
        // With both parameters empty, every KO_PC row is listed, lowest code first.
        QCOMPARE(cbo()->count(), db.scalar("SELECT count(*) FROM KO_PC").toInt());
        QCOMPARE(cbo()->itemText(0), db.scalar("SELECT CONT || '-' || TITLU FROM KO_PC ORDER BY CONT LIMIT 1").toString());
    }

    void opensWithTheRates()
    {
        open();
        QCOMPARE(form->windowTitle(), QString("Cote TVA"));
        QCOMPARE(child<QGroupBox>("fraInput")->title(), QString("Cota TVA"));
        // The fixture holds three rates before any test adds one.
        QCOMPARE(grid()->rowCount(), 3);
        QCOMPARE(grid()->column("COD").caption(), QString("Cod"));
        QCOMPARE(grid()->column("CONT").caption(), QString("Cont"));
        QCOMPARE(grid()->column("PROCENT").caption(), QString("Procent"));
        QVERIFY(grid()->column("COD").locked());
        // The frame stands under the grid and over the buttons.
        QVERIFY(child<QGroupBox>("fraInput")->y() >= grid()->geometry().bottom());
        QVERIFY(child<QWidget>("picButtons")->y() > child<QGroupBox>("fraInput")->geometry().bottom());
        WindowRegistry registry;
        SetupWindows::registerWindows(registry);
        QVERIFY(!registry.isPlaceholder("frmCoteTVA"));
    }

    // Codes carry on from the fixture's three rows, and a repeated account and rate pair is stored
    // twice. Only the part before the hyphen is stored as the account, so typed titles are dropped
    // and an apostrophe is kept as written. " 9 " is trimmed and stored as a real number, and 255
    // is the highest rate accepted.
    void addTakesTheNextCode()
    {
        RecordingPresenter presenter;
        open();
        pickAccount("4426-");
        add("19");
        add("19");
        typeAccount("4427-oricare");
        add(" 9 ");
        typeAccount("44'26-cu apostrof");
        add("0");
        pickAccount("44261");
        add("255");
        QVERIFY(presenter.shown.isEmpty());
        // mid(3) skips the fixture's rows, leaving codes 4 through 8 from the five adds above.
        QCOMPARE(stored().mid(3), (QStringList{"4 4426 19", "5 4426 19", "6 4427 9", "7 44'26 0", "8 44261 255"}));
        QCOMPARE(db.scalar("SELECT typeof(PROCENT) FROM KO_COTE WHERE COD = 6").toString(), QString("real"));
        QCOMPARE(grid()->rowCount(), 8);
        // After an add, the grid's current row is the newest code.
        QCOMPARE(grid()->column("COD").value().toInt(), 8);
        // The combo and the percentage keep what they held.
        QCOMPARE(cbo()->currentText(), QString("44261-TVA DED. ANALITIC"));
        QCOMPARE(child<QLineEdit>("txtProcent")->text(), QString("255"));
    }

    // The account cases fail on an empty combo, on text with no hyphen, and on fewer than three
    // characters before the hyphen. The percentage cases fail on empty or non-numeric text with
    // one message, and on numeric values outside the whole-number range with another.
    void addRefusals_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("procent");
        QTest::addColumn<QString>("message");
        const QString numeric = "Va rugam introduceti o valoare numerica pentru cota TVA !";
        const QString account = "Va rugam selectati un cont corespunzator (minim 3 caractere) !";
        QTest::newRow("empty percentage") << "4426-x" << "" << numeric;
        QTest::newRow("letters") << "4426-x" << "abc" << numeric;
        QTest::newRow("no account") << "" << "19" << account;
        QTest::newRow("no hyphen") << "5121" << "19" << account;
        QTest::newRow("two characters") << "44-TVA" << "19" << account;
        // An invoice holds a whole percent from 0 to 255: any other rate is refused here.
        const QString rate = "Cota TVA trebuie sa fie un numar intreg intre 0 si 255 !";
        QTest::newRow("beyond an invoice's rate") << "4426-x" << "256" << rate;
        // "5,5" passes the numeric check and is refused only as a fraction.
        QTest::newRow("fraction") << "4426-x" << "5,5" << rate;
        QTest::newRow("negative") << "4426-x" << "-5" << rate;
    }
    void addRefusals()
    {
        QFETCH(QString, account);
        QFETCH(QString, procent);
        QFETCH(QString, message);
        RecordingPresenter presenter;
        open();
        typeAccount(account);
        add(procent);
        // Every refusal shows exactly one critical, extended message and writes nothing, so the
        // fixture's three rows remain.
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown[0].prompt, message);
        QCOMPARE(presenter.shown[0].buttons, int(vbCritical));
        QVERIFY(presenter.shown[0].extended);
        QCOMPARE(db.scalar("SELECT count(*) FROM KO_COTE").toInt(), 3);
    }

    // Starting from an empty table, codes begin at 1. Once the highest code, 2, is deleted, the
    // next add takes 2 again, which matches a next code of the highest stored code plus one.
    void deleteAsksAndATopCodeIsReused()
    {
        db.execute("DELETE FROM KO_COTE");
        RecordingPresenter presenter;
        open();
        // Nothing to delete: no question.
        click("cmdSterge");
        QVERIFY(presenter.shown.isEmpty());
        pickAccount("4426-");
        add("19");
        add("9");
        QCOMPARE(stored(), (QStringList{"1 4426 19", "2 4426 9"}));
        // Row index 1 is the second rate, code 2 at 9%, which is what the prompt names.
        clickRow(1);
        presenter.answers = {vbNo};
        click("cmdSterge");
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown[0].prompt, QString("Sunteti sigur ca doriti sa stergeti cota TVA : 2 - 9% ?"));
        QCOMPARE(presenter.shown[0].buttons, int(vbYesNo | vbQuestion));
        QCOMPARE(presenter.shown[0].title, QString("Confirmare stergere"));
        QCOMPARE(db.scalar("SELECT count(*) FROM KO_COTE").toInt(), 2);
        presenter.answers = {vbYes};
        click("cmdSterge");
        QCOMPARE(stored(), QStringList{"1 4426 19"});
        QCOMPARE(grid()->rowCount(), 1);
        // The account picked earlier and the new percentage are still in place, so only the rate
        // changes.
        add("5");
        QCOMPARE(stored(), (QStringList{"1 4426 19", "2 4426 5"}));
    }

    // The trigger makes every insert fail inside SQLite. The error is shown once, without the
    // extended flag, and ends with the database's own text. The grid and the table keep their
    // three rows, and the same inputs succeed once the trigger is dropped.
    void failedAddIsReportedAndCancelled()
    {
        RecordingPresenter presenter;
        open();
        db.execute("CREATE TRIGGER noRate BEFORE INSERT ON KO_COTE BEGIN SELECT RAISE(ABORT, 'cota refuzata'); END");
        pickAccount("4427-");
        add("21");
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(!presenter.shown[0].extended);
        QVERIFY2(presenter.shown[0].prompt.endsWith(" - cota refuzata"), qPrintable(presenter.shown[0].prompt));
        QCOMPARE(grid()->rowCount(), 3);
        QCOMPARE(db.scalar("SELECT count(*) FROM KO_COTE").toInt(), 3);
        db.execute("DROP TRIGGER noRate");
        // Clears the recorded messages so the retry's check covers only its own add.
        presenter.clear();
        add("21");
        QVERIFY(presenter.shown.isEmpty());
        QCOMPARE(stored().last(), QString("4 4427 21"));
        QCOMPARE(grid()->rowCount(), 4);
    }
};

QTEST_MAIN(tst_frmCoteTVA)
#include "tst_frmCoteTVA.moc"
