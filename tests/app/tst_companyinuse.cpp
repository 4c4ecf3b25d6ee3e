#include "Connection.h"
#include "InUseMark.h"
#include "CompanyListFixture.h"
#include "CompanyLogin.h"
#include "ListaSocietati.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "StartupHooks.h"
#include "SystemUsers.h"
#include "TestSupport.h"
#include "Transaction.h"
#include "TvError.h"
#include "Workstation.h"
#include "basUtilities.h"
#include "basUtilitiesIntretinere.h"
#include "frmLogin.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QtTest>

#include <cstdio>
#include <optional>
#include <iostream>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

    // Two system users of a shared office besides the administrator running the tests.
    static constexpr uid_t kUserA = 65534;
    static constexpr uid_t kUserB = 65533;

    static bool canChangeUser() { return SystemUsers::canChangeUser(); }

    QProcess *startAs(uid_t user, const QStringList &args) { return SystemUsers::startAs(this, user, args); }

    // The first line a workstation answers (its login's refusal, or "logged-in").
    static QByteArray firstLine(QProcess *p) { return SystemUsers::firstLine(p); }

    // A workstation that ended through its input closing, as a logout ends the program.
    static bool loggedOut(QProcess *p)
    {
        p->closeWriteChannel();
        return workstationEnded(p) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    }

    // The office set up in a folder other system users may reach, with the folder's and the
    // files' modes given.
    QString sharedOffice(QTemporaryDir &dir, mode_t folderMode, mode_t fileMode)
    {
        const QString folder = dir.path() + "/";
        const QString before = m_folder;
        m_folder = folder;
        QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", file("Zelmar.mdb"));
        QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", file("Zelmar01.mdb"));
        ListaSocietati::ensure(m_folder);
        gDenumireSocietateNoua = "00";
        Recordset list;
        ListaSocietati::adauga(m_folder, "03", "Firma X", &list);
        Connection::closeAll();
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            ::chmod(QFile::encodeName(folder + name).constData(), fileMode);
        ::chmod(QFile::encodeName(dir.path()).constData(), folderMode);
        return before;
    }

    static mode_t modeOf(const QString &path)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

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

    // In a folder shared by several system users (each with a umask that takes the others' write
    // right), one user's login marks the company for all: the others log in beside it, and after
    // it was killed. A folder the user may only read opens the company, unmarked.
    void otherSystemUsersLogInBeside_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("marked");
        QTest::newRow("shared folder") << 0777 << 0666 << true;
        QTest::newRow("folder the users only read") << 0755 << 0644 << false;
    }

    void otherSystemUsersLogInBeside()
    {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(bool, marked);
        if (!canChangeUser())
            QSKIP("workstations of other system users need root and setpriv");
        QTemporaryDir dir("/tmp/birou-XXXXXX");
        QVERIFY(dir.isValid());
        const QString before = sharedOffice(dir, mode_t(folderMode), mode_t(fileMode));
        const auto back = qScopeGuard([&] { m_folder = before; });

        QProcess *a = startAs(kUserA, {"--logged-in", m_folder, "03"});
        QCOMPARE(firstLine(a), QByteArray("logged-in"));
        QCOMPARE(marks(), marked ? QStringList(".Zelmar03.mdb.folosit") : QStringList());
        QProcess *b = startAs(kUserB, {"--logged-in", m_folder, "03"});
        QCOMPARE(firstLine(b), QByteArray("logged-in"));
        if (marked)
            QCOMPARE(modeOf(file(".Zelmar03.mdb.folosit")), mode_t(fileMode));
        // Both in use: nobody deletes the company under them.
        if (marked)
            QCOMPARE(step("delete"), QString("Societatea 03 - Firma X este folosita la alta statie de lucru ! "
                                             "Stergerea nu se poate efectua !"));
        QVERIFY(loggedOut(b));

        // The first user killed leaves its mark; the other still logs in.
        QVERIFY(killWorkstation(a));
        QProcess *again = startAs(kUserB, {"--logged-in", m_folder, "03"});
        QCOMPARE(firstLine(again), QByteArray("logged-in"));
        QVERIFY(loggedOut(again));
        QVERIFY(QFile::exists(file("Zelmar03.mdb")));
    }

    // A mark this user may not read, or not write for a step that needs it alone, is told as a
    // sentence naming the company and what to do, never as the system's error.
    void markFailureIsToldInRomanian_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("markMode");
        QTest::addColumn<QString>("told");
        const QString mark = QString("Fisierul %1, prin care statiile de lucru arata ca folosesc societatea,\r\n");
        QTest::newRow("login, mark not readable")
            << "--logged-in" << 0600
            << QString("Nu se poate intra in societatea Firma X !\r\n") + mark
                   + "nu poate fi deschis: nu aveti drept de citire asupra lui.\r\nCereti administratorului drept de citire si "
                     "scriere asupra lui.";
        QTest::newRow("delete, mark not writable")
            << "--delete" << 0644
            << QString("Societatea 03 - Firma X:\r\n") + mark
                   + "nu poate fi blocat pentru aceasta operatie: nu aveti drept de scriere asupra lui.\r\nCereti "
                     "administratorului drept de scriere asupra lui sau faceti operatia ca utilizatorul care are acest "
                     "drept.\r\nStergerea nu se poate efectua !";
    }

    void markFailureIsToldInRomanian()
    {
        QFETCH(QString, what);
        QFETCH(int, markMode);
        QFETCH(QString, told);
        if (!canChangeUser())
            QSKIP("workstations of other system users need root and setpriv");
        QTemporaryDir dir("/tmp/birou-XXXXXX");
        QVERIFY(dir.isValid());
        const QString before = sharedOffice(dir, 0777, 0666);
        const auto back = qScopeGuard([&] { m_folder = before; });
        // The mark another user's older login left, with that user's umask or a stricter one.
        const QString mark = file(".Zelmar03.mdb.folosit");
        QFile made(mark);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        QCOMPARE(::chown(QFile::encodeName(mark).constData(), kUserA, kUserA), 0);
        QCOMPARE(::chmod(QFile::encodeName(mark).constData(), mode_t(markMode)), 0);
        const QByteArray database = bytes(file("Zelmar03.mdb"));

        QProcess *b = startAs(kUserB, {what, m_folder, "03"});
        QVERIFY(workstationEnded(b));
        QCOMPARE(QString::fromLocal8Bit(b->readAllStandardOutput()).trimmed(), told.arg(QDir::toNativeSeparators(mark)));
        QCOMPARE(b->exitCode(), 2);
        QCOMPARE(bytes(file("Zelmar03.mdb")), database);
        QVERIFY(ListaSocietati::hasCode(ListaSocietati::load(m_folder), "03"));
    }

    // A step meets the mark held alone for a moment (a start's clean-up testing a mark, another
    // step), or the database read for a moment (a companies window reading it): it waits it out as
    // a login does, instead of telling of a workstation that uses it.
    void stepWaitsOutABriefHoldAlone_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("holding");
        QTest::newRow("delete") << "delete" << "--held-alone";
        QTest::newRow("rename") << "rename" << "--held-alone";
        QTest::newRow("restore") << "restore" << "--held-alone";
        QTest::newRow("delete, the database read") << "delete" << "--reading";
    }

    void stepWaitsOutABriefHoldAlone()
    {
        QFETCH(QString, what);
        QFETCH(QString, holding);
        QProcess *holder = startWorkstation(this, {holding, file("Zelmar03.mdb"), "700"}, true);
        QCOMPARE(firstLine(holder), QByteArray("held"));
        QCOMPARE(step(what), QString());
        QVERIFY(workstationEnded(holder));
        QCOMPARE(holder->exitCode(), 0);
        QCOMPARE(QFile::exists(file("Zelmar03.mdb")), what != "delete");
        QCOMPARE(marks(), QStringList());
    }

    // A workstation that logs out or exits takes its mark file with it; none waits for the next
    // start's clean-up.
    void loggedOutWorkstationLeavesNoMark()
    {
        QProcess *station = loggedIn();
        QVERIFY(station);
        QCOMPARE(marks(), QStringList(".Zelmar03.mdb.folosit"));
        QVERIFY(loggedOut(station));
        QCOMPARE(marks(), QStringList());
    }

    // A login the company cannot be opened for is told as a sentence, naming the company and what
    // to do: deleted at another workstation since the list was read (the list is read again), or
    // kept locked there longer than the login waits.
    void loginRefusalIsASentence_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("listed");
        QTest::newRow("deleted meanwhile")
            << "--delete"
            << "Baza de date Zelmar03.mdb a societatii Firma X nu exista in dosarul bazelor de date: a fost stearsa sau "
               "mutata !\r\nLista societatilor a fost citita din nou."
            << false;
        QTest::newRow("locked at another workstation")
            << "--hold-exclusive"
            << "Societatea Firma X este folosita la alta statie de lucru (o restaurare sau o compactare este in curs) !\r\n"
               "Incercati din nou peste cateva momente."
            << true;
    }

    void loginRefusalIsASentence()
    {
        QFETCH(QString, other);
        QFETCH(QString, told);
        QFETCH(bool, listed);
        QSettings("ZELMAR", "Setari").setValue("DatabasesPath", m_folder);
        StartupHooks::setVersionCheck([](bool) {});
        RecordingPresenter messages;
        frmLogin dlg;
        auto *grid = dlg.findChild<QTableView *>("TDBGrid1");
        const auto row03 = [grid] {
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                if (grid->model()->index(r, 0).data().toString() == "03")
                    return r;
            return -1;
        };
        QVERIFY(row03() >= 0);
        grid->setCurrentIndex(grid->model()->index(row03(), 0));
        dlg.findChild<QLineEdit *>("txtUserName")->setText("admin");
        dlg.findChild<QLineEdit *>("txtPassword")->setText("admin");

        QProcess *station = startWorkstation(this, {other, m_folder, "03"}, true);
        QCOMPARE(firstLine(station), other == "--delete" ? QByteArray() : QByteArray("held"));
        QTest::mouseClick(dlg.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        QVERIFY(!dlg.OK());
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.lastPrompt(), told);
        QCOMPARE(row03() >= 0, listed);
        QCOMPARE(marks(), QStringList());
        QVERIFY(loggedOut(station));
    }

    // While another workstation holds the company list (a create or a delete at work), the login
    // window shows that it waits: it is on screen with a wait cursor and says what it waits for.
    void loginWindowShowsItWaitsForTheList()
    {
        QSettings("ZELMAR", "Setari").setValue("DatabasesPath", m_folder);
        QProcess *holder = startWorkstation(this, {"--holds-list", m_folder, "1500"}, true);
        QCOMPARE(firstLine(holder), QByteArray("held"));
        RecordingPresenter messages;
        QString shownText;
        bool visible = false;
        bool waitCursor = false;
        std::unique_ptr<frmLogin> dlg;
        // Looks at the screen once the window lets events through while it waits.
        QTimer peek;
        peek.setSingleShot(true);
        connect(&peek, &QTimer::timeout, this, [&] {
            const QList<QWidget *> windows = QApplication::topLevelWidgets();
            for (QWidget *w : windows)
                if (auto *login = qobject_cast<frmLogin *>(w)) {
                    visible = login->isVisible();
                    if (auto *status = login->findChild<QLabel *>("lblStare"))
                        shownText = status->text();
                }
            waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        });
        peek.start(0);
        dlg = std::make_unique<frmLogin>();
        QVERIFY(visible);
        QVERIFY(waitCursor);
        QCOMPARE(shownText, QString("Lista societatilor este modificata la alta statie de lucru. Asteptati..."));
        // Done waiting: the list is shown and nothing says it waits.
        QCOMPARE(messages.shown.size(), 0);
        QCOMPARE(dlg->findChild<QLabel *>("lblStare")->text(), QString());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(dlg->findChild<QTableView *>("TDBGrid1")->model()->rowCount() >= 2);
        QVERIFY(workstationEnded(holder));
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


// The company deleted as another workstation's list window would: its refusal, or nothing.
static int deleteMain(char **argv)
{
    TestSupport::isolate();
    const QString folder = QString::fromLocal8Bit(argv[2]);
    Recordset list;
    try {
        const BllResult result = ListaSocietati::sterge(folder, CompanyListFixture::shown(folder, QString::fromLocal8Bit(argv[3])), &list);
        std::printf("%s\n", qPrintable(result.message));
        return result.ok ? 0 : 2;
    } catch (const TvError &e) {
        std::printf("Eroare %ld - %s\n", e.number(), qPrintable(e.description()));
        return 3;
    }
}

// Holds the company's mark alone for a moment, as a start's clean-up or a step does.
static int heldAloneMain(char **argv)
{
    TestSupport::isolate();
    const std::unique_ptr<InUseMark> alone = InUseMark::takeAlone(QString::fromLocal8Bit(argv[2]), false);
    if (!alone)
        return 2;
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    QThread::msleep(QByteArray(argv[3]).toULong());
    return 0;
}

// Reads the company's database for a moment, holding SQLite's shared lock on it.
static int readingMain(char **argv)
{
    TestSupport::isolate();
    sqlite3 *raw = nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(QString::fromLocal8Bit(argv[2])).constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(raw, "SELECT DENUMIRE FROM KO_INFO", -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW)
        return 2;
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    QThread::msleep(QByteArray(argv[3]).toULong());
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return 0;
}

// Keeps the company's database locked for writing (a long restore or compaction) until its input
// closes.
static int holdExclusiveMain(char **argv)
{
    TestSupport::isolate();
    const QString db = QString::fromLocal8Bit(argv[2]) + ListaSocietati::numeFisier(QString::fromLocal8Bit(argv[3]));
    sqlite3 *raw = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(db).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 2;
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    return 0;
}

// Holds the company list's lock for a while, as a create or a delete at work does.
static int holdsListMain(char **argv)
{
    TestSupport::isolate();
    QLockFile lock(QDir(QString::fromLocal8Bit(argv[2])).filePath(".Societat.xml.lock"));
    if (!lock.tryLock(5000))
        return 2;
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    QThread::msleep(QByteArray(argv[3]).toULong());
    return 0;
}

WORKSTATION_TEST_MAIN_WITH(QApplication, tst_CompanyInUse, {"--logged-in", 4, loggedInMain}, {"--delete", 4, deleteMain},
                           {"--held-alone", 4, heldAloneMain}, {"--reading", 4, readingMain}, {"--hold-exclusive", 4, holdExclusiveMain},
                           {"--holds-list", 4, holdsListMain})

#include "tst_companyinuse.moc"
