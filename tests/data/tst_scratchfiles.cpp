#include "NewDatabaseFile.h"
#include "TestSupport.h"
#include "Workstation.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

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

WORKSTATION_TEST_MAIN(tst_ScratchFiles, {"--writer", 3, writerMain})

#include "tst_scratchfiles.moc"
