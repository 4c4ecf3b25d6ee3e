#include "Connection.h"
#include "InUseMark.h"
#include "CompanyListFixture.h"
#include "CompanyLogin.h"
#include "ListaSocietati.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "StartupHooks.h"
#include "TestSupport.h"
#include "Transaction.h"
#include "TvError.h"
#include "Workstation.h"
#include "basUtilities.h"
#include "basUtilitiesIntretinere.h"
#include "frmLogin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QtTest>

#include <cstdio>
#include <optional>
#include <iostream>
#include <string>

// A company in use at a workstation that logged into it, even one doing nothing, is neither
// deleted, renamed nor restored from another; once that workstation has gone (logged out or
// killed) it is.
class tst_CompanyInUse : public QObject {
    Q_OBJECT

    int m_counter = 0;
    QString m_folder;

    QString file(const QString &name) const { return m_folder + name; }

    static QByteArray bytes(const QString &path) { return CompanyListFixture::bytes(path); }

    ListaSocietati::Rand shown(const QString &cod) const { return CompanyListFixture::shown(m_folder, cod); }

    // A workstation logged into company 03 through the login window, idle until its input closes.
    QProcess *loggedIn()
    {
        QProcess *p = startWorkstation(this, {"--logged-in", m_folder, "03"}, true);
        QDeadlineTimer wait(60000);
        QByteArray out;
        while (!out.contains('\n') && !wait.hasExpired() && p->state() == QProcess::Running) {
            p->waitForReadyRead(1000);
            out += p->readAllStandardOutput();
        }
        if (out != "logged-in\n")
            qWarning("workstation: %s", out.constData());
        return out == "logged-in\n" ? p : nullptr;
    }

    // One step another workstation tries on company 03; its refusal's text, or "" when done.
    QString step(const QString &what)
    {
        Recordset list;
        gDenumireSocietateNoua = "00";
        BllResult result;
        try {
            if (what == "delete")
                result = ListaSocietati::sterge(m_folder, shown("03"), &list);
            else if (what == "rename")
                result = ListaSocietati::redenumeste(m_folder, {{shown("03"), Value("Firma Y")}}, &list);
            else
                basUtilities::RestaurareBazaDate(m_saved, m_folder, "Zelmar03.mdb", "Firma X", basUtilities::RevizieProgram());
        } catch (const TvError &e) {
            return e.description();
        }
        Connection::closeAll();
        return result.ok ? QString() : result.message;
    }

    QStringList marks() const
    {
        QStringList out;
        for (const QString &name : QDir(m_folder).entryList(QDir::Files | QDir::Hidden))
            if (InUseMark::isMarkFile(name))
                out << name;
        return out;
    }

    QString m_saved;

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void init()
    {
        Session::reset();
        m_folder = QDir(TestSupport::tempDir()).filePath(QString("folosire-%1").arg(++m_counter)) + "/";
        m_saved = CompanyLogin::folderWithCompany(m_folder, "03", "Firma X");
        QVERIFY(!m_saved.isEmpty());
    }

    void cleanup()
    {
        Session::reset();
        Connection::closeAll();
    }

    void idleWorkstationKeepsItsCompany_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("delete") << "delete" << "Societatea 03 - Firma X este folosita la alta statie de lucru ! Stergerea nu se poate efectua !";
        QTest::newRow("rename") << "rename" << "Societatea 03 - Firma X este folosita la alta statie de lucru ! Denumirea nu a fost salvata !";
        QTest::newRow("restore") << "restore" << "Societatea Firma X este folosita la alta statie de lucru ! Restaurarea nu se poate efectua !";
    }

    void idleWorkstationKeepsItsCompany()
    {
        QFETCH(QString, what);
        QFETCH(QString, refusal);
        QProcess *station = loggedIn();
        QVERIFY(station);
        const QByteArray database = bytes(file("Zelmar03.mdb"));
        const QByteArray list = bytes(file("Societat.xml"));

        QCOMPARE(step(what), refusal);
        QCOMPARE(bytes(file("Zelmar03.mdb")), database);
        QCOMPARE(bytes(file("Societat.xml")), list);
        QVERIFY(ListaSocietati::hasCode(ListaSocietati::load(m_folder), "03"));

        // Logged out: the step goes through.
        station->closeWriteChannel();
        QVERIFY(workstationEnded(station));
        QCOMPARE(station->exitCode(), 0);
        delete station;
        QCOMPARE(step(what), QString());
        QCOMPARE(ListaSocietati::hasCode(ListaSocietati::load(m_folder), "03"), what != "delete");
        QCOMPARE(QFile::exists(file("Zelmar03.mdb")), what != "delete");
        QCOMPARE(marks(), QStringList());
    }

    void killedWorkstationLeavesNoMark()
    {
        QProcess *station = loggedIn();
        QVERIFY(station);
        QCOMPARE(marks(), QStringList(".Zelmar03.mdb.folosit"));
        QVERIFY(killWorkstation(station));
        delete station;
        ListaSocietati::startUp(m_folder);
        QCOMPARE(marks(), QStringList());
        QCOMPARE(step("delete"), QString());
        QVERIFY(!QFile::exists(file("Zelmar03.mdb")));
    }

    // The workstation's own login counts against a delete (it would go on in a removed file), not
    // against a restore or a rename made from it.
    void ownSessionCountsOnlyForDelete()
    {
        QVERIFY(InUseMark::holdForSession(file("Zelmar03.mdb")));
        QCOMPARE(step("rename"), QString());
        QCOMPARE(step("restore"), QString());
        QCOMPARE(step("delete"), QString("Societatea 03 - Firma Y este folosita la alta statie de lucru ! Stergerea nu se poate efectua !"));
        // The mark is still held by this session: another program's step is refused.
        QVERIFY(!InUseMark::takeAlone(file("Zelmar03.mdb"), false));
        InUseMark::releaseSession();
        QCOMPARE(marks(), QStringList());
        QCOMPARE(step("delete"), QString());
    }

    // A login while the company is held alone (a delete or restore at work) is refused, naming it.
    void loginWhileHeldAloneIsRefused()
    {
        const std::unique_ptr<InUseMark> alone = InUseMark::takeAlone(file("Zelmar03.mdb"), false);
        QVERIFY(alone);
        QProcess *p = startWorkstation(this, {"--logged-in", m_folder, "03"}, true);
        QVERIFY(workstationEnded(p, 60000));
        QCOMPARE(p->readAllStandardOutput(),
                 QByteArray("Societatea Firma X este stearsa, redenumita sau restaurata la alta statie de lucru ! "
                            "Incercati din nou peste cateva momente.\n"));
        QCOMPARE(p->exitCode(), 2);
        delete p;
    }

    // A company file removed under a logged-in workstation by something else: its next write says
    // so and writes nothing, whether the file went before the write's transaction or in it.
    void fileGoneUnderTheSessionIsToldAndNothingWritten_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("before the write") << false;
        QTest::newRow("in the write's transaction") << true;
    }

    void fileGoneUnderTheSessionIsToldAndNothingWritten()
    {
        QFETCH(bool, inTransaction);
        const QString db = file("Zelmar03.mdb");
        gConnectionString = Connection::makeConnectionString(db);
        const Connection c = Connection::openConnectionString(gConnectionString);
        QCOMPARE(c.scalar("SELECT DENUMIRE FROM KO_INFO").toString(), QString("Firma X"));
        QString message;
        try {
            std::optional<Transaction> t;
            if (inTransaction)
                t.emplace(c);
            QVERIFY(QFile::remove(db));
            Connection::openConnectionString(gConnectionString).execute("UPDATE KO_INFO SET DENUMIRE = 'Scris'");
        } catch (const TvError &e) {
            message = e.description();
        }
        QCOMPARE(message, QString("Fisierul bazei de date %1 a fost sters sau inlocuit cat timp era deschis ! Nu s-a salvat nimic. "
                                  "Iesiti din program si intrati din nou in societate.")
                              .arg(QDir::toNativeSeparators(db)));
        QVERIFY(!QFile::exists(db));
        QVERIFY(!QFile::exists(db + "-journal"));
    }
};

// Logs into the company through the login window and stays idle until its input closes; what the
// login said when it refused.
static int loggedInMain(char **argv)
{
    RecordingPresenter messages;
    if (!CompanyLogin::logIn(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]))) {
        std::printf("%s\n", qPrintable(messages.lastPrompt()));
        return 2;
    }
    std::fputs("logged-in\n", stdout);
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

WORKSTATION_TEST_MAIN_WITH(QApplication, tst_CompanyInUse, {"--logged-in", 4, loggedInMain})

#include "tst_companyinuse.moc"
