/*
 * Tests the article families window, opened by name through the masterdata registry. The
 * WindowCase base supplies the fixture, the connection and the lookup, typing and click helpers
 * used here. init fills the account and journal tables with known rows, so the window's combo
 * boxes have fixed contents. families() renders G_FAMART as one string, which lets each check
 * compare the whole table at once.
 */
#include "CompanyFixture.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "DbGrid.h"
#include "MasterdataWindows.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "WindowCase.h"
#include "cBLLFamArticole.h"
#include "WindowRegistry.h"
#include "frmFamArticole.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The families window: adding with the next code, updating the selected family, the delete refused
// for a family that articles use.
class tst_frmFamArticole : public QObject, private WindowCase<QWidget> {
    Q_OBJECT

private:
    DbGrid *grid() const { return child<DbGrid>("grdDataGrid"); }
    void open() { openRegistered(MasterdataWindows::registerWindows, "frmFamArticole", {800, 500}); }
    void type(const QString &text) { WindowCase::type("txtDenumire", text); }
    // Clicks column 1 of the given grid row.
    void clickRow(int row) { GridDriver::clickCell(grid(), row, 1); }
    // Sets the index and then emits activated by hand, because setCurrentIndex alone emits
    // currentIndexChanged but never activated.
    void pick(QComboBox *box, const QString &startsWith)
    {
        const int i = box->findText(startsWith, Qt::MatchStartsWith);
        QVERIFY(i >= 0);
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    QString families() const
    {
        // ifnull turns a missing account or journal into "-", so "2 Marfa - -" is a family with
        // neither. Rows are joined by "|" and fields by spaces.
        return storedRows("SELECT COD, DENUMIRE, ifnull(CONTVEN,'-'), ifnull(CODJURNAL,'-') FROM G_FAMART ORDER BY COD");
    }

private slots:
    void initTestCase() { fixture.prepare(); }
    void init()
    {
        Session::reset();
        db = fixture.fresh();
        gVenit = 7;
        db.execute("DELETE FROM KO_PC");
        db.execute("INSERT INTO KO_PC (CONT, TITLU) VALUES ('704', 'Venituri'), ('4111', 'Clienti'), ('601', 'Chelt')");
        db.execute("DELETE FROM KO_JUR");
        // One sales and one purchase journal; the journal combo lists only one of them.
        db.execute("INSERT INTO KO_JUR (COD, TITLU, TIP) VALUES ('JV', 'Vanzari', 'V'), ('JC', 'Cumparari', 'C')");
    }
    void cleanup() { closeWindowAndCompany(); }

    void addsUpdatesAndRefusesTheDelete()
    {
        RecordingPresenter p;
        open();
        QCOMPARE(child<QComboBox>("cboCont2")->count(), 2);   // 4111 and 704
        QCOMPARE(child<QComboBox>("cboJurnal")->count(), 1);
        // A name of blanks only is refused, and nothing is stored.
        type(QStringLiteral("   "));
        click("cmdAdauga");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Va rugam introduceti denumirea pentru familia de articole !"));
        QCOMPARE(families(), QString());

        // Leading and trailing blanks are trimmed when adding, so "Servicii" is stored. Codes 1
        // and 2 are given in order.
        type(QStringLiteral("  Servicii  "));
        pick(child<QComboBox>("cboCont2"), QStringLiteral("704"));
        pick(child<QComboBox>("cboJurnal"), QStringLiteral("JV"));
        click("cmdAdauga");
        type(QStringLiteral("Marfa"));
        click("cmdAdauga");
        QCOMPARE(families(), QStringLiteral("1 Servicii 704 JV|2 Marfa - -"));
        QCOMPARE(grid()->rowCount(), 2);
        QCOMPARE(child<QLineEdit>("txtDenumire")->text(), QString());

        // Selecting a row makes Adaugare update that family; the name is kept as typed.
        clickRow(0);
        QCOMPARE(child<QLineEdit>("txtDenumire")->text(), QStringLiteral("Servicii"));
        type(QStringLiteral("Servicii vamale "));
        click("cmdAdauga");
        // The two spaces before 704 are the kept trailing blank plus the field separator.
        QCOMPARE(families(), QStringLiteral("1 Servicii vamale  704 JV|2 Marfa - -"));
        // After a save the edit area stands for a new family again.
        type(QStringLiteral("Alta"));
        click("cmdAdauga");
        // A third row shows that this save added a family instead of updating family 1.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM G_FAMART").toInt(), 3);

        // An article that uses family 1 makes its delete refused after the confirmation.
        db.execute("INSERT INTO G_ARTMAG (CODART, DENART, FAMART) VALUES ('A', 'a', 1)");
        clickRow(0);
        p.answers << vbYes;
        click("cmdSterge");
        // The confirmation is the second-to-last box, and the refusal is the last one.
        QVERIFY(p.shown.at(p.shown.size() - 2).prompt.startsWith(
            QStringLiteral("Sunteti sigur ca doriti sa stergeti familia de articole cu codul : 1 ?")));
        QCOMPARE(p.lastPrompt(), QStringLiteral("19 - Familia de articole a fost utilizata in documente.Operatia nu se poate efectua"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM G_FAMART").toInt(), 3);

        // The second row's family has no articles, so it is deleted and the grid drops to two
        // rows.
        clickRow(1);
        p.answers << vbYes;
        click("cmdSterge");
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM G_FAMART WHERE COD=2").toInt(), 0);
        QCOMPARE(grid()->rowCount(), 2);
    }

    // With no family in the list, delete neither asks nor warns.
    void deleteOnEmptyListDoesNothing()
    {
        RecordingPresenter p;
        open();
        click("cmdSterge");
        QVERIFY(p.shown.isEmpty());
    }

    // Family 4 deleted at another workstation and its code given to a new family since the window
    // showed it: the save is refused and writes nothing, and the window shows what is stored.
    void staleWindowRefusesAndShowsWhatIsStored()
    {
        db.execute("INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (3, 'Servicii'), (4, 'Manipulari')");
        RecordingPresenter p;
        open();
        // Finds the row by its COD value rather than by position.
        clickRow(GridDriver::rowOf(grid(), QStringLiteral("COD"), Value(qint64(4))));
        QCOMPARE(child<QLineEdit>("txtDenumire")->text(), QStringLiteral("Manipulari"));
        type(QStringLiteral("Manipulari A"));

        const Recordset lista = cBLLFamArticole::Lista();
        // The delete takes the list and the index of family 4's row in it; this picks 0 or 1 by
        // which row holds code 4.
        const int rand = lista.valueAt(0, lista.fieldIndex(QStringLiteral("COD"))).toInt() == 4 ? 0 : 1;
        QVERIFY(cBLLFamArticole::Sterge(4, lista, rand).ok);
        qint32 cod = 0;
        // The test checks that the new family takes code 4, the one just freed.
        QVERIFY(cBLLFamArticole::Adauga(QStringLiteral("Comisioane"), QString(), QString(), &cod).ok);
        QCOMPARE(cod, 4);
        // A snapshot that proves the refused save writes nothing.
        const QString inainte = families();

        click("cmdAdauga");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Familia de articole cu codul 4 a fost modificata sau stearsa la alta statie de lucru ! "
                                                "Modificarile nu au fost salvate."));
        QCOMPARE(families(), inainte);
        QCOMPARE(child<QLineEdit>("txtDenumire")->text(), QStringLiteral("Comisioane"));
        QCOMPARE(GridDriver::columnTexts(grid(), QStringLiteral("DENUMIRE")),
                 (QStringList{QStringLiteral("Servicii"), QStringLiteral("Comisioane")}));
        // The window now holds the stored family 4, so this save goes through without any box.
        const int shown = int(p.shown.size());
        type(QStringLiteral("Comisioane vamale"));
        click("cmdAdauga");
        QCOMPARE(int(p.shown.size()), shown);
        QCOMPARE(db.scalar("SELECT DENUMIRE FROM G_FAMART WHERE COD = 4").toString(), QStringLiteral("Comisioane vamale"));
    }
};

QTEST_MAIN(tst_frmFamArticole)
#include "tst_frmFamArticole.moc"
