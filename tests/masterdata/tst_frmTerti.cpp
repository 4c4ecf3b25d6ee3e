/*
 * Drives the registered "frmTerti" partners window through its buttons, tabs, grid, fields and
 * filter builder, then checks both the widgets and the KO_TER rows in the test database. Each test
 * starts from a reset Session and a fresh database that holds one open and one closed tariff, and
 * cleanup closes the window and company. Small helpers find children by object name. A
 * RecordingPresenter created in a test records the prompts the window shows, and answers queued in
 * it reply to confirmations. The data-driven stale case changes the stored record behind the open
 * window through cBLLTerti and NomenclatorFixture.
 */
#include "CompanyFixture.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "DbGrid.h"
#include "MasterdataWindows.h"
#include "NomenclatorFixture.h"
#include "RecordingPresenter.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "WhereBuilder.h"
#include "WindowCase.h"
#include "cBLLTerti.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

// The partners window: adding with the next code and its defaults, saving, navigation, the delete
// guard, the balances, the filter and the grouping sort.
class tst_frmTerti : public QObject, private WindowCase<QWidget> {
    Q_OBJECT

private:
    DbGrid *grid() const { return child<DbGrid>(QStringLiteral("TDBGrid1")); }
    // Maps an index to the txtFields<i> edit; the tests use field(1) as the name (NUME), field(8)
    // as REPREZ and field(9) as TELEFON.
    QLineEdit *field(int i) const { return child<QLineEdit>(QStringLiteral("txtFields%1").arg(i)); }
    void open() { openRegistered(MasterdataWindows::registerWindows, "frmTerti", {1000, 700}); }
    void click(const char *button)
    {
        // Buttons are looked up in the picButtons strip first and in the whole window only when
        // the strip lacks them.
        auto *strip = child<QWidget>(QStringLiteral("picButtons"));
        auto *b = strip->findChild<QPushButton *>(QString::fromLatin1(button));
        if (!b)
            b = child<QPushButton>(QString::fromLatin1(button));
        // Requiring visibility makes each click also assert that the current tab shows that
        // button; a failed QVERIFY here returns only from click, but the failure is still
        // recorded.
        QVERIFY(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Index 0 is the list tab, which shows cmdCauta, and index 1 is the editor tab, which shows
    // cmdAdauga.
    void tab(int i) { child<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(i); }
    // Clicks column 2 of the row so the grid selects that partner.
    void clickRow(int row) { GridDriver::clickCell(grid(), row, 2); }
    // Reads the NUME column in the grid's current row order.
    QStringList names() const { return GridDriver::columnTexts(grid(), QStringLiteral("NUME")); }

private slots:
    void initTestCase() { fixture.prepare(); }
    void init()
    {
        Session::reset();
        db = fixture.fresh();
        // Tariff 1 is open (Inchis 0) and tariff 2 is closed (Inchis 1), so only one tariff should
        // reach cboIDTarif.
        db.execute("INSERT INTO CV_TARIF (ID_Tarif, Observatii, Inchis) VALUES (1, 'Deschis', 0), (2, 'Inchis', 1)");
    }
    void cleanup() { closeWindowAndCompany(); }

    void addsWithDefaultsAndNumbers()
    {
        RecordingPresenter p;
        open();
        QCOMPARE(child<QComboBox>(QStringLiteral("cboIDTarif"))->count(), 1);   // the closed tariff is not offered
        // The editor's buttons show on the editor's tab only, the list's on the list's.
        auto *bar = child<QWidget>(QStringLiteral("picButtons"));
        const auto barButton = [bar](const char *name) { return TestSupport::child<QPushButton>(bar, QString::fromLatin1(name)); };
        tab(0);
        QVERIFY(!barButton("cmdAdauga")->isVisible());
        QVERIFY(barButton("cmdCauta")->isVisible());
        tab(1);
        QVERIFY(barButton("cmdAdauga")->isVisible());
        QVERIFY(!barButton("cmdCauta")->isVisible());
        QCOMPARE(child<QLineEdit>(QStringLiteral("TextCT"))->text(), QStringLiteral("RO"));
        click("cmdAdauga");
        // The first press with no name typed must refuse with this prompt and write nothing.
        QCOMPARE(p.lastPrompt(), QStringLiteral("Va rugam introduceti numele societatii ! Salvarea nu se poate efectua !"));
        type(field(1), QStringLiteral("alfa srl"));
        type(field(11), QStringLiteral("Office@Alfa.ro"));
        type(child<QLineEdit>(QStringLiteral("txtJudet")), QStringLiteral("Cluj"));
        type(child<QLineEdit>(QStringLiteral("TextCT")), QString());
        click("cmdAdauga");
        // The indices below follow this column order, so value(0) is COD and value(9) is ID_Tarif.
        Recordset rs = db.query("SELECT COD, NUME, EMAIL, Judet, CT, CodVechi, CodTert, PlatesteTVA, TIP, ID_Tarif FROM KO_TER");
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(0).toInt(), 1);
        // The name is stored uppercased while the email keeps its typed case.
        QCOMPARE(rs.value(1).toString(), QStringLiteral("ALFA SRL"));
        QCOMPARE(rs.value(2).toString(), QStringLiteral("Office@Alfa.ro"));
        QCOMPARE(rs.value(3).toString(), QStringLiteral("Cluj"));
        // TextCT was emptied, yet the row still gets CT 'RO'.
        QCOMPARE(rs.value(4).toString(), QStringLiteral("RO"));
        QVERIFY(rs.value(5).isNull());
        QCOMPARE(rs.value(6).toString(), QString());
        QVERIFY(rs.value(7).toBool());
        QCOMPARE(rs.value(8).toString(), QStringLiteral("C"));
        QVERIFY(rs.value(9).isNull());
        QCOMPARE(field(1)->text(), QString());   // emptied for the next partner
        QCOMPARE(grid()->rowCount(), 1);

        // An auxiliary code with a letter is refused and the typed partner stays, a supplier
        // still a supplier.
        type(field(1), QStringLiteral("beta"));
        // Index 1 of cboTip stands for TIP 'F', as checked at the end of this test.
        child<QComboBox>(QStringLiteral("cboTip"))->setCurrentIndex(1);
        child<QLineEdit>(QStringLiteral("txtCodTertAuxiliar"))->setText(QStringLiteral("12a"));
        click("cmdAdauga");
        // After the refusal, the form keeps the name (now uppercased) and the type, so only the
        // code needs correcting.
        QCOMPARE(p.lastPrompt(), QStringLiteral("Trebuie sa precizati o valoare numerica!"));
        QCOMPARE(field(1)->text(), QStringLiteral("BETA"));
        QCOMPARE(child<QComboBox>(QStringLiteral("cboTip"))->currentIndex(), 1);
        child<QLineEdit>(QStringLiteral("txtCodTertAuxiliar"))->setText(QStringLiteral("12"));
        // Index 0 is the only offered tariff, ID 1.
        child<QComboBox>(QStringLiteral("cboIDTarif"))->setCurrentIndex(0);
        click("cmdAdauga");
        // The second partner takes COD 2, the code after the existing 1.
        QCOMPARE(db.scalar("SELECT COD FROM KO_TER WHERE NUME='BETA'").toInt(), 2);
        QCOMPARE(db.scalar("SELECT ID_Tarif FROM KO_TER WHERE NUME='BETA'").toInt(), 1);
        QCOMPARE(db.scalar("SELECT CodVechi FROM KO_TER WHERE NUME='BETA'").toInt(), 12);
        QCOMPARE(db.scalar("SELECT TIP FROM KO_TER WHERE NUME='BETA'").toString(), QStringLiteral("F"));
    }

    void showSaveNavigateAndAddAfterShow()
    {
        db.execute("INSERT INTO KO_TER (COD, NUME, TIP, CT, CodVechi, ID_Tarif, PlatesteTVA) VALUES"
                   " (1, 'ALFA', 'F', 'DE', 7, 2, 0), (2, 'BETA', 'M', NULL, NULL, NULL, 1)");
        RecordingPresenter p;
        open();
        clickRow(0);
        tab(1);
        QCOMPARE(field(1)->text(), QStringLiteral("ALFA"));
        // ALFA is stored with TIP 'F', which shows as cboTip index 1.
        QCOMPARE(child<QComboBox>(QStringLiteral("cboTip"))->currentIndex(), 1);
        QCOMPARE(child<QLineEdit>(QStringLiteral("txtCodTertAuxiliar"))->text(), QStringLiteral("7"));
        QVERIFY(!child<QCheckBox>(QStringLiteral("chkPlatesteTVA"))->isChecked());
        type(field(9), QStringLiteral("0722"));
        click("cmdModifica");
        QCOMPARE(db.scalar("SELECT TELEFON FROM KO_TER WHERE COD=1").toString(), QStringLiteral("0722"));
        // Tariff 2 is closed and not in the combo, yet saving must not overwrite it.
        QCOMPARE(db.scalar("SELECT ID_Tarif FROM KO_TER WHERE COD=1").toInt(), 2);   // closed tariff kept

        click("cmdNext");
        QCOMPARE(field(1)->text(), QStringLiteral("BETA"));
        // BETA has a NULL CodVechi, which must show as empty text rather than keep ALFA's 7.
        QCOMPARE(child<QLineEdit>(QStringLiteral("txtCodTertAuxiliar"))->text(), QString());
        click("cmdNext");
        // At the last partner, cmdNext prompts and leaves BETA shown.
        QCOMPARE(p.lastPrompt(), QStringLiteral("Sunteti pozitionat pe ultimul  tert!"));
        QCOMPARE(field(1)->text(), QStringLiteral("BETA"));
        click("cmdFirst");
        click("cmdPrev");
        QCOMPARE(p.lastPrompt(), QStringLiteral("Sunteti pozitionat pe primul  tert!"));

        // A first press with a partner shown only empties the detail, nothing of it is carried.
        click("cmdAdauga");
        QCOMPARE(field(0)->text(), QString());
        QCOMPARE(field(1)->text(), QString());
        QCOMPARE(child<QLineEdit>(QStringLiteral("TextCT"))->text(), QString());
        // The press only clears the editor, so no third row exists.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM KO_TER").toInt(), 2);
    }

    // On a list longer than the grid shows at first, "last" goes to the list's last partner, and a
    // partner saved there is found again by its code after the list is read anew.
    void lastAndSavedPartnerBeyondTheFirstRows()
    {
        // The names P00001 to P01500 are zero-padded, so sorting by name gives code order and the
        // last row is P01500.
        db.executeScript("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500)"
                         " INSERT INTO KO_TER (COD, NUME, TIP) SELECT i, printf('P%05d', i), 'C' FROM n;");
        RecordingPresenter p;
        open();
        // The grid must hold all 1500 rows, not only those it first shows.
        QCOMPARE(grid()->rowCount(), db.scalar("SELECT COUNT(*) FROM KO_TER").toInt());
        tab(1);
        click("cmdLast");
        QCOMPARE(field(1)->text(), QStringLiteral("P01500"));
        QCOMPARE(grid()->row(), grid()->rowCount() - 1);
        type(field(9), QStringLiteral("0722"));
        click("cmdModifica");
        // No prompt may appear; on failure, the last prompt is printed as the reason.
        QVERIFY2(p.shown.isEmpty(), qPrintable(p.lastPrompt()));
        QCOMPARE(db.scalar("SELECT TELEFON FROM KO_TER WHERE COD = 1500").toString(), QStringLiteral("0722"));
        QCOMPARE(grid()->row(), grid()->rowCount() - 1);
        // After the list is read anew, the selected row must still be COD 1500.
        QCOMPARE(grid()->recordsetModel()->value(grid()->row(), grid()->column(QStringLiteral("COD")).index()).toInt(), 1500);
    }

    void fieldRulesOnLeaving()
    {
        RecordingPresenter p;
        open();
        // The window must be active so that moving focus between edits triggers their leave
        // handling.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        tab(1);
        auto *ct = child<QLineEdit>(QStringLiteral("TextCT"));
        auto *reg = child<QLineEdit>(QStringLiteral("txtRegComert"));
        type(ct, QStringLiteral("de"));
        type(reg, QStringLiteral("j40/1"));
        field(1)->setFocus();
        // Leaving TextCT and txtRegComert uppercases them.
        QCOMPARE(ct->text(), QStringLiteral("DE"));
        QCOMPARE(reg->text(), QStringLiteral("J40/1"));
        auto *aux = child<QLineEdit>(QStringLiteral("txtCodTertAuxiliar"));
        type(aux, QStringLiteral("7x"));
        field(1)->setFocus();
        QCOMPARE(p.lastPrompt(), QStringLiteral("Trebuie sa precizati o valoare numerica!"));
        // A non-numeric auxiliary code gives a prompt and keeps focus on the field.
        QVERIFY(aux->hasFocus());
        // Salvare with no partner shown writes nothing.
        type(aux, QString());
        click("cmdModifica");
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM KO_TER").toInt(), 0);
    }

    void deleteGuardAndBalances()
    {
        db.execute("INSERT INTO KO_TER (COD, NUME, SOLD) VALUES (1, 'ALFA', 5), (2, 'BETA', 9)");
        // Every line refers to TERT 1, which makes ALFA undeletable.
        db.execute("INSERT INTO KO_LINII (NDI, NRLINIE, CONT, DEBIT, CREDIT, TERT) VALUES"
                   " (1, 1, '4111', 100, 0, 1), (1, 2, '401', 0, 30, 1), (1, 3, '5121', 50, 0, 1)");
        RecordingPresenter p;
        open();
        clickRow(0);
        p.answers << vbYes;
        click("cmdSterge");
        // The refusal must be the last prompt, and both rows stay.
        QCOMPARE(p.lastPrompt(), QStringLiteral("Societatea nu se poate sterge deoarece este utilizata in Inregistrari !"));
        QCOMPARE(grid()->rowCount(), 2);
        click("cmdSolduri");
        // The 70 comes from 100 debit on 4111 less 30 credit on 401; the 50 on 5121 is not part of
        // it. BETA has no lines and drops from 9 to 0.
        QCOMPARE(db.scalar("SELECT SOLD FROM KO_TER WHERE COD=1").toDouble(), 70.0);
        QCOMPARE(db.scalar("SELECT SOLD FROM KO_TER WHERE COD=2").toDouble(), 0.0);
        // The SOLD column shows two decimals with a comma, so 70.0 reads "70,00".
        QCOMPARE(grid()->column(QStringLiteral("SOLD")).format(Value(70.0)), QStringLiteral("70,00"));

        clickRow(1);
        // Answering No keeps the row.
        p.answers << vbNo;
        click("cmdSterge");
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM KO_TER").toInt(), 2);
        p.answers << vbYes;
        click("cmdSterge");
        // The confirmation names the code of the partner to delete, here 2.
        QCOMPARE(p.shown.at(p.shown.size() - 1).prompt, QStringLiteral("Sunteti sigur ca doriti sa stergeti societatea : 2 ?"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM KO_TER").toInt(), 1);
        QCOMPARE(grid()->rowCount(), 1);
    }

    void filterAndGroupingSort()
    {
        // The apostrophe in O'HARA checks that names with quotes load and filter.
        db.execute("INSERT INTO KO_TER (COD, NUME, TIP) VALUES (1, 'O''HARA', 'F'), (2, 'BETA', 'C'), (3, 'ALFA', 'F')");
        open();
        QCOMPARE(child<QLabel>(QStringLiteral("lblRecCount"))->text(), QStringLiteral("3"));
        // The list is first ordered by name.
        QCOMPARE(names(), (QStringList{QStringLiteral("ALFA"), QStringLiteral("BETA"), QStringLiteral("O'HARA")}));
        auto *wb = child<WhereBuilder>(QStringLiteral("WhereBuilder"));
        // ID_Tarif is not offered as a filter field, and CodVechi appears under its caption.
        QVERIFY(!wb->fields().contains(QStringLiteral("ID_Tarif")));
        QCOMPARE(wb->fields().item(QStringLiteral("CodVechi")).caption, QStringLiteral("CODTERTAUX"));
        const int i = wb->addCriterion();
        // The fields are offered by readable names, never by their columns'.
        QStringList offered;
        // Collects the field captions offered in the new criterion's combo.
        for (int f = 0; f < wb->fieldBox(i)->count(); ++f)
            offered << wb->fieldBox(i)->itemText(f);
        for (const char *raw : {"CODFISCAL", "NUMEDELEGAT", "CONTBANCAR", "NUME", "PlatesteTVA"})
            QVERIFY2(!offered.contains(QLatin1String(raw)), raw);
        for (const char *readable : {"COD FISCAL", "NUME DELEGAT", "CONT BANCAR", "DENUMIRE"})
            QVERIFY2(offered.contains(QLatin1String(readable)), readable);
        wb->fieldBox(i)->setCurrentIndex(wb->fieldBox(i)->findText(QStringLiteral("DENUMIRE")));
        // A lowercase value with an apostrophe must still find the uppercase O'HARA.
        QTest::keyClicks(wb->valueEditor(i), QStringLiteral("o'hara"));
        click("cmdCauta");
        QCOMPARE(names(), QStringList{QStringLiteral("O'HARA")});
        QCOMPARE(child<QLabel>(QStringLiteral("lblRecCount"))->text(), QStringLiteral("1"));
        // With no criteria, a search brings back all three partners.
        wb->clearCriteria();
        click("cmdCauta");
        QCOMPARE(grid()->rowCount(), 3);

        grid()->groupColumn(grid()->column(QStringLiteral("TIP")).index());
        grid()->groupColumn(grid()->column(QStringLiteral("NUME")).index());
        // Grouping by TIP then NUME sorts on both columns in that order.
        QCOMPARE(grid()->sort(), QStringLiteral("[TIP], [NUME]"));
        // 'C' sorts before 'F', so BETA comes first, then the two F partners by name.
        QCOMPARE(names(), (QStringList{QStringLiteral("BETA"), QStringLiteral("ALFA"), QStringLiteral("O'HARA")}));
    }

    // A partner saved, or deleted and its code given to a new partner, at another workstation
    // since the window showed it: the save and the delete are refused and write nothing, and the
    // window reads its list again and shows the partner as stored; saved from there, it goes.
    void staleWindowRefusesAndShowsWhatIsStored_data()
    {
        // stergere picks delete over save, codRefolosit picks a deleted and reused code over a
        // plain change, and stocat is the name stored under 22 afterwards.
        QTest::addColumn<bool>("stergere");
        QTest::addColumn<bool>("codRefolosit");
        QTest::addColumn<QString>("stocat");
        QTest::newRow("salvare, codul dat altui tert") << false << true << "TERT B2";
        QTest::newRow("salvare, modificat") << false << false << "TERT B1";
        QTest::newRow("stergere, codul dat altui tert") << true << true << "TERT B2";
        QTest::newRow("stergere, modificat") << true << false << "TERT B1";
    }
    void staleWindowRefusesAndShowsWhatIsStored()
    {
        QFETCH(bool, stergere);
        QFETCH(bool, codRefolosit);
        QFETCH(QString, stocat);
        db.execute("INSERT INTO KO_TER (COD, NUME, TIP, CT) VALUES (21, 'TERT A', 'C', 'RO'), (22, 'TERT B1', 'C', 'RO')");
        RecordingPresenter p;
        open();
        clickRow(GridDriver::rowOf(grid(), QStringLiteral("COD"), Value(qint64(22))));
        tab(1);
        QCOMPARE(field(1)->text(), QStringLiteral("TERT B1"));
        // An unsaved edit to REPREZ that the refused action must discard.
        type(field(8), QStringLiteral("CONTACT A"));

        // Another workstation, through the partner record.
        if (codRefolosit) {
            // The helper must report that code 22 was given to the new partner.
            QCOMPARE(NomenclatorFixture::tertStersSiCodulRefolosit(22, QStringLiteral("TERT B2")), 22);
        } else {
            // The plain-change case saves 22 through cBLLTerti with the same name and a new phone,
            // so the stored row differs from the one the window read.
            const Recordset listaB = cBLLTerti::Lista();
            TertDetaliu t;
            t.Campuri[1] = QStringLiteral("TERT B1");
            t.Campuri[2] = QStringLiteral("C");
            t.Campuri[9] = QStringLiteral("0721");
            QVERIFY(cBLLTerti::Salveaza(22, t, listaB, NomenclatorFixture::randul(listaB, QStringLiteral("COD"), Value(qint64(22)))).ok);
        }
        // Snapshot of the stored data, so the refused action can be shown to write nothing.
        const QString inainte = NomenclatorFixture::continut(db);

        if (stergere) {
            // The delete is pressed from the list tab.
            tab(0);
            p.answers << vbYes;
            click("cmdSterge");
        } else {
            click("cmdModifica");
        }
        QVERIFY2(p.lastPrompt().contains(QStringLiteral(" a fost modificat sau sters la alta statie de lucru !")), qPrintable(p.lastPrompt()));
        QCOMPARE(NomenclatorFixture::continut(db), inainte);
        // Read again: the list and the detail show the partner now stored under 22.
        QCOMPARE(names(), (QStringList{QStringLiteral("TERT A"), stocat}));
        QCOMPARE(field(1)->text(), stocat);
        // The reload shows the stored REPREZ, which is empty, instead of the typed edit.
        QCOMPARE(field(8)->text(), QString());
        // The prompt count is taken here, so the next save can be shown to pass without any
        // prompt.
        const int shown = int(p.shown.size());
        tab(1);
        type(field(8), QStringLiteral("CONTACT A"));
        click("cmdModifica");
        QCOMPARE(int(p.shown.size()), shown);
        // For example, the reused-code rows expect "TERT B2/CONTACT A".
        QCOMPARE(db.scalar("SELECT NUME || '/' || REPREZ FROM KO_TER WHERE COD = 22").toString(), stocat + QStringLiteral("/CONTACT A"));
    }
};

// Creates the application and runs every private slot as a test; the moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(tst_frmTerti)
#include "tst_frmTerti.moc"
