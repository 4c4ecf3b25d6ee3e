/*
 * Exercises cBLLBase through Probe, a subclass whose members are bound to CV_TARIF column names.
 * The cases cover splitting control tags, converting empty values by field category, case-blind
 * property access, and copying values from form controls and from a recordset row. They also cover
 * writing rows with a validation stamp and telling whether a remembered row has changed since.
 * Each database case starts from m_db.fresh(), after initTestCase has prepared the fixture once.
 * The writer case fixes Clock so the stamp can be compared exactly.
 */
#include "CompanyFixture.h"
#include "Clock.h"
#include "DeclType.h"
#include "TestSupport.h"
#include "TvError.h"
#include "cBLLBase.h"

#include <QObject>
#include <QtTest>

namespace {

// A tariff-shaped object: the properties of CV_TARIF under their column names, the key as ID.
class Probe : public cBLLBase {
public:
    // The base receives ID_Tarif as the table's key column and ID as the property that carries it.
    // That is why copyFromRecordset fills id from ID_Tarif while insertRow never writes id. Each
    // bindMember call makes a member reachable as a property under its column name.
    Probe() : cBLLBase(QStringLiteral("ID_Tarif"), QStringLiteral("ID"))
    {
        bindMember(QStringLiteral("ID"), id);
        bindMember(QStringLiteral("Observatii"), observatii);
        bindMember(QStringLiteral("UserName"), userName);
        bindMember(QStringLiteral("IsPublic"), isPublic);
        bindMember(QStringLiteral("DataInceput"), dataInceput);
        // Bound as nullable text rather than through bindMember, so setting empty text stores a
        // null Value instead of an empty string, as propertiesByNameIgnoreCase checks.
        bindNullableText(QStringLiteral("ID_Deviza"), deviza);
    }
    using cBLLBase::insertRow;
    using cBLLBase::rememberRow;
    using cBLLBase::RowSince;
    using cBLLBase::rowSince;
    using cBLLBase::storedRow;
    using cBLLBase::updateRow;

    qint32 id = 0;
    QString observatii;
    QString userName;
    bool isPublic = false;
    QDate dataInceput;
    // Starts null, so an insert that never sets it leaves ID_Deviza NULL in the stored row.
    Value deviza = Value::null();
};

using TestSupport::boundControl;

}

class tst_cBLLBase : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_db.prepare(); }

    // Each row gives a tag and its two expected parts. Everything before the first semicolon is
    // the property; everything after it, further semicolons included, is the empty value. No
    // semicolon gives an empty remainder, and a leading one gives an empty property.
    void parseTagSplitsAtFirstSemicolon_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("empty");
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("property only") << "Value" << "Value" << "";
        QTest::newRow("date picker") << "value;03/03/2003;" << "value" << "03/03/2003;";
        QTest::newRow("three parts") << "Text;a;b;c" << "Text" << "a;b;c";
        QTest::newRow("leading semicolon") << ";x" << "" << "x";
    }
    void parseTagSplitsAtFirstSemicolon()
    {
        QFETCH(QString, tag);
        QFETCH(QString, property);
        QFETCH(QString, empty);
        Probe p;
        p.ParseTag(tag);
        QCOMPARE(p.tagProperty(), property);
        QCOMPARE(p.tagEmptyValue(), empty);
    }

    // Category 0 turns null or empty text into 0 and leaves 5 as 5. Category 1 turns null into
    // empty text. Category 2 turns null or empty text into null but keeps a date. An unknown
    // category such as -1 yields null even for non-empty text.
    void empty2FieldTypeByCategory()
    {
        struct Case { int category; Value in; Value out; };
        const QList<Case> cases = {
            {0, Value::null(), Value(0)}, {0, Value(QString()), Value(0)}, {0, Value(5), Value(5)},
            {1, Value::null(), Value(QString())}, {1, Value(QString()), Value(QString())},
            {2, Value::null(), Value::null()}, {2, Value(QString()), Value::null()},
            {2, Value(QDate(2026, 1, 2)), Value(QDate(2026, 1, 2))},
            {-1, Value(QStringLiteral("memo")), Value::null()},
        };
        for (const Case &c : cases)
            QCOMPARE(cBLLBase::Empty2FieldType(c.category, c.in), c.out);
    }

    // Names match without regard to case on set, get and hasProperty. Setting a name that was
    // never bound throws TvError with number 438 rather than being ignored.
    void propertiesByNameIgnoreCase()
    {
        Probe p;
        p.setProperty(QStringLiteral("observatii"), Value(QStringLiteral("Tarif 1")));
        QCOMPARE(p.observatii, QStringLiteral("Tarif 1"));
        QCOMPARE(p.property(QStringLiteral("OBSERVATII")).toString(), QStringLiteral("Tarif 1"));
        QVERIFY(p.hasProperty(QStringLiteral("id_deviza")));
        QVERIFY(!p.hasProperty(QStringLiteral("Inchis")));
        try {
            p.setProperty(QStringLiteral("Inchis"), Value(true));
            QFAIL("a missing property must throw");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), 438L);
        }
        p.setProperty(QStringLiteral("ID_Deviza"), Value(QString()));
        QVERIFY(p.deviza.isNull());
        p.setProperty(QStringLiteral("ID_Deviza"), Value(QStringLiteral("EUR")));
        QCOMPARE(p.deviza.toString(), QStringLiteral("EUR"));
    }

    // Only controls named with a b or B prefix followed by a bound property are expected to reach
    // the object. bNuExista names no property and is passed over without an error. txtUserName
    // lacks the prefix, so userName keeps its empty value.
    void controlsHandTheirValuesToProperties()
    {
        QObject form;
        boundControl(&form, QStringLiteral("bObservatii"), QString(), "Text", QStringLiteral("Aerian"));
        boundControl(&form, QStringLiteral("BDataInceput"), QStringLiteral("value;03/03/2003;"), "value", QDate(2026, 3, 1));
        boundControl(&form, QStringLiteral("bNuExista"), QString(), "Text", QStringLiteral("x"));
        boundControl(&form, QStringLiteral("txtUserName"), QString(), "Text", QStringLiteral("ignored"));
        Probe p;
        p.Controls2Prop(&form);
        QCOMPARE(p.observatii, QStringLiteral("Aerian"));
        QCOMPARE(p.dataInceput, QDate(2026, 3, 1));
        QCOMPARE(p.userName, QString());
    }

    // The key column ID_Tarif lands in id through the ID binding, the NULL Observatii overwrites
    // the earlier text, and the 1 stored in IsPublic reads as true.
    void recordsetRowIntoProperties()
    {
        Connection c = m_db.fresh();
        c.execute(QStringLiteral("INSERT INTO CV_TARIF (ID_Tarif, DataInceput, Observatii, IsPublic, UserName, ID_Deviza)"
                                 " VALUES (7, '2026-02-01', NULL, 1, NULL, 'USD')"));
        Probe p;
        p.observatii = QStringLiteral("before");
        Recordset rs = c.query(QStringLiteral("SELECT * FROM CV_TARIF WHERE ID_Tarif=?"), {Value(7)});
        p.copyFromRecordset(rs);
        QCOMPARE(p.id, 7);
        QCOMPARE(p.observatii, QString());   // Null text reads as ""
        QCOMPARE(p.userName, QString());
        QVERIFY(p.isPublic);
        QCOMPARE(p.dataInceput, QDate(2026, 2, 1));
        QCOMPARE(p.deviza.toString(), QStringLiteral("USD"));

        // moveNext after moveLast puts the cursor past the single row.
        rs.moveLast();
        rs.moveNext();
        p.observatii = QStringLiteral("kept");
        p.copyFromRecordset(rs);   // at EOF nothing changes
        QCOMPARE(p.observatii, QStringLiteral("kept"));
    }

    // insertRow returns the key the database generated, writes empty text as NULL and stamps
    // DataValidare from Clock. A column with no bound property, such as Inchis, is left to its
    // default. updateRow restamps and stores text holding a quote, a semicolon and a comment
    // marker unchanged. An update whose key matches no row throws TvError.
    void rowWriterStampsAndWritesEmptyTextAsNull()
    {
        Connection c = m_db.fresh();
        const QDateTime moment(QDate(2026, 12, 12), QTime(10, 30, 0));
        Clock::setFixed(moment);
        Probe p;
        p.id = 999;   // the key column is never written: the database gives it
        p.observatii = QString();
        p.userName = QStringLiteral("ION");
        p.dataInceput = QDate(2026, 1, 1);
        const qint64 key = p.insertRow(c, QStringLiteral("CV_TARIF"));
        QVERIFY(key != 999);
        Recordset rs = c.query(QStringLiteral("SELECT * FROM CV_TARIF WHERE ID_Tarif=?"), {Value(key)});
        QVERIFY(rs.value(QStringLiteral("Observatii")).isNull());
        QVERIFY(rs.value(QStringLiteral("ID_Deviza")).isNull());
        QCOMPARE(rs.value(QStringLiteral("UserName")).toString(), QStringLiteral("ION"));
        QCOMPARE(rs.value(QStringLiteral("DataValidare")).toDateTime(), moment);
        QCOMPARE(rs.value(QStringLiteral("Inchis")).toBool(), false);   // no property: the default stays

        p.observatii = QStringLiteral("O'Brien; --");
        // Moving the fixed clock a minute on shows that the update writes a new stamp rather than
        // keeping the insert's.
        Clock::setFixed(moment.addSecs(60));
        p.updateRow(c, QStringLiteral("CV_TARIF"), Value(key));
        rs = c.query(QStringLiteral("SELECT Observatii, DataValidare FROM CV_TARIF WHERE ID_Tarif=?"), {Value(key)});
        QCOMPARE(rs.value(0).toString(), QStringLiteral("O'Brien; --"));
        QCOMPARE(rs.value(1).toDateTime(), moment.addSecs(60));

        try {
            p.updateRow(c, QStringLiteral("CV_TARIF"), Value(0));
            QFAIL("an update of no row must fail");
        } catch (const TvError &) {
        }
        Clock::reset();
    }

    // What a save learns of its row: a row it never remembered (nothing, or another key) cannot
    // be compared and counts as changed, never as unchanged.
    void rowSinceComparesOnlyTheRememberedRow_data()
    {
        // remembered picks which row rememberRow saw (this, other or none), and elsewhere the
        // change made on the connection afterwards.
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<int>("since");
        // The RowSince values are held as int so QTEST can compare them with the cast result of
        // rowSince.
        const int unchanged = int(Probe::RowSince::Unchanged), changed = int(Probe::RowSince::Changed),
                  gone = int(Probe::RowSince::Gone);
        QTest::newRow("as remembered") << "this" << "" << unchanged;
        QTest::newRow("saved elsewhere since") << "this" << "update" << changed;
        QTest::newRow("deleted elsewhere since") << "this" << "delete" << gone;
        QTest::newRow("nothing remembered") << "none" << "" << changed;
        QTest::newRow("another row remembered") << "other" << "" << changed;
        QTest::newRow("nothing remembered, deleted") << "none" << "delete" << gone;
    }

    void rowSinceComparesOnlyTheRememberedRow()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, elsewhere);
        Connection c = m_db.fresh();
        const QString table = QStringLiteral("CV_TARIF");
        Probe p;
        p.observatii = QStringLiteral("A");
        // Both rows are inserted from the same property values, so other differs from key only in
        // its key. The another-row case thus shows that equal contents under a different key still
        // count as changed.
        const Value key(p.insertRow(c, table));
        const Value other(p.insertRow(c, table));
        if (remembered == QLatin1String("this"))
            p.rememberRow(key, p.storedRow(c, table, key));
        else if (remembered == QLatin1String("other"))
            p.rememberRow(other, p.storedRow(c, table, other));
        if (elsewhere == QLatin1String("update"))
            c.execute(QStringLiteral("UPDATE CV_TARIF SET Observatii = 'B' WHERE ID_Tarif = ?"), {key});
        else if (elsewhere == QLatin1String("delete"))
            c.execute(QStringLiteral("DELETE FROM CV_TARIF WHERE ID_Tarif = ?"), {key});
        QTEST(int(p.rowSince(c, table, key)), "since");
    }

private:
    // Shared by all cases; each database case asks it for a fresh connection.
    CompanyFixture m_db;
};

// Runs the cases without a GUI application; the form in controlsHandTheirValuesToProperties is a
// plain QObject.
QTEST_GUILESS_MAIN(tst_cBLLBase)
#include "tst_cBLLBase.moc"
