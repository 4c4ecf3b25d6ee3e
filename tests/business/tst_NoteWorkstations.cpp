#include "CompanyFixture.h"
#include "Connection.h"
#include "OrderFixture.h"
#include "Session.h"
#include "TestSupport.h"
#include "Workstation.h"
#include "cBLLNotaCalculatie.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <vector>

// Several workstations making the notes of the same orders at once, and one re-splitting a note's
// declarations until it is killed: every order ends with one note, and every note with a whole
// split that matches its stored article count.
class tst_NoteWorkstations : public QObject {
    Q_OBJECT

    static constexpr int kOrders = 30;
    static constexpr int kWriters = 4;

    CompanyFixture m_fixture;

private slots:
    void initTestCase() { m_fixture.prepare(); }

    void oneNotePerOrderAndWholeSplits()
    {
        const Connection c = m_fixture.fresh();
        const QString db = c.path();
        OrderFixture::parties(c);
        const qint32 tarif = OrderFixture::tarif(c, {OrderFixture::Item{0.5, 10, 5, false}, {}, {}, {},
                                                     OrderFixture::Item{80, 0, 0, false}, OrderFixture::Item{12.5, 0, 0, false}});
        for (int i = 0; i < kOrders + 1; ++i)
            OrderFixture::comanda(c, {});
        // The last order's note is the one the victim keeps re-splitting.
        cBLLNotaCalculatie victima;
        victima.setID_Tarif(tarif);
        QVERIFY(victima.AddFromComanda(kOrders + 1, QDate(2026, 3, 5)));
        Connection::closeAll();

        QProcess *victim = startWorkstation(this, {"--resplit", db, QString::number(victima.Pk()), QString::number(tarif)});
        const WorkstationEnds ends = waitForWorkstations(startWorkstations(this, kWriters, [&](int w) {
            return QStringList{"--notes", db, QString::number(tarif), QString::number(w)};
        }));
        QVERIFY2(ends.ok(), qPrintable(ends.failure));
        const int created = ends.sum();
        const Connection after = Connection::open(db);
        QVERIFY(killWorkstationAtWork(victim, [&] {
            return after.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_DVI WHERE ID_NotaCalculatie = ?"),
                                {Value(victima.Pk())}).toInt() != 0;
        }, 30000, 100));

        QCOMPARE(after.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(created, kOrders);
        QCOMPARE(after.scalar(QStringLiteral("SELECT count(DISTINCT ID_Comanda) FROM CV_Nota_Calculatie")).toInt(), kOrders + 1);
        QCOMPARE(after.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie")).toInt(), kOrders + 1);
        // Each writer's note: primary 1, then 3, 3, 1.
        QCOMPARE(after.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie n WHERE n.ID_NotaCalculatie <> ? AND "
                                             "(SELECT group_concat(NrArticole) FROM (SELECT NrArticole FROM CV_Nota_Calculatie_DVI d "
                                             "WHERE d.ID_NotaCalculatie = n.ID_NotaCalculatie ORDER BY rowid)) IS NOT '1,3,3,1'"),
                              {Value(victima.Pk())}).toInt(), 0);
        // The victim's note holds one whole split, of 8 or of 11 articles, never a mixture, and the
        // count stored beside it is the count it was split from.
        const QString split = after.scalar(QStringLiteral("SELECT NrArticoleDVI || ':' || (SELECT group_concat(NrArticole) FROM "
                                                          "(SELECT NrArticole FROM CV_Nota_Calculatie_DVI WHERE ID_NotaCalculatie = ? "
                                                          "ORDER BY rowid)) FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie = ?"),
                                           {Value(victima.Pk()), Value(victima.Pk())}).toString();
        QVERIFY2(split == QLatin1String("8:1,3,3,1") || split == QLatin1String("11:1,3,3,3,1"), qPrintable(split));
    }
};

static void session(const char *db)
{
    openWorkstationCompany(db);
    gDeviza = QStringLiteral("EUR");
}

// A workstation making the notes of every order, starting at a different one; the exit code is the
// number of notes it made (the others were refused as made elsewhere).
static int notesMain(char **argv)
{
    session(argv[2]);
    const qint32 tarif = QByteArray(argv[3]).toInt();
    const int start = QByteArray(argv[4]).toInt();
    gUserName = QStringLiteral("USER%1").arg(start);
    int made = 0;
    for (int i = 0; i < 30; ++i) {
        const qint32 comanda = 1 + (start * 7 + i) % 30;
        cBLLNotaCalculatie n;
        n.setID_Tarif(tarif);
        if (!n.AddFromComanda(comanda, QDate(2026, 3, 5)))
            continue;
        ++made;
        n.setNrArticoleDVI(8);
        int tries = 0;
        while (!n.Articole2DVI())   // a database kept busy too long: the user tries again
            if (++tries == 5)
                return 100;
    }
    return made;
}

// Saves one note's article count with its split over and over, alternating 8 and 11 articles,
// until it is killed.
static int resplitMain(char **argv)
{
    session(argv[2]);
    Recordset rs;
    cBLLNotaCalculatie n;
    n.getNotaCalculatie(QByteArray(argv[3]).toInt(), rs);
    n.setID_Tarif(QByteArray(argv[4]).toInt());
    for (int i = 0;; ++i) {
        n.setNrArticoleDVI(i % 2 ? 11 : 8);
        n.UpdateArticole2DVI();
        QThread::msleep(2);
    }
}

WORKSTATION_TEST_MAIN(tst_NoteWorkstations, {"--notes", 5, notesMain}, {"--resplit", 5, resplitMain})

#include "tst_NoteWorkstations.moc"
