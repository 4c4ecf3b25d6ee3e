/*
 * Checks the Module1 helpers that fill combo boxes from the company database. LoadComboByName
 * picks its query from the combo's object name and appends rows after the items already there.
 * TertiDataList and FamArticoleDataList replace the list and bind a code to each item. Each test
 * gets a fresh connection from the fixture, seeded in init with four partners and five VAT rows,
 * and cleanup closes every connection. Any message a helper raises is read back from the
 * RecordingPresenter's shown list.
 */
#include "CompanyFixture.h"
#include "Module1Combos.h"
#include "Module1Widgets.h"
#include "RecordingPresenter.h"

#include <QComboBox>
#include <QtTest>

using namespace Module1;

class tst_Module1Combos : public QObject {
    Q_OBJECT

private:
    CompanyFixture fixture;
    Connection db;

    // Visible texts in list order, so a whole list can be compared at once.
    static QStringList items(const QComboBox &cbo)
    {
        QStringList out;
        for (int i = 0; i < cbo.count(); ++i)
            out << cbo.itemText(i);
        return out;
    }
    // Each item's data is read as a Value and turned into its integer code, in list order.
    static QList<qint64> boundCodes(const QComboBox &cbo)
    {
        QList<qint64> out;
        for (int i = 0; i < cbo.count(); ++i)
            out << cbo.itemData(i).value<Value>().toLongLong();
        return out;
    }

private slots:
    // Runs once for the whole run, while init below runs before each test.
    void initTestCase() { fixture.prepare(); }
    // TIP values mix case on purpose ('F', 'c', 'M', 'f'). The expected lists show the letter is
    // matched without regard to case, and that 'M' rows count as both suppliers and clients.
    void init()
    {
        db = fixture.fresh();
        db.execute("INSERT INTO KO_TER (COD, NUME, TIP) VALUES (3, 'Zeta Transport', 'F'), (1, 'Alfa Client', 'c'),"
                   " (2, 'Beta Mixt', 'M'), (4, 'Gama Furnizor', 'f')");
        // Empties the fixture's VAT rows so only the five inserted below are listed.
        db.execute("DELETE FROM KO_COTE");
        db.execute("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (1, 'TVA DEDUCTIBILA', 19), (2, 'tva colectata', 19),"
                   " (3, 'FARA TVA', 0), (4, 'TVA DEDUCTIBILA', 9.5), (5, 'ALTCEVA', 5)");
    }
    void cleanup()
    {
        db = Connection();
        Connection::closeAll();
    }

    void loadComboByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        // Each row starts the combo with "prim" and "doi", so every expected list checks that
        // loading appends and keeps the old items.
        QTest::newRow("cboDeviza keeps what it held")
            << "cboDeviza" << QStringList{"prim", "doi", "EUR", "ROL", "USD"};
        QTest::newRow("cboCodDeviza") << "cboCodDeviza"
                                      << QStringList{"prim", "doi", "EUR-EURO", "ROL-LEI VECHI", "USD-DOLAR SUA"};
        QTest::newRow("suppliers") << "cboFurnizoriLa" << QStringList{"prim", "doi", "2-Beta Mixt", "3-Zeta Transport", "4-Gama Furnizor"};
        QTest::newRow("clients") << "cboClienti" << QStringList{"prim", "doi", "1-Alfa Client", "2-Beta Mixt"};
        QTest::newRow("purchase journals") << "cboJurnalCumparare" << QStringList{"prim", "doi", "JC-JURNAL DE CUMPARARI"};
        // Deductible VAT keeps codes 1, 3 and 4: the "TVA DEDUCTIBILA" and "FARA TVA" rows. The
        // percent follows an underscore and is written with a decimal comma (9.5 becomes "9,5").
        QTest::newRow("deductible VAT") << "cboTVACump"
                                        << QStringList{"prim", "doi", "1-TVA DEDUCTIBILA_19", "3-FARA TVA_0", "4-TVA DEDUCTIBILA_9,5"};
        // Collected VAT uses a dash and no code, and matches "tva colectata" in lower case.
        QTest::newRow("collected VAT") << "cboTVAVanz" << QStringList{"prim", "doi", "tva colectata-19", "FARA TVA-0"};
        QTest::newRow("deductible percents") << "cboTVA2Cumparare" << QStringList{"prim", "doi", "19", "0", "9,5"};
        // A table with no rows yields the single placeholder item with code 0.
        QTest::newRow("empty table") << "cboMag" << QStringList{"prim", "doi", "0-Nu exista inregistrari !"};
    }

    void loadComboByName()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        QComboBox cbo;
        cbo.setObjectName(name);
        cbo.addItems({"prim", "doi"});
        RecordingPresenter presenter;
        LoadComboByName(&cbo);
        QCOMPARE(items(cbo), expected);
        // Known names load with no message shown.
        QVERIFY(presenter.shown.isEmpty());
    }

    void loadComboByName_emptyCurrencies()
    {
        db.execute("DELETE FROM KO_VAL");
        QComboBox cbo;
        cbo.setObjectName("cboDeviza");
        cbo.addItems({"prim", "doi"});
        LoadComboByName(&cbo);
        QCOMPARE(items(cbo), (QStringList{"prim", "doi", "0-Nu exista inregistrari !"}));
    }

    void loadComboByName_unknownName()
    {
        QComboBox cbo;
        // Object names are matched with case, so "cbodeviza" is unknown. The combo stays empty and
        // one critical, non-extended message ending in that name is shown.
        cbo.setObjectName("cbodeviza");
        RecordingPresenter presenter;
        LoadComboByName(&cbo);
        QCOMPARE(cbo.count(), 0);
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.lastPrompt(), QString("EROARE ! EROARE ! EROARE !   .....   cbodeviza"));
        QCOMPARE(presenter.shown.last().buttons, int(vbCritical));
        QVERIFY(!presenter.shown.last().extended);
    }

    // An empty value in the one column stops the list there: the items before it stay.
    void loadComboByName_nullStopsThere()
    {
        // The rows 19, 0 and 9.5 come first, then the Null in row 6 ends the list, so row 7's 1
        // never appears.
        db.execute("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (6, 'FARA TVA', NULL), (7, 'FARA TVA', 1)");
        QComboBox cbo;
        cbo.setObjectName("cboTVA1Cumparare");
        RecordingPresenter presenter;
        LoadComboByName(&cbo);
        QCOMPARE(items(cbo), (QStringList{"19", "0", "9,5"}));
        // The Null is also reported as error 94.
        QCOMPARE(presenter.lastPrompt(), QString("94 - Valoare lipsa (Null) unde se cere o valoare"));
    }

    void tertiDataList_data()
    {
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<qint64>>("codes");
        // Suppliers are sorted by name, and each keeps its own code in the item data.
        QTest::newRow("suppliers") << "F" << QStringList{"Beta Mixt", "Gama Furnizor", "Zeta Transport"}
                                   << QList<qint64>{2, 4, 3};
        QTest::newRow("clients") << "C" << QStringList{"Alfa Client", "Beta Mixt"} << QList<qint64>{1, 2};
        // Only an upper-case "F" selects suppliers; any other kind, lower-case "f" included, gets
        // the client list.
        QTest::newRow("any other kind") << "f" << QStringList{"Alfa Client", "Beta Mixt"} << QList<qint64>{1, 2};
    }

    void tertiDataList()
    {
        QFETCH(QString, tip);
        QFETCH(QStringList, names);
        QFETCH(QList<qint64>, codes);
        QComboBox dc;
        // The "vechi" item is gone afterwards: unlike LoadComboByName, these helpers replace the
        // list.
        dc.addItem("vechi");
        TertiDataList(&dc, tip);
        QCOMPARE(items(dc), names);
        QCOMPARE(boundCodes(dc), codes);
        // Selecting by code 2 must find Beta Mixt and report the same code back.
        QVERIFY(setComboBoundValue(&dc, Value(qint64(2))));
        QCOMPARE(dc.currentText(), QString("Beta Mixt"));
        QCOMPARE(comboBoundValue(&dc).toLongLong(), 2);
    }

    void famArticoleDataList()
    {
        db.execute("INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (1, 'Piese'), (2, 'Anvelope')");
        QComboBox dc;
        FamArticoleDataList(&dc);
        // Sorted by DENUMIRE, so code 2 comes before code 1.
        QCOMPARE(items(dc), (QStringList{"Anvelope", "Piese"}));
        QCOMPARE(boundCodes(dc), (QList<qint64>{2, 1}));
    }

    void boundListFailures()
    {
        // With both tables gone, each helper reports its own failure. Each message ends with the
        // helper's name, and the G_FAMART text appears in the second, for two messages in all.
        db.execute("DROP TABLE G_FAMART");
        db.execute("DROP TABLE KO_TER");
        QComboBox dc;
        RecordingPresenter presenter;
        TertiDataList(&dc, "F");
        QVERIFY(presenter.lastPrompt().endsWith(" -  TertiDataList"));
        FamArticoleDataList(&dc);
        QVERIFY(presenter.lastPrompt().endsWith(" -  FamArticoleDataList"));
        QVERIFY(presenter.lastPrompt().contains("G_FAMART"));
        QCOMPARE(presenter.shown.size(), 2);
    }
};

QTEST_MAIN(tst_Module1Combos)
#include "tst_Module1Combos.moc"
