/*
 * Tests ExportIE and ImportIE on the XML exchange file between two offices. exported() has office
 * 01 write its 2026 file. office02() builds a receiving company whose partners and accounts
 * overlap that file in chosen ways. import() turns both ways of failing, a false BllResult and a
 * thrown TvError, into one message, with an empty string meaning success. The export tests check
 * the file's layout and the KO_LINII marks, and that a full or read-only disk or a failing step
 * leaves file and marks untouched. The import tests check the merge, a repeated import, refusal of
 * the office's own file, and that bad files or failing merge steps leave ExchangeFixture::digest
 * unchanged.
 */
#include "Connection.h"
#include "ExchangeFixture.h"
#include "ExportIE.h"
#include "ImportIE.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "TvError.h"

#include <QDomDocument>
#include <QFile>
#include <QtTest>

#include <functional>

// The exchange file between two offices: what the export writes and marks, what the import merges,
// and that a bad file or a failing step leaves the company exactly as it was.
class tst_ExchangeFile : public QObject {
    Q_OBJECT

    RecordingPresenter m_presenter;

    // The file office 01 exports for 2026.
    static QString exported()
    {
        const Connection a = ExchangeFixture::office01();
        // Partners 3 and 4 get tariff 5. The import test can then see the key reach the tmp_Ter
        // staging table but not KO_TER.
        a.execute(QStringLiteral("UPDATE KO_TER SET ID_Tarif = 5 WHERE COD IN (3, 4)"));
        const QString path = ExportIE::FisierExport();
        // The header checked in exportWritesTheDocumentAndMarksTheInterval shows this call writing
        // TipPlanCont=1 and EsteCentru=False.
        ExportIE::GenerateXML(QStringLiteral("01"), QDate(2026, 1, 1), QDate(2026, 12, 31), 1, false, path);
        return path;
    }

    // Office 02: a partner under a code the file also uses, two partners of one name, a nameless
    // partner, and one account of the file's chart.
    static Connection office02()
    {
        const Connection b = ExchangeFixture::company(QStringLiteral("B"), QStringLiteral("02"));
        // Partner 1 shares its code with the file and, apart from case, its name.
        ExchangeFixture::partner(b, 1, QStringLiteral("alfa srl"));
        // Two partners with one name in different case, both of which a same-named file partner
        // must be linked to.
        ExchangeFixture::partner(b, 7, QStringLiteral("BETA SA"));
        ExchangeFixture::partner(b, 8, QStringLiteral("beta sa"));
        ExchangeFixture::partner(b, 9, QStringLiteral("Zeta"));
        // A partner with NULL NUME, which must neither match nor block any file partner.
        b.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME) VALUES (20, NULL)"));
        // An account the file also carries; it must keep its own title and amounts through the
        // import.
        ExchangeFixture::account(b, QStringLiteral("4111.1"), QStringLiteral("Clienti B"), 999);
        return b;
    }

    // Renders every record as comma-joined cells, with null shown as "-", and joins records with
    // ';', e.g. "1,1,E;3,1,-".
    static QString rows(const Connection &c, const QString &sql)
    {
        const Recordset rs = c.query(sql);
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList cells;
            for (int col = 0; col < rs.fieldCount(); ++col) {
                const Value v = rs.valueAt(r, col);
                cells.append(v.isNull() ? QStringLiteral("-") : v.toString());
            }
            out.append(cells.join(u','));
        }
        return out.join(u';');
    }

    // A file that cannot be opened gives an empty array, which the byte comparisons then fail on.
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    static QString writeFile(const QByteArray &bytes, const QString &name = QStringLiteral("ExportRau.xml"))
    {
        const QString path = QDir(TestSupport::tempDir()).filePath(name);
        QFile f(path);
        // Truncate keeps no tail of an earlier, longer file.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

    // Imports the file into the session's company: "" on success, else the message it gave.
    static QString import(const QString &path)
    {
        try {
            const BllResult r = ImportIE::Importa(ImportIE::Incarca(path));
            return r ? QString() : r.message;
        } catch (const TvError &e) {
            return e.description();
        }
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void exportWritesTheDocumentAndMarksTheInterval()
    {
        const QString path = exported();
        // Opens the session's company, the one exported() wrote from.
        const Connection a = Connection::openConnectionString(gConnectionString);
        // Documents 1 and 2 fall inside 2026 and get CodIE 'E' on each line; documents 3 and 4
        // stay unmarked.
        QCOMPARE(rows(a, "SELECT NDI, NRLINIE, CodIE FROM KO_LINII ORDER BY NDI, NRLINIE"),
                 QString("1,1,E;1,2,E;2,1,E;3,1,-;4,1,-"));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDomDocument doc;
        // Namespace processing must be on for elementsByTagNameNS below to find the schema and row
        // elements.
        QVERIFY(doc.setContent(&file, true));
        const QDomElement ie = doc.documentElement();
        QCOMPARE(ie.tagName(), QString("IE"));
        QStringList children, header, tables;
        for (QDomElement e = ie.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            children.append(e.tagName());
        QCOMPARE(children, QStringList({"HEADER", "Tables"}));
        for (QDomElement e = ie.firstChildElement("HEADER").firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            header.append(e.tagName() + "=" + e.text());
        QCOMPARE(header, QStringList({"CodCC=01", "DataInceput=2026-01-01", "DataSfarsit=2026-12-31", "TipPlanCont=1",
                                      "EsteCentru=False"}));
        for (QDomElement e = ie.firstChildElement("Tables").firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            tables.append(e.tagName());
        QCOMPARE(tables, QStringList({"Terti", "PlanConturi", "Linii", "CC", "Jurnale"}));

        // Partners' columns in the order offices on the older program copy them by.
        const QString s = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
        const QDomElement terti = ie.firstChildElement("Tables").firstChildElement("Terti").firstChildElement();
        QStringList columns;
        const QDomNodeList types = terti.elementsByTagNameNS(s, "AttributeType");
        for (int i = 0; i < types.size(); ++i)
            columns.append(types.at(i).toElement().attribute("name"));
        // Only the first 27 columns are pinned in order; any columns after them are not checked.
        QCOMPARE(columns.mid(0, 27), QStringList({"COD", "NUME", "TIP", "FAMILIE", "CODFISCAL", "AD", "ADL", "AD3", "CP", "ORAS",
                                                  "TARA", "TELEFON", "FAX", "EMAIL", "CREDITAC", "TOTALDAT", "UTILIZABIL",
                                                  "REPREZ", "PROCPEN", "CPL", "ORASL", "TARAL", "BANCA", "CONTBANCAR",
                                                  "NUMEDELEGAT", "ACTIDENT", "SOLD"}));
        const QDomElement linii = ie.firstChildElement("Tables").firstChildElement("Linii").firstChildElement();
        // Three rows, one per line the export marked.
        QCOMPARE(linii.elementsByTagNameNS("#RowsetSchema", "row").size(), 3);

        // Read back through the import's reader.
        const FisierIE::Continut c = FisierIE::Citeste(path, FisierIE::Tabele());
        QCOMPARE(c.antet.DataSfarsit, QDate(2026, 12, 31));
        QCOMPARE(c.tabele.value("Terti").recordCount(), 6);
        QCOMPARE(c.tabele.value("Linii").recordCount(), 3);
        // Row 0, column 1 of the centres table holds the centre's name.
        QCOMPARE(c.tabele.value("CC").valueAt(0, 1).toString(), QString("Centru 1"));
    }

    // A full disk: the export says so and names its file; the old file and the marks stay.
    void exportOnAFullDiskSaysSo()
    {
        const Connection a = ExchangeFixture::office01();
        const QString folder = QDir(TestSupport::tempDir()).filePath(QStringLiteral("plin"));
        // Mounts a small file system at the folder; where that is not possible the test is
        // skipped.
        const SmallDisk disk(folder, 64);
        if (!disk.mounted())
            QSKIP("no small file system can be mounted here");
        const QString path = QDir(folder).filePath(QStringLiteral("Export.xml"));
        disk.fillUp();
        try {
            ExportIE::GenerateXML(QStringLiteral("01"), QDate(2026, 1, 1), QDate(2026, 12, 31), 1, false, path);
            QFAIL("the export fitted");
        } catch (const TvError &e) {
            QCOMPARE(e.description(), QStringLiteral("Fisierul %1 nu poate fi scris: Nu mai este spatiu pe disc").arg(path));
        }
        // The export leaves no partial file behind.
        QVERIFY(!QFile::exists(path));
        // The one mark is the one office01 starts with, so the failed export added none.
        QCOMPARE(a.scalar("SELECT count(*) FROM KO_LINII WHERE CodIE IS NOT NULL").toInt(), 1);
    }

    // A file that cannot be replaced on a disk that can only be read: the reason in Romanian.
    void exportOverAReadOnlyFileSaysWhy()
    {
        ExchangeFixture::office01();
        const QString folder = QDir(TestSupport::tempDir()).filePath(QStringLiteral("doar-citire"));
        const SmallDisk disk(folder, 64);
        if (!disk.mounted())
            QSKIP("no small file system can be mounted here");
        const QString path = QDir(folder).filePath(QStringLiteral("Export.xml"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("vechi");
        old.close();
        QVERIFY(disk.makeReadOnly());
        try {
            ExportIE::GenerateXML(QStringLiteral("01"), QDate(2026, 1, 1), QDate(2026, 12, 31), 1, false, path);
            QFAIL("the export was written");
        } catch (const TvError &e) {
            QCOMPARE(e.description(), QStringLiteral("Fisierul %1 nu poate fi scris: Fisierul exista si poate fi doar citit").arg(path));
        }
        // The old file keeps its bytes.
        QCOMPARE(bytesOf(path), QByteArray("vechi"));
    }

    void exportOfAReversedIntervalCarriesNoLines()
    {
        ExchangeFixture::office01();
        const QString path = ExportIE::FisierExport();
        // The fixture's 2026 mark makes 2026 count as already exported, while 2027 is not.
        QVERIFY(ExportIE::ExportatDeja(QDate(2026, 1, 1), QDate(2026, 12, 31)));
        QVERIFY(!ExportIE::ExportatDeja(QDate(2027, 1, 1), QDate(2027, 12, 31)));
        // The start is after the end, so the file must carry no lines and the mark count stays 1.
        ExportIE::GenerateXML("01", QDate(2026, 12, 31), QDate(2026, 1, 1), 0, false, path);
        QCOMPARE(FisierIE::Citeste(path, {"Linii"}).tabele.value("Linii").recordCount(), 0);
        QCOMPARE(Connection::openConnectionString(gConnectionString).scalar("SELECT count(*) FROM KO_LINII WHERE CodIE = 'E'").toInt(), 1);
    }

    void failedExportLeavesFileAndMarksAsTheyWere()
    {
        const QString path = exported();
        const QByteArray before = bytesOf(path);
        const Connection a = Connection::openConnectionString(gConnectionString);
        // Clearing every mark and adding a partner makes sure this export has something to write
        // and to mark.
        a.execute("UPDATE KO_LINII SET CodIE = NULL");
        a.execute("INSERT INTO KO_TER (COD, NUME) VALUES (99, 'NOU')");
        // The trigger refuses marking document 2. The count of 0 below shows that no mark from
        // this run survives, whichever document was marked first.
        a.executeScript("CREATE TRIGGER refuz BEFORE UPDATE OF CodIE ON KO_LINII WHEN NEW.NDI = 2 "
                        "BEGIN SELECT RAISE(ABORT, 'refuzat'); END;");
        QVERIFY_THROWS_EXCEPTION(TvError, ExportIE::GenerateXML("01", QDate(2026, 1, 1), QDate(2026, 12, 31), 0, false, path));
        QCOMPARE(bytesOf(path), before);
        QCOMPARE(a.scalar("SELECT count(*) FROM KO_LINII WHERE CodIE IS NOT NULL").toInt(), 0);
    }

    void importMergesPartnersAndAccountsAndLinksOnce()
    {
        const QString path = exported();
        const Connection b = office02();
        QCOMPARE(import(path), QString());

        // Known by name under a foreign code: linked to every partner of that name. Known by name
        // and code: nothing. Unknown: added under the next code with its columns, and linked.
        // Nameless on either side: neither added nor in the way.
        QCOMPARE(rows(b, "SELECT COD, NUME, TIP, ORAS, SOLD, PlatesteTVA FROM KO_TER ORDER BY COD"),
                 QString("1,alfa srl,C,-,12.5,True;7,BETA SA,C,-,12.5,True;8,beta sa,C,-,12.5,True;9,Zeta,C,-,12.5,True;"
                         "20,-,-,-,-,-;21,GAMMA,C,Cluj,12.5,True;22,DELTA,C,-,12.5,True;23,Epsilon,C,-,12.5,True"));
        // The file's tariff keys are the other office's: the new partners get none.
        QCOMPARE(rows(b, "SELECT COD, ID_Tarif FROM tmp_Ter WHERE COD IN (3, 4) ORDER BY COD"), QString("3,5;4,5"));
        QCOMPARE(b.scalar("SELECT count(*) FROM KO_TER WHERE ID_Tarif IS NOT NULL").toInt(), 0);
        // File partner 2's name matches both 7 and 8, so it gets two links. New partners 3, 4 and
        // 5 become 21, 22 and 23 (after the highest code, 20), and all links carry branch 01.
        const QString links = "2,7,01;2,8,01;3,21,01;4,22,01;5,23,01";
        QCOMPARE(rows(b, "SELECT ID_TertSucursala, ID_TertCentru, CodSucursala FROM \"Terti - Asocieri CS\" ORDER BY rowid"), links);
        // A known account keeps its own title and amounts; a new one comes with cleared ones.
        QCOMPARE(rows(b, "SELECT CONT, TITLU, CREARE, DEBITN, CREDITN, CODBUG, DEBITN_1, CREDITN_1, SOLDN FROM KO_PC WHERE CONT LIKE '%.%' ORDER BY CONT"),
                 QString("4111.1,Clienti B,2020-01-01,999,1,B1,2,3,999;5121.1,Banca,-,0,0,-,0,0,0;704.1,Venituri,-,0,0,-,0,0,0"));
        // Centres are only staged in tmp_CC; KO_CC gets none.
        QCOMPARE(rows(b, "SELECT * FROM tmp_CC"), QString("C1,Centru 1,D"));
        QCOMPARE(b.scalar("SELECT count(*) FROM KO_CC").toInt(), 0);

        // The second time nothing is added: the file partners whose codes are not ours keep the
        // links they have, one each.
        QCOMPARE(import(path), QString());
        // Still the eight partners of the first import, and no new account.
        QCOMPARE(b.scalar("SELECT count(*) FROM KO_TER").toInt(), 8);
        QCOMPARE(b.scalar("SELECT count(*) FROM KO_PC WHERE CONT LIKE '%.%'").toInt(), 3);
        QCOMPARE(rows(b, "SELECT ID_TertSucursala, ID_TertCentru, CodSucursala FROM \"Terti - Asocieri CS\" ORDER BY rowid"), links);
        // After the second import the staging table holds only partner 1, matched by name and
        // code, and the nameless partner 6.
        QCOMPARE(rows(b, "SELECT COD, NUME FROM tmp_Ter ORDER BY COD"), QString("1,ALFA SRL;6,-"));
    }

    void ownFileIsRefused()
    {
        exported();
        const Connection a = Connection::openConnectionString(gConnectionString);
        // A digest of the whole company, compared after the refused import.
        const QByteArray before = ExchangeFixture::digest(a);
        const QString message = import(ExportIE::FisierExport());
        // The refusal names the office's own code, 01.
        QVERIFY2(message.contains("chiar de aceasta societate (cod 01)"), qPrintable(message));
        QCOMPARE(ExchangeFixture::digest(a), before);
    }

    void badFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("mutation");
        QTest::addColumn<QString>("says");
        QTest::newRow("truncated") << "truncated" << "se termina inainte";
        QTest::newRow("unknown column") << "unknown column" << "coloana EMAIL2";
        QTest::newRow("text too long") << "text too long" << "Terti, randul 3, coloana NUME: valoarea are 41 de caractere, cel mult 40";
        QTest::newRow("not a number") << "not a number" << "coloana SOLD: valoarea nu este un numar";
        QTest::newRow("not a date") << "not a date" << "coloana CREARE: valoarea nu este o data";
        QTest::newRow("code beyond 32 bits") << "code beyond 32 bits" << "Terti, randul 2, coloana COD";
        QTest::newRow("duplicate account") << "duplicate account" << "coloana CONT: valoarea 4111.1 mai apare";
        QTest::newRow("external entity") << "external entity" << "DTD";
        QTest::newRow("internal entities") << "internal entities" << "DTD";
        QTest::newRow("undeclared entity") << "undeclared entity" << "nu este valid";
        QTest::newRow("50 MB text node") << "50 MB text node" << "1048576 de octeti";
        QTest::newRow("no header") << "no header" << "IE/HEADER";
        QTest::newRow("branch code too long") << "branch code too long" << "mai mult de 2 caractere";
        QTest::newRow("not an exchange file") << "not an exchange file" << "radacina";
        const char *noRows = "nu contine niciun rand in tabelele Terti, PlanConturi si CC";
        QTest::newRow("rows in another namespace") << "rows in another namespace" << noRows;
        QTest::newRow("rows outside the data") << "rows outside the data" << noRows;
        QTest::newRow("rows in a second rowset") << "rows in a second rowset" << "IE/Tables/Terti are mai multe seturi de randuri";
    }

    void badFilesChangeNothing()
    {
        QFETCH(QString, mutation);
        QFETCH(QString, says);
        const QString good = exported();
        QByteArray x = bytesOf(good);
        const auto after = [&](const QByteArray &section, const QByteArray &from, const QByteArray &to) {
            // The search for `from` starts at the section's first occurrence, so the change lands
            // in the intended table.
            const qsizetype at = x.indexOf(from, x.indexOf(section));
            QVERIFY(at > 0);
            x.replace(at, from.size(), to);
        };
        // Just past the XML declaration's "?>", where a DOCTYPE may be inserted.
        const qsizetype prolog = x.indexOf("?>") + 2;
        QVERIFY(x.startsWith("<?xml"));
        if (mutation == "truncated")
            x.truncate(x.size() * 2 / 3);
        else if (mutation == "unknown column")
            after("<Terti>", "name=\"EMAIL\"", "name=\"EMAIL2\"");
        else if (mutation == "text too long")
            after("<Terti>", "NUME=\"GAMMA\"", "NUME=\"" + QByteArray(41, 'G') + "\"");
        else if (mutation == "not a number")
            after("<Terti>", "SOLD=\"12.5\"", "SOLD=\"doisprezece\"");
        else if (mutation == "not a date")
            after("<PlanConturi>", "CREARE=\"2020-01-01", "CREARE=\"ieri-01-01");
        else if (mutation == "code beyond 32 bits")
            after("<Terti>", "COD=\"2\"", "COD=\"4294967296\"");
        else if (mutation == "duplicate account")
            after("<PlanConturi>", "CONT=\"704.1\"", "CONT=\"4111.1\"");
        else if (mutation == "external entity") {
            // A DOCTYPE declares an entity that points outside the file, and CodCC uses it; any
            // DTD must be refused.
            x.insert(prolog, "<!DOCTYPE IE [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>");
            after("<HEADER>", "<CodCC>01", "<CodCC>&x;");
        } else if (mutation == "internal entities") {
            // Entity b expands to ten copies of a's ten characters, 100 in all, and is refused for
            // its DTD alone.
            x.insert(prolog, "<!DOCTYPE IE [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>");
            after("<HEADER>", "<CodCC>01", "<CodCC>&b;");
        } else if (mutation == "undeclared entity")
            after("<HEADER>", "<CodCC>01", "<CodCC>&x;");
        else if (mutation == "50 MB text node")
            after("<HEADER>", "<CodCC>01", "<CodCC>" + QByteArray(50 * 1024 * 1024, 'A'));
        else if (mutation == "no header")
            x.remove(x.indexOf("<HEADER>"), x.indexOf("</HEADER>") + 9 - x.indexOf("<HEADER>"));
        else if (mutation == "branch code too long")
            after("<HEADER>", "<CodCC>01", "<CodCC>011");
        else if (mutation == "not an exchange file")
            x = x.left(prolog) + "<xml/>";
        else if (mutation == "rows in another namespace")
            x.replace("xmlns:z=\"#RowsetSchema\"", "xmlns:z=\"#AltaSchema\"");
        else if (mutation == "rows outside the data")
            x.replace("<rs:data>", "").replace("</rs:data>", "");
        else if (mutation == "rows in a second rowset")
            after("<Terti>", "</s:Schema>", "</s:Schema></xml><xml xmlns:rs=\"urn:schemas-microsoft-com:rowset\" "
                                            "xmlns:z=\"#RowsetSchema\">");
        const QString path = writeFile(x);
        // Frees the buffer, up to 50 MB, before the imports run.
        x.clear();

        const Connection b = office02();
        QCOMPARE(import(good), QString());   // an earlier import's rows stay staged
        // Taking the digest after a good import makes the staged rows part of what must not
        // change.
        const QByteArray before = ExchangeFixture::digest(b);
        const QString message = import(path);
        QVERIFY2(message.contains(says), qPrintable(message));
        QCOMPARE(ExchangeFixture::digest(b), before);
    }

    void failingMergeStepRollsBackEverything_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("says");
        QTest::newRow("a partner refused") << "CREATE TRIGGER refuz BEFORE INSERT ON KO_TER WHEN NEW.NUME = 'DELTA' "
                                              "BEGIN SELECT RAISE(ABORT, 'partener refuzat'); END;"
                                           << "partener refuzat";
        QTest::newRow("an account refused") << "CREATE TRIGGER refuz BEFORE INSERT ON KO_PC WHEN NEW.CONT = '704.1' "
                                               "BEGIN SELECT RAISE(ABORT, 'cont refuzat'); END;"
                                            << "cont refuzat";
        // A partner already holds the largest 32-bit code, so the next new code would overflow.
        QTest::newRow("partner codes run out") << "INSERT INTO KO_TER (COD, NUME) VALUES (2147483647, 'ULTIMUL');"
                                               << "depaseste 2147483647";
    }

    void failingMergeStepRollsBackEverything()
    {
        QFETCH(QString, setup);
        QFETCH(QString, says);
        const QString path = exported();
        const Connection b = office02();
        // The setup runs before the digest, so its trigger or row is part of the baseline.
        b.executeScript(setup);
        const QByteArray before = ExchangeFixture::digest(b);
        const QString message = import(path);
        QVERIFY2(message.contains(says), qPrintable(message));
        QCOMPARE(ExchangeFixture::digest(b), before);
    }
};

QTEST_GUILESS_MAIN(tst_ExchangeFile)
#include "tst_ExchangeFile.moc"
