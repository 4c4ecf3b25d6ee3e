/*
 * Tests the partner and article-family business layers against a company database that `m_db`
 * prepares once and hands out through `fresh()` for each test. The helpers read the current list,
 * find the row of a code in it and pass both to `Sterge` or `Salveaza`, the way the window does.
 * The tests check several things: how codes are numbered and reused, which defaults an add fills
 * in, the refusals and the delete guards, and how balances are summed and rolled back. Failures in
 * reading the next code, the usage test or the balance update must leave as a thrown `TvError`,
 * with nothing shown and nothing written.
 */
#include "CompanyFixture.h"
#include "RecordingPresenter.h"
#include "TestSupport.h"
#include "TvError.h"
#include "cBLLFamArticole.h"
#include "cBLLTerti.h"

#include <QtTest>

namespace {

// The delete of a row as the window's list shows it.
int randul(const Recordset &lista, qint32 cod)
{
    // Scans rows in order and returns the first whose COD equals `cod`, or -1 when no row matches.
    for (int r = 0; r < lista.recordCount(); ++r)
        if (lista.valueAt(r, lista.fieldIndex(QStringLiteral("COD"))).toInt() == cod)
            return r;
    return -1;
}

BllResult stergeTert(qint32 cod)
{
    const Recordset lista = cBLLTerti::Lista();
    // The row index comes from the same `lista` that is passed along, so the two always agree.
    return cBLLTerti::Sterge(cod, lista, randul(lista, cod));
}

BllResult stergeFamilie(qint32 cod)
{
    const Recordset lista = cBLLFamArticole::Lista();
    return cBLLFamArticole::Sterge(cod, lista, randul(lista, cod));
}

// The save of a partner as the window's list shows it now.
BllResult salveazaTert(qint32 cod, const TertDetaliu &t)
{
    const Recordset lista = cBLLTerti::Lista();
    // For a code missing from the list, such as 6 in `saveKeepsCodeAndTariff`, the row passed is
    // -1.
    return cBLLTerti::Salveaza(cod, t, lista, randul(lista, cod));
}

TertDetaliu named(const QString &nume)
{
    TertDetaliu t;
    // Only `Campuri[1]` and `Campuri[2]` are set; every other field keeps its `TertDetaliu`
    // default.
    t.Campuri[1] = nume;
    t.Campuri[2] = QStringLiteral("C");
    return t;
}

}

// The partner table and the article families: numbering, the guards and the balances.
class tst_cBLLTerti : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_db.prepare(); }

    void addNumbersAndFillsDefaults()
    {
        Connection c = m_db.fresh();
        qint32 cod = 0;
        QVERIFY(cBLLTerti::Adauga(named(QStringLiteral("ALFA")), &cod).ok);
        // Codes are max+1, so ALFA gets 1 and BETA gets 2.
        QCOMPARE(cod, 1);   // the first partner of an empty table
        TertDetaliu t = named(QStringLiteral("BETA"));
        t.ID_Tarif = Value(7);
        t.PlatesteTVA = false;
        QVERIFY(cBLLTerti::Adauga(t, &cod).ok);
        QCOMPARE(cod, 2);
        // Partner 1 was built by `named` alone, so these columns show the defaults the add fills
        // in: CT "RO", null CodVechi, CODFISCAL and ID_Tarif, an empty but non-null CodTert, and
        // PlatesteTVA true.
        Recordset rs = c.query(QStringLiteral("SELECT CT, CodVechi, CODFISCAL, CodTert, RegCom, Judet, PlatesteTVA, ID_Tarif"
                                              " FROM KO_TER WHERE COD=1"));
        QCOMPARE(rs.value(0).toString(), QStringLiteral("RO"));
        QVERIFY(rs.value(1).isNull());
        QVERIFY(rs.value(2).isNull());
        QCOMPARE(rs.value(3).toString(), QString());
        QVERIFY(!rs.value(3).isNull());
        QVERIFY(!rs.value(4).isNull() && !rs.value(5).isNull());
        QVERIFY(rs.value(6).toBool());
        QVERIFY(rs.value(7).isNull());
        QCOMPARE(c.scalar(QStringLiteral("SELECT ID_Tarif FROM KO_TER WHERE COD=2")).toInt(), 7);
        QCOMPARE(c.scalar(QStringLiteral("SELECT PlatesteTVA FROM KO_TER WHERE COD=2")).toBool(), false);

        // A deleted highest code is given again.
        QVERIFY(stergeTert(2).ok);
        // After code 2 is removed the max is 1 again, so GAMA gets 2.
        QVERIFY(cBLLTerti::Adauga(named(QStringLiteral("GAMA")), &cod).ok);
        QCOMPARE(cod, 2);
    }

    // A deleted partner's code that documents still name is not given to the next partner: they
    // would name it. A code nothing names is given again.
    void codeStillNamedIsNotGivenAgain_data()
    {
        QTest::addColumn<QString>("numit");
        QTest::newRow("comanda") << "INSERT INTO CV_Comanda_Import (ID_Beneficiar, DataIntrare, DataValidare) VALUES (22, '2026-01-05', '2026-01-05 10:00:00')";
        QTest::newRow("nota") << "INSERT INTO CV_Nota_Calculatie (ID_Beneficiar) VALUES (22)";
        QTest::newRow("cerere") << "INSERT INTO CV_Cerere_Transfer_Detalii (ID_Beneficiar, ID_CTAntet) VALUES (22, 1)";
        QTest::newRow("factura") << "INSERT INTO CV_Factura_Import (ID_Client, Data, DataScadenta) VALUES (22, '2026-01-05', '2026-02-05')";
        // Here 22 is the centre of an association row, not the branch.
        QTest::newRow("sucursala") << "INSERT INTO \"Terti - Asocieri CS\" (ID_TertSucursala, ID_TertCentru) VALUES (21, 22)";
    }
    void codeStillNamedIsNotGivenAgain()
    {
        QFETCH(QString, numit);
        Connection c = m_db.fresh();
        c.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME) VALUES (21, 'TERT A'), (22, 'TERT B1')"));
        c.execute(numit);
        // Code 22 was the highest. It is still referenced by the row inserted above, so the next
        // add skips it and gets 23.
        QVERIFY(stergeTert(22).ok);
        qint32 cod = 0;
        QVERIFY(cBLLTerti::Adauga(named(QStringLiteral("TERT B2")), &cod).ok);
        QCOMPARE(cod, 23);
        QVERIFY(stergeTert(23).ok);
        // Nothing references 23, so after its removal the same code is handed out again.
        QVERIFY(cBLLTerti::Adauga(named(QStringLiteral("TERT B3")), &cod).ok);
        QCOMPARE(cod, 23);
    }

    void addRefusals()
    {
        Connection c = m_db.fresh();
        RecordingPresenter p;
        qint32 cod = 0;
        // A name of only spaces counts as empty.
        BllResult r = cBLLTerti::Adauga(named(QStringLiteral("   ")), &cod);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("Va rugam introduceti numele societatii ! Salvarea nu se poate efectua !"));
        TertDetaliu t = named(QStringLiteral("X"));
        t.CodVechi = QStringLiteral("12A");
        r = cBLLTerti::Adauga(t, &cod);
        // "12A" is not numeric, so CodVechi is refused. Neither attempt wrote a row.
        QCOMPARE(r.message, QStringLiteral("Trebuie sa precizati o valoare numerica!"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER")).toInt(), 0);

        // When the next code cannot be read, nothing is added (never a partner with code 0); the
        // failure goes up to the window, which shows it once the add is rolled back.
        c.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME) VALUES (2147483647, 'MAX')"));
        // With COD at the largest qint32 value, no next code fits, so Adauga throws instead of
        // inserting.
        QVERIFY_THROWS_EXCEPTION(TvError, cBLLTerti::Adauga(named(QStringLiteral("Y")), &cod));
        // The presenter has recorded nothing: the error travels up as an exception instead of
        // being shown here.
        QVERIFY(p.shown.isEmpty());
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER")).toInt(), 1);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER WHERE COD=0")).toInt(), 0);
    }

    void saveKeepsCodeAndTariff()
    {
        Connection c = m_db.fresh();
        c.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME, ID_Tarif, CT) VALUES (5, 'A', 3, 'DE')"));
        TertDetaliu t = named(QStringLiteral("NOU"));
        // An empty CT is stored as "RO", replacing the stored "DE".
        t.CT = QString();
        // The comma is read as a decimal separator, so 1.5 is stored.
        t.CodVechi = QStringLiteral("1,5");
        QVERIFY(salveazaTert(5, t).ok);
        Recordset rs = c.query(QStringLiteral("SELECT NUME, ID_Tarif, CT, CodVechi FROM KO_TER WHERE COD=5"));
        QCOMPARE(rs.value(0).toString(), QStringLiteral("NOU"));
        QCOMPARE(rs.value(1).toInt(), 3);   // no tariff picked: the stored one stays
        QCOMPARE(rs.value(2).toString(), QStringLiteral("RO"));
        QCOMPARE(rs.value(3).toDouble(), 1.5);
        const BllResult r = salveazaTert(6, t);
        QVERIFY(!r.ok);
        // Saving a code no longer in the table fails with a message rather than inserting it.
        QVERIFY(r.message.contains(QStringLiteral("sters la alta statie de lucru")));
    }

    void deleteGuard()
    {
        Connection c = m_db.fresh();
        RecordingPresenter p;
        c.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME) VALUES (1, 'A'), (2, 'B')"));
        c.execute(QStringLiteral("INSERT INTO KO_LINII (NDI, NRLINIE, CONT, DEBIT, TERT) VALUES (1, 1, '4111', 10, 1)"));
        BllResult r = stergeTert(1);
        // Partner 1 appears as TERT on a KO_LINII row, so it is refused; partner 2 is unused and
        // goes.
        QCOMPARE(r.message, QStringLiteral("Societatea nu se poate sterge deoarece este utilizata in Inregistrari !"));
        QVERIFY(stergeTert(2).ok);

        // The usage test failing stops the delete; its failure goes up to the window.
        c.execute(QStringLiteral("DROP VIEW qryTertiLinii"));
        c.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME) VALUES (3, 'C')"));
        QVERIFY_THROWS_EXCEPTION(TvError, stergeTert(3));
        QVERIFY(p.shown.isEmpty());
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM KO_TER WHERE COD IN (1,3)")).toInt(), 2);
    }

    void balancesSumEveryClass4Account()
    {
        Connection c = m_db.fresh();
        c.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME, SOLD) VALUES (1,'A',99), (2,'B',99), (3,'C',99), (4,'D',NULL)"));
        const char *lines[] = {
            "(1,1,'4111',100.1,NULL,1)", "(1,2,'4111',0.2,30,1)", "(1,3,'401',NULL,50,1)",   // two class-4 accounts
            "(1,4,'5121',1000,NULL,1)",                                                      // class 5: not counted
            "(1,5,'4111',NULL,NULL,2)",                                                      // Null sums: 0
            "(1,6,'4111',77,NULL,NULL)",                                                     // no partner
        };
        for (const char *l : lines)
            c.execute(QStringLiteral("INSERT INTO KO_LINII (NDI, NRLINIE, CONT, DEBIT, CREDIT, TERT) VALUES ")
                      + QLatin1String(l));
        cBLLTerti::CalculSolduri();
        Recordset rs = c.query(QStringLiteral("SELECT COD, SOLD FROM KO_TER ORDER BY COD"));
        // Partner 2's only line has both sums null, so it gets 0. Partners 3 and 4 have no lines,
        // so their 99 and NULL are overwritten with 0.
        const double expected[] = {20.3, 0, 0, 0};   // 3: no lines left gets 0
        for (double e : expected) {
            QCOMPARE(rs.value(1).toDouble(), e);
            rs.moveNext();
        }
    }

    void balancesRollBackWhole()
    {
        Connection c = m_db.fresh();
        c.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME, SOLD) VALUES (1,'A',5), (2,'B',6)"));
        c.execute(QStringLiteral("INSERT INTO KO_LINII (NDI, NRLINIE, CONT, DEBIT, TERT) VALUES (1,1,'411',1,1)"));
        // The trigger aborts only partner 2's update. Partner 1 keeping 5 instead of 1 shows the
        // whole recalculation is undone.
        c.execute(QStringLiteral("CREATE TRIGGER t_fail BEFORE UPDATE OF SOLD ON KO_TER WHEN NEW.COD = 2"
                                 " BEGIN SELECT RAISE(ABORT, 'refuz'); END"));
        QVERIFY_THROWS_EXCEPTION(TvError, cBLLTerti::CalculSolduri());
        QCOMPARE(c.scalar(QStringLiteral("SELECT SOLD FROM KO_TER WHERE COD=1")).toDouble(), 5.0);
    }

    void listFiltersByBoundCondition()
    {
        Connection c = m_db.fresh();
        c.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME) VALUES (1,'ZETA'), (2,'O''HARA'), (3,'ALFA')"));
        Recordset rs = cBLLTerti::Lista();
        QCOMPARE(rs.recordCount(), 3);
        // The list comes back ordered by name, so ALFA, inserted last, is first.
        QCOMPARE(rs.value(QStringLiteral("NUME")).toString(), QStringLiteral("ALFA"));
        // The condition is bound as a parameter, so the quote in O'HARA needs no escaping and
        // matches exactly one row.
        rs = cBLLTerti::Lista(QStringLiteral("NUME = ?"), {Value(QStringLiteral("O'HARA"))});
        QCOMPARE(rs.recordCount(), 1);
    }

    void familiesNumberUpdateAndRefuseDelete()
    {
        Connection c = m_db.fresh();
        RecordingPresenter p;
        qint32 cod = 0;
        QVERIFY(!cBLLFamArticole::Adauga(QStringLiteral("  "), QString(), QString(), &cod).ok);
        // Add trims the name and numbers from 1. An empty third argument leaves CODJURNAL null.
        QVERIFY(cBLLFamArticole::Adauga(QStringLiteral("  Servicii "), QStringLiteral("704"), QString(), &cod).ok);
        QCOMPARE(cod, 1);
        Recordset rs = cBLLFamArticole::Familie(1);
        QCOMPARE(rs.value(QStringLiteral("DENUMIRE")).toString(), QStringLiteral("Servicii"));
        QVERIFY(rs.value(QStringLiteral("CODJURNAL")).isNull());
        // Unlike Add, Modifica keeps the surrounding spaces. Its empty second argument leaves
        // CONTVEN null.
        QVERIFY(cBLLFamArticole::Modifica(1, QStringLiteral(" Servicii "), QString(), QStringLiteral("V1"), rs).ok);
        rs = cBLLFamArticole::Familie(1);
        QCOMPARE(rs.value(QStringLiteral("DENUMIRE")).toString(), QStringLiteral(" Servicii "));
        QVERIFY(rs.value(QStringLiteral("CONTVEN")).isNull());
        // Code 9 does not exist, so the update fails.
        QVERIFY(!cBLLFamArticole::Modifica(9, QStringLiteral("X"), QString(), QString(), cBLLFamArticole::Familie(9)).ok);

        // An article pointing at family 1 blocks its removal; once the article is gone, the
        // removal succeeds.
        c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART, FAMART) VALUES ('A1', 'Art', 1)"));
        const BllResult r = stergeFamilie(1);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("19 - Familia de articole a fost utilizata in documente.Operatia nu se poate efectua"));
        c.execute(QStringLiteral("DELETE FROM G_ARTMAG"));
        QVERIFY(stergeFamilie(1).ok);

        // A failing MaximCod stops the add.
        c.execute(QStringLiteral("INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (2147483647, 'MAX')"));
        // As with partners, a family code at the largest qint32 value makes the next code
        // impossible, so the add throws and only the MAX row remains.
        QVERIFY_THROWS_EXCEPTION(TvError, cBLLFamArticole::Adauga(QStringLiteral("Y"), QString(), QString(), &cod));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM G_FAMART")).toInt(), 1);
    }

    void revenueAccountsFollowTheParameter()
    {
        Connection c = m_db.fresh();
        c.execute(QStringLiteral("DELETE FROM KO_PC"));
        c.execute(QStringLiteral("INSERT INTO KO_PC (CONT, TITLU) VALUES ('704','V'), ('4111','C'), ('7_1','X'), ('601','Ch')"));
        const quint8 saved = gVenit;
        // With `gVenit` at 7, the list holds 704, 7_1 and 4111 but not 601, sorted as strings. The
        // global is restored after the comparison.
        gVenit = 7;
        Recordset rs = cBLLFamArticole::ConturiVenit();
        QStringList got;
        for (; !rs.eof(); rs.moveNext())
            got << rs.value(0).toString();
        QCOMPARE(got, (QStringList{QStringLiteral("4111"), QStringLiteral("704"), QStringLiteral("7_1")}));
        gVenit = saved;
    }

private:
    CompanyFixture m_db;
};

QTEST_GUILESS_MAIN(tst_cBLLTerti)
#include "tst_cBLLTerti.moc"
