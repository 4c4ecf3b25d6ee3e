/*
 * Checks that deleting an import order, a transfer request, a calculation note or a tariff fails
 * once its row was changed after the record loaded it. Each data row names the document kind and
 * its table. The test loads a record, then runs an UPDATE straight on the connection to play the
 * other workstation. It then calls that record's Delete through a stored lambda and expects false,
 * the exact prompt recorded by the presenter, and an unchanged row count.
 */
#include "CompanyFixture.h"
#include "OrderFixture.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "cBLLCerereTransfer.h"
#include "cBLLComandaImport.h"
#include "cBLLNotaCalculatie.h"
#include "cBLLTarif.h"

#include <QtTest>
#include <functional>

// A document's delete, from a record that loaded it before another workstation saved it: refused
// in the words of a delete (the window then shows it as stored), never in the save's, and the
// document stays.
class tst_StergeriDocumenteSchimbate : public QObject {
    Q_OBJECT
    CompanyFixture m_db;

private slots:
    void initTestCase() { m_db.prepare(); }
    // Runs after every data row, so each document kind starts from a reset Session rather than
    // from what the previous row left.
    void cleanup() { Session::reset(); }

    void deleteOfADocumentChangedElsewhere_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("table");
        QTest::newRow("import order") << "comanda" << "CV_Comanda_Import";
        QTest::newRow("transfer request") << "cerere" << "CV_Cerere_Transfer";
        QTest::newRow("calculation note") << "nota" << "CV_Nota_Calculatie";
        QTest::newRow("tariff") << "tarif" << "CV_TARIF";
    }

    void deleteOfADocumentChangedElsewhere()
    {
        QFETCH(QString, document);
        QFETCH(QString, table);
        const Connection c = OrderFixture::company(m_db);
        RecordingPresenter msgs;
        // Any confirmation the delete asks is answered yes, so a refusal can only come from the
        // changed-row check, not from the user declining.
        msgs.defaultAnswer = vbYes;
        // Each record as the window holds it, the delete to try once another workstation saved it.
        cBLLComandaImport o;
        cBLLCerereTransfer r;
        cBLLNotaCalculatie n;
        cBLLTarif t;
        // The lambdas capture records declared outside the branches, so the captured objects still
        // live when the delete is called below.
        std::function<bool()> sterge;
        if (document == QLatin1String("comanda")) {
            const qint32 id = OrderFixture::comanda(c, {});
            o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
            // The UPDATE has no WHERE and touches every row, including the one just loaded; it
            // must come after the load for the record to be stale.
            c.execute(QStringLiteral("UPDATE CV_Comanda_Import SET Expeditor = 'Alt SA'"));
            sterge = [&o] { return o.Delete(); };
        } else if (document == QLatin1String("cerere")) {
            c.execute(QStringLiteral("INSERT INTO CV_Cerere_Transfer (Nr, Data, ID_Intermediar) VALUES ('7', '2026-05-01', 20)"));
            QVERIFY(r.Load(qint32(c.lastInsertRowId())));
            c.execute(QStringLiteral("UPDATE CV_Cerere_Transfer SET NrJrVama = 'JV-ALT'"));
            sterge = [&r] { return r.Delete(); };
        } else if (document == QLatin1String("nota")) {
            const qint32 id = OrderFixture::nota(c, OrderFixture::comanda(c, {}));
            Recordset rs;
            n.getNotaCalculatie(id, rs);
            c.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET Depozitare = 99"));
            sterge = [&n] { return n.Delete(); };
        } else {
            const qint32 id = OrderFixture::tarif(c, {});
            QVERIFY(t.GetTarif(id));
            c.execute(QStringLiteral("UPDATE CV_TARIF SET Observatii = 'Alt tarif'"));
            sterge = [&t] { return t.Delete(); };
        }
        // Counted after the change and before the delete, so the comparison at the end proves the
        // refused delete removed nothing.
        const int stored = c.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
        QVERIFY(stored > 0);
        QVERIFY(!sterge());
        QCOMPARE(msgs.lastPrompt(), QStringLiteral("Documentul a fost modificat de alt utilizator dupa ce l-ati deschis; nu a fost "
                                                   "sters. Fereastra arata acum documentul asa cum este memorat."));
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), stored);
    }
};

QTEST_GUILESS_MAIN(tst_StergeriDocumenteSchimbate)
#include "tst_StergeriDocumenteSchimbate.moc"
