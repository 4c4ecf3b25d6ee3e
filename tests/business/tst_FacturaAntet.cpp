#include "Clock.h"
#include "CompanyFixture.h"
#include "FacturaFixture.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "cBLLFacturaImport.h"

#include <QObject>
#include <QtTest>

// The header of a stored invoice in a currency against what it bills: a currency or a rate that
// its notes and lines in a currency cannot follow is refused with nothing written, and the posting
// takes only the header the window shows.

namespace {

using Nota = FacturaFixture::Nota;

// What an invoice in EUR at 5 bills besides its header.
enum class Factureaza { Nimic, NotaEur, NotaLei, NotaLeiDviEur, LinieEur, LinieLei };

}

Q_DECLARE_METATYPE(Factureaza)

class tst_FacturaAntet : public QObject {
    Q_OBJECT

    CompanyFixture m_db;
    Connection m_c;

    int count(const QString &sql) const { return m_c.scalar(sql).toInt(); }

    // Every line of the invoice, generated and typed, as "value|currency price".
    QStringList linii() const
    {
        QStringList out;
        const Recordset rs = m_c.query(QStringLiteral(
            "SELECT PretTFT, coalesce(PretValutaFT, 0) FROM CV_Factura_Import_Detalii_FIX UNION ALL "
            "SELECT PretTFT, coalesce(PretValutaFT, 0) FROM CV_Factura_Import_Detalii ORDER BY 1, 2"));
        for (int i = 0; i < rs.recordCount(); ++i)
            out << rs.valueAt(i, 0).toString() + QLatin1Char('|') + rs.valueAt(i, 1).toString();
        return out;
    }
    QString antet() const
    {
        const Recordset rs = m_c.query(QStringLiteral("SELECT ID_Deviza, Curs FROM CV_Factura_Import"));
        return rs.valueAt(0, 0).toString() + QLatin1Char('|') + rs.valueAt(0, 1).toString();
    }

    // An invoice in EUR at 5, billing what `ce` says: Export/Transport, posted in its currency, or
    // Import at 19 %.
    void factura(cBLLFacturaImport &f, Factureaza ce, bool import = false)
    {
        QVERIFY(FacturaFixture::facturaInValuta(f, QStringLiteral("E-1"), import, Value(5.0)));
        if (import) {
            m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET CotaTVA = 19"));
            f.GetFactura(f.Pk());
        }
        Nota n;
        switch (ce) {
        case Factureaza::NotaEur:
            n.deviza = Value(QStringLiteral("EUR"));
            n.asistenta = 60;
            break;
        case Factureaza::NotaLei:
            n.manipulare = 40;
            break;
        case Factureaza::NotaLeiDviEur:
            n.dvi = {{10, 2}};
            break;
        case Factureaza::LinieEur:
        case Factureaza::LinieLei:
            m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, "
                                       "PretValutaFT, PretFT, PretTFT, TVA, Modificabil, Total) "
                                       "VALUES (?, 'A1', 'Expertiza', 1, ?, 500, 500, 0, 1, 500)"),
                        {Value(f.Pk()), ce == Factureaza::LinieEur ? Value(100.0) : Value::null()});
            return;
        case Factureaza::Nimic:
            return;
        }
        const qint32 nota = FacturaFixture::nota(m_c, n);
        m_c.execute(QStringLiteral("UPDATE CV_Nota_Calculatie_DVI SET ID_Deviza = 'EUR'"));
        QVERIFY(f.AddNotaCalculatie(nota));
    }

    // The header save of the invoice at that rate (none for an invalid variant), its VAT as stored.
    static BllResult salveaza(cBLLFacturaImport &f, const QVariant &curs)
    {
        QObject form;
        f.setCurs(Value::fromVariant(curs));
        return f.SalveazaAntet(&form, f.IsImport() ? f.CotaTVA() : 0, false);
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        m_db.makeTemplate();
    }
    void init()
    {
        m_c = m_db.fresh();
        FacturaFixture::societate(m_c);
        Clock::setFixed(QDateTime(QDate(2026, 3, 12), QTime(9, 15)));
    }
    void cleanup()
    {
        Clock::reset();
        Session::reset();
    }

    // A saved invoice's currency changes only while nothing on it is billed in another currency:
    // a note in a currency (its own or its declarations'), or a line priced in the old currency,
    // refuses the change with nothing written, and the posting then bills the old currency at its
    // rate. A note in lei and lines in lei follow any currency.
    void currencyChangeKeepsWhatIsBilled_data()
    {
        QTest::addColumn<Factureaza>("ce");
        QTest::addColumn<QString>("deviza");
        QTest::addColumn<QVariant>("curs");
        QTest::addColumn<QString>("mesaj");   // "" when saved
        const QString nota = QStringLiteral("Deviza de pe factura nu este aceeasi cu cea de pe nota de calculatie: EUR");
        const QString linie = QStringLiteral("Deviza de pe factura nu este aceeasi cu cea de pe liniile cu pret in valuta: EUR");
        QTest::newRow("EUR note, to USD") << Factureaza::NotaEur << "USD" << QVariant(4.3) << nota;
        QTest::newRow("EUR note, to lei") << Factureaza::NotaEur << "" << QVariant() << nota;
        QTest::newRow("EUR declarations, to USD") << Factureaza::NotaLeiDviEur << "USD" << QVariant(4.3) << nota;
        QTest::newRow("EUR line, to USD") << Factureaza::LinieEur << "USD" << QVariant(4.3) << linie;
        QTest::newRow("EUR line, to lei") << Factureaza::LinieEur << "" << QVariant() << linie;
        QTest::newRow("EUR note, written small") << Factureaza::NotaEur << "eur" << QVariant(4.3) << "";
        QTest::newRow("lei note, to USD") << Factureaza::NotaLei << "USD" << QVariant(4.3) << "";
        QTest::newRow("lei line, to USD") << Factureaza::LinieLei << "USD" << QVariant(4.3) << "";
        QTest::newRow("nothing billed, to USD") << Factureaza::Nimic << "USD" << QVariant(4.3) << "";
    }
    void currencyChangeKeepsWhatIsBilled()
    {
        QFETCH(Factureaza, ce);
        QFETCH(QString, deviza);
        QFETCH(QVariant, curs);
        QFETCH(QString, mesaj);
        cBLLFacturaImport f;
        factura(f, ce);
        const QStringList inainte = linii();
        RecordingPresenter boxes;
        f.setID_Deviza(deviza);
        const BllResult r = salveaza(f, curs);
        QCOMPARE(r.message, mesaj);
        QCOMPARE(bool(r), mesaj.isEmpty());
        QVERIFY(!m_c.inTransaction());
        if (r) {
            QCOMPARE(m_c.scalar(QStringLiteral("SELECT ID_Deviza FROM CV_Factura_Import")).toString(), deviza);
            return;
        }
        QCOMPARE(antet(), QStringLiteral("EUR|5"));
        QCOMPARE(linii(), inainte);
        // Posted as stored: euro at 5.
        QVERIFY(f.AddNoteContabile());
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastPrompt()));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT COD || '|' || CURS FROM KO_LINII WHERE NRLINIE = 1")).toString(),
                 QStringLiteral("EUR|5.0"));
    }

    // An invoice in EUR whose lines are priced in euro keeps a rate: taken away or made 0 at the
    // save it is refused, as for a note's euro, with nothing written; an invoice left so by older
    // data is not posted in lei alone. Lines in lei need none.
    void rateTakenAwayWhileALineIsInCurrency_data()
    {
        QTest::addColumn<Factureaza>("ce");
        QTest::addColumn<QVariant>("curs");
        QTest::addColumn<QString>("mesaj");   // the save's; "" when saved and posted
        const QString lipsa = QStringLiteral("Lipseste cursul valutar pentru EUR: liniile cu pret in valuta nu pot fi facturate");
        QTest::newRow("EUR line, emptied") << Factureaza::LinieEur << QVariant() << lipsa;
        QTest::newRow("EUR line, 0") << Factureaza::LinieEur << QVariant(0.0) << lipsa;
        QTest::newRow("lei line, emptied") << Factureaza::LinieLei << QVariant() << "";
    }
    void rateTakenAwayWhileALineIsInCurrency()
    {
        QFETCH(Factureaza, ce);
        QFETCH(QVariant, curs);
        QFETCH(QString, mesaj);
        cBLLFacturaImport f;
        factura(f, ce);
        const QStringList inainte = linii();
        RecordingPresenter boxes;
        const BllResult r = salveaza(f, curs);
        QCOMPARE(r.message, mesaj);
        QCOMPARE(linii(), inainte);
        if (r) {
            QVERIFY(f.AddNoteContabile());
            QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastPrompt()));
            return;
        }
        QCOMPARE(antet(), QStringLiteral("EUR|5"));
        // Left without a rate by older data: not posted.
        m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET Curs = NULL"));
        f.GetFactura(f.Pk());
        QVERIFY(!f.AddNoteContabile());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Lipseste cursul valutar pentru EUR: factura nu poate fi validata"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);
    }

    // The posting of the invoice a window shows compares every header field the clerk can change
    // with the stored header: one typed and not saved is refused by name and nothing is posted;
    // the same value written otherwise (5,0 for 5, eur for EUR) is no change. Its print asks alike.
    void postingTakesOnlyTheHeaderShown_data()
    {
        QTest::addColumn<bool>("stocat");      // stored as Import at 19 %, else Export/Transport
        QTest::addColumn<QString>("camp");     // the bound control, "" for none
        QTest::addColumn<QVariant>("aratat");
        QTest::addColumn<bool>("import");      // the kind shown
        QTest::addColumn<bool>("tarom");       // the box shown; stored ticked
        QTest::addColumn<QString>("mesaj");    // "" when posted
        const auto nesalvat = [](const char *ce) { return QString::fromLatin1(ce) + QStringLiteral(": salvati factura inainte de validare"); };
        QTest::newRow("as stored") << false << "" << QVariant() << false << true << "";
        QTest::newRow("rate 5,0") << false << "bCurs" << QVariant(QStringLiteral("5,0")) << false << true << "";
        QTest::newRow("currency eur") << false << "bID_Deviza" << QVariant(QStringLiteral("eur")) << false << true << "";
        QTest::newRow("rate 5,1") << false << "bCurs" << QVariant(QStringLiteral("5,1")) << false << true
                                  << nesalvat("Cursul valutar a fost schimbat si nu a fost salvat");
        QTest::newRow("rate emptied") << false << "bCurs" << QVariant(QString()) << false << true
                                      << nesalvat("Cursul valutar a fost schimbat si nu a fost salvat");
        QTest::newRow("currency") << false << "bID_Deviza" << QVariant(QStringLiteral("USD")) << false << true
                                  << nesalvat("Deviza a fost schimbata si nu a fost salvata");
        QTest::newRow("VAT percent on Export/Transport") << false << "bCotaTVA" << QVariant(QStringLiteral("21")) << false << true << "";
        QTest::newRow("VAT percent") << true << "bCotaTVA" << QVariant(QStringLiteral("21")) << true << true
                                     << nesalvat("Cota TVA a fost schimbata si nu a fost salvata");
        QTest::newRow("Export/Transport") << true << "" << QVariant() << false << true
                                          << nesalvat("Tipul facturii (Import sau Export/Transport) a fost schimbat si nu a fost salvat");
        QTest::newRow("client") << false << "bID_Client" << QVariant(11) << false << true
                                << nesalvat("Clientul a fost schimbat si nu a fost salvat");
        QTest::newRow("date") << false << "bData" << QVariant(QDate(2026, 3, 11)) << false << true
                              << nesalvat("Data facturii a fost schimbata si nu a fost salvata");
        QTest::newRow("due date") << false << "bDataScadenta" << QVariant(QDate(2026, 5, 1)) << false << true
                                  << nesalvat("Data scadenta a fost schimbata si nu a fost salvata");
        QTest::newRow("closed tariff, box empty") << false << "bID_Tarif" << QVariant(QString()) << false << true << "";
        QTest::newRow("tariff") << false << "bID_Tarif" << QVariant(2) << false << true << nesalvat("Tariful a fost schimbat si nu a fost salvat");
        QTest::newRow("remarks") << false << "bObservatii" << QVariant(QStringLiteral("Alte taxe")) << false << true
                                 << nesalvat("Observatiile au fost schimbate si nu au fost salvate");
        QTest::newRow("number") << false << "bNr" << QVariant(QStringLiteral("E-2")) << false << true
                                << nesalvat("Numarul facturii a fost schimbat si nu a fost salvat");
        QTest::newRow("TAROM box") << false << "" << QVariant() << false << false << nesalvat("Bifa TAROM a fost schimbata si nu a fost salvata");
    }
    void postingTakesOnlyTheHeaderShown()
    {
        QFETCH(bool, stocat);
        QFETCH(QString, camp);
        QFETCH(QVariant, aratat);
        QFETCH(bool, import);
        QFETCH(bool, tarom);
        QFETCH(QString, mesaj);
        cBLLFacturaImport f;
        factura(f, Factureaza::LinieEur, stocat);
        m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET IsTAROM = 1"));
        f.GetFactura(f.Pk());
        // The window's bound controls: each shows its value as its text.
        QObject form;
        if (!camp.isEmpty()) {
            auto *control = new QObject(&form);
            control->setObjectName(camp);
            control->setProperty("Text", aratat);
        }
        RecordingPresenter boxes;
        // The print of that window is refused exactly when the posting is, in the same words.
        const BllResult tiparire = f.RefuzTiparire(&form, import, tarom);
        QCOMPARE(bool(tiparire), mesaj.isEmpty());
        if (!tiparire)
            QCOMPARE(tiparire.message, QString(mesaj).replace(QStringLiteral("inainte de validare"), QStringLiteral("inainte de listare")));
        QVERIFY(boxes.shown.isEmpty());
        const bool postata = f.AddNoteContabile(&form, import, tarom);
        QCOMPARE(postata, mesaj.isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_NDI")), postata ? 1 : 0);
        if (postata) {
            QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastPrompt()));
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII WHERE NRLINIE = 1 AND CURS = 5 AND COD = 'EUR'")), 1);
            return;
        }
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.lastPrompt(), mesaj);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_NDI")), 0);
        // Not changed at another workstation: the window keeps what the clerk typed, to save.
        QVERIFY(!f.Invechita());
    }
};

QTEST_GUILESS_MAIN(tst_FacturaAntet)
#include "tst_FacturaAntet.moc"
