/*
 * Exports one office's 300 partners and 100 accounts, then rewrites the file into 50 variants that
 * differ in branch code, partner-name prefix and account prefix. Each variant is imported into a
 * second company by a separate workstation process. The first import runs to completion, and its
 * duration sets the range of random kill delays for the rest. After each process ends or is
 * killed, the company file must pass SQLite's integrity check and hold either all of that
 * variant's partners, links and accounts or none of them.
 */
#include "Connection.h"
#include "ExchangeFixture.h"
#include "ExportIE.h"
#include "ImportIE.h"
#include "Session.h"
#include "TestSupport.h"
#include "TvError.h"
#include "Workstation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

// Imports killed at random moments: the company file stays sound and holds each import whole or
// not at all.
class tst_ExchangeCrash : public QObject {
    Q_OBJECT

    static constexpr int kImports = 50;
    // These counts are also what a complete import must leave per variant.
    static constexpr int kPartners = 300;
    static constexpr int kAccounts = 100;

    // Adding 10 keeps every code two digits for i from 0 to 49. The prefixes "F10_" up to "F59_"
    // and "910." up to "959." are then always four characters, which is what the substr checks
    // compare.
    static QString code(int i) { return QString::number(10 + i); }

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void killedImportsAreWholeOrAbsent()
    {
        // One office's file, made into 50 offices' files: their own codes, partners and accounts.
        const Connection a = ExchangeFixture::company(QStringLiteral("A"), QStringLiteral("01"));
        for (int k = 1; k <= kPartners; ++k)
            ExchangeFixture::partner(a, k, QStringLiteral("P_%1").arg(k, 4, 10, QLatin1Char('0')), QStringLiteral("Oras"));
        for (int k = 1; k <= kAccounts; ++k)
            ExchangeFixture::account(a, QStringLiteral("9.%1").arg(k, 4, 10, QLatin1Char('0')), QStringLiteral("Cont"), k);
        const QString exported = ExportIE::FisierExport();
        ExportIE::GenerateXML(QStringLiteral("01"), QDate(2026, 1, 1), QDate(2026, 12, 31), 0, false, exported);
        QFile in(exported);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray base = in.readAll();
        QStringList files;
        for (int i = 0; i < kImports; ++i) {
            QByteArray x = base;
            // Each replace changes every occurrence. For i = 3 the code is 13, so P_0007 becomes
            // F13_0007 and 9.0042 becomes 913.0042.
            x.replace("<CodCC>01<", "<CodCC>" + code(i).toLatin1() + "<");
            x.replace("NUME=\"P_", "NUME=\"F" + code(i).toLatin1() + "_");
            x.replace("CONT=\"9.", "CONT=\"9" + code(i).toLatin1() + ".");
            files.append(QDir(TestSupport::tempDir()).filePath(QStringLiteral("Export%1.xml").arg(i)));
            QFile out(files.last());
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(x);
        }
        const QString db = ExchangeFixture::company(QStringLiteral("B"), QStringLiteral("02")).path();
        // This process holds no connection while the children write to the company file.
        Connection::closeAll();

        // A fixed seed repeats the same kill delays on every run.
        QRandomGenerator rng(3405);
        qint64 whole = 0;
        int killed = 0, complete = 0;
        for (int i = 0; i < kImports; ++i) {
            QProcess *p = startWorkstation(this, {QStringLiteral("--import"), db, files.at(i)});
            QElapsedTimer t;
            t.start();
            if (i == 0) {
                // The first runs to its end and sets the span the kills fall in.
                QVERIFY(workstationEnded(p, 120000));
                QCOMPARE(p->exitCode(), 0);
                whole = t.elapsed();
            } else {
                // The bound is 6/5 of the full import's time, and at least 20 ms. With whole = 500
                // ms, delays fall in 0 to 599 ms, so some imports finish before the kill.
                const int delay = int(rng.bounded(quint32(qMax<qint64>(whole * 6 / 5, 20))));
                // An import that ends within its delay is not killed; whether it merged is judged
                // from the data below.
                if (!workstationEnded(p, delay)) {
                    p->kill();
                    QVERIFY(workstationEnded(p, 30000));
                    ++killed;
                }
            }
            Connection c = Connection::open(db);
            QCOMPARE(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            const int partners = c.scalar(QStringLiteral("SELECT count(*) FROM KO_TER WHERE substr(NUME, 1, 4) = ?"),
                                             {Value(QStringLiteral("F%1_").arg(code(i)))}).toInt();
            const int links = c.scalar(QStringLiteral("SELECT count(*) FROM \"Terti - Asocieri CS\" WHERE CodSucursala = ?"),
                                       {Value(code(i))}).toInt();
            const int accounts = c.scalar(QStringLiteral("SELECT count(*) FROM KO_PC WHERE substr(CONT, 1, 4) = ?"),
                                          {Value(QStringLiteral("9%1.").arg(code(i)))}).toInt();
            // Names the counts in the failure message, so a partial import shows what was left
            // behind.
            const QString seen = QStringLiteral("import %1: %2 partners, %3 links, %4 accounts").arg(i).arg(partners).arg(links).arg(accounts);
            QVERIFY2((partners == 0 && links == 0 && accounts == 0)
                         || (partners == kPartners && links == kPartners && accounts == kAccounts),
                     qPrintable(seen));
            if (partners)
                ++complete;
            c.close();
            Connection::closeAll();
            // The process has ended, from its own exit or the kill, before it is deleted.
            delete p;
        }
        // The kills fell both before and after the commit.
        QVERIFY2(killed > 0 && complete > 1 && complete < kImports, qPrintable(QStringLiteral("%1 killed, %2 complete").arg(killed).arg(complete)));
    }
};

// One workstation importing one file; exit 0 when it merged.
static int importMain(char **argv)
{
    // argv[2] is the company file and argv[3] the exchange file.
    openWorkstationCompany(argv[2]);
    try {
        // Exits 0 on a merged import and 1 on a refused result, while 2 marks a thrown TvError;
        // the parent requires 0 only from the first import.
        return ImportIE::Importa(ImportIE::Incarca(QString::fromLocal8Bit(argv[3]))).ok ? 0 : 1;
    } catch (const TvError &) {
        return 2;
    }
}

WORKSTATION_TEST_MAIN(tst_ExchangeCrash, {"--import", 4, importMain})

#include "tst_ExchangeCrash.moc"
