/*
 * Checks the invoice window against the company's data-entry period. Each data row writes DataIC
 * and DataSC into KO_PAR, fixes the clock at 14 Dec 2026 14:35:12, loads the period through
 * Module1::InitParaSoc, then fills and saves a new invoice. A refused date must name both ends of
 * the period and leave CV_Factura_Import empty. An accepted one must be stored on that day, take a
 * calculation note after "Yes" and post KO_LINII lines dated the same day. Each row starts from a
 * fresh database and presenter, and cleanup resets the clock, the window, the company and the
 * Session.
 */
#include "CompanyFixture.h"
#include "FacturaFixture.h"
#include "FormDriver.h"
#include "RecordingPresenter.h"
#include "WindowCase.h"

#include "Clock.h"
#include "DbGrid.h"
#include "Module1Params.h"
#include "Session.h"
#include "frmFacturaImport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

// The data-entry period as the invoice window meets it: the company's period is loaded as a
// login loads it, and an invoice dated inside it is saved and posted, one outside refused at
// its save with both ends of the period.
class tst_FacturaPerioadaCulegere : public QObject, private WindowCase<frmFacturaImport> {
    Q_OBJECT

private:
    int count(const QString &sql) const { return db.scalar(sql).toInt(); }

private slots:
    void initTestCase() { prepareWithProgramFolder(); }
    void init()
    {
        db = fixture.fresh();
        FacturaFixture::societate(db);
        // Adds the 19 % rate that the test later picks in bCotaTVA.
        db.execute(QStringLiteral("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (9, '4427', 19)"));
        // Picking the client proposes its tariff.
        db.execute(QStringLiteral("UPDATE KO_TER SET ID_Tarif = 1 WHERE COD = 10"));
        // A new presenter for each row, so shown and lastPrompt hold only that row's messages.
        msgs = std::make_unique<RecordingPresenter>();
    }
    void cleanup()
    {
        Clock::reset();
        closeWindowAndCompany();
        msgs.reset();
        Session::reset();
    }

    // "unset" is a new company's KO_PAR (no DataIC or DataSC): the period is the day of the
    // login, whatever its hour. A period set with hours keeps its first and last day whole.
    void invoiceDatedInThePeriod_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("refusal");
        // A null QString, so isEmpty is true and the UPDATE below writes NULL into both columns.
        const QString unset;
        QTest::newRow("unset: today") << unset << unset << QDate(2026, 12, 14) << QString();
        QTest::newRow("unset: yesterday") << unset << unset << QDate(2026, 12, 13)
                                          << "Data factura trebuie sa fie intre: 14/12/2026-14/12/2026";
        // Both ends carry hours, yet the expected refusal shows only the days, as
        // 01/03/2026-31/03/2026.
        const QString from = QStringLiteral("2026-03-01 08:00:00"), to = QStringLiteral("2026-03-31 18:30:00");
        QTest::newRow("first day") << from << to << QDate(2026, 3, 1) << QString();
        QTest::newRow("last day") << from << to << QDate(2026, 3, 31) << QString();
        QTest::newRow("day after") << from << to << QDate(2026, 4, 1)
                                   << "Data factura trebuie sa fie intre: 01/03/2026-31/03/2026";
    }

    void invoiceDatedInThePeriod()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QDate, data);
        QFETCH(QString, refusal);
        db.execute(QStringLiteral("UPDATE KO_PAR SET DataIC = ?, DataSC = ?, DenDepozitare = 'Depozitare'"),
                   {from.isEmpty() ? Value::null() : Value(from), to.isEmpty() ? Value::null() : Value(to)});
        // With the period unset, the rows expect 14/12/2026 at both ends, and the new invoice's
        // date checked below is that same day.
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(14, 35, 12)));
        // Runs after the KO_PAR update and the fixed clock, since the period it loads depends on
        // both; the next check requires that loading shows no message.
        Module1::InitParaSoc();
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        // A note with 100 for storage, attached further down; its key is looked up in
        // CV_Factura_Note_Calculatie.
        const qint32 nota = FacturaFixture::nota(db, {.depozitare = 100});

        form = std::make_unique<frmFacturaImport>();
        showForm();
        QApplication::setActiveWindow(form.get());
        QCOMPARE(child<QDateEdit>("bData")->date(), QDate(2026, 12, 14));
        FormDriver::retype(child<QLineEdit>("bNr"), QStringLiteral("F1"));
        child<QDateEdit>("bData")->setDate(data);
        child<QDateEdit>("bDataScadenta")->setDate(data.addMonths(1));
        pick("bCotaTVA", QStringLiteral("19"));
        pick("bID_Client", QStringLiteral("Client SA"));
        click("cmdSalvare");
        // A refused save ends the row: the message must be the refusal and no invoice may exist.
        if (!refusal.isEmpty()) {
            QCOMPARE(msgs->lastPrompt(), refusal);
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import")), 0);
            return;
        }
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        // date(Data) drops any time part, so the stored invoice is matched by the chosen day
        // alone.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import WHERE Nr = 'F1' AND date(Data) = '%1'")
                           .arg(data.toString(Qt::ISODate))),
                 1);

        DbGrid *note = child<DbGrid>("grdNoteCalculatie");
        QCOMPARE(note->rowCount(), 1);
        // Queued answer to the question raised when the note row is selected, so the note gets
        // attached.
        msgs->answers = {vbYes};
        note->setRow(0);
        note->clearSelBookmarks();
        note->selectBookmark(note->bookmark());
        // setRow and the bookmark calls only move the selection; emitting selChange runs the
        // window's handler, as a click would.
        emit note->selChange();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Note_Calculatie WHERE ID_NotaCalculatie = %1").arg(nota)), 1);
        msgs->clear();
        click("cmdValidare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Validare cu succes!"));
        // The posted lines carry the invoice number as DOC and its date as DATAINR.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII WHERE DOC = 'F1' AND date(DATAINR) = '%1'")
                           .arg(data.toString(Qt::ISODate))) > 0,
                 true);
    }
};

QTEST_MAIN(tst_FacturaPerioadaCulegere)
#include "tst_FacturaPerioadaCulegere.moc"
