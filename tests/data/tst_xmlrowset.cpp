/*
 * Checks that XmlRowset writes a recordset in the rowset XML layout and reads it back, that
 * reading tolerates loose input, and that bad input is refused with a TvError whose description is
 * in Romanian. The layout is a Schema element, with one AttributeType per column, followed by a
 * data element holding one row element per record. Helpers build the fixtures: fields tied to the
 * Societat table, a two-row recordset with a Null, and a reader over bytes in memory. Tests cover
 * writing to files, writing to a memory buffer, a query streamed through a QXmlStreamWriter, and
 * the element-size bound applied while parsing.
 */
#include "Connection.h"
#include "DeclType.h"
#include "TestSupport.h"
#include "TvError.h"
#include "XmlRowset.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

// The rowset XML file: what it writes is what other readers expect, and reading is lenient but
// never crashes on a bad file.
class tst_XmlRowset : public QObject {
    Q_OBJECT

    static Field textField(const QString &name, int type, int size)
    {
        // Table and column are filled as well as name, type and size, because the writer emits
        // them as rs:basetable and rs:basecolumn; the schema test checks both.
        Field f;
        f.name = name;
        f.type = type;
        f.size = size;
        f.table = QStringLiteral("Societat");
        f.column = name;
        return f;
    }

    static Recordset companies()
    {
        // Three VarChar columns of sizes 2, 50 and 15; the Null in the second row's DENUMIRE is
        // what later shows that a Null is written as a missing attribute.
        Recordset rs({textField("COD", AdoType::VarChar, 2), textField("DENUMIRE", AdoType::VarChar, 50),
                      textField("NUMEBD", AdoType::VarChar, 15)});
        rs.appendRow({Value("01"), Value("SOCIETATE"), Value("Zelmar01.mdb")});
        rs.appendRow({Value("02"), Value::null(), Value("Zelmar02.mdb")});
        return rs;
    }

    static Recordset readBytes(const QByteArray &bytes)
    {
        // The buffer keeps its own copy of the bytes and must be opened read-only before
        // XmlRowset::read takes the device.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return XmlRowset::read(&buffer);
    }

private slots:
    // QtTest runs initTestCase before every other slot, so each test works inside the isolated
    // temporary setup.
    void initTestCase() { TestSupport::isolate(); }

    void writtenFileHasTheRowsetSchema()
    {
        const QString path = QDir(TestSupport::tempDir()).filePath("Societat.xml");
        XmlRowset::write(companies(), path, "Societat");

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDomDocument doc;
        // Namespace processing is turned on so that namespaceURI() and localName() are filled;
        // without it every namespace comparison below would see empty strings.
        QVERIFY(doc.setContent(&file, true));
        const QDomElement root = doc.documentElement();
        QCOMPARE(root.tagName(), QString("xml"));
        // Elements are compared by namespace URI, not by prefix, so the check does not depend on
        // which prefixes the writer picks.
        const QString s = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
        const QString dt = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
        const QString rsNs = "urn:schemas-microsoft-com:rowset";
        const QString z = "#RowsetSchema";

        // Schema must be the first element under the root, and data must be its next sibling.
        const QDomElement schema = root.firstChildElement();
        QCOMPARE(schema.namespaceURI(), s);
        QCOMPARE(schema.localName(), QString("Schema"));
        QCOMPARE(schema.attribute("id"), QString("RowsetSchema"));
        const QDomElement type = schema.firstChildElement();
        QCOMPARE(type.localName(), QString("ElementType"));
        QCOMPARE(type.attribute("name"), QString("row"));
        QCOMPARE(type.attribute("content"), QString("eltOnly"));
        QCOMPARE(type.attributeNS(rsNs, "updatable"), QString("true"));

        const QStringList names = {"COD", "DENUMIRE", "NUMEBD"};
        const QStringList lengths = {"2", "50", "15"};
        // Walks the ElementType's children in order: three AttributeType elements in column order
        // with a 1-based rs:number (COD is 1), then extends and nothing after it.
        QDomElement attr = type.firstChildElement();
        for (int i = 0; i < 3; ++i, attr = attr.nextSiblingElement()) {
            QCOMPARE(attr.namespaceURI(), s);
            QCOMPARE(attr.localName(), QString("AttributeType"));
            QCOMPARE(attr.attribute("name"), names[i]);
            QCOMPARE(attr.attributeNS(rsNs, "number"), QString::number(i + 1));
            QCOMPARE(attr.attributeNS(rsNs, "nullable"), QString("true"));
            QCOMPARE(attr.attributeNS(rsNs, "write"), QString("true"));
            QCOMPARE(attr.attributeNS(rsNs, "basetable"), QString("Societat"));
            QCOMPARE(attr.attributeNS(rsNs, "basecolumn"), names[i]);
            const QDomElement datatype = attr.firstChildElement();
            QCOMPARE(datatype.namespaceURI(), s);
            QCOMPARE(datatype.localName(), QString("datatype"));
            QCOMPARE(datatype.attributeNS(dt, "type"), QString("string"));
            QCOMPARE(datatype.attributeNS(rsNs, "dbtype"), QString("str"));
            // maxLength is the field size as text, for example "50" for DENUMIRE.
            QCOMPARE(datatype.attributeNS(dt, "maxLength"), lengths[i]);
        }
        // After three steps the loop leaves attr on the element that follows the last
        // AttributeType.
        QCOMPARE(attr.localName(), QString("extends"));
        QCOMPARE(attr.attribute("type"), QString("rs:rowbase"));
        QVERIFY(attr.nextSiblingElement().isNull());

        const QDomElement data = schema.nextSiblingElement();
        QCOMPARE(data.namespaceURI(), rsNs);
        QCOMPARE(data.localName(), QString("data"));
        const QDomElement row1 = data.firstChildElement();
        QCOMPARE(row1.namespaceURI(), z);
        QCOMPARE(row1.localName(), QString("row"));
        QCOMPARE(row1.attribute("COD"), QString("01"));
        QCOMPARE(row1.attribute("DENUMIRE"), QString("SOCIETATE"));
        QCOMPARE(row1.attribute("NUMEBD"), QString("Zelmar01.mdb"));
        const QDomElement row2 = row1.nextSiblingElement();
        QVERIFY(!row2.hasAttribute("DENUMIRE"));   // Null is left out

        // Read back: the same columns, types and lengths.
        const Recordset back = XmlRowset::read(path);
        // Reading by path must restore the schema: maxLength becomes size again and basetable
        // becomes table.
        QCOMPARE(back.fieldCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(back.field(i).name, names[i]);
            QCOMPARE(back.field(i).type, int(AdoType::VarChar));
            QCOMPARE(back.field(i).size, lengths[i].toInt());
            QCOMPARE(back.field(i).table, QString("Societat"));
        }
        QCOMPARE(back.recordCount(), 2);
        // The attribute left out for the Null is read back as Null, not as an empty string.
        QVERIFY(back.valueAt(1, 1).isNull());
        QCOMPARE(back.valueAt(1, 2).toString(), QString("Zelmar02.mdb"));
    }

    void typedValuesRoundTrip()
    {
        // Size 0 for the non-text fields, so only the VarWChar length of 30 is checked after the
        // round trip.
        Field date = textField("Data", AdoType::Date, 0);
        Recordset rs({textField("Nr", AdoType::SmallInt, 0), textField("Id", AdoType::Integer, 0),
                      textField("Curs", AdoType::Double, 0), textField("Suma", AdoType::Currency, 0), date,
                      textField("Activ", AdoType::Boolean, 0), textField("Nume cu spatiu", AdoType::VarWChar, 30),
                      textField("Nota", AdoType::LongVarWChar, 0)});
        // The first row sets every type, with text holding the characters XML must escape and a
        // newline. The newline must survive attribute-value normalisation on reading.
        rs.appendRow({Value::int16(-12), Value(70000), Value(4.1234), Value(Currency::fromString("1234.5678")),
                      Value(QDateTime(QDate(2007, 1, 31), QTime(13, 5, 0))), Value(true),
                      Value("Ţară & <\"Şcoală\"> 'x'"), Value("rând 1\nrând 2")});
        // The second row holds Nulls, a date without a time, false and an empty string.
        rs.appendRow({Value::null(), Value::null(), Value::null(), Value::null(), Value(QDate(2008, 2, 29)),
                      Value(false), Value(""), Value::null()});

        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // An empty table name is passed, so this round trip does not depend on a base table.
        XmlRowset::write(rs, &buffer, QString());
        const Recordset back = readBytes(buffer.data());

        QCOMPARE(back.fieldCount(), rs.fieldCount());
        for (int c = 0; c < rs.fieldCount(); ++c) {
            QCOMPARE(back.field(c).name, rs.field(c).name);
            QCOMPARE(back.field(c).type, rs.field(c).type);
        }
        QCOMPARE(back.field(6).size, 30);
        QCOMPARE(back.recordCount(), 2);
        // Each cell is compared with Value equality, and a failure names its row and column.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < rs.fieldCount(); ++c)
                QVERIFY2(back.valueAt(r, c) == rs.valueAt(r, c),
                         qPrintable(QString("row %1 column %2").arg(r).arg(rs.field(c).name)));
        // Kinds must survive as well as values: the SmallInt comes back as a 16-bit value, and a
        // date without a time stays a Date.
        QVERIFY(back.valueAt(0, 0).isInt16());
        QCOMPARE(back.valueAt(1, 4).kind(), Value::Kind::Date);
    }

    void readsFilesWrittenByOtherPrograms()
    {
        // Single quotes, tabs, a row without one column, rows inside rs:insert, a value that is
        // not a number, an attribute no column declares.
        const QByteArray text =
            "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
            "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
            "\txmlns:rs='urn:schemas-microsoft-com:rowset'\n"
            "\txmlns:z='#RowsetSchema'>\n"
            "<s:Schema id='RowsetSchema'>\n"
            "\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n"
            "\t\t<s:AttributeType name='COD' rs:number='1' rs:nullable='true' rs:write='true'>\n"
            "\t\t\t<s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='2'/>\n"
            "\t\t</s:AttributeType>\n"
            "\t\t<s:AttributeType name='NR' rs:number='2'>\n"
            "\t\t\t<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>\n"
            "\t\t</s:AttributeType>\n"
            "\t\t<s:extends type='rs:rowbase'/>\n"
            "\t</s:ElementType>\n"
            "</s:Schema>\n"
            "<rs:data>\n"
            "\t<z:row COD='02' NR='5' ALTA='x'/>\n"
            "\t<z:row NR='abc'/>\n"
            "\t<rs:insert>\n\t\t<z:row COD='01'/>\n\t</rs:insert>\n"
            "</rs:data>\n"
            "</xml>\n";
        // The undeclared ALTA attribute adds no column, and the row inside rs:insert is read as
        // the third record.
        const Recordset rs = readBytes(text);
        QCOMPARE(rs.fieldCount(), 2);
        QCOMPARE(rs.recordCount(), 3);
        QCOMPARE(rs.valueAt(0, 0).toString(), QString("02"));
        // NR is declared dt:type int, so "5" is read as a number equal to Value(5).
        QCOMPARE(rs.valueAt(0, 1), Value(5));
        QVERIFY(rs.valueAt(1, 0).isNull());
        // A value that is not a number is kept as its text instead of failing the read.
        QCOMPARE(rs.valueAt(1, 1).toString(), QString("abc"));
        QCOMPARE(rs.valueAt(2, 0).toString(), QString("01"));
        QVERIFY(rs.valueAt(2, 1).isNull());
    }

    // Each refusal says in Romanian what is wrong, never in the parser's English.
    void malformedFilesThrow_data()
    {
        // Each row gives the input bytes and a fragment the error description must contain.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("says");
        QTest::newRow("empty") << QByteArray() << "se termina inainte de sfarsitul documentului";
        QTest::newRow("not xml") << QByteArray("COD;DENUMIRE;NUMEBD\n01;SOCIETATE;Zelmar01.mdb\n")
                                 << "documentul nu incepe cu un element";
        QTest::newRow("cut short") << QByteArray(
            "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:rs='urn:schemas-microsoft-com:rowset'"
            " xmlns:z='#RowsetSchema'><s:Schema id='RowsetSchema'><s:ElementType name='row'>")
                                   << "se termina inainte de sfarsitul documentului";
        QTest::newRow("undeclared prefix") << QByteArray("<xml><s:Schema id='RowsetSchema'/><rs:data/></xml>")
                                           << "un prefix de spatiu de nume nu este declarat";
        QTest::newRow("no schema") << QByteArray("<xml><data/></xml>") << "nu contine descrierea coloanelor";
        // The length 5 is explicit because the literal starts with a zero byte, which would
        // otherwise end it at once.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe", 5) << "Fisierul XML nu este valid";
        QTest::newRow("tags crossed") << QByteArray("<xml><a></xml></a>") << "eticheta de inceput si cea de sfarsit nu se potrivesc";
        QTest::newRow("attribute twice") << QByteArray("<xml a='1' a='2'/>") << "un atribut apare de doua ori";
    }

    // A query written row by row, straight from the database, reads back as the recordset of the
    // same query: every kind of value, Null and the characters XML must escape.
    void streamedQueryReadsBackAsItsRecordset()
    {
        const QString path = QDir(TestSupport::tempDir()).filePath("stream.db");
        // The database file is removed and then recreated empty, so each run starts from a fresh
        // file and not from an earlier run's table.
        QFile::remove(path);
        QFile(path).open(QIODevice::WriteOnly);
        const Connection c = Connection::open(path);
        // Row 1 text holds &, <, a double quote, a newline (char(10)) and a tab (char(9)). Row 2
        // has an empty text and Nulls. Row 3 has non-ASCII letters, the 1899-12-30 date, the
        // SmallInt maximum 32767 and a negative currency.
        c.executeScript("CREATE TABLE T (ID INTEGER PRIMARY KEY, NUME TEXT(40), SUMA DOUBLE, ZI DATE, CAND DATETIME, "
                        "DA BOOLEAN, MIC SMALLINT, BANI CURRENCY);"
                        "INSERT INTO T VALUES (1, 'A & B <\"c\">' || char(10) || 'rand' || char(9) || 'x', 1234.5, '2026-01-31', "
                        "'2026-02-01 13:05:07', 1, -3, 12.3456);"
                        "INSERT INTO T VALUES (2, '', NULL, NULL, NULL, 0, NULL, NULL);"
                        "INSERT INTO T VALUES (3, 'ăîșțâ', 0.1, '1899-12-30', '2026-02-01 00:00:00', NULL, 32767, -0.5);");
        QString text;
        QXmlStreamWriter w(&text);
        w.setAutoFormatting(true);
        w.writeStartElement("T");
        // The writer and the byte callback both append to the same string, so the document is
        // built in the order the two produce it, inside the enclosing T element.
        XmlRowset::write(c, "SELECT * FROM T ORDER BY ID", {}, w, [&](const QByteArray &r) { text += QString::fromUtf8(r); });
        w.writeEndElement();
        w.writeEndDocument();

        // The byte array must stay alive while the buffer reads it, because QBuffer constructed on
        // a QByteArray pointer reads from that array.
        QByteArray bytes = text.toUtf8();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const Recordset streamed = XmlRowset::read(&buffer);
        const Recordset direct = c.query("SELECT * FROM T ORDER BY ID");
        QCOMPARE(streamed.recordCount(), direct.recordCount());
        QCOMPARE(streamed.fieldCount(), direct.fieldCount());
        for (int r = 0; r < direct.recordCount(); ++r)
            for (int col = 0; col < direct.fieldCount(); ++col) {
                const Value want = direct.valueAt(r, col);
                const Value got = streamed.valueAt(r, col);
                // An empty text is written as no attribute, as for a recordset.
                const bool same = want.isString() && want.toString().isEmpty() ? got.isNull() : got == want;
                QVERIFY2(same, qPrintable(QString("row %1 %2: %3").arg(r).arg(direct.field(col).name, text)));
            }
        // The size comes from the declared column type TEXT(40).
        QCOMPARE(streamed.field("NUME").size, 40);
    }

    // The parser is fed in pieces: one element's bound holds across the pieces, and a DTD is
    // refused before anything it declares is used.
    void boundsHoldAcrossPieces_data()
    {
        // offset sets how much comment padding comes before the row, valueBytes is the length of
        // the A value, and refusal is the fragment expected in the error, empty when the read must
        // succeed.
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("valueBytes");
        QTest::addColumn<QString>("refusal");
        // 99000 bytes fit under the 100000-byte element bound and 101000 do not. With offset 10,
        // below the head's length, no padding is added and the 200000-byte value runs on from the
        // head.
        QTest::newRow("fits, across a piece") << 60000 << 99000 << QString();
        QTest::newRow("too big, across a piece") << 60000 << 101000 << QString("un element are mai mult de 100000 de octeti");
        QTest::newRow("too big, across two pieces") << 10 << 200000 << QString("un element are mai mult de 100000 de octeti");
        // A negative offset puts a DOCTYPE with an entity declaration in front, and the refusal
        // must mention DTD.
        QTest::newRow("dtd") << -1 << 10 << QString("DTD");
    }

    void boundsHoldAcrossPieces()
    {
        QFETCH(int, offset);
        QFETCH(int, valueBytes);
        QFETCH(QString, refusal);
        const QByteArray head = "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
                                " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'><s:Schema id='RowsetSchema'>"
                                "<s:ElementType name='row'><s:AttributeType name='A'><s:datatype dt:type='string'/></s:AttributeType>"
                                "</s:ElementType></s:Schema><rs:data>";
        QByteArray x = offset < 0 ? "<!DOCTYPE xml [<!ENTITY e 'x'>]>" + head : head;
        // Pads with a comment of dashes so the row starts near the given offset. Each "--" becomes
        // "- " because a comment may not contain "--", and qMax(0, ...) adds nothing when the head
        // is already longer than the offset.
        x += "<!--" + QByteArray(qMax(0, offset - int(x.size())), '-').replace("--", "- ") + "-->";
        x += "<z:row A='" + QByteArray(valueBytes, 'v') + "'/></rs:data></xml>";
        QBuffer buffer(&x);
        buffer.open(QIODevice::ReadOnly);
        // Only the element bound of 100000 bytes is meant to decide, matching the size named in
        // the refusal text.
        XmlRowset::Limits limits;
        limits.valueLength = -1;
        limits.elementBytes = 100000;
        try {
            const Recordset rs = XmlRowset::read(&buffer, limits);
            // Reaching this line is a failure when a refusal was expected; otherwise the value
            // must come back at its full length, not cut short.
            QVERIFY2(refusal.isEmpty(), "read beyond its bound");
            QCOMPARE(rs.valueAt(0, 0).toString().size(), valueBytes);
        } catch (const TvError &e) {
            // A throw passes only if a refusal was expected and the description contains it.
            QVERIFY2(!refusal.isEmpty() && e.description().contains(refusal), qPrintable(e.description()));
        }
    }

    void malformedFilesThrow()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, says);
        try {
            readBytes(text);
            // Returning from readBytes means the malformed input was accepted, so the test fails.
            QFAIL("the file was read");
        } catch (const TvError &e) {
            QVERIFY2(e.description().contains(says), qPrintable(e.description()));
        }
    }

    void missingFileThrowsAndFailedWriteLeavesNothing()
    {
        // Reading a file that does not exist throws. Writing into the directory lipsa, which does
        // not exist, throws and must leave no file at the target path.
        QVERIFY_THROWS_EXCEPTION(TvError, XmlRowset::read(TestSupport::tempDir() + "/nu-exista.xml"));
        const QString path = TestSupport::tempDir() + "/lipsa/Societat.xml";
        QVERIFY_THROWS_EXCEPTION(TvError, XmlRowset::write(companies(), path, "Societat"));
        QVERIFY(!QFile::exists(path));
    }

    void rewriteReplacesTheWholeFile()
    {
        const QString path = QDir(TestSupport::tempDir()).filePath("rescris.xml");
        // 49 rows are written first and then 2 over them. A rewrite that kept the longer file's
        // tail would leave bytes the stream reader reports as an error, and a different record
        // count.
        Recordset big = companies();
        for (int i = 3; i < 50; ++i)
            big.appendRow({Value(QString::number(i)), Value("Firma"), Value("Zelmar.mdb")});
        XmlRowset::write(big, path, "Societat");
        XmlRowset::write(companies(), path, "Societat");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader reader(&file);
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QCOMPARE(XmlRowset::read(path).recordCount(), 2);
    }
};

// No widgets are used, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(tst_XmlRowset)
#include "tst_xmlrowset.moc"
