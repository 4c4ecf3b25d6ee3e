/*
 * Feeds the note-of-calculation and tariff windows' grids malformed and out-of-range values,
 * checks that currency pickers leave out the "ROL" row, and checks that a four-decimal price is
 * shown whole. init builds a fresh company database each time, with parties, a tariff and a
 * service article. openWindow creates either window over that data, and cleanup drops the
 * connection. The malformed test walks every updatable, visible, non-empty grid and types each
 * value into each eligible column of the first row. It then fails on any "Eroare -1" message or on
 * any stored amount that Currency cannot hold.
 */
#include "OrderFixture.h"
#include "CompanyFixture.h"
#include "DbGrid.h"
#include "DeclType.h"
#include "GridDriver.h"
#include "Module1.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "basUtilities.h"
#include "cBLLNotaCalculatie.h"
#include "DbDropDown.h"
#include "FormDriver.h"
#include "frmCerereTransfer.h"
#include "frmComandaImport.h"
#include "frmFacturaImport.h"
#include "frmNotaCalculatie.h"
#include "frmTarife.h"

#include <QComboBox>

#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <cmath>

// Every editable money, quantity and date column of the document windows' grids, fed values out
// of range and malformed: each is refused or taken, the program goes on (an error escaping a
// handler fails the test), and what is stored stays readable.
class tst_documentgrids : public QObject {
    Q_OBJECT

    CompanyFixture m_fixture;
    Connection m_db;
    // Holds the key of the tariff created in init; openWindow builds the note against this tariff.
    qint32 m_tarif = 0;

    // Any window name other than frmNotaCalculatie opens the tariff window. For the note, any
    // failing setup step aborts the whole run through qFatal rather than failing one row.
    std::unique_ptr<QWidget> openWindow(const QString &window, double pret = 100)
    {
        std::unique_ptr<QWidget> w;
        if (window == QLatin1String("frmNotaCalculatie")) {
            OrderFixture::Comanda o;
            cBLLNotaCalculatie n;
            n.setID_Tarif(m_tarif);
            if (!n.AddFromComanda(OrderFixture::comanda(m_db, o), QDate(2026, 3, 4), true))
                qFatal("no note");
            // Asks for four declaration articles before Update and Articole2DVI, so the note's
            // declaration grid has rows to edit.
            n.setNrArticoleDVI(4);
            if (!n.Update() || !n.Articole2DVI())
                qFatal("no declarations");
            // The service line always has quantity 2 and a stored total of 200, whatever pret is;
            // only the unit price follows the argument.
            m_db.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie_Articole (ID_NotaCalculatie, ID_Articol, Articol, "
                                        "Cant, Pret, PretTotal) VALUES (?, 'SRV1', 'Transport', 2, ?, 200)"),
                         {Value(n.Pk()), Value(pret)});
            auto *note = new frmNotaCalculatie;
            note->LoadNotaCalculatie(n.Pk());
            w.reset(note);
        } else {
            w = std::make_unique<frmTarife>();
        }
        // The large size gives the grids room to be laid out and shown before cells are clicked.
        w->resize(1200, 800);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qFatal("not shown");
        // The tariff window gets a click on row 0's Observatii cell in grdTarife before its grids
        // are walked.
        if (window == QLatin1String("frmTarife"))
            GridDriver::clickCell(TestSupport::child<DbGrid>(w.get(), QStringLiteral("grdTarife")), 0, QStringLiteral("Observatii"));
        return w;
    }

    // The grid's tab, when it lies on one, made current so the grid can be clicked.
    static void bringForward(DbGrid *grid)
    {
        // A QTabWidget keeps its pages inside an internal stacked widget, so a page's grandparent
        // is the tab widget; indexOf confirms p is a page. Going up through every ancestor also
        // brings nested tabs forward.
        for (QWidget *p = grid; p && p->parentWidget(); p = p->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(p->parentWidget()->parentWidget()); tabs && tabs->indexOf(p) >= 0)
                tabs->setCurrentWidget(p);
    }

private slots:
    void initTestCase()
    {
        m_fixture.prepare();
        basUtilities::setProgramFolder(TestSupport::binDir());
    }

    void init()
    {
        Session::reset();
        m_db = m_fixture.fresh();
        gUserName = QStringLiteral("ION");
        gDeviza = QStringLiteral("EUR");
        OrderFixture::parties(m_db);
        m_tarif = OrderFixture::tarif(m_db, {{0.5, 50, 10, false}, {1, 50, 20, true}, {}, {0, 2, 0, false},
                                             {40, 0, 0, true}, {15, 0, 0, false}, {25, 0, 0, false}});
        m_db.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DenArt) VALUES ('SRV1', 'Transport')"));
        m_db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, "
                                    "PretStandard) VALUES ('SRV1', 'Transport', ?, 2, 10, 100)"),
                     {Value(m_tarif)});
    }

    void cleanup()
    {
        m_db = Connection();
        Connection::closeAll();
    }

    void malformedValuesNeverEndTheProgram_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("typed");
        // The values cover doubles beyond range, too many digits, a negative, plain text, repeated
        // separators, a day the month lacks, tiny values, inf, NaN and a doubled sign.
        const char *values[] = {"1e300", "-1e300", "1000000000000000", "99999999999999999999", "-5", "abc",
                                "1.2.3", "1.5", "12,5,5", "31.02.2026", "0,00001", "1e-300", "inf", "NaN", "--1"};
        // Two windows times fifteen values give thirty data rows, each named by window and value.
        for (const char *window : {"frmNotaCalculatie", "frmTarife"})
            for (const char *v : values)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(window), QLatin1String(v))))
                    << QString::fromLatin1(window) << QString::fromLatin1(v);
    }
    void malformedValuesNeverEndTheProgram()
    {
        QFETCH(QString, window);
        QFETCH(QString, typed);
        RecordingPresenter boxes;
        // Every yes/no question is declined, so no confirmation can start extra work.
        boxes.defaultAnswer = vbNo;
        std::unique_ptr<QWidget> w = openWindow(window);
        int edited = 0;
        for (DbGrid *grid : w->findChildren<DbGrid *>()) {
            // Grids that are read-only, refuse updates or have no rows offer no cell to type into.
            if (!grid->isUpdatable() || !grid->allowUpdate() || grid->rowCount() == 0)
                continue;
            bringForward(grid);
            // A grid still hidden after its tab is brought forward cannot be clicked, so it is
            // skipped.
            if (!grid->isVisible())
                continue;
            for (int c = 0; c < grid->columnCount(); ++c) {
                DbGridColumn &column = grid->column(c);
                const int type = grid->recordset().field(c).type;
                const int category = Module1::FieldTypeCategory(type);
                // Only visible, unlocked, non-Boolean columns whose Module1::FieldTypeCategory is
                // 0 or 2 are fed values.
                if (!column.visible() || column.locked() || type == AdoType::Boolean || (category != 0 && category != 2))
                    continue;
                const QString field = grid->recordset().field(c).name;
                // A null editor means the cell would not open for typing; such cells are neither
                // edited nor counted.
                QLineEdit *e = GridDriver::replaceInCell(grid, 0, field, typed);
                if (!e)
                    continue;
                ++edited;
                // Moving down leaves the cell, so the value is either taken or refused. An editor
                // still open after that is escaped, and the view's Escape plus cancelRow drop the
                // row's edit before the next column starts.
                QTest::keyClick(e, Qt::Key_Down);
                if (QLineEdit *still = GridDriver::editor(grid))
                    QTest::keyClick(still, Qt::Key_Escape);
                QTest::keyClick(grid->view(), Qt::Key_Escape);
                grid->cancelRow();
            }
        }
        // At least one edited cell is required, so a window whose grids offered nothing cannot
        // pass.
        QVERIFY(edited > 0);
        for (const MessageRequest &m : boxes.shown)
            QVERIFY2(!m.prompt.startsWith(QStringLiteral("Eroare -1")), qPrintable(m.prompt));
        // The window is closed and destroyed before its tables are read back.
        w->close();
        w.reset();
        // What the grids wrote reads back as numbers the money type can hold.
        for (const char *sql : {"SELECT Valoare FROM CV_Nota_Calculatie_DVI", "SELECT Total FROM CV_Nota_Calculatie_DVI",
                                "SELECT Pret FROM CV_Nota_Calculatie_Articole", "SELECT PretTotal FROM CV_Nota_Calculatie_Articole",
                                "SELECT Tarif FROM CV_Tarife_Articole_Fixe", "SELECT PretStandard FROM CV_Tarife_Articole",
                                "SELECT Tarif FROM CV_Tarife_Articole"}) {
            Recordset rs = m_db.query(QString::fromLatin1(sql));
            // Null values are skipped; every other value must be one that Currency can hold.
            for (; !rs.eof(); rs.moveNext())
                if (!rs.value(0).isNull())
                    QVERIFY2(Currency::canHold(rs.value(0).toDouble()), sql);
        }
    }

    // A document is made out in a currency, never in "ROL": that row only marks a database whose
    // old lei were converted. Every list a new document's currency is picked from leaves it out.
    void currencyListsLeaveOutTheRedenominationMark_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("lists");
        QTest::newRow("invoice") << "frmFacturaImport" << QStringList{"bID_Deviza"};
        QTest::newRow("order") << "frmComandaImport" << QStringList{"bID_Deviza"};
        QTest::newRow("note") << "frmNotaCalculatie" << QStringList{"bID_Deviza", "cboID_Deviza"};
        QTest::newRow("transfer request") << "frmCerereTransfer" << QStringList{"cboDevizaBen", "cboDevizaInt"};
    }
    void currencyListsLeaveOutTheRedenominationMark()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, lists);
        // INSERT OR IGNORE leaves existing EUR or ROL rows as they are and adds only those
        // missing.
        m_db.execute(QStringLiteral("INSERT OR IGNORE INTO KO_VAL (COD, TITLU) VALUES ('EUR', 'Euro'), ('ROL', 'LEI VECHI')"));
        RecordingPresenter boxes;
        std::unique_ptr<QWidget> w;
        if (window == QLatin1String("frmFacturaImport"))
            w = std::make_unique<frmFacturaImport>();
        else if (window == QLatin1String("frmComandaImport"))
            w = std::make_unique<frmComandaImport>();
        else if (window == QLatin1String("frmNotaCalculatie"))
            w = std::make_unique<frmNotaCalculatie>();
        else
            w = std::make_unique<frmCerereTransfer>();
        QVERIFY(FormDriver::showActive(w.get()));
        for (const QString &name : lists) {
            QStringList offered;
            // A QComboBox list is read from its item texts; otherwise the list is a DbDropDown,
            // and its recordset's COD column is read.
            if (auto *combo = w->findChild<QComboBox *>(name)) {
                for (int i = 0; i < combo->count(); ++i)
                    offered << combo->itemText(i);
            } else {
                const Recordset &rows = TestSupport::child<DbDropDown>(w.get(), name)->recordset();
                for (int i = 0; i < rows.recordCount(); ++i)
                    offered << rows.valueAt(i, rows.fieldIndex(QStringLiteral("COD"))).toDisplayString();
            }
            // EUR must be offered, so an empty or unfilled list cannot pass the check on ROL that
            // follows.
            QVERIFY2(offered.contains(QStringLiteral("EUR")), qPrintable(name + QLatin1Char(' ') + offered.join(QLatin1Char(','))));
            QVERIFY2(!offered.contains(QStringLiteral("ROL")), qPrintable(name + QLatin1Char(' ') + offered.join(QLatin1Char(','))));
        }
        w->close();
    }

    // A unit price is shown with every decimal it has, in the note's service lines as in the tariff.
    void notePriceShownWithItsDecimals()
    {
        // The service line is given a unit price of 1.2345, which has four decimals.
        std::unique_ptr<QWidget> w = openWindow(QStringLiteral("frmNotaCalculatie"), 1.2345);
        DbGrid *g = TestSupport::child<DbGrid>(w.get(), QStringLiteral("grdArticole"));
        const int c = g->column(QStringLiteral("Pret")).index();
        QStringList shown;
        for (int r = 0; r < g->rowCount(); ++r)
            shown << g->column(c).format(g->recordsetModel()->value(r, c));
        // All four decimals must appear, with a comma before them, in at least one row.
        QVERIFY2(shown.contains(QStringLiteral("1,2345")), qPrintable(shown.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(tst_documentgrids)
#include "tst_documentgrids.moc"
