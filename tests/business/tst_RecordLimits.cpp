/*
 * Drives the order, tariff and note records into the edges of their tables and checks two things:
 * the message a RecordingPresenter captured and what remained in the database. Before each slot,
 * init reopens a company connection, sets the currency to EUR and fixes the clock, and cleanup
 * resets the clock and session so no slot inherits another's state. Each slot prepares rows
 * through OrderFixture or raw SQL on m_c, makes a record's add, update, delete or split fail, then
 * queries through m_c to confirm nothing was written or changed. One slot also changes the schema
 * through a second raw SQLite connection to show that the length checks follow it.
 */
#include "Clock.h"
#include "CompanyFixture.h"
#include "Connection.h"
#include "OrderFixture.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "TvError.h"
#include "cBLLComandaImport.h"
#include "cBLLNotaCalculatie.h"
#include "cBLLTarif.h"

#include <QObject>
#include <QtTest>
#include <limits>
#include <sqlite3.h>

// The records at the edges of what their tables hold: keys past a long integer, rows that another
// workstation deleted, absurd weights and counts, stored amounts that cannot be read.
class tst_RecordLimits : public QObject {
    Q_OBJECT

    CompanyFixture m_db;
    // Reassigned in init before every slot; count and all the direct SQL checks read through it.
    Connection m_c;

    // Returns the first column of the query's first row as a 64-bit integer, which suits count(*)
    // and rowid queries.
    qint64 count(const QString &sql) const { return m_c.scalar(sql).toLongLong(); }

private slots:
    void initTestCase() { m_db.prepare(); }

    void init()
    {
        m_c = OrderFixture::company(m_db);
        gDeviza = QStringLiteral("EUR");
        // A fixed clock keeps any date a record stamps the same on every run; cleanup undoes it.
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }

    void cleanup()
    {
        Clock::reset();
        Session::reset();
    }

    // The next key would be 2^31: each add is refused inside its transaction and leaves no row
    // (no order without a number, no fixed items under a cut key).
    void keyPastALongIntegerIsRefused_data()
    {
        QTest::addColumn<QString>("record");
        QTest::newRow("order") << "order";
        QTest::newRow("tariff") << "tariff";
        QTest::newRow("note") << "note";
    }
    void keyPastALongIntegerIsRefused()
    {
        QFETCH(QString, record);
        // In the tariff case the fixture is given 2147483647 instead of 0, so the one existing
        // tariff sits at the last 32-bit key; the other cases push their own table's key there by
        // UPDATE below.
        const qint32 tarif = OrderFixture::tarif(m_c, {}, record == QLatin1String("tariff") ? 2147483647 : 0);
        // Message boxes raised by the records are captured here instead of shown, so lastPrompt
        // can be checked afterwards.
        RecordingPresenter boxes;
        bool added = true;
        QString table;
        if (record == QLatin1String("order")) {
            table = QStringLiteral("CV_Comanda_Import");
            OrderFixture::comanda(m_c, {});
            // The only order now holds the largest 32-bit key, so the next one would need 2^31.
            m_c.execute(QStringLiteral("UPDATE CV_Comanda_Import SET ID_Comanda = 2147483647"));
            cBLLComandaImport o;
            o.setID_Beneficiar(10);
            o.setID_TipMarfa(1);
            o.setGreutate(5);
            o.setDataIntrare(QDate(2026, 3, 2));
            added = o.Add(false);
            // A refused add leaves Pk at 0, so the record keeps no key for a row that was never
            // written.
            QCOMPARE(o.Pk(), 0);
        } else if (record == QLatin1String("tariff")) {
            table = QStringLiteral("CV_TARIF");
            cBLLTarif t;
            t.setObservatii(QStringLiteral("Nou"));
            t.setIsPublic(true);
            added = t.Add();
        } else {
            table = QStringLiteral("CV_Nota_Calculatie");
            OrderFixture::nota(m_c, OrderFixture::comanda(m_c, {}));
            // The note also gets pointed at this tariff, so that the fixed-items check below has
            // one tariff to compare against.
            m_c.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET ID_NotaCalculatie = 2147483647, ID_Tarif = ?"),
                        {Value(tarif)});
            OrderFixture::Comanda second;
            second.nr = QStringLiteral("2");
            cBLLNotaCalculatie n;
            n.setID_Tarif(tarif);
            added = n.AddFromComanda(OrderFixture::comanda(m_c, second), QDate(2026, 3, 10), true);
            QCOMPARE(n.Pk(), 0);
        }
        QVERIFY(!added);
        // Each case is refused with the same "Eroare 6 - " prefix, whichever table would have
        // overflowed.
        QVERIFY2(boxes.lastPrompt().startsWith(QStringLiteral("Eroare 6 - ")), qPrintable(boxes.lastPrompt()));
        // Only the prepared row is left, no row has a key outside 1 to 2^31-1, and no fixed items
        // exist under any other tariff key.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM %1").arg(table)), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM %1 WHERE rowid > 2147483647 OR rowid < 1").arg(table)), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Tarife_Articole_Fixe WHERE ID_Tarif <> %1").arg(tarif)), 0);
    }

    // An order deleted at another workstation, or none loaded at all, is not reported deleted; a
    // split of a deleted note writes no declarations.
    void writesThatTouchNoRowSaySo()
    {
        RecordingPresenter boxes;
        cBLLComandaImport none;
        // With no order loaded, Delete is refused with a prompt before it reaches the database.
        QVERIFY(!none.Delete());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Trebuie sa selectati o comanda"));

        const qint32 id = OrderFixture::comanda(m_c, {});
        cBLLComandaImport o;
        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        QCOMPARE(o.Pk(), id);
        // The row disappears behind the loaded record, as it would if another workstation deleted
        // it.
        m_c.execute(QStringLiteral("DELETE FROM CV_Comanda_Import"));
        boxes.clear();
        // The queued yes answers the delete confirmation, so Delete goes on to the database and
        // finds no row.
        boxes.answers = {vbYes};
        QVERIFY(!o.Delete());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Comanda nu mai exista."));

        const qint32 tarif = OrderFixture::tarif(m_c, {{}, {}, {}, {}, {0, 0, 40}, {0, 0, 15}});
        const qint32 comanda = OrderFixture::comanda(m_c, {});
        cBLLNotaCalculatie n;
        n.setID_Tarif(tarif);
        QVERIFY(n.AddFromComanda(comanda, QDate(2026, 3, 10), true));
        m_c.execute(QStringLiteral("DELETE FROM CV_Nota_Calculatie"));
        n.setNrArticoleDVI(4);
        boxes.clear();
        // The split is refused once the note's row is gone, and the next check shows no orphan
        // declarations were written.
        QVERIFY(!n.Articole2DVI());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Nota de calculatie nu mai exista."));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_DVI")), 0);
        boxes.clear();
        boxes.answers = {vbYes};
        QVERIFY(!n.Delete());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Nota de calculatie nu mai exista."));
    }

    // Weights and package counts that make no sense are refused by the record whoever sets them.
    void absurdOrderValuesAreRefused_data()
    {
        QTest::addColumn<float>("greutate");
        QTest::addColumn<int>("colete");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("negative weight") << -1.0f << 2 << "Greutatea nu poate fi negativa";
        // Infinity is refused as too large rather than stored.
        QTest::newRow("infinite weight") << std::numeric_limits<float>::infinity() << 2 << "Greutatea este prea mare";
        QTest::newRow("negative packages") << 5.0f << -3 << "Nr Colete nu poate fi negativ";
    }
    void absurdOrderValuesAreRefused()
    {
        QFETCH(float, greutate);
        QFETCH(int, colete);
        QFETCH(QString, refusal);
        RecordingPresenter boxes;
        cBLLComandaImport o;
        o.setID_Beneficiar(10);
        o.setID_TipMarfa(1);
        o.setGreutate(greutate);
        o.setNrColete(qint16(colete));
        QVERIFY(!o.Add(false));
        // The refusal is checked as the first box shown, before any later message.
        QCOMPARE(boxes.shown.first().prompt, refusal);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")), 0);

        // The same values are then pushed through Update onto a stored order, which must refuse
        // them as well.
        const qint32 id = OrderFixture::comanda(m_c, {});
        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        o.setGreutate(greutate);
        o.setNrColete(qint16(colete));
        boxes.clear();
        QVERIFY(!o.Update(true));
        QCOMPARE(boxes.shown.first().prompt, refusal);
        // 100.0 is the fixture order's stored weight, untouched by the refused update.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT Greutate FROM CV_Comanda_Import")).toDouble(), 100.0);
    }

    // A text longer than its column is refused by the record, naming the column; nothing is written.
    void textsLongerThanTheirColumnAreRefused()
    {
        RecordingPresenter boxes;
        const qint32 id = OrderFixture::comanda(m_c, {});
        cBLLComandaImport o;
        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        // 100000 characters for a column declared three long; the refusal must come before any
        // write.
        o.setID_DevizaIntermediar(Value(QString(100000, QLatin1Char('E'))));
        QVERIFY(!o.Update(true));
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("ID_DevizaIntermediar poate avea cel mult 3 caractere."));
        // The column keeps its null value, so nothing was written.
        QVERIFY(m_c.scalar(QStringLiteral("SELECT ID_DevizaIntermediar FROM CV_Comanda_Import")).isNull());

        const qint32 tarif = OrderFixture::tarif(m_c, {});
        cBLLNotaCalculatie n;
        n.setID_Tarif(tarif);
        QVERIFY(n.AddFromComanda(OrderFixture::comanda(m_c, {}), QDate(2026, 3, 10), true));
        // "EURO" is four characters in a three-character column.
        n.setID_Deviza(Value(QStringLiteral("EURO")));
        boxes.clear();
        QVERIFY(!n.Update());
        // The note's prompt may carry more text, so only the inclusion of this sentence is
        // checked.
        QVERIFY(boxes.lastPrompt().contains(QStringLiteral("ID_Deviza poate avea cel mult 3 caractere.")));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT ID_Deviza FROM CV_Nota_Calculatie")).toString(), QStringLiteral("EUR"));
    }

    // The column lengths a record checks are kept per connection: a column that another
    // workstation widened (a structure upgrade) takes the longer text on this one, without reopening.
    void lengthsFollowAColumnWidenedElsewhere()
    {
        RecordingPresenter boxes;
        const qint32 id = OrderFixture::comanda(m_c, {});
        cBLLComandaImport o;
        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        o.setID_DevizaIntermediar(Value(QStringLiteral("EURO")));
        QVERIFY(!o.Update(true));
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("ID_DevizaIntermediar poate avea cel mult 3 caractere."));

        sqlite3 *other = nullptr;
        // A second raw SQLite connection stands in for the other workstation and goes around m_c
        // entirely.
        QCOMPARE(sqlite3_open_v2(m_c.path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // Defensive mode must be off, or writable_schema cannot edit sqlite_master.
        sqlite3_db_config(other, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
        int version = 0;
        sqlite3_stmt *st = nullptr;
        // The current schema version is read so it can be raised by exactly one below.
        sqlite3_prepare_v2(other, "PRAGMA schema_version", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        // Rewrites the declared width from TEXT(3) to TEXT(5); bumping schema_version makes other
        // connections see the schema as changed and reparse it.
        const QByteArray widen =
            "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'ID_DevizaIntermediar TEXT(3)', "
            "'ID_DevizaIntermediar TEXT(5)') WHERE name = 'CV_Comanda_Import'; PRAGMA schema_version = "
            + QByteArray::number(version + 1) + "; PRAGMA writable_schema = OFF;";
        QCOMPARE(sqlite3_exec(other, widen.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);

        boxes.clear();
        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        o.setID_DevizaIntermediar(Value(QStringLiteral("EURO")));
        // m_c was never reopened, yet four characters now pass, because the lengths are read again
        // after the schema change.
        QVERIFY2(o.Update(true), qPrintable(boxes.lastPrompt()));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT ID_DevizaIntermediar FROM CV_Comanda_Import")).toString(), QStringLiteral("EURO"));
        // "EURO-X" is six characters, one past the new width of five.
        o.setID_DevizaIntermediar(Value(QStringLiteral("EURO-X")));
        QVERIFY(!o.Update(true));
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("ID_DevizaIntermediar poate avea cel mult 5 caractere."));
    }

    // An amount beyond the money range in one order: the order list still loads; the order read
    // into its record refuses its save, naming the column, and the stored row stays as it was.
    void unreadableAmountRefusesTheSave()
    {
        OrderFixture::Comanda good;
        good.nr = QStringLiteral("2");
        OrderFixture::comanda(m_c, good);
        OrderFixture::Comanda bad;
        // 1e300 lies beyond the money range the record can read.
        bad.valoareIntermediar = Value(1e300);
        const qint32 id = OrderFixture::comanda(m_c, bad);
        RecordingPresenter boxes;
        cBLLComandaImport o;
        const Recordset list = o.getComenziByCriteria(QString());
        QCOMPARE(list.recordCount(), 2);
        // Loading the list raises no box, even with the unreadable row included.
        QVERIFY(boxes.shown.isEmpty());

        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        QCOMPARE(o.Pk(), id);
        // The other columns of the bad row still read normally, and the weight is the fixture's
        // 100.
        QCOMPARE(o.Greutate(), 100.0f);
        // Only the column that could not be read is named, so the record knows what it cannot
        // write back.
        QCOMPARE(o.unreadableColumns(), QStringList{QStringLiteral("ValoareIntermediar")});
        o.setExpeditor(QStringLiteral("Altul"));
        // The save is refused even though only Expeditor changed, because writing back the unread
        // amount would change it.
        QVERIFY(!o.Update(true));
        QVERIFY(boxes.lastPrompt().contains(QStringLiteral("ValoareIntermediar")));
        // The stored row keeps both the fixture's Expeditor and its 1e300 amount.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT Expeditor FROM CV_Comanda_Import WHERE ID_Comanda = ?"), {Value(id)}).toString(),
                 QStringLiteral("Expeditor SRL"));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT ValoareIntermediar FROM CV_Comanda_Import WHERE ID_Comanda = ?"), {Value(id)})
                     .toDouble(),
                 1e300);
        // A stored whole number beyond the range is refused as the double is, never wrapped.
        QVERIFY_THROWS_EXCEPTION(TvError, Currency::fromInt(std::numeric_limits<qint64>::max() / 1000));
    }
};

// QTEST_MAIN creates the application object the records' message boxes may rely on.
QTEST_MAIN(tst_RecordLimits)
#include "tst_RecordLimits.moc"
