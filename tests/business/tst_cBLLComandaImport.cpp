/*
 * Exercises the import-order business object against a prepared company database. Each test gets a
 * company connection in init and a frozen clock, so the saved DataValidare equals kNow, and
 * cleanup restores the clock and the session. Orders are built with fill or seeded through
 * OrderFixture, then saved, loaded, updated, listed or deleted through cBLLComandaImport.
 * Meanwhile a RecordingPresenter keeps the message boxes raised, so each test checks both the
 * stored rows and the exact texts, buttons and order of the warnings. gUserName sets the session
 * user that Update stamps and compares against the order's declarant.
 */
#include "Clock.h"
#include "CompanyFixture.h"
#include "OrderFixture.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "cBLLComandaImport.h"

#include <QObject>
#include <limits>
#include <QtTest>

namespace {

// The instant Clock returns during every test; the inserted and updated DataValidare values are
// compared against it directly.
const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 15, 0));

using TestSupport::boundControl;

// A complete order for the window's save.
void fill(cBLLComandaImport &o)
{
    o.setID_Beneficiar(10);
    o.setID_TipMarfa(1);
    o.setID_Agent(20);
    o.setDataIntrare(QDate(2026, 3, 2));
    o.setAgent(QStringLiteral("ION"));
    o.setExpeditor(QStringLiteral("Expeditor SRL"));
    o.setNrColete(2);
    o.setGreutate(10.1f);
    o.setValoare(1500);
    o.setNrDVI(QStringLiteral("DVI-7"));
    o.setDataDVI(QDate(2026, 3, 4));
    o.setUserName(QStringLiteral("ION"));
}

}

class tst_cBLLComandaImport : public QObject {
    Q_OBJECT
private slots:
    // The database is prepared once for the class; each test then takes its own company connection
    // in init.
    void initTestCase() { m_db.prepare(); }

    void init()
    {
        // Tests count rows in CV_Comanda_Import from zero and expect the first new key to follow
        // the fixture's rows, so this connection must start with no import orders.
        m_c = OrderFixture::company(m_db);
        // Freezing the clock makes DataValidare predictable and puts two saves in the same second
        // in the conflict test.
        Clock::setFixed(kNow);
    }

    void cleanup()
    {
        // Both are restored after every test so a fixed clock or a logged-in user cannot leak into
        // the next one.
        Clock::reset();
        Session::reset();
    }

    // fromCT is passed to Add, typed is the number entered, and byKey says whether the saved Nr
    // must equal the new key rather than the typed text.
    void addNumbersTheOrderInItsInsert_data()
    {
        QTest::addColumn<bool>("fromCT");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("from a transfer request, number ignored") << true << "77" << true;
        QTest::newRow("window, empty number") << false << "" << true;
        QTest::newRow("window, typed number stays") << false << "A-77" << false;
    }
    // Three cases. From a transfer request, "77" is replaced by key 2. From the window, an empty
    // number also becomes "2". From the window, "A-77" is kept as typed.
    void addNumbersTheOrderInItsInsert()
    {
        QFETCH(bool, fromCT);
        QFETCH(QString, typed);
        QFETCH(bool, byKey);
        // Another order with a non-numeric number must not disturb the numbering.
        OrderFixture::Comanda other;
        other.nr = QStringLiteral("X/2026");
        // The seeded order takes key 1, so the order under test is predicted as key 2.
        OrderFixture::comanda(m_c, other);
        RecordingPresenter boxes;
        cBLLComandaImport o;
        fill(o);
        o.setNr(Value(typed));
        // getNewPK is asked before the insert and must already agree with the key Add then
        // assigns.
        QCOMPARE(o.getNewPK(), 2);
        QVERIFY(o.Add(fromCT));
        QCOMPARE(o.Pk(), 2);
        const QString expected = byKey ? QString::number(o.Pk()) : typed;
        QCOMPARE(o.Nr().toString(), expected);
        Recordset rs = m_c.query(QStringLiteral("SELECT Nr, DataValidare, UserName, Greutate, ID_CerereTransfer FROM CV_Comanda_Import "
                                                "WHERE ID_Comanda = ?"), {Value(o.Pk())});
        QCOMPARE(rs.value(0).toString(), expected);
        // The insert stamps DataValidare from the frozen clock, not from a value set on the
        // object.
        QCOMPARE(rs.value(1).toDateTime(), kNow);
        QCOMPARE(rs.value(2).toString(), QStringLiteral("ION"));
        QCOMPARE(rs.value(3).toDouble(), 10.1);
        QCOMPARE(rs.value(4).toInt(), 0);   // 0 from the insert means no line, as Null does
        QVERIFY(boxes.shown.isEmpty());     // a complete order warns of nothing
        // After the insert the next key moves on to 3, so getNewPK follows the rows in the table.
        QCOMPARE(o.getNewPK(), 3);
    }

    void addFailureSavesNothing()
    {
        RecordingPresenter boxes;
        cBLLComandaImport o;
        fill(o);
        // Eleven characters against a ten-character Nr column, so the insert itself fails after
        // the length warning.
        o.setNr(Value(QStringLiteral("12345678901")));   // longer than the column allows
        // A failed Add reports false, leaves Pk at 0 and writes no row.
        QVERIFY(!o.Add(false));
        QCOMPARE(o.Pk(), 0);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 0);
        QCOMPARE(boxes.shown.size(), 2);   // the check's warning, then the error
        QCOMPARE(boxes.shown[0].prompt,
                 QStringLiteral("Lungimea maxima a nr comanda este de 10 caractere: 12345678901"));
        QVERIFY(!boxes.shown[1].extended);
        // The error box carries code 13 and the text of the failed check, and ends with the
        // procedure name and a line tag. Tests match these pieces exactly.
        QVERIFY(boxes.shown[1].prompt.startsWith(QStringLiteral("Eroare 13 - Nr poate avea cel mult 10 caractere.")));
        QVERIFY(boxes.shown[1].prompt.endsWith(QStringLiteral(" in procedura Add din Class Module cBLLComandaImport Linia: 30")));

        // Second case: an empty number from a transfer request would be replaced by the key, but a
        // Null DataIntrare makes the insert fail.
        boxes.clear();
        fill(o);
        o.setNr(Value(QString()));
        o.setDataIntrare(QDate());   // never Null in the table
        QVERIFY(!o.Add(true));
        QCOMPARE(o.Pk(), 0);
        // After the failure Nr is back to Null, so the key-based number chosen for the failed
        // insert is not kept on the object.
        QVERIFY(o.Nr().isNull());
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 0);
    }

    void validareCollectsEveryWarning()
    {
        // On a fresh object every check fails. Validare joins the warnings with CRLF in a fixed
        // order, and its exact spacing is compared.
        cBLLComandaImport o;
        QCOMPARE(o.Validare(), QStringLiteral("Valoarea trebuie sa fie mare decat 0 \r\nTrebuie specificat Nr DVI "
                                              "\r\nNr Colete trebuie sa fie  mai mare decat 0\r\nTrebuie specificat Tip Marfa"
                                              "\r\nTrebuie specificat Beneficiarul\r\nTrebuie specificat Agentul Intermediar"
                                              "\r\nGreutatea trebuie sa fie mai mare ca 0\r\nTrebuie specificata Data DVI"));
        fill(o);
        QCOMPARE(o.Validare(), QString());
        // With only DataDVI missing, the single warning comes back with no separator.
        o.setDataDVI(QDate());
        QCOMPARE(o.Validare(), QStringLiteral("Trebuie specificata Data DVI"));

        // The check warns and the save goes on, from the window's Add and from Update alike.
        RecordingPresenter boxes;
        // A warning does not stop the save: Add still returns true and writes the order.
        QVERIFY(o.Add(false));
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].prompt, QStringLiteral("Trebuie specificata Data DVI"));
        // The warning is a plain OK box with an exclamation icon, titled with the product name.
        QCOMPARE(boxes.shown[0].buttons, int(vbOKOnly | vbExclamation));
        QVERIFY(!boxes.shown[0].extended);
        QCOMPARE(boxes.shown[0].title, Messages::productName());
        // Update repeats the check, so the same warning is shown a second time.
        QVERIFY(o.Update(true));
        QCOMPARE(boxes.shown.size(), 2);
    }

    void loadReadsNullsByColumnKind()
    {
        // Seeds a row with Null NrDVI, DataDVI and ValoareIntermediar, and then also blanks
        // ID_Agent and ID_Deviza.
        OrderFixture::Comanda row;
        row.nr = QStringLiteral("5");
        row.nrDVI = Value::null();
        row.dataDVI = Value::null();
        row.valoareIntermediar = Value::null();
        const qint32 id = OrderFixture::comanda(m_c, row);
        m_c.execute(QStringLiteral("UPDATE CV_Comanda_Import SET ID_Agent = NULL, ID_Deviza = NULL WHERE ID_Comanda = ?"), {Value(id)});

        cBLLComandaImport o;
        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        // On load, each Null is read according to its column's type. Money gives the default
        // Currency, integer keys give 0, text gives an empty string and dates give an invalid
        // QDate. ID_DevizaIntermediar is the one that stays a Null Value.
        QCOMPARE(o.Pk(), id);
        QCOMPARE(o.Nr().toString(), QStringLiteral("5"));
        QCOMPARE(o.ValoareIntermediar(), Currency());
        QCOMPARE(o.ID_CerereTransfer(), 0);
        QCOMPARE(o.ID_Agent(), 0);
        QCOMPARE(o.NrDVI(), QString());
        QVERIFY(!o.DataDVI().isValid());
        QCOMPARE(o.ID_Deviza(), QString());
        QVERIFY(o.ID_DevizaIntermediar().isNull());
        // 100 is the fixture's own weight for the row, read back through the float property.
        QCOMPARE(o.Greutate(), 100.0f);
        // The loaded recordset stays on the object, and property() reads the field by its
        // lowercase name.
        QCOMPARE(o.getRecordset().recordCount(), 1);
        QCOMPARE(o.property(QStringLiteral("greutate")).toDouble(), 100.0);

        // A condition that finds nothing keeps the order and leaves an empty copy.
        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id + 1)});
        // A search that matches nothing leaves every property as it was.
        QCOMPARE(o.Pk(), id);
        QCOMPARE(o.Nr().toString(), QStringLiteral("5"));
        QCOMPARE(o.getRecordset().recordCount(), 0);
    }

    void updateWritesEveryColumnBound()
    {
        // Creates a transfer request with one line and links the order to it, so the update's
        // change of ID_CerereTransfer has something to clear.
        const qint32 line = OrderFixture::cerere(m_c, QStringLiteral("1"), 1);
        OrderFixture::Comanda row;
        row.cerere = Value(line);
        const qint32 id = OrderFixture::comanda(m_c, row);
        cBLLComandaImport o;
        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        // Quotes, a semicolon and SQL comment text must reach the column unchanged, and KO_TER
        // keeps its two rows. This shows the values are bound, not spliced into the statement.
        o.setExpeditor(QStringLiteral("O'Neil & Fiii'; DROP TABLE KO_TER; --"));
        o.setNrDVI(QStringLiteral("D'1"));
        // Unlike Add, Update does not number an empty Nr: it stores an empty string, not Null.
        o.setNr(Value(QString()));
        // A 0 line key and an empty currency code are written as Null.
        o.setID_CerereTransfer(0);
        o.setID_Deviza(QString());
        o.setAgent(QStringLiteral("ion"));
        o.setValoareIntermediar(Currency::fromString(QStringLiteral("1234.5678")));
        o.setID_DevizaIntermediar(Value(QStringLiteral("EUR")));
        o.setGreutate(12.7f);
        // The UserName set on the object is ignored. Update stamps gUserName and the frozen clock
        // instead.
        o.setUserName(QStringLiteral("ALTCINEVA"));
        gUserName = QStringLiteral("ION");
        RecordingPresenter boxes;
        // Every field here passes Validare, so no box is expected.
        QVERIFY(o.Update(true));
        QVERIFY(boxes.shown.isEmpty());
        Recordset rs = m_c.query(QStringLiteral("SELECT * FROM CV_Comanda_Import WHERE ID_Comanda = ?"), {Value(id)});
        QCOMPARE(rs.value(QStringLiteral("Expeditor")).toString(), QStringLiteral("O'Neil & Fiii'; DROP TABLE KO_TER; --"));
        QCOMPARE(rs.value(QStringLiteral("NrDVI")).toString(), QStringLiteral("D'1"));
        QCOMPARE(rs.value(QStringLiteral("Nr")).toString(), QString());   // an empty number stays empty here
        QVERIFY(!rs.value(QStringLiteral("Nr")).isNull());
        QVERIFY(rs.value(QStringLiteral("ID_CerereTransfer")).isNull());
        QVERIFY(rs.value(QStringLiteral("ID_Deviza")).isNull());
        QCOMPARE(rs.value(QStringLiteral("UserName")).toString(), QStringLiteral("ION"));   // the session user
        QCOMPARE(rs.value(QStringLiteral("DataValidare")).toDateTime(), kNow);
        QCOMPARE(rs.value(QStringLiteral("ValoareIntermediar")).toCurrency(), Currency::fromString(QStringLiteral("1234.5678")));
        QCOMPARE(rs.value(QStringLiteral("ID_DevizaIntermediar")).toString(), QStringLiteral("EUR"));
        QCOMPARE(rs.value(QStringLiteral("Greutate")).toDouble(), 12.7);
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM KO_TER")).toInt(), 2);

        cBLLComandaImport fresh;
        // An object with no order loaded has nothing to update and returns false.
        QVERIFY(!fresh.Update(true));   // no order loaded: nothing to save
        m_c.execute(QStringLiteral("DELETE FROM CV_Comanda_Import"));
        // With the row deleted underneath it, Update fails and names the vanished order instead of
        // reporting success.
        QVERIFY(!o.Update(true));       // a vanished order is refused, not a success
        QVERIFY(boxes.lastPrompt().contains(QStringLiteral("Comanda nu mai exista.")));
    }

    // A save over what another workstation saved since the load is refused, within one second
    // too (the clock stands still); reloaded, the order saves, and saves again.
    void updateRefusedOverAnotherWorkstationsChange()
    {
        const qint32 id = OrderFixture::comanda(m_c, {});
        gUserName = QStringLiteral("ION");
        // a and b load the same row. b saves first, so a holds an outdated copy.
        cBLLComandaImport a;
        a.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        cBLLComandaImport b;
        b.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        RecordingPresenter boxes;
        b.setNrDVI(QStringLiteral("DVI-B"));
        QVERIFY(b.Update(true));
        a.setExpeditor(QStringLiteral("Altul"));
        QVERIFY(!a.Update(true));
        // The refusal asks the user to reopen the order.
        QVERIFY2(boxes.lastPrompt().contains(QStringLiteral("Redeschideti")), qPrintable(boxes.lastPrompt()));
        // Without the box flag the refusal still returns false.
        QVERIFY(!a.Update(false));
        const auto stored = [&] {
            // Reads NrDVI and Expeditor together so one compare shows whose changes reached the
            // row.
            return m_c.scalar(QStringLiteral("SELECT NrDVI || '/' || Expeditor FROM CV_Comanda_Import WHERE ID_Comanda = ?"), {Value(id)})
                .toString();
        };
        // Only b's NrDVI is stored; a's Expeditor was not written.
        QCOMPARE(stored(), QStringLiteral("DVI-B/Expeditor SRL"));
        a.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        a.setExpeditor(QStringLiteral("Altul"));
        // After reloading, a saves. A second save from the same object also succeeds, so a
        // successful save updates what the object compares against on its next save.
        QVERIFY(a.Update(true));
        QVERIFY(a.Update(true));
        QCOMPARE(stored(), QStringLiteral("DVI-B/Altul"));
        // b is now the outdated copy and is refused, leaving a's changes in place.
        QVERIFY(!b.Update(true));
        QCOMPARE(stored(), QStringLiteral("DVI-B/Altul"));
    }

    // An amount the money type cannot hold is refused before any write, as the grids refuse it.
    void valueBeyondTheMoneyRangeRefused_data()
    {
        // Amounts outside the money range, infinity and NaN must be refused. 9e14 and an ordinary
        // amount must be accepted.
        QTest::addColumn<double>("valoare");
        QTest::addColumn<bool>("refused");
        QTest::newRow("1e21") << 999999999999999999999.0 << true;
        QTest::newRow("-1e21") << -1e21 << true;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << true;
        QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << true;
        QTest::newRow("largest amount") << 900000000000000.0 << false;
        QTest::newRow("ordinary") << 1500.25 << false;
    }
    void valueBeyondTheMoneyRangeRefused()
    {
        QFETCH(double, valoare);
        QFETCH(bool, refused);
        // RefuzValoare returns a non-empty text exactly for refused amounts; the other asserts
        // show Add honours it.
        QCOMPARE(!cBLLComandaImport::RefuzValoare(valoare).isEmpty(), refused);
        RecordingPresenter boxes;
        cBLLComandaImport o;
        fill(o);
        o.setValoare(valoare);
        QCOMPARE(o.Add(false), !refused);
        // A refused amount stops Add before the insert, so the table stays empty.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), refused ? 0 : 1);
        if (refused)
            QCOMPARE(boxes.lastPrompt(), QStringLiteral("Valoarea este prea mare"));
    }

    void closedOrderRefusesChanges()
    {
        const qint32 id = OrderFixture::comanda(m_c, {});
        // A nota on the order is what makes EsteInchisa report true.
        OrderFixture::nota(m_c, id);
        cBLLComandaImport o;
        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        QVERIFY(o.EsteInchisa());
        o.setExpeditor(QStringLiteral("Altul"));
        RecordingPresenter boxes;
        QVERIFY(!o.Update(true));
        // With the box flag the refusal is a plain exclamation box.
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Comanda este inchisa, nu se mai poate modifica"));
        QCOMPARE(boxes.shown.last().buttons, int(vbExclamation));
        QVERIFY(!o.Update(false));
        // Without the flag the same refusal comes as an error box with a fixed code, the procedure
        // name and a line tag.
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Eroare -2147221404 - Comanda este inchisa, nu se mai poate modifica in "
                                                    "procedura Update din Class Module cBLLComandaImport Linia: 40"));
        // Delete refuses a closed order with its own message and asks no question first.
        QVERIFY(!o.Delete());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Aceasta comanda a fost inchisa, nu o puteti sterge!"));
        // Neither the refused update nor the refused delete touched the row.
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT Expeditor FROM CV_Comanda_Import")).toString(), QStringLiteral("Expeditor SRL"));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 1);

        cBLLComandaImport none;
        // With nothing loaded, EsteInchisa reports false.
        QVERIFY(!none.EsteInchisa());
    }

    void onlyTheDeclarantChangesAnOrder()
    {
        OrderFixture::Comanda row;
        // The stored Agent is the declarant the ownership check compares with the session user.
        row.agent = QStringLiteral("maria");
        const qint32 id = OrderFixture::comanda(m_c, row);
        cBLLComandaImport o;
        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        o.setExpeditor(QStringLiteral("Altul"));
        o.setAgent(QStringLiteral("ION"));   // taking the order over is a change like any other
        RecordingPresenter boxes;
        boxes.defaultAnswer = vbYes;
        gUserName = QStringLiteral("ION");
        // The check uses the declarant as loaded, not the Agent edited on the object, so ION is
        // refused.
        QVERIFY(!o.Update(true));
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Nu puteti modifica comanda, este facuta de: maria"));
        // Delete applies the same ownership rule, with the same text, before asking to confirm.
        QVERIFY(!o.Delete());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Nu puteti modifica comanda, este facuta de: maria"));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT Expeditor FROM CV_Comanda_Import")).toString(), QStringLiteral("Expeditor SRL"));

        gUserName = QStringLiteral("MARIA");   // names compare in upper case
        // MARIA matches the stored lowercase declarant, so the save goes through and also stores
        // ION as the agent.
        QVERIFY(o.Update(true));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT Expeditor FROM CV_Comanda_Import")).toString(), QStringLiteral("Altul"));
        gUserName = QStringLiteral("ION");     // now the order is ION's
        // ION now owns the order, and defaultAnswer confirms the delete.
        QVERIFY(o.Delete());
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 0);
    }

    void deleteAsksFirst()
    {
        const qint32 id = OrderFixture::comanda(m_c, {});
        cBLLComandaImport o;
        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        RecordingPresenter boxes;
        // Answers are consumed in order: the first Delete is declined, the second accepted.
        boxes.answers = {vbNo, vbYes};
        QVERIFY(!o.Delete());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Sigur doriti sa stergeti comanda 1?"));   // its number
        // The question is a Yes/No box, and a No leaves the row in place.
        QCOMPARE(boxes.shown.last().buttons, int(vbYesNo));
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 1);
        QVERIFY(o.Delete());
        QCOMPARE(m_c.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 0);
        QCOMPARE(o.Pk(), id);   // the properties still hold the deleted order
    }

    void positionOfTheLineInItsRequest()
    {
        // Request "1" with two lines, then request "2" with three lines, whose first line key is
        // first.
        OrderFixture::cerere(m_c, QStringLiteral("1"), 2);
        const qint32 first = OrderFixture::cerere(m_c, QStringLiteral("2"), 3);
        cBLLComandaImport o;
        // The position is 1-based within the line's own request: first gives 1, first+1 gives 2,
        // first+2 gives 3. A 0 key or a key with no line gives 0.
        const QList<QPair<qint32, int>> cases = {{0, 0}, {first, 1}, {first + 1, 2}, {first + 2, 3}, {first + 50, 0}};
        for (const auto &[line, position] : cases) {
            o.setID_CerereTransfer(line);
            QCOMPARE(o.GetPozitieCerereTransfer(), qint16(position));
        }
    }

    void printRecord()
    {
        const qint32 first = OrderFixture::cerere(m_c, QStringLiteral("12"), 2);
        OrderFixture::Comanda row;
        row.cerere = Value(first + 1);
        row.valoareIntermediar = Value(300.25);
        row.devizaIntermediar = Value(QStringLiteral(" lei"));
        const qint32 id = OrderFixture::comanda(m_c, row);
        cBLLComandaImport o;
        RecordingPresenter boxes;
        // With no order loaded, getPrintInfo returns no recordset and warns.
        QVERIFY(o.getPrintInfo(QString()).isNone());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("Trebuie sa selectati o comanda"));
        QCOMPARE(boxes.shown.last().buttons, int(vbExclamation));

        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        Recordset rs = o.getPrintInfo(QStringLiteral("12"));
        QStringList names;
        for (const Field &f : rs.fields())
            names.append(f.name);
        // The report binds columns by name in this order, so the list is compared whole.
        QCOMPARE(names, QStringList({"ID_Comanda", "ID_Beneficiar", "ID_CerereTransfer", "ID_TipMarfa", "ID_Agent", "ID_Deviza",
                                     "Nr", "DataIntrare", "Salariat", "IntrareDirecta", "Expeditor", "NrColete", "Greutate",
                                     "Valoare", "NrDVI", "DataDVI", "UserName", "DataValidare", "Beneficiar", "TipMarfa",
                                     "Agent", "ValoareIntermediar", "Pozitie", "NrCerere", "DevizaIntermediar", "Deviza"}));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(QStringLiteral("Salariat")).toString(), QStringLiteral("ION"));
        QCOMPARE(rs.value(QStringLiteral("Beneficiar")).toString(), QStringLiteral("Client SA"));
        QCOMPARE(rs.value(QStringLiteral("Agent")).toString(), QStringLiteral("Agent SRL"));
        QCOMPARE(rs.value(QStringLiteral("TipMarfa")).toString(), QStringLiteral("Textile"));
        // The order points at the second line of request "12", hence Pozitie "2".
        QCOMPARE(rs.value(QStringLiteral("Pozitie")).toString(), QStringLiteral("2"));
        QCOMPARE(rs.value(QStringLiteral("NrCerere")).toString(), QStringLiteral("12"));
        // The order's own intermediary amount (the line holds 999 USD), and " lei" is lei.
        QCOMPARE(rs.value(QStringLiteral("ValoareIntermediar")).toCurrency(), Currency::fromString(QStringLiteral("300.25")));
        // The intermediary currency comes back trimmed and in upper case.
        QCOMPARE(rs.value(QStringLiteral("DevizaIntermediar")).toString(), QStringLiteral("LEI"));
        QCOMPARE(rs.value(QStringLiteral("Deviza")).toString(), QStringLiteral("EUR"));

        // Without a line, an intermediary agent or a known kind of goods the row still comes.
        m_c.execute(QStringLiteral("UPDATE CV_Comanda_Import SET ID_CerereTransfer = NULL, ID_Agent = NULL, ID_TipMarfa = 99, "
                                   "NrDVI = NULL, ID_Deviza = 'lei'"));
        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        rs = o.getPrintInfo(QString());
        // Pozitie falls back to "0" without a line, while Agent and TipMarfa come back Null.
        QCOMPARE(rs.value(QStringLiteral("Pozitie")).toString(), QStringLiteral("0"));
        QVERIFY(rs.value(QStringLiteral("Agent")).isNull());
        QVERIFY(rs.value(QStringLiteral("TipMarfa")).isNull());
        QCOMPARE(rs.value(QStringLiteral("NrDVI")).toString(), QString());
        // The order's own currency is also returned in upper case.
        QCOMPARE(rs.value(QStringLiteral("Deviza")).toString(), QStringLiteral("LEI"));

        // Unlike the agent or goods kind, a missing client removes the print row entirely.
        m_c.execute(QStringLiteral("DELETE FROM KO_TER WHERE COD = 10"));   // a client gone: no row
        QCOMPARE(o.getPrintInfo(QString()).recordCount(), 0);
    }

    void listFlagsAndFilters()
    {
        OrderFixture::Comanda row;
        row.nr = QStringLiteral("A");
        const qint32 deschisa = OrderFixture::comanda(m_c, row);
        row.nr = QStringLiteral("2");
        const qint32 inchisa = OrderFixture::comanda(m_c, row);
        row.nr = QStringLiteral("3");
        const qint32 facturata = OrderFixture::comanda(m_c, row);
        // An order with goods kind 99 is stored but must not appear in the list.
        row.tipMarfa = 99;   // unknown kind of goods: not listed
        OrderFixture::comanda(m_c, row);
        // A nota marks an order closed, and an invoice on that nota marks it invoiced as well.
        OrderFixture::nota(m_c, inchisa);
        OrderFixture::factura(m_c, OrderFixture::nota(m_c, facturata), QStringLiteral("F1"));

        cBLLComandaImport o;
        Recordset rs = o.getComenziByCriteria(QString());
        QCOMPARE(rs.recordCount(), 3);
        const QList<std::tuple<qint32, QString, QString>> flags = {
            {deschisa, "NU", "NU"}, {inchisa, "DA", "NU"}, {facturata, "DA", "DA"}};
        for (const auto &[id, inch, fact] : flags) {
            // Each find positions the cursor on the order's row; moveFirst rewinds before the next
            // find.
            QVERIFY(rs.find(Criterion::eq(QStringLiteral("ID_Comanda"), Value(id))));
            // The derived marks read "DA" or "NU": open gives NU/NU, closed gives DA/NU, invoiced
            // gives DA/DA.
            QCOMPARE(rs.value(QStringLiteral("Inchisa")).toString(), inch);
            QCOMPARE(rs.value(QStringLiteral("Facturata")).toString(), fact);
            QCOMPARE(rs.value(QStringLiteral("NUME")).toString(), QStringLiteral("Client SA"));
            QCOMPARE(rs.value(QStringLiteral("Angajat")).toString(), QStringLiteral("Agent SRL"));
            rs.moveFirst();
        }
        // The report's filter: an entry-date bound and a derived mark, compared without case.
        rs = o.getComenziByCriteria(QStringLiteral("DataIntrare <= ? AND Facturata = ?"),
                                    {Value(QDate(2026, 3, 2)), Value(QStringLiteral("nu"))});
        QCOMPARE(rs.recordCount(), 2);
        // "a" finds the order numbered "A", so text comparisons in the filter ignore case.
        rs = o.getComenziByCriteria(QStringLiteral("Inchisa = ? AND Nr = ?"), {Value(QStringLiteral("NU")), Value(QStringLiteral("a"))});
        QCOMPARE(rs.recordCount(), 1);

        RecordingPresenter boxes;
        // A filter on an unknown column returns no recordset and an error box naming
        // getComenziByCriteria.
        QVERIFY(o.getComenziByCriteria(QStringLiteral("NuExista = 1")).isNone());
        QVERIFY(boxes.lastPrompt().contains(QStringLiteral("in procedura getComenziByCriteria din Class Module cBLLComandaImport")));
    }

    void controlsOfTheWindow()
    {
        const qint32 id = OrderFixture::comanda(m_c, {});
        cBLLComandaImport o;
        QObject form;
        // Each control is named "b" plus a property. The last two arguments give the control
        // property read and its content.
        boundControl(&form, QStringLiteral("bValoare"), QString(), "Text", QStringLiteral("1.234,50"));
        boundControl(&form, QStringLiteral("bNrColete"), QStringLiteral("Value"), "Value", QString());
        boundControl(&form, QStringLiteral("bID_Agent"), QStringLiteral("BoundText;;F"), "BoundText", QString());
        boundControl(&form, QStringLiteral("bDataDVI"), QStringLiteral("Value;;"), "Value", QVariant::fromValue(Value::null()));
        boundControl(&form, QStringLiteral("bexpeditor"), QString(), "Text", QStringLiteral("case differs: skipped"));
        boundControl(&form, QStringLiteral("bNuExista"), QString(), "Text", QStringLiteral("x"));

        // Controls2Prop reads nothing until an order has been loaded.
        o.Controls2Prop(&form);   // no recordset yet: nothing is read
        QCOMPARE(o.Valoare(), 0.0);

        o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(id)});
        o.Controls2Prop(&form);
        // "1.234,50" is read with a dot for thousands and a comma for decimals, giving 1234.5.
        QCOMPARE(o.Valoare(), 1234.5);
        // An empty Value and an empty BoundText both read as 0, and a Null date reads as an
        // invalid date.
        QCOMPARE(o.NrColete(), qint16(0));
        QCOMPARE(o.ID_Agent(), 0);
        QVERIFY(!o.DataDVI().isValid());
        // "bexpeditor" differs in case from the property and is skipped, so the loaded Expeditor
        // stays. bNuExista matches no property and is ignored.
        QCOMPARE(o.Expeditor(), QStringLiteral("Expeditor SRL"));
    }

private:
    CompanyFixture m_db;
    Connection m_c;
};

// Runs the test class without a GUI application. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_cBLLComandaImport)
#include "tst_cBLLComandaImport.moc"
