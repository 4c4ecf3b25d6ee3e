/*
 * Each case sets the databases folder through the ZELMAR/Setari setting and constructs frmLogin.
 * It then checks the setting, the session globals, Societat.xml, the grid, the recorded messages
 * and the version-check calls. Construction already reads the setting and loads the list, and it
 * may create company 01 or migrate a DBF list, so a case prepares its files before it.
 * initTestCase hashes the two passwords and replaces the version check with a recorder. init
 * clears the setting and picks a fresh program folder, so each case starts as a first run. The
 * last two cases run Module1::Main and act on its modal login through a polling timer.
 */
#include "Connection.h"
#include "ListaSocietati.h"
#include "MessagePresenter.h"
#include "Module1Startup.h"
#include "PasswordHash.h"
#include "RecordingPresenter.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "StartupHooks.h"
#include "TemplateDb.h"
#include "TvError.h"
#include "TestSupport.h"
#include "XmlRowset.h"
#include "basUtilities.h"
#include "frmLogin.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <grp.h>
#include <shapefil.h>
#include <sys/stat.h>
#include <unistd.h>

// The start-up and the login window, offscreen, in temporary folders with their own settings.
class tst_Login : public QObject {
    Q_OBJECT

    RecordingPresenter m_messages;
    // Holds the forcing flag of each version-check call; its length counts the login attempts that
    // reached the check.
    QList<bool> m_versionChecks;
    int m_counter = 0;
    // Hashes of Parola1 and secret, made once in initTestCase and stored by companyFolder as the
    // users' PAROLA values.
    QString m_hashParola;
    QString m_hashSecret;

    QString newFolder(const QString &name)
    {
        // The counter keeps folder names apart across cases, as firma-3 and firma-4.
        const QString path = QDir(TestSupport::tempDir()).filePath(QString("%1-%2").arg(name).arg(++m_counter));
        QDir().mkpath(path);
        return path;
    }

    static QString templatePath() { return TestSupport::binDir() + "/" + TemplateDb::fileName(); }

    static void copyTemplate(const QString &folder, const QString &name = TemplateDb::fileName())
    {
        QVERIFY(QFile::copy(templatePath(), QDir(folder).filePath(name)));
        // The copy is made readable and writable by its owner, whatever the template's
        // permissions, so the start-up can write into it.
        QFile::setPermissions(QDir(folder).filePath(name), QFile::ReadOwner | QFile::WriteOwner);
    }

    static void setSetting(const QString &folder)
    {
        QSettings s("ZELMAR", "Setari");
        // A null folder removes the key, which then reads back as an invalid QVariant. sync writes
        // the change out before the window under test reads the setting.
        if (folder.isNull())
            s.remove("DatabasesPath");
        else
            s.setValue("DatabasesPath", folder);
        s.sync();
    }

    static QVariant setting() { return QSettings("ZELMAR", "Setari").value("DatabasesPath"); }

    // Returns the folder with a trailing separator, the form that the setting and gCaleBazaDate
    // are compared with.
    static QString with(const QString &folder) { return basUtilities::folderWithSeparator(folder); }

    static Value scalar(const QString &path, const QString &sql)
    {
        const Value v = Connection::open(path).scalar(sql);
        // The file is closed right after the query, so no connection held by the test stays on the
        // database while frmLogin works on it.
        Connection::closeFile(path);
        return v;
    }

    static void exec(const QString &path, const QString &sql, const QList<Value> &params = {})
    {
        Connection::open(path).execute(sql, params);
        Connection::closeFile(path);
    }

    template <typename T>
    static T *child(QWidget *w, const char *name)
    {
        return TestSupport::child<T>(w, QString::fromLatin1(name));
    }

    static QStringList gridRow(frmLogin &login, int row)
    {
        // Returns the display text of each column of one grid row, in column order.
        auto *grid = child<QTableView>(&login, "TDBGrid1");
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            out << grid->model()->index(row, c).data().toString();
        return out;
    }

    // A databases folder with the template, company "01" and the users of the login cases.
    QString companyFolder()
    {
        const QString folder = newFolder("firma");
        copyTemplate(folder);
        copyTemplate(folder, "Zelmar01.mdb");
        const QString db = QDir(folder).filePath("Zelmar01.mdb");
        // Adds two users: ion, of type 2, with the hash of Parola1, and " ana ", of type 3, whose
        // surrounding blanks the login cases rely on. TIP is stored as a 16-bit integer.
        exec(db, "INSERT INTO UTILIZATORI (NUME, PAROLA, TIP) VALUES (?, ?, ?), (?, ?, ?)",
             {Value("ion"), Value(m_hashParola), Value::int16(2), Value(" ana "), Value(m_hashSecret), Value::int16(3)});
        // Points the setting at this folder, so the next frmLogin opens it.
        setSetting(with(folder));
        return folder;
    }

    void login(frmLogin &dlg, const QString &user, const QString &password)
    {
        child<QLineEdit>(&dlg, "txtUserName")->setText(user);
        child<QLineEdit>(&dlg, "txtPassword")->setText(password);
        // Clicking OK runs the whole login; both boxes keep their text afterwards.
        QTest::mouseClick(child<QPushButton>(&dlg, "cmdOK"), Qt::LeftButton);
    }

    static QStringList prompts(const RecordingPresenter &p)
    {
        QStringList out;
        for (const MessageRequest &r : p.shown)
            out << r.prompt;
        return out;
    }

    // Acts on the login window once the start-up shows it; a window that never comes ends the
    // modal loop after five seconds, so the test cannot hang.
    void whenLoginShown(std::function<void(frmLogin *)> action)
    {
        // The start-up blocks in the login's modal loop, so the test acts through a timer that
        // polls every 10 ms for an active modal frmLogin.
        auto *timer = new QTimer(this);
        timer->setInterval(10);
        const QDeadlineTimer deadline(5000);
        connect(timer, &QTimer::timeout, this, [timer, deadline, action] {
            if (auto *dlg = qobject_cast<frmLogin *>(QApplication::activeModalWidget())) {
                timer->stop();
                // The timer is stopped and deleted later before the action runs, so the action
                // runs only once.
                timer->deleteLater();
                action(dlg);
            } else if (deadline.hasExpired()) {
                timer->stop();
                timer->deleteLater();
                // After five seconds, any active modal dialog is closed with result 0, which ends
                // Main's wait.
                if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    d->done(0);
            }
        });
        timer->start();
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        m_hashParola = PasswordHash::hash("Parola1");
        m_hashSecret = PasswordHash::hash("secret");
        // The version check is replaced by a recorder, so cases can count its calls and see each
        // forcing flag.
        StartupHooks::setVersionCheck([this](bool forteaza) { m_versionChecks.append(forteaza); });
    }

    void init()
    {
        Session::reset();
        // The pending name starts as "00", the value the start-up itself leaves (see
        // startUpEndsOnExit).
        gDenumireSocietateNoua = "00";
        m_messages.clear();
        m_versionChecks.clear();
        setSetting(QString());
        // Each case gets a fresh, empty program folder, so no template from an earlier case lies
        // beside the program.
        basUtilities::setProgramFolder(newFolder("program"));
        // Drops any file-dialog replacement that an earlier case installed.
        frmLogin::setFileDialog({});
    }

    void cleanup() { Connection::closeAll(); }

    void firstStartWithTheTemplateBesideTheProgram_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::newRow("Zelmar.mdb") << "Zelmar.mdb";
        QTest::newRow("ZELMAR.MDB") << "ZELMAR.MDB";
    }

    void firstStartWithTheTemplateBesideTheProgram()
    {
        QFETCH(QString, templateName);
        const QString program = basUtilities::programFolder();
        // The template is copied beside the program under this row's spelling, so the start-up
        // must find it in either letter case.
        copyTemplate(program, templateName);
        // The template's own version differs, so the stamp is seen.
        exec(QDir(program).filePath(templateName), "UPDATE KO_INFO SET VERSIUNE = 7");

        frmLogin dlg;
        QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.lastPrompt()));
        // With no setting, the program folder is taken as the databases folder and stored.
        QCOMPARE(setting().toString(), with(program));
        QCOMPARE(gCaleBazaDate, with(program));
        QCOMPARE(child<QLabel>(&dlg, "Label1")->text(), QDir::toNativeSeparators(with(program)));
        QVERIFY(child<QLabel>(&dlg, "Label1")->font().bold());

        const QString db = QDir(program).filePath("Zelmar01.mdb");
        QVERIFY(QFile::exists(db));
        // Zelmar01.mdb is made from the template and stamped with version 127 and the name
        // SOCIETATE, while the template keeps its version 7.
        QCOMPARE(scalar(db, "SELECT VERSIUNE FROM KO_INFO").toInt(), 127);
        QCOMPARE(scalar(db, "SELECT DENUMIRE FROM KO_INFO").toString(), QString("SOCIETATE"));
        QCOMPARE(scalar(QDir(program).filePath(templateName), "SELECT VERSIUNE FROM KO_INFO").toInt(), 7);

        const Recordset list = XmlRowset::read(QDir(program).filePath("Societat.xml"));
        QCOMPARE(list.recordCount(), 1);
        QCOMPARE(list.valueAt(0, 0).toString(), QString("01"));
        QCOMPARE(list.valueAt(0, 1).toString(), QString("SOCIETATE"));
        QCOMPARE(list.valueAt(0, 2).toString(), QString("Zelmar01.mdb"));

        auto *grid = child<QTableView>(&dlg, "TDBGrid1");
        QVERIFY(grid->isEnabled());
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(gridRow(dlg, 0), QStringList({"01", "SOCIETATE", "Zelmar01.mdb"}));
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("Cod"));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("Denumire"));
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QString("Baza de date"));
        QCOMPARE(gNumeBD, QString("Zelmar01.mdb"));
        QCOMPARE(gDenumireSocietate, QString("SOCIETATE"));
        // The grid shows the list without letting it be edited.
        QVERIFY(!(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable));

        // The next start reads the stored folder and changes nothing.
        frmLogin again;
        QVERIFY(m_messages.shown.isEmpty());
        QCOMPARE(gridRow(again, 0), QStringList({"01", "SOCIETATE", "Zelmar01.mdb"}));
    }

    void firstStartWithoutTemplate()
    {
        frmLogin dlg;
        dlg.show();
        QVERIFY(m_messages.shown.isEmpty());
        // With no setting and no template, the grid is disabled and focus goes to the browse
        // button.
        QVERIFY(!child<QTableView>(&dlg, "TDBGrid1")->isEnabled());
        QCOMPARE(child<QLabel>(&dlg, "Label1")->text(), QString());
        QVERIFY(!setting().isValid());
        QVERIFY(QDir(basUtilities::programFolder()).entryList(QDir::Files).isEmpty());
        QCOMPARE(dlg.focusWidget(), child<QPushButton>(&dlg, "cmdCauta"));

        // OK, the update button and Enter in the password box all do nothing here: no message, no
        // version check, and the dialog stays open.
        login(dlg, "admin", "admin");
        QTest::mouseClick(child<QPushButton>(&dlg, "cmdActualizare"), Qt::LeftButton);
        QTest::keyClick(child<QLineEdit>(&dlg, "txtPassword"), Qt::Key_Return);
        QVERIFY(m_messages.shown.isEmpty());
        QVERIFY(m_versionChecks.isEmpty());
        QVERIFY(!dlg.OK());
        QVERIFY(dlg.isVisible());
        QVERIFY(child<QPushButton>(&dlg, "cmdCauta")->isEnabled());
    }

    void browsing_data()
    {
        // A folder is accepted when the chosen file is the template or company 01's database, in
        // any letter case; any other file is refused.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("template") << "Zelmar.mdb" << true;
        QTest::newRow("template upper case") << "ZELMAR.MDB" << true;
        QTest::newRow("template mixed case") << "zelMAR.mdb" << true;
        QTest::newRow("current company's database") << "ZELMAR01.MDB" << true;
        QTest::newRow("another database") << "Alta.mdb" << false;
        QTest::newRow("another file") << "Zelmar.txt" << false;
    }

    void browsing()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, accepted);
        const QString first = companyFolder();
        frmLogin dlg;
        QVERIFY(m_messages.shown.isEmpty());
        QCOMPARE(gCaleBazaDate, with(first));

        const QString other = newFolder("alta");
        // For the ZELMAR01.MDB row, the folder gets the template as Zelmar.mdb and then the chosen
        // file. Every other row gets only the chosen file, a template copy under that name.
        copyTemplate(other, fileName.compare("Zelmar01.mdb", Qt::CaseInsensitive) == 0 ? "Zelmar.mdb" : fileName);
        if (fileName.compare("Zelmar01.mdb", Qt::CaseInsensitive) == 0)
            copyTemplate(other, fileName);
        const QString chosen = QDir(other).filePath(fileName);
        QString shownTitle, shownFilter;
        // The file dialog is replaced: it records the title and filter it was given and answers
        // with the chosen path.
        frmLogin::setFileDialog([&](QWidget *, const QString &title, const QString &, const QString &filter) {
            shownTitle = title;
            shownFilter = filter;
            return chosen;
        });
        QTest::mouseClick(child<QPushButton>(&dlg, "cmdCauta"), Qt::LeftButton);
        QCOMPARE(shownTitle, QString("Select Database"));
        QCOMPARE(shownFilter, frmLogin::fileFilter());

        if (accepted) {
            QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.lastPrompt()));
            // An accepted browse stores the new folder, rewrites the label and writes that
            // folder's list, which holds company 01.
            QCOMPARE(setting().toString(), with(other));
            QCOMPARE(gCaleBazaDate, with(other));
            QCOMPARE(child<QLabel>(&dlg, "Label1")->text(), QDir::toNativeSeparators(with(other)));
            QVERIFY(QFile::exists(QDir(other).filePath("Societat.xml")));
            QCOMPARE(gridRow(dlg, 0), QStringList({"01", "SOCIETATE", "Zelmar01.mdb"}));
        } else {
            // A refused browse shows one message and leaves the setting, gCaleBazaDate and the
            // other folder's files as they were.
            QCOMPARE(prompts(m_messages), QStringList({"Eroare selectare BD!"}));
            QCOMPARE(m_messages.shown.last().buttons, 0);
            QVERIFY(m_messages.shown.last().extended);
            QCOMPARE(setting().toString(), with(first));
            QCOMPARE(gCaleBazaDate, with(first));
            QVERIFY(!QFile::exists(QDir(other).filePath("Societat.xml")));
            QVERIFY(!QFile::exists(QDir(other).filePath("Zelmar01.mdb")));
        }
    }

    void cancelledBrowseChangesNothing()
    {
        const QString first = companyFolder();
        frmLogin dlg;
        // An empty answer stands for a cancelled dialog.
        frmLogin::setFileDialog([](QWidget *, const QString &, const QString &, const QString &) { return QString(); });
        dlg.opdialog();
        QVERIFY(m_messages.shown.isEmpty());
        QCOMPARE(setting().toString(), with(first));
        QCOMPARE(gCaleBazaDate, with(first));

        // Without a folder, only the template can be chosen.
        setSetting(QString());
        gCaleBazaDate.clear();
        frmLogin empty;
        const QString other = newFolder("alta");
        copyTemplate(other, "Zelmar01.mdb");
        frmLogin::setFileDialog([&](QWidget *, const QString &, const QString &, const QString &) {
            return QDir(other).filePath("Zelmar01.mdb");
        });
        empty.opdialog();
        QCOMPARE(prompts(m_messages), QStringList({"Eroare selectare BD!"}));
        QVERIFY(!child<QTableView>(&empty, "TDBGrid1")->isEnabled());
        QVERIFY(!setting().isValid());
    }

    void fileFilterTakesMdbInAnyCase()
    {
        const QString filter = frmLogin::fileFilter();
        QVERIFY(filter.startsWith("ZELMAR.MDB ("));
        // The wildcard pattern is the text after the first parenthesis, with chopped(1) removing
        // the closing one. The expression is case-sensitive, so the pattern itself must match
        // every letter case.
        const QString pattern = filter.section('(', 1).chopped(1);
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
        for (const char *name : {"Zelmar.mdb", "ZELMAR.MDB", "zelmar.Mdb", "Zelmar01.mDB"})
            QVERIFY2(re.match(name).hasMatch(), name);
        for (const char *name : {"Zelmar.txt", "Societat.xml", "mdb.bak"})
            QVERIFY2(!re.match(name).hasMatch(), name);
    }

    void dbfListIsMigratedOnce()
    {
        const QString folder = newFolder("dbf");
        copyTemplate(folder);
        const QByteArray dbfPath = QFile::encodeName(QDir(folder).filePath("Societat.DBF"));
        {
            // Writes an old-style list with shapelib, with text fields COD 2 wide, DENUMIRE 50
            // wide and NUMEBD 15 wide.
            DBFHandle h = DBFCreate(dbfPath.constData());
            QVERIFY(h);
            QCOMPARE(DBFAddField(h, "COD", FTString, 2, 0), 0);
            QCOMPARE(DBFAddField(h, "DENUMIRE", FTString, 50, 0), 1);
            QCOMPARE(DBFAddField(h, "NUMEBD", FTString, 15, 0), 2);
            // Code page 1250: "Ţesături Şa" and "Băneasa".
            const char *rows[][3] = {{"02", "\xDE" "es\xE3tur\xED \xAA" "a", "Zelmar02.mdb"},
                                     {"01", "B\xE3neasa", "Zelmar01.mdb"},
                                     {"03", "Stearsa", "Zelmar03.mdb"}};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    QVERIFY(DBFWriteStringAttribute(h, r, c, rows[r][c]));
            // The third record is marked deleted, so only two companies are migrated.
            DBFMarkRecordDeleted(h, 2, 1);
            DBFClose(h);
        }
        // The library writes ".dbf"; the old list is spelt "Societat.DBF".
        QVERIFY(QFile::rename(QDir(folder).filePath("Societat.dbf"), QString::fromLocal8Bit(dbfPath)));
        setSetting(with(folder));

        frmLogin dlg;
        QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.lastPrompt()));
        // Societat.xml keeps the DBF's row order and DENUMIRE's width of 50, while the grid shows
        // the rows sorted by code; the DBF file itself stays in place.
        const Recordset list = XmlRowset::read(QDir(folder).filePath("Societat.xml"));
        QCOMPARE(list.recordCount(), 2);
        QCOMPARE(list.valueAt(0, 1).toString(), QString::fromUtf8("Ţesăturí Şa"));
        QCOMPARE(list.field(1).size, 50);
        QCOMPARE(gridRow(dlg, 0), QStringList({"01", QString::fromUtf8("Băneasa"), "Zelmar01.mdb"}));
        QCOMPARE(gridRow(dlg, 1), QStringList({"02", QString::fromUtf8("Ţesăturí Şa"), "Zelmar02.mdb"}));
        QVERIFY(QFile::exists(QString::fromLocal8Bit(dbfPath)));

        // Later loads read the XML list only.
        {
            DBFHandle h = DBFOpen(dbfPath.constData(), "rb+");
            QVERIFY(h);
            // Record index 3 is a new row, so a second migration would make the grid show three
            // companies.
            QVERIFY(DBFWriteStringAttribute(h, 3, 0, "09"));
            DBFClose(h);
        }
        frmLogin again;
        QCOMPARE(child<QTableView>(&again, "TDBGrid1")->model()->rowCount(), 2);
    }

    // Names are matched regardless of case, and passwords too. A logged-in name is stored
    // upper-cased and trimmed. A refused name is echoed exactly as typed, blanks and quotes
    // included. Text shaped like SQL is taken as a plain name or password.
    void loginCases_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<int>("type");
        QTest::newRow("admin") << "admin" << "admin" << "" << "ADMIN" << 0;
        QTest::newRow("name and password in any case") << "Ion" << "PAROLA1" << "" << "ION" << 2;
        QTest::newRow("blanks kept for the check, trimmed after") << " Ana " << "secret" << "" << "ANA" << 3;
        // The name is echoed with its trailing blank, so the message holds two spaces before "nu".
        QTest::newRow("unknown user") << "Vasile " << "x" << "Utilizatorul Vasile  nu exista !" << "" << 0;
        QTest::newRow("apostrophe") << "o'brien" << "x" << "Utilizatorul o'brien nu exista !" << "" << 0;
        QTest::newRow("injection as name") << "x' or 'a'='a" << "x"
                                           << "Utilizatorul x' or 'a'='a nu exista !" << "" << 0;
        QTest::newRow("wrong password") << "ion" << "parola2" << "Parola nu este corecta !" << "" << 0;
        QTest::newRow("injection as password") << "admin" << "x' or 'a'='a" << "Parola nu este corecta !" << "" << 0;
        QTest::newRow("empty password") << "admin" << "" << "Parola nu este corecta !" << "" << 0;
        // A NUL can only be pasted; the name would otherwise be read as "admin".
        QTest::newRow("name with a NUL") << QString("admin") + QChar(0) << "admin"
                                         << "Numele utilizatorului contine caractere nepermise !" << "" << 0;
        QTest::newRow("name with a tab") << QString("ion") + QChar(9) << "parola1"
                                         << "Numele utilizatorului contine caractere nepermise !" << "" << 0;
    }

    void loginCases()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, userName);
        QFETCH(int, type);
        const QString folder = companyFolder();
        frmLogin dlg;
        dlg.show();
        QVERIFY(m_messages.shown.isEmpty());
        // A type that no row gives, so a failed login that leaves gTipUtilizator alone can be
        // seen.
        gTipUtilizator = 1;
        login(dlg, user, password);

        // Every attempt, right or wrong, first selects company 01, builds its connection string
        // and calls the version check once, unforced.
        QCOMPARE(gNumeBD, QString("Zelmar01.mdb"));
        QCOMPARE(gDenumireSocietate, QString("SOCIETATE"));
        QVERIFY(gConnectionString.contains("Data Source=" + with(folder) + "Zelmar01.mdb;"));
        QCOMPARE(m_versionChecks, QList<bool>({false}));
        if (message.isEmpty()) {
            QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.lastPrompt()));
            QVERIFY(dlg.OK());
            QVERIFY(!dlg.isVisible());
            QCOMPARE(gUserName, userName);
            QCOMPARE(gTipUtilizator, type);
            QCOMPARE(gContClient, QString("4111"));   // the parameters were loaded
        } else {
            QCOMPARE(prompts(m_messages), QStringList({message}));
            QCOMPARE(m_messages.shown.last().buttons, int(vbCritical));
            QVERIFY(!dlg.OK());
            QVERIFY(dlg.isVisible());
            QCOMPARE(gUserName, QString());
            QCOMPARE(gTipUtilizator, 1);
            QCOMPARE(child<QLineEdit>(&dlg, "txtUserName")->text(), user);
            // On refusal, the parameters are not loaded and the typed name stays in its box.
            QVERIFY(gContClient.isEmpty());
        }
    }

    // TIP values a user cannot have: Null, out of range, text or fractional. Each refuses the
    // login with the same sentence.
    void userTypeThatCannotBeUsedRefuses_data()
    {
        QTest::addColumn<QVariant>("tip");
        QTest::newRow("Null") << QVariant();
        QTest::newRow("4") << QVariant(4);
        QTest::newRow("-1") << QVariant(-1);
        QTest::newRow("text") << QVariant("abc");
        QTest::newRow("1.5") << QVariant(1.5);
    }

    void userTypeThatCannotBeUsedRefuses()
    {
        QFETCH(QVariant, tip);
        const QString folder = companyFolder();
        const QString db = QDir(folder).filePath("Zelmar01.mdb");
        const Connection cn = Connection::open(db);
        // The old table is moved aside under another name, and a new UTILIZATORI is made into
        // which each row's TIP value is inserted as given.
        cn.executeScript("ALTER TABLE UTILIZATORI RENAME TO U_VECHI;"
                         "CREATE TABLE UTILIZATORI (NUME TEXT COLLATE NOCASE PRIMARY KEY, PAROLA TEXT, TIP SMALLINT);");
        cn.execute("INSERT INTO UTILIZATORI VALUES ('ion', ?, ?)", {Value(m_hashParola), Value::fromVariant(tip)});
        // Closes the test's connection before frmLogin opens the changed file.
        Connection::closeAll();

        frmLogin dlg;
        dlg.show();
        gTipUtilizator = 2;
        login(dlg, "ion", "Parola1");
        QCOMPARE(prompts(m_messages), QStringList({"Tipul utilizatorului ion nu este valid !"}));
        QVERIFY(!dlg.OK());
        QCOMPARE(gUserName, QString());
        QCOMPARE(gTipUtilizator, 2);
    }

    void enterInThePasswordBoxLogsIn()
    {
        companyFolder();
        frmLogin dlg;
        dlg.show();
        child<QLineEdit>(&dlg, "txtUserName")->setText("admin");
        // Enter in the name box does not log in.
        QTest::keyClick(child<QLineEdit>(&dlg, "txtUserName"), Qt::Key_Return);
        QVERIFY(!dlg.OK());
        QVERIFY(m_messages.shown.isEmpty());
        QVERIFY(m_versionChecks.isEmpty());
        auto *password = child<QLineEdit>(&dlg, "txtPassword");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The password box shows '*' for each character.
        QCOMPARE(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password), int('*'));
        QTest::keyClicks(password, "admin");
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(dlg.OK());
        QCOMPARE(gUserName, QString("ADMIN"));
        QCOMPARE(m_versionChecks, QList<bool>({false}));   // one login, not two
    }

    void theUserTypesStraightAway()
    {
        companyFolder();
        frmLogin dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // With a company folder set, focus starts in the name box, so typing at once fills it.
        QCOMPARE(dlg.focusWidget(), child<QLineEdit>(&dlg, "txtUserName"));
        QTest::keyClicks(dlg.focusWidget(), "admin");
        QTest::keyClick(dlg.focusWidget(), Qt::Key_Tab);
        QCOMPARE(dlg.focusWidget(), child<QLineEdit>(&dlg, "txtPassword"));
        QTest::keyClicks(dlg.focusWidget(), "admin");
        QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
        QVERIFY(dlg.OK());
        QCOMPARE(gUserName, QString("ADMIN"));
    }

    // The grave-accent key forces the question, and so does any key whose native virtual key is
    // 192; virtual key 65 does not.
    void key192ForcesTheUpgradeQuestion_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<quint32>("virtualKey");
        QTest::addColumn<bool>("forces");
        QTest::newRow("grave accent") << int(Qt::Key_QuoteLeft) << 0u << true;
        QTest::newRow("same key on another layout") << int(Qt::Key_Odiaeresis) << 192u << true;
        QTest::newRow("another key") << int(Qt::Key_A) << 65u << false;
    }

    void key192ForcesTheUpgradeQuestion()
    {
        QFETCH(int, key);
        QFETCH(quint32, virtualKey);
        QFETCH(bool, forces);
        companyFolder();
        frmLogin dlg;
        dlg.show();
        auto *user = child<QLineEdit>(&dlg, "txtUserName");
        user->setFocus();
        // The event carries scan code 0, the row's virtual key, no native modifiers and the text
        // "`".
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, 0, virtualKey, 0, QString("`"));
        QApplication::sendEvent(user, &press);
        QCOMPARE(dlg.Forteaza(), forces);
        QCOMPARE(user->text(), QString("`"));   // the key still reaches the box
        // A failed attempt and then a successful one both pass the forcing flag on to the version
        // check.
        login(dlg, "nimeni", "x");
        login(dlg, "admin", "admin");
        QCOMPARE(m_versionChecks, QList<bool>({forces, forces}));   // the flag stays for later attempts
        QVERIFY(dlg.OK());
    }

    void updateButtonForcesTheUpgradeQuestion()
    {
        companyFolder();
        frmLogin dlg;
        dlg.show();
        child<QLineEdit>(&dlg, "txtUserName")->setText("admin");
        child<QLineEdit>(&dlg, "txtPassword")->setText("admin");
        // The update button logs in like OK, but with a forced version check.
        QTest::mouseClick(child<QPushButton>(&dlg, "cmdActualizare"), Qt::LeftButton);
        QCOMPARE(m_versionChecks, QList<bool>({true}));
        QVERIFY(dlg.OK());
    }

    void companyDatabaseThatCannotBeOpenedStopsTheLogin_data()
    {
        QTest::addColumn<QString>("numeBD");
        QTest::addColumn<QString>("fileContent");
        // A missing file is told as a sentence; any other failure in the error report.
        QTest::addColumn<QString>("told");
        QTest::newRow("missing") << "Zelmar05.mdb" << QString()
                                 << "Baza de date Zelmar05.mdb a societatii LIPSA nu exista in dosarul bazelor de date: a fost "
                                    "stearsa sau mutata !\r\nLista societatilor a fost citita din nou.";
        QTest::newRow("not a database") << "Zelmar06.mdb" << "nu este o baza de date" << QString();
    }

    void companyDatabaseThatCannotBeOpenedStopsTheLogin()
    {
        QFETCH(QString, numeBD);
        QFETCH(QString, fileContent);
        QFETCH(QString, told);
        const QString folder = companyFolder();
        Recordset list(ListaSocietati::fields());
        // The saved list holds only company 05, so the login selects it.
        list.appendRow({Value("05"), Value("LIPSA"), Value(numeBD)});
        ListaSocietati::save(list, folder);
        if (!fileContent.isEmpty()) {
            QFile f(QDir(folder).filePath(numeBD));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(fileContent.toUtf8());
        }
        frmLogin dlg;
        dlg.show();
        login(dlg, "admin", "admin");
        // One message either way, and no version check: the login stops before reaching the check.
        QCOMPARE(m_messages.shown.size(), 1);
        if (!told.isEmpty()) {
            QCOMPARE(m_messages.lastPrompt(), told);
        } else {
            QVERIFY2(m_messages.lastPrompt().startsWith("Eroare "), qPrintable(m_messages.lastPrompt()));
            // Any failure other than a missing file is reported in the short form, naming
            // cmdOK_Click at Linia 45.
            QVERIFY(m_messages.lastPrompt().endsWith(" in procedura cmdOK_Click din Form frmLogin Linia: 45"));
            QVERIFY(!m_messages.shown.last().extended);
        }
        QVERIFY(m_versionChecks.isEmpty());
        QVERIFY(!dlg.OK());
        // A missing database is not created, and an existing file that is not a database is left
        // unchanged, byte for byte.
        QCOMPARE(QFile::exists(QDir(folder).filePath(numeBD)), !fileContent.isEmpty());
        if (!fileContent.isEmpty()) {
            QFile f(QDir(folder).filePath(numeBD));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), fileContent.toUtf8());
        }
    }

    // Each name is something other than a bare file name: a path part, an absolute path, a
    // backslash, a semicolon, sixteen characters or a leading dot.
    void listNamesThatAreNotBareFileNamesAreRefused_data()
    {
        QTest::addColumn<QString>("numeBD");
        QTest::newRow("folder") << "../Zelmar01.mdb";
        QTest::newRow("absolute") << "/tmp/Zelmar01.mdb";
        QTest::newRow("backslash") << "..\\Zelmar01.mdb";
        QTest::newRow("semicolon") << "a;Mode=Read.mdb";
        QTest::newRow("16 characters") << "Zelmar0123456.md";
        QTest::newRow("hidden") << ".Zelmar01.mdb";
    }

    void listNamesThatAreNotBareFileNamesAreRefused()
    {
        QFETCH(QString, numeBD);
        const QString folder = companyFolder();
        Recordset list(ListaSocietati::fields());
        list.appendRow({Value("09"), Value("RAU"), Value(numeBD)});
        ListaSocietati::save(list, folder);
        frmLogin dlg;
        dlg.show();
        login(dlg, "admin", "admin");
        QCOMPARE(prompts(m_messages),
                 QStringList({QString("Baza de date \"%1\" din lista societatilor nu este un nume de fisier valid !").arg(numeBD)}));
        // The refusal comes before any connection string is built.
        QVERIFY(gConnectionString.isEmpty());
        QVERIFY(m_versionChecks.isEmpty());
        QVERIFY(!dlg.OK());
    }

    void emptyOrBrokenListAsksForACompany()
    {
        const QString folder = companyFolder();
        QFile f(QDir(folder).filePath("Societat.xml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An unfinished XML element makes the list unreadable.
        f.write("<xml><nu se termina");
        f.close();
        frmLogin dlg;
        dlg.show();
        QCOMPARE(m_messages.shown.size(), 1);
        // The read failure is reported at LINIA 20, and the grid is left enabled but empty.
        QVERIFY2(m_messages.lastPrompt().endsWith(" LINIA: 20"), qPrintable(m_messages.lastPrompt()));
        QCOMPARE(m_messages.shown.last().buttons, int(vbCritical));
        auto *grid = child<QTableView>(&dlg, "TDBGrid1");
        QVERIFY(grid->isEnabled());
        QCOMPARE(grid->model()->rowCount(), 0);
        m_messages.clear();
        login(dlg, "admin", "admin");
        // With no row to select, OK only asks for a company and never reaches the version check.
        QCOMPARE(prompts(m_messages), QStringList({"Va rugam selectati o societate !"}));
        QVERIFY(m_versionChecks.isEmpty());
    }

    void company01IsRecreatedButNeverOverwritten()
    {
        const QString folder = companyFolder();
        // Another case of the same name is the same database: it is kept as it is.
        QVERIFY(QFile::rename(QDir(folder).filePath("Zelmar01.mdb"), QDir(folder).filePath("ZELMAR01.MDB")));
        // Marks the kept database, so that a copy from the template or a stamp would show.
        exec(QDir(folder).filePath("ZELMAR01.MDB"), "UPDATE KO_INFO SET DENUMIRE = 'PASTRATA', VERSIUNE = 99");
        {
            frmLogin dlg;
            QVERIFY(m_messages.shown.isEmpty());
        }
        QVERIFY(!QFile::exists(QDir(folder).filePath("Zelmar01.mdb")));
        QCOMPARE(scalar(QDir(folder).filePath("ZELMAR01.MDB"), "SELECT DENUMIRE FROM KO_INFO").toString(), QString("PASTRATA"));
        QCOMPARE(scalar(QDir(folder).filePath("ZELMAR01.MDB"), "SELECT VERSIUNE FROM KO_INFO").toInt(), 99);

        // A deleted database is made again from the folder's template at the next load.
        QVERIFY(QFile::remove(QDir(folder).filePath("ZELMAR01.MDB")));
        {
            frmLogin dlg;
            QVERIFY(m_messages.shown.isEmpty());
        }
        QCOMPARE(scalar(QDir(folder).filePath("Zelmar01.mdb"), "SELECT DENUMIRE FROM KO_INFO").toString(), QString("SOCIETATE"));

        // Without the template the list is still shown, and the copy's failure is reported.
        QVERIFY(QFile::remove(QDir(folder).filePath("Zelmar01.mdb")));
        QVERIFY(QFile::remove(QDir(folder).filePath("Zelmar.mdb")));
        frmLogin dlg;
        QCOMPARE(m_messages.shown.size(), 1);
        // The failed copy is reported at LINIA 40.
        QVERIFY2(m_messages.lastPrompt().endsWith(" LINIA: 40"), qPrintable(m_messages.lastPrompt()));
        QCOMPARE(gridRow(dlg, 0), QStringList({"01", "SOCIETATE", "Zelmar01.mdb"}));
        QVERIFY(!QFile::exists(QDir(folder).filePath("Zelmar01.mdb")));
    }

    void stampWritesThePendingName()
    {
        const QString folder = companyFolder();
        gCaleBazaDate = with(folder);
        const QString db = QDir(folder).filePath("Zelmar01.mdb");
        exec(db, "UPDATE KO_INFO SET VERSIUNE = 1");
        gDenumireSocietateNoua = "FIRMA NOUA";
        // Writes the pending name and version 127 into the database, then sets the pending name
        // back to "00".
        basUtilities::ActualizareInfoBD("Zelmar01.mdb");
        QCOMPARE(gDenumireSocietateNoua, QString("00"));
        QCOMPARE(scalar(db, "SELECT DENUMIRE FROM KO_INFO").toString(), QString("FIRMA NOUA"));
        QCOMPARE(scalar(db, "SELECT VERSIUNE FROM KO_INFO").toInt(), 127);
        // Nothing pending (also before the start-up set "00"): the name stays.
        gDenumireSocietateNoua.clear();
        basUtilities::ActualizareInfoBD("Zelmar01.mdb");
        QCOMPARE(scalar(db, "SELECT DENUMIRE FROM KO_INFO").toString(), QString("FIRMA NOUA"));
        // A name with a folder part, or a file that does not exist, throws TvError, and the
        // missing file is not created.
        QVERIFY_THROWS_EXCEPTION(TvError, basUtilities::ActualizareInfoBD("../Zelmar01.mdb"));
        QVERIFY_THROWS_EXCEPTION(TvError, basUtilities::ActualizareInfoBD("Lipsa.mdb"));
        QVERIFY(!QFile::exists(QDir(folder).filePath("Lipsa.mdb")));
    }

    // The login examines the databases folder once a run: a set-up whose users cannot take over
    // what another left (a sticky folder, a folder others write without setgid) gets one sentence
    // for the administrator naming the set-up that works; one that serves gets none.
    void folderSetUpToldOncePerRun_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ownersGroup");
        QTest::addColumn<QString>("told");
        QTest::newRow("its owner's") << 0755 << false << QString();
        QTest::newRow("its owner's alone") << 0700 << false << QString();
        // A group of the owner's own name and no other member, as systems give each user.
        QTest::newRow("its owner's own group writes") << 0775 << true << QString();
        QTest::newRow("group with setgid") << 02770 << false << QString();
        QTest::newRow("group with setgid, others read") << 02775 << false << QString();
        QTest::newRow("group without setgid") << 0770 << false << "setgid";
        QTest::newRow("everyone without setgid") << 0777 << false << "setgid";
        QTest::newRow("everyone, in the owner's own group") << 0777 << true << "setgid";
        QTest::newRow("sticky") << 01777 << false << "sticky";
        QTest::newRow("sticky group with setgid") << 03770 << false << "sticky";
    }

    void folderSetUpToldOncePerRun()
    {
        QFETCH(int, mode);
        QFETCH(bool, ownersGroup);
        QFETCH(QString, told);
        // Giving the folder to another group needs root, so the case is skipped for other users.
        if (::geteuid() != 0)
            QSKIP("a folder of the office's group needs root");
        const QString folder = companyFolder();
        // root's own group is "root", with no other member.
        const gid_t office = ownersGroup ? 0 : 65530;
        // A uid of -1 leaves the owner as it is and changes only the group.
        QVERIFY(::chown(QFile::encodeName(folder).constData(), uid_t(-1), office) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)) == 0);
        // The remedy names the group: a placeholder for root's own group, the group's name when
        // the system knows it, or its number otherwise.
        const struct group *gr = ::getgrgid(office);
        const QString remedy = QString("administratorul sa faca din dosarul %1\r\nun dosar al unui grup al utilizatorilor "
                                       "programului, cu setgid si fara bitul sticky:\r\nchgrp -R %2 %1; chmod -R g+rwX %1; "
                                       "find %1 -type d -exec chmod 2770 {} +")
                                   .arg(folder, office == 0 ? QString("<grupul utilizatorilor>")
                                                : gr         ? QString::fromLocal8Bit(gr->gr_name)
                                                             : QString::number(office));
        // The expected sentence follows told: none, the sticky-bit sentence or the missing-setgid
        // one, each ending with the same remedy.
        QString sentence;
        if (told == "sticky")
            sentence = QString("Dosarul bazelor de date %1 are bitul sticky:\r\nin el doar cel care a facut un fisier il "
                               "poate inlocui sau sterge, asa ca un utilizator\r\nnu poate schimba lista societatilor scrisa "
                               "de altul si nu poate lucra intr-o societate\r\nin care programul altuia s-a oprit in mijlocul "
                               "unei salvari.\r\nCa mai multi utilizatori sa lucreze impreuna, %2")
                           .arg(folder, remedy);
        else if (told == "setgid")
            sentence = QString("Dosarul bazelor de date %1 poate fi scris si de alti utilizatori, dar nu are bitul "
                               "setgid:\r\njurnalul pe care il lasa un program oprit in mijlocul unei salvari ramane al "
                               "grupului propriu al utilizatorului lui,\r\nasa ca ceilalti nu pot lucra in acea societate "
                               "pana cand el porneste din nou programul.\r\nCa mai multi utilizatori sa lucreze impreuna, %2")
                           .arg(folder, remedy);
        // Two logins in one run: only the first shows the sentence, with an exclamation and its
        // own title, and both load the list.
        for (int start = 1; start <= 2; ++start) {
            m_messages.clear();
            frmLogin dlg;
            QCOMPARE(gridRow(dlg, 0).value(0), QString("01"));
            if (start == 1 && !sentence.isEmpty()) {
                QCOMPARE(prompts(m_messages), QStringList{sentence});
                QCOMPARE(m_messages.shown.first().buttons, int(vbExclamation));
                QCOMPARE(m_messages.shown.first().title, QString("Dosarul bazelor de date"));
            } else {
                QCOMPARE(prompts(m_messages), QStringList());
            }
        }
    }

    void longCompanyNamesAreShownWhole()
    {
        const QString folder = companyFolder();
        const QString name = QStringLiteral("Firma de Comisionariat Vamal si Expeditii Internationale SRL");
        Recordset list(ListaSocietati::fields());
        list.appendRow({Value(QStringLiteral("01")), Value(name), Value(QStringLiteral("Zelmar01.mdb"))});
        ListaSocietati::save(list, folder);
        frmLogin dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *grid = child<QTableView>(&dlg, "TDBGrid1");
        QCOMPARE(gridRow(dlg, 0).value(1), name);
        // The name column is wider than the text of the whole name.
        QVERIFY(grid->columnWidth(1) > grid->fontMetrics().horizontalAdvance(name));
    }

    void startUpEndsOnExit()
    {
        companyFolder();
        // There is no splash wait, and main windows come from a counting factory, so the case can
        // see whether one was made.
        Module1::setSplashDuration(0);
        int windowsMade = 0;
        StartupHooks::setMainWindowFactory([&windowsMade]() -> QWidget * {
            ++windowsMade;
            return new QMainWindow;
        });
        bool sawLogin = false;
        QList<QSize> iconSizes;
        // The application icon is cleared, so any icon seen on the login is one the start-up set.
        QApplication::setWindowIcon(QIcon());
        whenLoginShown([&sawLogin, &iconSizes](frmLogin *dlg) {
            sawLogin = true;
            iconSizes = dlg->windowIcon().availableSizes();
            QTest::mouseClick(dlg->findChild<QPushButton *>("cmdIesire"), Qt::LeftButton);
        });
        gDenumireSocietateNoua.clear();
        // Exit on the login makes Main return false without making a main window, and the start-up
        // sets the pending name to "00".
        QVERIFY(!Module1::Main());
        QVERIFY(sawLogin);
        // The program's own icon, at the sizes title bars and task bars ask for.
        QVERIFY(iconSizes.contains(QSize(16, 16)) && iconSizes.contains(QSize(32, 32)));
        QCOMPARE(windowsMade, 0);
        QCOMPARE(gDenumireSocietateNoua, QString("00"));
        // Restores the default main-window factory for later cases.
        StartupHooks::setMainWindowFactory({});
    }

    void startUpShowsTheMainWindowAfterTheLogin()
    {
        const QString folder = companyFolder();
        Module1::setSplashDuration(0);
        gCaleBazaDate.clear();
        // Logs in as admin from inside the modal loop.
        whenLoginShown([this](frmLogin *dlg) { login(*dlg, "admin", "admin"); });
        QVERIFY(Module1::Main());
        // Main takes the databases folder from the stored setting into gCaleBazaDate.
        QCOMPARE(gCaleBazaDate, with(folder));
        QWidget *frame = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmMain" && w->isVisible())
                frame = w;
        QVERIFY(frame);
        // The main window's title carries the logged-in company's name.
        QCOMPARE(frame->windowTitle(), QString("Zelmar Tolvanix - SOCIETATE"));
        // The main window deletes itself on close, so closing it here frees it.
        QVERIFY(frame->testAttribute(Qt::WA_DeleteOnClose));
        frame->close();
        QCOMPARE(gUserName, QString("ADMIN"));
    }
};

// QTEST_MAIN makes the full application object that the widgets need.
QTEST_MAIN(tst_Login)
#include "tst_login.moc"
