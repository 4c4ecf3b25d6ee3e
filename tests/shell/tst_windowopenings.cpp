#include "CompanyFixture.h"
#include "FacturaFixture.h"
#include "OrderFixture.h"
#include "RecordingPresenter.h"
#include "TestSupport.h"

#include "DbGrid.h"
#include "ShellWindows.h"
#include "WindowRegistry.h"
#include "basUtilities.h"
#include "cBLLFacturaImport.h"

#include <QComboBox>
#include <QtTest>
#include <sqlite3.h>

// Every window opens while another workstation holds a write transaction on the company: an
// opening reads, it never takes the write lock. This process's connection is told not to wait for
// a lock at all, so an opening that wanted it fails at once with its error box instead of
// hanging for the busy timeout.
class tst_windowopenings : public QObject {
    Q_OBJECT

    CompanyFixture m_fixture;
    Connection m_db;

    // Another workstation inside its write transaction on the same file: it holds the write lock
    // until the guard ends, and its change is never committed.
    class OtherWriter {
    public:
        explicit OtherWriter(const QString &path)
        {
            if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                qFatal("no second connection");
            if (sqlite3_exec(m_db, "BEGIN IMMEDIATE; UPDATE KO_TER SET NUME = NUME WHERE COD = 10", nullptr, nullptr, nullptr)
                != SQLITE_OK)
                qFatal("no write lock: %s", sqlite3_errmsg(m_db));
        }
        ~OtherWriter()
        {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(m_db);
        }

    private:
        sqlite3 *m_db = nullptr;
    };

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
        FacturaFixture::societate(m_db);
        FacturaFixture::nota(m_db, {.depozitare = 100, .articole = {{"A1", "Expertiza", 50}}});
        cBLLFacturaImport f;
        if (!FacturaFixture::factura(f, QStringLiteral("F1")))
            qFatal("no invoice");
        // A request of the intermediary 20 whose line expires today.
        const qint32 linie = OrderFixture::cerere(m_db, QStringLiteral("CT1"), 1);
        m_db.execute(QStringLiteral("UPDATE CV_Cerere_Transfer SET ID_Intermediar = 20"));
        m_db.execute(QStringLiteral("UPDATE CV_Cerere_Transfer_Detalii SET DataExpirare = date('now', 'localtime') "
                                    "WHERE ID_CerereTransfer = ?"),
                     {Value(linie)});
        m_db.execute(QStringLiteral("INSERT INTO TM_TARI (den_tara) VALUES ('Austria')"));
        m_db.execute(QStringLiteral("INSERT INTO TM_STATIUNI (den_loc) VALUES ('Nadlac')"));
    }
    void cleanup()
    {
        m_db = Connection();
        Connection::closeAll();
    }

    void opensAtOnceWithItsListsFilled_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("list");   // a grid or pick list that shows stored rows at once
        QTest::newRow("invoice") << "frmFacturaImport" << "grdAntet";
        QTest::newRow("invoice clients") << "frmFacturaImport" << "bID_Client";
        QTest::newRow("tariffs") << "frmTarife" << "grdTarife";
        QTest::newRow("notes") << "frmNotaCalculatie" << "grdNoteCalculatie";
        QTest::newRow("orders") << "frmComandaImport" << "grdListaComenzi";
        QTest::newRow("transfer request") << "frmCerereTransfer" << "grdListaCT";
        QTest::newRow("partners") << "frmTerti" << "";
        QTest::newRow("articles") << "frmArticole" << "";
        QTest::newRow("article families") << "frmFamArticole" << "grdDataGrid";
        QTest::newRow("currencies") << "frmValute" << "grdValute";
        QTest::newRow("VAT rates") << "frmCoteTVA" << "grdDataGrid";
        QTest::newRow("countries") << "frmTari" << "grdTari";
        QTest::newRow("customs offices") << "frmVama" << "grdVama";
        QTest::newRow("kinds of goods") << "frmTipMarfa" << "";
        QTest::newRow("users") << "frmUtilizatori" << "grdDataGrid";
        QTest::newRow("company parameters") << "frmParamSoc" << "grdConturi";
        QTest::newRow("expired requests") << "frmCereriExpirate" << "grdCereri";
    }
    void opensAtOnceWithItsListsFilled()
    {
        QFETCH(QString, window);
        QFETCH(QString, list);
        RecordingPresenter boxes;
        WindowRegistry registry;
        ShellWindows::registerAll(registry);
        QVERIFY(!registry.isPlaceholder(window));
        sqlite3_busy_timeout(Connection::openConnectionString(gConnectionString).handle(), 0);

        OtherWriter other(Connection::openConnectionString(gConnectionString).path());
        std::unique_ptr<QWidget> w = registry.create(window);
        w->resize(1200, 800);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastPrompt()));
        int rows = 0;
        if (auto *combo = list.isEmpty() ? nullptr : w->findChild<QComboBox *>(list))
            rows = combo->count();
        for (DbGrid *grid : w->findChildren<DbGrid *>())
            if (list.isEmpty() || grid->objectName() == list)
                rows = std::max(rows, grid->rowCount());
        QVERIFY2(rows > 0, qPrintable(window + QStringLiteral(": ") + (list.isEmpty() ? QStringLiteral("no list") : list)
                                      + QStringLiteral(" empty")));
        w.reset();
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastPrompt()));
    }
};

QTEST_MAIN(tst_windowopenings)
#include "tst_windowopenings.moc"
