/*
 * Checks that master data written from a stale window is refused. Each case builds a fresh
 * database with partners, article families, one article, family discount tiers and one tariff.
 * Station A then reads a row and prepares its save or delete as a closure. Station B next changes
 * that row, deletes it and gives its code to a new row, or runs the redenomination. A's write must
 * fail with a message about another station, another user or a missing tariff, and the whole
 * content must stay unchanged. A second test runs the same writes from an up-to-date view and
 * expects them to succeed.
 */
#include "CompanyFixture.h"
#include "DataError.h"
#include "Module1Denominare.h"
#include "NomenclatorFixture.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "TvError.h"
#include "UpdatableRecordset.h"
#include "cBLLArticole.h"
#include "cBLLDiscounturi.h"
#include "cBLLFamArticole.h"
#include "cBLLTarif.h"
#include "cBLLTerti.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Scriere = std::function<BllResult()>;

using NomenclatorFixture::randul;

// Deletes a family the way the families window does, passing the list it shows and the row found
// by COD.
BllResult stergeFamilie(qint32 cod)
{
    const Recordset lista = cBLLFamArticole::Lista();
    return cBLLFamArticole::Sterge(cod, lista, randul(lista, QStringLiteral("COD"), Value(cod)));
}

// A partner's detail as the partners window reads it from its list row.
TertDetaliu tertDinLista(const Recordset &lista, int rand)
{
    // Reads the first 18 field names of `Campuri` into the detail's slots; null becomes an empty
    // string and any other value its display text, while CT is read on its own.
    TertDetaliu t;
    const QStringList &campuri = cBLLTerti::Campuri();
    for (int i = 0; i < 18; ++i) {
        const Value v = lista.valueAt(rand, lista.fieldIndex(campuri.at(i)));
        t.Campuri[size_t(i)] = v.isNull() ? QString() : v.toDisplayString();
    }
    t.CT = lista.valueAt(rand, lista.fieldIndex(QStringLiteral("CT"))).toString();
    return t;
}

// The tariff object's answer as a result: its refusal is the box it showed.
BllResult caRezultat(bool ok, const RecordingPresenter &p)
{
    // The refusal text is the last prompt the presenter recorded, so it must be cleared before the
    // write is run.
    return ok ? BllResult::done() : BllResult::refused(p.lastPrompt());
}

// A tariff line written back from a grid loaded with the tariff: its refusal is the error thrown.
BllResult scrieLinia(UpdatableRecordset &linii)
{
    // Writes Tarif 99 on the grid's current row; only WriteRefused and UpdateConflict become a
    // refusal, and any other error is rethrown and fails the test.
    try {
        linii.setValue(QStringLiteral("Tarif"), Value(99));
        linii.update();
        return BllResult::done();
    } catch (const TvError &e) {
        if (e.number() != DataError::WriteRefused && e.number() != DataError::UpdateConflict)
            throw;
        return BllResult::refused(e.description());
    }
}

}

// Every save and delete of master data written from a station whose window no longer shows what is
// stored: the partner, article, family, discount tier and tariff another station changed, deleted
// and gave its code to another row, or redenominated. Each is refused and writes nothing.
class tst_MasterDataAsShown : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_db.prepare(); }

    void staleStationWritesNothing_data()
    {
        QTest::addColumn<QString>("scriere");
        QTest::addColumn<QString>("statiaB");
        // 13 writes, each stale in two ways, plus a Denominare row for the 4 tariff writes: 30
        // rows.
        const char *scrieri[] = {"tert salvare", "tert stergere", "articol salvare", "articol stergere", "familie salvare",
                                 "familie stergere", "discount salvare", "discount stergere", "discount aplicare",
                                 "tarif salvare", "tarif stergere", "tarif linie articol", "tarif linie fixa"};
        for (const char *s : scrieri) {
            QTest::addRow("%s, modificat", s) << QString::fromLatin1(s) << QStringLiteral("modificat");
            QTest::addRow("%s, sters si codul dat altuia", s) << QString::fromLatin1(s) << QStringLiteral("refolosit");
            if (QByteArray(s).startsWith("tarif"))
                QTest::addRow("%s, Denominare", s) << QString::fromLatin1(s) << QStringLiteral("denominare");
        }
    }

    void staleStationWritesNothing()
    {
        QFETCH(QString, scriere);
        QFETCH(QString, statiaB);
        // A fresh database for each row, so no row sees another's changes.
        const Connection c = m_db.fresh();
        RecordingPresenter p;
        gUserName = QStringLiteral("ION");
        // Seeded as it stands before redenomination, so the Denominare rows have something for
        // ConversieLeiNoi to convert.
        NomenclatorFixture::inainteDeDenominare(c);
        NomenclatorFixture::terti(c);
        NomenclatorFixture::familii(c);
        NomenclatorFixture::articol(c);
        NomenclatorFixture::trepteFamilie(c);
        const qint32 idTarif = NomenclatorFixture::tarif(c);

        // Station A shows the row and gets its write ready; station B then works on the same file.
        Scriere scrieA;
        std::function<void()> modifica;
        std::function<void()> refoloseste;
        const QString tip = scriere.section(QLatin1Char(' '), 0, 0);
        // "tarif linie articol" gives tip "tarif" and ce "linie articol": everything after the
        // first word.
        const QString ce = scriere.section(QLatin1Char(' '), 1);
        // Held by shared pointers so the closures, which copy them, keep using the very objects
        // station A loaded; built in every row but used only by the discount and tariff rows.
        auto trepte = std::make_shared<cBLLDiscounturi>(cBLLDiscounturi::Tip::Familie, QStringLiteral("4"));
        auto tarifA = std::make_shared<cBLLTarif>();
        auto linii = std::make_shared<UpdatableRecordset>();
        if (tip == QLatin1String("tert")) {
            const Recordset lista = cBLLTerti::Lista();
            const int rand = randul(lista, QStringLiteral("COD"), Value(22));
            TertDetaliu t = tertDinLista(lista, rand);
            // A changes field 8 while B changes field 9, so the refusal cannot come from both
            // stations editing the same field.
            t.Campuri[8] = QStringLiteral("CONTACT A");
            scrieA = ce == QLatin1String("salvare") ? Scriere([=] { return cBLLTerti::Salveaza(22, t, lista, rand); })
                                                    : Scriere([=] { return cBLLTerti::Sterge(22, lista, rand); });
            modifica = [] {
                const Recordset listaB = cBLLTerti::Lista();
                const int randB = randul(listaB, QStringLiteral("COD"), Value(22));
                TertDetaliu t = tertDinLista(listaB, randB);
                t.Campuri[9] = QStringLiteral("0721");
                QVERIFY(cBLLTerti::Salveaza(22, t, listaB, randB).ok);
            };
            // B deletes partner 22, and the new partner "TERT B2" must receive the same code 22.
            refoloseste = [] { QCOMPARE(NomenclatorFixture::tertStersSiCodulRefolosit(22, QStringLiteral("TERT B2")), 22); };
        } else if (tip == QLatin1String("articol")) {
            // An article priced in a tariff cannot go: this one is not.
            c.execute(QStringLiteral("UPDATE CV_Tarife_Articole SET Tarif = 0, PretStandard = 0"));
            ArticolDetaliu d = cBLLArticole::Detaliu(QStringLiteral("A1"), nullptr);
            const Recordset lista = cBLLArticole::Lista(cBLLArticole::Cautare(QString(), QString()));
            const int rand = randul(lista, QStringLiteral("CODART"), Value(QStringLiteral("A1")));
            d.COTATVA = QStringLiteral("9");
            // Mutable so the closure passes its own copy of the detail read before B acted to
            // SalveazaArticol.
            scrieA = ce == QLatin1String("salvare") ? Scriere([d]() mutable { return cBLLArticole::SalveazaArticol(d); })
                                                    : Scriere([=] { return cBLLArticole::StergeArticol(QStringLiteral("A1"), lista, rand); });
            modifica = [] {
                ArticolDetaliu b = cBLLArticole::Detaliu(QStringLiteral("A1"), nullptr);
                b.COTATVA = QStringLiteral("24");
                QVERIFY(cBLLArticole::SalveazaArticol(b).ok);
            };
            refoloseste = [] {
                QVERIFY(NomenclatorFixture::articolStersSiCodulRefolosit(QStringLiteral("A1"), QStringLiteral("Depozitare"),
                                                                         QStringLiteral("4"), QStringLiteral("19")));
            };
        } else if (tip == QLatin1String("familie")) {
            // A family its articles use cannot go: this family has none.
            c.execute(QStringLiteral("UPDATE G_ARTMAG SET FAMART = 3"));
            const Recordset afisata = cBLLFamArticole::Familie(4);
            const Recordset lista = cBLLFamArticole::Lista();
            const int rand = randul(lista, QStringLiteral("COD"), Value(4));
            // The family row A shows is read here, before B's change, and is handed to Modifica.
            scrieA = ce == QLatin1String("salvare")
                ? Scriere([=] { return cBLLFamArticole::Modifica(4, QStringLiteral("Manipulari A"), QStringLiteral("704"), QString(), afisata); })
                : Scriere([=] { return cBLLFamArticole::Sterge(4, lista, rand); });
            modifica = [] {
                QVERIFY(cBLLFamArticole::Modifica(4, QStringLiteral("Manipulari B"), QString(), QString(), cBLLFamArticole::Familie(4)).ok);
            };
            refoloseste = [] {
                QVERIFY(stergeFamilie(4).ok);
                qint32 cod = 0;
                QVERIFY(cBLLFamArticole::Adauga(QStringLiteral("Comisioane"), QString(), QString(), &cod).ok);
                // The new family must take code 4, the code of the one just deleted.
                QCOMPARE(cod, 4);
            };
        } else if (tip == QLatin1String("discount")) {
            const QList<cBLLDiscounturi::Treapta> afisate = trepte->Trepte();
            // The last tier's key as A shows it; A's object keeps the chain of tiers it read.
            const qint32 ultima = afisate.last().ID_Discount;
            if (ce == QLatin1String("salvare"))
                scrieA = [=] { return trepte->Salveaza(ultima, QStringLiteral("11"), QStringLiteral("20"), QStringLiteral("8"), nullptr); };
            else if (ce == QLatin1String("stergere"))
                scrieA = [=] { return trepte->StergeUltima(ultima); };
            else
                scrieA = [=] { return trepte->AplicaFamiliei(); };
            modifica = [ultima] {
                cBLLDiscounturi b(cBLLDiscounturi::Tip::Familie, QStringLiteral("4"));
                b.Trepte();
                // B sets the same tier to 9, where A would write 8.
                QVERIFY(b.Salveaza(ultima, QStringLiteral("11"), QStringLiteral("20"), QStringLiteral("9"), nullptr).ok);
            };
            // The same tiers, under another family that took the code.
            refoloseste = [&c] {
                c.execute(QStringLiteral("UPDATE G_ARTMAG SET FAMART = 3"));
                QVERIFY(stergeFamilie(4).ok);
                c.execute(QStringLiteral("DELETE FROM \"Familii Articole - Discounturi\" WHERE CODFamilie = 4"));
                qint32 cod = 0;
                QVERIFY(cBLLFamArticole::Adauga(QStringLiteral("Comisioane"), QString(), QString(), &cod).ok);
                QCOMPARE(cod, 4);
                cBLLDiscounturi b(cBLLDiscounturi::Tip::Familie, QStringLiteral("4"));
                b.Trepte();
                QVERIFY(b.Salveaza(std::nullopt, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("5"), nullptr).ok);
                QVERIFY(b.Salveaza(std::nullopt, QStringLiteral("11"), QStringLiteral("20"), QStringLiteral("7"), nullptr).ok);
                c.execute(QStringLiteral("UPDATE G_ARTMAG SET FAMART = 4"));
            };
        } else {
            // A loads the tariff before B acts; the closures share this object through the
            // pointer.
            QVERIFY(tarifA->GetTarif(idTarif));
            if (ce == QLatin1String("salvare")) {
                tarifA->setObservatii(QStringLiteral("Aerian A"));
                scrieA = [=, &p] { return caRezultat(tarifA->Update(), p); };
            } else if (ce == QLatin1String("stergere")) {
                scrieA = [=, &p] { return caRezultat(tarifA->Delete(), p); };
            } else {
                *linii = ce == QLatin1String("linie articol") ? tarifA->GetArticole() : tarifA->GetArticoleFixe();
                // scrieLinia writes the row the grid stands on, so it is set to the first line.
                linii->moveFirst();
                scrieA = [=] { return scrieLinia(*linii); };
            }
            modifica = [idTarif] {
                cBLLTarif b;
                QVERIFY(b.GetTarif(idTarif));
                b.setObservatii(QStringLiteral("Aerian B"));
                QVERIFY(b.Update());
            };
            // Keys of tariffs are never handed out again; a restored older file brings one back.
            refoloseste = [&c, idTarif] {
                cBLLTarif b;
                QVERIFY(b.GetTarif(idTarif));
                QVERIFY(b.Delete());
                c.execute(QStringLiteral("INSERT INTO CV_TARIF (ID_Tarif, DataInceput, Observatii, IsPublic, UserName)"
                                         " VALUES (?, '2005-01-01', 'Maritim', 1, 'ION')"),
                          {Value(idTarif)});
                c.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Asociere, ID_Articol, Denumire, ID_Tarif, Tarif, CantMax,"
                                         " PretStandard) SELECT 1, CODART, DENART, ?, 25000, 0, 50000 FROM G_ARTMAG"),
                          {Value(idTarif)});
                c.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole_Fixe (ID_Asociere, ID_ArticolFix, Denumire, ID_Tarif, Tarif,"
                                         " CantMax, PretStandard) VALUES (1, 0, 'Depozitare', ?, 15000, 0, 30000)"),
                          {Value(idTarif)});
            };
        }
        // Fails the row if no branch prepared a write for A.
        QVERIFY(scrieA);

        if (statiaB == QLatin1String("modificat"))
            modifica();
        else if (statiaB == QLatin1String("refolosit"))
            refoloseste();
        else
            QVERIFY(Module1::ConversieLeiNoi());
        // A QVERIFY failing inside B's lambda returns only from that lambda, so the row is stopped
        // here.
        if (QTest::currentTestFailed())
            return;
        // Drops prompts raised while seeding and during B's work, so caRezultat reads only A's
        // refusal.
        p.clear();

        // Snapshot of the whole content; the comparison below shows the refused write changed
        // nothing.
        const QString inainte = NomenclatorFixture::continut(c);
        const BllResult r = scrieA();
        QVERIFY2(!r.ok, "the stale write went through");
        // Partner, article, family and discount refusals name another station or user; a tariff
        // that was deleted answers that it no longer exists.
        QVERIFY2(r.message.contains(QStringLiteral("alta statie de lucru")) || r.message.contains(QStringLiteral("alt utilizator"))
                     || r.message == QStringLiteral("Tariful nu mai exista."),
                 qPrintable(r.message));
        QCOMPARE(NomenclatorFixture::continut(c), inainte);
    }

    // Shown again as stored, the same write goes through: the refusal holds only for the stale copy.
    void shownAgainSaves_data()
    {
        // Tariffs are not listed here.
        QTest::addColumn<QString>("scriere");
        for (const char *s : {"tert", "articol", "familie", "discount"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }

    void shownAgainSaves()
    {
        QFETCH(QString, scriere);
        const Connection c = m_db.fresh();
        RecordingPresenter p;
        NomenclatorFixture::terti(c);
        NomenclatorFixture::familii(c);
        NomenclatorFixture::articol(c);
        NomenclatorFixture::trepteFamilie(c);
        if (scriere == QLatin1String("tert")) {
            // The telephone is changed before the list is read, so the list shows the row as
            // stored.
            c.execute(QStringLiteral("UPDATE KO_TER SET TELEFON = '0721' WHERE COD = 22"));
            const Recordset lista = cBLLTerti::Lista();
            const int rand = randul(lista, QStringLiteral("COD"), Value(22));
            TertDetaliu t = tertDinLista(lista, rand);
            t.Campuri[8] = QStringLiteral("CONTACT A");
            QVERIFY(cBLLTerti::Salveaza(22, t, lista, rand).ok);
            // Both the new contact and the telephone must be present: the save kept the field it
            // did not edit.
            QCOMPARE(c.scalar(QStringLiteral("SELECT REPREZ || '/' || TELEFON FROM KO_TER WHERE COD = 22")).toString(),
                     QStringLiteral("CONTACT A/0721"));
        } else if (scriere == QLatin1String("articol")) {
            ArticolDetaliu d = cBLLArticole::Detaliu(QStringLiteral("A1"), nullptr);
            d.COTATVA = QStringLiteral("9");
            QVERIFY(cBLLArticole::SalveazaArticol(d).ok);
            // Saved, the detail holds the row as stored: a second save from it goes through too.
            d.DENART = QStringLiteral("Descarcare 2");
            QVERIFY(cBLLArticole::SalveazaArticol(d).ok);
            // VAT 9 and the second name together show that both saves were written.
            QCOMPARE(c.scalar(QStringLiteral("SELECT COTATVA || DENART FROM G_ARTMAG")).toString(), QStringLiteral("9Descarcare 2"));
        } else if (scriere == QLatin1String("familie")) {
            QVERIFY(cBLLFamArticole::Modifica(4, QStringLiteral("Manipulari A"), QString(), QString(), cBLLFamArticole::Familie(4)).ok);
            QCOMPARE(c.scalar(QStringLiteral("SELECT DENUMIRE FROM G_FAMART WHERE COD = 4")).toString(), QStringLiteral("Manipulari A"));
        } else {
            cBLLDiscounturi f(cBLLDiscounturi::Tip::Familie, QStringLiteral("4"));
            const qint32 ultima = f.Trepte().last().ID_Discount;
            QVERIFY(f.Salveaza(ultima, QStringLiteral("11"), QStringLiteral("20"), QStringLiteral("8"), nullptr).ok);
            // Its own writes keep the chain it shows: the next tier and a delete follow.
            QVERIFY(f.Salveaza(std::nullopt, QStringLiteral("21"), QStringLiteral("30"), QStringLiteral("9"), nullptr).ok);
            QVERIFY(f.StergeUltima(f.Trepte().last().ID_Discount).ok);
            QVERIFY(f.AplicaFamiliei().ok);
            // The tier added as 21-30 is deleted again before tiers are applied, so A1 is expected
            // to get 2 tier rows.
            QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Articole - Discounturi\" WHERE CODArticol = 'A1'")).toInt(), 2);
        }
    }

private:
    // Prepared once in initTestCase; each test row takes a fresh database from it.
    CompanyFixture m_db;
};

QTEST_GUILESS_MAIN(tst_MasterDataAsShown)
#include "tst_MasterDataAsShown.moc"
