/*
 * Checks that invoice postings and stornos stay whole when run by separate workstation processes
 * of this same test binary. Each test first builds a company file with `firma`, and the test
 * process closes its connections before the children start. `posteazaMain` and `statieMain` are
 * the children's entry points, chosen by the `--posteaza` and `--statie` arguments. The parent
 * then checks the ledger with `registruIntreg`. One child is killed again and again in the middle
 * of its work, eight share the invoices among themselves, and one meets a write lock the parent
 * holds.
 */
#include "CompanyFixture.h"
#include "Connection.h"
#include "FacturaFixture.h"
#include "Session.h"
#include "TestSupport.h"
#include "Transaction.h"
#include "Workstation.h"
#include "cBLLFacturaImport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <vector>

// Postings and stornos in real processes: one killed at random moments, eight posting into one
// company at once, one meeting a database that another workstation keeps locked.
class tst_FacturiProcese : public QObject {
    Q_OBJECT

    CompanyFixture m_fixture;

    // Invoices of client 10, each with one note of every kind of amount; returns the database.
    QString firma(int facturi)
    {
        const Connection c = m_fixture.fresh();
        FacturaFixture::societate(c);
        Transaction t(c);   // one commit for the whole set-up
        for (int i = 0; i < facturi; ++i) {
            FacturaFixture::Nota n;
            n.depozitare = 100 + i;
            n.comision = 10 * i;
            n.manipulare = 33.33;
            n.intermediar = Value(i % 2 ? 50.0 : 0.0);
            n.dvi = {{80, 1}, {12.5, i % 4}};
            n.articole = {{QStringLiteral("A1"), QStringLiteral("Expertiza"), 10.0 + i}};
            cBLLFacturaImport f;
            // A failed set-up stops the whole binary, since no test here can run without its
            // invoices.
            if (!FacturaFixture::factura(f, QStringLiteral("F%1").arg(i)) || !f.AddNotaCalculatie(FacturaFixture::nota(c, n)))
                qFatal("invoice %d not made", i);
        }
        t.commit();
        const QString path = c.path();
        // The children open the file themselves, so this process keeps none of its connections on
        // it.
        Connection::closeAll();
        return path;
    }

    // Every note whole and balanced, recorded for exactly one invoice, every storno posted with it.
    static void registruIntreg(const Connection &c)
    {
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const auto zero = [&](const char *sql) { QVERIFY2(c.scalar(QString::fromLatin1(sql)).toInt() == 0, sql); };
        // A note passes only if its debits equal its credits within 0.00005 and its lines are
        // numbered from 1 up to its line count.
        zero("SELECT count(*) FROM (SELECT NDI FROM KO_LINII GROUP BY NDI HAVING abs(sum(DEBIT) - sum(CREDIT)) > 0.00005 "
             "OR max(NRLINIE) <> count(*) OR min(NRLINIE) <> 1)");
        // Ledger notes and invoice records must match both ways, with each note and each invoice
        // recorded once.
        zero("SELECT count(*) FROM (SELECT DISTINCT NDI FROM KO_LINII) l WHERE NOT EXISTS (SELECT 1 FROM CV_Factura_NDI n WHERE n.NDI = l.NDI)");
        zero("SELECT count(*) FROM CV_Factura_NDI n WHERE NOT EXISTS (SELECT 1 FROM KO_LINII l WHERE l.NDI = n.NDI)");
        zero("SELECT count(*) FROM (SELECT NDI FROM CV_Factura_NDI GROUP BY NDI HAVING count(*) > 1)");
        zero("SELECT count(*) FROM (SELECT ID_FacturaImport FROM CV_Factura_NDI GROUP BY ID_FacturaImport HAVING count(*) > 1)");
        // A storno must be validated itself, be listed as a storno and have detail rows, which
        // shows it was written in one piece.
        zero("SELECT count(*) FROM CV_Factura_Import f WHERE f.IsStorno AND (f.ID_FacturaImport NOT IN (SELECT ID_FacturaImport "
             "FROM qryFacturiValidate) OR f.ID_FacturaImport NOT IN (SELECT ID_FacturaStorno FROM CV_Factura_Storno) "
             "OR (SELECT count(*) FROM CV_Factura_Import_Detalii_FIX x WHERE x.ID_FacturaImport = f.ID_FacturaImport) = 0)");
        zero("SELECT count(*) FROM CV_Factura_Storno s WHERE s.ID_Factura NOT IN (SELECT ID_FacturaImport FROM qryFacturiValidate)");
        // Every ledger line's DOC names an existing invoice number, and the whole ledger balances.
        zero("SELECT count(*) FROM KO_LINII WHERE DOC NOT IN (SELECT Nr FROM CV_Factura_Import)");
        QVERIFY(qAbs(c.scalar(QStringLiteral("SELECT coalesce(sum(DEBIT) - sum(CREDIT), 0) FROM KO_LINII")).toDouble()) < 0.0001);
    }

private slots:
    void initTestCase() { m_fixture.prepare(); }

    void killedAtRandomLeavesWholePostings()
    {
        const QString db = firma(75);
        const int stornouri = 25;
        auto *rng = QRandomGenerator::global();
        int runde = 0;
        for (;; ++runde) {
            // The loop is capped, so a child that never gets through all the invoices fails the
            // test instead of looping for ever.
            QVERIFY2(runde < 150, "the postings never finished");
            // Killed after a few postings, at a random moment of the next: timed by its progress,
            // not by the clock, so a slow machine still kills it in the middle of its work.
            QProcess *p = startWorkstation(this, {"--posteaza", db}, true);
            // bounded(1, 5) lets the child finish 1 to 4 postings before the kill window opens.
            const int dupa = int(rng->bounded(1, 5));
            int facute = 0;
            // Each '.' is one posting or storno. A single read can carry several dots, so `facute`
            // may pass `dupa`.
            while (facute < dupa && p->waitForReadyRead(60000))
                facute += int(p->readAll().count('.'));
            bool finished = p->state() != QProcess::Running;
            if (!finished) {
                // A random pause of 0 to 40 ms moves the kill to a different point inside the next
                // posting each round.
                QThread::usleep(rng->bounded(0, 40000));
                finished = p->state() != QProcess::Running;
            }
            if (!finished) {
                ::kill(pid_t(p->processId()), SIGKILL);
                QVERIFY(workstationEnded(p, 30000));
            }
            // The ledger must be whole after every run, killed or not.
            const Connection c = Connection::open(db);
            registruIntreg(c);
            Connection::closeAll();
            // A killed child ends as a crash, so only the run that got through every invoice exits
            // normally.
            if (p->exitStatus() == QProcess::NormalExit) {
                QCOMPARE(p->exitCode(), 0);
                break;
            }
        }
        const Connection c = Connection::open(db);
        // 25 of the 75 keys are multiples of 3, and each storno counts as a validated invoice too,
        // which gives 75 + 25.
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM qryFacturiValidate")).toInt(), 75 + stornouri);
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM CV_Factura_Storno")).toInt(), stornouri);
        // `runde` counts the killed runs, and the test needs at least three of them.
        QVERIFY2(runde > 2, "no posting was ever interrupted");
        qInfo("%d runs killed", runde);
        Connection::closeAll();
    }

    void eightWorkstationsPostAtOnce()
    {
        constexpr int kWriters = 8;
        constexpr int kFacturi = 48;
        const QString db = firma(kFacturi);
        // Writer w takes the keys with key % 8 == w, so the shares never overlap.
        const WorkstationEnds ends = waitForWorkstations(startWorkstations(this, kWriters, [&](int w) {
            return QStringList{"--statie", db, QString::number(w), QString::number(kWriters)};
        }));
        QVERIFY2(ends.ok(), qPrintable(ends.failure));
        // Each child's exit code is the number of invoices it posted.
        QCOMPARE(ends.sum(), kFacturi);
        const Connection c = Connection::open(db);
        registruIntreg(c);
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(DISTINCT NDI) FROM KO_LINII")).toInt(), kFacturi);
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM qryFacturiValidate")).toInt(), kFacturi);
        // 48 distinct note numbers whose largest is 48 means the concurrent writers skipped no
        // number.
        QCOMPARE(c.scalar(QStringLiteral("SELECT max(NDI) FROM KO_LINII")).toInt(), kFacturi);
        Connection::closeAll();
    }

    void busyDatabaseIsAnsweredWithAMessage()
    {
        const QString db = firma(1);
        // Another workstation holds the write lock longer than the busy wait.
        const Connection other = Connection::open(db);
        // BEGIN IMMEDIATE takes the write lock at once and keeps it until the ROLLBACK below.
        other.executeScript(QStringLiteral("BEGIN IMMEDIATE"));
        QProcess *p = new QProcess(this);
        // With n = 1 the child makes a single attempt with no retries, so it meets the lock only
        // once.
        p->start(QCoreApplication::applicationFilePath(), {"--statie", db, QStringLiteral("0"), QStringLiteral("1")});
        QVERIFY(workstationEnded(p, 60000));
        // The lock is released only after the child ended, so the child was blocked the whole
        // time.
        other.executeScript(QStringLiteral("ROLLBACK"));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        // Exit code 0 means nothing was posted, and the normal exit shows the busy error was
        // reported as a message rather than crashing.
        QCOMPARE(p->exitCode(), 0);
        const QString shown = QString::fromUtf8(p->readAllStandardError());
        QVERIFY2(shown.contains(QStringLiteral("Eroare 5 - Baza de date este folosita de alt utilizator")), qPrintable(shown));
        QVERIFY(shown.contains(QStringLiteral("in procedura AddNoteContabile din Class Module cBLLFacturaImport")));
        QCOMPARE(other.scalar(QStringLiteral("SELECT count(*) FROM KO_LINII")).toInt(), 0);
        Connection::closeAll();
    }
};

// Opens the company as a workstation would after its login.
static void sesiune(const char *db)
{
    openWorkstationCompany(db);
    // The connection string set up by `openWorkstationCompany` is used here to start the session.
    FacturaFixture::sesiune(Connection::openConnectionString(gConnectionString));
}

static QList<qint32> facturi(const QString &where)
{
    QList<qint32> keys;
    // `where` is appended after "NOT IsStorno", so it must be empty or begin with AND.
    const Recordset rs = Connection::openConnectionString(gConnectionString)
                             .query(QStringLiteral("SELECT ID_FacturaImport FROM CV_Factura_Import WHERE NOT IsStorno ") + where
                                    + QStringLiteral(" ORDER BY ID_FacturaImport"));
    for (int i = 0; i < rs.recordCount(); ++i)
        keys.append(rs.valueAt(i, 0).toInt());
    return keys;
}

// Posts every invoice not posted yet and stornoes every third, until done or killed.
static int posteazaMain(char **argv)
{
    sesiune(argv[2]);
    for (qint32 key : facturi(QString())) {
        cBLLFacturaImport f;
        f.GetFactura(key);
        // Invoices already posted or stornoed are skipped, so a run started after a kill picks up
        // where the last one stopped.
        if (!f.Validata()) {
            // Exit codes 1 and 2 tell a failed posting apart from a failed storno.
            if (!f.AddNoteContabile())
                return 1;
            // The flush sends each dot to the parent at once, since the parent times its kill by
            // these dots.
            std::fputs(".", stdout);
            std::fflush(stdout);
        }
        if (key % 3 == 0 && !f.Stornata()) {
            if (!f.Stornare())
                return 2;
            std::fputs(".", stdout);
            std::fflush(stdout);
        }
    }
    return 0;
}

// Posts its share of the invoices; a refusal is tried again, as a user would. The exit code is
// the number it posted.
static int statieMain(char **argv)
{
    sesiune(argv[2]);
    const int w = QByteArray(argv[3]).toInt();
    const int n = QByteArray(argv[4]).toInt();
    int postate = 0;
    for (qint32 key : facturi(QString())) {
        if (key % n != w)
            continue;
        cBLLFacturaImport f;
        f.GetFactura(key);
        if (n > 1) {
            // This makes at most five calls, stopping at the first one that succeeds.
            for (int incercari = 0; incercari < 5 && !f.AddNoteContabile(); ++incercari) {
            }
        } else {
            f.AddNoteContabile();
        }
        // An invoice counts by its state after the attempts, not by what the last call returned.
        postate += f.Validata() ? 1 : 0;
    }
    return postate;
}

// The counts 3 and 5 match the argv entries each entry point reads: up to argv[2] for `--posteaza`
// and argv[4] for `--statie`.
WORKSTATION_TEST_MAIN(tst_FacturiProcese, {"--posteaza", 3, posteazaMain}, {"--statie", 5, statieMain})

#include "tst_FacturiProcese.moc"
