#include "CompanyListFixture.h"
#include "CompanyLogin.h"
#include "Connection.h"
#include "InUseMark.h"
#include "ListaSocietati.h"
#include "RecordingPresenter.h"
#include "Session.h"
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
