/*
 * Drives the maintenance menu's commands (backup, compaction, redenomination) and the restore
 * window end to end against a fresh company database in each test. It checks the message boxes a
 * recording presenter captured, the files left in the backups folder and the data read back.
 * initTestCase builds a template once. Each init copies and fills that template, pins the clock so
 * backup names are predictable, and clears the presenter and the injected file dialog; cleanup
 * releases the clock. Restore tests inject the file choice through frmRestaurare::setFileDialog
 * and click the window's buttons. Refusal tests compare the live file's bytes before and after, to
 * show that nothing was written.
 */
#include "Clock.h"
#include "CompanyFixture.h"
#include "Connection.h"
#include "MaintenanceCommands.h"
#include "MaintenanceFixture.h"
#include "MaintenanceWindows.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "UpdatableRecordset.h"
#include "WindowRegistry.h"
#include "basUtilities.h"
#include "basUtilitiesIntretinere.h"
#include "frmRestaurare.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QTreeView>
#include <QTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// A backup as each older structure the upgrade takes left it, made from one of today's.
// Stamped 124: the fixed articles' catalogues and the assistance line's name left for the windows.
const char *const kStamped124 = R"sql(
UPDATE KO_INFO SET VERSIUNE = 124;
DELETE FROM CV_Factura_Articole_Fixe; DELETE FROM CV_ArticoleFixeConturi; UPDATE KO_PAR SET DenAsistenta = NULL;
)sql";

// Stamped 123: the note rows without keys of their own, an invoice's due date not required.
const char *const kStamped123 = R"sql(
UPDATE KO_INFO SET VERSIUNE = 123;
DROP TABLE CV_Nota_Calculatie_DVI;
CREATE TABLE CV_Nota_Calculatie_DVI (ID_NotaCalculatie INTEGER NOT NULL, ID_Deviza TEXT(3) COLLATE NOCASE, TipDVI TEXT,
    Valoare CURRENCY, NrArticole INTEGER, Total CURRENCY);
DROP TABLE CV_Nota_Calculatie_Articole;
CREATE TABLE CV_Nota_Calculatie_Articole (ID_NotaCalculatie INTEGER NOT NULL, ID_Articol TEXT(20) COLLATE NOCASE, Articol TEXT,
    Cant DOUBLE, Pret CURRENCY, PretTotal CURRENCY, HDDeviza BOOLEAN NOT NULL DEFAULT 0);
PRAGMA writable_schema = ON;
UPDATE sqlite_master SET sql = replace(sql, 'DataScadenta DATE NOT NULL', 'DataScadenta DATE') WHERE name = 'CV_Factura_Import';
PRAGMA writable_schema = OFF;
)sql";

// Unstamped, the oldest: besides what 123 lacked, none of the tables and views later structures
// added (the recorded ledger notes, the exchange's partner links and staging tables, the column
// rules, the fixed articles' catalogues, the neighbouring products' look-ups).
const char *const kUnstamped = R"sql(
UPDATE KO_INFO SET VERSIUNE = NULL;
DROP VIEW qryFacturiValidate; DROP VIEW qryTertiLinii;
DROP TABLE CV_Factura_NDI; DROP TABLE "Terti - Asocieri CS"; DROP TABLE SYS_ColumnRules;
DROP TABLE CV_Articole_Fixe; DROP TABLE CV_Factura_Articole_Fixe; DROP TABLE CV_ArticoleFixeConturi;
DROP TABLE tmp_Ter; DROP TABLE tmp_PC; DROP TABLE tmp_CC; DROP TABLE tmp_Linii;
DROP TABLE G_LDOCUM; DROP TABLE G_FACFUR; DROP TABLE G_FACIMP; DROP TABLE G_FACCLI; DROP TABLE G_NRFURN; DROP TABLE G_BONINT;
DROP TABLE G_PROFOR; DROP TABLE G_AECLI; DROP TABLE G_BONCON; DROP TABLE G_COMCLI; DROP TABLE G_COMFUR; DROP TABLE KO_OPER;
)sql";

}

// The maintenance menu's commands and the restore window, used as a clerk uses them.
class tst_Intretinere : public QObject {
    Q_OBJECT

    CompanyFixture m_company;
    // Captures every message box the commands show, in order. Tests read shown, preset answers for
    // questions, and hook onShow to inspect the database at the very moment a box appears.
    RecordingPresenter m_presenter;
    // Path of the template database made once per run. Each init copies it into a fresh folder,
    // and copyToChoose also places it beside the company as the upgrade's template.
    QString m_template;
    // The live company database of the current test, recreated by init and filled with 40 rows;
    // tests later count those 40 in CV_Comanda_Import.
    QString m_db;

    // Joined to gCaleBazaDate without a separator, as copyToChoose also joins the template's name,
    // so that path is expected to end with one.
    QString backups() const { return gCaleBazaDate + QStringLiteral("Salv_Zelmar"); }

    // Flattens the recorded boxes to their prompt texts in the order they were shown, so a whole
    // sequence of messages can be compared in one QCOMPARE.
    QStringList prompts() const
    {
        QStringList out;
        for (const MessageRequest &r : m_presenter.shown)
            out << r.prompt;
        return out;
    }

    // Reads one scalar through the session's connection string, then closes every connection, so
    // the check itself does not keep the file open for the command tested next.
    static QString value(const QString &sql)
    {
        const QString v = Connection::openConnectionString(gConnectionString).scalar(sql).toString();
        Connection::closeAll();
        return v;
    }

    // Chooses `chosen` in the restore window and clicks "Ok".
    void restoreThroughTheWindow(frmRestaurare &w, const QString &chosen)
    {
        // The injected dialog ignores the parent, title, folder and filter it receives and returns
        // the given path, so no real file dialog opens.
        frmRestaurare::setFileDialog([chosen](QWidget *, const QString &, const QString &, const QString &) { return chosen; });
        w.show();
        // Clicks only reach an exposed window. A failed QVERIFY here returns from this helper
        // alone, and the calling test then fails on its own later checks.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Choosing first fills the file field with the path; Ok then starts the restore from that
        // field.
        QTest::mouseClick(TestSupport::child<QPushButton>(&w, QStringLiteral("cmdGetSourceSpec1")), Qt::LeftButton);
        QTest::mouseClick(TestSupport::child<QPushButton>(&w, QStringLiteral("cmdOK")), Qt::LeftButton);
    }

    // A copy of the company among the backups, under `name`, to be changed and chosen; the
    // upgrade's template beside the company.
    QString copyToChoose(const QString &name) const
    {
        // Puts the template under the name the upgrade looks for beside the company. QFile::copy
        // does not overwrite, so a copy already there is kept.
        QFile::copy(m_template, gCaleBazaDate + QStringLiteral("Zelmar.mdb"));
        const QString chosen = backups() + QLatin1Char('/') + name;
        // A fresh test folder may have no backups folder yet; without it the copy below would
        // fail.
        QDir().mkpath(backups());
        // The chosen file starts as the company as init filled it, and the caller then alters it
        // with a script.
        QFile::copy(m_db, chosen);
        return chosen;
    }

    // Whether the company's file has the table at this moment, read as another workstation reads it.
    static bool liveHas(const QString &db, const char *table)
    {
        // A separate read-only handle, not the program's Connection, so it sees what is committed
        // on disk at the moment of the call, as another workstation would.
        sqlite3 *other = nullptr;
        sqlite3_open_v2(QFile::encodeName(db).constData(), &other, SQLITE_OPEN_READONLY, nullptr);
        // Waits up to five seconds on a lock held by the restore instead of failing at once with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(other, 5000);
        sqlite3_stmt *st = nullptr;
        // sqlite_master lists tables, views, indexes and triggers alike, so a view name such as
        // qryFacturiValidate is found too.
        sqlite3_prepare_v2(other, "SELECT count(*) FROM sqlite_master WHERE name = ?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
        // Exactly one matching row counts as present. If the open or prepare failed, st stays
        // null, step does not return SQLITE_ROW, and the answer is false.
        const bool has = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
        sqlite3_finalize(st);
        sqlite3_close_v2(other);
        return has;
    }

private slots:
    // Runs once. It isolates the environment, builds the template, and makes a program folder
    // whose lst subfolder holds report files for backups to copy.
    void initTestCase()
    {
        TestSupport::isolate();
        m_company.makeTemplate();
        m_template = QDir(TestSupport::tempDir()).filePath(QStringLiteral("template.mdb"));
        const QString program = QDir(TestSupport::tempDir()).filePath(QStringLiteral("program"));
        // Two files go into lst; the backup tests then expect exactly Tarif.lst in the copied list
        // folder.
        QDir().mkpath(program + QStringLiteral("/lst"));
        QFile::copy(TestSupport::sourceDir() + QStringLiteral("/lst/Tarif.lst"), program + QStringLiteral("/lst/Tarif.lst"));
        QFile::copy(TestSupport::sourceDir() + QStringLiteral("/lst/ComandaCV.lbl"), program + QStringLiteral("/lst/ComandaCV.lbl"));
        basUtilities::setProgramFolder(program);
    }

    // Runs before every test: a new session, an empty presenter, a fresh filled company, no
    // injected dialog, and a fixed clock that gives every backup name a known minute.
    void init()
    {
        Session::reset();
        m_presenter.clear();
        m_db = MaintenanceFixture::freshFolder(m_template);
        MaintenanceFixture::fill(m_db, 40);
        // Filling leaves connections open; closing them lets the command under test lock, replace
        // or compact the file.
        Connection::closeAll();
        frmRestaurare::setFileDialog({});
        // Backup names are built from this clock, which yields the 14.30 stamp the tests look for
        // and the plain name for the minute's first backup.
        Clock::setFixed(QDateTime(QDate(2007, 7, 5), QTime(14, 30)));
    }

    // Releases the fixed clock after each test; Qt Test calls cleanup even when the test function
    // failed.
    void cleanup() { Clock::reset(); }

    // Registers the maintenance windows and runs the backup by its menu command name, checking
    // both success boxes and the files they name.
    void menuCommandsAreBuilt()
    {
        WindowRegistry r;
        MaintenanceWindows::registerWindows(r);
        // The restore form must be registered as a real window, not as a placeholder.
        QVERIFY(!r.isPlaceholder(QStringLiteral("frmRestaurare")));
        r.run(QStringLiteral("basUtilities.Salvare"), nullptr);
        // Database backup first, list files second. The backup's name joins the company name, the
        // database's base name and the fixed minute.
        QCOMPARE(prompts(), (QStringList{QStringLiteral("Salvare cu succes a bazei de date Zelmar01.mdb in SOCIETATE_Zelmar01_05.07.2007_14.30.mdb"),
                                         QStringLiteral("Salvare cu succes a fisierelor proiect pentru listari !")}));
        QCOMPARE(m_presenter.shown.first().buttons, int(vbInformation));
        QVERIFY(m_presenter.shown.first().extended);
        QVERIFY(QFile::exists(backups() + QStringLiteral("/SOCIETATE_Zelmar01_05.07.2007_14.30.mdb")));
        // List files are copied into an lst folder under the program folder's backups subfolder,
        // and only Tarif.lst is expected there.
        QCOMPARE(QDir(basUtilities::programFolder() + QStringLiteral("/Salv_Zelmar/lst")).entryList(QDir::Files),
                 QStringList{QStringLiteral("Tarif.lst")});
        // No wait cursor may be left pushed once the command returns, on success or failure.
        QVERIFY(!QApplication::overrideCursor());
    }

    // A user who may not write the program's folder: the templates go beside the backups, told
    // once as information, never as a failure.
    void templatesBesideTheBackupsToldOnce()
    {
        // Kept so the scope guard below sets it back even if a check fails midway; later tests
        // need the usual program folder.
        const QString program = basUtilities::programFolder();
        const QString blocked = QDir(TestSupport::tempDir()).filePath(QStringLiteral("program-blocat"));
        QDir().mkpath(blocked + QStringLiteral("/lst"));
        QFile::copy(program + QStringLiteral("/lst/Tarif.lst"), blocked + QStringLiteral("/lst/Tarif.lst"));
        // A plain file takes the name of the program folder's backups subfolder, so that folder
        // cannot be made and the list files cannot be written there.
        QFile inTheWay(blocked + QStringLiteral("/Salv_Zelmar"));
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        inTheWay.close();
        basUtilities::setProgramFolder(blocked);
        const auto back = qScopeGuard([&] { basUtilities::setProgramFolder(program); });
        // Where the list files are expected to land instead: an lst folder under the database
        // backups, in native separators as the message shows it.
        const QString copies = QDir::toNativeSeparators(backups() + QStringLiteral("/lst"));
        // Two backups in a row. The first explains where the list files went and why; the second
        // shows only the plain success, so the explanation is given once.
        for (int backup = 1; backup <= 2; ++backup) {
            m_presenter.clear();
            QVERIFY(MaintenanceCommands::Salvare());
            // Each round shows two boxes, the database's and the list files', and the second is
            // information, never a failure.
            QCOMPARE(m_presenter.shown.size(), 2);
            QCOMPARE(m_presenter.shown.last().buttons, int(vbInformation));
            QVERIFY(m_presenter.shown.last().extended);
            QCOMPARE(m_presenter.lastPrompt(),
                     backup == 1 ? QStringLiteral("Salvare cu succes a fisierelor proiect pentru listari in %1:\r\ndosarul "
                                                  "programului %2 nu poate fi scris de utilizatorul cu care ati intrat in "
                                                  "calculator,\r\nasa ca ele se pastreaza langa salvarile bazelor de date.")
                                       .arg(copies, QDir::toNativeSeparators(blocked))
                                 : QStringLiteral("Salvare cu succes a fisierelor proiect pentru listari !"));
        }
        // Both rounds wrote into the same folder, which still holds a single list file.
        QCOMPARE(QDir(backups() + QStringLiteral("/lst")).entryList(QDir::Files), QStringList{QStringLiteral("Tarif.lst")});
    }

    void backupFailures()
    {
        // A database name absent from the folder makes the backup fail at once. It shows one
        // non-extended box titled as the backup, whose prompt starts with an error number.
        gNumeBD = QStringLiteral("Zelmar02.mdb");
        QVERIFY(!MaintenanceCommands::Salvare());
        QCOMPARE(m_presenter.shown.size(), 1);
        QCOMPARE(m_presenter.shown.first().title, QStringLiteral("Salvare"));
        QVERIFY(!m_presenter.shown.first().extended);
        QVERIFY(m_presenter.lastPrompt().startsWith(QLatin1String("14 - ")));

        // The templates fail after the database's backup succeeded, and say so; another
        // workstation took the minute's name first.
        gNumeBD = QStringLiteral("Zelmar01.mdb");
        // A first backup takes the minute's plain name, so the command's backup below has to take
        // the numbered one.
        basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        m_presenter.clear();
        const QString program = basUtilities::programFolder();
        // A program folder without list files makes the second part fail after the database has
        // already been saved.
        basUtilities::setProgramFolder(QDir(TestSupport::tempDir()).filePath(QStringLiteral("empty")));
        // Salvare still returns true, because the database backup was written.
        QVERIFY(MaintenanceCommands::Salvare());
        basUtilities::setProgramFolder(program);
        QCOMPARE(m_presenter.shown.size(), 2);
        // The second backup of the minute is named as it was written.
        QCOMPARE(m_presenter.shown.first().prompt,
                 QStringLiteral("Salvare cu succes a bazei de date Zelmar01.mdb in SOCIETATE_Zelmar01_05.07.2007_14.30_2.mdb"));
        QCOMPARE(m_presenter.shown.last().title, QStringLiteral("Salvare"));
        // The failure box comes last, titled as the backup, with a different error number from the
        // missing database's.
        QVERIFY(m_presenter.lastPrompt().startsWith(QLatin1String("53 - ")));
        QVERIFY(!QApplication::overrideCursor());
    }

    void compaction()
    {
        // Deleting rows frees pages, so a real compaction must shrink the file for the size check
        // below to pass.
        Connection::open(m_db).execute(QStringLiteral("DELETE FROM CV_Comanda_Import"));
        Connection::closeAll();
        // Measured with every connection closed, so the size is the settled size of the file on
        // disk.
        const qint64 before = QFileInfo(m_db).size();
        MaintenanceCommands::Compactare();
        QCOMPARE(m_presenter.lastPrompt(), QStringLiteral("Compactarea bazei de date Zelmar01.mdb s-a realizat cu succes !"));
        QVERIFY(QFileInfo(m_db).size() < before);

        // A window that keeps the database open: compact first, before anything else; the
        // message names the windows to close, the main window's children as they were opened,
        // then the report window standing beside it, each as its caption reads.
        UpdatableRecordset window = Connection::open(m_db).queryUpdatable(QStringLiteral("SELECT * FROM KO_VAL"));
        // A main window with two MDI children and a separate top-level window stand for program
        // windows still open while the recordset holds the database.
        QMainWindow main;
        auto *area = new QMdiArea(&main);
        main.setCentralWidget(area);
        // The second title ends in a space, and the expected message lists it trimmed. Children
        // are named in the order they were added, then the window beside the main one.
        for (const char *title : {"Valute", "Factura Client "}) {
            auto *child = new QWidget;
            child->setWindowTitle(QLatin1String(title));
            area->addSubWindow(child)->show();
        }
        QWidget sales;
        sales.setWindowTitle(QStringLiteral("Vanzari"));
        main.show();
        sales.show();
        // With the database held, compaction is refused and told in an information box that names
        // each open window.
        MaintenanceCommands::Compactare();
        QCOMPARE(m_presenter.lastPrompt(), QStringLiteral("Operatia de compactare trebuie sa fie prima operatie solicitata programului. "
                                                          "Inchideti mai intai ferestrele: Valute, Factura Client, Vanzari."));
        QCOMPARE(m_presenter.shown.last().buttons, int(vbInformation));
        QVERIFY(!QApplication::overrideCursor());
    }

    void redenomination()
    {
        // Sum of one amount column, compared before and after to see whether the conversion
        // touched the data.
        const QString sum = QStringLiteral("SELECT sum(Valoare) FROM CV_Comanda_Import");
        const QString before = value(sum);
        // The confirmation is answered No. Nothing is converted, and no backup is started, so the
        // backups folder is never created.
        m_presenter.answers = {vbNo};
        MaintenanceCommands::Denominare();
        QCOMPARE(m_presenter.shown.size(), 1);
        QCOMPARE(m_presenter.shown.first().title, QStringLiteral("Confirmati, va rog denominarea"));
        QCOMPARE(m_presenter.shown.first().buttons, int(vbYesNo | vbQuestion));
        QCOMPARE(value(sum), before);
        // Refusing at the question happens before any backup, so the backups folder is still
        // absent.
        QVERIFY(!QDir(backups()).exists());

        m_presenter.clear();
        // With Yes, four boxes appear in order: the warning, a full backup with its two success
        // boxes, and the final confirmation.
        m_presenter.answers = {vbYes};
        MaintenanceCommands::Denominare();
        QCOMPARE(prompts(), (QStringList{
                                QStringLiteral(" Documentele cu data inregistrarii pana la 30.06.2005 vor fi convertite ireversibil in LEI NOI."),
                                QStringLiteral("Salvare cu succes a bazei de date Zelmar01.mdb in SOCIETATE_Zelmar01_05.07.2007_14.30.mdb"),
                                QStringLiteral("Salvare cu succes a fisierelor proiect pentru listari !"),
                                QStringLiteral("Baza de date a fost convertita in LEI NOI")}));
        // Amounts are divided by 10000; a sum of 50000 becomes 5.
        QCOMPARE(value(sum).toDouble(), before.toDouble() / 10000);
        // The backup holds the amounts from before.
        const QString backup = MaintenanceFixture::signature(backups() + QStringLiteral("/SOCIETATE_Zelmar01_05.07.2007_14.30.mdb"));
        // The part of the signature's first field after its '/' holds the backup's sum, which must
        // equal the sum taken before conversion.
        QCOMPARE(backup.section(QLatin1Char(';'), 0, 0).section(QLatin1Char('/'), 1).toDouble(), before.toDouble());

        m_presenter.clear();
        // A third run finds the conversion already done and stops after one box, with no question
        // and no backup.
        MaintenanceCommands::Denominare();
        QCOMPARE(prompts(), QStringList{QStringLiteral(" Convertirea bazei de date a fost deja facuta.")});
        QVERIFY(!QApplication::overrideCursor());
    }

    // Without its backup, or without a sure answer whether it ran, nothing is converted.
    void redenominationStops()
    {
        const QString sum = QStringLiteral("SELECT sum(Valoare) FROM CV_Comanda_Import");
        const QString before = value(sum);
        // A file under the backups folder's name makes the backup fail after Yes, so the
        // conversion must not start.
        QFile blocker(backups());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_presenter.answers = {vbYes};
        MaintenanceCommands::Denominare();
        // Two boxes: the question, then the failure titled as the backup.
        QCOMPARE(m_presenter.shown.size(), 2);
        QCOMPARE(m_presenter.shown.last().title, QStringLiteral("Salvare"));
        QCOMPARE(value(sum), before);
        // The currency table gains no ROL row either.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM KO_VAL WHERE COD = 'ROL'")), QStringLiteral("0"));

        m_presenter.clear();
        // With the currency table renamed, checking whether the conversion already ran fails; the
        // command reports the error and converts nothing.
        Connection::open(m_db).execute(QStringLiteral("ALTER TABLE KO_VAL RENAME TO KO_VAL_VECHI"));
        Connection::closeAll();
        MaintenanceCommands::Denominare();
        QCOMPARE(m_presenter.shown.size(), 1);
        // The only box is the error, naming the procedure where it was raised.
        QVERIFY(m_presenter.lastPrompt().endsWith(QLatin1String(" in procedura ROL din Module Module1 Linia: 10")));
        QCOMPARE(value(sum), before);
    }

    void restoreWindow()
    {
        // A backup of the filled company is taken first. The live company is then changed to
        // another currency and emptied, so the restore's effect shows.
        QVERIFY(MaintenanceCommands::Salvare());
        Connection::open(m_db).execute(QStringLiteral("UPDATE KO_PAR SET Deviza = 'USD'"));
        Connection::open(m_db).execute(QStringLiteral("DELETE FROM CV_Comanda_Import"));
        Connection::closeAll();
        const QString saved = backups() + QStringLiteral("/SOCIETATE_Zelmar01_05.07.2007_14.30.mdb");
        // The session's currency is set to the changed value so the test can see the restore
        // replace it.
        gDeviza = QStringLiteral("USD");
        m_presenter.clear();
        // A later minute gives the backup of what the restore replaces a name distinct from the
        // chosen backup's.
        Clock::setFixed(QDateTime(QDate(2007, 7, 5), QTime(16, 0)));

        // An owner window gives the restore window a parent as in the program.
        QWidget owner;
        owner.resize(900, 700);
        owner.show();
        frmRestaurare w(&owner);
        QString offeredTitle, offeredFolder, offeredFilter;
        // Records what the window offers the dialog and returns the earlier backup as the user's
        // choice.
        frmRestaurare::setFileDialog([&](QWidget *, const QString &title, const QString &folder, const QString &filter) {
            offeredTitle = title;
            offeredFolder = folder;
            offeredFilter = filter;
            return saved;
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Restaurare baza de date ..."));
        auto *director = TestSupport::child<QLineEdit>(&w, QStringLiteral("txtDirector"));
        auto *fisier = TestSupport::child<QLineEdit>(&w, QStringLiteral("txtSourceSpec1"));
        // Both fields are read-only, so they are filled only through the choose button.
        QVERIFY(director->isReadOnly() && fisier->isReadOnly());
        // Before anything is chosen, the folder field already shows the backups folder.
        QCOMPARE(director->text(), QDir::toNativeSeparators(backups()));

        QTest::mouseClick(TestSupport::child<QPushButton>(&w, QStringLiteral("cmdGetSourceSpec1")), Qt::LeftButton);
        QCOMPARE(offeredTitle, QStringLiteral("Restaurare baza de date"));
        QCOMPARE(offeredFolder, backups());
        // The filter is the one fileFilter builds for the company's database name, tested on its
        // own in restoreFilter.
        QCOMPARE(offeredFilter, frmRestaurare::fileFilter(QStringLiteral("Zelmar01.mdb")));
        // The file field shows the file name alone, while the folder field keeps the folder.
        QCOMPARE(fisier->text(), QStringLiteral("SOCIETATE_Zelmar01_05.07.2007_14.30.mdb"));
        QCOMPARE(director->text(), QDir::toNativeSeparators(backups()));

        QTest::mouseClick(TestSupport::child<QPushButton>(&w, QStringLiteral("cmdOK")), Qt::LeftButton);
        // The message names the backup of what the restore replaced.
        QCOMPARE(m_presenter.lastPrompt(), QStringLiteral("Restaurare cu succes a bazei de date Zelmar01.mdb\r\n"
                                                          "Datele de dinainte au fost salvate in SOCIETATE_Zelmar01_05.07.2007_16.00.mdb"));
        // The success box is shown with a button value of 0, unlike the backup's information
        // boxes.
        QCOMPARE(m_presenter.shown.last().buttons, 0);
        // Success closes the window with Accepted.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
        // The 40 rows deleted from the live company come back from the backup.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")), QStringLiteral("40"));
        // The session goes on with the restored database's parameters.
        QCOMPARE(gDeviza, value(QStringLiteral("SELECT IFNULL(Deviza, '') FROM KO_PAR")));
        // Confirms the reload actually changed the currency away from the value set before the
        // restore.
        QVERIFY(gDeviza != QLatin1String("USD"));
        // What the restore replaced is kept.
        QCOMPARE(MaintenanceFixture::signature(backups() + QStringLiteral("/SOCIETATE_Zelmar01_05.07.2007_16.00.mdb")).section(QLatin1Char('/'), 0, 0),
                 QStringLiteral("0"));
        QVERIFY(!QApplication::overrideCursor());
    }

    // A whole backup of any older structure the upgrade takes, unstamped too, reaches the company
    // already in the program's structure: at no moment of the restore (each box it shows) does the
    // company's file lack a table of the program, and nobody is asked to upgrade it.
    void restoreOfAnOlderStructureArrivesUpgraded_data()
    {
        // Each row pairs a script that turns a fresh backup into an older structure with the stamp
        // that backup should still carry afterwards; a null QVariant means no stamp.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QVariant>("stamp");
        // The smallest step back: one view and one table dropped and the stamp lowered to 100.
        QTest::newRow("stamped 100, before the recorded ledger notes")
            << QStringLiteral("DROP VIEW qryFacturiValidate; DROP TABLE CV_Factura_NDI; UPDATE KO_INFO SET VERSIUNE = 100") << QVariant(100);
        QTest::newRow("stamped 124") << QString::fromUtf8(kStamped124) << QVariant(124);
        // The rates index rebuilt without uniqueness on the same columns, for the upgrade to
        // rebuild.
        QTest::newRow("stamped 124, the rates' index before one rate a day")
            << QString::fromUtf8(kStamped124)
                   + QStringLiteral("DROP INDEX idx_KO_VAL2_COD_DATA; CREATE INDEX idx_KO_VAL2_COD_DATA ON KO_VAL2 (COD, DATA);")
            << QVariant(124);
        QTest::newRow("stamped 123") << QString::fromUtf8(kStamped123) << QVariant(123);
        // The oldest structure comes from both scripts in order: first the 123 changes, then the
        // drops and the null stamp.
        QTest::newRow("unstamped, the oldest structure") << QString::fromUtf8(kStamped123) + QString::fromUtf8(kUnstamped) << QVariant();
    }

    void restoreOfAnOlderStructureArrivesUpgraded()
    {
        QFETCH(QString, script);
        QFETCH(QVariant, stamp);
        // The template beside the company is what the upgrade brings the restored file to.
        QFile::copy(m_template, gCaleBazaDate + QStringLiteral("Zelmar.mdb"));
        // Backup made by the same routine the command uses, at the fixed 14.30 minute.
        const QString saved = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        {
            const Connection c = Connection::open(saved);
            // The script changes the backup only, never the live company.
            c.executeScript(script);
        }
        // Emptying the live table lets the count of 40 below prove the backup's rows arrived.
        Connection::open(m_db).execute(QStringLiteral("DELETE FROM CV_Comanda_Import"));
        Connection::closeAll();
        Clock::setFixed(QDateTime(QDate(2007, 7, 5), QTime(16, 0)));
        QStringList lacking;
        // At every box, a separate read-only handle checks that the live file still has
        // CV_Factura_NDI; any prompt shown while it is missing is collected.
        m_presenter.onShow = [&](const MessageRequest &r) {
            if (!liveHas(m_db, "CV_Factura_NDI"))
                lacking << r.prompt;
        };

        frmRestaurare w;
        restoreThroughTheWindow(w, saved);
        // Exactly one box, the success; no question about upgrading appeared.
        QCOMPARE(prompts(), QStringList{QStringLiteral("Restaurare cu succes a bazei de date Zelmar01.mdb\r\n"
                                                       "Datele de dinainte au fost salvate in SOCIETATE_Zelmar01_05.07.2007_16.00.mdb")});
        QCOMPARE(lacking, QStringList());
        QVERIFY(liveHas(m_db, "qryFacturiValidate"));
        // The live company carries the program's own revision after the restore.
        QCOMPARE(value(QStringLiteral("SELECT VERSIUNE FROM KO_INFO")).toInt(), int(basUtilities::RevizieProgram()));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")), QStringLiteral("40"));
        // The view exists and runs, and with no validated invoices it counts zero.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM qryFacturiValidate")), QStringLiteral("0"));
        // The chosen backup itself stays as it was.
        const Value left = Connection::open(saved).scalar(QStringLiteral("SELECT VERSIUNE FROM KO_INFO"));
        // The chosen backup keeps its older stamp, or none, so the upgrade worked on a copy.
        QCOMPARE(left.isNull() ? QVariant() : QVariant(left.toInt()), stamp);
        Connection::closeAll();
    }

    // A backup of an older structure that lost tables every structure had is refused at the
    // window's check, before the upgrade would make them empty: the company stays as it was, with
    // no backup of it for a restore that did not happen.
    void restoreOfAPartOfAnOlderCompanyIsRefused_data()
    {
        // script degrades the chosen copy; companyTablesOnly then strips every table and view
        // except three.
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("companyTablesOnly");   // then every other table and view goes too
        // For each older structure, a row that keeps only KO_INFO, KO_PAR and UTILIZATORI.
        for (const auto &[name, stamp] : {std::pair{"stamped 124", kStamped124}, std::pair{"stamped 123", kStamped123},
                                         std::pair{"unstamped", kUnstamped}})
            QTest::newRow(qPrintable(QStringLiteral("%1, the company tables only").arg(QLatin1String(name))))
                << QString::fromUtf8(stamp) << true;
        // Two tables every structure had are dropped while the rest stays.
        QTest::newRow("stamped 124, lost the currencies and the invoice lines")
            << QString::fromUtf8(kStamped124) + QStringLiteral("DROP TABLE KO_VAL; DROP TABLE CV_Factura_Import_Detalii;") << false;
        // Every table there, but one that lost a column or was rebuilt with other columns, or a
        // second company row: the upgrade would add the column empty, or keep both rows.
        QTest::newRow("stamped 124, its invoice lines without their total")
            << QString::fromUtf8(kStamped124) + QStringLiteral("ALTER TABLE CV_Factura_Import_Detalii DROP COLUMN Total;") << false;
        // The rates table keeps its name but gets unrelated columns.
        QTest::newRow("stamped 123, the rates rebuilt with other columns")
            << QString::fromUtf8(kStamped123) + QStringLiteral("DROP TABLE KO_VAL2; CREATE TABLE KO_VAL2 (A INTEGER, B BLOB);") << false;
        // The trigger on KO_INFO is dropped first so the insert of a second row goes through.
        QTest::newRow("unstamped, two company rows")
            << QString::fromUtf8(kStamped123) + QString::fromUtf8(kUnstamped)
                   + QStringLiteral("DROP TRIGGER trg_KO_INFO_un_rand; INSERT INTO KO_INFO (DENUMIRE) VALUES ('A DOUA');")
            << false;
    }

    void restoreOfAPartOfAnOlderCompanyIsRefused()
    {
        QFETCH(QString, script);
        QFETCH(bool, companyTablesOnly);
        // Copies the company among the backups under another name, with the template beside the
        // company.
        const QString chosen = copyToChoose(QStringLiteral("parte_Zelmar01.mdb"));
        {
            const Connection c = Connection::open(chosen);
            c.executeScript(script);
            if (companyTablesOnly) {
                // Lists every other table and view. ORDER BY type = 'table' sorts views (0) before
                // tables (1), so views are dropped before the tables they read.
                Recordset others = c.query(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view') AND "
                                                          "name NOT LIKE 'sqlite_%' AND name NOT IN ('KO_INFO', 'KO_PAR', 'UTILIZATORI') "
                                                          "ORDER BY type = 'table'"));
                QStringList drop;
                for (; !others.eof(); others.moveNext())
                    drop << QStringLiteral("DROP %1 \"%2\";").arg(others.value(0).toString(), others.value(1).toString());
                c.executeScript(drop.join(QLatin1Char(' ')));
            }
        }
        Connection::closeAll();
        // The live file's bytes before the restore, compared afterwards to show that not one byte
        // changed.
        const QByteArray live = [&] { QFile f(m_db); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        frmRestaurare w;
        restoreThroughTheWindow(w, chosen);
        // One box only, saying the file is not a database of the program.
        QCOMPARE(prompts(), QStringList{QStringLiteral("Fisierul: ") + QDir::toNativeSeparators(chosen)
                                        + QStringLiteral(" nu este o baza de date a programului!")});
        QCOMPARE(m_presenter.shown.last().buttons, int(vbExclamation));
        // The window stays open on refusal, so another file can be chosen.
        QVERIFY(w.isVisible());
        QCOMPARE([&] { QFile f(m_db); f.open(QIODevice::ReadOnly); return f.readAll(); }(), live);
        // No backup of the live company was made, because the refusal comes before that step.
        QCOMPARE(QDir(backups()).entryList({QStringLiteral("SOCIETATE*")}, QDir::Files), QStringList());
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")), QStringLiteral("40"));
    }

    // A backup of an older structure holding a value its upgrade cannot convert (a field an older
    // program declared otherwise, of the same kind), a required field left empty, or rows that
    // break an index the upgrade adds: the restore is refused in one box naming the value, the
    // company stays as it was, no backup of it is made, and nothing says it succeeded.
    void restoreOfAValueTheUpgradeCannotConvertIsRefused_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("then");   // run once the changed structure is read afresh
        QTest::addColumn<QString>("reason");
        // Builds a script that rewrites a table's stored declaration in sqlite_master, replacing
        // from with to, so the copy reads as if an older program declared that column that way.
        const auto declared = [](const char *table, const char *from, const char *to) {
            return QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, '%2', '%3') WHERE name = '%1'; "
                                  "PRAGMA writable_schema = OFF;")
                .arg(QLatin1String(table), QLatin1String(from), QLatin1String(to));
        };
        // NUMERIC(9,4) lets the word be stored, but the upgrade's SINGLE cannot take it.
        QTest::newRow("a word in a commission rate")
            << declared("KO_PAR", "ProcentComision1 SINGLE", "ProcentComision1 NUMERIC(9,4)")
            << "UPDATE KO_PAR SET ProcentComision1 = 'patru'"
            << "Valoarea \"patru\" din campul ProcentComision1 al tabelei KO_PAR nu poate fi convertita la tipul SINGLE (KO_PAR)";
        // 70000 is beyond SMALLINT's largest value, 32767.
        QTest::newRow("a user type too large for its field")
            << declared("UTILIZATORI", "TIP SMALLINT", "TIP INTEGER") << "UPDATE UTILIZATORI SET TIP = 70000"
            << "Valoarea \"70000\" din campul TIP al tabelei UTILIZATORI nu poate fi convertita la tipul SMALLINT (UTILIZATORI)";
        // Declared NUMERIC, the column stores any text; the upgrade back to DATE cannot read it as
        // a date.
        QTest::newRow("a country's date that is no date")
            << declared("TM_TARI", "DATA DATE", "DATA NUMERIC") << "INSERT INTO TM_TARI (DEN_TARA, DATA) VALUES ('GERMANIA', 'ieri')"
            << "Valoarea \"ieri\" din campul DATA al tabelei TM_TARI nu poate fi convertita la tipul DATE (TM_TARI)";
        // The column loses NOT NULL so that a user with no type can be inserted.
        QTest::newRow("an empty user type, which becomes required")
            << declared("UTILIZATORI", "TIP SMALLINT NOT NULL", "TIP SMALLINT") << "INSERT INTO UTILIZATORI (NUME, TIP) VALUES ('ion', NULL)"
            << "Valoare lipsa (Null) in campul TIP al tabelei UTILIZATORI, care devine obligatoriu (UTILIZATORI)";
        // With the unique index dropped, 'ARAD' and 'arad' both go in, and the upgrade counts them
        // as one repeated value.
        QTest::newRow("two offices of one name, which becomes unique")
            << "DROP INDEX idx_TM_STATIUNI_den_loc;" << "INSERT INTO TM_STATIUNI (den_loc) VALUES ('ARAD'), ('arad')"
            << "Valoare repetata in TM_STATIUNI.den_loc: exista deja un rand cu aceeasi valoare (TM_STATIUNI)";
        // Two rates for one currency on one day, allowed by the plain index.
        QTest::newRow("two rates of a day, which becomes one")
            << "DROP INDEX idx_KO_VAL2_COD_DATA; CREATE INDEX idx_KO_VAL2_COD_DATA ON KO_VAL2 (COD, DATA);"
            << "INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES ('EUR', '2024-01-02', 4.97), ('EUR', '2024-01-02', 4.98)"
            << "Valoare repetata in KO_VAL2.COD, KO_VAL2.DATA: exista deja un rand cu aceeasi valoare (KO_VAL2)";
    }

    void restoreOfAValueTheUpgradeCannotConvertIsRefused()
    {
        QFETCH(QString, script);
        QFETCH(QString, then);
        QFETCH(QString, reason);
        const QString chosen = copyToChoose(QStringLiteral("valoare_Zelmar01.mdb"));
        // The 124 script and the row's change run together; closeAll then drops the connection
        // that edited sqlite_master.
        Connection::open(chosen).executeScript(QString::fromUtf8(kStamped124) + script);
        Connection::closeAll();
        Connection::open(chosen).executeScript(then);
        // The live table is emptied, so a count of 0 afterwards shows the restore replaced
        // nothing.
        Connection::open(m_db).execute(QStringLiteral("DELETE FROM CV_Comanda_Import"));
        Connection::closeAll();
        const QByteArray live = [&] { QFile f(m_db); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        // The chosen backup's bytes too, because a failed upgrade must leave the user's file
        // untouched.
        const QByteArray backup = [&] { QFile f(chosen); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        frmRestaurare w;
        restoreThroughTheWindow(w, chosen);
        // The refusal names the file, then gives the reason built for the value after a line
        // break.
        QCOMPARE(prompts(), QStringList{QStringLiteral("Fisierul: ") + QDir::toNativeSeparators(chosen)
                                        + QStringLiteral(" nu poate fi adus la structura programului si nu poate fi restaurat!\r\n") + reason});
        QCOMPARE(m_presenter.shown.last().buttons, int(vbExclamation));
        QVERIFY(w.isVisible());
        QCOMPARE([&] { QFile f(m_db); f.open(QIODevice::ReadOnly); return f.readAll(); }(), live);
        QCOMPARE([&] { QFile f(chosen); f.open(QIODevice::ReadOnly); return f.readAll(); }(), backup);
        QCOMPARE(QDir(backups()).entryList({QStringLiteral("SOCIETATE*")}, QDir::Files), QStringList());
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")), QStringLiteral("0"));
        QVERIFY(!QApplication::overrideCursor());
    }

    // Backups another program changed, at the program's version and stamped 125, through the
    // window with the structure upgrade: what is restored is the template's structure with the
    // backup's rows, so its triggers, indexes and views never reach the company; a value its
    // column does not take and a version no program stamped are refused, the company as it was.
    void restoreBringsBackDataNeverAStructure_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("refusal");   // what the one box names; empty: restored
        // Each case runs twice: once at the program's version as copied, and once stamped 125.
        for (const char *stamp : {"", "UPDATE KO_INFO SET VERSIUNE = 125;"}) {
            const QString at = *stamp ? QStringLiteral(", stamped 125") : QString();
            // Appends the stamp suffix to each row name so the two runs of a case are told apart.
            const auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(QString::fromLatin1(name) + at)); };
            // Triggers that would empty the ledger on any update of the parameters or the company
            // row. The later updates would set them off if they arrived.
            row("a trigger deleting the ledger lines")
                << QString::fromLatin1(stamp) + QStringLiteral("CREATE TRIGGER trg_sterge AFTER UPDATE ON KO_PAR BEGIN DELETE FROM KO_LINII; END; "
                                                              "CREATE TRIGGER trg_sterge_info AFTER UPDATE ON KO_INFO BEGIN DELETE FROM KO_LINII; END;")
                << QStringList();
            // A unique index and an empty view that, if they arrived, would block an extra invoice
            // line and hide the validated invoices.
            row("an extra unique index and the validated invoices' view redefined empty")
                << QString::fromLatin1(stamp) + QStringLiteral("CREATE UNIQUE INDEX idx_o_linie ON CV_Factura_Import_Detalii (ID_FacturaImport); "
                                                              "DROP VIEW qryFacturiValidate; CREATE VIEW qryFacturiValidate AS "
                                                              "SELECT ID_FacturaImport FROM CV_Factura_Import WHERE 0;")
                << QStringList();
            // Text in a numeric debit; the refusal must name the table, the column and the value.
            row("text in a ledger line's debit")
                << QString::fromLatin1(stamp) + QStringLiteral("UPDATE KO_LINII SET DEBIT = 'o suta' WHERE NDI = 2;")
                << QStringList{QStringLiteral("KO_LINII"), QStringLiteral("DEBIT"), QStringLiteral("o suta")};
            // RESET makes the edited declaration take effect at once, so the following UPDATE can
            // store the NULL.
            row("a required column left empty")
                << QString::fromLatin1(stamp) + QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
                                                              "replace(sql, 'ID_FacturaImport INTEGER NOT NULL', 'ID_FacturaImport INTEGER') "
                                                              "WHERE name = 'CV_Factura_Import_Detalii'; PRAGMA writable_schema = RESET; "
                                                              "UPDATE CV_Factura_Import_Detalii SET ID_FacturaImport = NULL WHERE ID_FacturaImport = 2;")
                << QStringList{QStringLiteral("CV_Factura_Import_Detalii"), QStringLiteral("ID_FacturaImport")};
        }
        // A fractional version is refused, and the refusal names that number.
        QTest::newRow("stamped 125.5") << QStringLiteral("UPDATE KO_INFO SET VERSIUNE = 125.5;")
                                       << QStringList{QStringLiteral("are versiunea de structura 125.5, pe care programul nu o cunoaste")};
    }

    void restoreBringsBackDataNeverAStructure()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, refusal);
        // Invoices are posted in the live company before the copy, so the backup carries 3
        // validated invoices, 3 ledger lines and 3 invoice lines for the checks after.
        MaintenanceFixture::postedInvoices(m_db, 1);
        const QString chosen = copyToChoose(QStringLiteral("strain_Zelmar01.mdb"));
        Connection::open(chosen).executeScript(script);
        Connection::closeAll();
        Connection::open(m_db).execute(QStringLiteral("DELETE FROM CV_Comanda_Import"));
        Connection::closeAll();
        const QByteArray live = [&] { QFile f(m_db); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        frmRestaurare w;
        restoreThroughTheWindow(w, chosen);
        // Every case, restored or refused, shows exactly one box.
        QCOMPARE(m_presenter.shown.size(), 1);
        const QString shown = m_presenter.shown.last().prompt;
        // A refusal names the file and each listed part, and leaves the live file byte for byte as
        // it was.
        if (!refusal.isEmpty()) {
            QVERIFY2(shown.startsWith(QStringLiteral("Fisierul: ") + QDir::toNativeSeparators(chosen)), qPrintable(shown));
            for (const QString &named : std::as_const(refusal))
                QVERIFY2(shown.contains(named), qPrintable(shown));
            QCOMPARE(m_presenter.shown.last().buttons, int(vbExclamation));
            QVERIFY(w.isVisible());
            QCOMPARE([&] { QFile f(m_db); f.open(QIODevice::ReadOnly); return f.readAll(); }(), live);
            return;
        }
        QVERIFY2(shown.startsWith(QStringLiteral("Restaurare cu succes")), qPrintable(shown));
        // The live company read back: the template's structure, the backup's rows, and a save of
        // the parameters that keeps the ledger.
        QCOMPARE(MaintenanceFixture::structure(m_db), MaintenanceFixture::structure(m_template));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")), QStringLiteral("40"));
        // Three validated invoices, where the redefined view would give none.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM qryFacturiValidate")), QStringLiteral("3"));
        // A parameters update that the backup's triggers would react to; the ledger still holds 3
        // lines after it.
        Connection::openConnectionString(gConnectionString).execute(QStringLiteral("UPDATE KO_PAR SET DataIN = '2007-01-01'"));
        // An insert that goes through under the template's indexes, taking the invoice lines from
        // 3 to 4.
        Connection::openConnectionString(gConnectionString).execute(
            QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, Denumire, Total) VALUES (1, 'Alt serviciu', 5)"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM KO_LINII")), QStringLiteral("3"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii")), QStringLiteral("4"));
        QCOMPARE(value(QStringLiteral("SELECT VERSIUNE FROM KO_INFO")).toInt(), int(basUtilities::RevizieProgram()));
    }

    // A backup whose KO_INFO names another company: asked first, naming both, before anything is
    // locked or copied; "Nu" leaves everything as it was, "Da" restores it.
    void restoreOfAnotherCompanyAsksFirst_data()
    {
        // The answer the presenter gives to the other-company question.
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(vbNo);
        QTest::newRow("yes") << int(vbYes);
    }

    void restoreOfAnotherCompanyAsksFirst()
    {
        QFETCH(int, answer);
        // A backup of the company, then relabelled in its KO_INFO as another company.
        const QString saved = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
        Connection::open(saved).execute(QStringLiteral("UPDATE KO_INFO SET DENUMIRE = 'ALTA FIRMA SRL'"));
        Connection::open(m_db).execute(QStringLiteral("DELETE FROM CV_Comanda_Import"));
        Connection::closeAll();
        Clock::setFixed(QDateTime(QDate(2007, 7, 5), QTime(16, 0)));
        m_presenter.answers = {answer};
        // Starts true, so a question that never appears still fails the check below.
        bool lockedAtTheQuestion = true;
        // Only at a Yes/No box: a second handle tries to take an exclusive lock and rolls it back
        // at once.
        m_presenter.onShow = [&](const MessageRequest &r) {
            if (!(r.buttons & vbYesNo))
                return;
            sqlite3 *other = nullptr;
            sqlite3_open_v2(QFile::encodeName(m_db).constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
            // A result other than SQLITE_OK means the restore had already locked the file before
            // asking.
            lockedAtTheQuestion = sqlite3_exec(other, "BEGIN EXCLUSIVE; ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK;
            sqlite3_close_v2(other);
        };

        frmRestaurare w;
        restoreThroughTheWindow(w, saved);
        QVERIFY(!m_presenter.shown.isEmpty());
        const MessageRequest question = m_presenter.shown.first();
        QCOMPARE(question.prompt, QStringLiteral("Fisierul: ") + QDir::toNativeSeparators(saved)
                                      + QStringLiteral(" este o salvare a societatii \"ALTA FIRMA SRL\", iar baza de date curenta este a "
                                                       "societatii \"SOCIETATE\".\r\nDoriti sa inlocuiti datele societatii \"SOCIETATE\" "
                                                       "cu cele ale societatii \"ALTA FIRMA SRL\" ?"));
        // The default is the second button, No, so pressing Enter keeps the current company.
        QCOMPARE(question.buttons, int(vbYesNo | vbQuestion | vbDefaultButton2));
        QVERIFY(!lockedAtTheQuestion);
        // No: one box, the window stays, the emptied table stays empty, and nothing carries the
        // 16.00 minute.
        if (answer == vbNo) {
            QCOMPARE(m_presenter.shown.size(), 1);
            QVERIFY(w.isVisible());
            QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")), QStringLiteral("0"));
            QCOMPARE(QDir(backups()).entryList({QStringLiteral("*16.00*")}, QDir::Files), QStringList());
        } else {
            // Yes: the restore goes through, and the company name now comes from the backup.
            QVERIFY(m_presenter.lastPrompt().startsWith(QLatin1String("Restaurare cu succes a bazei de date Zelmar01.mdb")));
            QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")), QStringLiteral("40"));
            QCOMPARE(value(QStringLiteral("SELECT DENUMIRE FROM KO_INFO")), QStringLiteral("ALTA FIRMA SRL"));
        }
    }

    // The open-file dialog itself lists the backups newest first by the moment in their names, a
    // later backup of one minute ("_2", "_10") before the earlier; other names after them.
    void restoreDialogListsTheNewestBackupFirst()
    {
        // Expected order: newest moment first. Within one minute _10 comes before _2, then the
        // plain name, so the suffix is compared as a number, not as text; names without a moment
        // come last.
        const QStringList newestFirst{QStringLiteral("SOCIETATE_Zelmar01_06.07.2007_09.05.mdb"),
                                      QStringLiteral("ALTA_Zelmar01_05.07.2007_15.00.mdb"),
                                      QStringLiteral("SOCIETATE_Zelmar01_05.07.2007_14.30_10.mdb"),
                                      QStringLiteral("SOCIETATE_Zelmar01_05.07.2007_14.30_2.mdb"),
                                      QStringLiteral("SOCIETATE_Zelmar01_05.07.2007_14.30.mdb"),
                                      QStringLiteral("SOCIETATE_Zelmar01_31.12.2006_23.59.mdb"),
                                      QStringLiteral("copie_Zelmar01.mdb")};
        QDir().mkpath(backups());
        for (const QString &name : newestFirst)
            QVERIFY(QFile::copy(m_db, backups() + QLatin1Char('/') + name));
        frmRestaurare w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList listed;
        // The dialog runs its own loop: it is looked at, and its choice made, from there.
        QTimer poll;
        // Polls every 20 ms, because the click on the choose button blocks inside the dialog's own
        // loop until the dialog closes.
        poll.setInterval(20);
        // The window is the slot's context object, so the connection ends with it.
        connect(&poll, &QTimer::timeout, &w, [&] {
            QFileDialog *dialog = nullptr;
            // The dialog is found among the visible top-level widgets by its object name cdlg.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->objectName() == QLatin1String("cdlg"))
                    dialog = qobject_cast<QFileDialog *>(top);
            if (!dialog)
                return;
            poll.stop();
            const auto rows = [&] {
                QStringList names;
                QAbstractItemView *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
                // The dialog shows either a tree view or a list view; whichever is visible holds
                // the listed names.
                if (!view || !view->isVisible())
                    view = dialog->findChild<QListView *>(QStringLiteral("listView"));
                for (int r = 0; view && r < view->model()->rowCount(view->rootIndex()); ++r)
                    names << view->model()->index(r, 0, view->rootIndex()).data().toString();
                return names;
            };
            // Waits up to ten seconds for every copied file to be listed. If that never happens,
            // listed stays empty and the comparison below fails.
            if (QTest::qWaitFor([&] { return rows().size() == newestFirst.size(); }, 10000))
                listed = rows();
            // The clerk types the name and presses Enter.
            auto *name = TestSupport::child<QLineEdit>(dialog, QStringLiteral("fileNameEdit"));
            name->setFocus();
            // Types the name at index 3; Enter accepts it and closes the dialog, so the click
            // below returns.
            QTest::keyClicks(name, newestFirst.at(3));
            QTest::keyClick(name, Qt::Key_Return);
        });
        poll.start();
        QTest::mouseClick(TestSupport::child<QPushButton>(&w, QStringLiteral("cmdGetSourceSpec1")), Qt::LeftButton);
        QCOMPARE(listed, newestFirst);
        // The window's file field shows the typed choice.
        QCOMPARE(TestSupport::child<QLineEdit>(&w, QStringLiteral("txtSourceSpec1"))->text(), newestFirst.at(3));
    }

    void restoreWindowRefusals()
    {
        frmRestaurare w;
        auto *ok = TestSupport::child<QPushButton>(&w, QStringLiteral("cmdOK"));
        auto *choose = TestSupport::child<QPushButton>(&w, QStringLiteral("cmdGetSourceSpec1"));
        QString chosen, offeredFolder;
        // chosen and offeredFolder are captured by reference, so each click returns whatever
        // chosen holds at that moment.
        frmRestaurare::setFileDialog([&](QWidget *, const QString &, const QString &folder, const QString &) {
            offeredFolder = folder;
            return chosen;
        });
        w.show();

        // Ok with nothing chosen; the message names an empty path.
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(m_presenter.lastPrompt(), QStringLiteral("Fisierul:  nu exista!"));
        QCOMPARE(m_presenter.shown.last().buttons, int(vbExclamation));

        // No backups' folder yet: said, made, and the databases folder offered; cancelling says nothing.
        m_presenter.clear();
        // After init no backups folder exists, so choosing says so, creates it, and offers the
        // databases folder; the empty choice then changes nothing.
        QTest::mouseClick(choose, Qt::LeftButton);
        QCOMPARE(prompts(), QStringList{QStringLiteral("Nu exista directorul cu salvarile!")});
        QVERIFY(QFileInfo(backups()).isDir());
        // cleanPath removes the trailing separator from the databases folder path.
        QCOMPARE(offeredFolder, QDir::cleanPath(gCaleBazaDate));

        // The company's own file, which the filter also offers there, is refused.
        chosen = m_db;
        QTest::mouseClick(choose, Qt::LeftButton);
        // Bytes taken after choosing and before Ok, for the comparison at the end of this test.
        const QByteArray before = [&] { QFile f(m_db); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(m_presenter.lastPrompt().endsWith(QLatin1String(" este chiar baza de date curenta si nu poate fi restaurat peste ea!")));
        QVERIFY(w.isVisible());

        // A backup whose version is no number: refused as no database of the program, not an error.
        chosen = backups() + QStringLiteral("/text_Zelmar01.mdb");
        QFile::copy(m_db, chosen);
        {
            sqlite3 *raw = nullptr;
            // A raw handle stores the text directly in the copy's version column.
            sqlite3_open(QFile::encodeName(chosen).constData(), &raw);
            sqlite3_exec(raw, "UPDATE KO_INFO SET VERSIUNE = 'noua'", nullptr, nullptr, nullptr);
            sqlite3_close(raw);
        }
        QTest::mouseClick(choose, Qt::LeftButton);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(m_presenter.lastPrompt(), QStringLiteral("Fisierul: ") + QDir::toNativeSeparators(chosen)
                                               + QStringLiteral(" nu este o baza de date a programului!"));
        QVERIFY(w.isVisible());

        // A named pipe: refused the same way, at once, never opened.
        chosen = backups() + QStringLiteral("/teava_Zelmar01.mdb");
        // mkfifo makes a named pipe, and opening it for reading would block until a writer
        // appears, so it has to be refused without opening it.
        QCOMPARE(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
        QTest::mouseClick(choose, Qt::LeftButton);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(m_presenter.lastPrompt(), QStringLiteral("Fisierul: ") + QDir::toNativeSeparators(chosen)
                                               + QStringLiteral(" nu este o baza de date a programului!"));
        QVERIFY(w.isVisible());

        // A window of this program that holds the database: refused, nothing replaced, no backup;
        // the message names the windows to close, not the restore's own.
        chosen = backups() + QStringLiteral("/copie_Zelmar01.mdb");
        // A valid copy, so the only reason left to refuse it is the held database.
        QFile::copy(m_db, chosen);
        QTest::mouseClick(choose, Qt::LeftButton);
        {
            // The updatable recordset holds the live database while Ok is clicked; the block ends
            // both it and the titled window after the click.
            UpdatableRecordset window = Connection::open(m_db).queryUpdatable(QStringLiteral("SELECT * FROM KO_VAL"));
            QWidget valute;
            // The title ends in a space and the message lists it trimmed, without the restore
            // window's own title.
            valute.setWindowTitle(QStringLiteral("Valute "));
            valute.show();
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        QCOMPARE(m_presenter.lastPrompt(), QStringLiteral("Baza de date este folosita acum de alta fereastra sau de alt utilizator. "
                                                          "Inchideti celelalte ferestre si incercati din nou. "
                                                          "Inchideti mai intai ferestrele: Valute."));
        QVERIFY(w.isVisible());
        // No backup of the live company exists, because the refusal comes before that step.
        QCOMPARE(QDir(backups()).entryList({QStringLiteral("SOCIETATE*")}, QDir::Files), QStringList());
        QCOMPARE([&] { QFile f(m_db); f.open(QIODevice::ReadOnly); return f.readAll(); }(), before);
        QVERIFY(!QApplication::overrideCursor());
    }

    // A restore that fails on its way (here the backups' folder cannot be made: a file holds its
    // name) is told as every window's failure is, in the program's words, and the company stays.
    void restoreFailureIsToldInTheProgramsWords()
    {
        // The chosen file lies outside the backups folder, so the restore has to create that
        // folder itself for its backup of the live company.
        const QString elsewhere = QDir(gCaleBazaDate).filePath(QStringLiteral("altundeva"));
        QDir().mkpath(elsewhere);
        const QString chosen = elsewhere + QStringLiteral("/copie_Zelmar01.mdb");
        QFile::copy(m_db, chosen);
        QDir(backups()).removeRecursively();
        // A plain file under the folder's name makes that creation fail.
        QVERIFY(TestSupport::writeText(backups(), QStringLiteral("nu este un dosar")));
        const QByteArray before = [&] { QFile f(m_db); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        frmRestaurare w;
        restoreThroughTheWindow(w, chosen);
        const QString shown = m_presenter.lastPrompt();
        // Shown as the program's error box: it starts with the error word and ends by naming the
        // click handler where it arose.
        QVERIFY2(shown.startsWith(QStringLiteral("Eroare ")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral(" in procedura cmdOK_Click din Form frmRestaurare Linia: 30")), qPrintable(shown));
        // No English word from the system's own error text may appear in the message.
        QVERIFY2(!shown.contains(QRegularExpression(QStringLiteral("\\b(?:Error|procedure|of Form|exists|directory|Not a)\\b"))),
                 qPrintable(shown));
        QVERIFY(w.isVisible());
        QCOMPARE([&] { QFile f(m_db); f.open(QIODevice::ReadOnly); return f.readAll(); }(), before);
        QVERIFY(!QApplication::overrideCursor());
        QFile::remove(backups());
    }

    // The dialog lists the backups of this company's database, whatever their letter case.
    void restoreFilter()
    {
        // Built for the company's database name, as the restore window offers it.
        const QString filter = frmRestaurare::fileFilter(QStringLiteral("Zelmar01.mdb"));
        QVERIFY(filter.startsWith(QLatin1String("[Baza de date].mdb (")));
        // The pattern is the text between the parentheses; chopped(1) drops the closing one.
        const QString pattern = filter.section(QLatin1Char('('), 1).chopped(1);
        QDir dir(backups());
        QDir().mkpath(dir.path());
        // Five names: a backup, one in other letter case, another database's backup, a name with
        // more after .mdb, and the database file itself.
        for (const char *name : {"SOC_Zelmar01_05.07.2007_14.30.mdb", "SOC_ZELMAR01_x.MDB", "SOC_Zelmar02_x.mdb", "Zelmar01.mdb.bak",
                                 "Zelmar01.mdb"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        dir.setNameFilters({pattern});
        // Listing is case sensitive, so the upper-case name matches only because the pattern
        // itself covers both cases.
        dir.setFilter(QDir::Files | QDir::CaseSensitive);
        // Sorted by name, so upper case comes first. The other database's backup and the .bak name
        // do not match, while the company's own file does.
        QCOMPARE(dir.entryList(QDir::NoFilter, QDir::Name),
                 (QStringList{QStringLiteral("SOC_ZELMAR01_x.MDB"), QStringLiteral("SOC_Zelmar01_05.07.2007_14.30.mdb"),
                              QStringLiteral("Zelmar01.mdb")}));
    }
};

// Expands to a main that creates the QApplication the widget tests need and runs every private
// slot in declaration order.
QTEST_MAIN(tst_Intretinere)
#include "tst_Intretinere.moc"
