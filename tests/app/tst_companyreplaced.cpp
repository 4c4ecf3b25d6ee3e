#include "CompanyListFixture.h"
#include "CompanyLogin.h"
#include "Connection.h"
#include "InUseMark.h"
#include "ListaSocietati.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "Statement.h"
#include "frmLogin.h"
#include "SessionDatabase.h"
#include "TestSupport.h"
#include "Transaction.h"
#include "TvError.h"
#include "Workstation.h"
#include "basUtilities.h"
#include "basUtilitiesIntretinere.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <string>

// A workstation logged into a company goes on only in the database it logged into: once another
// one is in its place (the company deleted and created again under its code, or restored, while its
// mark was removed by hand), its reads and writes are refused, telling it to log in again, and the
// new database is left as it was. Its own restore it goes on with.
class tst_CompanyReplaced : public QObject {
    Q_OBJECT

    int m_counter = 0;
    QString m_folder;
    QString m_saved;

    QString file(const QString &name) const { return m_folder + name; }

    static QByteArray bytes(const QString &path) { return CompanyListFixture::bytes(path); }

    // A workstation logged into company 03 through the login window, answering the commands of
    // its input one line each.
    QProcess *loggedIn()
    {
        QProcess *p = startWorkstation(this, {"--station", m_folder, "03"}, true);
        const QByteArray first = answer(p);
        if (first != "logged-in")
            qWarning("workstation: %s", first.constData());
        return first == "logged-in" ? p : nullptr;
    }

    static QByteArray answer(QProcess *p)
    {
        QDeadlineTimer wait(60000);
        while (!p->canReadLine() && !wait.hasExpired() && p->state() == QProcess::Running)
            p->waitForReadyRead(1000);
        return p->readLine().trimmed();
    }

    static QByteArray ask(QProcess *p, const QByteArray &command)
    {
        p->write(command + "\n");
        p->waitForBytesWritten();
        return answer(p);
    }

    // Another workstation's step on company 03 while the logged-in one's mark was removed by hand.
    void replaceElsewhere(const QString &how)
    {
        QVERIFY(QFile::remove(InUseMark::markPath(file("Zelmar03.mdb"))));
        Recordset list;
        gDenumireSocietateNoua = "00";
        if (how == "deleted and created again") {
            const BllResult deleted = ListaSocietati::sterge(m_folder, CompanyListFixture::shown(m_folder, "03"), &list);
            QVERIFY2(deleted.ok, qPrintable(deleted.message));
            const BllResult created = ListaSocietati::adauga(m_folder, "03", "Firma Noua", &list);
            QVERIFY2(created.ok, qPrintable(created.message));
        } else {
            basUtilities::RestaurareBazaDate(m_saved, m_folder, "Zelmar03.mdb", "Firma X", basUtilities::RevizieProgram());
        }
        Connection::closeAll();
    }

    // The company's creation stamp as its file holds it (0: none).
    static qint64 stampOf(const QString &db)
    {
        const qint64 stamp = SessionDatabase::identityOf(db) >> 32;
        Connection::closeAll();
        return stamp;
    }

    // The company as an earlier version made it: no creation stamp.
    static void unstamp(const QString &db)
    {
        Connection::open(db).execute("PRAGMA application_id = 0");
        Connection::closeAll();
    }

    static QString storedClient(const QString &db)
    {
        const QString client = Connection::open(db).scalar("SELECT Client FROM KO_PAR").toString();
        Connection::closeAll();
        return client;
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void init()
    {
        Session::reset();
        m_folder = QDir(TestSupport::tempDir()).filePath(QString("inlocuita-%1").arg(++m_counter)) + "/";
        m_saved = CompanyLogin::folderWithCompany(m_folder, "03", "Firma X");
        QVERIFY(!m_saved.isEmpty());
    }

    void cleanup()
    {
        Session::reset();
        Connection::closeAll();
    }

    void sessionGoesOnOnlyInItsOwnDatabase_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("refused");
        QTest::newRow("nothing replaced") << "" << false;
        QTest::newRow("deleted and created again") << "deleted and created again" << true;
        QTest::newRow("restored elsewhere") << "restored elsewhere" << true;
        QTest::newRow("restored by the workstation itself") << "restored here" << false;
    }

    void sessionGoesOnOnlyInItsOwnDatabase()
    {
        QFETCH(QString, how);
        QFETCH(bool, refused);
        QProcess *station = loggedIn();
        QVERIFY(station);
        QCOMPARE(ask(station, "read"), QByteArray("read Firma X"));

        if (how == "restored here")
            QCOMPARE(ask(station, "restore " + QFile::encodeName(m_saved)), QByteArray("restored"));
        else if (!how.isEmpty())
            replaceElsewhere(how);
        const QString db = file("Zelmar03.mdb");
        const QString client = storedClient(db);
        const QByteArray before = bytes(db);
        QVERIFY(!before.isEmpty());

        const QByteArray refusal = "refused " + SessionDatabase::refusal("Firma X").replace("\r\n", " ").toUtf8();
        const QByteArray name = how == "deleted and created again" ? "Firma Noua" : "Firma X";
        QCOMPARE(ask(station, "read"), refused ? refusal : "read " + name);
        for (const QByteArray command : {"write", "write-in-transaction"})
            QCOMPARE(ask(station, command), refused ? refusal : QByteArray("written"));
        // Refused once, refused on: the session never comes to the new database.
        QCOMPARE(ask(station, "read"), refused ? refusal : "read " + name);

        station->closeWriteChannel();
        QVERIFY(workstationEnded(station));
        QCOMPARE(station->exitCode(), 0);
        delete station;
        if (refused) {
            QCOMPARE(bytes(db), before);
            QCOMPARE(storedClient(db), client);
        } else {
            QCOMPARE(storedClient(db), QString("write-in-transaction"));
        }
        QVERIFY(!QFile::exists(db + "-journal"));
    }

    // A file moved over the session's in place of it (another file under its name) is taken up
    // when it is the same database, a copy of it; another company's is refused, whatever its name.
    void fileMovedOverTheSessionsIsTakenOnlyWhenTheSameDatabase_data()
    {
        QTest::addColumn<QString>("moved");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a copy of it") << "copy" << false;
        QTest::newRow("another company's, of the same name") << "another" << true;
    }

    void fileMovedOverTheSessionsIsTakenOnlyWhenTheSameDatabase()
    {
        QFETCH(QString, moved);
        QFETCH(bool, refused);
        const QString db = file("Zelmar03.mdb");
        gConnectionString = Connection::makeConnectionString(db);
        SessionDatabase::bind(db, "Firma X");
        QCOMPARE(Connection::openConnectionString(gConnectionString).scalar("SELECT DENUMIRE FROM KO_INFO").toString(), QString("Firma X"));

        QString other = file("alta.mdb");
        if (moved == "copy") {
            QVERIFY(QFile::copy(db, other));
        } else {
            Recordset list;
            QVERIFY(ListaSocietati::adauga(m_folder, "04", "Firma X", &list).ok);
            other = file("Zelmar04.mdb");
        }
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(db).constData()) == 0);

        QString read;
        try {
            read = Connection::openConnectionString(gConnectionString).scalar("SELECT DENUMIRE FROM KO_INFO").toString();
        } catch (const TvError &e) {
            read = e.description();
        }
        QCOMPARE(read, refused ? SessionDatabase::refusal("Firma X") : QString("Firma X"));
    }
    // Whatever made a company, it has a creation stamp of its own: the login window's company 01,
    // a company added to the list, and one an earlier version made, at the next start, once no
    // workstation uses it (under its mark taken alone).
    void everyCompanyHasAStampOfItsOwn_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::newRow("company 01 made by the login window") << "01";
        QTest::newRow("a company added to the list") << "added";
        QTest::newRow("a company of an earlier version, at the start") << "earlier";
    }

    void everyCompanyHasAStampOfItsOwn()
    {
        QFETCH(QString, origin);
        QStringList files;
        if (origin == "01") {
            for (const QString &folder : {m_folder + "a/", m_folder + "b/"}) {
                QVERIFY(QDir().mkpath(folder));
                QVERIFY(QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", folder + "Zelmar.mdb"));
                QSettings("ZELMAR", "Setari").setValue("DatabasesPath", folder);
                const frmLogin dlg;
                files << folder + "Zelmar01.mdb";
                QVERIFY(QFile::exists(files.last()));
            }
        } else {
            Recordset list;
            QVERIFY(ListaSocietati::adauga(m_folder, "04", "Firma Y", &list).ok);
            files << file("Zelmar03.mdb") << file("Zelmar04.mdb");
            Connection::closeAll();
        }
        if (origin == "earlier") {
            for (const QString &db : std::as_const(files))
                unstamp(db);
            // In use at a workstation: left as it is, for a later start.
            QVERIFY(InUseMark::holdForSession(files.first()));
            ListaSocietati::startUp(m_folder);
            QCOMPARE(stampOf(files.first()), 0);
            QVERIFY(stampOf(files.last()) != 0);
            InUseMark::releaseSession();
            ListaSocietati::startUp(m_folder);
        }
        const qint64 first = stampOf(files.first());
        const qint64 second = stampOf(files.last());
        QVERIFY(first != 0);
        QVERIFY(second != 0);
        QVERIFY(first != second);
        // Once: a start after that keeps the stamp.
        ListaSocietati::startUp(QFileInfo(files.first()).absolutePath() + "/");
        QCOMPARE(stampOf(files.first()), first);
    }

    // Another company's file moved over the session's, both of a kind that had no stamp once:
    // company 01 of another folder, a company of an earlier version. The session is refused.
    void anotherCompanyOfAnyOriginIsRefused_data()
    {
        QTest::addColumn<QString>("cod");
        QTest::newRow("company 01 of another folder") << "01";
        QTest::newRow("a company of an earlier version") << "03";
    }

    void anotherCompanyOfAnyOriginIsRefused()
    {
        QFETCH(QString, cod);
        QString other;
        if (cod == "01") {
            const QString folder = m_folder + "alta/";
            QVERIFY(!CompanyLogin::folderWithCompany(folder, "02", "Firma 02").isEmpty());
            ListaSocietati::startUp(folder);
            other = folder + "Zelmar01.mdb";
        } else {
            Recordset list;
            QVERIFY(ListaSocietati::adauga(m_folder, "04", "Alta Societate", &list).ok);
            Connection::closeAll();
            unstamp(file("Zelmar03.mdb"));
            unstamp(file("Zelmar04.mdb"));
            other = file("Zelmar04.mdb");
        }
        QProcess *station = startWorkstation(this, {"--station", m_folder, cod}, true);
        QCOMPARE(answer(station), QByteArray("logged-in"));
        const QString name = cod == "01" ? "SOCIETATE" : "Firma X";
        QCOMPARE(ask(station, "read"), ("read " + name).toUtf8());
        const QString db = file(ListaSocietati::numeFisier(cod));
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(db).constData()) == 0);
        const QByteArray before = bytes(db);

        const QByteArray refusal = "refused " + SessionDatabase::refusal(name).replace("\r\n", " ").toUtf8();
        QCOMPARE(ask(station, "read"), refusal);
        QCOMPARE(ask(station, "write"), refusal);
        station->closeWriteChannel();
        QVERIFY(workstationEnded(station));
        delete station;
        QCOMPARE(bytes(db), before);
    }

    // Another stamped company's file copied in place over the session's (the same file, not moved)
    // with the same change counter, so SQLite keeps what it read of the old one: the identity is
    // read from the file, and the session refused.
    void companyCopiedInPlaceWithTheSameCounterIsRefused()
    {
        const QString db = file("Zelmar03.mdb");
        Recordset list;
        QVERIFY(ListaSocietati::adauga(m_folder, "04", "Alta Societate", &list).ok);
        Connection::closeAll();
        const QByteArray mine = bytes(db);
        QByteArray other = bytes(file("Zelmar04.mdb"));
        QCOMPARE(other.size(), mine.size());
        other.replace(24, 16, mine.mid(24, 16));   // change counter, size in pages, free list
        other.replace(92, 8, mine.mid(92, 8));     // the counter the size is valid for, SQLite's version

        gConnectionString = Connection::makeConnectionString(db);
        SessionDatabase::bind(db, "Firma X");
        const Connection c = Connection::openConnectionString(gConnectionString);
        QCOMPARE(c.scalar("SELECT DENUMIRE FROM KO_INFO").toString(), QString("Firma X"));
        {
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(other), other.size());
        }
        for (const QString &step : QStringList{"read", "write", "write-in-transaction"}) {
            QString told;
            try {
                if (step == "read") {
                    told = c.scalar("SELECT DENUMIRE FROM KO_INFO").toString();
                } else if (step == "write") {
                    c.execute("UPDATE KO_PAR SET Client = ?", {Value(step)});
                } else {
                    Transaction t(c);
                    c.execute("UPDATE KO_PAR SET Client = ?", {Value(step)});
                    t.commit();
                }
            } catch (const TvError &e) {
                told = e.description();
            }
            QCOMPARE(told, SessionDatabase::refusal("Firma X"));
        }
        QCOMPARE(bytes(db), other);
    }

    // A restore at another workstation comes in after a write outside a transaction was checked
    // and before it took its lock: the write is refused, never made in the restored file.
    void writeRacedByARestoreElsewhereNeverGoesIn()
    {
        QProcess *station = loggedIn();
        QVERIFY(station);
        QCOMPARE(ask(station, "read"), QByteArray("read Firma X"));
        QCOMPARE(ask(station, "write-held"), QByteArray("checked"));
        replaceElsewhere("restored elsewhere");
        const QString db = file("Zelmar03.mdb");
        const QByteArray restored = bytes(db);

        QCOMPARE(ask(station, "go"), "refused " + SessionDatabase::refusal("Firma X").replace("\r\n", " ").toUtf8());
        station->closeWriteChannel();
        QVERIFY(workstationEnded(station));
        delete station;
        QCOMPARE(bytes(db), restored);
        QVERIFY(!QFile::exists(db + "-journal"));
    }
};

// Logs into the company through the login window, then answers each line of its input: "read"
// (the company's name), "write" and "write-in-transaction" (KO_PAR's client), "restore <file>".
static int sessionMain(char **argv)
{
    RecordingPresenter messages;
    if (!CompanyLogin::logIn(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]))) {
        std::printf("%s\n", qPrintable(messages.lastPrompt()));
        return 2;
    }
    std::puts("logged-in");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line);
        QString out;
        try {
            const Connection c = command.startsWith("restore ") ? Connection() : Connection::openConnectionString(gConnectionString);
            if (command == "read") {
                out = "read " + c.scalar("SELECT DENUMIRE FROM KO_INFO").toString();
            } else if (command == "write") {
                c.execute("UPDATE KO_PAR SET Client = ?", {Value(command)});
                out = "written";
            } else if (command == "write-held") {
                // Checked and prepared; stepped only at the next line of the input.
                Statement st(c, "UPDATE KO_PAR SET Client = ?");
                st.bind({Value(command)});
                std::puts("checked");
                std::fflush(stdout);
                std::getline(std::cin, line);
                while (st.step()) {
                }
                out = "written";
            } else if (command == "write-in-transaction") {
                Transaction t(c);
                c.execute("UPDATE KO_PAR SET Client = ?", {Value(command)});
                t.commit();
                out = "written";
            } else if (command.startsWith("restore ")) {
                basUtilities::RestaurareBazaDate(command.mid(8), gCaleBazaDate, gNumeBD, gDenumireSocietate,
                                                 basUtilities::RevizieProgram());
                out = "restored";
            }
        } catch (const TvError &e) {
            out = "refused " + e.description();
        }
        std::puts(qPrintable(out.replace("\r\n", " ").replace('\n', ' ')));
        std::fflush(stdout);
    }
    return 0;
}

WORKSTATION_TEST_MAIN_WITH(QApplication, tst_CompanyReplaced, {"--station", 4, sessionMain})

#include "tst_companyreplaced.moc"
