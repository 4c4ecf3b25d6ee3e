/*
 * Tests reading of the company list file at login, in its XML rowset form and in the older dBase
 * form it is migrated from. Each test builds files in a folder of its own: head, row and tail
 * assemble XML by hand, writeDbf writes a dBase list, and readFile checks afterwards that a
 * refused file was left unchanged. Lists past a bound must raise TvError, and nothing may replace
 * them. Other tests stage what an interrupted create, delete or copy left behind and check what
 * finishInterrupted, adauga or startUp leaves in the folder.
 */
#include "ListaSocietati.h"
#include "RecordingPresenter.h"
#include "TestSupport.h"
#include "TvError.h"
#include "XmlRowset.h"
#include "frmLogin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTableView>
#include <QtTest>
#include <shapefil.h>
#include <sys/resource.h>

// The company list file read at every login: bounded against damaged or hostile files, and the
// old dBase list migrated only when it is whole.
class tst_CompanyList : public QObject {
    Q_OBJECT

    int m_counter = 0;

    // Each call makes a new folder numbered from m_counter, so no test sees another's files. The
    // trailing slash lets callers append file names directly.
    QString newFolder()
    {
        const QString path = QDir(TestSupport::tempDir()).filePath(QString("lista-%1").arg(++m_counter));
        QDir().mkpath(path);
        return path + "/";
    }

    // Declares COD, DENUMIRE and NUMEBD, then C3 up to C(columns-1). For example, head(5) declares
    // five columns, the last two being C3 and C4. The rs:data element is left open, so rows and
    // tail() can follow.
    static QByteArray head(int columns)
    {
        QByteArray x = R"(<xml xmlns:s="uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882" xmlns:dt="uuid:C2F41010-65B3-11d1-A29F-00AA00C14882" xmlns:rs="urn:schemas-microsoft-com:rowset" xmlns:z="#RowsetSchema">
<s:Schema id="RowsetSchema"><s:ElementType name="row" content="eltOnly">
<s:AttributeType name="COD"><s:datatype dt:type="string" rs:dbtype="str" dt:maxLength="2"/></s:AttributeType>
<s:AttributeType name="DENUMIRE"><s:datatype dt:type="string" rs:dbtype="str" dt:maxLength="50"/></s:AttributeType>
<s:AttributeType name="NUMEBD"><s:datatype dt:type="string" rs:dbtype="str" dt:maxLength="15"/></s:AttributeType>
)";
        for (int c = 3; c < columns; ++c)
            x += "<s:AttributeType name=\"C" + QByteArray::number(c)
                 + "\"><s:datatype dt:type=\"string\" dt:maxLength=\"255\"/></s:AttributeType>\n";
        return x + "</s:ElementType></s:Schema>\n<rs:data>\n";
    }

    // NUMEBD is derived from the code, so "07" gives "Zelmar07.mdb". Any extra bytes are pasted
    // inside the element as further attributes.
    static QByteArray row(const QByteArray &cod, const QByteArray &name, const QByteArray &extra = QByteArray())
    {
        return "<z:row COD=\"" + cod + "\" DENUMIRE=\"" + name + "\" NUMEBD=\"Zelmar" + cod + ".mdb\"" + extra + "/>\n";
    }

    static QByteArray tail() { return "</rs:data></xml>\n"; }

    // A failed QVERIFY or QCOMPARE here is recorded but only returns from this helper, so the
    // calling test carries on.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    // Returns an empty array when the file cannot be opened, so a missing file compares equal to
    // an empty one.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // getrusage reports the process's peak resident size, which never falls. Callers can therefore
    // only measure growth of that peak across a step.
    static long maxRssKb()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

    // A dBase list of three companies; returns its path.
    static QString writeDbf(const QString &folder)
    {
        // The file is created as "Societat.dbf" and then renamed to "Societat.DBF", and the
        // renamed path is returned. The rename's result is not checked here;
        // dbfMigrationTakesOnlyWholeFiles checks that the file exists.
        const QByteArray path = QFile::encodeName(folder + "Societat.dbf");
        DBFHandle h = DBFCreate(path.constData());
        if (!h)
            return QString();
        DBFAddField(h, "COD", FTString, 2, 0);
        DBFAddField(h, "DENUMIRE", FTString, 50, 0);
        DBFAddField(h, "NUMEBD", FTString, 15, 0);
        // Three records with codes 01 to 03, each field within the width declared above.
        const char *rows[][3] = {{"01", "Prima", "Zelmar01.mdb"}, {"02", "A doua", "Zelmar02.mdb"}, {"03", "A treia", "Zelmar03.mdb"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                DBFWriteStringAttribute(h, r, c, rows[r][c]);
        DBFClose(h);
        const QString dbf = folder + "Societat.DBF";
        QFile::rename(QString::fromLocal8Bit(path), dbf);
        return dbf;
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }

    // First, while the process is small: the peak it reaches is then the reader's own.
    void thousandsOfColumnsAreRefusedInLittleMemory()
    {
        const QString folder = newFolder();
        // Declares 21000 columns, then adds rows until there are 20 of them or the file reaches 2
        // MiB.
        QByteArray bytes = head(21000);
        for (int r = 0; r < 20 && bytes.size() < 2 * 1024 * 1024; ++r)
            bytes += row(QByteArray::number(10 + r), "Firma");
        bytes += tail();
        // Confirms the file really is over two million bytes, so the reader meets a large input,
        // not a small one.
        QVERIFY(bytes.size() > 2 * 1000 * 1000);
        writeFile(folder + "Societat.xml", bytes);

        // The peak may rise by under 100 * 1024 KB while the load is refused.
        const long before = maxRssKb();
        try {
            ListaSocietati::load(folder);
            QFAIL("a list of 21000 columns was read");
        } catch (const TvError &e) {
            // This same error number is expected for every list refused in this file.
            QCOMPARE(e.number(), -2147467259L);
            QVERIFY2(e.description().contains("64 de coloane"), qPrintable(e.description()));
        }
        const long grown = maxRssKb() - before;
        QVERIFY2(grown < 100 * 1024, qPrintable(QString("%1 KB").arg(grown)));
        // The refused file must be left byte for byte as written.
        QCOMPARE(readFile(folder + "Societat.xml"), bytes);
    }

    void listsBeyondTheBoundsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // There are 5001 rows, one more than the 5000 named in the expected message. Codes repeat
        // as r % 100.
        QByteArray manyRows = head(3);
        for (int r = 0; r < 5001; ++r)
            manyRows += "<z:row COD=\"" + QByteArray::number(r % 100) + "\"/>\n";
        QTest::newRow("rows") << manyRows + tail() << "5000 de randuri";
        // The value is 1025 characters long, one more than the 1024 in the message.
        QTest::newRow("long value") << head(3) + row("02", QByteArray(1025, 'x')) + tail() << "1024 de caractere";
        // The NUMEBD column's name is replaced with a name of 2000 characters.
        QTest::newRow("long column name") << head(3).replace("name=\"NUMEBD\"", "name=\"" + QByteArray(2000, 'N') + "\"") + tail()
                                          << "1024 de caractere";
        QByteArray attributes;
        for (int a = 0; a < 40000; ++a)
            attributes += " a" + QByteArray::number(a) + "=\"\"";
        // One row carries 40000 empty attributes; the message expected names a byte bound
        // (octeti).
        QTest::newRow("one row of 40000 attributes") << head(3) + row("02", "Firma", attributes) + tail() << "octeti";
        // Eight MiB of spaces between the last row and the tail push the file past the size bound.
        QTest::newRow("file over 8 MB") << head(3) + row("02", "Firma") + QByteArray(8 * 1024 * 1024, ' ') + tail()
                                        << "octeti";
    }

    void listsBeyondTheBoundsAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString folder = newFolder();
        writeFile(folder + "Societat.xml", bytes);
        try {
            ListaSocietati::load(folder);
            QFAIL("the list was read");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), -2147467259L);
            QVERIFY2(e.description().contains(reason), qPrintable(e.description()));
        }
        // Nothing replaces a list that cannot be read.
        QVERIFY(!ListaSocietati::ensure(folder));
        QCOMPARE(readFile(folder + "Societat.xml"), bytes);
    }

    void fullListWithinTheBoundsIsRead()
    {
        // Every code a company can have, with names of the greatest length.
        const QString folder = newFolder();
        QByteArray bytes = head(3);
        // Thirty-six characters give 36 * 36 = 1296 two-character codes. Each name is 50
        // characters, the DENUMIRE maxLength declared by head.
        const QByteArray chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        for (const char a : chars)
            for (const char b : chars)
                bytes += row(QByteArray(1, a) + b, QByteArray(50, 'N'));
        writeFile(folder + "Societat.xml", bytes + tail());
        QCOMPARE(ListaSocietati::load(folder).recordCount(), 36 * 36);
    }

    void loginShowsTheListReadFailure()
    {
        const QString folder = newFolder();
        // A database named for company 01 is present, but the list declares 100 columns, past the
        // 64 named in the message.
        QVERIFY(QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", folder + "Zelmar.mdb"));
        QVERIFY(QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", folder + "Zelmar01.mdb"));
        writeFile(folder + "Societat.xml", head(100) + tail());
        // The folder is stored under DatabasesPath. Constructing frmLogin then reads the list
        // there, and RecordingPresenter records each message it shows.
        QSettings("ZELMAR", "Setari").setValue("DatabasesPath", folder);
        RecordingPresenter messages;
        frmLogin dlg;
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.lastPrompt(),
                 QString("-2147467259 - Fisierul XML nu poate fi citit: declara mai mult de 64 de coloane LINIA: 20"));
        // After the failure the grid shows no companies.
        QCOMPARE(TestSupport::child<QTableView>(&dlg, "TDBGrid1")->model()->rowCount(), 0);
    }

    void loginReportsADamagedOldListWhole()
    {
        // A folder name holding a place marker stays as it is in the message.
        const QString folder = QDir(TestSupport::tempDir()).filePath("baze%1 %2") + "/";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", folder + "Zelmar.mdb"));
        const QString dbf = writeDbf(folder);
        QByteArray bytes = readFile(dbf);
        // Cutting 20 bytes from the end damages the last record, so the whole file must be
        // refused.
        bytes.chop(20);
        writeFile(dbf, bytes);
        QSettings("ZELMAR", "Setari").setValue("DatabasesPath", folder);
        RecordingPresenter messages;
        frmLogin dlg;
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.lastPrompt(), QString("14 - Fisierul %1 este deteriorat: nu se preia nicio societate din el LINIA: 10")
                                            .arg(QDir::toNativeSeparators(dbf)));
        // No XML list is created from a damaged dBase file.
        QVERIFY(!QFile::exists(folder + "Societat.xml"));
    }

    void deletesStoppedHalfwayAreFinished()
    {
        // A delete stopped after setting its database aside: company 07 is still listed, 08 is not.
        const QString folder = newFolder();
        // Company 07 is listed and 08 is not; this is what decides the fate of each set-aside
        // file.
        Recordset list(ListaSocietati::fields());
        list.appendRow({Value("01"), Value("Prima"), Value("Zelmar01.mdb")});
        list.appendRow({Value("07"), Value("Sapte"), Value("Zelmar07.mdb")});
        ListaSocietati::save(list, folder);
        // Each file holds its own name as content, so the check below can tell which file was
        // moved back.
        for (const char *name : {"Zelmar07.mdb~sters", "Zelmar08.mdb~sters", "Altceva~sters"})
            writeFile(folder + name, name);

        // Because 07 is listed, its set-aside file is renamed back to Zelmar07.mdb. Because 08 is
        // not, its file is removed. Altceva~sters is not named like a company database and stays.
        ListaSocietati::finishInterrupted(folder);
        QCOMPARE(readFile(folder + "Zelmar07.mdb"), QByteArray("Zelmar07.mdb~sters"));
        QVERIFY(!QFile::exists(folder + "Zelmar07.mdb~sters"));
        QVERIFY(!QFile::exists(folder + "Zelmar08.mdb~sters"));
        QVERIFY(!QFile::exists(folder + "Zelmar08.mdb"));
        QVERIFY(QFile::exists(folder + "Altceva~sters"));

        // A database of that name made meanwhile is never replaced.
        writeFile(folder + "Zelmar07.mdb~sters", "vechi");
        // Zelmar07.mdb now exists, so the new set-aside file stays beside it untouched.
        ListaSocietati::finishInterrupted(folder);
        QCOMPARE(readFile(folder + "Zelmar07.mdb"), QByteArray("Zelmar07.mdb~sters"));
        QCOMPARE(readFile(folder + "Zelmar07.mdb~sters"), QByteArray("vechi"));
    }

    // What a write stopped by a kill left, as the next start finds it (company 07 listed, 08 not),
    // and what the folder holds once that start has finished it.
    void interruptedWritesAreFinishedAtStart_data()
    {
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("create stopped before its row") << QStringList{"Zelmar08.mdb~nou", "Zelmar08.mdb~nou-journal"} << QStringList{};
        QTest::newRow("create stopped after its row") << QStringList{"Zelmar07.mdb~nou"} << QStringList{"Zelmar07.mdb=Zelmar07.mdb~nou"};
        QTest::newRow("create whose name is taken") << QStringList{"Zelmar07.mdb", "zelmar07.mdb~NOU"} << QStringList{"Zelmar07.mdb=Zelmar07.mdb"};
        // On a share without a rename that never replaces, a kill between the name's reservation
        // and the rename over it.
        QTest::newRow("create stopped between reserving its name and its rename")
            << QStringList{"Zelmar07.mdb=TOLVANIX-REZERVARE Zelmar07.mdb~nou\n", "Zelmar07.mdb~nou"}
            << QStringList{"Zelmar07.mdb=Zelmar07.mdb~nou"};
        QTest::newRow("reservation of another file") << QStringList{"Zelmar07.mdb=TOLVANIX-REZERVARE Zelmar08.mdb~nou\n", "Zelmar07.mdb~nou"}
                                                     << QStringList{"Zelmar07.mdb=TOLVANIX-REZERVARE Zelmar08.mdb~nou\n"};
        QTest::newRow("delete stopped after its row") << QStringList{"Zelmar08.mdb~sters"} << QStringList{};
        QTest::newRow("copy of the list") << QStringList{"Societat.xml.aB12xZ", "Societat.xml.vechi"} << QStringList{"Societat.xml.vechi=Societat.xml.vechi"};
        QTest::newRow("mark nobody holds") << QStringList{".Zelmar07.mdb.folosit"} << QStringList{};
        QTest::newRow("lock of a writer killed before it wrote it") << QStringList{".Societat.xml.lock="} << QStringList{};
    }

    void interruptedWritesAreFinishedAtStart()
    {
        QFETCH(QStringList, left);
        QFETCH(QStringList, after);
        const QString folder = newFolder();
        Recordset list(ListaSocietati::fields());
        list.appendRow({Value("01"), Value("Prima"), Value("Zelmar01.mdb")});
        list.appendRow({Value("07"), Value("Sapte"), Value("Zelmar07.mdb")});
        ListaSocietati::save(list, folder);
        // Company 01 has its database, and that file is left out of the comparison below.
        writeFile(folder + "Zelmar01.mdb", "01");
        for (const QString &entry : left) {
            // An entry is either "name=content" or just a name, in which case the file holds its
            // own name.
            const QString name = entry.section('=', 0, 0);
            writeFile(folder + name, entry.contains('=') ? entry.section('=', 1).toUtf8() : name.toUtf8());
            QFile f(folder + name);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Each staged file's modification time is set ten seconds in the past before
            // finishInterrupted runs.
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-10), QFileDevice::FileModificationTime));
        }

        ListaSocietati::finishInterrupted(folder);
        QStringList found;
        // Hidden files are included, so dot-named marks and locks count too. Each remaining file
        // is listed as name=content, in entryList's order, to match after.
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (name != "Societat.xml" && name != "Zelmar01.mdb")
                found << name + "=" + readFile(folder + name);
        QCOMPARE(found, after);
        // Whatever was finished, the list itself keeps its two rows.
        QCOMPARE(ListaSocietati::load(folder).recordCount(), 2);
    }

    // A delete stopped after its row left the list leaves its file set aside; a create of that
    // code (not listed, so the delete went through) removes it.
    void createRemovesWhatAStoppedDeleteLeft()
    {
        const QString folder = newFolder();
        QVERIFY(QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", folder + "Zelmar.mdb"));
        // ensure creates the list from the template database, so the folder starts with a valid
        // list.
        QVERIFY(ListaSocietati::ensure(folder));
        writeFile(folder + "Zelmar08.mdb~sters", "sters");
        Recordset list;
        QVERIFY(ListaSocietati::adauga(folder, "08", "Opt", &list).ok);
        // Creating code 08 removes the file a stopped delete set aside and makes a fresh
        // Zelmar08.mdb.
        QVERIFY(!QFile::exists(folder + "Zelmar08.mdb~sters"));
        QVERIFY(QFile::exists(folder + "Zelmar08.mdb"));
        // A later start finds nothing left to finish, so only the list and the two databases
        // remain.
        ListaSocietati::startUp(folder);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Societat.xml", "Zelmar.mdb", "Zelmar08.mdb"}));
    }

    void dbfMigrationTakesOnlyWholeFiles_data()
    {
        QTest::addColumn<int>("declared");   // records the header declares; -1: as written
        QTest::addColumn<int>("cut");        // bytes cut from the end of the file
        QTest::addColumn<int>("rows");       // rows migrated; -1: refused
        QTest::newRow("whole") << -1 << 0 << 3;
        QTest::newRow("without the end-of-file mark") << -1 << 1 << 3;
        QTest::newRow("count larger than the file") << 60000 << 0 << -1;
        QTest::newRow("count of 2^31-1") << 0x7fffffff << 0 << -1;
        QTest::newRow("last record cut") << -1 << 10 << -1;
    }

    void dbfMigrationTakesOnlyWholeFiles()
    {
        QFETCH(int, declared);
        QFETCH(int, cut);
        QFETCH(int, rows);
        const QString folder = newFolder();
        const QString dbf = writeDbf(folder);
        QVERIFY(QFile::exists(dbf));
        QByteArray bytes = readFile(dbf);
        if (declared >= 0) {
            // Writes the declared count little-endian into header bytes 4 to 7, the dBase record
            // count. For example, 60000 (0xEA60) becomes 60 EA 00 00.
            for (int i = 0; i < 4; ++i)
                bytes[4 + i] = char((quint32(declared) >> (8 * i)) & 0xff);
        }
        // Cutting one byte removes only the end-of-file mark, which still migrates. Cutting ten
        // bytes reaches into the last record, which is refused.
        bytes.chop(cut);
        writeFile(dbf, bytes);

        // When rows is not negative, migration must succeed and yield exactly that many companies.
        if (rows >= 0) {
            QVERIFY(ListaSocietati::ensure(folder));
            QCOMPARE(ListaSocietati::load(folder).recordCount(), rows);
            return;
        }
        // Otherwise ensure must throw, naming the file as damaged, and no XML list may be left.
        try {
            ListaSocietati::ensure(folder);
            QFAIL("a damaged list was migrated");
        } catch (const TvError &e) {
            QVERIFY2(e.description().contains("este deteriorat"), qPrintable(e.description()));
        }
        QVERIFY(!QFile::exists(folder + "Societat.xml"));
    }
};

// QTEST_MAIN creates the application object the login dialog tests need, then runs every slot in
// order.
QTEST_MAIN(tst_CompanyList)
#include "tst_companylist.moc"
