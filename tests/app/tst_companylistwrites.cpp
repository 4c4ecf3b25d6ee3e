/*
 * Tests writes to the company list from a station whose view is stale. Each test starts in a fresh
 * folder holding the template database as Zelmar.mdb and Zelmar01.mdb, a list made by ensure, and
 * company 03 "Firma X". staleWritesAreRefused takes station A's row of 03, lets changeElsewhere
 * play station B, and snapshots the list and the 03 database. A's delete, rename or add must then
 * fail with the exact message and leave both files byte-for-byte unchanged. The row shown again
 * afterwards must be writable. currentWritesGoThrough checks the same writes from a current view,
 * and that a company created again gets a new stamp.
 */
#include "Connection.h"
#include "CompanyListFixture.h"
#include "ListaSocietati.h"
#include "Session.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The writes of the company list from a workstation that shows an older list: station A read the
// list and its files, station B changed them since; A's write is refused with nothing changed.
class tst_CompanyListWrites : public QObject {
    Q_OBJECT

    int m_counter = 0;
    // Always ends in "/", so file() joins names by plain concatenation.
    QString m_folder;

    QString file(const QString &name) const { return m_folder + name; }

    static QByteArray bytes(const QString &path) { return CompanyListFixture::bytes(path); }

    // The row of that code as a window shows it now.
    ListaSocietati::Rand shown(const QString &cod) const { return CompanyListFixture::shown(m_folder, cod); }

    QString info(const QString &name) const
    {
        // Reads the name stored inside the database itself, not the list's name, and closes that
        // file's connection before returning.
        const QString s = Connection::open(file(name)).scalar("SELECT DENUMIRE FROM KO_INFO").toString();
        Connection::closeFile(file(name));
        return s;
    }

    void add(const QString &cod, const QString &name)
    {
        Recordset list;
        // The Recordset is filled by the call and not used; a failure prints the call's message.
        const BllResult r = ListaSocietati::adauga(m_folder, cod, name, &list);
        QVERIFY2(r.ok, qPrintable(r.message));
    }

    // What station B does meanwhile.
    void changeElsewhere(const QString &change)
    {
        Recordset list;
        // Every "deleted" and "created again" case first deletes the row as it is shown now.
        if (change == "deleted" || change.startsWith("created again")) {
            QVERIFY(ListaSocietati::sterge(m_folder, shown("03"), &list).ok);
            if (change == "created again, another name")
                add("03", "Firma Y");
            else if (change == "created again, the same name")
                add("03", "Firma X");
        } else if (change == "created") {
            add("03", "Firma Y");
        } else if (change == "renamed") {
            QVERIFY(ListaSocietati::redenumeste(m_folder, {{shown("03"), Value("Firma Z")}}, &list).ok);
        } else if (change == "its file replaced") {
            // Another database copied in under the company's file name.
            QVERIFY(QFile::remove(file("Zelmar03.mdb")));
            QVERIFY(QFile::copy(file("Zelmar01.mdb"), file("Zelmar03.mdb")));
        } else if (change == "its file made after it was shown missing") {
            // Used only after the test removed Zelmar03.mdb before taking A's view.
            QVERIFY(QFile::copy(file("Zelmar01.mdb"), file("Zelmar03.mdb")));
        } else if (change == "its company renamed in its parameters") {
            // Changes only the name stored in the database, leaving the list untouched.
            Connection::open(file("Zelmar03.mdb")).execute("UPDATE KO_INFO SET DENUMIRE = 'Firma X Noua'");
            Connection::closeFile(file("Zelmar03.mdb"));
        }
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void init()
    {
        Session::reset();
        // The counter gives each test and data row its own folder, so no state carries over.
        m_folder = QDir(TestSupport::tempDir()).filePath(QString("scrieri-%1").arg(++m_counter)) + "/";
        QDir().mkpath(m_folder);
        QVERIFY(QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", file("Zelmar.mdb")));
        QVERIFY(QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", file("Zelmar01.mdb")));
        QVERIFY(ListaSocietati::ensure(m_folder));
        gCaleBazaDate = m_folder;
        gDenumireSocietateNoua = "00";
        add("03", "Firma X");
    }

    void cleanup() { Connection::closeAll(); }

    void staleWritesAreRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("message");
        // %1 is filled with the delete or rename sentence below.
        const QString row = "Societatea 03 a fost modificata sau stearsa la alta statie de lucru ! %1 "
                            "Lista societatilor a fost citita din nou.";
        const QString file = "Baza de date Zelmar03.mdb a societatii 03 a fost creata, inlocuita sau stearsa la alta statie "
                             "de lucru ! Stergerea nu se poate efectua ! Lista societatilor a fost citita din nou.";
        const QString del = row.arg("Stergerea nu se poate efectua !");
        const QString ren = row.arg("Denumirea nu a fost salvata !");
        QTest::newRow("delete: deleted") << "deleted" << "delete" << del;
        QTest::newRow("delete: created again, another name") << "created again, another name" << "delete" << del;
        // For delete, the file message is expected where the list row reads as before (same name,
        // or only the file or its stored name changed). Otherwise the row message is expected.
        QTest::newRow("delete: created again, the same name") << "created again, the same name" << "delete" << file;
        QTest::newRow("delete: renamed") << "renamed" << "delete" << del;
        QTest::newRow("delete: its file replaced") << "its file replaced" << "delete" << file;
        QTest::newRow("delete: its company renamed in its parameters") << "its company renamed in its parameters" << "delete" << file;
        QTest::newRow("delete: its file made after it was shown missing") << "its file made after it was shown missing" << "delete"
                                                                        << file;
        QTest::newRow("rename: deleted") << "deleted" << "rename" << ren;
        QTest::newRow("rename: created again, another name") << "created again, another name" << "rename" << ren;
        QTest::newRow("rename: created again, the same name") << "created again, the same name" << "rename" << ren;
        QTest::newRow("rename: renamed") << "renamed" << "rename" << ren;
        // Rename expects the row message in every case, even when only the file was replaced.
        QTest::newRow("rename: its file replaced") << "its file replaced" << "rename" << ren;
        // For add, the test first deletes 03, so A's view has no 03; B then creates it and A's add
        // meets an existing code.
        QTest::newRow("add: created") << "created" << "add"
                                      << "Acest cod de societate exista deja ! Adaugarea nu se poate efectua !";
    }

    void staleWritesAreRefused()
    {
        QFETCH(QString, change);
        QFETCH(QString, write);
        QFETCH(QString, message);
        // Removed before A's view is taken, so A sees the file missing and B's copy appears after.
        if (change == "its file made after it was shown missing")
            QVERIFY(QFile::remove(file("Zelmar03.mdb")));
        if (write == "add")
            changeElsewhere("deleted");
        // Station A's view of the list.
        const ListaSocietati::Rand a = shown("03");
        changeElsewhere(change);
        // Connections are closed before the bytes are taken, so the snapshot is what is on disk.
        Connection::closeAll();
        const QByteArray list = bytes(file("Societat.xml"));
        const QByteArray database = bytes(file("Zelmar03.mdb"));

        Recordset after;
        BllResult result;
        if (write == "delete")
            result = ListaSocietati::sterge(m_folder, a, &after);
        else if (write == "rename")
            result = ListaSocietati::redenumeste(m_folder, {{a, Value("Numele lui A")}}, &after);
        else
            result = ListaSocietati::adauga(m_folder, "03", "Firma A", &after);
        QVERIFY(!result.ok);
        QCOMPARE(result.message, message);
        QCOMPARE(bytes(file("Societat.xml")), list);
        QCOMPARE(bytes(file("Zelmar03.mdb")), database);
        // The list handed back after the refusal must match a fresh load of the list.
        QCOMPARE(after.recordCount(), ListaSocietati::load(m_folder).recordCount());
        // A refused write must leave no file ending in "~sters" behind, hidden ones included.
        QVERIFY(QDir(m_folder).entryList({"*~sters"}, QDir::Files | QDir::Hidden).isEmpty());
        if (change.startsWith("created again"))
            QCOMPARE(info("Zelmar03.mdb"), change.endsWith("another name") ? QString("Firma Y") : QString("Firma X"));

        // Shown again, the row is what the station writes.
        const ListaSocietati::Rand again = shown("03");
        // After "deleted", 03 no longer exists, so there is nothing to delete again.
        if (write == "delete" && change != "deleted") {
            QVERIFY(ListaSocietati::sterge(m_folder, again, &after).ok);
            QVERIFY(!ListaSocietati::hasCode(ListaSocietati::load(m_folder), "03"));
            // Deleting the company also removes its database file.
            QVERIFY(!QFile::exists(file("Zelmar03.mdb")));
        }
    }

    // The same writes from a list that is still what is stored go through.
    void currentWritesGoThrough()
    {
        Recordset list;
        QVERIFY(ListaSocietati::redenumeste(m_folder, {{shown("03"), Value("Firma Noua")}}, &list).ok);
        QCOMPARE(shown("03").denumire.toString(), QString("Firma Noua"));
        // Renaming changes the list only; the name stored in the database stays "Firma X".
        QCOMPARE(info("Zelmar03.mdb"), QString("Firma X"));
        QVERIFY(ListaSocietati::sterge(m_folder, shown("03"), &list).ok);
        QVERIFY(!QFile::exists(file("Zelmar03.mdb")));
        // Only one row remains after 03 is deleted.
        QCOMPARE(list.recordCount(), 1);
        // A company made again under a code has a file of its own.
        add("03", "Firma X");
        const qint64 first = shown("03").bd.stamp;
        QVERIFY(ListaSocietati::sterge(m_folder, shown("03"), &list).ok);
        add("03", "Firma X");
        // Same code and name, yet the new file's stamp differs from the deleted one's and is
        // positive.
        QVERIFY(shown("03").bd.stamp != first);
        QVERIFY(shown("03").bd.stamp > 0);
    }
};

QTEST_GUILESS_MAIN(tst_CompanyListWrites)
#include "tst_companylistwrites.moc"
