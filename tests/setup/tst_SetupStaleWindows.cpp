#include "CompanyFixture.h"

#include "DbGrid.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "PasswordHash.h"
#include "RecordingPresenter.h"
#include "RecordsetModel.h"
#include "TabelSetup.h"
#include "frmCoteTVA.h"
#include "frmMagazii.h"
#include "frmParamSoc.h"
#include "frmSelUser.h"
#include "frmTari.h"
#include "frmTipMarfa.h"
#include "frmUtilizatori.h"
#include "frmValute.h"
#include "frmVama.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

// The setup windows against another workstation on the same company file: a write from a window
// that no longer shows what is stored is refused, writes nothing, and the window then shows what is
// stored, so the next save is not refused again. Opening a window writes nothing, also on a file an
// older program left.
using namespace GridDriver;

namespace {

using Factory = std::function<QWidget *()>;

}

Q_DECLARE_METATYPE(Factory)

class tst_SetupStaleWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_fixture.prepare(); }
    void init()
    {
        m_cn = m_fixture.fresh();
        gUserName = QStringLiteral("ADMIN");
        gTipUtilizator = 0;
    }
    void cleanup()
    {
        m_cn = Connection();
        Connection::closeAll();
    }

    void openingWritesNothing_data();
    void openingWritesNothing();
    void nameRenamedElsewhere_data();
    void nameRenamedElsewhere();
    void vatRateDeletedAndItsCodeTakenAgain();
    void warehouseRenamedElsewhere();
    void userMadeAgainElsewhereKeepsItsPassword();
    void parametersSavedElsewhere();

private:
    CompanyFixture m_fixture;
    Connection m_cn;
};

void tst_SetupStaleWindows::openingWritesNothing_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::newRow("frmCoteTVA") << Factory([] { return new frmCoteTVA; });
    QTest::newRow("frmValute") << Factory([] { return new frmValute; });
    QTest::newRow("frmTari") << Factory([] { return new frmTari; });
    QTest::newRow("frmVama") << Factory([] { return new frmVama; });
    QTest::newRow("frmMagazii") << Factory([] { return new frmMagazii; });
    QTest::newRow("frmTipMarfa") << Factory([] { return new frmTipMarfa; });
    QTest::newRow("frmUtilizatori") << Factory([] { return new frmUtilizatori; });
    QTest::newRow("frmSelUser") << Factory([] { return new frmSelUser; });
    QTest::newRow("frmParamSoc") << Factory([] { return new frmParamSoc; });
}

// What an older program left (no accounts of the fixed articles, no name of the assistance line,
// no fixed invoice articles) is the structure upgrade's to mend: no window writes at its opening.
void tst_SetupStaleWindows::openingWritesNothing()
{
    QFETCH(Factory, factory);
    m_cn.execute(QStringLiteral("DELETE FROM CV_ArticoleFixeConturi"));
    m_cn.execute(QStringLiteral("DELETE FROM CV_Factura_Articole_Fixe"));
    m_cn.execute(QStringLiteral("UPDATE KO_PAR SET DenAsistenta = NULL"));
    m_cn.execute(QStringLiteral("INSERT INTO CV_TipMarfa (Denumire) VALUES ('Textile')"));
    const QString before = TestSupport::databaseRows(m_cn);
    RecordingPresenter presenter;
    std::unique_ptr<QWidget> w(factory());
    QVERIFY(FormDriver::showActive(w.get()));
    QCoreApplication::processEvents();
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
    QCOMPARE(TestSupport::databaseRows(m_cn), before);
}

void tst_SetupStaleWindows::nameRenamedElsewhere_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("Fel Marfa") << Factory([] { return new frmTipMarfa; }) << "TDBGrid" << "CV_TipMarfa" << "ID_TipMarfa" << "Denumire";
    QTest::newRow("Tari") << Factory([] { return new frmTari; }) << "grdTari" << "TM_TARI" << "COD_TARA" << "DEN_TARA";
    QTest::newRow("Vami") << Factory([] { return new frmVama; }) << "grdVama" << "TM_STATIUNI" << "cod_loc" << "den_loc";
}

// A name changed in the grid of a row renamed elsewhere: refused, the grid shows the stored name,
// and the name typed again is saved.
void tst_SetupStaleWindows::nameRenamedElsewhere()
{
    QFETCH(Factory, factory);
    QFETCH(QString, grid);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, name);
    m_cn.execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (1, 'Textile'), (2, 'Vinuri')").arg(table, key, name));
    const QString stored = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 1").arg(name, table, key);
    RecordingPresenter presenter;
    std::unique_ptr<QWidget> w(factory());
    QVERIFY(FormDriver::showActive(w.get()));
    auto *g = w->findChild<DbGrid *>(grid);
    m_cn.execute(QStringLiteral("UPDATE %1 SET %2 = 'Textile B' WHERE %3 = 1").arg(table, name, key));
    QVERIFY(replaceInCell(g, 0, name, "Textile A"));
    QTest::keyClick(editor(g), Qt::Key_Return);
    QTest::keyClick(g->view(), Qt::Key_Down);
    QTRY_COMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.lastPrompt(), TabelSetup::refuzModificat());
    QCOMPARE(m_cn.scalar(stored).toString(), QString("Textile B"));
    QTRY_COMPARE(cellValue(g, 0, name).toString(), QString("Textile B"));
    presenter.clear();
    QVERIFY(replaceInCell(g, 0, name, "Textile A"));
    QTest::keyClick(editor(g), Qt::Key_Return);
    QTest::keyClick(g->view(), Qt::Key_Down);
    QTRY_COMPARE(m_cn.scalar(stored).toString(), QString("Textile A"));
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
}

// B deletes rate 4 and adds 9 %, which takes code 4 again (max + 1): A's "Stergere" of the 24 % it
// shows takes nothing, and the list shows B's rate.
void tst_SetupStaleWindows::vatRateDeletedAndItsCodeTakenAgain()
{
    m_cn.execute("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (4, '4427', 24)");
    RecordingPresenter presenter;
    frmCoteTVA w;
    QVERIFY(FormDriver::showActive(&w));
    auto *grid = w.findChild<DbGrid *>("grdDataGrid");
    m_cn.execute("DELETE FROM KO_COTE WHERE COD = 4");
    QVERIFY(TabelSetup::CoteTVA().adauga(QStringLiteral("4427"), 9, nullptr).ok);
    QCOMPARE(m_cn.scalar("SELECT PROCENT FROM KO_COTE WHERE COD = 4").toInt(), 9);
    const int row = rowOf(grid, "COD", Value(4));
    QVERIFY(row >= 0);
    clickCell(grid, row, "PROCENT");
    presenter.answers = {vbYes};
    FormDriver::clickButton(&w, "cmdSterge");
    QCOMPARE(presenter.lastPrompt(), TabelSetup::refuzModificat());
    QCOMPARE(m_cn.scalar("SELECT PROCENT FROM KO_COTE WHERE COD = 4").toInt(), 9);
    QCOMPARE(cellValue(grid, rowOf(grid, "COD", Value(4)), "PROCENT").toInt(), 9);
}

// A rename from the fields of a warehouse renamed elsewhere: refused, the field shows the stored
// name, and the next rename goes through.
void tst_SetupStaleWindows::warehouseRenamedElsewhere()
{
    m_cn.execute("INSERT INTO G_MULTIMAGAZIE (COD, DENUMIRE) VALUES (1, 'DEPOZIT A')");
    RecordingPresenter presenter;
    frmMagazii w;
    QVERIFY(FormDriver::showActive(&w));
    auto *grid = w.findChild<DbGrid *>("grdDataGrid");
    clickCell(grid, 0, "DENUMIRE");
    auto *name = w.findChild<QLineEdit *>("txtNume");
    QCOMPARE(name->text(), QString("DEPOZIT A"));
    m_cn.execute("UPDATE G_MULTIMAGAZIE SET DENUMIRE = 'DEPOZIT B' WHERE COD = 1");
    name->setText("DEPOZIT C");
    FormDriver::clickButton(&w, "cmdSalvare");
    QCOMPARE(presenter.lastPrompt(), TabelSetup::refuzModificat());
    QCOMPARE(m_cn.scalar("SELECT DENUMIRE FROM G_MULTIMAGAZIE WHERE COD = 1").toString(), QString("DEPOZIT B"));
    QCOMPARE(name->text(), QString("DEPOZIT B"));
    presenter.clear();
    name->setText("DEPOZIT C");
    FormDriver::clickButton(&w, "cmdSalvare");
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
    QCOMPARE(m_cn.scalar("SELECT DENUMIRE FROM G_MULTIMAGAZIE WHERE COD = 1").toString(), QString("DEPOZIT C"));
}

// "Schimbare parola" for a user deleted and made again elsewhere under the same name and type:
// the new user keeps its own password.
void tst_SetupStaleWindows::userMadeAgainElsewhereKeepsItsPassword()
{
    m_cn.execute("INSERT INTO UTILIZATORI (NUME, PAROLA, TIP) VALUES ('ion', ?, 2)", {Value(PasswordHash::hash("vechi1"))});
    RecordingPresenter presenter;
    frmUtilizatori w;
    QVERIFY(FormDriver::showActive(&w));
    auto *grid = w.findChild<DbGrid *>("grdDataGrid");
    m_cn.execute("DELETE FROM UTILIZATORI WHERE NUME = 'ion'");
    const QString hashB = PasswordHash::hash("parolaB");
    m_cn.execute("INSERT INTO UTILIZATORI (NUME, PAROLA, TIP) VALUES ('ion', ?, 2)", {Value(hashB)});
    clickCell(grid, rowOf(grid, "NUME", Value(QStringLiteral("ion"))), "TIP");
    w.findChild<QLineEdit *>("txtParola")->setText("parolaA");
    w.findChild<QLineEdit *>("txtConfirmare")->setText("parolaA");
    FormDriver::clickButton(&w, "cmdParola");
    QCOMPARE(presenter.lastPrompt(), TabelSetup::refuzModificat());
    QCOMPARE(m_cn.scalar("SELECT PAROLA FROM UTILIZATORI WHERE NUME = 'ion'").toString(), hashB);
    // Read again, the change goes through.
    presenter.clear();
    clickCell(grid, rowOf(grid, "NUME", Value(QStringLiteral("ion"))), "TIP");
    w.findChild<QLineEdit *>("txtParola")->setText("parolaA");
    w.findChild<QLineEdit *>("txtConfirmare")->setText("parolaA");
    FormDriver::clickButton(&w, "cmdParola");
    QCOMPARE(presenter.lastPrompt(), QString("Parola utilizatorului ion a fost schimbata."));
    QVERIFY(m_cn.scalar("SELECT PAROLA FROM UTILIZATORI WHERE NUME = 'ion'").toString() != hashB);
}

// The company's name saved elsewhere after the parameters window read it: the save is refused, the
// window shows the stored name, and the next save is not refused again.
void tst_SetupStaleWindows::parametersSavedElsewhere()
{
    RecordingPresenter presenter;
    frmParamSoc w;
    QVERIFY(FormDriver::showActive(&w));
    auto *name = w.findChild<QLineEdit *>("bDENUMIRE");
    m_cn.execute("UPDATE KO_INFO SET DENUMIRE = 'Firma B'");
    name->setText("Firma A");
    w.findChild<QTabWidget *>("tabParametri")->tabBar()->setFocus();
    FormDriver::clickButton(&w, "cmdSalvare");
    QCOMPARE(presenter.lastPrompt(), TabelSetup::refuzModificat());
    QCOMPARE(m_cn.scalar("SELECT DENUMIRE FROM KO_INFO").toString(), QString("Firma B"));
    QCOMPARE(name->text(), QString("Firma B"));
    presenter.clear();
    name->setText("Firma A");
    FormDriver::clickButton(&w, "cmdSalvare");
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.lastPrompt()));
    QCOMPARE(m_cn.scalar("SELECT DENUMIRE FROM KO_INFO").toString(), QString("Firma A"));
}

QTEST_MAIN(tst_SetupStaleWindows)
#include "tst_SetupStaleWindows.moc"
