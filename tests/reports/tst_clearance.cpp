/*
 * Drives one customs clearance end to end through the program's own windows on a fresh company,
 * with a fixed clock, checking the database after each window action. The transfer request line
 * produces an import order. The order produces a calculation note, whose articles are split over
 * declarations. The note is attached to a euro invoice, and the validated invoice must appear in
 * four reports. Each step reads keys saved by the previous one (line, order, note and invoice
 * ids), so the steps must run in this order within one test function. `RecordingPresenter`
 * captures every message box, so an empty `shown` list means a step raised no prompt.
 */
#include "Clock.h"
#include "CompanyFixture.h"
#include "FacturaFixture.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "ProgramHost.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"

#include "app/basUtilities.h"
#include "forms/DbGrid.h"
#include "forms/Module1Widgets.h"
#include "forms/NullableDateEdit.h"
#include "forms/frmLstBase.h"
#include "reporting/HtmlReportEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace GridDriver;
using TestSupport::child;

namespace {

// Fixed moment given to `Clock`, so generated dates are predictable: the request is dated
// 2026-04-14 and the order's entry date equals this day.
const QDateTime kNow(QDate(2026, 4, 14), QTime(9, 30, 0));

// Finds the push button child by object name and left-clicks it, so the window's own click handler
// runs.
void click(QWidget *w, const char *button)
{
    QTest::mouseClick(child<QPushButton>(w, QString::fromLatin1(button)), Qt::LeftButton);
}

// Replaces the text of the named line edit through `FormDriver`, as a user retyping it would.
void type(QWidget *w, const char *box, const QString &text)
{
    FormDriver::retype(child<QLineEdit>(w, QString::fromLatin1(box)), text);
}

}

// One clearance through the windows on a fresh company: the transfer request with its line, the
// order generated from the line, the order's note priced and split over declarations, the client
// invoice made from the note, saved and validated, then the four reports listing it. The
// database is read after every step.
class tst_Clearance : public QObject {
    Q_OBJECT

    CompanyFixture fixture;
    // Assigned a fresh company database at the start of the test, and queried by every check after
    // that.
    Connection db;

    // Both helpers run a single-value query on the current database; `count` converts the value to
    // an int.
    Value scalar(const QString &sql) const { return db.scalar(sql); }
    int count(const QString &sql) const { return db.scalar(sql).toInt(); }

private slots:
    void initTestCase()
    {
        // Prepares the company fixture once, before any test slot runs.
        fixture.prepare();
        // Points the program folder at the test binaries' directory, so code that resolves files
        // relative to the program finds them.
        basUtilities::setProgramFolder(TestSupport::binDir());
    }

    void clearanceThroughTheWindows()
    {
        // A company whose fiscal period covers all of 2026, so every date used below (March to
        // May) falls inside it.
        db = fixture.freshInPeriod(QDate(2026, 1, 1), QDate(2026, 12, 31));
        Clock::setFixed(kNow);
        FacturaFixture::societate(db);
        // The global currency is set to EUR, the same currency that is inserted into `KO_VAL` and
        // priced in `KO_VAL2` below.
        gDeviza = QStringLiteral("EUR");
        db.execute(QStringLiteral("UPDATE KO_INFO SET DENUMIRE = 'Vama Expert SRL', CODFISCAL = 'RO777'"));
        db.execute(QStringLiteral("INSERT OR IGNORE INTO KO_VAL (COD, TITLU) VALUES ('EUR', 'Euro')"));
        db.execute(QStringLiteral("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (9, '4427', 19)"));
        // The EUR rate is dated 2026-04-24, the invoice date typed in step 5, so the invoice can
        // pick up 4.975.
        db.execute(QStringLiteral("INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES ('EUR', '2026-04-24', 4.975)"));
        // Tariff 1 is renamed 'Standard', and client 10 is bound to it on the next line; step 3
        // checks that the order window shows this name.
        db.execute(QStringLiteral("UPDATE CV_TARIF SET Observatii = 'Standard' WHERE ID_Tarif = 1"));
        db.execute(QStringLiteral("UPDATE KO_TER SET ID_Tarif = 1 WHERE COD = 10"));
        // Tariff 1 in lei: storage 10 up to 50 kg and 0.5 a kg above, handling 20 up to 50 kg and
        // 1 a kg above, commission 5 %, primary declaration 40, complementary 15 an article,
        // assistance 25.
        const QList<OrderFixture::Item> items{{0.5, 50, 10, false}, {1, 50, 20, false}, {0, 5, 0, false}, {0, 0, 0, false},
                                              {40, 0, 0, false}, {15, 0, 0, false}, {25, 0, 0, false}};
        // The list index is the fixed article id. The seven entries must stay in article order,
        // because article 0 is storage, 1 is handling and so on.
        for (int i = 0; i < items.size(); ++i)
            db.execute(QStringLiteral("UPDATE CV_Tarife_Articole_Fixe SET Tarif = ?, CantMax = ?, PretStandard = ?, InValuta = 0 "
                                      "WHERE ID_Tarif = 1 AND ID_ArticolFix = ?"),
                       {Value(items[i].tarif), Value(items[i].cantMax), Value(items[i].pretStandard), Value(i)});
        // Created before any window opens, so it records every prompt raised by the host's
        // windows.
        RecordingPresenter msgs;
        ProgramHost host;
        // The logged-in user; the generated order must carry it as `Agent`.
        host.user = QStringLiteral("ION");

        // 1. The transfer request: header saved, then its line typed and saved with the header's
        // button while the last cell is still being edited.
        QWidget *ct = host.openWindow(QStringLiteral("frmCerereTransfer"), {}, OpenMode::NewChild);
        // Selects intermediary 20 by its bound value, not its display text; the saved header must
        // contain 20.
        QVERIFY(Module1::setComboBoundValue(child<QComboBox>(ct, QStringLiteral("cboIDIntermediar")), Value(20)));
        click(ct, "cmdSalvare");
        QVERIFY2(msgs.shown.isEmpty(), qPrintable(msgs.lastPrompt()));
        // The request number starts at 1 in a fresh company, and the date comes from the fixed
        // clock.
        QCOMPARE(scalar(QStringLiteral("SELECT Nr || '/' || Data || '/' || ID_Intermediar FROM CV_Cerere_Transfer")).toString(),
                 QStringLiteral("1/2026-04-14/20"));
        DbGrid *lines = child<DbGrid>(ct, QStringLiteral("grdDetalii"));
        // The pickers choose rows by display text but store ids, so 'Client SA' is saved as
        // beneficiary 10 and 'Textile' as goods type 1.
        QVERIFY(typeInCell(lines, 0, QStringLiteral("Expeditor"), QStringLiteral("Sender GmbH")));
        QVERIFY(GridPicker::pick(lines, 0, QStringLiteral("Beneficiar"), QStringLiteral("Client SA")));
        QVERIFY(GridPicker::pick(lines, 0, QStringLiteral("TipMarfa"), QStringLiteral("Textile")));
        QVERIFY(GridPicker::pick(lines, 0, QStringLiteral("ID_DevizaBeneficiar"), QStringLiteral("EUR")));
        clickCell(lines, 0, QStringLiteral("DataExpirare"));
        // F2 opens the cell editor, which for this column is a date edit placed as the current
        // index widget.
        QTest::keyClick(lines->view(), Qt::Key_F2);
        auto *expira = qobject_cast<QDateEdit *>(lines->view()->indexWidget(lines->view()->currentIndex()));
        QVERIFY(expira);
        expira->setDate(QDate(2026, 4, 30));
        // Typed cell by cell, each left with Tab; the last one is still being edited at the save.
        const QList<std::pair<const char *, const char *>> typed{
            {"NrDocTransport", "AWB-777"}, {"Valoare", "2500"}, {"NrColete", "4"}, {"Greutate", "150"}, {"MANIPULARETERT", "30"}};
        // Every cell except the last is left with Tab, which commits it. `MANIPULARETERT` stays
        // open, so the header's save must commit the pending edit itself, or 30 would not reach
        // the database.
        for (const auto &[field, text] : typed) {
            QLineEdit *e = replaceInCell(lines, 0, QString::fromLatin1(field), QString::fromLatin1(text));
            QVERIFY2(e, field);
            if (QString::fromLatin1(field) != QLatin1String("MANIPULARETERT"))
                QTest::keyClick(e, Qt::Key_Tab);
        }
        click(ct, "cmdSalvare");
        QVERIFY2(msgs.shown.isEmpty(), qPrintable(msgs.lastPrompt()));
        const Recordset line = db.query(QStringLiteral("SELECT * FROM CV_Cerere_Transfer_Detalii"));
        QCOMPARE(line.recordCount(), 1);
        // The request-line key that the generated order must point back to.
        const qint32 lineKey = line.value(QStringLiteral("ID_CerereTransfer")).toInt();
        QCOMPARE(line.value(QStringLiteral("Expeditor")).toString(), QStringLiteral("Sender GmbH"));
        QCOMPARE(line.value(QStringLiteral("ID_Beneficiar")).toInt(), 10);
        QCOMPARE(line.value(QStringLiteral("ID_TipMarfa")).toInt(), 1);
        QCOMPARE(line.value(QStringLiteral("Valoare")).toDouble(), 2500.0);
        QCOMPARE(line.value(QStringLiteral("Greutate")).toDouble(), 150.0);
        QCOMPARE(line.value(QStringLiteral("MANIPULARETERT")).toDouble(), 30.0);
        QCOMPARE(line.value(QStringLiteral("DataExpirare")).toDate(), QDate(2026, 4, 30));

        // 2. The order generated from the line, for the user chosen in the picker.
        clickCell(lines, 0, QStringLiteral("Expeditor"));
        click(ct, "cmdGenComanda");
        QVERIFY2(msgs.shown.isEmpty(), qPrintable(msgs.lastPrompt()));
        // Generation asks for the user through the `frmSelUser` window. The order's `Agent` being
        // "ION" shows that the host user was chosen there.
        QVERIFY(host.opened.contains(QStringLiteral("frmSelUser")));
        const Recordset order = db.query(QStringLiteral("SELECT * FROM CV_Comanda_Import"));
        QCOMPARE(order.recordCount(), 1);
        const qint32 orderKey = order.value(QStringLiteral("ID_Comanda")).toInt();
        QCOMPARE(order.value(QStringLiteral("ID_CerereTransfer")).toInt(), lineKey);
        QCOMPARE(order.value(QStringLiteral("ID_Beneficiar")).toInt(), 10);
        QCOMPARE(order.value(QStringLiteral("Agent")).toString(), QStringLiteral("ION"));
        QCOMPARE(order.value(QStringLiteral("DataIntrare")).toDate(), kNow.date());
        // The order number is its own key written as text.
        QCOMPARE(order.value(QStringLiteral("Nr")).toString(), QString::number(orderKey));
        // Once ordered, the line no longer appears in the request's grid.
        QCOMPARE(lines->rowCount(), 0);

        // 3. The order window: the declaration typed, the note generated under the client's tariff.
        QWidget *ci = host.openWindow(QStringLiteral("frmComandaImport"), {}, OpenMode::NewChild);
        DbGrid *orders = child<DbGrid>(ci, QStringLiteral("grdListaComenzi"));
        // Finds the grid row holding the new order; a negative result means the order is missing
        // from the list.
        const int orderRow = rowOf(orders, QStringLiteral("ID_Comanda"), Value(orderKey));
        QVERIFY(orderRow >= 0);
        clickCell(orders, orderRow, 0);
        // The declaration fields are on the second tab.
        child<QTabWidget>(ci, QStringLiteral("SSTab"))->setCurrentIndex(1);
        // An order made from a line has no intermediary agent yet: the clerk chooses it.
        QVERIFY(Module1::setComboBoundValue(child<QComboBox>(ci, QStringLiteral("bID_Agent")), Value(20)));
        type(ci, "bNrDVI", QStringLiteral("DVI-2026-15"));
        child<NullableDateEdit>(ci, QStringLiteral("bDataDVI"))->setDate(QDate(2026, 4, 15));
        child<QDateEdit>(ci, QStringLiteral("dtDataNC"))->setDate(QDate(2026, 4, 20));
        // The tariff follows the client's binding set above.
        QCOMPARE(child<QComboBox>(ci, QStringLiteral("cboIDTarif"))->currentText(), QStringLiteral("Standard"));
        click(ci, "cmdGenNT");
        QVERIFY2(msgs.shown.isEmpty(), qPrintable(msgs.lastPrompt()));
        QCOMPARE(scalar(QStringLiteral("SELECT NrDVI || '/' || ID_Agent FROM CV_Comanda_Import")).toString(), QStringLiteral("DVI-2026-15/20"));
        const Recordset note = db.query(QStringLiteral("SELECT * FROM CV_Nota_Calculatie WHERE ID_Comanda = ?"), {Value(orderKey)});
        QCOMPARE(note.recordCount(), 1);
        const qint32 noteKey = note.value(QStringLiteral("ID_NotaCalculatie")).toInt();
        QCOMPARE(note.value(QStringLiteral("ID_Tarif")).toInt(), 1);
        QCOMPARE(note.value(QStringLiteral("ID_Beneficiar")).toInt(), 10);
        QCOMPARE(note.value(QStringLiteral("Data")).toDate(), QDate(2026, 4, 20));
        QVERIFY(note.value(QStringLiteral("Depozitare")).toDouble() > 0);
        // Handling for 150 kg: 20 covers the first 50 kg, plus 100 kg at 1 a kg, giving 120.
        // Assistance is article 6's flat 25.
        QCOMPARE(note.value(QStringLiteral("Manipulare")).toDouble(), 120.0);
        QCOMPARE(note.value(QStringLiteral("Asistenta")).toDouble(), 25.0);

        // 4. The note window the generation opened: its 5 articles split over declarations.
        QWidget *nc = host.window(QStringLiteral("frmNotaCalculatie"));
        QVERIFY(nc);
        type(nc, "bNrArticoleDVI", QStringLiteral("5"));
        click(nc, "cmdGenDVI");
        QVERIFY2(msgs.shown.isEmpty(), qPrintable(msgs.lastPrompt()));
        click(nc, "cmdSave");
        QVERIFY2(msgs.shown.isEmpty(), qPrintable(msgs.lastPrompt()));
        QCOMPARE(scalar(QStringLiteral("SELECT NrArticoleDVI FROM CV_Nota_Calculatie")).toInt(), 5);
        // Rows are read in insertion order, so the split order is checked as well as the amounts.
        QCOMPARE(scalar(QStringLiteral("SELECT group_concat(NrArticole || 'x' || Valoare, ' ') FROM "
                                       "(SELECT * FROM CV_Nota_Calculatie_DVI WHERE ID_NotaCalculatie = %1 ORDER BY rowid)")
                            .arg(noteKey))
                     .toString(),
                 QStringLiteral("1x40 3x15 1x15"));
        const double dvi = scalar(QStringLiteral("SELECT sum(Total) FROM CV_Nota_Calculatie_DVI")).toDouble();
        // Matches the split above: 1×40 + 3×15 + 1×15 = 100.
        QCOMPARE(dvi, 100.0);

        // 5. The client invoice: header saved, the note attached, then validated.
        QWidget *fi = host.openWindow(QStringLiteral("frmFacturaImport"), {}, OpenMode::NewChild);
        QApplication::setActiveWindow(fi);
        FormDriver::retype(child<QLineEdit>(fi, QStringLiteral("bNr")), QStringLiteral("F2026-1"));
        child<QDateEdit>(fi, QStringLiteral("bData"))->setDate(QDate(2026, 4, 24));
        child<QDateEdit>(fi, QStringLiteral("bDataScadenta"))->setDate(QDate(2026, 5, 24));
        // The note is in euro: so is the invoice, at the day's rate.
        QTest::mouseClick(child<QCheckBox>(fi, QStringLiteral("chkDeviza")), Qt::LeftButton, {}, QPoint(5, 5));
        for (const auto &[box, text] :
             {std::pair{"bCotaTVA", "19"}, std::pair{"bID_Client", "Client SA"}, std::pair{"bID_Deviza", "EUR"}}) {
            auto *c = child<QComboBox>(fi, QString::fromLatin1(box));
            const int i = c->findText(QString::fromLatin1(text));
            QVERIFY2(i >= 0, text);
            c->setCurrentIndex(i);
            // `setCurrentIndex` does not emit `activated`, which only fires on user choice. The
            // window reacts to that signal, so it is emitted by hand.
            emit c->activated(i);
        }
        // The rate dated 2026-04-24 is shown with a comma as decimal separator.
        QCOMPARE(child<QLineEdit>(fi, QStringLiteral("bCurs"))->text(), QStringLiteral("4,975"));
        click(fi, "cmdSalvare");
        QVERIFY2(msgs.shown.isEmpty(), qPrintable(msgs.lastPrompt()));
        // The key is found only if the saved header carries every chosen value. Otherwise the
        // check on the next line fails.
        const qint32 invoiceKey = scalar(QStringLiteral("SELECT ID_FacturaImport FROM CV_Factura_Import WHERE Nr = 'F2026-1' "
                                                        "AND ID_Client = 10 AND ID_Tarif = 1 AND CotaTVA = 19 AND ID_Deviza = 'EUR' AND Curs = 4.975"))
                                      .toInt();
        QVERIFY(invoiceKey > 0);
        DbGrid *notes = child<DbGrid>(fi, QStringLiteral("grdNoteCalculatie"));
        const int noteRow = rowOf(notes, QStringLiteral("ID_NotaCalculatie"), Value(noteKey));
        QVERIFY(noteRow >= 0);
        // Pre-answers Yes to the confirmation prompt that selecting a note raises.
        msgs.answers = {vbYes};
        notes->setRow(noteRow);
        notes->clearSelBookmarks();
        // Selecting the note row's bookmark and emitting `selChange` reproduces a user selecting
        // the note in the grid, which triggers the attach prompt.
        notes->selectBookmark(notes->bookmark());
        emit notes->selChange();
        QCOMPARE(msgs.lastPrompt(), QStringLiteral("Vreti sa introduceti nota de calculatie?"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Note_Calculatie WHERE ID_Factura = %1 AND ID_NotaCalculatie = %2")
                           .arg(invoiceKey)
                           .arg(noteKey)),
                 1);
        // The invoice's value with VAT, over its generated lines.
        const double total = scalar(QStringLiteral("SELECT round(sum(PretTFT + TVA), 2) FROM (SELECT PretTFT, TVA FROM "
                                                   "CV_Factura_Import_Detalii WHERE ID_FacturaImport = %1 UNION ALL SELECT "
                                                   "PretTFT, TVA FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = %1)")
                                    .arg(invoiceKey))
                                 .toDouble();
        QVERIFY(total > 0);
        // Cleared so that `lastPrompt` below reports validation's own message.
        msgs.clear();
        click(fi, "cmdValidare");
        QCOMPARE(msgs.lastPrompt(), QStringLiteral("Validare cu succes!"));
        // Validation must post more than one ledger line under the invoice number.
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM KO_LINII WHERE DOC = 'F2026-1'")) > 1);
        // The posting must balance: debits minus credits round to zero.
        QCOMPARE(scalar(QStringLiteral("SELECT round(sum(Debit) - sum(Credit), 2) FROM KO_LINII WHERE DOC = 'F2026-1'")).toDouble(), 0.0);
        // The total debit must equal the invoice value with VAT computed above.
        QCOMPARE(scalar(QStringLiteral("SELECT round(sum(Debit), 2) FROM KO_LINII WHERE DOC = 'F2026-1'")).toDouble(), total);

        // 6. Each report lists the clearance for April, typed into its date pickers; its PDF is
        // read back. The reports write nothing.
        const QString rows = QStringLiteral("SELECT (SELECT count(*) FROM CV_Cerere_Transfer_Detalii) || '/' || "
                                            "(SELECT count(*) FROM CV_Comanda_Import) || '/' || (SELECT count(*) FROM "
                                            "CV_Nota_Calculatie) || '/' || (SELECT count(*) FROM CV_Factura_Import) || '/' || "
                                            "(SELECT count(*) FROM KO_LINII)");
        const QString before = scalar(rows).toString();
        // Each report writes to the same PDF path, which is removed before every run.
        const QString pdf = QDir(TestSupport::tempDir()).filePath(QStringLiteral("clearance.pdf"));
        // Per report: the window name, the object names of its date pickers, and the texts its
        // April output must contain.
        struct Report {
            const char *window;
            const char *from;   // nullptr: the window has one date
            const char *to;
            QStringList listed;
        };
        const QList<Report> reports{
            {"frmRapcereriTR", "dtDela", "DTPickerPanala", {"Sender GmbH", "AWB-777"}},
            {"frmRapComNelivCl", nullptr, "DTPickerPanala", {"Client SA", "Textile", "DVI-2026-15"}},
            {"frmRapStaCl", "DTPickerdela", "DTPickerla", {"Client SA", "F2026-1"}},
            {"frmRapVanzari", "DTPickerdela", "DTPickerla", {"Client SA", "F2026-1"}},
        };
        for (const Report &r : reports) {
            QWidget *w = host.openWindow(QString::fromLatin1(r.window), {}, OpenMode::NewChild);
            // `frmRapComNelivCl` has only an end date, so only that picker is typed.
            if (r.from)
                DateDriver::type(child<QDateEdit>(w, QString::fromLatin1(r.from)), QDate(2026, 4, 1));
            DateDriver::type(child<QDateEdit>(w, QString::fromLatin1(r.to)), QDate(2026, 4, 30));
            // Removing the old file ensures the text read back comes from this run, not from the
            // previous report.
            QFile::remove(pdf);
            auto engine = std::make_shared<HtmlReportEngine>();
            engine->setPdfOutput(pdf);
            // Swaps in an HTML engine writing to the PDF path. The cast relies on every report
            // window deriving from `frmLstBase`.
            static_cast<frmLstBase *>(w)->setEngine(engine);
            msgs.clear();
            click(w, "cmdVisualizare");
            QVERIFY2(msgs.shown.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(r.window, msgs.lastPrompt())));
            const QString text = TestSupport::pdfText(pdf);
            for (const QString &s : r.listed)
                QVERIFY2(text.contains(s), qPrintable(QStringLiteral("%1 lacks %2 in: %3").arg(r.window, s, text)));
            // Every report header must carry the company name set in `KO_INFO`.
            QVERIFY2(text.contains(QStringLiteral("Vama Expert SRL")), r.window);

            // A period before the clearance lists nothing.
            DateDriver::type(child<QDateEdit>(w, QString::fromLatin1(r.to)), QDate(2026, 3, 31));
            if (r.from)
                DateDriver::type(child<QDateEdit>(w, QString::fromLatin1(r.from)), QDate(2026, 3, 1));
            click(w, "cmdVisualizare");
            QCOMPARE(msgs.lastPrompt(), QStringLiteral("Nu exista inregistrari"));
            w->close();
        }
        // Counts equal to the snapshot show that the reports wrote nothing.
        QCOMPARE(scalar(rows).toString(), before);
        // Returns `Clock` to its normal time source after the fixed-time run.
        Clock::reset();
    }
};

// Creates the application object and runs the test slots of `tst_Clearance`.
QTEST_MAIN(tst_Clearance)
#include "tst_clearance.moc"
