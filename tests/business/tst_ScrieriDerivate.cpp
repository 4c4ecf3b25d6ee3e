#include "BllResult.h"
#include "Clock.h"
#include "CompanyFixture.h"
#include "FacturaFixture.h"
#include "Module1Denominare.h"
#include "OrderFixture.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "Transaction.h"
#include "cBLLCerereTransfer.h"
#include "cBLLCerereTransferDetalii.h"
#include "cBLLFacturaImport.h"
#include "cBLLNotaCalculatie.h"

#include <QObject>
#include <QtTest>

#include <functional>

// The writes a record computes from a document (the invoice's lines from its notes, its posting,
// un-posting and storno, an order from a request's line, a note's declarations) made by a
// workstation that loaded the document before another one changed it, deleted it and gave its key
// to another, or redenominated the company: each is refused and writes nothing, and the values it
// computes come from the stored rows.

namespace {

const QDate kVechi(2005, 3, 10);   // before the redenomination: its amounts are old lei

}

class tst_ScrieriDerivate : public QObject {
    Q_OBJECT

    CompanyFixture m_db;
    Connection m_c;

    // Every row of the tables these writes touch, to see that a refused one changed none.
    QString stare() const
    {
        QStringList out;
        for (const char *t : {"CV_Factura_Import", "CV_Factura_Import_Detalii", "CV_Factura_Import_Detalii_FIX",
                              "CV_Factura_Note_Calculatie", "CV_Factura_Storno", "CV_Factura_NDI", "KO_LINII", "CV_Comanda_Import",
                              "CV_Nota_Calculatie", "CV_Nota_Calculatie_DVI", "CV_Cerere_Transfer", "CV_Cerere_Transfer_Detalii"}) {
            const Recordset rs = m_c.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(t)));
            out << QLatin1String(t);
            for (int i = 0; i < rs.recordCount(); ++i) {
                QStringList cells;
                for (int c = 0; c < rs.fieldCount(); ++c)
                    cells << rs.valueAt(i, c).toDisplayString();
                out << cells.join(QLatin1Char('|'));
            }
        }
        return out.join(QLatin1Char('\n'));
    }

    qint32 factura(const QString &nr, qint32 client = 10)
    {
        cBLLFacturaImport f;
        if (!FacturaFixture::factura(f, nr))
            return 0;
        if (client != 10)
            m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET ID_Client = ? WHERE ID_FacturaImport = ?"),
                        {Value(client), Value(f.Pk())});
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                   "PretTFT, TVA, Modificabil, Total) VALUES (?, 'A1', 'Linie', 2, 50, 100, 19, 1, 119)"),
                    {Value(f.Pk())});
        return f.Pk();
    }

    static bool posteaza(qint32 pk)
    {
        cBLLFacturaImport f;
        f.GetFactura(pk);
        return f.AddNoteContabile();
    }

    // Another workstation changes the invoice: a posted one is un-posted, its client changed from
    // 10 to 20, and posted again.
    static void schimbaFactura(qint32 pk, bool validata)
    {
        cBLLFacturaImport b;
        b.GetFactura(pk);
        if (validata)
            QVERIFY(b.DeleteNoteContabile());
        b.GetFactura(pk);
        b.setID_Client(20);
        b.setObservatii(QStringLiteral("Schimbata la B"));
        QVERIFY(b.Update());
        if (validata)
            QVERIFY(posteaza(pk));
    }

    // Another workstation deletes the invoice and another invoice takes its key (as after a restore).
    void inlocuiesteFactura(qint32 pk, bool validata)
    {
        cBLLFacturaImport b;
        b.GetFactura(pk);
        if (validata)
            QVERIFY(b.DeleteNoteContabile());
        b.GetFactura(pk);
        QVERIFY(b.Delete());
        const qint32 alta = factura(QStringLiteral("FC-B"), 20);
        for (const char *t : {"CV_Factura_Import", "CV_Factura_Import_Detalii"})
            m_c.execute(QStringLiteral("UPDATE %1 SET ID_FacturaImport = ? WHERE ID_FacturaImport = ?").arg(QLatin1String(t)),
                        {Value(pk), Value(alta)});
        if (validata)
            QVERIFY(posteaza(pk));
    }

private slots:
    void initTestCase() { m_db.prepare(); }

    void init()
    {
        m_c = m_db.fresh();
        FacturaFixture::societate(m_c);
        OrderFixture::valute(m_c);
        // A company not yet redenominated.
        m_c.execute(QStringLiteral("DELETE FROM KO_VAL WHERE COD = 'ROL'"));
        Clock::setFixed(QDateTime(QDate(2026, 3, 12), QTime(9, 0)));
    }

    void cleanup()
    {
        Clock::reset();
        Session::reset();
    }

    // B changes the VAT of the invoice from 19 to 24 and saves; A, still showing 19, adds a note:
    // refused, nothing written. Reopened, A adds it under the stored 24 %.
    void noteAddedAfterVatChangedElsewhere()
    {
        FacturaFixture::Nota n;
        n.depozitare = 300;
        const qint32 nota = FacturaFixture::nota(m_c, n);
        const qint32 pk = factura(QStringLiteral("FC-1"));
        cBLLFacturaImport a, b;
        a.GetFactura(pk);
        b.GetFactura(pk);
        QVERIFY(b.SchimbaCotaTVA(24));
        const QString inainte = stare();
        RecordingPresenter boxes;
        QVERIFY(!a.AddNotaCalculatie(nota));
        QCOMPARE(boxes.lastPrompt(), cBLLFacturaImport::MesajSchimbata());
        QCOMPARE(stare(), inainte);
        QVERIFY(!m_c.inTransaction());

        a.GetFactura(pk);
        QVERIFY(a.AddNotaCalculatie(nota));
        const Recordset fix = m_c.query(QStringLiteral("SELECT PretTFT, TVA FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ?"),
                                        {Value(pk)});
        QCOMPARE(fix.recordCount(), 1);
        QCOMPARE(fix.valueAt(0, 0).toDouble(), 300.0);
        QCOMPARE(fix.valueAt(0, 1).toDouble(), 72.0);
    }

    // "Denominare" at B; A's EUR invoice, its rate 36000 as loaded and 3,6 as stored, adds a note
    // of 100 EUR: refused, nothing written. Reopened, the line is 360 lei.
    void noteAddedAfterRedenomination()
    {
        FacturaFixture::Nota n;
        n.depozitare = 100;
        n.hdDepozitare = true;
        n.deviza = Value(QStringLiteral("EUR"));
        const qint32 nota = FacturaFixture::nota(m_c, n);
        const qint32 pk = factura(QStringLiteral("FC-1"));
        m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET Data = ?, DataScadenta = ?, ID_Deviza = 'EUR', Curs = 36000 "
                                   "WHERE ID_FacturaImport = ?"),
                    {Value(kVechi), Value(kVechi), Value(pk)});
        cBLLFacturaImport a;
        a.GetFactura(pk);
        QVERIFY(Module1::ConversieLeiNoi());
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT Curs FROM CV_Factura_Import WHERE ID_FacturaImport = ?"), {Value(pk)}).toDouble(), 3.6);
        const QString inainte = stare();
        RecordingPresenter boxes;
        QVERIFY(!a.AddNotaCalculatie(nota));
        QCOMPARE(boxes.lastPrompt(), cBLLFacturaImport::MesajSchimbata());
        QCOMPARE(stare(), inainte);

        a.GetFactura(pk);
        QVERIFY(a.AddNotaCalculatie(nota));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT PretTFT FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ?"), {Value(pk)})
                     .toDouble(),
                 360.0);
    }

    // Every write computed from a document, by a workstation that loaded it before another one
    // changed it, deleted it and gave its key to another, or redenominated the company: refused,
    // nothing written; with nothing done elsewhere it goes through.
    void derivedWritesTakeOnlyTheDocumentAsLoaded_data()
    {
        QTest::addColumn<QString>("scriere");
        QTest::addColumn<QString>("altundeva");
        for (const char *s : {"nota adaugata", "nota scoasa", "regula TAROM", "validare", "anulare validare", "stornare",
                              "generare comanda", "DVI din articole"}) {
            for (const char *a : {"nimic", "modificat", "sters, cheia luata din nou", "denominare"})
                QTest::addRow("%s, %s", s, a) << QString::fromLatin1(s) << QString::fromLatin1(a);
        }
    }

    void derivedWritesTakeOnlyTheDocumentAsLoaded()
    {
        QFETCH(QString, scriere);
        QFETCH(QString, altundeva);
        const bool nimic = altundeva == u"nimic";
        FacturaFixture::Nota n;
        n.depozitare = 300;
        // What the intermediary paid, with VAT: the line the TAROM rule takes its VAT from.
        n.intermediar = Value(200);
        n.intermediarCuTVA = true;
        const qint32 nota = FacturaFixture::nota(m_c, n);
        const qint32 pk = factura(QStringLiteral("FC-1"));
        const bool facturaValidata = scriere == u"anulare validare" || scriere == u"stornare";
        const bool deFactura = scriere != u"generare comanda" && scriere != u"DVI din articole";
        if (scriere == u"nota scoasa" || scriere == u"regula TAROM") {
            cBLLFacturaImport f;
            f.GetFactura(pk);
            QVERIFY(f.AddNotaCalculatie(nota));
        }
        if (facturaValidata)
            QVERIFY(posteaza(pk));

        // The request line the order is generated from: 1000 EUR as A shows it.
        const qint32 linie = OrderFixture::cerere(m_c, QStringLiteral("CT1"), 1);
        m_c.execute(QStringLiteral("UPDATE CV_Cerere_Transfer_Detalii SET Expeditor = 'Sender GmbH', ID_Beneficiar = 10, "
                                   "Beneficiar = 'Client SA', ID_TipMarfa = 1, Valoare = 1000, ID_DevizaBeneficiar = 'EUR', "
                                   "NrColete = 3, Greutate = 12.5, DataExpirare = '2026-06-01', MANIPULARETERT = 40 "
                                   "WHERE ID_CerereTransfer = ?"),
                    {Value(linie)});
        const qint32 antet =
            m_c.scalar(QStringLiteral("SELECT ID_CTAntet FROM CV_Cerere_Transfer_Detalii WHERE ID_CerereTransfer = ?"), {Value(linie)})
                .toInt();

        // Workstation A loads its document.
        cBLLFacturaImport a;
        a.GetFactura(pk);
        cBLLCerereTransfer cerere;
        QVERIFY(cerere.Load(antet));
        const Recordset randuri = cerere.getCTDetalii(antet);
        QCOMPARE(randuri.recordCount(), 1);
        QHash<QString, Value> aratata;
        for (int c = 0; c < randuri.fieldCount(); ++c)
            aratata.insert(randuri.field(c).name, randuri.valueAt(0, c));
        cBLLNotaCalculatie notaA;
        Recordset rs;
        notaA.getNotaCalculatie(nota, rs);
        QCOMPARE(notaA.Pk(), nota);
        if (scriere == u"DVI din articole")
            notaA.setNrArticoleDVI(2);

        // Another workstation, meanwhile.
        if (altundeva == u"modificat") {
            if (deFactura) {
                schimbaFactura(pk, facturaValidata);
            } else if (scriere == u"generare comanda") {
                m_c.execute(QStringLiteral("UPDATE CV_Cerere_Transfer_Detalii SET Valoare = 2500 WHERE ID_CerereTransfer = ?"),
                            {Value(linie)});
            } else {
                cBLLNotaCalculatie b;
                b.getNotaCalculatie(nota, rs);
                b.setNrArticoleDVI(5);
                QVERIFY(b.Update());
            }
        } else if (altundeva == u"sters, cheia luata din nou") {
            if (deFactura) {
                inlocuiesteFactura(pk, facturaValidata);
            } else if (scriere == u"generare comanda") {
                m_c.execute(QStringLiteral("DELETE FROM CV_Cerere_Transfer_Detalii WHERE ID_CerereTransfer = ?"), {Value(linie)});
                m_c.execute(QStringLiteral("INSERT INTO CV_Cerere_Transfer_Detalii (ID_CerereTransfer, ID_CTAntet, Expeditor, "
                                           "ID_Beneficiar, ID_TipMarfa, Valoare, ID_DevizaBeneficiar, NrColete, Greutate) "
                                           "VALUES (?, ?, 'Alt expeditor', 20, 1, 2500, 'USD', 1, 1)"),
                            {Value(linie), Value(antet)});
            } else {
                m_c.execute(QStringLiteral("DELETE FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie = ?"), {Value(nota)});
                FacturaFixture::Nota alta;
                alta.depozitare = 900;
                const qint32 noua = FacturaFixture::nota(m_c, alta);
                m_c.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET ID_NotaCalculatie = ?, NrArticoleDVI = 7 "
                                           "WHERE ID_NotaCalculatie = ?"),
                            {Value(nota), Value(noua)});
            }
        } else if (altundeva == u"denominare") {
            QVERIFY(Module1::ConversieLeiNoi());
        }

        const QString inainte = stare();
        RecordingPresenter boxes;
        QString refuz;
        bool facut = false;
        if (scriere == u"nota adaugata") {
            facut = a.AddNotaCalculatie(nota);
        } else if (scriere == u"nota scoasa") {
            facut = a.RemoveNotaCalculatie(nota);
        } else if (scriere == u"regula TAROM") {
            facut = a.RegulaTAROM(true);
        } else if (scriere == u"validare") {
            facut = a.AddNoteContabile();
        } else if (scriere == u"anulare validare") {
            facut = a.DeleteNoteContabile();
        } else if (scriere == u"stornare") {
            facut = a.Stornare();
        } else if (scriere == u"generare comanda") {
            const BllResult r = cBLLCerereTransferDetalii::GenerareComanda(
                [&aratata](const QString &c) { return aratata.value(c, Value::null()); }, QDate(2026, 3, 12), QStringLiteral("MARIA"),
                cerere.caIncarcata());
            facut = static_cast<bool>(r);
            refuz = r.message;
        } else {
            facut = notaA.Articole2DVI();
        }
        if (refuz.isEmpty())
            refuz = boxes.lastPrompt();
        QVERIFY(!m_c.inTransaction());

        if (nimic) {
            QVERIFY2(facut, qPrintable(refuz));
            QVERIFY(stare() != inainte);
            if (scriere == u"generare comanda")
                QCOMPARE(m_c.scalar(QStringLiteral("SELECT Valoare FROM CV_Comanda_Import WHERE ID_CerereTransfer = ?"), {Value(linie)})
                             .toDouble(),
                         1000.0);
            return;
        }
        QVERIFY(!facut);
        QVERIFY2(refuz.contains(QStringLiteral("modificat")) || refuz.contains(QStringLiteral("nu mai exista"))
                     || refuz.contains(QStringLiteral("stears")),
                 qPrintable(refuz));
        QCOMPARE(stare(), inainte);
    }

    // B un-posts the invoice, changes its client from 10 to 20, posts it again; A, asked whether
    // to storno it before, answers Yes: refused. Reopened, the storno credits the stored client.
    void stornoCopiesTheStoredInvoice()
    {
        const qint32 pk = factura(QStringLiteral("FC-1"));
        QVERIFY(posteaza(pk));
        cBLLFacturaImport a;
        a.GetFactura(pk);
        schimbaFactura(pk, true);
        RecordingPresenter boxes;
        QVERIFY(!a.Stornare());
        QCOMPARE(boxes.lastPrompt(), cBLLFacturaImport::MesajSchimbata());
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Factura_Storno")).toInt(), 0);

        a.GetFactura(pk);
        QVERIFY(a.Stornare());
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT group_concat(DISTINCT ID_Client) FROM CV_Factura_Import")).toString(),
                 QStringLiteral("20"));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT group_concat(DISTINCT TERT) FROM KO_LINII WHERE TERT IS NOT NULL")).toString(),
                 QStringLiteral("20"));
    }
};

QTEST_GUILESS_MAIN(tst_ScrieriDerivate)
#include "tst_ScrieriDerivate.moc"
