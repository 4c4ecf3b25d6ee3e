/*
 * Exercises the users window end to end, through its real widgets, against a private copy of the
 * template database. Before each test, init copies that database into a new temporary folder and
 * points the session globals at the copy. It then inserts a second user "ion" of type 2 with a
 * hashed password, so every test starts from exactly two users, admin and ion. The helpers fill,
 * selectUser and typeInCell drive the window the way a user would. The db helper reads the file
 * back on its own connection, so the asserts check what was written rather than what the grid
 * shows. The RecordingPresenter made in init records the messages the window shows, and its
 * answers queue supplies replies to confirmation prompts.
 */
#include "Connection.h"
#include "DbGrid.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "PasswordHash.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "basUtilities.h"
#include "frmSelUser.h"
#include "frmUtilizatori.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class tst_frmUtilizatori : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addRefusals_data();
    void addRefusals();
    void addStoresAHashThatTheLoginAccepts();
    void passwordIsSetButNeverShown();
    void deleteProtectsOnlyTheExactAdmin();
    void gridEditsAreCheckedLikeAnAdd_data();
    void gridEditsAreCheckedLikeAnAdd();
    void controlCharactersInNamesAreRefused();
    void gridRenameAndTypeChangeAreWritten();
    void gridEditIsFinishedWhenTheWindowCloses();
    void pickerReturnsOnlyAnExistingUser();

private:
    void openWindow();
    // findChild returns nullptr when no child has that object name, so a renamed widget shows up
    // as a crash in the test that uses it.
    QLineEdit *box(const char *name) const { return m_win->findChild<QLineEdit *>(name); }
    QPushButton *button(const char *name) const { return m_win->findChild<QPushButton *>(name); }
    DbGrid *grid() const { return m_win->findChild<DbGrid *>("grdDataGrid"); }
    void fill(const QString &name, const QString &password, const QString &confirmation);
    void selectUser(const QString &name);
    QLineEdit *typeInCell(const QString &user, const QString &field, const QString &text);
    QStringList gridNames() const;
    // Each call opens its own Connection on m_path and binds params to the ? placeholders, so the
    // result comes from the database file and not from the window's recordset.
    Value db(const QString &sql, const QList<Value> &params = {}) const { return Connection::open(m_path).scalar(sql, params); }

    // Resetting m_dir removes the temporary folder and the copied database inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<RecordingPresenter> m_msg;
    std::unique_ptr<frmUtilizatori> m_win;
};

void tst_frmUtilizatori::initTestCase()
{
    // Runs once before the first test, whereas init and cleanup run around every test.
    TestSupport::isolate();
}

void tst_frmUtilizatori::init()
{
    // QTemporaryDir replaces the XXXXXX with random characters, so each test gets a folder of its
    // own.
    m_dir = std::make_unique<QTemporaryDir>(TestSupport::tempDir() + "/bazeXXXXXX");
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath("Zelmar01.mdb");
    QVERIFY(QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", m_path));
    // Gives the owner read and write on the copy, so the window can write to it whatever
    // permissions the template has.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    Session::reset();
    // The folder is stored with a trailing slash and the file name separately in gNumeBD.
    gCaleBazaDate = m_dir->path() + "/";
    gNumeBD = "Zelmar01.mdb";
    gConnectionString = Connection::makeConnectionString(m_path);
    // After this insert the table holds two rows, admin and ion; the count checks of 2 below
    // depend on it.
    Connection::open(m_path).execute("INSERT INTO UTILIZATORI (NUME, PAROLA, TIP) VALUES ('ion', ?, 2)",
                                     {Value(PasswordHash::hash("ion1"))});
    m_msg = std::make_unique<RecordingPresenter>();
    // The window is opened last so that its grid loads with ion already present.
    openWindow();
}

void tst_frmUtilizatori::cleanup()
{
    // The order matters: window first, then the presenter, then every connection is closed, so
    // nothing still holds the file when the folder is deleted.
    m_win.reset();
    m_msg.reset();
    Connection::closeAll();
    m_dir.reset();
}

void tst_frmUtilizatori::openWindow()
{
    m_win = std::make_unique<frmUtilizatori>();
    // A failing QVERIFY here returns only from openWindow, not from the calling test.
    QVERIFY(FormDriver::showActive(m_win.get()));
}

void tst_frmUtilizatori::fill(const QString &name, const QString &password, const QString &confirmation)
{
    // keyClicks sends real key events and appends at the cursor, so input filtering and edit
    // signals run as they would for typing.
    QTest::keyClicks(box("txtNume"), name);
    QTest::keyClicks(box("txtParola"), password);
    QTest::keyClicks(box("txtConfirmare"), confirmation);
}

QStringList tst_frmUtilizatori::gridNames() const
{
    QStringList names;
    // Rows are read in the grid's display order; after the add test this gives admin, ion, maria.
    const Recordset &rs = grid()->recordset();
    for (int r = 0; r < grid()->rowCount(); ++r)
        names.append(rs.valueAt(r, rs.fieldIndex("NUME")).toString());
    return names;
}

void tst_frmUtilizatori::selectUser(const QString &name)
{
    // indexOf gives -1 for a missing name, and the QVERIFY2 below catches that case.
    const int row = int(gridNames().indexOf(name));
    QVERIFY2(row >= 0, qPrintable("no row " + name));
    GridDriver::clickCell(grid(), row, 0);
    // Confirms that the click really made that row current before the caller acts on it.
    QCOMPARE(grid()->row(), row);
}

QLineEdit *tst_frmUtilizatori::typeInCell(const QString &user, const QString &field, const QString &text)
{
    // Callers QVERIFY the returned editor, because a missing user or field leaves them nothing to
    // type into.
    return GridDriver::typeInCell(grid(), int(gridNames().indexOf(user)), field, text);
}

void tst_frmUtilizatori::addRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    // An empty focus column means the row does not check which widget gets focus.
    QTest::addColumn<QString>("focus");
    // "ADMIN" collides with the existing "admin", so the duplicate check ignores case.
    QTest::newRow("admin in capitals") << "ADMIN" << "x" << "x"
                                       << "Acest nume de utilizator exista deja ! Adaugarea nu se poate efectua !" << "";
    // Name and password made only of spaces count as empty, which means they are trimmed before
    // the check.
    QTest::newRow("empty name") << "   " << "p" << "p" << "Va rugam introduceti numele !" << "txtNume";
    QTest::newRow("empty password") << "maria" << "  " << "  " << "Va rugam introduceti parola !" << "txtParola";
    QTest::newRow("confirmation differs") << "maria" << "abc" << "abd" << "Parola si confirmarea parolei nu coincid !"
                                          << "txtConfirmare";
}

void tst_frmUtilizatori::addRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    fill(name, password, confirmation);
    QTest::mouseClick(button("cmdAdauga"), Qt::LeftButton);
    // Exactly one message is expected, so validation stops at the first failed rule.
    QCOMPARE(m_msg->shown.size(), 1);
    QCOMPARE(m_msg->lastPrompt(), message);
    QVERIFY(m_msg->shown.last().buttons & vbCritical);
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget(), box(qPrintable(focus)));
    // Two rows, admin and ion, prove that a refused add writes nothing.
    QCOMPARE(db("SELECT COUNT(*) FROM UTILIZATORI").toInt(), 2);
    // The refused name stays in the box for the user to correct.
    QCOMPARE(box("txtNume")->text(), name);
}

void tst_frmUtilizatori::addStoresAHashThatTheLoginAccepts()
{
    QCOMPARE(m_win->windowTitle(), QString("Utilizatori"));
    QCOMPARE(grid()->columnCount(), 2);
    QCOMPARE(grid()->column(0).caption(), QString("Nume"));
    QCOMPARE(grid()->column(1).caption(), QString("Tip"));
    // fieldIndex returns -1: the password column is not even loaded into the grid's recordset.
    QCOMPARE(grid()->recordset().fieldIndex("PAROLA"), -1);
    QCOMPARE(box("txtParola")->echoMode(), QLineEdit::Password);
    QCOMPARE(box("txtConfirmare")->echoMode(), QLineEdit::Password);
    auto *tip = m_win->findChild<QComboBox *>("cboTip");
    QCOMPARE(tip->currentText(), QString("0 (Administrator)"));
    tip->setFocus();
    // The combo starts on its first entry, so three Down presses reach the fourth entry, type 3.
    QTest::keyClick(tip, Qt::Key_Down);
    QTest::keyClick(tip, Qt::Key_Down);
    QTest::keyClick(tip, Qt::Key_Down);
    QCOMPARE(tip->currentText(), QString("3 (Financiar)"));

    // Spaces around the name and password are trimmed before storing, so "maria" and "Secret9" are
    // what count.
    fill("  maria ", " Secret9 ", " Secret9 ");
    QTest::mouseClick(button("cmdAdauga"), Qt::LeftButton);
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->lastPrompt()));
    // COLLATE BINARY proves the name is stored exactly as typed, lower case, after trimming.
    QCOMPARE(db("SELECT TIP FROM UTILIZATORI WHERE NUME = 'maria' COLLATE BINARY").toInt(), 3);
    const QString stored = db("SELECT PAROLA FROM UTILIZATORI WHERE NUME = 'maria'").toString();
    // The stored password is a hash and does not contain the plain text in any case.
    QVERIFY(!stored.contains("Secret9", Qt::CaseInsensitive));
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(box("txtNume")->text().isEmpty());
    QVERIFY(box("txtParola")->text().isEmpty());
    QVERIFY(box("txtConfirmare")->text().isEmpty());
    // The text boxes are cleared after a successful add, but the chosen type stays for the next
    // user.
    QCOMPARE(tip->currentText(), QString("3 (Financiar)"));
    QCOMPARE(gridNames(), QStringList({"admin", "ion", "maria"}));

    QVERIFY(basUtilities::ParolaValida("maria", "Secret9"));
    // As asserted here, ParolaValida accepts the user name and the password whatever their case.
    QVERIFY(basUtilities::ParolaValida("MARIA", "secret9"));
    QVERIFY(!basUtilities::ParolaValida("maria", "Secret"));
    QCOMPARE(basUtilities::TipUtilizator("maria"), qint16(3));
    QVERIFY(m_msg->shown.isEmpty());
}

void tst_frmUtilizatori::passwordIsSetButNeverShown()
{
    selectUser("admin");
    // The name box stays empty: the password change acts on the user selected in the grid.
    fill("", "nou", "nuo");
    QTest::mouseClick(button("cmdParola"), Qt::LeftButton);
    QCOMPARE(m_msg->lastPrompt(), QString("Parola si confirmarea parolei nu coincid !"));
    // The mismatch leaves admin's build-time password working.
    QVERIFY(basUtilities::ParolaValida("admin", QStringLiteral(TOLVANIX_ADMIN_PASSWORD)));

    // "nou" must end up as the whole confirmation, so the refusal cannot have left "nuo" in front
    // of it.
    QTest::keyClicks(box("txtConfirmare"), "nou");
    QTest::mouseClick(button("cmdParola"), Qt::LeftButton);
    QCOMPARE(m_msg->lastPrompt(), QString("Parola utilizatorului admin a fost schimbata."));
    QVERIFY(basUtilities::ParolaValida("admin", "nou"));
    QVERIFY(!basUtilities::ParolaValida("admin", QStringLiteral(TOLVANIX_ADMIN_PASSWORD)));
    // Changing admin's password leaves the other users untouched.
    QVERIFY(basUtilities::ParolaValida("ion", "ion1"));
    QVERIFY(box("txtParola")->text().isEmpty());
    QVERIFY(box("txtConfirmare")->text().isEmpty());
    QVERIFY(db("SELECT PAROLA FROM UTILIZATORI WHERE NUME = 'admin'").toString() != "nou");
    // No text the window shows holds a password or its hash.
    for (const MessageRequest &r : std::as_const(m_msg->shown))
        QVERIFY(!r.prompt.contains("$argon2"));
}

void tst_frmUtilizatori::deleteProtectsOnlyTheExactAdmin()
{
    selectUser("admin");
    // Admin is refused before any confirmation is asked.
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    QCOMPARE(m_msg->lastPrompt(), QString("Utilizatorul admin nu se poate sterge !"));
    QCOMPARE(db("SELECT COUNT(*) FROM UTILIZATORI WHERE NUME = 'admin'").toInt(), 1);

    selectUser("ion");
    fill("x", "y", "y");
    // The No answer is used for the confirmation below, and the boxes filled just before must be
    // cleared even though nothing is deleted.
    m_msg->answers = {vbNo};
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    QCOMPARE(m_msg->lastPrompt(), QString("Sunteti sigur ca doriti sa stergeti utilizatorul : ion ?"));
    QCOMPARE(m_msg->shown.last().title, QString("Confirmare stergere"));
    QCOMPARE(m_msg->shown.last().buttons, vbYesNo | vbQuestion);
    QCOMPARE(db("SELECT COUNT(*) FROM UTILIZATORI WHERE NUME = 'ion'").toInt(), 1);
    QVERIFY(box("txtNume")->text().isEmpty());
    QVERIFY(box("txtParola")->text().isEmpty());

    // This time the answer is Yes, so ion is deleted and the grid keeps only admin.
    m_msg->answers = {vbYes};
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    QCOMPARE(db("SELECT COUNT(*) FROM UTILIZATORI WHERE NUME = 'ion'").toInt(), 0);
    QCOMPARE(gridNames(), QStringList({"admin"}));

    // Only the exact name is protected.
    m_win.reset();
    Connection::open(m_path).execute("UPDATE UTILIZATORI SET NUME = 'Admin' WHERE NUME = 'admin'");
    openWindow();
    selectUser("Admin");
    m_msg->answers = {vbYes};
    const int before = int(m_msg->shown.size());
    // The single new message is the delete confirmation: "Admin" with a capital is not protected,
    // and the table ends up empty because ion was deleted earlier.
    QTest::mouseClick(button("cmdSterge"), Qt::LeftButton);
    QCOMPARE(int(m_msg->shown.size()), before + 1);
    QCOMPARE(db("SELECT COUNT(*) FROM UTILIZATORI").toInt(), 0);
}

void tst_frmUtilizatori::gridEditsAreCheckedLikeAnAdd_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Grid edits follow the add rules: admin's type and name are locked, types run from 0 to 3,
    // names are unique whatever their case, and names have at most 10 characters ("abcdefghijk"
    // has 11).
    QTest::newRow("type of admin") << "admin" << "TIP" << "2" << "Nu se poate modifica tipul pentru utilizatorul admin !";
    QTest::newRow("type beyond 3") << "ion" << "TIP" << "7" << "Tipul utilizatorului este un numar de la 0 la 3 !";
    QTest::newRow("rename admin") << "admin" << "NUME" << "sef" << "Utilizatorul admin nu se poate redenumi !";
    QTest::newRow("name of another user") << "ion" << "NUME" << "ADMIN" << "Acest nume de utilizator exista deja !";
    QTest::newRow("name too long") << "ion" << "NUME" << "abcdefghijk" << "Numele utilizatorului are cel mult 10 caractere !";
}

void tst_frmUtilizatori::gridEditsAreCheckedLikeAnAdd()
{
    QFETCH(QString, user);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QLineEdit *editor = typeInCell(user, field, text);
    QVERIFY(editor);
    // Tab leaves the cell, which commits the edit and runs the check.
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(m_msg->lastPrompt(), message);
    QVERIFY(m_msg->shown.last().buttons & vbCritical);
    // Two Escapes drop the refused edit so the row ends unchanged.
    QTest::keyClick(grid()->view(), Qt::Key_Escape);
    QTest::keyClick(grid()->view(), Qt::Key_Escape);
    // The concatenation returns only the first row by name, admin, and checks that its name and
    // type are unchanged.
    QCOMPARE(db("SELECT NUME || '/' || TIP FROM UTILIZATORI ORDER BY NUME").toString(), QString("admin/0"));
    QCOMPARE(db("SELECT TIP FROM UTILIZATORI WHERE NUME = 'ion' COLLATE BINARY").toInt(), 2);
    QCOMPARE(db("SELECT COUNT(*) FROM UTILIZATORI").toInt(), 2);
}

void tst_frmUtilizatori::controlCharactersInNamesAreRefused()
{
    // Control characters cannot be typed, only pasted.
    const QString message = "Numele utilizatorului contine caractere nepermise !";
    fill("", "p", "p");
    // setText gets a NUL past key input, as a paste would.
    box("txtNume")->setText(QString("ion") + QChar(0));
    QTest::mouseClick(button("cmdAdauga"), Qt::LeftButton);
    QCOMPARE(m_msg->lastPrompt(), message);
    QCOMPARE(QApplication::focusWidget(), box("txtNume"));
    QCOMPARE(db("SELECT COUNT(*) FROM UTILIZATORI").toInt(), 2);

    QLineEdit *editor = typeInCell("ion", "NUME", "x");
    QVERIFY(editor);
    // QChar(9) is a tab, a control character placed inside the name.
    editor->setText(QString("ma") + QChar(9) + "ria");
    QTest::keyClick(editor, Qt::Key_Tab);
    // Two messages in total: one from the add box, one from the grid.
    QCOMPARE(m_msg->shown.size(), 2);
    QCOMPARE(m_msg->lastPrompt(), message);
    QTest::keyClick(grid()->view(), Qt::Key_Escape);
    QTest::keyClick(grid()->view(), Qt::Key_Escape);
    QCOMPARE(db("SELECT COUNT(*) FROM UTILIZATORI WHERE NUME = 'ion' COLLATE BINARY").toInt(), 1);
}

void tst_frmUtilizatori::gridRenameAndTypeChangeAreWritten()
{
    QLineEdit *editor = typeInCell("ion", "TIP", "1");
    QVERIFY(editor);
    // Up moves to the previous row; leaving the row writes the change with no message.
    QTest::keyClick(editor, Qt::Key_Up);
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->lastPrompt()));
    QCOMPARE(db("SELECT TIP FROM UTILIZATORI WHERE NUME = 'ion'").toInt(), 1);

    editor = typeInCell("ion", "NUME", "Ionel");
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Up);
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->lastPrompt()));
    QCOMPARE(db("SELECT COUNT(*) FROM UTILIZATORI WHERE NUME = 'Ionel' COLLATE BINARY").toInt(), 1);
    // The rename keeps the stored hash, so the old password works under the new name.
    QVERIFY(basUtilities::ParolaValida("Ionel", "ion1"));
}

void tst_frmUtilizatori::gridEditIsFinishedWhenTheWindowCloses()
{
    // A refused type keeps the window open (here closed by its close box) unless the user drops it.
    QVERIFY(typeInCell("ion", "TIP", "7"));
    // OK acknowledges the range error, and No declines closing without the unsaved row.
    m_msg->answers = {vbOK, vbNo};
    // close() returns false because the close was refused.
    QVERIFY(!m_win->close());
    QCOMPARE(m_msg->shown.size(), 2);
    QCOMPARE(m_msg->shown[0].prompt, QString("Tipul utilizatorului este un numar de la 0 la 3 !"));
    QCOMPARE(m_msg->lastPrompt(), QString("Modificarile randului curent nu au fost salvate. Inchideti fereastra fara ele?"));
    QVERIFY(m_win->isVisible());
    // Focus goes back to the cell editor, which is a child of the grid's viewport.
    QCOMPARE(QApplication::focusWidget()->parentWidget(), grid()->view()->viewport());
    // Escape drops the refused type, so the stored type stays 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(db("SELECT TIP FROM UTILIZATORI WHERE NUME = 'ion'").toInt(), 2);

    // A name typed in the grid and never left is written on "Iesire".
    m_msg->clear();
    QVERIFY(typeInCell("ion", "NUME", "Ionel"));
    // Iesire first writes the pending name, then closes without asking anything.
    QTest::mouseClick(button("cmdIesire"), Qt::LeftButton);
    QVERIFY2(m_msg->shown.isEmpty(), qPrintable(m_msg->lastPrompt()));
    QVERIFY(!m_win->isVisible());
    QCOMPARE(db("SELECT COUNT(*) FROM UTILIZATORI WHERE NUME = 'Ionel' COLLATE BINARY").toInt(), 1);
    QCOMPARE(db("SELECT TIP FROM UTILIZATORI WHERE NUME = 'Ionel'").toInt(), 2);
}

void tst_frmUtilizatori::pickerReturnsOnlyAnExistingUser()
{
    // The picker is parented to the users window and reads the same database.
    frmSelUser picker(m_win.get());
    QCOMPARE(picker.windowTitle(), QString("Selectati utilizatorul"));
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    auto *combo = picker.findChild<QComboBox *>("cboUsername");
    QVERIFY(!combo->isEditable());
    QCOMPARE(combo->count(), 2);
    // The list has two entries and nothing selected at first, so OK cannot return a user by
    // default.
    QCOMPARE(combo->currentIndex(), -1);

    // OK with no choice shows an information message and keeps the picker open.
    QTest::mouseClick(picker.findChild<QPushButton *>("cmdOk"), Qt::LeftButton);
    QCOMPARE(m_msg->lastPrompt(), QString("Va rog alegeti utilizatorul!"));
    QVERIFY(m_msg->shown.last().buttons & vbInformation);
    QVERIFY(picker.isVisible());
    QVERIFY(!picker.OkPressed());

    // A user deleted meanwhile cannot be handed back.
    combo->setFocus();
    // End selects the last entry, ion.
    QTest::keyClick(combo, Qt::Key_End);
    QCOMPARE(combo->currentText(), QString("ion"));
    // ion is deleted behind the picker's back, after the list was filled.
    Connection::open(m_path).execute("DELETE FROM UTILIZATORI WHERE NUME = 'ion'");
    QTest::mouseClick(picker.findChild<QPushButton *>("cmdOk"), Qt::LeftButton);
    // OK checks the database again, refuses the vanished user and reloads the list down to one
    // entry.
    QCOMPARE(m_msg->lastPrompt(), QString("Utilizatorul ion nu exista !"));
    QVERIFY(!picker.OkPressed());
    QCOMPARE(combo->count(), 1);

    // Home selects admin, which still exists, so OK succeeds and the picker hides.
    QTest::keyClick(combo, Qt::Key_Home);
    QTest::mouseClick(picker.findChild<QPushButton *>("cmdOk"), Qt::LeftButton);
    QVERIFY(picker.OkPressed());
    QCOMPARE(picker.UserName(), QString("admin"));
    QVERIFY(!picker.isVisible());

    frmSelUser cancelled(m_win.get());
    cancelled.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cancelled));
    // Cancel leaves both OkPressed and UserName empty.
    QTest::mouseClick(cancelled.findChild<QPushButton *>("cmdCancel"), Qt::LeftButton);
    QVERIFY(!cancelled.OkPressed());
    QVERIFY(cancelled.UserName().isEmpty());
}

// QTEST_MAIN provides main, and the moc include is needed because the Q_OBJECT class lives in this
// .cpp file.
QTEST_MAIN(tst_frmUtilizatori)
#include "tst_frmUtilizatori.moc"
