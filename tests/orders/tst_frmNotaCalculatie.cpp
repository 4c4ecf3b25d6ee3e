#include "OrderFixture.h"
#include "CompanyFixture.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "RecordingPresenter.h"
#include "WindowCase.h"

#include "DbGrid.h"
#include "NullableDateEdit.h"
#include "Rounding.h"
#include "Session.h"
#include "WhereBuilder.h"
#include "basUtilities.h"
#include "cBLLNotaCalculatie.h"
#include "frmLstNotaCalculatie.h"
#include "frmNotaCalculatie.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QtTest>

using namespace GridDriver;

namespace {

using TestSupport::pdfText;

}

class tst_frmNotaCalculatie : public QObject, private WindowCase<frmNotaCalculatie> {
    Q_OBJECT

private:
    qint32 tarif = 0;

    void open(qint32 nota = 0)
    {
        form = std::make_unique<frmNotaCalculatie>();
        if (nota)
            form->LoadNotaCalculatie(nota);
        showForm();
    }
    // A priced note of a new order, made through the note record as the order window makes it,
    // its articles split over declarations as the "DVI" button does.
    qint32 newNote(qint32 beneficiar = 10, const QString &nr = QStringLiteral("1"), qint16 articole = 0)
    {
        OrderFixture::Comanda o;
        o.beneficiar = beneficiar;
        o.nr = nr;
        const qint32 comanda = OrderFixture::comanda(db, o);
        cBLLNotaCalculatie n;
        n.setID_Tarif(tarif);
        if (!n.AddFromComanda(comanda, QDate(2026, 3, 4), true))
            qFatal("no note");
        n.setNrArticoleDVI(articole);
        if (articole && !n.UpdateArticole2DVI())
            qFatal("no declarations");
        return n.Pk();
    }
    // The note's lines as the print shows them, read back from the PDF of "Listare".
    QString printed(qint32 id)
    {
        form->LoadNotaCalculatie(id);
        child<QTabWidget>("SSTab")->setCurrentIndex(0);
        click("cmdPrint");
        auto *dialog = form->findChild<frmLstNotaCalculatie *>();
        if (!dialog)
            return QString();
        const QString pdf = TestSupport::tempDir() + QStringLiteral("/nota.pdf");
        dialog->ExportPdf(pdf);
        delete dialog;
        return pdfText(pdf);
    }
    // Picks the service in the new-row line of the service grid.
    void pickService(DbGrid *g, int row, int item)
    {
        clickCell(g, row, QStringLiteral("Articol"));
        QTest::keyClick(g->view(), Qt::Key_F2);
        auto *combo = qobject_cast<QComboBox *>(g->view()->indexWidget(g->view()->currentIndex()));
        QVERIFY(combo);
        combo->setCurrentIndex(item - 1);
        GridDriver::pickNext(combo);
    }
    QString dviRows() const
    {
        return db.scalar(QStringLiteral("SELECT group_concat(NrArticole || 'x' || Valoare || '=' || Total, ' ') FROM "
                                        "(SELECT * FROM CV_Nota_Calculatie_DVI ORDER BY rowid)")).toString();
    }
    Value stored(const QString &column, qint32 id) const
    {
        return storedIn("CV_Nota_Calculatie", "ID_NotaCalculatie", column, Value(id));
    }

private slots:
    void initTestCase() { prepareWithProgramFolder(); }
    void init()
    {
        db = OrderFixture::company(fixture, QStringLiteral("Client Unu"), QStringLiteral("Agent Doi"));
        gDeviza = QStringLiteral("EUR");
        // Storage 0.5 a kg and day over 50 kg, handling 1 a kg over 50 kg, 2 free days, primary
        // declaration 40, complementary 15 an article, assistance 25.
        tarif = OrderFixture::tarif(db, {{0.5, 50, 10, false}, {1, 50, 20, true}, {}, {0, 2, 0, false}, {40, 0, 0, true},
                                         {15, 0, 0, false}, {25, 0, 0, false}});
        db.execute(QStringLiteral("UPDATE CV_TARIF SET Observatii = 'Standard' WHERE ID_Tarif = ?"), {Value(tarif)});
        db.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DenArt) VALUES ('SRV1', 'Transport'), ('SRV2', 'Fara tarif')"));
        db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                  "InValuta) VALUES ('SRV1', 'Transport', ?, 2, 10, 100, 1)"),
                   {Value(tarif)});
        msgs = std::make_unique<RecordingPresenter>();
    }
    void cleanup()
    {
        form.reset();
        msgs.reset();
    }

    // From the menu: every note newest first and none loaded; Save, Print and Delete only say so.
    void openedFromTheMenu()
    {
        const qint32 a = newNote();
        db.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET Data = '2026-01-01' WHERE ID_NotaCalculatie = ?"), {Value(a)});
        const qint32 b = newNote(10, QStringLiteral("2"));
        open();
        DbGrid *list = child<DbGrid>("grdNoteCalculatie");
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(cellValue(list, 0, QStringLiteral("ID_NotaCalculatie")).toInt(), b);
        QCOMPARE(list->column(QStringLiteral("NrNota")).caption(), QStringLiteral("Nr. Nota "));
        QVERIFY(child<QPushButton>("cmdPrint")->isVisible());
        QVERIFY(!child<QPushButton>("cmdSave")->isVisible());

        click("cmdSterge");
        QVERIFY(msgs->shown.isEmpty());
        click("cmdPrint");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Trebuie sa selectati o nota de calculatie"));
        QVERIFY(!form->findChild<frmLstNotaCalculatie *>());
        child<QTabWidget>("SSTab")->setCurrentIndex(1);
        click("cmdSave");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Trebuie sa alegeti o Nota de Calculatie"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie")).toInt(), 2);
    }

    // The list shows a long client name and declaration number whole.
    void listShowsLongValuesWhole()
    {
        const qint32 id = newNote();
        db.execute(QStringLiteral("UPDATE KO_TER SET NUME = 'Societatea de Expeditii Internationale si Vamuire Rapida SRL' WHERE COD = 10"));
        db.execute(QStringLiteral("UPDATE CV_Comanda_Import SET NrDVI = '10234567/2026/ROCT1900-DVI-COMPLEMENTARA' WHERE ID_Comanda = "
                                  "(SELECT ID_Comanda FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie = ?)"),
                   {Value(id)});
        open();
        DbGrid *list = child<DbGrid>("grdNoteCalculatie");
        for (const char *field : {"Beneficiar", "NrDVI", "DataValidare"}) {
            const DbGridColumn &c = list->column(QLatin1String(field));
            const int need = list->view()->fontMetrics().horizontalAdvance(c.format(cellValue(list, 0, QLatin1String(field))));
            QVERIFY2(list->view()->columnWidth(c.index()) >= need, field);
        }
    }

    // A note opened by key shows its tab with the priced amounts, its order and its flags; a
    // public tariff leaves the prices open; an edited fee is saved, a changed article count is
    // refused until the declarations are regenerated.
    void loadEditAndSave()
    {
        const qint32 id = newNote();
        db.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET Comision = 1234.5678"));
        open(id);
        QCOMPARE(child<QTabWidget>("SSTab")->currentIndex(), 1);
        QCOMPARE(child<QComboBox>("cboIDTarif")->currentText(), QStringLiteral("Standard"));
        QCOMPARE(child<QComboBox>("bID_Beneficiar")->currentText(), QStringLiteral("Client Unu"));
        QCOMPARE(child<QLineEdit>("txtNrComanda")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>("txtNrDVI")->text(), QStringLiteral("DVI-1"));
        QVERIFY(child<QCheckBox>("chkHDManipulare")->isChecked());
        QVERIFY(!child<QCheckBox>("chkHDDepozitare")->isChecked());
        // The assistance fee in lei, as the note stores it, though it is not 0.
        QVERIFY(!child<QCheckBox>("chkAsistenta")->isChecked());
        QVERIFY(child<QLineEdit>("bDepozitare")->isEnabled());
        QVERIFY(!child<DbGrid>("grdArticole")->column(QStringLiteral("Pret")).locked());
        QVERIFY(child<QLabel>("lblNota")->isHidden());
        QCOMPARE(stored(QStringLiteral("Manipulare"), id).toDouble(), 70.0);
        // The amounts show in the "Standard" format as soon as the note is shown; one with more
        // decimals keeps them, and a save of the untouched boxes writes every amount back as it was.
        const QList<std::pair<const char *, const char *>> shown = {
            {"bManipulare", "70,00"}, {"bDepozitare", "35,00"}, {"bValoriPlatite", "250,50"}, {"bAsistenta", "25,00"},
            {"bComision", "1.234,5678"}};
        for (const auto &[box, text] : shown)
            QCOMPARE(child<QLineEdit>(box)->text(), QString::fromLatin1(text));
        click("cmdSave");
        QCOMPARE(stored(QStringLiteral("Comision"), id).toDouble(), 1234.5678);
        QCOMPARE(stored(QStringLiteral("ValoriPlatite"), id).toDouble(), 250.5);
        db.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET Asistenta = 0"));
        form->LoadNotaCalculatie(id);
        QCOMPARE(child<QLineEdit>("bAsistenta")->text(), QStringLiteral("0,00"));
        QVERIFY(!child<QCheckBox>("chkAsistenta")->isChecked());   // no assistance, however shown
        db.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET Asistenta = 25"));
        form->LoadNotaCalculatie(id);

        type("bManipulare", "80");
        child<QLineEdit>("bComision")->setFocus();
        QCOMPARE(child<QLineEdit>("bManipulare")->text(), QStringLiteral("80,00"));
        child<QCheckBox>("chkHDDepozitare")->click();
        click("cmdSave");
        QCOMPARE(stored(QStringLiteral("Manipulare"), id).toDouble(), 80.0);
        QCOMPARE(stored(QStringLiteral("HDDepozitare"), id).toBool(), true);

        type("bNrArticoleDVI", "4");
        click("cmdSave");
        QCOMPARE(msgs->lastPrompt(),
                 QStringLiteral("Ati schimbat Nr Articole DVI, Va rog mai intai apasati butonul DVI si apoi salvati"));
        QCOMPARE(stored(QStringLiteral("NrArticoleDVI"), id).toInt(), 0);
    }

    // An invoiced note is shown closed and its save is refused by the record.
    void closedState()
    {
        const qint32 id = newNote();
        OrderFixture::factura(db, id, QStringLiteral("F1"));
        open(id);
        QVERIFY(!child<QLabel>("lblNota")->isHidden());
        QVERIFY(!child<QGroupBox>("frmNota")->isEnabled());
        QVERIFY(!child<DbGrid>("grdArticole")->isEnabled());
        QVERIFY(!child<DbGrid>("grdDVI")->isEnabled());
        QVERIFY(child<QComboBox>("bID_Deviza")->isEnabled());
        click("cmdSave");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Nota de calculatie este inchisa"));
        child<QTabWidget>("SSTab")->setCurrentIndex(0);
        QCOMPARE(child<DbGrid>("grdNoteCalculatie")->column(QStringLiteral("Inchisa")).value().toString(), QStringLiteral("DA"));
    }

    // A private tariff, or one that no longer exists, locks the prices: storage, handling and
    // assistance, and the price columns of both grids; the commission stays open.
    void priceLock()
    {
        for (const char *change : {"UPDATE CV_TARIF SET IsPublic = 0", "DELETE FROM CV_TARIF"}) {
            const qint32 id = newNote();
            db.execute(QString::fromLatin1(change));
            open(id);
            QVERIFY(!child<QLineEdit>("bDepozitare")->isEnabled());
            QVERIFY(!child<QLineEdit>("bManipulare")->isEnabled());
            QVERIFY(!child<QLineEdit>("bAsistenta")->isEnabled());
            QVERIFY(child<QLineEdit>("bComision")->isEnabled());
            QVERIFY(child<DbGrid>("grdArticole")->column(QStringLiteral("Pret")).locked());
            QVERIFY(child<DbGrid>("grdDVI")->column(QStringLiteral("Valoare")).locked());
        }
    }

    // A picked service takes its code, price and currency flag from the note's tariff; a quantity
    // values the line by the tariff (standard price over the covered quantity), a typed price by
    // price x quantity; the row is written to the note. Text is refused in a number cell.
    void servicePricing()
    {
        const qint32 id = newNote();
        open(id);
        DbGrid *g = child<DbGrid>("grdArticole");
        clickCell(g, 0, QStringLiteral("Articol"));
        QTest::keyClick(g->view(), Qt::Key_F2);
        auto *combo = qobject_cast<QComboBox *>(g->view()->indexWidget(g->view()->currentIndex()));
        QVERIFY(combo);
        combo->setCurrentIndex(-1);
        GridDriver::pickNext(combo);
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Articolul nu are pret in tariful notei"));
        // Such a service is billed at its typed price: a quantity alone values it at nothing yet.
        msgs->clear();
        QVERIFY(replaceInCell(g, 0, QStringLiteral("Cant"), QStringLiteral("4")));
        QTest::keyClick(editor(g), Qt::Key_Tab);
        QVERIFY(msgs->shown.isEmpty());
        QCOMPARE(g->column(QStringLiteral("PretTotal")).value().toDouble(), 0.0);
        g->cancelRow();

        clickCell(g, 0, QStringLiteral("Articol"));
        QTest::keyClick(g->view(), Qt::Key_F2);
        combo = qobject_cast<QComboBox *>(g->view()->indexWidget(g->view()->currentIndex()));
        QVERIFY(combo);
        combo->setCurrentIndex(0);
        GridDriver::pickNext(combo);
        QCOMPARE(g->column(QStringLiteral("Articol")).value().toString(), QStringLiteral("Transport"));
        QCOMPARE(g->column(QStringLiteral("ID_Articol")).value().toString(), QStringLiteral("SRV1"));
        QCOMPARE(g->column(QStringLiteral("Pret")).value().toDouble(), 2.0);
        QCOMPARE(g->column(QStringLiteral("HDDeviza")).value().toBool(), true);

        msgs->clear();
        QVERIFY(replaceInCell(g, 0, QStringLiteral("Cant"), QStringLiteral("abc")));
        QTest::keyClick(editor(g), Qt::Key_Tab);


        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Trebuie sa introduceti o valoare numerica"));
        editor(g)->selectAll();
        QTest::keyClicks(editor(g), "15");
        QTest::keyClick(editor(g), Qt::Key_Tab);
        QCOMPARE(g->column(QStringLiteral("PretTotal")).value().toDouble(), 110.0);
        // The quantity as typed: 100 + 2 x 509,34, never a single's 509,34002685... (1118,6801).
        replaceInCell(g, 0, QStringLiteral("Cant"), QStringLiteral("519,34"));
        QTest::keyClick(editor(g), Qt::Key_Tab);
        QCOMPARE(g->column(QStringLiteral("PretTotal")).value().toCurrency(), Currency::fromString(QStringLiteral("1118.68")));
        replaceInCell(g, 0, QStringLiteral("Cant"), QStringLiteral("5"));
        QTest::keyClick(editor(g), Qt::Key_Tab);
        QCOMPARE(g->column(QStringLiteral("PretTotal")).value().toDouble(), 100.0);
        replaceInCell(g, 0, QStringLiteral("Pret"), QStringLiteral("3"));
        QTest::keyClick(editor(g), Qt::Key_Tab);
        QCOMPARE(g->column(QStringLiteral("PretTotal")).value().toDouble(), 15.0);
        QVERIFY(g->updateRow());
        QCOMPARE(db.scalar(QStringLiteral("SELECT ID_NotaCalculatie || '/' || ID_Articol || '/' || PretTotal FROM "
                                          "CV_Nota_Calculatie_Articole")).toString(),
                 QStringLiteral("%1/SRV1/15").arg(id));
    }

    // Every path that changes a service line or a declaration row leaves its prices to the row's
    // rule: the window sets none itself (the grid would refuse it with a message). The stored rows
    // of the note of an order of 4 declared articles, its services under the tariff (Transport,
    // SRV1: 100 up to 10, 2 a piece beyond, in EUR).
    void everyPathLeavesThePricingToTheRule_data()
    {
        QTest::addColumn<QString>("pasi");      // grid:field=value, in order
        QTest::addColumn<QString>("servicii");  // Articol Cant Pret PretTotal HDDeviza
        QTest::addColumn<QString>("dvi");
        const QString dvi = QStringLiteral("1x40=40 3x15=45");
        QTest::newRow("service picked, then its quantity") << "s:pick;s:Cant=15" << "Transport 15.0 2 110 1" << dvi;
        QTest::newRow("price typed") << "s:pick;s:Cant=5;s:Pret=3" << "Transport 5.0 3 15 1" << dvi;
        QTest::newRow("value typed") << "s:pick;s:Cant=5;s:PretTotal=99" << "Transport 5.0 2 99 1" << dvi;
        QTest::newRow("declaration value typed") << "d:Valoare=20" << "" << "1x40=40 3x20=60";
        QTest::newRow("declaration count typed") << "d:NrArticole=2" << "" << "1x40=40 2x15=45";
    }
    void everyPathLeavesThePricingToTheRule()
    {
        QFETCH(QString, pasi);
        QFETCH(QString, servicii);
        QFETCH(QString, dvi);
        const qint32 id = newNote(10, QStringLiteral("1"), 4);
        open(id);
        DbGrid *g = child<DbGrid>("grdArticole");
        DbGrid *d = child<DbGrid>("grdDVI");
        msgs->clear();
        for (const QString &pas : pasi.split(QLatin1Char(';'))) {
            DbGrid *grid = pas.startsWith(QLatin1String("s:")) ? g : d;
            const QStringList camp = pas.mid(2).split(QLatin1Char('='));
            if (camp[0] == QLatin1String("pick")) {
                pickService(g, 0, 1);
                continue;
            }
            QVERIFY2(replaceInCell(grid, grid == g ? 0 : 1, camp[0], camp[1]), qPrintable(pas));
            QTest::keyClick(editor(grid), Qt::Key_Tab);
        }
        QVERIFY(g->updateRow());
        QVERIFY(d->updateRow());
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(db.scalar(QStringLiteral("SELECT ifnull(group_concat(Articol || ' ' || Cant || ' ' || Pret || ' ' || PretTotal || ' ' "
                                          "|| HDDeviza, '|'), '') FROM CV_Nota_Calculatie_Articole")).toString(),
                 servicii);
        QCOMPARE(dviRows(), dvi);
    }

    // A save that the note's checks refuse writes nothing, the rows still being typed included:
    // a changed article count (the window's check) leaves them typed in their grids; the note
    // changed at another workstation (the record's check, in its transaction) shows it as stored.
    void refusedSaveWritesNoRow_data()
    {
        QTest::addColumn<QString>("refuz");
        QTest::addColumn<QString>("mesaj");   // "" any: the record words it
        QTest::newRow("article count changed") << "articole"
                                               << "Ati schimbat Nr Articole DVI, Va rog mai intai apasati butonul DVI si apoi salvati";
        QTest::newRow("changed at another workstation") << "alta statie" << "";
    }
    void refusedSaveWritesNoRow()
    {
        QFETCH(QString, refuz);
        QFETCH(QString, mesaj);
        const qint32 id = newNote(10, QStringLiteral("1"), 4);
        open(id);
        DbGrid *d = child<DbGrid>("grdDVI");
        QVERIFY(replaceInCell(d, 1, QStringLiteral("Valoare"), QStringLiteral("20")));
        QTest::keyClick(editor(d), Qt::Key_Tab);
        DbGrid *g = child<DbGrid>("grdArticole");
        pickService(g, 0, 1);
        QVERIFY(replaceInCell(g, 0, QStringLiteral("Cant"), QStringLiteral("15")));
        if (refuz == QLatin1String("articole"))
            type("bNrArticoleDVI", "5");
        else
            db.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET Manipulare = 90 WHERE ID_NotaCalculatie = ?"), {Value(id)});
        msgs->clear();
        click("cmdSave");
        QCOMPARE(msgs->shown.size(), 1);
        if (!mesaj.isEmpty())
            QCOMPARE(msgs->lastPrompt(), mesaj);
        QCOMPARE(dviRows(), QStringLiteral("1x40=40 3x15=45"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_Articole")).toInt(), 0);
    }

    // The "In Valuta" box beside the assistance shows the currency the note stores for the fee,
    // the one its print, the invoice and the ledger bill it in, whatever the amount; it only shows.
    void assistanceBoxShowsTheStoredMark_data()
    {
        QTest::addColumn<double>("asistenta");
        QTest::addColumn<bool>("inValuta");
        QTest::newRow("40 in lei") << 40.0 << false;
        QTest::newRow("40 in the currency") << 40.0 << true;
        QTest::newRow("none, in the currency") << 0.0 << true;
        QTest::newRow("none, in lei") << 0.0 << false;
    }
    void assistanceBoxShowsTheStoredMark()
    {
        QFETCH(double, asistenta);
        QFETCH(bool, inValuta);
        const qint32 id = newNote();
        const qint32 alta = newNote(10, QStringLiteral("2"));
        db.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET Asistenta = ?, HDAsistenta = ID_NotaCalculatie = ?"),
                   {Value(asistenta), Value(inValuta ? id : alta)});
        open(id);
        auto *box = child<QCheckBox>("chkAsistenta");
        QCOMPARE(box->isChecked(), inValuta);
        QVERIFY(!box->isEnabled());
        // Another note shown in the same window shows its own.
        form->LoadNotaCalculatie(alta);
        QCOMPARE(box->isChecked(), !inValuta);
    }

    // The "DVI" button: it asks for the article count, saves the header, splits the articles over
    // declarations and shows them; answering No to replacing them keeps everything. A changed
    // declaration value recomputes its total.
    void dviButton()
    {
        const qint32 id = newNote();
        open(id);
        type("bNrArticoleDVI", "");
        click("cmdGenDVI");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Va rog introduceti nr de articole DVI"));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("bNrArticoleDVI"));

        type("bNrArticoleDVI", "8");
        click("cmdGenDVI");
        DbGrid *dvi = child<DbGrid>("grdDVI");
        QCOMPARE(dvi->rowCount(), 4);
        QStringList split;
        for (int r = 0; r < dvi->rowCount(); ++r)
            split << cellValue(dvi, r, QStringLiteral("TipDVI")).toString() + QLatin1Char(' ')
                         + cellValue(dvi, r, QStringLiteral("NrArticole")).toString();
        QCOMPARE(split, (QStringList{"Primara 1", "Complementara 3", "Complementara 3", "Complementara 1"}));
        QCOMPARE(stored(QStringLiteral("NrArticoleDVI"), id).toInt(), 8);

        type("bNrArticoleDVI", "2");
        msgs->answers << vbNo;
        click("cmdGenDVI");
        QVERIFY(msgs->lastPrompt().startsWith(QStringLiteral("Aceasta nota contine DVI-uri")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_DVI")).toInt(), 4);
        QCOMPARE(stored(QStringLiteral("NrArticoleDVI"), id).toInt(), 8);

        replaceInCell(dvi, 1, QStringLiteral("Valoare"), QStringLiteral("20"));
        QTest::keyClick(editor(dvi), Qt::Key_Tab);
        QCOMPARE(cellValue(dvi, 1, QStringLiteral("Total")).toDouble(), 60.0);
    }

    // Deleting asks only when the note has rows; the last note gone, the tabs show empty fields.
    void deleteNotes()
    {
        const qint32 a = newNote();
        const qint32 b = newNote(10, QStringLiteral("2"));
        db.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie_Articole (ID_NotaCalculatie, ID_Articol, Articol, Cant) "
                                  "VALUES (?, 'SRV1', 'Transport', 1)"),
                   {Value(b)});
        open(b);
        child<QTabWidget>("SSTab")->setCurrentIndex(0);
        msgs->answers << vbNo;
        click("cmdSterge");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Exista : Articole  SIGUR DORITI SA STERGETI"));
        QVERIFY(!stored(QStringLiteral("ID_NotaCalculatie"), b).isNull());
        msgs->answers << vbYes;
        click("cmdSterge");
        QVERIFY(stored(QStringLiteral("ID_NotaCalculatie"), b).isNull());
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_Articole")).toInt(), 0);
        // Other notes remain: the deleted note stays shown until another is selected.
        QCOMPARE(child<QLineEdit>("txtNrComanda")->text(), QStringLiteral("2"));

        form->LoadNotaCalculatie(a);
        child<QTabWidget>("SSTab")->setCurrentIndex(0);
        msgs->clear();
        click("cmdSterge");
        QVERIFY(msgs->shown.isEmpty());
        QCOMPARE(child<DbGrid>("grdNoteCalculatie")->rowCount(), 0);
        QCOMPARE(child<QLineEdit>("txtNrComanda")->text(), QString());
        QCOMPARE(child<QLineEdit>("bDepozitare")->text(), QString());
        QCOMPARE(child<QComboBox>("cboTipIntrare")->currentText(), QStringLiteral("Directa"));
        QVERIFY(child<NullableDateEdit>("dtpDataDVI")->isNull());
    }

    // The filter narrows the list through bound values.
    void listSearchWithFilter()
    {
        newNote();
        const qint32 b = newNote(10, QStringLiteral("2"));
        db.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET NrArticoleDVI = 5 WHERE ID_NotaCalculatie = ?"), {Value(b)});
        open();
        WhereBuilder *wb = child<WhereBuilder>("WhereBuilder");
        const int i = wb->addCriterion();
        wb->fieldBox(i)->setCurrentIndex(wb->fieldBox(i)->findData(QStringLiteral("NrArticoleDVI")));
        wb->operatorBox(i)->setCurrentIndex(wb->operatorBox(i)->findText(QStringLiteral("=")));
        QTest::keyClicks(wb->valueEditor(i), "5");
        click("cmdCautare");
        DbGrid *list = child<DbGrid>("grdNoteCalculatie");
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(cellValue(list, 0, QStringLiteral("ID_NotaCalculatie")).toInt(), b);
    }

    // "Salvare" writes the cell being edited in either grid, without leaving it: the database and
    // the print hold the new values.
    void saveWritesTheCellBeingEdited()
    {
        const qint32 id = newNote(10, QStringLiteral("1"), 4);
        open(id);
        DbGrid *dvi = child<DbGrid>("grdDVI");
        QVERIFY(replaceInCell(dvi, 1, QStringLiteral("Valoare"), QStringLiteral("20")));
        click("cmdSave");
        QCOMPARE(dviRows(), QStringLiteral("1x40=40 3x20=60"));

        DbGrid *g = child<DbGrid>("grdArticole");
        pickService(g, 0, 1);
        QVERIFY(replaceInCell(g, 0, QStringLiteral("Cant"), QStringLiteral("15")));
        click("cmdSave");
        QCOMPARE(db.scalar(QStringLiteral("SELECT Articol || ' ' || Cant || ' ' || PretTotal FROM CV_Nota_Calculatie_Articole "
                                          "WHERE ID_NotaCalculatie = ?"), {Value(id)}).toString(),
                 QStringLiteral("Transport 15.0 110"));

        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            return;
        const QString text = printed(id);
        // In lei: declarations 60, storage 35, intermediary 250,50 and the assistance 25 (its
        // tariff's fee is in lei); in EUR: service 110, primary declaration 40, handling 70.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("DVI Complementara\\s+3,00\\s+20,00 LEI\\s+60,00 LEI"))),
                 qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("TOTAL\\s+370,50 LEI\\s+220,00 EUR"))), qPrintable(text));
    }

    // The "DVI" button saves the article count and the split together: a split the tariff cannot
    // price leaves the stored count and declarations, and "Salvare" still asks for the button.
    void refusedSplitKeepsTheCount()
    {
        const qint32 id = newNote();
        open(id);
        type("bNrArticoleDVI", "4");
        click("cmdGenDVI");
        QCOMPARE(dviRows(), QStringLiteral("1x40=40 3x15=45"));

        db.execute(QStringLiteral("DELETE FROM CV_Tarife_Articole_Fixe WHERE ID_ArticolFix = 5"));
        type("bNrArticoleDVI", "8");
        msgs->answers << vbYes;
        click("cmdGenDVI");
        QVERIFY2(msgs->lastPrompt().endsWith(QStringLiteral(" in procedura UpdateArticole2DVI din Class Module cBLLNotaCalculatie Linia: 50")),
                 qPrintable(msgs->lastPrompt()));
        QCOMPARE(stored(QStringLiteral("NrArticoleDVI"), id).toInt(), 4);
        QCOMPARE(dviRows(), QStringLiteral("1x40=40 3x15=45"));
        QCOMPARE(child<DbGrid>("grdDVI")->rowCount(), 2);

        click("cmdSave");
        QCOMPARE(msgs->lastPrompt(),
                 QStringLiteral("Ati schimbat Nr Articole DVI, Va rog mai intai apasati butonul DVI si apoi salvati"));
        QCOMPARE(stored(QStringLiteral("NrArticoleDVI"), id).toInt(), 4);
    }

    // A note invoiced while it is shown: a row left in either grid, or "Salvare", is refused with
    // the same words before anything is written, and the note is then shown closed, as stored.
    void invoicedWhileShown()
    {
        const qint32 id = newNote(10, QStringLiteral("1"), 4);
        open(id);
        DbGrid *g = child<DbGrid>("grdArticole");
        DbGrid *dvi = child<DbGrid>("grdDVI");
        QVERIFY(replaceInCell(dvi, 1, QStringLiteral("Valoare"), QStringLiteral("20")));
        OrderFixture::factura(db, id, QStringLiteral("F1"));
        msgs->clear();
        QVERIFY(!dvi->updateRow());
        QCOMPARE(msgs->shown.size(), 1);
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Nota de calculatie este inchisa"));
        QCOMPARE(dviRows(), QStringLiteral("1x40=40 3x15=45"));
        // Shown as stored once the grid is done with the row: closed, the value as it was.
        QTRY_VERIFY(!dvi->isEnabled());
        QVERIFY(!child<QLabel>("lblNota")->isHidden());
        QCOMPARE(cellValue(dvi, 1, QStringLiteral("Valoare")).toDouble(), 15.0);
        db.execute(QStringLiteral("DELETE FROM CV_Factura_Note_Calculatie"));
        form->LoadNotaCalculatie(id);

        pickService(g, 0, 1);
        QVERIFY(replaceInCell(g, 0, QStringLiteral("Cant"), QStringLiteral("15")));
        type("bManipulare", "80");
        OrderFixture::factura(db, id, QStringLiteral("F2"));
        msgs->clear();
        click("cmdSave");
        QCOMPARE(msgs->shown.size(), 1);
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Nota de calculatie este inchisa"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_Articole")).toInt(), 0);
        QCOMPARE(stored(QStringLiteral("Manipulare"), id).toDouble(), 70.0);
        // The note is shown closed, as stored: the typed amount and the service line given up.
        QCOMPARE(child<QLineEdit>("bManipulare")->text(), QStringLiteral("70,00"));
        QVERIFY(!g->isEnabled());
        QVERIFY(!g->rowDirty());
        QCOMPARE(g->rowCount(), 0);
    }

    // Another workstation changed, deleted or invoiced the note shown: the refused save, or a
    // click on the note's row in the list, shows it as stored (what was typed is given up).
    void staleNoteShownAsStored_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("save");          // else the list's row of the note is clicked
        QTest::addColumn<QString>("message");    // "" any: the record words it
        QTest::addColumn<QString>("manipulare"); // shown afterwards
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("listed");
        QTest::newRow("changed, saved") << "changed" << true << "" << "90,00" << false << 1;
        QTest::newRow("deleted, saved") << "deleted" << true << "Nota de calculatie nu mai exista." << "" << false << 0;
        QTest::newRow("invoiced, saved") << "invoiced" << true << "Nota de calculatie este inchisa" << "70,00" << true << 1;
        QTest::newRow("changed, clicked") << "changed" << false << "" << "90,00" << false << 1;
        QTest::newRow("invoiced, clicked") << "invoiced" << false << "" << "70,00" << true << 1;
    }
    void staleNoteShownAsStored()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, save);
        QFETCH(QString, message);
        QFETCH(QString, manipulare);
        QFETCH(bool, closed);
        QFETCH(int, listed);
        const qint32 id = newNote();
        open(id);
        type("bManipulare", "80");
        if (elsewhere == QLatin1String("changed"))
            db.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET Manipulare = 90 WHERE ID_NotaCalculatie = ?"), {Value(id)});
        else if (elsewhere == QLatin1String("deleted"))
            db.execute(QStringLiteral("DELETE FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie = ?"), {Value(id)});
        else
            OrderFixture::factura(db, id, QStringLiteral("F1"));
        const Value before = stored(QStringLiteral("Manipulare"), id);
        msgs->clear();
        DbGrid *list = child<DbGrid>("grdNoteCalculatie");
        if (save) {
            click("cmdSave");
            QCOMPARE(msgs->shown.size(), 1);
            if (!message.isEmpty())
                QCOMPARE(msgs->lastPrompt(), message);
        } else {
            child<QTabWidget>("SSTab")->setCurrentIndex(0);
            clickCell(list, rowOf(list, QStringLiteral("ID_NotaCalculatie"), Value(id)), QStringLiteral("NrNota"));
            QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        }
        QCOMPARE(stored(QStringLiteral("Manipulare"), id), before);
        QCOMPARE(child<QLineEdit>("bManipulare")->text(), manipulare);
        QCOMPARE(!child<QLabel>("lblNota")->isHidden(), closed);
        QCOMPARE(child<DbGrid>("grdArticole")->isEnabled(), !closed);
        QCOMPARE(list->rowCount(), listed);
    }

    // Two note windows, as at two workstations, on note 15. Window B deletes the service and adds
    // it to note 14: the row there has a key of its own. Window A, still showing the deleted row,
    // types a quantity and then deletes it: each refused with the note's own message, and note 14's
    // row stays as B wrote it.
    void staleWindowWritesNoOtherNotesRow()
    {
        const qint32 n14 = newNote(10, QStringLiteral("14"));
        const qint32 n15 = newNote(10, QStringLiteral("15"));
        db.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie_Articole (ID_NotaCalculatie, ID_Articol, Articol, Cant, Pret, "
                                  "PretTotal, HDDeviza) VALUES (?, 'SRV1', 'Transport', 1, 317, 317, 0)"),
                   {Value(n15)});
        const qint64 sters = db.scalar(QStringLiteral("SELECT max(rowid) FROM CV_Nota_Calculatie_Articole")).toLongLong();
        open(n15);
        auto b = std::make_unique<frmNotaCalculatie>();
        b->LoadNotaCalculatie(n15);
        b->show();
        QVERIFY(QTest::qWaitForWindowExposed(b.get()));

        DbGrid *gb = b->findChild<DbGrid *>(QStringLiteral("grdArticole"));
        clickCell(gb, 0, QStringLiteral("Cant"));
        msgs->defaultAnswer = vbYes;
        QVERIFY(gb->deleteSelectedRows());
        b->LoadNotaCalculatie(n14);
        pickService(gb, 0, 1);
        QVERIFY(replaceInCell(gb, 0, QStringLiteral("Cant"), QStringLiteral("1")));
        QTest::keyClick(editor(gb), Qt::Key_Tab);
        QVERIFY(gb->updateRow());
        const QString nota14 = QStringLiteral("SELECT ID_NotaCalculatie || ' ' || Cant || ' ' || PretTotal FROM CV_Nota_Calculatie_Articole");
        const QString scris = db.scalar(nota14).toString();
        QCOMPARE(scris.section(u' ', 0, 0).toInt(), n14);
        QVERIFY(db.scalar(QStringLiteral("SELECT max(rowid) FROM CV_Nota_Calculatie_Articole")).toLongLong() > sters);

        msgs->clear();
        const QString schimbat = QStringLiteral("Documentul a fost modificat de alt utilizator dupa ce l-ati deschis; modificarile nu au "
                                                "fost salvate. Redeschideti documentul si refaceti modificarile.");
        DbGrid *ga = child<DbGrid>("grdArticole");
        QVERIFY(replaceInCell(ga, 0, QStringLiteral("Cant"), QStringLiteral("2")));
        QTest::keyClick(editor(ga), Qt::Key_Tab);
        QVERIFY(!ga->updateRow());
        QCOMPARE(msgs->lastPrompt(), schimbat);
        QCOMPARE(db.scalar(nota14).toString(), scris);
        ga->cancelRow();

        msgs->clear();
        clickCell(ga, 0, QStringLiteral("Cant"));
        QVERIFY(!ga->deleteSelectedRows());
        QCOMPARE(msgs->lastPrompt(), schimbat);
        QCOMPARE(db.scalar(nota14).toString(), scris);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_Articole")).toInt(), 1);
        b.reset();
    }

    // A quantity typed before any service prices nothing and says nothing; the row is not
    // written without its service, and closing asks about it as about any pending row.
    void serviceRowNeedsItsService()
    {
        const qint32 id = newNote();
        open(id);
        DbGrid *g = child<DbGrid>("grdArticole");
        QVERIFY(typeInCell(g, 0, QStringLiteral("Cant"), QStringLiteral("5")));
        QTest::keyClick(editor(g), Qt::Key_Tab);
        QVERIFY(msgs->shown.isEmpty());
        QVERIFY(cellValue(g, 0, QStringLiteral("PretTotal")).isEmpty());

        msgs->answers << vbOK << vbNo;
        QVERIFY(!form->close());
        QCOMPARE(msgs->shown.size(), 2);
        QCOMPARE(msgs->shown[0].prompt, QStringLiteral("Va rog completati articolul in lista de articole"));
        QCOMPARE(msgs->shown[0].buttons, 0);
        QVERIFY(msgs->lastPrompt().startsWith(QStringLiteral("Modificarile randului curent nu au fost salvate")));
        QVERIFY(form->isVisible());

        msgs->answers << vbOK << vbYes;
        QVERIFY(form->close());
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_Articole WHERE ID_NotaCalculatie = ?"),
                           {Value(id)}).toInt(), 0);
    }

    // Note numbers show as stored; whole numbers sort as numbers, before the others.
    void numbersAsStored()
    {
        for (const char *nr : {"2026/15", "15", "9", "100"})
            newNote(10, QString::fromLatin1(nr));
        open();
        DbGrid *list = child<DbGrid>("grdNoteCalculatie");
        QVERIFY(columnTexts(list, QStringLiteral("NrNota")).contains(QStringLiteral("2026/15")));
        list->groupColumn(list->column(QStringLiteral("NrNota")).index());
        click("cmdUp");
        QCOMPARE(columnTexts(list, QStringLiteral("NrNota")), (QStringList{"9", "15", "100", "2026/15"}));
        QCOMPARE(columnTexts(list, QStringLiteral("NrComanda")), (QStringList{"9", "15", "100", "2026/15"}));
    }

    // "Listare" hands the header and the lines to "NotaCalculatie.lst": the real engine's PDF read
    // back; a note without lines has nothing to print.
    void notePrintToPdf()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        db.execute(QStringLiteral("UPDATE KO_INFO SET DENUMIRE = 'Vamis SRL', CODFISCAL = 'RO999'"));
        const qint32 empty = newNote(10, QStringLiteral("7"));
        const qint32 id = newNote(10, QStringLiteral("8"), 4);
        open(empty);
        child<QTabWidget>("SSTab")->setCurrentIndex(0);
        click("cmdPrint");
        auto *dialog = form->findChild<frmLstNotaCalculatie *>();
        QVERIFY(dialog);
        QTest::mouseClick(TestSupport::child<QPushButton>(dialog, QStringLiteral("cmdVisualizare")), Qt::LeftButton);
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Nu exista inregistrari"));
        QCOMPARE(msgs->shown.last().buttons, int(vbCritical));
        QVERIFY(!dialog->isVisible());
        delete dialog;

        const QString text = printed(id);
        for (const QString &s : {QStringLiteral("NOTA DE CALCULATIE"), QStringLiteral("Nr. 8"), QStringLiteral("Client Unu"),
                                 QStringLiteral("Vamis SRL"), QStringLiteral("RO999"), QStringLiteral("DVI Primara"),
                                 QStringLiteral("DVI Complementara"), QStringLiteral("Depozitare"), QStringLiteral("TOTAL")})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" in ") + text));
        // Every amount says its currency, and no currency is added to another: in lei 3 x 15
        // declarations, one day of storage 35, the order's intermediary 250,50 and the assistance
        // 25 (its tariff's fee is in lei); in EUR the primary declaration 40 and handling 70.
        for (const char *suma : {"Depozitare 35,00 LEI", "Manipulare 70,00 EUR", "Asistenta 25,00 LEI",
                                 "Manipulari anterioare 250,50 LEI", "DVI Primara 1,00 40,00 EUR 40,00 EUR"})
            QVERIFY2(text.contains(QLatin1String(suma)), suma);
        const QRegularExpression total(QStringLiteral("TOTAL\\s+355,50 LEI\\s+110,00 EUR"));
        QVERIFY2(text.contains(total), qPrintable(text));
    }
};

QTEST_MAIN(tst_frmNotaCalculatie)
#include "tst_frmNotaCalculatie.moc"
