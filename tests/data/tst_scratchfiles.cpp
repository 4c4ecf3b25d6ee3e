#include "CallTraps.h"
#include "NewDatabaseFile.h"
#include "RefusingShare.h"
#include "TestSupport.h"
#include "TvError.h"
#include "Workstation.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <sys/stat.h>

// Scratch files of new databases: a writer killed in the middle leaves files that the next start
// removes, while the scratch file of a writer still at work is kept.
class tst_ScratchFiles : public QObject {
    Q_OBJECT

    QString m_folder;

    QStringList entries() const
    {
        QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }

    // A writer that stops inside its fill, once the scratch file and its journal are there.
    QProcess *startWriter(const QString &target)
    {
        auto *p = new QProcess(this);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(), {"--writer", m_folder + target});
        QDeadlineTimer timeout(60000);
        while (!QFile::exists(m_folder + target + ".in-work") && !timeout.hasExpired())
            QTest::qWait(10);
        return p;
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(lipseste)");
    }

    static QStringList entriesOf(const QString &folder)
    {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }

private slots:
    void initTestCase()
    {
        m_folder = TestSupport::isolate() + "/baze/";
        QVERIFY(QDir().mkpath(m_folder));
    }

    void leftoversOfKilledWritersGoAndWorkInProgressStays()
    {
        // Files that are not scratch files, hidden or not, are never touched.
        const QStringList own = {"Zelmar01.mdb", "Societat.xml", ".Zelmar01.mdb.abc", ".Societat.xml.lock",
                                 ".Zelmar02.mdb", "Zelmar03.mdb~sters"};
        for (const QString &name : own)
            writeFile(m_folder + name, "date");

        QProcess *killed = startWriter("Zelmar07.mdb");
        QVERIFY(QFile::exists(m_folder + "Zelmar07.mdb.in-work"));
        QVERIFY(killWorkstation(killed, 60000));
        QFile::remove(m_folder + "Zelmar07.mdb.in-work");

        QProcess *working = startWriter("Zelmar08.mdb");
        QVERIFY(QFile::exists(m_folder + "Zelmar08.mdb.in-work"));
        QFile::remove(m_folder + "Zelmar08.mdb.in-work");

        // Each writer left its scratch file, the journal and the owner's lock.
        const QStringList during = entries();
        QCOMPARE(during.filter(".Zelmar07.mdb.").size(), 3);
        QCOMPARE(during.filter(".Zelmar08.mdb.").size(), 3);

        NewDatabaseFile::removeLeftovers(m_folder);
        QStringList expected = own;
        for (const QString &name : during)
            if (name.startsWith(".Zelmar08.mdb."))
                expected << name;
        expected.sort();
        QCOMPARE(entries(), expected);

        QVERIFY(killWorkstation(working, 60000));
        NewDatabaseFile::removeLeftovers(m_folder);
        QStringList after = own;
        after.sort();
        QCOMPARE(entries(), after);
        delete killed;
        delete working;
    }

    // A writer killed between making its lock file and writing who holds it left the lock empty:
    // the scratch file and that lock go at the next start all the same.
    void emptyLockOfAKilledWriterGoes()
    {
        const QString scratch = m_folder + ".Zelmar09.mdb~nou.k3x9q2.scratch";
        writeFile(scratch, "date");
        writeFile(scratch + ".lock", "");
        NewDatabaseFile::removeLeftovers(m_folder);
        QVERIFY(!QFile::exists(scratch));
        QVERIFY(!QFile::exists(scratch + ".lock"));
    }

    // A writer that stalls for more than a second after making its lock file, before locking it
    // (a loaded computer, a share that answers late), while another start cleans the folder up:
    // once it goes on, its scratch file is still its own and no later clean-up takes it.
    void stalledWriterKeepsItsScratchFile()
    {
        const QString folder = m_folder + "stalled/";
        QVERIFY(QDir().mkpath(folder));
        QProcess *writer = startWorkstation(this, {"--stalled-writer", folder + "Zelmar04.mdb"});
        QVERIFY(CallTraps::waitUntilStopped(writer));
        QTest::qWait(1200);
        NewDatabaseFile::removeLeftovers(folder);
        CallTraps::resume(writer);
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(folder + "Zelmar04.mdb.in-work"); }, 60000));
        QVERIFY(QFile::remove(folder + "Zelmar04.mdb.in-work"));

        // Its scratch file, the journal and the owner's lock.
        const QStringList during = entriesOf(folder);
        QCOMPARE(during.filter(QRegularExpression("^\\.Zelmar04\\.mdb\\.[0-9a-z]+\\.scratch(-journal|\\.lock)?$")).size(), 3);
        NewDatabaseFile::removeLeftovers(folder);
        QCOMPARE(entriesOf(folder), during);

        QVERIFY(killWorkstation(writer, 60000));
        NewDatabaseFile::removeLeftovers(folder);
        QCOMPARE(entriesOf(folder), QStringList());
        delete writer;
    }

    // A share with neither a rename that refuses an existing name nor hard links: a new file still
    // takes the first free name, whole, and a name another workstation takes at the last moment
    // stays its own.
    void publishOnAShareWithoutRenameOrLink_data()
    {
        QTest::addColumn<bool>("takenMeanwhile");
        QTest::newRow("a free name") << false;
        QTest::newRow("the name taken at the last moment") << true;
    }

    void publishOnAShareWithoutRenameOrLink()
    {
        QFETCH(bool, takenMeanwhile);
        const QString folder = m_folder + "share-" + QString::number(takenMeanwhile) + "/";
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + "Copie1.mdb", "prima");
        int refusals = 0;
        const RefusingShare share([&](const char *to) {
            if (takenMeanwhile && ++refusals == 1)
                writeFile(QFile::decodeName(to), "alta statie");
        });
        const auto names = [&](int n) { return n <= 3 ? folder + QStringLiteral("Copie%1.mdb").arg(n) : QString(); };
        const auto fill = [](const QByteArray &bytes) { return [bytes](const QString &scratch) { writeFile(scratch, bytes); }; };

        const QString made = NewDatabaseFile::writeFirstFree(names, fill("noua"));
        QCOMPARE(made, names(takenMeanwhile ? 3 : 2));
        QCOMPARE(readFile(made), QByteArray("noua"));
        QCOMPARE(readFile(names(1)), QByteArray("prima"));
        if (takenMeanwhile)
            QCOMPARE(readFile(names(2)), QByteArray("alta statie"));

        // One name only, and it is taken: refused, the file there kept.
        try {
            NewDatabaseFile::write(names(1), fill("peste"));
            QFAIL("written over a file");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), 58L);
        }
        QCOMPARE(readFile(names(1)), QByteArray("prima"));
        QStringList expected{"Copie1.mdb", "Copie2.mdb"};
        if (takenMeanwhile)
            expected << "Copie3.mdb";
        QCOMPARE(entriesOf(folder), expected);
    }

    // On a share without links or a rename that never replaces, a publisher killed at each step of
    // its publish (its private reservation made, before its text is written; its claim on the
    // name made, before the claim holds its text; the claim holding it, before the file goes over
    // it): the next clean-up leaves no empty file under the name (a backup listed for good), no
    // hidden empty file beside it, nothing of the publish, and the name is free again.
    void publisherKilledOnAShareLeavesNoEmptyFile_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("the private reservation before its text") << "private";
        QTest::newRow("the claim before its text") << "claim";
        QTest::newRow("the reservation before the file") << "reservation";
    }

    void publisherKilledOnAShareLeavesNoEmptyFile()
    {
        QFETCH(QString, step);
        const QString folder = m_folder + "killed-" + step + "/";
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + "Copie1.mdb", "prima");
        QProcess *p = startWorkstation(this, {"--killed-publisher", folder, step});
        QVERIFY(workstationEnded(p));
        QCOMPARE(p->exitStatus(), QProcess::CrashExit);
        delete p;
        QCOMPARE(QFile::exists(folder + "Copie2.mdb"), step != "private");
        if (step == "private")
            QCOMPARE(QDir(folder).entryList({"*.rezervare"}, QDir::Files | QDir::Hidden).size(), 1);

        NewDatabaseFile::removeLeftovers(folder);
        QCOMPARE(entriesOf(folder), QStringList{"Copie1.mdb"});
        const RefusingShare share;
        QCOMPARE(NewDatabaseFile::writeFirstFree([&](int n) { return n <= 3 ? folder + QStringLiteral("Copie%1.mdb").arg(n) : QString(); },
                                                 [](const QString &scratch) { writeFile(scratch, "noua"); }),
                 folder + "Copie2.mdb");
        QCOMPARE(readFile(folder + "Copie2.mdb"), QByteArray("noua"));
    }

    // A publisher that stopped between reserving its name and renaming its file over it leaves the
    // reservation, which the next start removes with its scratch file; the reservation of a
    // publisher still at work stays, and no other file is taken for one.
    void reservationsOfStoppedPublishersGo()
    {
        const QString folder = m_folder + "reservations/";
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + ".Zelmar05.mdb.abc.scratch", "baza");
        writeFile(folder + "Zelmar05.mdb", "TOLVANIX-REZERVARE .Zelmar05.mdb.abc.scratch\n");
        writeFile(folder + ".Zelmar06.mdb.def.scratch", "baza");
        writeFile(folder + "Zelmar06.mdb", "TOLVANIX-REZERVARE .Zelmar06.mdb.def.scratch\n");
        writeFile(folder + "Zelmar07.mdb", "TOLVANIX-REZERVARE nu este un fisier de lucru\n");
        // Claims left empty: one whose publisher ended goes with its private reservation; one a
        // publisher at work may have made (its private reservation names the same file) stays.
        writeFile(folder + "..Zelmar08.mdb.ghi.scratch.rezervare", "TOLVANIX-REZERVARE .Zelmar08.mdb.ghi.scratch\nZelmar08.mdb\n");
        writeFile(folder + "Zelmar08.mdb", "");
        writeFile(folder + "..Zelmar09.mdb.jkl.scratch.rezervare", "TOLVANIX-REZERVARE .Zelmar09.mdb.jkl.scratch\nZelmar09.mdb\n");
        writeFile(folder + "..Zelmar06.mdb.def.scratch.rezervare", "TOLVANIX-REZERVARE .Zelmar06.mdb.def.scratch\nZelmar09.mdb\n");
        writeFile(folder + "Zelmar09.mdb", "");
        // A named pipe beside them is never opened: nobody would ever answer.
        QCOMPARE(::mkfifo(QFile::encodeName(folder + "teava.mdb").constData(), 0600), 0);
        QLockFile working(folder + ".Zelmar06.mdb.def.scratch.lock");
        QVERIFY(working.tryLock(0));

        NewDatabaseFile::removeLeftovers(folder);
        QCOMPARE(entriesOf(folder), (QStringList{"..Zelmar06.mdb.def.scratch.rezervare", ".Zelmar06.mdb.def.scratch",
                                                 ".Zelmar06.mdb.def.scratch.lock", "Zelmar06.mdb", "Zelmar07.mdb", "Zelmar09.mdb",
                                                 "teava.mdb"}));
    }
};

// The writer: builds a database under its scratch name and waits there until it is killed.
static int writerMain(char **argv)
{
    const QString target = QString::fromLocal8Bit(argv[2]);
    NewDatabaseFile::write(target, [&](const QString &scratch) {
        QFile db(scratch);
        db.open(QIODevice::WriteOnly);
        db.write(QByteArray(4096, 'x'));
        db.close();
        QFile journal(scratch + "-journal");
        journal.open(QIODevice::WriteOnly);
        journal.close();
        QFile mark(target + ".in-work");
        mark.open(QIODevice::WriteOnly);
        mark.close();
        for (;;)
            QThread::msleep(100);
    });
    return 0;
}

// The same, stalling (SIGSTOP) the first time it locks its scratch file's lock.
static int stalledWriterMain(char **argv)
{
    CallTraps::arm({TrapCall::Flock, [](const QByteArray &path, const QByteArray &) { return path.contains(".scratch.lock"); },
                    TrapAction::Stop});
    return writerMain(argv);
}

// Publishes "Copie<n>.mdb" on a share without links, killed at the write of its private
// reservation's text or at the rename of the step named.
static int killedPublisherMain(char **argv)
{
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const bool claim = qstrcmp(argv[3], "claim") == 0;
    const RefusingShare share;
    if (qstrcmp(argv[3], "private") == 0)
        CallTraps::arm({TrapCall::Write, [](const QByteArray &path, const QByteArray &) { return path.endsWith(".rezervare"); }, TrapAction::Kill});
    else
        CallTraps::arm({TrapCall::Rename,
                        [claim](const QByteArray &from, const QByteArray &to) {
                            return to.endsWith("/Copie2.mdb") && (claim ? !from.endsWith(".scratch") : from.endsWith(".scratch"));
                        },
                        TrapAction::Kill});
    NewDatabaseFile::writeFirstFree([&](int n) { return n <= 3 ? folder + QStringLiteral("Copie%1.mdb").arg(n) : QString(); },
                                    [](const QString &scratch) {
                                        QFile f(scratch);
                                        if (f.open(QIODevice::WriteOnly))
                                            f.write("noua");
                                    });
    return 0;
}

WORKSTATION_TEST_MAIN(tst_ScratchFiles, {"--writer", 3, writerMain}, {"--stalled-writer", 3, stalledWriterMain},
                      {"--killed-publisher", 4, killedPublisherMain})

#include "tst_scratchfiles.moc"
