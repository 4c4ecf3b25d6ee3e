#include "Connection.h"
#include "DbGrid.h"
#include "GridDriver.h"
#include "ListaSocietati.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "frmSocietati.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

class tst_frmSocietati : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addMakesTheDatabaseAndCloseWritesTheList();
    void badCodesTouchNoFile_data();
    void badCodesTouchNoFile();
    void duplicateCodeInAnyCaseIsRefused();
    void existingDatabaseFileIsNeverReplaced();
    void failedStampLeavesNoFileAndNoPendingName();
    void company01IsProtected();
    void deleteAsksThenRemovesFileAndRow();
    void deleteOfACompanyWithoutFileRemovesTheRow();
    void sessionCompanyAndDatabaseInUseAreRefused();
    void failedListWriteKeepsTheWindowOpen();
    void nameChangedInTheGridReachesTheList();

private:
    void openWindow();
    QLineEdit *box(const char *name) const { return m_win->findChild<QLineEdit *>(name); }
    QPushButton *button(const char *name) const { return m_win->findChild<QPushButton *>(name); }
    DbGrid *grid() const { return m_win->findChild<DbGrid *>("TDBGrid1"); }
    void add(const QString &code, const QString &name);
    void selectCode(const QString &code);
    QStringList gridCodes() const;
    QString snapshot() const;
    QString file(const QString &name) const { return m_folder + name; }
    Value info(const QString &fileName, const QString &column) const;
    Recordset savedList() const { return ListaSocietati::load(m_folder); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<RecordingPresenter> m_msg;
    std::unique_ptr<frmSocietati> m_win;
};

void tst_frmSocietati::initTestCase()
{
    TestSupport::isolate();
}

void tst_frmSocietati::init()
{
    m_dir = std::make_unique<QTemporaryDir>(TestSupport::tempDir() + "/bazeXXXXXX");
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->path() + "/";
    QVERIFY(QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", file("Zelmar.mdb")));
    QVERIFY(QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", file("Zelmar01.mdb")));
    QVERIFY(ListaSocietati::ensure(m_folder));
    Session::reset();
    gCaleBazaDate = m_folder;
    gDenumireSocietateNoua = "00";
    m_msg = std::make_unique<RecordingPresenter>();
    openWindow();
}

void tst_frmSocietati::cleanup()
{
    if (m_win)
        m_win->close();
    m_win.reset();
    m_msg.reset();
    Connection::closeAll();
    m_dir.reset();
}

void tst_frmSocietati::openWindow()
{
    m_win = std::make_unique<frmSocietati>();
    m_win->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
    m_win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win.get()));
}

// Types each character as a key press, letters outside Latin-1 too.
static void typeText(QWidget *w, const QString &text)
{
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
    const int row = int(gridCodes().indexOf(code));
    QVERIFY2(row >= 0, qPrintable("no row " + code));
    GridDriver::clickCell(grid(), row, "COD");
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
    QDirIterator it(m_folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        entries.append(it.fileName() + ":" + QString::number(it.fileInfo().size()) + ":"
                       + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch()));
    }
    entries.sort();
    return entries.join('|');
}

Value tst_frmSocietati::info(const QString &fileName, const QString &column) const
{
    return Connection::open(file(fileName)).scalar("SELECT " + column + " FROM KO_INFO");
}

void tst_frmSocietati::addMakesTheDatabaseAndCloseWritesTheList()
{
    QCOMPARE(m_win->windowTitle(), QString("Lista Societati"));
    QCOMPARE(grid()->column("COD").caption(), QString("Cod"));
    QCOMPARE(grid()->column("NUMEBD").caption(), QString("Baza de date"));
    add("07", "  Firma Test  ");
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->lastPrompt()));
    QVERIFY(QFile::exists(file("Zelmar07.mdb")));
    QCOMPARE(info("Zelmar07.mdb", "VERSIUNE").toInt(), 123);
    QCOMPARE(info("Zelmar07.mdb", "DENUMIRE").toString(), QString("Firma Test"));
    QCOMPARE(info("Zelmar01.mdb", "DENUMIRE").toString(), QString("SOCIETATE"));
    QCOMPARE(gDenumireSocietateNoua, QString("00"));
    QVERIFY(box("txtCod")->text().isEmpty());
    QVERIFY(box("txtDenumire")->text().isEmpty());
    QCOMPARE(gridCodes(), QStringList({"01", "07"}));

    // A lower-case code is stored upper-cased, and the list file changes only at closing.
    add("b2", "Beta");
    QCOMPARE(gridCodes(), QStringList({"01", "07", "B2"}));
    QVERIFY(QFile::exists(file("ZelmarB2.mdb")));
    QCOMPARE(savedList().recordCount(), 1);

    QVERIFY(m_win->close());
    Recordset list = savedList();
    QCOMPARE(list.recordCount(), 3);
    QVERIFY(list.find(Criterion::eq("COD", Value("07"))));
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
    const QString badCode = "Codul societatii trebuie sa aiba exact doua caractere, litere sau cifre !";
    QTest::newRow("path") << "../x" << "Firma" << badCode;
    QTest::newRow("apostrophe") << "a'" << "Firma" << badCode;
    QTest::newRow("one character") << "7" << "Firma" << badCode;
    QTest::newRow("letter with accent") << QString::fromUtf8("ă1") << "Firma" << badCode;
    QTest::newRow("empty code") << "  " << "Firma" << "Va rugam completati codul societatii  !";
    QTest::newRow("empty name") << "09" << "   " << "Va rugam completati denumirea societatii  !";
    QTest::newRow("company 01") << "01" << "Alta" << "Acest cod de societate exista deja ! Adaugarea nu se poate efectua !";
}

void tst_frmSocietati::badCodesTouchNoFile()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    const QString before = snapshot();
    add(code, name);
    QCOMPARE(m_msg->shown.size(), 1);
    QCOMPARE(m_msg->lastPrompt(), message);
    QVERIFY(m_msg->shown.last().buttons & vbCritical);
    QCOMPARE(snapshot(), before);
    QCOMPARE(gridCodes(), QStringList({"01"}));
    QCOMPARE(gDenumireSocietateNoua, QString("00"));
    QCOMPARE(info("Zelmar01.mdb", "DENUMIRE").toString(), QString("SOCIETATE"));
}

void tst_frmSocietati::duplicateCodeInAnyCaseIsRefused()
{
    add("aB", "Prima");
    QVERIFY(m_msg->shown.isEmpty());
    const QString before = snapshot();
    add("ab", "A doua");
    QCOMPARE(m_msg->lastPrompt(), QString("Acest cod de societate exista deja ! Adaugarea nu se poate efectua !"));
    QCOMPARE(snapshot(), before);
    QCOMPARE(info("ZelmarAB.mdb", "DENUMIRE").toString(), QString("Prima"));
    QVERIFY(box("txtCod")->text().isEmpty());
    QVERIFY(box("txtDenumire")->text().isEmpty());
    QCOMPARE(gridCodes(), QStringList({"01", "AB"}));
}

void tst_frmSocietati::existingDatabaseFileIsNeverReplaced()
{
    QFile stray(file("zelmar08.MDB"));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.write("documentele altei societati");
    stray.close();
    const QString before = snapshot();
    add("08", "Noua");
    QCOMPARE(m_msg->lastPrompt(),
             QString("Baza de date Zelmar08.mdb exista deja in directorul bazelor de date ! Adaugarea nu se poate efectua !"));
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
    QVERIFY(!QFile::exists(file("Zelmar05.mdb")));
    QCOMPARE(gDenumireSocietateNoua, QString("00"));
    QCOMPARE(gridCodes(), QStringList({"01"}));

    // Without a template the add fails the same way and can be tried again later.
    QVERIFY(QFile::remove(file("Zelmar.mdb")));
    add("05", "Cinci");
    QCOMPARE(m_msg->shown.size(), 2);
    QCOMPARE(m_msg->shown.last().title, QString("AdaugaSocietate"));
    QVERIFY(!QFile::exists(file("Zelmar05.mdb")));
}

void tst_frmSocietati::company01IsProtected()
{
    selectCode("01");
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
    m_msg->answers = {vbNo};
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    QCOMPARE(m_msg->lastPrompt(), QString("Sunteti sigur ca doriti sa stergeti societatea : 07 - Firma Test si baza de date aferenta ?"));
    QCOMPARE(m_msg->shown.last().title, QString("Confirmare stergere"));
    QCOMPARE(m_msg->shown.last().buttons, vbYesNo | vbQuestion);
    QVERIFY(QFile::exists(file("Zelmar07.mdb")));
    QCOMPARE(gridCodes(), QStringList({"01", "07"}));

    m_msg->answers = {vbYes};
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    QCOMPARE(m_msg->shown.size(), 2);
    QVERIFY(!QFile::exists(file("Zelmar07.mdb")));
    QCOMPARE(gridCodes(), QStringList({"01"}));
    QVERIFY(m_win->close());
    QCOMPARE(savedList().recordCount(), 1);
}

void tst_frmSocietati::deleteOfACompanyWithoutFileRemovesTheRow()
{
    add("07", "Firma Test");
    Connection::closeAll();
    QVERIFY(QFile::remove(file("Zelmar07.mdb")));
    selectCode("07");
    m_msg->answers = {vbYes};
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    QCOMPARE(m_msg->shown.size(), 1);
    QCOMPARE(gridCodes(), QStringList({"01"}));
    QVERIFY(QFile::exists(file("Zelmar01.mdb")));
}

void tst_frmSocietati::sessionCompanyAndDatabaseInUseAreRefused()
{
    add("07", "Firma Test");
    add("08", "Alta");
    gNumeBD = "ZELMAR07.MDB";
    gConnectionString = Connection::makeConnectionString(file("Zelmar07.mdb"));
    selectCode("07");
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    QCOMPARE(m_msg->shown.size(), 1);
    QCOMPARE(m_msg->lastPrompt(), QString("Societatea 07 este deschisa in aceasta sesiune ! Stergerea nu se poate efectua !"));
    QVERIFY(QFile::exists(file("Zelmar07.mdb")));

    // Another program reading company 08 holds a lock on it.
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(file("Zelmar08.mdb")).constData(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "BEGIN; SELECT COUNT(*) FROM KO_INFO;", nullptr, nullptr, nullptr), SQLITE_OK);
    selectCode("08");
    m_msg->answers = {vbYes};
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    QCOMPARE(m_msg->shown.size(), 3);
    QCOMPARE(m_msg->lastPrompt(), QString("Baza de date Zelmar08.mdb este folosita de alta conexiune ! Stergerea nu se poate efectua !"));
    QVERIFY(QFile::exists(file("Zelmar08.mdb")));
    QCOMPARE(gridCodes(), QStringList({"01", "07", "08"}));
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
    // A folder where the list should be: the file cannot be written.
    QVERIFY(QFile::remove(file("Societat.xml")));
    QVERIFY(QDir().mkdir(file("Societat.xml")));
    QVERIFY(!m_win->close());
    QVERIFY(m_win->isVisible());
    QCOMPARE(m_msg->shown.size(), 1);
    QVERIFY(m_msg->lastPrompt().contains("in procedura Form_Unload din Form frmSocietati"));
    QCOMPARE(gridCodes(), QStringList({"01", "07"}));

    QVERIFY(QDir().rmdir(file("Societat.xml")));
    QVERIFY(m_win->close());
    QCOMPARE(savedList().recordCount(), 2);
}

void tst_frmSocietati::nameChangedInTheGridReachesTheList()
{
    add("07", "Firma Test");
    selectCode("07");
    QLineEdit *editor = GridDriver::typeInCell(grid(), 1, "DENUMIRE", "Noua");
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Up);
    QCOMPARE(grid()->row(), 0);

    // The code is locked.
    QVERIFY(!GridDriver::typeInCell(grid(), 1, "COD", "X"));

    QVERIFY(m_win->close());
    Recordset list = savedList();
    QVERIFY(list.find(Criterion::eq("COD", Value("07"))));
    QCOMPARE(list["DENUMIRE"].toString(), QString("Noua"));
    QCOMPARE(info("Zelmar07.mdb", "DENUMIRE").toString(), QString("Firma Test"));
}

QTEST_MAIN(tst_frmSocietati)
#include "tst_frmSocietati.moc"
