/*
 * Checks the transfer-request object cBLLCerereTransfer and the line helpers of
 * cBLLCerereTransferDetalii against a company database. The cases cover yearly numbering, saves
 * and deletes refused when another workstation changed or deleted the row or its lines, road-only
 * fields and validation messages. They also cover the open and closed lists and generating one
 * import order from a grid line. init gives each case a fresh company connection and fixes Clock
 * at kNow; cleanup resets Clock and Session. The helpers write requests, lines and orders with
 * plain SQL on m_c, which plays the other workstation, while RecordingPresenter records the
 * messages shown and answers questions.
 */
#include "Clock.h"
#include "CompanyFixture.h"
#include "Currency.h"
#include "OrderFixture.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "TvError.h"
#include "UpdatableRecordset.h"
#include "cBLLCerereTransfer.h"
#include "cBLLCerereTransferDetalii.h"

#include <QHash>
#include <QObject>
#include <QtTest>

namespace {

// The fixed moment of every case; saves stamp DataValidare with it, as
// airRequestStoresNoRoadFields checks.
const QDateTime kNow(QDate(2026, 5, 20), QTime(10, 0, 0));

// Setting Pk to 0 makes the next Save insert a new request, so one object can save several rows in
// turn. An empty nr leaves the number for Save to assign. Intermediary 20 is the same one that
// request() stores.
void air(cBLLCerereTransfer &c, const QString &nr = QString(), const QDate &data = QDate(2026, 5, 20))
{
    c.setPk(0);
    c.setNr(nr);
    c.setData(data);
    c.setID_Intermediar(Value(20));
    c.setIsAer(true);
}

// An air request switched to road, with all five road fields filled so validation passes; each
// refusal case empties one of them.
void road(cBLLCerereTransfer &c)
{
    air(c);
    c.setIsAer(false);
    c.setNrAuto(QStringLiteral("B-10-XYZ"));
    c.setVamaIntrare(QStringLiteral("Otopeni"));
    c.setTaraTir(QStringLiteral("Ungaria"));
    c.setTaraExp(QStringLiteral("Austria"));
    c.setNrTir(QStringLiteral("TIR-1"));
}

// A complete air line, as the grid holds it.
QHash<QString, Value> completeLine(qint64 key)
{
    // Keys are the grid's column names. The intermediary value is null and its currency empty
    // text, which generation turns into 0 and NULL in the order.
    return {{QStringLiteral("ID_CerereTransfer"), Value(key)},
            {QStringLiteral("Expeditor"), Value(QStringLiteral("Sender GmbH"))},
            {QStringLiteral("ID_Beneficiar"), Value(10)},
            {QStringLiteral("Beneficiar"), Value(QStringLiteral("Client SA"))},
            {QStringLiteral("ID_TipMarfa"), Value(1)},
            {QStringLiteral("NrDocTransport"), Value(QStringLiteral("AWB-9"))},
            {QStringLiteral("Valoare"), Value(1500.5)},
            {QStringLiteral("ID_DevizaBeneficiar"), Value(QStringLiteral("EUR"))},
            {QStringLiteral("NrColete"), Value(3)},
            {QStringLiteral("Greutate"), Value(12.5)},
            {QStringLiteral("DataExpirare"), Value(QDate(2026, 6, 1))},
            {QStringLiteral("MANIPULARETERT"), Value(40.0)},
            {QStringLiteral("ValoareIntermediar"), Value::null()},
            {QStringLiteral("ID_DevizaIntermediar"), Value(QString())}};
}

cBLLCerereTransferDetalii::Linie reader(const QHash<QString, Value> &line)
{
    // The hash is captured by copy, so the reader keeps its own values after the caller changes
    // the hash; a column not in the hash reads as null.
    return [line](const QString &c) { return line.value(c, Value::null()); };
}

}

class tst_cBLLCerereTransfer : public QObject {
    Q_OBJECT

    CompanyFixture m_db;
    // Replaced in init by a fresh company connection, so rows never carry over between cases.
    Connection m_c;

    // Number and date are bound as text, which lets cases store numbers that are not digits and
    // dates in other years; returns the new row's key.
    qint64 request(const QString &nr, const QString &data)
    {
        m_c.execute(QStringLiteral("INSERT INTO CV_Cerere_Transfer (Nr, Data, ID_Intermediar) VALUES (?, ?, 20)"),
                    {Value(nr), Value(data)});
        return m_c.lastInsertRowId();
    }
    // A minimal line carrying only Expeditor x, so later checks can tell whether any write reached
    // it.
    qint64 line(qint64 antet)
    {
        m_c.execute(QStringLiteral("INSERT INTO CV_Cerere_Transfer_Detalii (ID_CTAntet, Expeditor) VALUES (?, 'x')"), {Value(antet)});
        return m_c.lastInsertRowId();
    }
    // A line stored with the values completeLine gives, as the window shows it.
    qint64 completeStoredLine(qint64 antet)
    {
        // Must agree column by column with completeLine, because generation compares the shown
        // line with the stored one and refuses on a difference.
        m_c.execute(QStringLiteral("INSERT INTO CV_Cerere_Transfer_Detalii (ID_CTAntet, Expeditor, ID_Beneficiar, Beneficiar, "
                                   "ID_TipMarfa, NrDocTransport, Valoare, ID_DevizaBeneficiar, NrColete, Greutate, DataExpirare, "
                                   "MANIPULARETERT) VALUES (?, 'Sender GmbH', 10, 'Client SA', 1, 'AWB-9', 1500.5, 'EUR', 3, 12.5, "
                                   "'2026-06-01', 40)"),
                    {Value(antet)});
        return m_c.lastInsertRowId();
    }
    // Makes an import order that refers to the given line; numbering it C plus the line key keeps
    // order numbers distinct within a case.
    void order(qint64 line)
    {
        OrderFixture::Comanda o;
        o.cerere = Value(line);
        o.nr = QStringLiteral("C%1").arg(line);
        OrderFixture::comanda(m_c, o);
    }

private slots:
    void initTestCase() { m_db.prepare(); }

    void init()
    {
        m_c = OrderFixture::company(m_db);
        Clock::setFixed(kNow);
    }

    void cleanup()
    {
        Clock::reset();
        Session::reset();
    }

    // The first two empty numbers become 1 and 2. 57 belongs to another year and A12 is not a
    // number, so neither counts, and a typed 2 is kept although 2 exists. The next empty number is
    // the year's largest numeric value, 2, plus one: 3. Emptying the number of that same request
    // leaves 2 as the largest among the others, so it gets 3 again.
    void emptyNumberGetsTheYearsNext()
    {
        RecordingPresenter msgs;
        cBLLCerereTransfer c;
        air(c);
        QVERIFY(c.Save());
        QCOMPARE(c.Nr(), QStringLiteral("1"));
        air(c);
        QVERIFY(c.Save());
        QCOMPARE(c.Nr(), QStringLiteral("2"));
        // Other years and texts that are no numbers do not count; a typed number stays as typed.
        request(QStringLiteral("57"), QStringLiteral("2025-12-31"));
        request(QStringLiteral("A12"), QStringLiteral("2026-01-03"));
        air(c, QStringLiteral("2"));
        QVERIFY(c.Save());
        QCOMPARE(c.Nr(), QStringLiteral("2"));
        air(c);
        QVERIFY(c.Save());
        QCOMPARE(c.Nr(), QStringLiteral("3"));
        // Emptying the number of the year's largest renumbers it without counting itself.
        c.setNr(QString());
        QVERIFY(c.Save());
        QCOMPARE(c.Nr(), QStringLiteral("3"));
        // Renumbering rewrote the row in place: no row keeps a -1 or NULL number.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer WHERE Nr = '-1' OR Nr IS NULL")).toInt(), 0);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT group_concat(Nr) FROM (SELECT Nr FROM CV_Cerere_Transfer "
                                           "WHERE strftime('%Y', Data) = '2026' ORDER BY ID_CerereTransferAntet)")).toString(),
                 QStringLiteral("1,2,A12,2,3"));
        QVERIFY(msgs.shown.isEmpty());
    }

    // The next number at the edges of the rule: beyond 32 bits it is refused, a year of 9999 and
    // undated requests number among themselves, and numbers written otherwise than in plain digits
    // still count by their value.
    void numberingAtTheEdges_data()
    {
        // With 2147483647 stored, the next number would pass the 32-bit limit, so Save is refused;
        // with 2147483646 stored, the limit itself is given. In 9999 only that year's 7 counts,
        // giving 8. An undated request counts only undated ones (5 gives 6), and a dated one only
        // its own year (9 gives 10). Among 0009, 12.7, 1e1 and A40 the expected 13 is one above
        // 12.
        QTest::addColumn<QStringList>("stored");   // "Nr|Data", no date for an empty one
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("expected");     // "" when refused
        QTest::newRow("after 2147483647") << QStringList{"2147483647|2026-01-01"} << QDate(2026, 5, 20) << QString();
        QTest::newRow("just below") << QStringList{"2147483646|2026-01-01"} << QDate(2026, 5, 20) << "2147483647";
        QTest::newRow("year 9999") << QStringList{"7|9999-12-31", "9|9998-01-01"} << QDate(9999, 12, 31) << "8";
        QTest::newRow("undated") << QStringList{"5|", "9|2026-01-01"} << QDate() << "6";
        QTest::newRow("dated among dated") << QStringList{"5|", "9|2026-01-01"} << QDate(2026, 5, 20) << "10";
        QTest::newRow("other writings") << QStringList{"0009|2026-01-01", "12.7|2026-02-01", "1e1|2026-03-01", "A40|2026-03-01"}
                                        << QDate(2026, 5, 20) << "13";
    }
    void numberingAtTheEdges()
    {
        QFETCH(QStringList, stored);
        QFETCH(QDate, data);
        QFETCH(QString, expected);
        // An empty date part is stored as NULL rather than as empty text, which makes the row
        // undated.
        for (const QString &s : stored) {
            const QString d = s.section('|', 1);
            m_c.execute(QStringLiteral("INSERT INTO CV_Cerere_Transfer (Nr, Data, ID_Intermediar) VALUES (?, ?, 20)"),
                        {Value(s.section('|', 0, 0)), d.isEmpty() ? Value::null() : Value(d)});
        }
        RecordingPresenter msgs;
        cBLLCerereTransfer c;
        air(c, QString(), data);
        const BllResult r = c.Save();
        QCOMPARE(bool(r), !expected.isEmpty());
        // A refused save leaves the object as it was: no key, no number and no new row.
        if (expected.isEmpty()) {
            QVERIFY(r.message.contains(QStringLiteral("2147483647")));
            QCOMPARE(c.Pk(), 0);
            QCOMPARE(c.Nr(), QString());
            QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer")).toInt(), stored.size());
            return;
        }
        QCOMPARE(c.Nr(), expected);
        // The number is checked in the stored row as well as on the object.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT Nr FROM CV_Cerere_Transfer WHERE ID_CerereTransferAntet = ?"), {Value(c.Pk())})
                     .toString(),
                 expected);
        QVERIFY(msgs.shown.isEmpty());
    }

    // A save over what another workstation saved since the load is refused, also within the same
    // second (the clock stands still here); reopened, the request saves, and saves again. A
    // request deleted elsewhere is neither written nor deleted.
    void saveRefusedOverAnotherWorkstationsChange()
    {
        // a saves and keeps its row; b loads it and saves a change, so a's next save must be
        // refused with the message checked below and leave b's value stored.
        RecordingPresenter msgs;
        cBLLCerereTransfer a;
        air(a, QStringLiteral("5"));
        QVERIFY(a.Save());
        const qint32 pk = a.Pk();
        cBLLCerereTransfer b;
        QVERIFY(b.Load(pk));
        b.setNrJrVama(QStringLiteral("J-B"));
        QVERIFY(b.Save());
        const auto stored = [&] {
            return m_c.scalar(QStringLiteral("SELECT NrJrVama FROM CV_Cerere_Transfer WHERE ID_CerereTransferAntet = ?"), {Value(pk)})
                .toString();
        };

        a.setNrJrVama(QStringLiteral("J-A"));
        BllResult r = a.Save();
        QVERIFY(!r);
        QVERIFY2(r.message.contains(QStringLiteral("Redeschideti")), qPrintable(r.message));
        QCOMPARE(stored(), QStringLiteral("J-B"));

        // Loading again picks up the current row, after which a can save. A second save right
        // after its own also succeeds, since a's own write does not count as a change made
        // elsewhere.
        QVERIFY(a.Load(pk));
        a.setNrJrVama(QStringLiteral("J-A"));
        QVERIFY(a.Save());
        // Emptying a road field does not block the save of an air request.
        a.setNrAuto(QString());
        QVERIFY(a.Save());
        QCOMPARE(stored(), QStringLiteral("J-A"));
        // b's view is now the stale one.
        QVERIFY(!b.Save());
        QCOMPARE(stored(), QStringLiteral("J-A"));

        // With the row deleted behind a's back, Save is refused and does not recreate it. Delete,
        // even with yes as the default answer, shows the same message and returns false.
        m_c.execute(QStringLiteral("DELETE FROM CV_Cerere_Transfer WHERE ID_CerereTransferAntet = ?"), {Value(pk)});
        a.setNrJrVama(QStringLiteral("J-C"));
        r = a.Save();
        QVERIFY(!r);
        QCOMPARE(r.message, QStringLiteral("Cererea de transfer nu mai exista."));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer")).toInt(), 0);
        QVERIFY(msgs.shown.isEmpty());
        msgs.defaultAnswer = vbYes;
        QVERIFY(!a.Delete());
        QCOMPARE(msgs.lastPrompt(), QStringLiteral("Cererea de transfer nu mai exista."));
    }

    // The lines grid's rows: a line another workstation made into an order after the grid read
    // it is not deleted; once the request is deleted no line is written.
    void linesChangedElsewhere()
    {
        // Two lines, one of which becomes an order after the grid has read them.
        const qint64 antet = request(QStringLiteral("1"), QStringLiteral("2026-05-01"));
        const qint64 ordered = line(antet);
        const qint64 other = line(antet);
        cBLLCerereTransfer cerere;
        QVERIFY(cerere.Load(qint32(antet)));
        // The grid's view of the lines; its writes reach the database and throw TvError when
        // refused.
        UpdatableRecordset rs = cerere.getCTDetalii(qint32(antet));
        QCOMPARE(rs.recordCount(), 2);
        order(ordered);
        // Runs a write and returns the TvError description, or empty text if nothing was thrown.
        const auto refusal = [](const std::function<void()> &write) {
            try {
                write();
            } catch (const TvError &e) {
                return e.description();
            }
            return QString();
        };
        QCOMPARE(refusal([&] { rs.deleteRow(0); }), QStringLiteral("Linia a devenit comanda de import; nu mai poate fi stearsa."));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer_Detalii WHERE ID_CerereTransfer = ?"),
                            {Value(ordered)}).toInt(),
                 1);

        // Read again, the grid shows only the line without an order, as getCTDetalii leaves
        // ordered lines out.
        rs = cerere.getCTDetalii(qint32(antet));
        QCOMPARE(rs.recordCount(), 1);
        // Orders go first, then the header, so only the request's absence can cause the refusals
        // that follow.
        m_c.execute(QStringLiteral("DELETE FROM CV_Comanda_Import"));
        m_c.execute(QStringLiteral("DELETE FROM CV_Cerere_Transfer WHERE ID_CerereTransferAntet = ?"), {Value(antet)});
        rs.moveFirst();
        QCOMPARE(rs.value(QStringLiteral("ID_CerereTransfer")).toLongLong(), other);
        rs.setValue(QStringLiteral("Expeditor"), Value(QStringLiteral("y")));
        QCOMPARE(refusal([&] { rs.update(); }), QStringLiteral("Cererea de transfer nu mai exista."));
        // The refused edit is discarded before a new row is started.
        rs.abandonEdit();
        rs.addNew();
        rs.setValue(QStringLiteral("ID_CTAntet"), Value(antet));
        QCOMPARE(refusal([&] { rs.update(); }), QStringLiteral("Cererea de transfer nu mai exista."));
        // Neither the edit nor the new line was written: both stored lines still carry x.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT group_concat(Expeditor) FROM CV_Cerere_Transfer_Detalii")).toString(),
                 QStringLiteral("x,x"));
    }

    // A road request switched to air with NrJrVama empty: the first six selected columns must be
    // NULL. IsAer, Inchisa, the user name, the kNow stamp and the intermediary are still written.
    void airRequestStoresNoRoadFields()
    {
        cBLLCerereTransfer c;
        road(c);
        c.setIsAer(true);
        c.setNrJrVama(QString());
        QVERIFY(c.Save());
        const Recordset rs = m_c.query(QStringLiteral("SELECT NrAuto, NrTir, VamaIntrare, TaraExp, TaraTir, NrJrVama, IsAer, "
                                                      "Inchisa, UserName, DataValidare, ID_Intermediar FROM CV_Cerere_Transfer"));
        for (int i = 0; i < 6; ++i)
            QVERIFY2(rs.value(i).isNull(), qPrintable(rs.field(i).name));
        QCOMPARE(rs.value(6).toBool(), true);
        QCOMPARE(rs.value(7).toBool(), false);
        QCOMPARE(rs.value(8).toString(), QStringLiteral("ION"));
        QCOMPARE(rs.value(9).toDateTime(), kNow);
        QCOMPARE(rs.value(10).toInt(), 20);
        // A road request keeps them.
        road(c);
        QVERIFY(c.Save());
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT NrAuto || TaraTir FROM CV_Cerere_Transfer WHERE ID_CerereTransferAntet = ?"),
                            {Value(c.Pk())}).toString(),
                 QStringLiteral("B-10-XYZUngaria"));
    }

    // Each row empties one field of a complete road request and gives the expected refusal: the
    // message, the control to focus and the message style. The intermediary's refusal has a style
    // of its own.
    void roadRequestRefusedFieldByField_data()
    {
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("style");
        QTest::newRow("auto") << "NrAuto" << "Va rog introduceti nr auto" << "txtAuto" << 64;
        QTest::newRow("vama") << "VamaIntrare" << "Va rod selectati Vama de intrare" << "cboVama" << 64;
        QTest::newRow("tara tir") << "TaraTir" << "Va rog introduceti tara de provenienta a TIR-ului" << "cboTaraTir" << 64;
        QTest::newRow("tara exp") << "TaraExp" << "Va rog introduceti tara de expeditie" << "cboTaraExp" << 64;
        QTest::newRow("tir") << "NrTir" << "Va rog introduceti nr TIR" << "txtNrTir" << 64;
        QTest::newRow("intermediar") << "ID_Intermediar" << "Trebuie sa precizati Intermediarul" << "cboIDIntermediar" << 48;
    }

    void roadRequestRefusedFieldByField()
    {
        QFETCH(QString, empty);
        cBLLCerereTransfer c;
        road(c);
        // ID_Intermediar is emptied as null, the text fields as empty text.
        c.setProperty(empty, empty == QLatin1String("ID_Intermediar") ? Value::null() : Value(QString()));
        const BllResult r = c.Save();
        QVERIFY(!r);
        QTEST(r.message, "message");
        QTEST(r.field, "field");
        QTEST(r.style, "style");
        // A refused save writes no row.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer")).toInt(), 0);
    }

    // Both the car number and the intermediary are wrong here; the road checks run first, so only
    // the car number message is returned.
    void roadMessagesComeBeforeTheIntermediarys()
    {
        cBLLCerereTransfer c;
        road(c);
        c.setNrAuto(QString());
        c.setID_Intermediar(Value(QStringLiteral("abc")));
        QCOMPARE(c.Validare().message, QStringLiteral("Va rog introduceti nr auto"));
    }

    // Three requests: one with an ordered line, one with a plain line and one bare. The first is
    // refused before any question, and the second is asked and then refused. For the bare one a No
    // keeps it while a Yes deletes it, leaving the other two requests and both lines.
    void deleteGuards()
    {
        RecordingPresenter msgs;
        const qint64 withOrder = request(QStringLiteral("1"), QStringLiteral("2026-05-01"));
        order(line(withOrder));
        const qint64 withLines = request(QStringLiteral("2"), QStringLiteral("2026-05-02"));
        line(withLines);
        const qint64 bare = request(QStringLiteral("3"), QStringLiteral("2026-05-03"));
        cBLLCerereTransfer c;

        QVERIFY(c.Load(qint32(withOrder)));
        msgs.defaultAnswer = vbYes;
        QVERIFY(!c.Delete());
        QCOMPARE(msgs.shown.size(), 1);   // refused before the question
        QCOMPARE(msgs.lastPrompt(), QStringLiteral("Cererea de transfer are comenzi, trebuie mai intai sa stergeti comenzile"));

        msgs.clear();
        QVERIFY(c.Load(qint32(withLines)));
        msgs.defaultAnswer = vbYes;
        QVERIFY(!c.Delete());
        QCOMPARE(msgs.shown.size(), 2);   // asked, then refused
        QCOMPARE(msgs.shown.first().prompt, QStringLiteral("Sigur doriti sa stergeti cererea de transfer?"));
        QCOMPARE(msgs.lastPrompt(), QStringLiteral("Trebuie mai intai sa stergeti detaliile"));

        msgs.clear();
        QVERIFY(c.Load(qint32(bare)));
        // answers supplies replies in turn; a No must leave the request in place.
        msgs.answers = {vbNo};
        QVERIFY(!c.Delete());
        QVERIFY(c.Load(qint32(bare)));
        msgs.answers = {vbYes};
        QVERIFY(c.Delete());
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT group_concat(Nr) FROM CV_Cerere_Transfer")).toString(), QStringLiteral("1,2"));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer_Detalii")).toInt(), 2);
    }

    void closedMarksAndLists()
    {
        const qint64 none = request(QStringLiteral("1"), QStringLiteral("2026-05-01"));   // no lines: never closed
        const qint64 open = request(QStringLiteral("2"), QStringLiteral("2026-05-02"));   // lines, no order
        line(open);
        const qint64 part = request(QStringLiteral("3"), QStringLiteral("2026-05-03"));   // one of three consumed
        order(line(part));
        line(part);
        line(part);
        const qint64 closed = request(QStringLiteral("4"), QStringLiteral("2026-05-04"));   // all consumed
        order(line(closed));
        // The stored column is never read: a stray 1 in it closes nothing.
        m_c.execute(QStringLiteral("UPDATE CV_Cerere_Transfer SET Inchisa = 1 WHERE ID_CerereTransferAntet = ?"), {Value(open)});

        // The open list leaves out only closed, the request whose every line became an order, and
        // gives the others in the order 3, 2, 1.
        const Recordset editor = cBLLCerereTransfer::getCereriDeschise();
        QStringList nrs;
        for (int r = 0; r < editor.recordCount(); ++r)
            nrs << editor.valueAt(r, editor.fieldIndex(QStringLiteral("Nr"))).toString();
        QCOMPARE(nrs, QStringList({"3", "2", "1"}));

        // The full list is expected to hold two rows: request 4 first, marked DA, then an air
        // request marked NU with its intermediary's name.
        Recordset lista = cBLLCerereTransfer::getListaCereri();
        QCOMPARE(lista.recordCount(), 2);
        QCOMPARE(lista.valueAt(0, lista.fieldIndex(QStringLiteral("Nr"))).toString(), QStringLiteral("4"));
        QCOMPARE(lista.valueAt(0, lista.fieldIndex(QStringLiteral("Inchisa"))).toString(), QStringLiteral("DA"));
        QCOMPARE(lista.valueAt(1, lista.fieldIndex(QStringLiteral("Inchisa"))).toString(), QStringLiteral("NU"));
        QCOMPARE(lista.valueAt(1, lista.fieldIndex(QStringLiteral("TIP"))).toString(), QStringLiteral("AER"));
        QCOMPARE(lista.valueAt(1, lista.fieldIndex(QStringLiteral("Intermediar"))).toString(), QStringLiteral("Agent SRL"));
        // The closed mark compares case-blind; a hostile value stays a value.
        lista = cBLLCerereTransfer::getListaCereri(QStringLiteral("Inchisa = ?"), {Value(QStringLiteral("nu"))});
        QCOMPARE(lista.recordCount(), 1);
        lista = cBLLCerereTransfer::getListaCereri(QStringLiteral("Nr = ?"), {Value(QStringLiteral("4' OR '1'='1"))});
        QCOMPARE(lista.recordCount(), 0);

        // Each line of part gets its own mark: DA for the ordered line, NU for the two others.
        const Recordset lines = cBLLCerereTransfer::getLiniiCerere(qint32(part));
        QStringList marks;
        for (int r = 0; r < lines.recordCount(); ++r)
            marks << lines.valueAt(r, lines.fieldIndex(QStringLiteral("INCHISA"))).toString();
        QCOMPARE(marks, QStringList({"DA", "NU", "NU"}));
        // getCTDetalii leaves out the ordered line, and key 0 gives an empty set rather than an
        // error.
        QCOMPARE(cBLLCerereTransfer().getCTDetalii(qint32(part)).recordCount(), 2);
        QCOMPARE(cBLLCerereTransfer().getCTDetalii(0).recordCount(), 0);

        // For the fully ordered request, true yields no rows while false yields the print row with
        // the intermediary's name.
        QCOMPARE(cBLLCerereTransfer::getCererePrint(qint32(closed), true).recordCount(), 0);
        const Recordset print = cBLLCerereTransfer::getCererePrint(qint32(closed), false);
        QCOMPARE(print.value(print.fieldIndex(QStringLiteral("Intermediar"))).toString(), QStringLiteral("Agent SRL"));
        // none only has to exist; its Nr 1 is the last of the open list.
        Q_UNUSED(none);
    }

    // Validare names missing fields by label, joined by commas: Nr. Col. for NrColete, Kg. for
    // Greutate, Tip Marfa for ID_TipMarfa, Deviza for ID_DevizaBeneficiar. Both client columns
    // report as Beneficiar. Transport document, currency and third-party handling are required
    // only on air lines, and zero packages or weight count as missing. In the air-all row Valoare
    // is emptied yet not named.
    void lineChecks_data()
    {
        QTest::addColumn<bool>("isAer");
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<QString>("expected");
        QTest::newRow("complete air") << true << QStringList() << "";
        QTest::newRow("no client") << true << QStringList({"ID_Beneficiar", "Beneficiar"}) << "Beneficiar, Beneficiar";
        QTest::newRow("air third party") << true << QStringList({"MANIPULARETERT"}) << "MANIPULARETERT";
        QTest::newRow("road third party") << false << QStringList({"MANIPULARETERT", "NrDocTransport", "ID_DevizaBeneficiar"}) << "";
        QTest::newRow("zeros") << false << QStringList({"NrColete", "Greutate", "DataExpirare"}) << "Nr. Col., Kg., DataExpirare";
        QTest::newRow("air all") << true
                                 << QStringList({"Expeditor", "ID_TipMarfa", "NrDocTransport", "ID_DevizaBeneficiar", "Valoare"})
                                 << "Expeditor, Tip Marfa, Nr. Document Transport, Deviza";
    }

    void lineChecks()
    {
        QFETCH(bool, isAer);
        QFETCH(QStringList, emptied);
        QHash<QString, Value> l = completeLine(5);
        for (const QString &c : emptied)
            l[c] = c == QLatin1String("NrColete") || c == QLatin1String("Greutate") ? Value(0) : Value(QString());
        QTEST(cBLLCerereTransferDetalii::Validare(reader(l), isAer), "expected");
    }

    // VerificaNumeric matches column names without regard to case and refuses text, null and empty
    // text in numeric columns. It accepts 1.234,5 and does not check MANIPULARETERT.
    // ValoareIntermediarInitiala turns null into 0 only when its flag is false.
    void numericCells()
    {
        const QString refuz = QStringLiteral("Trebuie sa introduceti o valoare numerica!");
        QCOMPARE(cBLLCerereTransferDetalii::VerificaNumeric(QStringLiteral("Greutate"), Value(QStringLiteral("abc"))), refuz);
        QCOMPARE(cBLLCerereTransferDetalii::VerificaNumeric(QStringLiteral("NrColete"), Value::null()), refuz);
        QCOMPARE(cBLLCerereTransferDetalii::VerificaNumeric(QStringLiteral("valoareintermediar"), Value(QString())), refuz);
        QCOMPARE(cBLLCerereTransferDetalii::VerificaNumeric(QStringLiteral("Valoare"), Value(QStringLiteral("1.234,5"))), QString());
        QCOMPARE(cBLLCerereTransferDetalii::VerificaNumeric(QStringLiteral("MANIPULARETERT"), Value(QStringLiteral("abc"))), QString());
        QCOMPARE(cBLLCerereTransferDetalii::ValoareIntermediarInitiala(Value::null(), false).toDouble(), 0.0);
        QVERIFY(cBLLCerereTransferDetalii::ValoareIntermediarInitiala(Value::null(), true).isNull());
    }

    // One order is made from a stored line shown unchanged. The given user name fills both
    // UserName and Agent, and the given date fills DataIntrare. The DVI fields stay NULL, the null
    // intermediary value becomes 0 with a NULL currency, and Nr repeats the order's own key.
    void generationMakesOneOrder()
    {
        RecordingPresenter msgs;
        const qint64 antet = request(QStringLiteral("7"), QStringLiteral("2026-05-01"));
        const qint64 key = completeStoredLine(antet);
        QHash<QString, Value> l = completeLine(key);
        QVERIFY(cBLLCerereTransferDetalii::GenerareComanda(reader(l), QDate(2026, 5, 19), QStringLiteral("MARIA")));
        const Recordset o = m_c.query(QStringLiteral(
            "SELECT UserName, Agent, DataDVI, NrDVI, DataIntrare, Expeditor, Greutate, ID_Beneficiar, ID_CerereTransfer, "
            "ID_TipMarfa, IntrareDirecta, NrColete, Valoare, ID_Deviza, ValoareIntermediar, ID_DevizaIntermediar, ID_Agent, "
            "Nr, ID_Comanda FROM CV_Comanda_Import"));
        QCOMPARE(o.recordCount(), 1);
        QCOMPARE(o.value(0).toString(), QStringLiteral("MARIA"));
        QCOMPARE(o.value(1).toString(), QStringLiteral("MARIA"));
        QVERIFY(o.value(2).isNull());
        QVERIFY(o.value(3).isNull());
        QCOMPARE(o.value(4).toDate(), QDate(2026, 5, 19));
        QCOMPARE(o.value(5).toString(), QStringLiteral("Sender GmbH"));
        QCOMPARE(o.value(6).toDouble(), 12.5);
        QCOMPARE(o.value(7).toInt(), 10);
        QCOMPARE(o.value(8).toLongLong(), key);
        QCOMPARE(o.value(9).toInt(), 1);
        QCOMPARE(o.value(10).toBool(), false);
        QCOMPARE(o.value(11).toInt(), 3);
        QCOMPARE(o.value(12).toDouble(), 1500.5);
        QCOMPARE(o.value(13).toString(), QStringLiteral("EUR"));
        QCOMPARE(o.value(14).toDouble(), 0.0);
        QVERIFY(o.value(15).isNull());
        QVERIFY(o.value(16).isNull());   // no intermediary agent
        QCOMPARE(o.value(17).toString(), o.value(18).toString());
        QVERIFY(msgs.shown.isEmpty());

        // A second generation of the same line is refused with a message, not an error.
        const BllResult again = cBLLCerereTransferDetalii::GenerareComanda(reader(l), QDate(2026, 5, 19), QStringLiteral("MARIA"));
        QVERIFY(!again);
        QVERIFY(again.message.contains(QStringLiteral("deja o comanda")));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 1);
        QVERIFY(msgs.shown.isEmpty());
    }

    // Another workstation changed one number of the line after the window showed it: money and
    // counts are compared exactly, the weight (kept in single precision) within that precision.
    void generationComparesTheShownLine_data()
    {
        // Each row stores one changed number while the grid keeps completeLine's value.
        // float(12.5000001) is 12.5 again, so the line still matches and one order is made. 12.501
        // lies beyond single-precision rounding of 12.5 and is refused.
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("generated");
        QTest::newRow("value a thousandth more") << "Valoare" << 1500.501 << false;
        QTest::newRow("third-party handling a ten-thousandth more") << "MANIPULARETERT" << 40.0001 << false;
        QTest::newRow("intermediary value a leu more") << "ValoareIntermediar" << 1.0 << false;
        QTest::newRow("weight as single precision keeps it") << "Greutate" << double(float(12.5000001)) << true;
        QTest::newRow("weight a gram more") << "Greutate" << 12.501 << false;
    }

    void generationComparesTheShownLine()
    {
        QFETCH(QString, column);
        QFETCH(double, stored);
        QFETCH(bool, generated);
        RecordingPresenter msgs;
        const qint64 key = completeStoredLine(request(QStringLiteral("7"), QStringLiteral("2026-05-01")));
        QHash<QString, Value> l = completeLine(key);
        // Both the table and the grid get 2000000, the grid holding it as Currency.
        if (column == QLatin1String("ValoareIntermediar")) {
            // A large amount, where one part in a million is a whole leu.
            m_c.execute(QStringLiteral("UPDATE CV_Cerere_Transfer_Detalii SET ValoareIntermediar = 2000000, "
                                       "ID_DevizaIntermediar = 'EUR' WHERE ID_CerereTransfer = ?"),
                        {Value(key)});
            l[QStringLiteral("ValoareIntermediar")] = Value(Currency::fromDouble(2000000));
            l[QStringLiteral("ID_DevizaIntermediar")] = Value(QStringLiteral("EUR"));
            // stored becomes 2000001, one leu above the shown amount.
            stored += 2000000;
        }
        // The column name goes into the text through arg, since only values can be bound; the
        // value and the key are bound.
        m_c.execute(QStringLiteral("UPDATE CV_Cerere_Transfer_Detalii SET %1 = ? WHERE ID_CerereTransfer = ?").arg(column),
                    {Value(stored), Value(key)});
        const BllResult r = cBLLCerereTransferDetalii::GenerareComanda(reader(l), QDate(2026, 5, 19), QStringLiteral("MARIA"));
        QCOMPARE(static_cast<bool>(r), generated);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), generated ? 1 : 0);
        if (!generated)
            QVERIFY2(r.message.contains(QStringLiteral("a fost modificata la alta statie de lucru")), qPrintable(r.message));
        QVERIFY(msgs.shown.isEmpty());
    }

    void generationRefusals_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("message");
        // Each row alters one grid value of an otherwise matching line. The cases are no key, a
        // null currency, 40000 packages beyond 32767, a weight of 1e39 beyond single precision's
        // range, and a value of 1e300 too large for the money amount.
        QTest::newRow("no key") << "ID_CerereTransfer" << Value::null() << "Linia nu este salvata inca; nu s-a generat comanda!";
        QTest::newRow("no currency") << "ID_DevizaBeneficiar" << Value::null() << "Linia nu are deviza bunurilor; nu s-a generat comanda!";
        QTest::newRow("packages beyond range") << "NrColete" << Value(40000)
                                               << "Nr. Col. trebuie sa fie un numar intreg intre 1 si 32767; nu s-a generat comanda!";
        QTest::newRow("weight beyond range") << "Greutate" << Value(1e39) << "Greutatea este prea mare";
        QTest::newRow("value beyond money") << "Valoare" << Value(1e300) << "Valoarea este prea mare";
    }

    void generationRefusals()
    {
        QFETCH(QString, column);
        QFETCH(Value, value);
        RecordingPresenter msgs;
        QHash<QString, Value> l = completeLine(completeStoredLine(request(QStringLiteral("7"), QStringLiteral("2026-05-01"))));
        // Only the grid's copy changes; the stored line stays complete.
        l[column] = value;
        const BllResult r = cBLLCerereTransferDetalii::GenerareComanda(reader(l), QDate(2026, 5, 19), QStringLiteral("MARIA"));
        QVERIFY(!r);
        QTEST(r.message, "message");
        // A refusal writes no order and shows no message; the reason travels in the result.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 0);
        QVERIFY(msgs.shown.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_cBLLCerereTransfer)
#include "tst_cBLLCerereTransfer.moc"
