#include "CompanyFixture.h"
#include "FacturaFixture.h"
#include "OrderFixture.h"
#include "ProgramHost.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "basUtilities.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// "Stergere" pressed in a document window that shows no stored document: nothing is asked,
// nothing is said and no row goes, even for a clerk who would answer yes to any question. The
// company holds one of everything, so a delete of the wrong document would be seen.
class tst_emptydeletes : public QObject {
    Q_OBJECT

    CompanyFixture m_fixture;
    Connection m_db;

    QString stored() const
    {
        QStringList counts;
        for (const char *table : {"CV_Factura_Import", "CV_Comanda_Import", "CV_Nota_Calculatie", "CV_Cerere_Transfer",
                                  "CV_TARIF", "KO_TER", "G_ARTMAG"})
            counts << QStringLiteral("%1=%2").arg(QLatin1String(table))
                          .arg(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt());
        return counts.join(QLatin1Char(' '));
    }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        m_fixture.prepare();
        basUtilities::setProgramFolder(TestSupport::binDir());
    }

    void init()
    {
        Session::reset();
        m_db = m_fixture.fresh();
        FacturaFixture::societate(m_db);
        gDeviza = QStringLiteral("EUR");
        FacturaFixture::Nota n;
        n.depozitare = 100;
        FacturaFixture::nota(m_db, n);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F-1")));
        OrderFixture::cerere(m_db, QStringLiteral("7"), 0);
    }

    void cleanup()
    {
        m_db = Connection();
        Connection::closeAll();
    }

    void nothingShownDeletesNothing_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("state");
        // As each window opens: no invoice, a new request, a new order, no note.
        QTest::newRow("invoice") << "frmFacturaImport" << "";
        QTest::newRow("new invoice") << "frmFacturaImport" << "cmdFacturaNoua";
        QTest::newRow("request") << "frmCerereTransfer" << "";
        QTest::newRow("new request") << "frmCerereTransfer" << "cmdFacturaNoua";
        QTest::newRow("order") << "frmComandaImport" << "";
        QTest::newRow("new order") << "frmComandaImport" << "cmdAdauga";
        QTest::newRow("note") << "frmNotaCalculatie" << "";
        QTest::newRow("new tariff") << "frmTarife" << "cmdNou";
    }
    void nothingShownDeletesNothing()
    {
        QFETCH(QString, window);
        QFETCH(QString, state);
        RecordingPresenter boxes;
        boxes.defaultAnswer = vbYes;
        ProgramHost host;
        QWidget *w = host.openWindow(window, {}, OpenMode::NewChild);
        QVERIFY(w);
        auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("SSTab"));
        if (!state.isEmpty()) {
            if (tabs)
                tabs->setCurrentIndex(1);
            QTest::mouseClick(TestSupport::child<QPushButton>(w, state), Qt::LeftButton);
        }
        // Something typed into the new document stays: the delete is no way to drop it.
        auto *typed = w->findChild<QLineEdit *>(QStringLiteral("bObservatii"));
        if (typed)
            QTest::keyClicks(typed, QStringLiteral("Ciorna"));
        // "Stergere" stands on the list's tab where the window has tabs.
        if (tabs)
            tabs->setCurrentIndex(0);
        const QString before = stored();
        boxes.clear();
        auto *sterge = TestSupport::child<QPushButton>(w, QStringLiteral("cmdSterge"));
        QVERIFY(sterge->isVisible());
        if (sterge->isEnabled())
            QTest::mouseClick(sterge, Qt::LeftButton);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastPrompt()));
        QCOMPARE(stored(), before);
        if (typed)
            QCOMPARE(typed->text(), QStringLiteral("Ciorna"));
    }
};

QTEST_MAIN(tst_emptydeletes)
#include "tst_emptydeletes.moc"
