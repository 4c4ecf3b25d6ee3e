#include "CompanyListFixture.h"
#include "CompanyLogin.h"
#include "Connection.h"
#include "ExportIE.h"
#include "FormDriver.h"
#include "ListaSocietati.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "SystemUsers.h"
#include "TestSupport.h"
#include "TvError.h"
#include "Workstation.h"
#include "basUtilities.h"
#include "basUtilitiesIntretinere.h"
#include "frmSocietati.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <grp.h>
#include <iostream>
#include <optional>
#include <pwd.h>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// An office folder shared by system users who each have a group of their own (the usual setting)
// and meet in a group that owns the folder: what one user makes beside the companies (a company,
// the list, a backup, an export, the restore's work files, its marks and locks) the others work on,
// also after the first was killed in the middle of its work.
class tst_OfficeUsers : public QObject {
    Q_OBJECT

    // Two users with groups of their own, and the group of the office.
    static constexpr uid_t kUserA = 65534;
    static constexpr uid_t kUserB = 65533;
    static constexpr gid_t kOffice = 65530;

    std::optional<QTemporaryDir> m_dir;
    QString m_folder;

    QString file(const QString &name) const { return m_folder + name; }

    static bool canChangeUser() { return SystemUsers::canChangeUser(kOffice); }

    // This test program started again as a workstation of that user, its own group first and the
    // office's beside it.
    QProcess *startAs(uid_t user, const QStringList &args) { return SystemUsers::startAs(this, user, args, kOffice); }

    static QByteArray firstLine(QProcess *p) { return SystemUsers::firstLine(p, 90000); }

    // A step run to its end by that user: what it answered.
    QString stepAs(uid_t user, const QStringList &args)
    {
        QProcess *p = startAs(user, args);
        const QByteArray answer = firstLine(p);
        workstationEnded(p, 90000);
        delete p;
        return QString::fromLocal8Bit(answer);
    }

    // A user killed while at work: logged into a company (its mark) or holding the company list.
    bool killedAt(uid_t user, const QStringList &args, const QByteArray &atWork)
    {
        QProcess *p = startAs(user, args);
        const QByteArray answer = firstLine(p);
        const bool killed = answer == atWork && killWorkstation(p);
        if (answer != atWork)
            qWarning("workstation: %s", answer.constData());
        delete p;
        return killed;
    }

    struct Stat {
        uid_t uid = 0;
        gid_t gid = 0;
        mode_t mode = 0;
    };

    static Stat statOf(const QString &path)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return {};
        return {st.st_uid, st.st_gid, st.st_mode & 07777};
    }

    // The office as its administrator sets it up: the template, company 01 and the list, the
    // folder and its files of the office's group, which may write them.
    // The office's databases folder, of its group and the mode the case gives.
    void office(mode_t folderMode)
    {
        m_dir.emplace("/tmp/birou-XXXXXX");
        QVERIFY(m_dir->isValid());
        const QTemporaryDir &dir = *m_dir;
        m_folder = dir.path() + "/";
        QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", file("Zelmar.mdb"));
        QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", file("Zelmar01.mdb"));
        ListaSocietati::ensure(m_folder);
        Connection::closeAll();
        for (const QString &name : QDir(m_folder).entryList(QDir::Files | QDir::Hidden)) {
            QVERIFY(::chown(QFile::encodeName(file(name)).constData(), 0, kOffice) == 0);
            QVERIFY(::chmod(QFile::encodeName(file(name)).constData(), 0664) == 0);
        }
        QVERIFY(::chown(QFile::encodeName(dir.path()).constData(), 0, kOffice) == 0);
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), folderMode) == 0);
    }

    // Made by user A beside the companies: of the office's group, which may write it as A may; a
    // folder passes the group on as the office's folder does.
    void sharedByTheOffice(const QString &path, bool folder, mode_t officeMode)
    {
        const Stat made = statOf(path);
        QVERIFY2(made.uid == kUserA, qPrintable(path));
        QVERIFY2(made.gid == kOffice, qPrintable(QString("%1: group %2").arg(path).arg(made.gid)));
        const mode_t wanted = folder ? (officeMode & S_ISGID) | 0775 : 0664;
        QVERIFY2(made.mode == wanted, qPrintable(QString("%1: %2").arg(path).arg(made.mode, 0, 8)));
    }

    static QString nameOf(uid_t uid)
    {
        const struct passwd *pw = ::getpwuid(uid);
        return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
    }

    static QString groupNameOf(gid_t gid)
    {
        const struct group *gr = ::getgrgid(gid);
        return gr ? QString::fromLocal8Bit(gr->gr_name) : QString::number(gid);
    }

    // What the administrator is asked to make of the office's folder.
    QString remedy() const
    {
        const QString f = QDir::cleanPath(m_folder);
        return QString("administratorul sa faca din dosarul %1\r\nun dosar al unui grup al utilizatorilor programului, cu "
                       "setgid si fara bitul sticky:\r\nchgrp -R %2 %1; chmod -R g+rwX %1; find %1 -type d -exec chmod 2770 {} +")
            .arg(f, groupNameOf(kOffice));
    }

    // What another user is told of a file of user A that the folder's sticky bit keeps A's.
    QString keptForA(const QString &path) const
    {
        return QString("este al utilizatorului %1,\r\niar dosarul %2 are bitul sticky, care lasa doar proprietarul unui "
                       "fisier\r\nsa-l inlocuiasca, sa-l redenumeasca sau sa-l stearga.\r\nCereti utilizatorului %1 sa "
                       "faca schimbarea; ca oricare utilizator sa o poata face,\r\n%3")
            .arg(nameOf(kUserA), QFileInfo(path).absolutePath(), remedy());
    }

    // User A creates company 04, backs it up and exports it: the backup's path, or empty.
    QString companyOfA()
    {
        if (stepAs(kUserA, {"--create", m_folder, "04", "Firma A"}) != "ok")
            return QString();
        const QString backup = stepAs(kUserA, {"--backup", m_folder, "04", "Firma A"});
        if (!backup.startsWith(m_folder + "Salv_Zelmar/") || stepAs(kUserA, {"--export", m_folder, "04"}) != "ok")
            return QString();
        return backup;
    }

    // In a sticky folder only the list's owner replaces it: the list as user A last wrote it.
    void listOfA()
    {
        QVERIFY(::chown(QFile::encodeName(file("Societat.xml")).constData(), kUserA, kOffice) == 0);
    }

    static bool hasTable(const QString &db, const QString &table)
    {
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(db).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT count(*) FROM sqlite_schema WHERE name = ?", -1, &st, nullptr);
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
        const bool has = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
        sqlite3_finalize(st);
        sqlite3_close_v2(raw);
        return has;
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void init()
    {
        if (!canChangeUser())
            QSKIP("workstations of other system users need root and setpriv");
    }

    void cleanup()
    {
        Session::reset();
        Connection::closeAll();
        m_dir.reset();
    }

    // User A creates a company, backs it up, exports, and is killed once logged into it and once
    // holding the company list; user B restores A's backup, exports, renames the company, adds one
    // and deletes A's.
    void everyUserWorksOnWhatAnotherMade_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::newRow("folder passing its group on") << 02775;
        QTest::newRow("folder of the group alone") << 0775;
    }

    void everyUserWorksOnWhatAnotherMade()
    {
        QFETCH(int, folderMode);
        office(mode_t(folderMode));

        const QString backup = companyOfA();
        QVERIFY(!backup.isEmpty());
        for (const QString &made : {QString("Zelmar04.mdb"), QString("Societat.xml"), QString("Export/Export.xml")})
            sharedByTheOffice(file(made), false, mode_t(folderMode));
        sharedByTheOffice(backup, false, mode_t(folderMode));
        for (const QString &made : {QString("Salv_Zelmar"), QString("Export")})
            sharedByTheOffice(file(made), true, mode_t(folderMode));

        // Killed while logged in: its mark stays, of the database's group and mode.
        QVERIFY(killedAt(kUserA, {"--logged-in", m_folder, "04"}, "logged-in"));
        const Stat mark = statOf(file(".Zelmar04.mdb.folosit"));
        QCOMPARE(mark.uid, kUserA);
        QCOMPARE(mark.gid, statOf(file("Zelmar04.mdb")).gid);
        QCOMPARE(mark.mode, statOf(file("Zelmar04.mdb")).mode);
        // Killed while holding the company list: its lock stays.
        QVERIFY(killedAt(kUserA, {"--holds-list", m_folder}, "held"));
        QVERIFY(QFile::exists(file(".Societat.xml.lock")));

        QCOMPARE(stepAs(kUserB, {"--restore", m_folder, backup, "04", "Firma A"}), QString("ok"));
        QCOMPARE(stepAs(kUserB, {"--export", m_folder, "04"}), QString("ok"));
        QCOMPARE(stepAs(kUserB, {"--rename", m_folder, "04", "Firma B"}), QString("ok"));
        QCOMPARE(stepAs(kUserB, {"--create", m_folder, "05", "Firma C"}), QString("ok"));
        QCOMPARE(stepAs(kUserB, {"--delete", m_folder, "04"}), QString("ok"));
        const Recordset list = ListaSocietati::load(m_folder);
        QVERIFY(!ListaSocietati::hasCode(list, "04"));
        QVERIFY(ListaSocietati::hasCode(list, "05"));
        QVERIFY(!QFile::exists(file("Zelmar04.mdb")));
        QVERIFY(!QFile::exists(file(".Zelmar04.mdb.folosit")));
        QVERIFY(!QFile::exists(file(".Societat.xml.lock")));
        // And the first user works on what the second made.
        QCOMPARE(stepAs(kUserA, {"--rename", m_folder, "05", "Firma D"}), QString("ok"));
        QCOMPARE(stepAs(kUserA, {"--export", m_folder, "05"}), QString("ok"));
    }

    // In a folder where only a file's owner removes it, the list's lock of a killed user stays:
    // a change of the list says at once whose it is and what to ask, and changes nothing.
    void leftListLockNamesItsUser()
    {
        office(03775);
        listOfA();
        QVERIFY(killedAt(kUserA, {"--holds-list", m_folder}, "held"));
        const QByteArray before = CompanyListFixture::bytes(file("Societat.xml"));

        const QString lock = QDir::toNativeSeparators(file(".Societat.xml.lock"));
        const QString told = QString("Lista societatilor nu poate fi modificata: fisierul %1 a ramas de la un program oprit al "
                                     "utilizatorului %2,\r\niar dosarul bazelor de date ii permite doar lui sa-l stearga.\r\n"
                                     "Cereti administratorului sa stearga fisierul %1\r\nsau utilizatorului %2 sa porneasca "
                                     "programul, care il sterge singur.")
                                 .arg(lock, nameOf(kUserA));
        // Through the companies window, as the clerk adds a company.
        QCOMPARE(stepAs(kUserB, {"--add-in-window", m_folder, "05", "Firma C"}), told);
        QCOMPARE(CompanyListFixture::bytes(file("Societat.xml")), before);
        // Its own user takes it over, as with any lock whose program ended.
        QCOMPARE(stepAs(kUserA, {"--create", m_folder, "06", "Firma D"}), QString("ok"));
        QVERIFY(!QFile::exists(file(".Societat.xml.lock")));
    }

    // A save killed in the middle leaves its journal. Only in a folder of a group with setgid may
    // the other users take it over; elsewhere whoever reads or writes the company is told whose
    // stopped save holds it and what to do, never "disk" or "rights", until that user's program
    // starts again and rolls it back.
    void stoppedSaveToldByItsCause_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("served");
        QTest::newRow("group folder with setgid") << 02775 << true;
        QTest::newRow("group folder without setgid") << 0775 << false;
        QTest::newRow("sticky folder") << 01777 << false;
        QTest::newRow("sticky group folder with setgid") << 03775 << false;
    }

    void stoppedSaveToldByItsCause()
    {
        QFETCH(int, folderMode);
        QFETCH(bool, served);
        office(mode_t(folderMode));
        listOfA();
        QCOMPARE(stepAs(kUserA, {"--create", m_folder, "04", "Firma A"}), QString("ok"));
        const QString db = file("Zelmar04.mdb");

        QProcess *b = startAs(kUserB, {"--in-session", m_folder, "04"});
        QCOMPARE(firstLine(b), QByteArray("logged-in"));
        QVERIFY(killedAt(kUserA, {"--killed-in-save", db}, "saving"));
        QCOMPARE(statOf(db + "-journal").uid, kUserA);

        const auto toldOf = [&](const QString &who) {
            return QString("%4 nu poate fi folosita acum:\r\nprogramul utilizatorului %2 s-a oprit in mijlocul unei salvari "
                           "si a lasat jurnalul %1-journal,\r\ncu care salvarea lui oprita se desface, iar dosarul bazelor de "
                           "date nu va lasa sa-l preluati.\r\nNu s-a citit si nu s-a salvat nimic.\r\nCereti utilizatorului %2 "
                           "sa porneasca programul, care desface singur salvarea oprita.\r\nNu stergeti jurnalul %1-journal: "
                           "fara el societatea ramane cu salvarea facuta pe jumatate.\r\nCa oricare utilizator sa o poata "
                           "desface, %3")
                .arg(db, nameOf(kUserA), remedy(), who);
        };
        const QString told = toldOf(QString("Societatea Firma A (fisierul %1)").arg(db));
        // Logged in before: its next read or save. Logging in after: the login.
        b->write("\n");
        QCOMPARE(QString::fromLocal8Bit(firstLine(b)), served ? QString("ok") : told);
        workstationEnded(b, 90000);
        delete b;
        QCOMPARE(stepAs(kUserB, {"--login", m_folder, "04"}), served ? QString("ok") : told);
        QCOMPARE(QFile::exists(db + "-journal"), !served);
        // Nor is the company backed up or deleted over it.
        if (!served) {
            QCOMPARE(stepAs(kUserB, {"--backup", m_folder, "04", "Firma A"}), toldOf(QString("Baza de date %1").arg(db)));
            QCOMPARE(stepAs(kUserB, {"--delete", m_folder, "04"}), told + "\r\nStergerea nu se poate efectua !");
        }

        // Its own user's next start rolls the stopped save back; then everyone works on.
        QCOMPARE(stepAs(kUserA, {"--start", m_folder}), QString("ok"));
        QVERIFY(!QFile::exists(db + "-journal"));
        QCOMPARE(stepAs(kUserB, {"--login", m_folder, "04"}), QString("ok"));
        QVERIFY(!hasTable(db, "umplutura"));
    }

    // In a sticky folder the company list is the last writer's, and so is the exchange file:
    // another user's create, rename or delete of a company, or export, is told whose the file is
    // and what to do, and changes nothing; so is one whose list only its writer may write.
    void stickyFolderChangeToldByItsCause_data()
    {
        QTest::addColumn<QStringList>("step");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<QString>("refused");
        QTest::newRow("create") << QStringList{"--create", "05", "Firma C"} << 0664 << "Societat.xml";
        QTest::newRow("create, the list its writer's alone") << QStringList{"--create", "05", "Firma C"} << 0644 << "Societat.xml";
        QTest::newRow("rename") << QStringList{"--rename", "04", "Firma B"} << 0664 << "Societat.xml";
        QTest::newRow("delete") << QStringList{"--delete", "04"} << 0664 << "Zelmar04.mdb";
        QTest::newRow("export") << QStringList{"--export", "04"} << 0664 << "Export/Export.xml";
        QTest::newRow("save, the company its maker's alone") << QStringList{"--save", "04"} << 0644 << "Zelmar04.mdb";
    }

    void stickyFolderChangeToldByItsCause()
    {
        QFETCH(QStringList, step);
        QFETCH(int, fileMode);
        QFETCH(QString, refused);
        office(01777);
        listOfA();
        QVERIFY(!companyOfA().isEmpty());
        QVERIFY(::chmod(QFile::encodeName(file(refused)).constData(), mode_t(fileMode)) == 0);
        const QByteArray list = CompanyListFixture::bytes(file("Societat.xml"));
        const QByteArray exported = CompanyListFixture::bytes(file("Export/Export.xml"));
        // The mark a refused delete took for a moment may stay, as a logout leaves it.
        const auto files = [this] {
            QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
            names.removeAll(".Zelmar04.mdb.folosit");
            return names;
        };
        const QStringList before = files();

        QStringList args = step;
        args.insert(1, m_folder);
        const QString told
            = step.first() == "--save"   ? QString("Societatea Firma A (fisierul %1) poate fi scrisa doar de utilizatorul %2, care "
                                                   "a facut-o:\r\nin dosarul bazelor de date, care are bitul sticky, fiecare "
                                                   "fisier ramane al celui care l-a facut.\r\nNu s-a salvat nimic.\r\nCa oricare "
                                                   "utilizator sa o poata scrie, %3")
                                                .arg(file(refused), nameOf(kUserA), remedy())
              : step.first() == "--delete" ? QString("Baza de date %1 nu poate fi stearsa: %2").arg(file(refused), keptForA(file(refused)))
                                           : QString("Fisierul %1 nu poate fi scris: %2").arg(file(refused), keptForA(file(refused)));
        QCOMPARE(stepAs(kUserB, args), told);
        QCOMPARE(CompanyListFixture::bytes(file("Societat.xml")), list);
        QCOMPARE(CompanyListFixture::bytes(file("Export/Export.xml")), exported);
        QCOMPARE(files(), before);
    }

    // Nothing made in a sticky folder is less protected than the folder: the folders made there
    // keep its sticky bit, and no file made there is everyone's to write.
    void madeInAStickyFolderStaysItsMakers_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::newRow("sticky folder") << 01777;
        QTest::newRow("sticky group folder with setgid") << 03775;
    }

    void madeInAStickyFolderStaysItsMakers()
    {
        QFETCH(int, folderMode);
        office(mode_t(folderMode));
        listOfA();
        const QString backup = companyOfA();
        QVERIFY(!backup.isEmpty());
        for (const QString &made : {file("Salv_Zelmar"), file("Export")})
            QVERIFY2(statOf(made).mode & S_ISVTX, qPrintable(QString("%1: %2").arg(made).arg(statOf(made).mode, 0, 8)));
        for (const QString &made : {file("Zelmar04.mdb"), file("Societat.xml"), file("Export/Export.xml"), backup}) {
            QCOMPARE(statOf(made).uid, kUserA);
            QVERIFY2(!(statOf(made).mode & S_IWOTH), qPrintable(QString("%1: %2").arg(made).arg(statOf(made).mode, 0, 8)));
        }
        // What the sticky bit keeps A's, B may not remove.
        QCOMPARE(stepAs(kUserB, {"--remove", backup}), QString("refused"));
        QVERIFY(QFile::exists(backup));
    }

    // A user who may not write the program's folder keeps the templates' copy beside the backups.
    void templatesOfAUserWhoMayNotWriteTheProgram()
    {
        QTemporaryDir program("/tmp/program-XXXXXX");
        QVERIFY(program.isValid());
        office(02775);
        QVERIFY(QDir().mkpath(program.filePath("lst")));
        QVERIFY(QFile::copy(TestSupport::sourceDir() + "/lst/Tarif.lst", program.filePath("lst/Tarif.lst")));
        QVERIFY(::chmod(QFile::encodeName(program.path()).constData(), 0755) == 0);

        QCOMPARE(stepAs(kUserB, {"--templates", program.path(), m_folder}), file("Salv_Zelmar/lst"));
        QCOMPARE(statOf(file("Salv_Zelmar/lst/Tarif.lst")).uid, kUserB);
        QVERIFY(!QFile::exists(program.filePath("Salv_Zelmar")));
    }
};

namespace {

QString arg(char **argv, int i)
{
    return QString::fromLocal8Bit(argv[i]);
}

int answer(const QString &text, bool ok)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
    return ok ? 0 : 2;
}

int answer(const BllResult &result)
{
    return answer(result.ok ? QString("ok") : result.message, result.ok);
}

// Runs a step, answering what refused it.
int step(const std::function<int()> &run)
{
    TestSupport::isolate();
    try {
        return run();
    } catch (const TvError &e) {
        return answer(e.description(), false);
    }
}

}

static int createMain(char **argv)
{
    return step([&] {
        gDenumireSocietateNoua = "00";
        Recordset list;
        return answer(ListaSocietati::adauga(arg(argv, 2), arg(argv, 3), arg(argv, 4), &list));
    });
}

static int backupMain(char **argv)
{
    return step([&] {
        return answer(basUtilities::SalvareBazaDate(arg(argv, 2), ListaSocietati::numeFisier(arg(argv, 3)), arg(argv, 4)), true);
    });
}

static int exportMain(char **argv)
{
    return step([&] {
        gCaleBazaDate = arg(argv, 2);
        gConnectionString = Connection::makeConnectionString(arg(argv, 2) + ListaSocietati::numeFisier(arg(argv, 3)));
        ExportIE::GenerateXML(QStringLiteral("01"), QDate(2026, 1, 1), QDate(2026, 12, 31), 0, false, ExportIE::FisierExport());
        return answer("ok", true);
    });
}

static int restoreMain(char **argv)
{
    return step([&] {
        basUtilities::RestaurareBazaDate(arg(argv, 3), arg(argv, 2), ListaSocietati::numeFisier(arg(argv, 4)), arg(argv, 5),
                                         basUtilities::RevizieProgram());
        return answer("ok", true);
    });
}

static int renameMain(char **argv)
{
    return step([&] {
        Recordset list;
        return answer(ListaSocietati::redenumeste(arg(argv, 2), {{CompanyListFixture::shown(arg(argv, 2), arg(argv, 3)), Value(arg(argv, 4))}},
                                                  &list));
    });
}

static int deleteMain(char **argv)
{
    return step([&] {
        Recordset list;
        return answer(ListaSocietati::sterge(arg(argv, 2), CompanyListFixture::shown(arg(argv, 2), arg(argv, 3)), &list));
    });
}

// Adds the company in the companies window as a clerk does: what the window told, or "ok" when it
// told nothing and lists the company.
static int addInWindowMain(char **argv)
{
    TestSupport::isolate();
    RecordingPresenter messages;
    gCaleBazaDate = arg(argv, 2);
    gDenumireSocietateNoua = "00";
    frmSocietati window;
    if (!FormDriver::showActive(&window))
        return answer("the window did not show", false);
    auto *cod = window.findChild<QLineEdit *>("txtCod");
    auto *denumire = window.findChild<QLineEdit *>("txtDenumire");
    QTest::keyClicks(cod, arg(argv, 3));
    QTest::keyClicks(denumire, arg(argv, 4));
    QTest::mouseClick(window.findChild<QPushButton *>("cmdAdauga"), Qt::LeftButton);
    if (!messages.shown.isEmpty())
        return answer(messages.lastPrompt(), false);
    const bool listed = ListaSocietati::hasCode(ListaSocietati::load(arg(argv, 2)), arg(argv, 3));
    return answer(listed ? QString("ok") : QString("not listed"), listed);
}

// Starts a save of the company's file that writes past its cache, and stays in it until killed.
static int killedInSaveMain(char **argv)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return answer(QString::fromUtf8(sqlite3_errmsg(db)), false);
    char *error = nullptr;
    const int rc = sqlite3_exec(db,
                                "PRAGMA cache_size = 4; BEGIN; CREATE TABLE umplutura(x); "
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                "INSERT INTO umplutura SELECT randomblob(4000) FROM n; UPDATE KO_INFO SET DENUMIRE = 'jumatate'",
                                nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        return answer(QString::fromUtf8(error), false);
    answer("saving", true);
    for (;;)
        QThread::sleep(60);
}

// A read and a write of the session's company: what they were told, or "ok".
static int readAndWrite()
{
    try {
        Connection cn = Connection::openConnectionString(gConnectionString);
        cn.scalar("SELECT DENUMIRE FROM KO_INFO");
        cn.execute("UPDATE KO_INFO SET DENUMIRE = DENUMIRE");
    } catch (const TvError &e) {
        return answer(e.description(), false);
    }
    return answer("ok", true);
}

// Logs into the company, says so, and at a line on its input reads and writes it.
static int inSessionMain(char **argv)
{
    RecordingPresenter messages;
    if (!CompanyLogin::logIn(arg(argv, 2), arg(argv, 3)))
        return answer(messages.lastPrompt(), false);
    answer("logged-in", true);
    std::string line;
    std::getline(std::cin, line);
    return readAndWrite();
}

// Logs into the company and reads and writes it.
static int saveMain(char **argv)
{
    RecordingPresenter messages;
    if (!CompanyLogin::logIn(arg(argv, 2), arg(argv, 3)))
        return answer(messages.lastPrompt(), false);
    return readAndWrite();
}

// Logs into the company through the login window: what it was told, or "ok".
static int loginMain(char **argv)
{
    RecordingPresenter messages;
    const bool in = CompanyLogin::logIn(arg(argv, 2), arg(argv, 3));
    return answer(in ? QString("ok") : messages.lastPrompt(), in);
}

// What the login window does to the folder when the program starts.
static int startMain(char **argv)
{
    return step([&] {
        ListaSocietati::startUp(arg(argv, 2));
        return answer("ok", true);
    });
}

static int removeMain(char **argv)
{
    const bool removed = QFile::remove(arg(argv, 2));
    return answer(removed ? "removed" : "refused", removed);
}

static int templatesMain(char **argv)
{
    return step([&] { return answer(basUtilities::SalvareSabloane(arg(argv, 2), arg(argv, 3)), true); });
}

// Logs into the company and stays there until killed.
static int loggedInMain(char **argv)
{
    RecordingPresenter messages;
    if (!CompanyLogin::logIn(arg(argv, 2), arg(argv, 3)))
        return answer(messages.lastPrompt(), false);
    answer("logged-in", true);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

// Holds the company list as a change at work does, until killed.
static int holdsListMain(char **argv)
{
    return step([&] {
        ListaSocietati::update(arg(argv, 2), [](const Recordset &current) -> Recordset {
            answer("held", true);
            for (;;)
                QThread::sleep(60);
            return current;
        });
        return 0;
    });
}

WORKSTATION_TEST_MAIN_WITH(QApplication, tst_OfficeUsers, {"--create", 5, createMain}, {"--backup", 5, backupMain},
                           {"--export", 4, exportMain}, {"--restore", 6, restoreMain}, {"--rename", 5, renameMain},
                           {"--delete", 4, deleteMain}, {"--add-in-window", 5, addInWindowMain}, {"--logged-in", 4, loggedInMain}, {"--holds-list", 3, holdsListMain},
                           {"--killed-in-save", 3, killedInSaveMain}, {"--in-session", 4, inSessionMain}, {"--save", 4, saveMain}, {"--login", 4, loginMain},
                           {"--start", 3, startMain}, {"--remove", 3, removeMain}, {"--templates", 4, templatesMain})

#include "tst_officeusers.moc"
