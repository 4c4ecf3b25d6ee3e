/*
 * Checks that record objects loaded before another change to the same rows cannot overwrite or
 * delete what changed, and that the refusal leaves nothing half done. Each test starts from a
 * fresh company database that init fills with a calculation note, a transfer request, tariff 1
 * with two articles, an import invoice with one line, and rows for several setup tables. The tests
 * then load the same data twice through separate objects. They change the store through one object
 * or through raw SQL, and then let the other object try its write. They compare the TvError number
 * and text, the stored values, the presenter's prompts, and whether a transaction is still open.
 * The shared connection and the three document keys are set again before every test, while the
 * fixed clock and the session are reset after it.
 */
#include "Clock.h"
#include "CompanyFixture.h"
#include "DataError.h"
#include "DatabaseCopy.h"
#include "FacturaFixture.h"
#include "Module1.h"
#include "Module1Denominare.h"
#include "OrderFixture.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "TvError.h"
#include "UpdatableRecordset.h"
#include "cBLLCerereTransfer.h"
#include "cBLLArticole.h"
#include "cBLLComandaImport.h"
#include "cBLLFamArticole.h"
#include "cBLLFacturaImport.h"
#include "cBLLNotaCalculatie.h"
#include "cBLLTarif.h"
#include "cBLLTerti.h"

#include <QtTest>

#include <functional>
#include <memory>

// Two workstations, each with record objects of its own, over the rows every grid writes back:
// a row is written or deleted only as it was read, whole, in its document as loaded, and a
// document is deleted only as its window loaded it, also after a restore handed its key out again
// and after a redenomination.

namespace {

// Expected text for a refused save in most document windows and in their row grids. The
// redenomination test also expects it for the tariff price, the note and the order.
const QString kSchimbat = QStringLiteral("Documentul a fost modificat de alt utilizator dupa ce l-ati deschis; modificarile nu au "
                                         "fost salvate. Redeschideti documentul si refaceti modificarile.");
// A delete refused alike says so in its own words: the window then shows the document as stored.
const QString kStearsaRefuzata = QStringLiteral("Documentul a fost modificat de alt utilizator dupa ce l-ati deschis; nu a fost "
                                                "sters. Fereastra arata acum documentul asa cum este memorat.");
// The invoice has its own wording, which both its line grid and its delete are expected to show.
const QString kFacturaSchimbata =
    QStringLiteral("Factura a fost modificata la alta statie de lucru dupa ce ati deschis-o: redeschideti factura.");
// Expected for the setup tables, whose recordsets come straight from
// Module1::getUpdatableRecordset with no business object behind them.
const QString kRandSchimbat = QStringLiteral("Randul a fost modificat sau sters la alta statie de lucru dupa ce l-ati citit; "
                                             "modificarea nu a fost salvata. Redeschideti fereastra.");
// Expected, under DataError::WriteRefused rather than UpdateConflict, when a stale grid adds a row
// to a note that has been deleted.
const QString kNotaStearsa = QStringLiteral("Nota de calculatie nu mai exista.");
// SQL expression that stocat uses to show a service row as article, quantity and total. ifnull
// turns a missing quantity into nothing, so a row with no Cant and total 50 shows as "S300x=50".
const QString kServiciu = QStringLiteral("ID_Articol || 'x' || ifnull(Cant, '') || '=' || PretTotal");

// A workstation's hold on some rows: the record objects the grid's recordset came from stay alive
// beside it, as they do in the window.
struct Randuri {
    // Type-erased owner of the business object. The shared_ptr<void> built from make's
    // shared_ptr<T> still destroys it as a T. It is null for the setup tables.
    std::shared_ptr<void> document;
    UpdatableRecordset rs;
};

using Incarca = std::function<Randuri(const Connection &)>;
// A list window's delete of its row `rand` of lista.
using StergeDinLista = std::function<BllResult(const Recordset &lista, int rand)>;
using Lista = std::function<Recordset()>;

// Default-constructs a T in a shared_ptr, so the loaders can hand it to Randuri::document.
template <typename T>
std::shared_ptr<T> make()
{
    return std::make_shared<T>();
}

// The write refused with TvError `number` and `message`, with no transaction left open.
QString refuz(const std::function<void()> &scrie)
{
    // Any TvError thrown by scrie becomes "number description", the same shape asteptat builds, so
    // one QCOMPARE checks both parts. Other exceptions are not caught.
    try {
        scrie();
    } catch (const TvError &e) {
        return QString::number(e.number()) + QLatin1Char(' ') + e.description();
    }
    // A write that went through returns this word instead, so the failed comparison shows plainly
    // what happened.
    return QStringLiteral("scris");
}

// Builds the expected refusal text. For example, number 5 and message "X" give "5 X".
QString asteptat(long number, const QString &message)
{
    return QString::number(number) + QLatin1Char(' ') + message;
}

}

// QTest::addColumn and QFETCH can carry these std::function types only once they are registered as
// metatypes.
Q_DECLARE_METATYPE(Incarca)
Q_DECLARE_METATYPE(StergeDinLista)
Q_DECLARE_METATYPE(Lista)

class tst_RowsAsRead : public QObject {
    Q_OBJECT

    CompanyFixture m_db;
    // Replaced with a fresh database by init, and reopened by the restore test after it swaps the
    // file.
    Connection m_c;
    // Key of the note that init creates with two DVI lines and two services.
    qint32 m_nota = 0;
    // Header key of the transfer request, as its loaders expect it.
    qint32 m_cerere = 0;
    // Key of invoice FC-1, which has one detail line.
    qint32 m_factura = 0;

    // Joins the values of `column` from the matching rows with '|', in rowid order. For example,
    // two rows give "a|b". The default where of "1" selects every row. Table, column and condition
    // are pasted into the SQL text.
    QString stocat(const QString &table, const QString &column, const QString &where = QStringLiteral("1")) const
    {
        return m_c.scalar(QStringLiteral("SELECT group_concat(v, '|') FROM (SELECT %1 AS v FROM %2 WHERE %3 ORDER BY rowid)")
                              .arg(column, table, where))
            .toString();
    }

private slots:
    void initTestCase()
    {
        // Prepares the fixture once for the whole run; init then takes fresh databases from it.
        m_db.prepare();
    }

    void init()
    {
        // Each test works on its own fresh database, so one test's writes and deletes do not reach
        // the next.
        m_c = m_db.fresh();
        FacturaFixture::societate(m_c);
        // Pins the clock, so whatever the fixtures stamp with the current time is the same on
        // every run.
        Clock::setFixed(QDateTime(QDate(2026, 3, 12), QTime(9, 0)));
        FacturaFixture::Nota n;
        // Two DVI lines, so the DVI grid has a first row for both workstations to write.
        n.dvi = {{80, 1}, {40, 3}};
        // S309 is added after S300. noteRowsStayWithTheirNote relies on it being the last row of
        // the note's service grid.
        n.articole = {{QStringLiteral("S300"), QStringLiteral("Cantarire"), 100}, {QStringLiteral("S309"), QStringLiteral("Etichetare"), 317}};
        m_nota = FacturaFixture::nota(m_c, n);
        // The fixture returns the request itself. Its header key is read back through the detail
        // row, because the request's loader and getCTDetalii both take the header key.
        m_cerere = m_c.scalar(QStringLiteral("SELECT ID_CTAntet FROM CV_Cerere_Transfer_Detalii WHERE ID_CerereTransfer = ?"),
                              {Value(OrderFixture::cerere(m_c, QStringLiteral("CT1"), 2))})
                       .toInt();
        // Gives tariff 1 two price rows, for the "preturi tarif" case and the tariff case of the
        // redenomination test.
        m_c.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard) "
                                   "VALUES ('A1', 'Expertiza', 1, 0, 0, 0), ('A2', 'Fotocopii', 1, 0, 0, 0)"));
        cBLLFacturaImport f;
        // Creates the invoice through the business object, so it is stored as the invoice window
        // stores it; its key comes from Pk afterwards.
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("FC-1")));
        m_factura = f.Pk();
        // One line, 2 at 50 giving 100 plus 19% VAT for a total of 119, so the invoice-line grid
        // has a row to write.
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                   "PretTFT, TVA, Modificabil, Total) VALUES (?, 'A1', 'Linie', 2, 50, 100, 19, 1, 119)"),
                    {Value(m_factura)});
        // OR IGNORE leaves any existing row for code 7 in place instead of failing.
        m_c.execute(QStringLiteral("INSERT OR IGNORE INTO KO_COTE (COD, CONT, PROCENT) VALUES (7, '4427', 19)"));
        // One row each for the countries, customs-station and currency cases of the recordset
        // test.
        m_c.execute(QStringLiteral("INSERT INTO TM_TARI (DEN_TARA) VALUES ('Austria')"));
        m_c.execute(QStringLiteral("INSERT INTO TM_STATIUNI (den_loc) VALUES ('Otopeni')"));
        OrderFixture::valute(m_c);
    }

    void cleanup()
    {
        // The clock and session are global, so they are reset here to keep them from reaching the
        // next test.
        Clock::reset();
        Session::reset();
    }

    // Each recordset a window writes rows back through, loaded twice. B writes one field of the
    // first row; A, still holding the row as it read it, writes another field or deletes the
    // row: refused with the document's own message, and the row stays as B left it.
    void everyRecordsetWritesTheRowAsRead_data()
    {
        QTest::addColumn<Incarca>("incarca");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("campA");
        QTest::addColumn<Value>("valoareA");
        QTest::addColumn<QString>("campB");
        QTest::addColumn<Value>("valoareB");
        QTest::addColumn<QString>("mesaj");
        QTest::addColumn<bool>("sterge");

        // Loads note m_nota and returns either its DVI grid or its service grid. The header
        // recordset that getNotaCalculatie fills is thrown away.
        const auto nota = [this](bool dvi) {
            return [this, dvi](const Connection &) {
                auto n = make<cBLLNotaCalculatie>();
                Recordset rand;
                n->getNotaCalculatie(m_nota, rand);
                return Randuri{n, dvi ? n->GetDVI() : n->GetArticole()};
            };
        };
        // Loads tariff 1 and returns either its fixed-article grid or its price grid.
        const auto tarif = [](bool fixe) {
            return [fixe](const Connection &) {
                auto t = make<cBLLTarif>();
                t->GetTarif(1);
                return Randuri{t, fixe ? t->GetArticoleFixe() : t->GetArticole()};
            };
        };
        // The request's detail lines, read through the object that has loaded the request.
        const Incarca cerere = [this](const Connection &) {
            auto c = make<cBLLCerereTransfer>();
            c->Load(m_cerere);
            return Randuri{c, c->getCTDetalii(m_cerere)};
        };
        // The invoice's detail lines, read after GetFactura has loaded the invoice.
        const Incarca factura = [this](const Connection &) {
            auto f = make<cBLLFacturaImport>();
            f->GetFactura(m_factura);
            return Randuri{f, f->GetDetalii()};
        };
        // The setup windows' tables, read as those windows read them.
        const auto tabela = [](const char *sql) {
            // No business object stands behind these tables, so the document is left null.
            return [sql](const Connection &) { return Randuri{nullptr, Module1::getUpdatableRecordset(QString::fromLatin1(sql))}; };
        };
        // One recordset to test. campA/valoareA is A's stale write, campB/valoareB is B's earlier
        // write, and mesaj is the refusal text expected.
        struct Caz {
            const char *nume;
            Incarca incarca;
            const char *tabela, *campA;
            Value valoareA;
            const char *campB;
            Value valoareB;
            QString mesaj;
        };
        // Where campA and campB name the same column, A tries to overwrite the very value B
        // changed. Otherwise A touches a different column of the same row, so only a whole-row
        // check can catch it.
        const QList<Caz> cazuri = {
            {"servicii nota", nota(false), "CV_Nota_Calculatie_Articole", "Cant", Value(2.0), "PretTotal", Value(320.0), kSchimbat},
            {"DVI nota", nota(true), "CV_Nota_Calculatie_DVI", "NrArticole", Value(4), "Valoare", Value(90.0), kSchimbat},
            {"linii cerere", cerere, "CV_Cerere_Transfer_Detalii", "Expeditor", Value(QStringLiteral("A")), "NrDocTransport",
             Value(QStringLiteral("AWB-B")), kSchimbat},
            {"articole fixe tarif", tarif(true), "CV_Tarife_Articole_Fixe", "Tarif", Value(5.0), "PretStandard", Value(7.0), kSchimbat},
            {"preturi tarif", tarif(false), "CV_Tarife_Articole", "Tarif", Value(5.0), "CantMax", Value(7.0), kSchimbat},
            {"linii factura", factura, "CV_Factura_Import_Detalii", "Explicatie", Value(QStringLiteral("A")), "Cant", Value(3.0),
             kFacturaSchimbata},
            {"cote TVA", tabela("SELECT COD, CONT, PROCENT FROM KO_COTE ORDER BY COD"), "KO_COTE", "CONT", Value(QStringLiteral("4426")),
             "PROCENT", Value(9), kRandSchimbat},
            {"valute", tabela("SELECT COD, TITLU FROM KO_VAL ORDER BY COD"), "KO_VAL", "TITLU", Value(QStringLiteral("A")), "TITLU",
             Value(QStringLiteral("B")), kRandSchimbat},
            {"tari", tabela("SELECT COD_TARA, DEN_TARA, DATA FROM TM_TARI ORDER BY COD_TARA"), "TM_TARI", "DATA",
             Value(QDate(2026, 1, 1)), "DEN_TARA", Value(QStringLiteral("Elvetia")), kRandSchimbat},
            {"vama", tabela("SELECT cod_loc, den_loc FROM TM_STATIUNI"), "TM_STATIUNI", "den_loc", Value(QStringLiteral("A")), "den_loc",
             Value(QStringLiteral("B")), kRandSchimbat},
            {"tip marfa", tabela("SELECT ID_TipMarfa, Denumire FROM CV_TipMarfa"), "CV_TipMarfa", "Denumire", Value(QStringLiteral("A")),
             "Denumire", Value(QStringLiteral("B")), kRandSchimbat},
            {"utilizatori", tabela("SELECT NUME, TIP FROM UTILIZATORI ORDER BY NUME"), "UTILIZATORI", "TIP", Value(2), "TIP", Value(1),
             kRandSchimbat},
            {"conturi articole fixe", tabela("SELECT * FROM CV_ArticoleFixeConturi "), "CV_ArticoleFixeConturi", "Cont",
             Value(QStringLiteral("7049")), "Denumire", Value(QStringLiteral("B")), kRandSchimbat},
        };
        // Each case becomes two rows, named for example "valute / scrie" and "valute / sterge",
        // one for A's write and one for A's delete.
        for (const Caz &c : cazuri)
            for (const bool sterge : {false, true})
                QTest::newRow(QStringLiteral("%1 / %2").arg(QLatin1String(c.nume), sterge ? u"sterge" : u"scrie").toUtf8().constData())
                    << c.incarca << QString::fromLatin1(c.tabela) << QString::fromLatin1(c.campA) << c.valoareA
                    << QString::fromLatin1(c.campB) << c.valoareB << c.mesaj << sterge;
    }

    void everyRecordsetWritesTheRowAsRead()
    {
        QFETCH(Incarca, incarca);
        QFETCH(QString, tabela);
        QFETCH(QString, campA);
        QFETCH(Value, valoareA);
        QFETCH(QString, campB);
        QFETCH(Value, valoareB);
        QFETCH(QString, mesaj);
        QFETCH(bool, sterge);
        RecordingPresenter presenter;
        // Both loads use the same connection; the two workstations differ only in their objects
        // and recordsets.
        Randuri a = incarca(m_c);
        Randuri b = incarca(m_c);
        // An empty table would leave no row to contend over.
        QVERIFY(a.rs.recordCount() > 0);
        // The recordset must report that it compares the whole row as read, not just the key.
        QVERIFY(a.rs.checksWholeRow());
        const QStringList cheie = a.rs.keyFields();
        QVERIFY(!cheie.isEmpty());
        // The key of the row A stands on right after loading; the checks below read the stored row
        // by it.
        const Value k = a.rs.value(cheie.first());
        const QString unde = QStringLiteral("%1 = ?").arg(cheie.first());

        b.rs.moveFirst();
        b.rs.setValue(campB, valoareB);
        // B's write succeeds and changes the stored row under A.
        b.rs.update();
        // quote() keeps types and NULLs apart, so a number 9 and the text '9' do not compare
        // equal.
        const QString dupaB = m_c.scalar(QStringLiteral("SELECT quote(%1) || '|' || quote(%2) FROM %3 WHERE %4")
                                             .arg(campA, campB, tabela, unde), {k}).toString();

        a.rs.moveFirst();
        // A still holds the values it read before B's write. Either path must throw rather than
        // return.
        const QString r = refuz([&] {
            if (sterge) {
                a.rs.deleteCurrent();
            } else {
                a.rs.setValue(campA, valoareA);
                a.rs.update();
            }
        });
        // Both the number and the document's own message must match.
        QCOMPARE(r, asteptat(DataError::UpdateConflict, mesaj));
        // The refusal must not leave a transaction open on the connection.
        QVERIFY(!m_c.inTransaction());
        // The row must still hold exactly what B wrote.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT quote(%1) || '|' || quote(%2) FROM %3 WHERE %4").arg(campA, campB, tabela, unde), {k})
                     .toString(),
                 dupaB);
        // The refusal reaches the caller as an exception; nothing is shown through the presenter.
        QVERIFY(presenter.shown.isEmpty());
    }

    // A note with service S309 on it: another workstation deletes S309 from this note and adds it to
    // another one (it gets a key of its own, never the deleted one); this workstation, still
    // showing the deleted row, can neither write nor delete it, and the other note's row stays.
    // Once a note is deleted, a stale window adds no row to it.
    void noteRowsStayWithTheirNote()
    {
        RecordingPresenter presenter;
        FacturaFixture::Nota n14;
        n14.articole = {{QStringLiteral("S300"), QStringLiteral("Cantarire"), 50}};
        // A second note with only S300 at 50, to receive the S309 that B moves over.
        const qint32 nota14 = FacturaFixture::nota(m_c, n14);
        // A and B both hold note m_nota. b14 holds the second note, which takes the moved service.
        cBLLNotaCalculatie a, b, b14;
        Recordset rand;
        a.getNotaCalculatie(m_nota, rand);
        b.getNotaCalculatie(m_nota, rand);
        b14.getNotaCalculatie(nota14, rand);
        UpdatableRecordset la = a.GetArticole();
        UpdatableRecordset lb = b.GetArticole();
        UpdatableRecordset lb14 = b14.GetArticole();
        // Both stand on S309, the last service that init added.
        la.moveLast();
        lb.moveLast();
        QCOMPARE(la.value(QStringLiteral("ID_Articol")).toString(), QStringLiteral("S309"));
        // Key of the row B is about to delete; the new row must not get it.
        const qint64 sters = lb.value(QStringLiteral("ID_Rand")).toLongLong();
        lb.deleteCurrent();
        // B adds S309 to the second note.
        lb14.addNew();
        lb14.setValue(QStringLiteral("ID_NotaCalculatie"), Value(nota14));
        lb14.setValue(QStringLiteral("ID_Articol"), Value(QStringLiteral("S309")));
        lb14.setValue(QStringLiteral("Cant"), Value(1.0));
        lb14.setValue(QStringLiteral("Pret"), Value(317.0));
        lb14.setValue(QStringLiteral("PretTotal"), Value(317.0));
        lb14.update();
        // The new row has a key above the deleted one, so A's stale key cannot point at it.
        QVERIFY(lb14.value(QStringLiteral("ID_Rand")).toLongLong() > sters);
        const QString note14 = QStringLiteral("ID_NotaCalculatie = %1").arg(nota14);
        const QString inainte = stocat(QStringLiteral("CV_Nota_Calculatie_Articole"), kServiciu, note14);
        // The first row has no Cant, so it shows as "x=50". The new row's 1.0 is stored as a real
        // and shows as "1.0".
        QCOMPARE(inainte, QStringLiteral("S300x=50|S309x1.0=317"));

        la.setValue(QStringLiteral("Cant"), Value(2.0));
        // A's write on the deleted row is refused.
        QCOMPARE(refuz([&] { la.update(); }), asteptat(DataError::UpdateConflict, kSchimbat));
        // Drops A's pending edit, so the delete below is tried on the row as A read it.
        la.cancelUpdate();
        QCOMPARE(refuz([&] { la.deleteCurrent(); }), asteptat(DataError::UpdateConflict, kSchimbat));
        // The other note's rows are untouched by A's refused write and delete.
        QCOMPARE(stocat(QStringLiteral("CV_Nota_Calculatie_Articole"), kServiciu, note14),
                 inainte);

        // B deletes note 14; A, holding its rows, adds one: refused, nothing stored.
        cBLLNotaCalculatie a14;
        // A loads the second note before B deletes it.
        a14.getNotaCalculatie(nota14, rand);
        UpdatableRecordset la14 = a14.GetArticole();
        // Answers yes to the confirmation that the delete asks through the presenter.
        presenter.defaultAnswer = vbYes;
        QVERIFY(b14.Delete());
        la14.addNew();
        la14.setValue(QStringLiteral("ID_NotaCalculatie"), Value(nota14));
        la14.setValue(QStringLiteral("ID_Articol"), Value(QStringLiteral("S310")));
        // The add is refused with the note-gone message.
        QCOMPARE(refuz([&] { la14.update(); }), asteptat(DataError::WriteRefused, kNotaStearsa));
        // Nothing was stored under the deleted note's key.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_Articole WHERE ID_NotaCalculatie = ?"),
                            {Value(nota14)}).toInt(),
                 0);
        QVERIFY(!m_c.inTransaction());
    }

    // After a restore the key counters may hand a document's key out again: a window still showing
    // the document that the restore took away deletes nothing of the new one under its key. The
    // same for a document saved elsewhere since it was loaded.
    void deleteTakesOnlyTheDocumentAsLoaded_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("cheie");
        QTest::addColumn<QString>("camp");
        QTest::addColumn<QString>("mesaj");
        QTest::addColumn<bool>("inlocuit");
        // camp is a text column of the header; writing 'B-13' into it marks the row as changed or
        // replaced.
        struct Doc {
            const char *nume, *tabela, *cheie, *camp;
            QString mesaj;
        };
        const QList<Doc> documente = {
            {"factura", "CV_Factura_Import", "ID_FacturaImport", "Nr", kFacturaSchimbata},
            {"nota", "CV_Nota_Calculatie", "ID_NotaCalculatie", "Nr", kStearsaRefuzata},
            {"comanda", "CV_Comanda_Import", "ID_Comanda", "Nr", kStearsaRefuzata},
            {"cerere", "CV_Cerere_Transfer", "ID_CerereTransferAntet", "Nr", kStearsaRefuzata},
            {"tarif", "CV_TARIF", "ID_Tarif", "Observatii", kStearsaRefuzata},
        };
        // Each document gets one row where a new document takes its key and one where the same
        // document is saved elsewhere.
        for (const Doc &d : documente)
            for (const bool inlocuit : {true, false})
                QTest::newRow(QStringLiteral("%1 / %2").arg(QLatin1String(d.nume), inlocuit ? u"alta sub aceeasi cheie" : u"salvata")
                                  .toUtf8()
                                  .constData())
                    << QString::fromLatin1(d.tabela) << QString::fromLatin1(d.cheie) << QString::fromLatin1(d.camp) << d.mesaj << inlocuit;
    }

    void deleteTakesOnlyTheDocumentAsLoaded()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, cheie);
        QFETCH(QString, camp);
        QFETCH(QString, mesaj);
        QFETCH(bool, inlocuit);
        RecordingPresenter presenter;
        // Yes is the answer to the delete's confirmation prompt.
        presenter.defaultAnswer = vbYes;
        // Each document with no line that would keep it from being deleted.
        m_c.execute(QStringLiteral("DELETE FROM CV_Cerere_Transfer_Detalii"));
        m_c.execute(QStringLiteral("DELETE FROM CV_Factura_Import_Detalii"));
        // The key of each kind of document. A fresh order is created here for the order case; it
        // is made on every row, whichever table that row tests.
        const QHash<QString, qint32> chei = {{QStringLiteral("CV_Factura_Import"), m_factura},
                                             {QStringLiteral("CV_Nota_Calculatie"), m_nota},
                                             {QStringLiteral("CV_Comanda_Import"), OrderFixture::comanda(m_c, {})},
                                             {QStringLiteral("CV_Cerere_Transfer"), m_cerere},
                                             {QStringLiteral("CV_TARIF"), 1}};
        const qint32 k = chei.value(tabela);

        // All five objects live until the end, because sterge captures them by reference; only the
        // one matching the table is loaded.
        cBLLFacturaImport factura;
        cBLLNotaCalculatie nota;
        cBLLComandaImport ordin;
        cBLLCerereTransfer cerere;
        cBLLTarif tarif;
        Recordset rand;
        std::function<bool()> sterge;
        if (tabela == u"CV_Factura_Import") {
            factura.GetFactura(k);
            sterge = [&] { return factura.Delete(); };
        } else if (tabela == u"CV_Nota_Calculatie") {
            nota.getNotaCalculatie(k, rand);
            sterge = [&] { return nota.Delete(); };
        } else if (tabela == u"CV_Comanda_Import") {
            ordin.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(k)});
            sterge = [&] { return ordin.Delete(); };
        } else if (tabela == u"CV_Cerere_Transfer") {
            QVERIFY(cerere.Load(k));
            sterge = [&] { return cerere.Delete(); };
        } else {
            tarif.GetTarif(k);
            sterge = [&] { return tarif.Delete(); };
        }

        // Another document under the same key, as after a restore; or the same one saved elsewhere.
        if (inlocuit) {
            // Copies the row out, deletes it, marks the copy with 'B-13' and inserts it back under
            // the same key. This gives a different document under the old key, as after a restore.
            m_c.executeScript(QStringLiteral("CREATE TEMP TABLE alt AS SELECT * FROM %1 WHERE %2 = %3; DELETE FROM %1 WHERE %2 = %3; "
                                             "UPDATE alt SET %4 = 'B-13'; INSERT INTO %1 SELECT * FROM alt; DROP TABLE alt")
                                  .arg(tabela, cheie)
                                  .arg(k)
                                  .arg(camp));
        } else {
            // The same document, with only its marker column changed, as if saved at another
            // workstation.
            m_c.execute(QStringLiteral("UPDATE %1 SET %2 = 'B-13' WHERE %3 = ?").arg(tabela, camp, cheie), {Value(k)});
        }
        // Drops the prompts recorded so far, so lastPrompt below can only be the delete's. The yes
        // answer is set again after the clear.
        presenter.clear();
        presenter.defaultAnswer = vbYes;
        // The delete fails and the marked row stays under the key.
        QVERIFY(!sterge());
        QCOMPARE(presenter.lastPrompt(), mesaj);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(camp, tabela, cheie), {Value(k)}).toString(),
                 QStringLiteral("B-13"));
        QVERIFY(!m_c.inTransaction());
    }

    // Through the restore itself: A shows invoice FA-A; B restores a copy taken before it and makes
    // FB-B, which may take FA-A's key. A's delete removes neither FB-B nor its line.
    void restoreThenStaleDeleteKeepsTheNewInvoice()
    {
        RecordingPresenter presenter;
        const QString live = m_c.path();
        // The copy goes to the temp directory. Any file left from an earlier run is removed first,
        // so the copy is fresh.
        const QString copie = TestSupport::tempDir() + QStringLiteral("/inainte.mdb");
        QFile::remove(copie);
        // The copy is taken before FA-A exists, so restoring it takes FA-A away.
        DatabaseCopy::copy(live, copie);
        cBLLFacturaImport fa;
        QVERIFY(FacturaFixture::factura(fa, QStringLiteral("FA-A")));
        cBLLFacturaImport a;
        // A loads FA-A and keeps showing it across the restore.
        a.GetFactura(fa.Pk());

        // Every connection to the file is released before the restore replaces it.
        m_c = Connection();
        Connection::closeAll();
        DatabaseCopy::restore(live, copie);
        // The test goes on over the restored file, through a new connection.
        m_c = Connection::openConnectionString(gConnectionString);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Factura_Import WHERE Nr = 'FA-A'")).toInt(), 0);
        cBLLFacturaImport fb;
        // FB-B is created after the restore, and its key may be the one FA-A had.
        QVERIFY(FacturaFixture::factura(fb, QStringLiteral("FB-B")));
        // One line on FB-B, so the checks below can see whether A's delete reached its lines.
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                   "PretTFT, TVA, Modificabil, Total) VALUES (?, 'A2', 'B', 1, 10, 10, 1.9, 1, 11.9)"),
                    {Value(fb.Pk())});

        QVERIFY(!a.Delete());
        // Either message is accepted: the first if FB-B took FA-A's key, the second if that key is
        // now empty. The actual prompt is printed on failure.
        QVERIFY2(presenter.lastPrompt() == kFacturaSchimbata || presenter.lastPrompt() == QStringLiteral("Factura nu mai exista."),
                 qPrintable(presenter.lastPrompt()));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Factura_Import WHERE Nr = 'FB-B'")).toInt(), 1);
        // FB-B's line is also still there.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ?"),
                            {Value(fb.Pk())}).toInt(),
                 1);
        QVERIFY(!m_c.inTransaction());
    }

    // The partners, articles and families are deleted from their list: only the row the list shows,
    // not one saved elsewhere since, nor another put under its code.
    void listDeleteTakesOnlyTheRowShown_data()
    {
        QTest::addColumn<Lista>("lista");
        QTest::addColumn<StergeDinLista>("sterge");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("cheie");
        QTest::addColumn<QString>("camp");
        QTest::addColumn<QString>("cod");
        QTest::addColumn<bool>("inlocuit");
        // How each list window reads its rows.
        const Lista terti = [] { return cBLLTerti::Lista(); };
        const Lista articole = [] { return cBLLArticole::Lista(cBLLArticole::Cautare(QString(), QString())); };
        const Lista familii = [] { return cBLLFamArticole::Lista(); };
        // Each deleter is given the code of the row to delete: partner 20, article B0, family 9.
        const StergeDinLista tert = [](const Recordset &l, int r) { return cBLLTerti::Sterge(20, l, r); };
        const StergeDinLista articol = [](const Recordset &l, int r) { return cBLLArticole::StergeArticol(QStringLiteral("B0"), l, r); };
        const StergeDinLista familie = [](const Recordset &l, int r) { return cBLLFamArticole::Sterge(9, l, r); };
        // The cod column is an SQL literal that is pasted into queries, which is why B0 is quoted.
        for (const bool inlocuit : {true, false}) {
            const char *cum = inlocuit ? "alta sub acelasi cod" : "salvata";
            QTest::newRow(qPrintable(QStringLiteral("tert / ") + QLatin1String(cum)))
                << terti << tert << "KO_TER" << "COD" << "NUME" << "20" << inlocuit;
            QTest::newRow(qPrintable(QStringLiteral("articol / ") + QLatin1String(cum)))
                << articole << articol << "G_ARTMAG" << "CODART" << "DENART" << "'B0'" << inlocuit;
            QTest::newRow(qPrintable(QStringLiteral("familie / ") + QLatin1String(cum)))
                << familii << familie << "G_FAMART" << "COD" << "DENUMIRE" << "9" << inlocuit;
        }
    }

    void listDeleteTakesOnlyTheRowShown()
    {
        QFETCH(Lista, lista);
        QFETCH(StergeDinLista, sterge);
        QFETCH(QString, tabela);
        QFETCH(QString, cheie);
        QFETCH(QString, camp);
        QFETCH(QString, cod);
        QFETCH(bool, inlocuit);
        RecordingPresenter presenter;
        // Family 9 with no articles, so the family case has a row it may delete. It is inserted on
        // every row.
        m_c.execute(QStringLiteral("INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (9, 'Goala')"));
        const Recordset l = lista();
        int rand = -1;
        // SQLite compares each list key with the literal, so an integer 20 and text '20' are
        // matched as SQL matches them. The last matching row is kept.
        for (int r = 0; r < l.recordCount(); ++r)
            if (m_c.scalar(QStringLiteral("SELECT ? = %1").arg(cod), {l.valueAt(r, l.fieldIndex(cheie))}).toBool())
                rand = r;
        QVERIFY(rand >= 0);
        // The literal is evaluated by SQLite, so "'B0'" becomes the text B0 and "20" becomes the
        // integer 20, ready for binding.
        const QList<Value> k = {Value(m_c.scalar(QStringLiteral("SELECT %1").arg(cod)))};
        if (inlocuit)
            m_c.executeScript(QStringLiteral("CREATE TEMP TABLE alt AS SELECT * FROM %1 WHERE %2 = %3; DELETE FROM %1 WHERE %2 = %3; "
                                             "UPDATE alt SET %4 = 'Alta'; INSERT INTO %1 SELECT * FROM alt; DROP TABLE alt")
                                  .arg(tabela, cheie, cod, camp));
        else
            m_c.execute(QStringLiteral("UPDATE %1 SET %2 = 'Alta' WHERE %3 = ?").arg(tabela, camp, cheie), k);
        // The list still holds the row as it was before the change, so the delete must fail and
        // report that the row was modified.
        const BllResult r = sterge(l, rand);
        QVERIFY(!r);
        QVERIFY(r.message.contains(QStringLiteral("modificat")));
        // The row changed or replaced above is still stored.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(camp, tabela, cheie), k).toString(), QStringLiteral("Alta"));
        QVERIFY(!m_c.inTransaction());

        // As the list shows it, the row is deleted.
        const Recordset din_nou = lista();
        for (int r2 = 0; r2 < din_nou.recordCount(); ++r2)
            if (m_c.scalar(QStringLiteral("SELECT ? = %1").arg(cod), {din_nou.valueAt(r2, din_nou.fieldIndex(cheie))}).toBool())
                rand = r2;
        // Deleting from the fresh list goes through, and nothing remains under the code.
        QVERIFY(sterge(din_nou, rand));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(tabela, cheie), k).toInt(), 0);
    }

    // The redenomination divides the lei amounts; where one was 0 or empty nothing changes in the
    // row, yet a window opened before it holds old lei. Every save and row write of such a
    // window is refused; the stored amount stays as converted.
    void noWriteOfOldLeiAfterRedenomination_data()
    {
        QTest::addColumn<QString>("caz");
        QTest::newRow("pretul liniei unui tarif nou") << QStringLiteral("tarif");
        QTest::newRow("linie noua pe factura fara curs") << QStringLiteral("factura fara curs");
        QTest::newRow("linie noua pe factura cu curs 0") << QStringLiteral("factura curs 0");
        QTest::newRow("depozitarea notei") << QStringLiteral("nota");
        QTest::newRow("valoarea comenzii") << QStringLiteral("comanda");
        QTest::newRow("serviciu nou pe nota") << QStringLiteral("serviciu");
    }

    void noWriteOfOldLeiAfterRedenomination()
    {
        QFETCH(QString, caz);
        RecordingPresenter presenter;
        // The ROL row is removed from KO_VAL before the conversion runs.
        m_c.execute(QStringLiteral("DELETE FROM KO_VAL WHERE COD = 'ROL'"));
        // A null rate or a rate of 0, depending on the case.
        m_c.execute(QStringLiteral("UPDATE CV_Factura_Import SET Curs = ? WHERE ID_FacturaImport = ?"),
                    {caz == u"factura curs 0" ? Value(0) : Value::null(), Value(m_factura)});
        // Zero amounts, which the conversion leaves as they are, so only a row-level check can
        // tell that a window's values are older than the conversion.
        m_c.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET Depozitare = 0"));
        m_c.execute(QStringLiteral("UPDATE CV_Comanda_Import SET Valoare = 0"));
        // An order no note has closed yet.
        const qint32 comanda = OrderFixture::comanda(m_c, {});
        m_c.execute(QStringLiteral("UPDATE CV_Comanda_Import SET Valoare = 0"));

        cBLLTarif tarif;
        cBLLFacturaImport factura;
        cBLLNotaCalculatie nota;
        cBLLComandaImport ordin;
        Recordset rand;
        UpdatableRecordset linii;
        // Each case loads its document before the conversion. The order case needs no grid.
        if (caz == u"tarif") {
            tarif.GetTarif(1);
            linii = tarif.GetArticole();
        } else if (caz.startsWith(u"factura")) {
            factura.GetFactura(m_factura);
            linii = factura.GetDetalii();
        } else if (caz == u"nota" || caz == u"serviciu") {
            nota.getNotaCalculatie(m_nota, rand);
            linii = nota.GetArticole();
        } else {
            ordin.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(comanda)});
        }

        QVERIFY(Module1::ConversieLeiNoi());
        // One string with the tariff prices, invoice line prices, note storage amounts and order
        // values, plus the number of note services; it shows any write that slipped through.
        const auto totaluri = [&] {
            return m_c.scalar(QStringLiteral("SELECT (SELECT group_concat(PretStandard) FROM CV_Tarife_Articole) || ';' || "
                                             "(SELECT group_concat(PretFT) FROM CV_Factura_Import_Detalii) || ';' || "
                                             "(SELECT group_concat(Depozitare) FROM CV_Nota_Calculatie) || ';' || "
                                             "(SELECT group_concat(Valoare) FROM CV_Comanda_Import) || ';' || "
                                             "(SELECT count(*) FROM CV_Nota_Calculatie_Articole)"))
                .toString();
        };
        const QString convertite = totaluri();

        // The stale amounts are in old-lei magnitude (300000, 500000, 150000, 6000000).
        if (caz == u"tarif") {
            linii.moveFirst();
            linii.setValue(QStringLiteral("PretStandard"), Value(300000.0));
            QCOMPARE(refuz([&] { linii.update(); }), asteptat(DataError::WriteRefused, kSchimbat));
        } else if (caz.startsWith(u"factura")) {
            linii.addNew();
            linii.setValue(QStringLiteral("ID_FacturaImport"), Value(m_factura));
            linii.setValue(QStringLiteral("ID_Articol"), Value(QStringLiteral("A2")));
            linii.setValue(QStringLiteral("Cant"), Value(1.0));
            linii.setValue(QStringLiteral("PretFT"), Value(500000.0));
            linii.setValue(QStringLiteral("Modificabil"), Value(true));
            QCOMPARE(refuz([&] { linii.update(); }), asteptat(DataError::WriteRefused, kFacturaSchimbata));
        } else if (caz == u"nota") {
            // The note's own save is refused with a prompt, not an exception.
            nota.setDepozitare(Currency::fromDouble(150000));
            QVERIFY(!nota.Update());
            QCOMPARE(presenter.lastPrompt(), kSchimbat);
        } else if (caz == u"serviciu") {
            linii.addNew();
            linii.setValue(QStringLiteral("ID_NotaCalculatie"), Value(m_nota));
            linii.setValue(QStringLiteral("ID_Articol"), Value(QStringLiteral("S400")));
            linii.setValue(QStringLiteral("PretTotal"), Value(150000.0));
            QCOMPARE(refuz([&] { linii.update(); }), asteptat(DataError::WriteRefused, kSchimbat));
        } else {
            // The order's save is refused with the same prompt.
            ordin.setValoare(6000000);
            QVERIFY(!ordin.Update(true));
            QCOMPARE(presenter.lastPrompt(), kSchimbat);
        }
        // Every stored amount, and the service count, is as the conversion left it.
        QCOMPARE(totaluri(), convertite);
        QVERIFY(!m_c.inTransaction());

        // Opened again after the conversion, the same write goes through.
        if (caz == u"nota") {
            cBLLNotaCalculatie din_nou;
            din_nou.getNotaCalculatie(m_nota, rand);
            din_nou.setDepozitare(Currency::fromDouble(15));
            QVERIFY(din_nou.Update());
        } else if (caz == u"comanda") {
            cBLLComandaImport din_nou;
            din_nou.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(comanda)});
            din_nou.setValoare(600);
            QVERIFY(din_nou.Update(true));
        }
    }
};

// Runs the test without a GUI application. The moc include supplies the Q_OBJECT code for a class
// declared in this .cpp.
QTEST_GUILESS_MAIN(tst_RowsAsRead)
#include "tst_RowsAsRead.moc"
