#include "Clock.h"
#include "CompanyFixture.h"
#include "DataError.h"
#include "FacturaFixture.h"
#include "MessagePresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "TvError.h"
#include "cBLLFacturaImport.h"

#include <QObject>
#include <QtTest>

#include <functional>

// Two workstations on one invoice, each a record object of its own: the lines one of them holds
// are written only while the invoice stands as it loaded it, a row is written only as it was read,
// the posting takes what is stored, and a refused header save holds no lock while it is told.

namespace {

const QDateTime kNow(QDate(2026, 3, 12), QTime(9, 15, 0));
const QString kSchimbata =
    QStringLiteral("Factura a fost modificata la alta statie de lucru dupa ce ati deschis-o: redeschideti factura.");
// Posted elsewhere, a line write says so.
const QString kValidata = QStringLiteral("Factura a fost validata, nu o mai puteti modifica");

// Records each box and whether the company's connection had a transaction open while it showed.
class BoxUnderLock final : public MessagePresenter {
public:
    BoxUnderLock() { Messages::setPresenter(this); }
    ~BoxUnderLock() override { Messages::setPresenter(nullptr); }

    int present(const MessageRequest &r) override
    {
        shown.append(r.prompt);
        if (Connection::openConnectionString(gConnectionString).inTransaction())
            underLock.append(r.prompt);
        return vbOK;
    }

    QStringList shown;
    QStringList underLock;
};

}

class tst_FacturaLiniiStatii : public QObject {
    Q_OBJECT

    CompanyFixture m_db;
    Connection m_c;

    // An invoice of client 10 at 19 % with one typed line: A1, 2 pieces, 100 + 19.
    qint32 factura(const QString &nr)
    {
        cBLLFacturaImport f;
        if (!FacturaFixture::factura(f, nr))
            return 0;
        linie(f.Pk(), QStringLiteral("A1"));
        return f.Pk();
    }

    void linie(qint32 pk, const QString &articol)
    {
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                   "PretTFT, TVA, Modificabil, Total) VALUES (?, ?, 'Linie', 2, 50, 100, 19, 1, 119)"),
                    {Value(pk), Value(articol)});
    }

    // Every line of every invoice, to see that a refused write changed none.
    QStringList linii() const
    {
        const Recordset rs = m_c.query(QStringLiteral("SELECT rowid, ID_FacturaImport, ID_Articol, Cant, TVA, Total, Explicatie "
                                                      "FROM CV_Factura_Import_Detalii ORDER BY rowid"));
        QStringList out;
        for (int i = 0; i < rs.recordCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < rs.fieldCount(); ++c)
                cells << rs.valueAt(i, c).toDisplayString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // The write refused with TvError `number` (and the text when given), inside nothing.
    void refuzata(const std::function<void()> &scrie, long number, const QString &message = QString())
    {
        try {
            scrie();
            QFAIL("the line was written");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), number);
            if (!message.isEmpty())
                QCOMPARE(e.description(), message);
        }
        QVERIFY(!m_c.inTransaction());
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
        Clock::setFixed(kNow);
    }

    void cleanup()
    {
        Clock::reset();
        Session::reset();
    }

    // Workstation A holds the lines; B changes the invoice under them. Every kind of line write of
    // A is then refused, with the message, and writes nothing; untouched, A writes all three.
    void lineWritesFollowTheStoredInvoice_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("message");
        const QString stornoCopie = QStringLiteral("Factura storno ramane o copie a facturii stornate: nu o puteti modifica, o "
                                                   "puteti doar valida sau sterge");
        for (const char *op : {"adauga", "modifica", "sterge"}) {
            QTest::addRow("nothing, %s", op) << "nimic" << op << QString();
            QTest::addRow("VAT saved at B, %s", op) << "cota" << op << kSchimbata;
            QTest::addRow("posted at B, %s", op) << "validare" << op << kValidata;
            QTest::addRow("deleted at B, %s", op) << "stergere" << op << kSchimbata;
            QTest::addRow("header saved at B, %s", op) << "antet" << op << kSchimbata;
            QTest::addRow("a storno, %s", op) << "storno" << op << stornoCopie;
        }
    }

    void lineWritesFollowTheStoredInvoice()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, op);
        QFETCH(QString, message);
        const qint32 pk = factura(QStringLiteral("FC-0002"));
        if (elsewhere == QLatin1String("storno"))
            m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET IsStorno = 1"));
        cBLLFacturaImport a, b;
        a.GetFactura(pk);
        b.GetFactura(pk);
        UpdatableRecordset rs = a.GetDetalii();
        QCOMPARE(rs.recordCount(), 1);
        BoxUnderLock boxes;
        if (elsewhere == QLatin1String("cota"))
            QVERIFY(b.SchimbaCotaTVA(21));
        else if (elsewhere == QLatin1String("validare"))
            QVERIFY(b.AddNoteContabile());
        else if (elsewhere == QLatin1String("stergere"))
            QVERIFY(b.Delete());
        else if (elsewhere == QLatin1String("antet")) {
            b.setObservatii(QStringLiteral("Statia B"));
            QVERIFY(b.Update());
        }
        QVERIFY(boxes.shown.isEmpty());
        const QStringList inainte = linii();
        const std::function<void()> scrie = [&] {
            if (op == QLatin1String("adauga")) {
                rs.addNew();
                rs.setValue(QStringLiteral("ID_FacturaImport"), Value(pk));
                rs.setValue(QStringLiteral("ID_Articol"), Value(QStringLiteral("A2")));
                rs.setValue(QStringLiteral("Cant"), Value(1));
                rs.setValue(QStringLiteral("PretTFT"), Value(10));
                rs.update();
            } else if (op == QLatin1String("modifica")) {
                rs.setValue(QStringLiteral("Cant"), Value(4));
                rs.setValue(QStringLiteral("TVA"), Value(38));
                rs.update();
            } else {
                rs.deleteCurrent();
            }
        };
        if (message.isEmpty()) {
            scrie();
            QVERIFY(linii() != inainte);
            return;
        }
        refuzata(scrie, DataError::WriteRefused, message);
        QCOMPARE(linii(), inainte);
        QVERIFY(boxes.shown.isEmpty());
    }

    // A line deleted at B and its rowid given to a new line (of another invoice, or of the same):
    // A's change or delete of the line it still shows reaches no other line.
    void reusedRowidIsNeverTakenForTheLineRead_data()
    {
        QTest::addColumn<bool>("aceeasi");
        QTest::addColumn<bool>("sterge");
        QTest::newRow("another invoice, change") << false << false;
        QTest::newRow("another invoice, delete") << false << true;
        QTest::newRow("same invoice, change") << true << false;
        QTest::newRow("same invoice, delete") << true << true;
    }

    void reusedRowidIsNeverTakenForTheLineRead()
    {
        QFETCH(bool, aceeasi);
        QFETCH(bool, sterge);
        cBLLFacturaImport alta;
        QVERIFY(FacturaFixture::factura(alta, QStringLiteral("FC-0004")));
        const qint32 f4 = alta.Pk();
        const qint32 f2 = factura(QStringLiteral("FC-0002"));
        linie(f2, QStringLiteral("A2"));
        cBLLFacturaImport a, b;
        a.GetFactura(f2);
        b.GetFactura(f2);
        UpdatableRecordset la = a.GetDetalii();
        UpdatableRecordset lb = b.GetDetalii();
        la.moveLast();
        lb.moveLast();
        const Value rowid = la.value(QStringLiteral("rowid"));
        lb.deleteCurrent();
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                   "PretTFT, TVA, Modificabil, Total) VALUES (?, 'A1', 'Noua', 3, 50, 150, 28.5, 1, 178.5)"),
                    {Value(aceeasi ? f2 : f4)});
        QCOMPARE(m_c.lastInsertRowId(), rowid.toLongLong());
        const QStringList inainte = linii();
        refuzata(
            [&] {
                if (sterge) {
                    la.deleteCurrent();
                } else {
                    la.setValue(QStringLiteral("Explicatie"), Value(QStringLiteral("scris de A")));
                    la.update();
                }
            },
            DataError::UpdateConflict);
        QCOMPARE(linii(), inainte);
    }

    // The posting takes the invoice as stored: a workstation still showing the rate it loaded is
    // refused; reopened, it posts the stored lines at the stored rate.
    void postingTakesTheStoredInvoice()
    {
        const qint32 pk = factura(QStringLiteral("FC-0002"));
        cBLLFacturaImport a, b;
        a.GetFactura(pk);
        b.GetFactura(pk);
        QVERIFY(a.SchimbaCotaTVA(21));
        BoxUnderLock boxes;
        QVERIFY(!b.AddNoteContabile());
        QCOMPARE(boxes.shown, QStringList{kSchimbata});
        QVERIFY(boxes.underLock.isEmpty());
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM KO_LINII")).toInt(), 0);
        b.GetFactura(pk);
        QVERIFY(b.AddNoteContabile());
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT DEBIT FROM KO_LINII WHERE CONT = '4111'")).toDouble(), 121.0);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT CREDIT FROM KO_LINII WHERE CONT = '4427'")).toDouble(), 21.0);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT min(COTATVA) FROM KO_LINII")).toInt(), 21);
    }

    // A refused header save rolls the whole of it back and answers the refusal: no box from the
    // record, no transaction left open, the object and the database as they were.
    void refusedHeaderSaveComesBackUnlocked_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<int>("cota");
        QTest::addColumn<QString>("message");
        QTest::newRow("changed at B") << "antet" << 19 << kSchimbata;
        QTest::newRow("changed at B, new rate") << "antet" << 21 << kSchimbata;
        QTest::newRow("posted at B") << "validare" << 19 << "Factura a fost validata, nu o mai puteti modifica";
        QTest::newRow("deleted at B") << "stergere" << 21 << "Factura nu mai exista.";
        QTest::newRow("no rate for the notes") << "fara curs" << 21
                                               << "Lipseste cursul valutar pentru EUR: sumele in valuta ale notelor de calculatie "
                                                  "nu pot fi facturate";
        QTest::newRow("un-posted storno") << "storno" << 19
                                          << "Factura storno ramane o copie a facturii stornate: nu o puteti modifica, o puteti "
                                             "doar valida sau sterge";
    }

    void refusedHeaderSaveComesBackUnlocked()
    {
        QFETCH(QString, elsewhere);
        QFETCH(int, cota);
        QFETCH(QString, message);
        const qint32 pk = factura(QStringLiteral("FC-0002"));
        if (elsewhere == QLatin1String("fara curs")) {
            cBLLFacturaImport f;
            f.GetFactura(pk);
            f.setID_Deviza(QStringLiteral("EUR"));
            f.setCurs(Value(4.5));
            QVERIFY(f.Update());
            FacturaFixture::Nota eur;
            eur.deviza = Value(QStringLiteral("EUR"));
            eur.depozitare = 10;
            eur.hdDepozitare = true;
            QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(m_c, eur)));
            m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET Curs = NULL"));
        }
        if (elsewhere == QLatin1String("storno"))
            m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET IsStorno = 1"));
        cBLLFacturaImport a, b;
        a.GetFactura(pk);
        b.GetFactura(pk);
        if (elsewhere == QLatin1String("antet")) {
            b.setObservatii(QStringLiteral("Statia B"));
            QVERIFY(b.Update());
        } else if (elsewhere == QLatin1String("validare")) {
            QVERIFY(b.AddNoteContabile());
        } else if (elsewhere == QLatin1String("stergere")) {
            QVERIFY(b.Delete());
        }
        const QStringList inainte = linii();
        const Value antet = m_c.scalar(QStringLiteral("SELECT Observatii FROM CV_Factura_Import"));
        BoxUnderLock boxes;
        QObject form;
        a.setObservatii(QStringLiteral("Statia A"));
        const BllResult r = a.SalveazaAntet(&form, cota, true);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, message);
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(!m_c.inTransaction());
        QCOMPARE(a.CotaTVA(), quint8(19));
        QCOMPARE(linii(), inainte);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT Observatii FROM CV_Factura_Import")), antet);
    }
};

QTEST_GUILESS_MAIN(tst_FacturaLiniiStatii)
#include "tst_FacturaLiniiStatii.moc"
