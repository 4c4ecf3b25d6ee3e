/*
 * Drives three document windows (tariff, transfer request and import invoice) through their grids
 * and buttons, against a fresh company database. Each test stores one document with storeDocument
 * and opens its window with openWindow, which chooses that document in the window's list. The test
 * then types into a line cell and presses the window's buttons through press. It reads the stored
 * rows back through m_db. A RecordingPresenter gathers the message boxes shown, so the tests can
 * check their prompts or that none appeared. init gives every test a fresh connection, session,
 * user and currency, and cleanup drops them.
 */
#include "CompanyFixture.h"
#include "DbGrid.h"
#include "FacturaFixture.h"
#include "GridDriver.h"
#include "OrderFixture.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "basUtilities.h"
#include "cBLLFacturaImport.h"
#include "frmCerereTransfer.h"
#include "frmFacturaImport.h"
#include "frmTarife.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The document windows with a header over line grids: a line still being typed when the clerk
// presses the window's "new" or "Salvare" belongs to the document it was typed in. It is written
// there (or, refused, stays in its cell to be mended), and never makes a second document or a
// refusal that names another user.
class tst_pendinglines : public QObject {
    Q_OBJECT

    CompanyFixture m_fixture;
    // The connection that the helpers and tests share. init replaces it for each test and cleanup
    // empties it.
    Connection m_db;

    // The names of the window's line grid and buttons, plus SQL counting its stored documents, so
    // one test body serves all three windows.
    struct Document {
        const char *grid;
        const char *newButton;
        const char *saveButton;
        const char *count;   // the documents stored
    };

    // Any window name other than the two checked falls through to the import invoice's values.
    static Document document(const QString &window)
    {
        if (window == QLatin1String("frmTarife"))
            return {"grdArticole", "cmdNou", "cmdSalvare", "SELECT COUNT(*) FROM CV_TARIF"};
        if (window == QLatin1String("frmCerereTransfer"))
            return {"grdDetalii", "cmdFacturaNoua", "cmdSalvare", "SELECT COUNT(*) FROM CV_Cerere_Transfer"};
        return {"grdDetalii", "cmdFacturaNoua", "cmdSalvare", "SELECT COUNT(*) FROM CV_Factura_Import"};
    }

    // The window with its one stored document chosen in its list.
    std::unique_ptr<QWidget> openWindow(const QString &window)
    {
        std::unique_ptr<QWidget> w;
        QString list;
        if (window == QLatin1String("frmTarife")) {
            w = std::make_unique<frmTarife>();
            list = QStringLiteral("grdTarife");
        } else if (window == QLatin1String("frmCerereTransfer")) {
            w = std::make_unique<frmCerereTransfer>();
            list = QStringLiteral("grdListaCT");
        } else {
            w = std::make_unique<frmFacturaImport>();
            list = QStringLiteral("grdAntet");
        }
        w->resize(1200, 800);
        w->show();
        // qFatal aborts the whole run, not just the current data row, when the window never shows.
        if (!QTest::qWaitForWindowExposed(w.get()))
            qFatal("not shown");
        QApplication::setActiveWindow(w.get());
        DbGrid *g = TestSupport::child<DbGrid>(w.get(), list);
        // Exactly one row is expected, because storeDocument adds one document to a database that
        // init made fresh.
        if (g->rowCount() != 1)
            qFatal("no document in the list");
        // Row 0 becomes the current row and the only selected bookmark before selChange is
        // emitted, so that document counts as the chosen one.
        g->setRow(0);
        g->clearSelBookmarks();
        g->selectBookmark(g->bookmark());
        emit g->selChange();
        // Column 1 of the chosen row is then clicked, as a clerk would click it.
        GridDriver::clickCell(g, 0, 1);
        return w;
    }

    // One stored document with a line the clerk can type into.
    void storeDocument(const QString &window)
    {
        if (window == QLatin1String("frmTarife")) {
            m_db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, "
                                        "PretStandard) VALUES ('A1', 'Expertiza', 1, 2, 10, 100)"));
        } else if (window == QLatin1String("frmCerereTransfer")) {
            OrderFixture::cerere(m_db, QStringLiteral("CT-1"), 1);
        } else if (window == QLatin1String("frmFacturaImport")) {
            cBLLFacturaImport f;
            // On failure this QVERIFY returns only from storeDocument, and the calling test goes
            // on running.
            QVERIFY(FacturaFixture::factura(f, QStringLiteral("F1")));
            // A line the clerk added (a note's lines change only with the note).
            m_db.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, "
                                        "PretValutaFT, PretFT, PretTFT, TVA, Modificabil, Total) "
                                        "VALUES (?, 'A2', 'Fotocopii', 1, 0, 10, 10, 1.9, 1, 11.9)"),
                         {Value(f.Pk())});
        }
    }

    void press(QWidget *w, const char *name)
    {
        auto *b = TestSupport::child<QPushButton>(w, QString::fromLatin1(name));
        // A disabled button would swallow the click silently, so the test fails here instead.
        QVERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        // Lets the work queued by the click run before the next press or check.
        QApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        m_fixture.prepare();
        // The program folder is set once for the whole run. The database setup in init repeats for
        // each test.
        basUtilities::setProgramFolder(TestSupport::binDir());
    }

    void init()
    {
        // Every test starts from a reset session and a fresh database, with user ION and currency
        // EUR.
        Session::reset();
        m_db = m_fixture.fresh();
        gUserName = QStringLiteral("ION");
        gDeviza = QStringLiteral("EUR");
        FacturaFixture::societate(m_db);
        m_db.execute(QStringLiteral("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (9, '4427', 19)"));
        m_db.execute(QStringLiteral("UPDATE CV_TARIF SET Observatii = 'Standard', IsPublic = 1 WHERE ID_Tarif = 1"));
        m_db.execute(QStringLiteral("UPDATE KO_TER SET ID_Tarif = 1 WHERE COD = 10"));
    }

    void cleanup()
    {
        // The test's own handle is released first, so that closeAll can close every connection.
        m_db = Connection();
        Connection::closeAll();
    }

    void lineTypedBeforeNewOrSaveGoesToItsDocument_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");   // the cell keeps it, the line stays as stored
        QTest::addColumn<QString>("sql");    // the line's cell as stored
        // %1 takes the field name, and ORDER BY with LIMIT 1 reads the first stored line.
        const QString tarif = QStringLiteral("SELECT %1 FROM CV_Tarife_Articole WHERE ID_Tarif = 1 ORDER BY ID_Asociere LIMIT 1");
        const QString cerere = QStringLiteral("SELECT %1 FROM CV_Cerere_Transfer_Detalii ORDER BY ID_CerereTransfer LIMIT 1");
        // There is no ordering here, because storeDocument inserts a single invoice line.
        const QString factura = QStringLiteral("SELECT %1 FROM CV_Factura_Import_Detalii");
        QTest::newRow("tariff, a price typed, then Adaugare") << "frmTarife" << "PretStandard" << "123" << false << tarif;
        QTest::newRow("request, a document typed") << "frmCerereTransfer" << "NrDocTransport" << "AWB-77" << false << cerere;
        QTest::newRow("request, a value refused") << "frmCerereTransfer" << "Valoare" << "abc" << true << cerere;
        QTest::newRow("invoice, a remark typed") << "frmFacturaImport" << "Explicatie" << "Urgent" << false << factura;
        QTest::newRow("invoice, a quantity refused") << "frmFacturaImport" << "Cant" << "abc" << true << factura;
    }
    void lineTypedBeforeNewOrSaveGoesToItsDocument()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, sql);
        storeDocument(window);
        // For example, the tariff row gives SELECT PretStandard FROM CV_Tarife_Articole WHERE
        // ID_Tarif = 1 ORDER BY ID_Asociere LIMIT 1.
        const QString stored = sql.arg(field);
        // The stored value before typing. Refused rows must still read back as this value after
        // both presses.
        const Value before = m_db.scalar(stored);
        const Document d = document(window);
        RecordingPresenter boxes;
        std::unique_ptr<QWidget> w = openWindow(window);
        DbGrid *lines = TestSupport::child<DbGrid>(w.get(), QString::fromLatin1(d.grid));
        QVERIFY(lines->rowCount() > 0);
        // The typed text is left in the cell's editor, so the line is still pending when the first
        // button is pressed.
        QLineEdit *cell = GridDriver::replaceInCell(lines, 0, field, typed);
        QVERIFY(cell);
        // "New" is pressed before save. The count check below then proves that neither press
        // stored a second document.
        press(w.get(), d.newButton);
        press(w.get(), d.saveButton);

        // One document is stored in every case, the one opened in the window.
        QCOMPARE(m_db.scalar(QString::fromLatin1(d.count)).toInt(), 1);
        if (refused)
            QCOMPARE(m_db.scalar(stored), before);
        else
            QCOMPARE(m_db.scalar(stored).toString(), typed);
        // Any prompt containing "modificat" fails the test, and the prompt is printed as the
        // failure message.
        for (const MessageRequest &m : boxes.shown)
            QVERIFY2(!m.prompt.contains(QStringLiteral("modificat")), qPrintable(m.prompt));
        // A refused typing is still in its cell, to be mended.
        if (refused) {
            // After both presses an editor must still be open and still hold the refused text.
            QLineEdit *still = GridDriver::editor(lines);
            QVERIFY(still);
            QCOMPARE(still->text(), typed);
        }
        w->close();
    }

    // The window's "new" empties the header and with it every line grid: the grids show the
    // document in the header or none, so nothing typed under a new header reaches the one before.
    void newHeaderShowsNoLinesOfTheDocumentBefore_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("grids");
        // For each window, every line grid the header drives. The first grid listed is the one
        // expected to hold the stored line.
        QTest::newRow("tariff") << "frmTarife" << QStringList{"grdArticole", "grdArticoleFixe"};
        QTest::newRow("request") << "frmCerereTransfer" << QStringList{"grdDetalii"};
        QTest::newRow("invoice") << "frmFacturaImport" << QStringList{"grdDetalii", "grdDetaliiFixe"};
    }
    void newHeaderShowsNoLinesOfTheDocumentBefore()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, grids);
        storeDocument(window);
        RecordingPresenter boxes;
        std::unique_ptr<QWidget> w = openWindow(window);
        // Only the first grid is checked for rows before "new". After "new", every listed grid
        // must be empty.
        QVERIFY(TestSupport::child<DbGrid>(w.get(), grids.first())->rowCount() > 0);
        press(w.get(), document(window).newButton);
        for (const QString &g : grids)
            QVERIFY2(TestSupport::child<DbGrid>(w.get(), g)->rowCount() == 0, qPrintable(g));
        // Pressing "new" must show no message box at all.
        QCOMPARE(boxes.shown.size(), 0);
        w->close();
    }
};

// Creates the application and runs every private slot, with the _data slots feeding the rows of
// their tests.
QTEST_MAIN(tst_pendinglines)
#include "tst_pendinglines.moc"
