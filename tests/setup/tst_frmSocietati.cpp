/*
 * Tests the company list window, frmSocietati, by driving it with simulated keys and clicks
 * against a fresh temporary folder for each test. Each folder holds the template database
 * Zelmar.mdb, a copy of it as company 01's Zelmar01.mdb, and the list file. Messages go to a
 * RecordingPresenter, which records each prompt's text, title and buttons; the tests queue yes/no
 * replies in its answers before a confirmation. Checks compare the grid rows, the list as loaded
 * from disk, the KO_INFO table of each database and a snapshot of the folder's entries. The last
 * test starts copies of this binary as workstations and paces them through marker files in the
 * folder.
 */
#include "Connection.h"
#include "DbGrid.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "ListaSocietati.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "Workstation.h"
#include "frmSocietati.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sqlite3.h>

// QtTest runs initTestCase once, then init and cleanup around every test slot, so each test starts
// with a new folder and a new window.
class tst_frmSocietati : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addMakesTheDatabaseAndCloseWritesTheList();
    void badCodesTouchNoFile_data();
    void badCodesTouchNoFile();
    void failedAddKeepsWhatWasTyped_data();
    void failedAddKeepsWhatWasTyped();
    void duplicateCodeInAnyCaseIsRefused();
    void existingDatabaseFileIsNeverReplaced();
    void failedStampLeavesNoFileAndNoPendingName();
    void company01IsProtected();
    void deleteAsksThenRemovesFileAndRow();
    void deleteOfACompanyWithoutFileRemovesTheRow();
    void sessionCompanyAndDatabaseInUseAreRefused();
    void failedListWriteKeepsTheWindowOpen();
    void nameChangedInTheGridReachesTheList();
    void changesMergeWithOtherWorkstations();
    void twoWorkstationsAddingAtOnceAreBothListed();
    void staleWindowWritesAreRefused_data();
    void staleWindowWritesAreRefused();

private:
    // A QVERIFY failing inside this helper returns only from the helper, and the calling test
    // continues.
    void openWindow();
    QLineEdit *box(const char *name) const { return m_win->findChild<QLineEdit *>(name); }
    QPushButton *button(const char *name) const { return m_win->findChild<QPushButton *>(name); }
    // The grid is found by its object name, so every grid helper below depends on the window
    // keeping that name.
    DbGrid *grid() const { return m_win->findChild<DbGrid *>("TDBGrid1"); }
    // Both boxes are cleared first, so a second call replaces the earlier text instead of
    // appending to it.
    void add(const QString &code, const QString &name);
    void selectCode(const QString &code);
    QStringList gridCodes() const;
    QString snapshot() const;
    // m_folder always ends in "/", so a plain concatenation gives a full path.
    QString file(const QString &name) const { return m_folder + name; }
    Value info(const QString &fileName, const QString &column) const;
    // Reads the list from disk, not from the grid, so it shows only what the window or another
    // workstation has actually written.
    Recordset savedList() const { return ListaSocietati::load(m_folder); }

    // cleanup releases these in a set order: the window first, then the presenter, then all
    // connections, then this folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<RecordingPresenter> m_msg;
    std::unique_ptr<frmSocietati> m_win;
};

void tst_frmSocietati::initTestCase()
{
    // Called once, before any test slot runs.
    TestSupport::isolate();
}

void tst_frmSocietati::init()
{
    // QTemporaryDir replaces the trailing XXXXXX with random characters, so no two tests share a
    // folder.
    m_dir = std::make_unique<QTemporaryDir>(TestSupport::tempDir() + "/bazeXXXXXX");
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->path() + "/";
    // Zelmar.mdb is the template for new companies; Zelmar01.mdb is company 01, which the list
    // created by ensure is expected to hold as its only row.
    QVERIFY(QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", file("Zelmar.mdb")));
    QVERIFY(QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", file("Zelmar01.mdb")));
    QVERIFY(ListaSocietati::ensure(m_folder));
    // Session state and the globals are reset before the window is built, so the window reads this
    // test's folder. Every test checks that gDenumireSocietateNoua is still "00" after an add.
    Session::reset();
    gCaleBazaDate = m_folder;
    gDenumireSocietateNoua = "00";
    m_msg = std::make_unique<RecordingPresenter>();
    openWindow();
}

void tst_frmSocietati::cleanup()
{
    // Closing, rather than only destroying the window, runs the window's close handling, which may
    // write the list while the folder still exists.
    if (m_win)
        m_win->close();
    m_win.reset();
    m_msg.reset();
    // Open connections are closed before the folder is removed, so no database file is held open
    // while it is deleted.
    Connection::closeAll();
    m_dir.reset();
}

void tst_frmSocietati::openWindow()
{
    m_win = std::make_unique<frmSocietati>();
    QVERIFY(FormDriver::showActive(m_win.get()));
}

// Types each character as a key press, letters outside Latin-1 too.
static void typeText(QWidget *w, const QString &text)
{
    // Sending real key events, rather than calling setText, makes the boxes apply their own input
    // limits. For example, "../x" typed into the two-character code box leaves "..".
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void tst_frmSocietati::add(const QString &code, const QString &name)
{
    box("txtCod")->clear();
    box("txtDenumire")->clear();
    typeText(box("txtCod"), code);
    typeText(box("txtDenumire"), name);
    QTest::mouseClick(button("cmdAdauga"), Qt::LeftButton);
}

void tst_frmSocietati::selectCode(const QString &code)
{
    // indexOf gives -1 for a missing code, which fails with the code in the message.
    const int row = int(gridCodes().indexOf(code));
    QVERIFY2(row >= 0, qPrintable("no row " + code));
    GridDriver::clickCell(grid(), row, "COD");
    // Confirms the click actually moved the grid's current row before a button acts on it.
    QCOMPARE(grid()->row(), row);
}

QStringList tst_frmSocietati::gridCodes() const
{
    QStringList codes;
    const Recordset &rs = grid()->recordset();
    for (int r = 0; r < grid()->rowCount(); ++r)
        codes.append(rs.valueAt(r, rs.fieldIndex("COD")).toString());
    return codes;
}

QString tst_frmSocietati::snapshot() const
{
    QStringList entries;
    // Directories and hidden entries are included, so a leftover temporary file or folder also
    // changes the snapshot.
    QDirIterator it(m_folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        // Each entry is name:size:modification time in ms. Sorting makes the result independent of
        // iteration order, so two equal snapshots mean nothing was created, removed, resized or
        // rewritten.
        entries.append(it.fileName() + ":" + QString::number(it.fileInfo().size()) + ":"
                       + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch()));
    }
    entries.sort();
    return entries.join('|');
}

Value tst_frmSocietati::info(const QString &fileName, const QString &column) const
{
    // The column name is pasted into the SQL text. The tests pass only fixed names: VERSIUNE and
    // DENUMIRE.
    return Connection::open(file(fileName)).scalar("SELECT " + column + " FROM KO_INFO");
}

void tst_frmSocietati::addMakesTheDatabaseAndCloseWritesTheList()
{
    QCOMPARE(m_win->windowTitle(), QString("Lista Societati"));
    QCOMPARE(grid()->column("COD").caption(), QString("Cod"));
    QCOMPARE(grid()->column("NUMEBD").caption(), QString("Baza de date"));
    // The name has surrounding spaces: the new database stores it trimmed, while the list keeps it
    // exactly as typed (checked after close).
    add("07", "  Firma Test  ");
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->lastPrompt()));
    QVERIFY(QFile::exists(file("Zelmar07.mdb")));
    QCOMPARE(info("Zelmar07.mdb", "VERSIUNE").toInt(), 127);
    QCOMPARE(info("Zelmar07.mdb", "DENUMIRE").toString(), QString("Firma Test"));
    // Adding a company must leave company 01's database untouched.
    QCOMPARE(info("Zelmar01.mdb", "DENUMIRE").toString(), QString("SOCIETATE"));
    QCOMPARE(gDenumireSocietateNoua, QString("00"));
    QVERIFY(box("txtCod")->text().isEmpty());
    QVERIFY(box("txtDenumire")->text().isEmpty());
    // A successful add empties both boxes and shows the new row in the grid.
    QCOMPARE(gridCodes(), QStringList({"01", "07"}));

    // A lower-case code is stored upper-cased, and the list file has the company at once.
    add("b2", "Beta");
    QCOMPARE(gridCodes(), QStringList({"01", "07", "B2"}));
    QVERIFY(QFile::exists(file("ZelmarB2.mdb")));
    // The third company is already in the list file before the window is closed.
    QCOMPARE(savedList().recordCount(), 3);

    QVERIFY(m_win->close());
    Recordset list = savedList();
    QCOMPARE(list.recordCount(), 3);
    QVERIFY(list.find(Criterion::eq("COD", Value("07"))));
    // The row is found with find, after a moveFirst for the second lookup, so the order of rows in
    // the file does not matter.
    QCOMPARE(list["DENUMIRE"].toString(), QString("  Firma Test  "));
    QCOMPARE(list["NUMEBD"].toString(), QString("Zelmar07.mdb"));
    list.moveFirst();
    QVERIFY(list.find(Criterion::eq("COD", Value("B2"))));
    QCOMPARE(list["NUMEBD"].toString(), QString("ZelmarB2.mdb"));
}

void tst_frmSocietati::badCodesTouchNoFile_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Every malformed code gets the same message, whatever the reason it is malformed.
    const QString badCode = "Codul societatii trebuie sa aiba exact doua caractere, litere sau cifre !";
    QTest::newRow("path") << "../x" << "Firma" << badCode;
    QTest::newRow("apostrophe") << "a'" << "Firma" << badCode;
    QTest::newRow("one character") << "7" << "Firma" << badCode;
    QTest::newRow("letter with accent") << QString::fromUtf8("ă1") << "Firma" << badCode;
    // A code of spaces only counts as empty.
    QTest::newRow("empty code") << "  " << "Firma" << "Va rugam completati codul societatii  !";
    QTest::newRow("empty name") << "09" << "   " << "Va rugam completati denumirea societatii  !";
    // Company 01 already exists, so adding it is refused as a duplicate.
    QTest::newRow("company 01") << "01" << "Alta" << "Acest cod de societate exista deja ! Adaugarea nu se poate efectua !";
}

void tst_frmSocietati::badCodesTouchNoFile()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    // Taken before the add, so the comparison proves the refused add created, removed and rewrote
    // no file.
    const QString before = snapshot();
    add(code, name);
    QCOMPARE(m_msg->shown.size(), 1);
    QCOMPARE(m_msg->lastPrompt(), message);
    // The refusal uses the critical icon; only that flag is tested, not the other button bits.
    QVERIFY(m_msg->shown.last().buttons & vbCritical);
    QCOMPARE(snapshot(), before);
    QCOMPARE(gridCodes(), QStringList({"01"}));
    QCOMPARE(gDenumireSocietateNoua, QString("00"));
    QCOMPARE(info("Zelmar01.mdb", "DENUMIRE").toString(), QString("SOCIETATE"));
    // What was typed stays, to be mended (the code box takes two characters).
    QCOMPARE(box("txtCod")->text(), code.left(2));
    QCOMPARE(box("txtDenumire")->text(), name);
}

void tst_frmSocietati::failedAddKeepsWhatWasTyped_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    QTest::newRow("code added at another workstation meanwhile")
        << "taken" << "Acest cod de societate exista deja ! Adaugarea nu se poate efectua !";
    QTest::newRow("no template") << "no template" << "Fisierul %1Zelmar.mdb nu exista";
}

void tst_frmSocietati::failedAddKeepsWhatWasTyped()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    // In the "taken" case, code 07 is written straight to the list, so the grid does not show it
    // yet. In the other case the template is deleted.
    if (failure == "taken") {
        Recordset list;
        QVERIFY(ListaSocietati::adauga(m_folder, "07", "Alta statie", &list).ok);
    } else {
        QVERIFY(QFile::remove(file("Zelmar.mdb")));
    }
    add("07", "Firma Test");
    QCOMPARE(m_msg->shown.size(), 1);
    // %1 becomes the folder in native form, so on Windows the expected path uses backslashes.
    QCOMPARE(m_msg->lastPrompt(), message.contains("%1") ? message.arg(QDir::toNativeSeparators(m_folder)) : message);
    QCOMPARE(box("txtCod")->text(), QString("07"));
    QCOMPARE(box("txtDenumire")->text(), QString("Firma Test"));
}

void tst_frmSocietati::duplicateCodeInAnyCaseIsRefused()
{
    // "aB" is stored as "AB", so the later "ab" is refused: code comparison ignores case.
    add("aB", "Prima");
    QVERIFY(m_msg->shown.isEmpty());
    const QString before = snapshot();
    add("ab", "A doua");
    QCOMPARE(m_msg->lastPrompt(), QString("Acest cod de societate exista deja ! Adaugarea nu se poate efectua !"));
    QCOMPARE(snapshot(), before);
    // The first company's database still holds its own name after the refused second add.
    QCOMPARE(info("ZelmarAB.mdb", "DENUMIRE").toString(), QString("Prima"));
    QCOMPARE(box("txtCod")->text(), QString("ab"));
    QCOMPARE(box("txtDenumire")->text(), QString("A doua"));
    QCOMPARE(gridCodes(), QStringList({"01", "AB"}));
}

void tst_frmSocietati::existingDatabaseFileIsNeverReplaced()
{
    // The stray file differs from Zelmar08.mdb only in letter case. The refusal message names
    // Zelmar08.mdb, so the window finds the existing file even though its name differs in case.
    QFile stray(file("zelmar08.MDB"));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.write("documentele altei societati");
    stray.close();
    const QString before = snapshot();
    add("08", "Noua");
    QCOMPARE(m_msg->lastPrompt(),
             QString("Baza de date Zelmar08.mdb exista deja in directorul bazelor de date ! Adaugarea nu se poate efectua !"));
    // The stray file keeps its size and modification time.
    QCOMPARE(snapshot(), before);
    QCOMPARE(gridCodes(), QStringList({"01"}));
    QCOMPARE(box("txtCod")->text(), QString("08"));
    QCOMPARE(gDenumireSocietateNoua, QString("00"));
}

void tst_frmSocietati::failedStampLeavesNoFileAndNoPendingName()
{
    // A template without its KO_INFO table copies but cannot be stamped.
    Connection::open(file("Zelmar.mdb")).execute("ALTER TABLE KO_INFO RENAME TO KO_INFO_VECHI");
    Connection::closeAll();
    add("05", "Cinci");
    QCOMPARE(m_msg->shown.size(), 1);
    QCOMPARE(m_msg->shown.last().title, QString("AdaugaSocietate"));
    // The copy made before the failed stamp is gone, and the list gets no row.
    QVERIFY(!QFile::exists(file("Zelmar05.mdb")));
    QCOMPARE(gDenumireSocietateNoua, QString("00"));
    QCOMPARE(gridCodes(), QStringList({"01"}));

    // Without a template the add fails the same way and can be tried again later.
    QVERIFY(QFile::remove(file("Zelmar.mdb")));
    // The same code is accepted for a retry after the first failure.
    add("05", "Cinci");
    QCOMPARE(m_msg->shown.size(), 2);
    QCOMPARE(m_msg->shown.last().title, QString("AdaugaSocietate"));
    QVERIFY(!QFile::exists(file("Zelmar05.mdb")));
}

void tst_frmSocietati::company01IsProtected()
{
    selectCode("01");
    // Company 01 is refused before any confirmation, so only one message appears and no answer is
    // needed.
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    QCOMPARE(m_msg->shown.size(), 1);
    QCOMPARE(m_msg->lastPrompt(), QString("Societatea cu codul 01 nu se poate sterge !"));
    QVERIFY(QFile::exists(file("Zelmar01.mdb")));
    QCOMPARE(gridCodes(), QStringList({"01"}));
}

void tst_frmSocietati::deleteAsksThenRemovesFileAndRow()
{
    add("07", "Firma Test");
    selectCode("07");
    // Answering No to the confirmation must leave the file and the row in place.
    m_msg->answers = {vbNo};
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    QCOMPARE(m_msg->lastPrompt(), QString("Sunteti sigur ca doriti sa stergeti societatea : 07 - Firma Test si baza de date aferenta ?"));
    QCOMPARE(m_msg->shown.last().title, QString("Confirmare stergere"));
    // "Nu" is the default answer: Enter deletes nothing.
    QCOMPARE(m_msg->shown.last().buttons, vbYesNo | vbQuestion | vbDefaultButton2);
    QVERIFY(QFile::exists(file("Zelmar07.mdb")));
    QCOMPARE(gridCodes(), QStringList({"01", "07"}));

    m_msg->answers = {vbYes};
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    // Two messages means the Yes path showed only the confirmation, with no error after it.
    QCOMPARE(m_msg->shown.size(), 2);
    QVERIFY(!QFile::exists(file("Zelmar07.mdb")));
    QCOMPARE(gridCodes(), QStringList({"01"}));
    QCOMPARE(savedList().recordCount(), 1);
    // Filtering by name catches any leftover file for company 07, such as a journal or a renamed
    // copy, not just the database itself.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).filter("Zelmar07"), QStringList());
}

void tst_frmSocietati::deleteOfACompanyWithoutFileRemovesTheRow()
{
    add("07", "Firma Test");
    // Connections are closed so the database file can be removed while the list still names it.
    Connection::closeAll();
    QVERIFY(QFile::remove(file("Zelmar07.mdb")));
    selectCode("07");
    m_msg->answers = {vbYes};
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    // A missing file is not reported: the delete shows only the confirmation and still removes the
    // row.
    QCOMPARE(m_msg->shown.size(), 1);
    QCOMPARE(gridCodes(), QStringList({"01"}));
    QVERIFY(QFile::exists(file("Zelmar01.mdb")));
}

void tst_frmSocietati::sessionCompanyAndDatabaseInUseAreRefused()
{
    add("07", "Firma Test");
    add("08", "Alta");
    // The session's database name is in upper case, while the file is Zelmar07.mdb, so the check
    // for the open company ignores case.
    gNumeBD = "ZELMAR07.MDB";
    gConnectionString = Connection::makeConnectionString(file("Zelmar07.mdb"));
    selectCode("07");
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    QCOMPARE(m_msg->shown.size(), 1);
    QCOMPARE(m_msg->lastPrompt(), QString("Societatea 07 este deschisa in aceasta sesiune ! Stergerea nu se poate efectua !"));
    QVERIFY(QFile::exists(file("Zelmar07.mdb")));

    // Another program reading company 08 holds a lock on it.
    sqlite3 *other = nullptr;
    // A separate SQLite handle, read-only, is opened outside the program's own connections.
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(file("Zelmar08.mdb")).constData(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // The open transaction, after its read, holds a shared lock on the file until ROLLBACK.
    QCOMPARE(sqlite3_exec(other, "BEGIN; SELECT COUNT(*) FROM KO_INFO;", nullptr, nullptr, nullptr), SQLITE_OK);
    selectCode("08");
    m_msg->answers = {vbYes};
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    // Three messages: the earlier refusal, then the confirmation, then the lock error. The window
    // therefore asks before it finds the lock.
    QCOMPARE(m_msg->shown.size(), 3);
    QCOMPARE(m_msg->lastPrompt(), QString("Baza de date Zelmar08.mdb este folosita de alta conexiune ! Stergerea nu se poate efectua !"));
    QVERIFY(QFile::exists(file("Zelmar08.mdb")));
    QCOMPARE(gridCodes(), QStringList({"01", "07", "08"}));
    // Once the lock is released, the same delete succeeds. The answer is queued again because the
    // earlier one was used.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    m_msg->answers = {vbYes};
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    QVERIFY(!QFile::exists(file("Zelmar08.mdb")));
    QCOMPARE(gridCodes(), QStringList({"01", "07"}));
}

void tst_frmSocietati::failedListWriteKeepsTheWindowOpen()
{
    add("07", "Firma Test");
    QCOMPARE(savedList().recordCount(), 2);
    // The list's bytes are kept so the file can be put back; the lambda's QFile closes when the
    // lambda returns.
    const QByteArray list = [this] { QFile f(file("Societat.xml")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // A folder where the list should be: the file can be neither read nor written.
    QVERIFY(QFile::remove(file("Societat.xml")));
    // A folder with the list's name makes both reading and writing the list fail.
    QVERIFY(QDir().mkdir(file("Societat.xml")));

    // A delete that cannot reach the list keeps the database.
    selectCode("07");
    m_msg->answers = {vbYes};
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    // The confirmation and the error.
    QCOMPARE(m_msg->shown.size(), 2);
    QVERIFY(QFile::exists(file("Zelmar07.mdb")));
    // Checks that no file with the ~sters suffix is left next to the database.
    QVERIFY(!QFile::exists(file("Zelmar07.mdb~sters")));
    QCOMPARE(gridCodes(), QStringList({"01", "07"}));

    // An add that cannot reach the list leaves no database behind.
    add("08", "Opt");
    QCOMPARE(m_msg->shown.size(), 3);
    QCOMPARE(m_msg->shown.last().title, QString("AdaugaSocietate"));
    QVERIFY(!QFile::exists(file("Zelmar08.mdb")));
    QCOMPARE(gDenumireSocietateNoua, QString("00"));

    // A name changed in the grid that cannot be written keeps the window open.
    QTableView *v = grid()->view();
    // Row 1 is company 07, at the cell in the DENUMIRE column.
    const QRect r = v->visualRect(v->model()->index(1, grid()->column("DENUMIRE").index()));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    // Typing a letter on the current cell starts an editor whose text becomes "N".
    QTest::keyClick(v, 'N');
    // Up leaves the edited row, which commits the edit to the grid.
    QTest::keyClick(qobject_cast<QLineEdit *>(v->indexWidget(v->currentIndex())), Qt::Key_Up);
    // Clears the earlier messages, so lastPrompt below can only come from the close.
    m_msg->clear();
    // Close is refused because the renamed row cannot be written to the list.
    QVERIFY(!m_win->close());
    QVERIFY(m_win->isVisible());
    QVERIFY(m_msg->lastPrompt().contains("in procedura Form_Unload din Form frmSocietati"));
    QCOMPARE(gridCodes(), QStringList({"01", "07"}));

    // After the folder is replaced with the saved bytes, the same close succeeds and writes the
    // pending name "N".
    QVERIFY(QDir().rmdir(file("Societat.xml")));
    {
        QFile f(file("Societat.xml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(list);
    }
    QVERIFY(m_win->close());
    Recordset saved = savedList();
    QCOMPARE(saved.recordCount(), 2);
    QVERIFY(saved.find(Criterion::eq("COD", Value("07"))));
    QCOMPARE(saved["DENUMIRE"].toString(), QString("N"));
}

void tst_frmSocietati::nameChangedInTheGridReachesTheList()
{
    add("07", "Firma Test");
    selectCode("07");
    // typeInCell returns the cell's editor, or null when the cell cannot be edited.
    QLineEdit *editor = GridDriver::typeInCell(grid(), 1, "DENUMIRE", "Noua");
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Up);
    // Up moved to row 0, leaving the edited row.
    QCOMPARE(grid()->row(), 0);
    // Leaving the row writes the name.
    {
        Recordset list = savedList();
        QVERIFY(list.find(Criterion::eq("COD", Value("07"))));
        QCOMPARE(list["DENUMIRE"].toString(), QString("Noua"));
    }

    // The code is locked.
    QVERIFY(!GridDriver::typeInCell(grid(), 1, "COD", "X"));

    QVERIFY(m_win->close());
    Recordset list = savedList();
    QVERIFY(list.find(Criterion::eq("COD", Value("07"))));
    QCOMPARE(list["DENUMIRE"].toString(), QString("Noua"));
    // A rename in the grid changes only the list; the database keeps the name it was stamped with.
    QCOMPARE(info("Zelmar07.mdb", "DENUMIRE").toString(), QString("Firma Test"));
}

void tst_frmSocietati::changesMergeWithOtherWorkstations()
{
    add("07", "Firma Test");
    // Another workstation adds company 09 and renames company 07 meanwhile.
    ListaSocietati::update(m_folder, [](const Recordset &current) {
        return ListaSocietati::withRow(current, Value("09"), Value("Noua"), Value("Zelmar09.mdb"));
    });
    add("08", "Opt");
    // After the add, the grid shows the stored list, including company 09 from the other
    // workstation.
    QCOMPARE(gridCodes(), QStringList({"01", "07", "08", "09"}));
    // A code that the other workstation took is refused here too.
    ListaSocietati::update(m_folder, [](const Recordset &current) {
        return ListaSocietati::withRow(current, Value("0A"), Value("Alta"), Value("Zelmar0A.mdb"));
    });
    // "0a" is upper-cased to "0A", which the other workstation already took.
    add("0a", "Tot alta");
    QCOMPARE(m_msg->lastPrompt(), QString("Acest cod de societate exista deja ! Adaugarea nu se poate efectua !"));
    QVERIFY(!QFile::exists(file("Zelmar0A.mdb")));
    // After the refusal, the grid shows the stored list with the other workstation's 0A.
    QCOMPARE(gridCodes(), QStringList({"01", "07", "08", "09", "0A"}));

    selectCode("07");
    m_msg->answers = {vbYes};
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    QVERIFY(m_win->close());
    const Recordset list = savedList();
    QStringList codes;
    for (int r = 0; r < list.recordCount(); ++r)
        codes << list.valueAt(r, list.fieldIndex("COD")).toString();
    // Closing keeps the other workstation's rows and drops only the deleted 07.
    QCOMPARE(codes, QStringList({"01", "08", "09", "0A"}));
}

// Window A shows company 03; another workstation changes it meanwhile; A's "Stergere" or its
// rename in the grid is refused, nothing is written, and A shows the list as stored.
void tst_frmSocietati::staleWindowWritesAreRefused_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("stored");   // the name company 03 has in the list afterwards
    // Each write kind, delete and rename, is paired with each of the three changes, giving six
    // rows.
    for (const char *write : {"delete", "rename"}) {
        QTest::newRow(qPrintable(QString("%1: deleted, created again as Firma Y").arg(write))) << "another" << write << "Firma Y";
        QTest::newRow(qPrintable(QString("%1: deleted, created again as Firma X").arg(write))) << "same" << write << "Firma X";
        QTest::newRow(qPrintable(QString("%1: renamed").arg(write))) << "renamed" << write << "Firma Z";
    }
}

void tst_frmSocietati::staleWindowWritesAreRefused()
{
    QFETCH(QString, change);
    QFETCH(QString, write);
    QFETCH(QString, stored);
    add("03", "Firma X");
    QCOMPARE(gridCodes(), QStringList({"01", "03"}));
    // The other workstation, through the same record its window uses.
    const auto rowOf = [this](const QString &cod) {
        for (const ListaSocietati::Rand &r : ListaSocietati::randuri(savedList(), m_folder))
            if (r.cod.toString() == cod)
                return r;
        return ListaSocietati::Rand{};
    };
    Recordset list;
    if (change == "renamed") {
        QVERIFY(ListaSocietati::redenumeste(m_folder, {{rowOf("03"), Value("Firma Z")}}, &list).ok);
    } else {
        QVERIFY(ListaSocietati::sterge(m_folder, rowOf("03"), &list).ok);
        QVERIFY(ListaSocietati::adauga(m_folder, "03", change == "another" ? "Firma Y" : "Firma X", &list).ok);
    }
    // Connections are closed before the database bytes are read, so the refused write can later be
    // shown to leave them unchanged.
    Connection::closeAll();
    const QByteArray database = [this] { QFile f(file("Zelmar03.mdb")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QVERIFY(!database.isEmpty());

    m_msg->clear();
    if (write == "delete") {
        selectCode("03");
        m_msg->answers = {vbYes};
        QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
        // For a delete, the confirmation and the refusal; a rename shows only the refusal.
        QCOMPARE(m_msg->shown.size(), 2);
    } else {
        selectCode("03");
        QLineEdit *editor = GridDriver::typeInCell(grid(), 1, "DENUMIRE", "Numele lui A");
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Up);
        QCOMPARE(m_msg->shown.size(), 1);
    }
    QVERIFY2(m_msg->lastPrompt().contains("la alta statie de lucru"), qPrintable(m_msg->lastPrompt()));
    QCOMPARE(m_msg->shown.last().buttons & vbCritical, vbCritical);
    // QTRY_COMPARE keeps checking for a while, so a reload done through the event loop is still
    // seen.
    QTRY_COMPARE(grid()->rowCount(), 2);
    Recordset saved = savedList();
    QVERIFY(saved.find(Criterion::eq("COD", Value("03"))));
    QCOMPARE(saved["DENUMIRE"].toString(), stored);
    const QByteArray now = [this] { QFile f(file("Zelmar03.mdb")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // The database file is byte-for-byte the same, in every case.
    QCOMPARE(now, database);
    // The window shows the list as stored, and the write goes through from there.
    const Recordset &shown = grid()->recordset();
    // The grid shows the stored name (Firma Y, Firma X or Firma Z) in place of A's own view.
    QTRY_COMPARE(shown.valueAt(1, shown.fieldIndex("DENUMIRE")).toString(), stored);
    // Only the delete is tried again. From the reloaded list it now goes through and removes the
    // file.
    if (write == "delete") {
        selectCode("03");
        m_msg->answers = {vbYes};
        QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
        QVERIFY(!QFile::exists(file("Zelmar03.mdb")));
        QCOMPARE(gridCodes(), QStringList({"01"}));
    }
    QVERIFY(m_win->close());
}

// Two workstations (processes) with the window open add a company each at the same moment; a
// third adds one and is killed before closing its window.
void tst_frmSocietati::twoWorkstationsAddingAtOnceAreBothListed()
{
    // This process's own window is closed first, so only the workstation processes write the list.
    m_win->close();
    m_win.reset();
    QList<QProcess *> stations;
    const QStringList codes = {"11", "22", "33"};
    for (const QString &code : codes) {
        auto *p = new QProcess(this);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        // Each child is this same binary, given the folder, its code and whether to close its
        // window or kill itself.
        p->start(QCoreApplication::applicationFilePath(),
                 {"--workstation", m_folder, code, code == "33" ? "kill" : "close"});
        stations.append(p);
    }
    // One 120-second budget covers the waits for all three ready files.
    QDeadlineTimer ready(120000);
    for (const QString &code : codes)
        while (!QFile::exists(file("ready-" + code)) && !ready.hasExpired())
            QTest::qWait(20);
    QVERIFY(!ready.hasExpired());
    // Creating the go file releases all waiting workstations at about the same moment.
    QFile go(file("go"));
    QVERIFY(go.open(QIODevice::WriteOnly));
    go.close();
    for (QProcess *p : stations)
        QVERIFY(workstationEnded(p, 120000));
    QCOMPARE(stations[0]->exitCode(), 0);
    QCOMPARE(stations[1]->exitCode(), 0);
    // Station 33 raised SIGKILL, so it shows as a crash, not as an exit code.
    QCOMPARE(stations[2]->exitStatus(), QProcess::CrashExit);

    const Recordset list = savedList();
    QStringList listed;
    for (int r = 0; r < list.recordCount(); ++r)
        listed << list.valueAt(r, list.fieldIndex("COD")).toString();
    // Code 33 is listed even though its window never closed, so the add itself writes the list.
    QCOMPARE(listed, QStringList({"01", "11", "22", "33"}));
    for (const QString &code : codes)
        QVERIFY(QFile::exists(file("Zelmar" + code + ".mdb")));
    qDeleteAll(stations);
}

// A workstation: opens the window, waits for the signal, adds its company, then closes the window
// or is killed.
static int workstationMain(char **argv)
{
    // The folder comes from m_folder, so it ends in "/" and the marker names can be appended
    // directly.
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString code = QString::fromLocal8Bit(argv[3]);
    gCaleBazaDate = folder;
    gDenumireSocietateNoua = "00";
    RecordingPresenter messages;
    frmSocietati win;
    win.show();
    // The ready file is written only after the window is shown.
    QFile ready(folder + "ready-" + code);
    ready.open(QIODevice::WriteOnly);
    ready.close();
    QDeadlineTimer timeout(120000);
    // qWait keeps the event loop running while this process polls every 5 ms for the go file.
    while (!QFile::exists(folder + "go") && !timeout.hasExpired())
        QTest::qWait(5);
    // setText is used here, so these boxes get no key-by-key input.
    win.findChild<QLineEdit *>("txtCod")->setText(code);
    win.findChild<QLineEdit *>("txtDenumire")->setText("Firma " + code);
    QTest::mouseClick(win.findChild<QPushButton *>("cmdAdauga"), Qt::LeftButton);
    // Killed right after the add, before any close handling can run.
    if (qstrcmp(argv[4], "kill") == 0)
        std::raise(SIGKILL);
    // Returns 1 if the close was refused or any message was shown.
    if (!win.close() || !messages.shown.isEmpty())
        return 1;
    return 0;
}

// With --workstation as the first argument, the binary runs workstationMain instead of the test
// slots.
WORKSTATION_TEST_MAIN_WITH(QApplication, tst_frmSocietati, {"--workstation", 5, workstationMain})

#include "tst_frmSocietati.moc"
