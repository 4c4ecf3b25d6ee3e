#include "FacturaFixture.h"
#include "AreaHost.h"
#include "CompanyFixture.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "RecordingPresenter.h"
#include "WindowCase.h"

#include "Clock.h"
#include "DbGrid.h"
#include "Session.h"
#include "basUtilities.h"
#include "cBLLFacturaImport.h"
#include "frmFacturaImport.h"
#include "InvoicingWindows.h"
#include "frmLstFC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QtTest>

using namespace GridDriver;

namespace {

// A message box as the clerk meets it: a window of its own takes the focus while it is up, and
// gives it back when it closes. Messages are recorded into `into`.
class FocusTakingPresenter final : public MessagePresenter {
public:
    explicit FocusTakingPresenter(RecordingPresenter &into) : m_into(into) { Messages::setPresenter(this); }
    ~FocusTakingPresenter() override { Messages::setPresenter(&m_into); }
    int present(const MessageRequest &r) override
    {
        QWidget *before = QApplication::activeWindow();
        QWidget box;
        box.setFocusPolicy(Qt::StrongFocus);
        box.show();
        QApplication::setActiveWindow(&box);
        box.setFocus();
        QCoreApplication::processEvents();
        const int answer = m_into.present(r);
        box.hide();
        if (before)
            QApplication::setActiveWindow(before);
        QCoreApplication::processEvents();
        return answer;
    }

private:
    RecordingPresenter &m_into;
};

// Records into `into` and notes each box shown while the company's connection had a transaction
// open: a box is never shown while a write holds the lock.
class LockWatchingPresenter final : public MessagePresenter {
public:
    explicit LockWatchingPresenter(RecordingPresenter &into) : m_into(into) { Messages::setPresenter(this); }
    ~LockWatchingPresenter() override { Messages::setPresenter(&m_into); }
    int present(const MessageRequest &r) override
    {
        if (Connection::openConnectionString(gConnectionString).inTransaction())
            underLock.append(r.prompt);
        return m_into.present(r);
    }
    QStringList underLock;

private:
    RecordingPresenter &m_into;
};

const QString kSchimbata =
    QStringLiteral("Factura a fost modificata la alta statie de lucru dupa ce ati deschis-o: redeschideti factura.");

}

class tst_frmFacturaImport : public QObject, private WindowCase<frmFacturaImport> {
    Q_OBJECT

private:
    void open()
    {
        form = std::make_unique<frmFacturaImport>();
        showForm();
        QApplication::setActiveWindow(form.get());
        QCoreApplication::processEvents();
    }
    void pick(const char *box, const QString &text) { pickIn(form.get(), box, text); }
    static void pickIn(QWidget *window, const char *box, const QString &text)
    {
        auto *c = TestSupport::child<QComboBox>(window, QString::fromLatin1(box));
        const int i = c->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // Fills the header of a new invoice for client 10 under tariff 1, dated in March 2026.
    void header(const QString &nr)
    {
        FormDriver::retype(child<QLineEdit>("bNr"), nr);
        child<QDateEdit>("bData")->setDate(FacturaFixture::kData);
        child<QDateEdit>("bDataScadenta")->setDate(FacturaFixture::kData.addMonths(1));
        pick("bCotaTVA", QStringLiteral("19"));
        pick("bID_Client", QStringLiteral("Client SA"));
    }
    int count(const QString &sql) const { return db.scalar(sql).toInt(); }
    // The captions of the shown columns, left to right as the clerk sees them.
    static QStringList shownCaptions(DbGrid *g)
    {
        const QHeaderView *h = g->view()->horizontalHeader();
        QStringList out;
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                out << g->column(h->logicalIndex(v)).caption();
        return out;
    }
    // A line typed on an invoice: Fotocopii (A2, priced 100 up to 10 pieces, 2 a piece beyond).
    void linieTastata(qint32 pk, int cant, double valoare, double tva)
    {
        db.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                  "PretTFT, TVA, Modificabil, Total) VALUES (?, 'A2', 'Fotocopii', ?, 2, ?, ?, 1, ?)"),
                   {Value(pk), Value(cant), Value(valoare), Value(tva), Value(valoare + tva)});
    }
    void tarifFotocopii()
    {
        db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                  "InValuta) VALUES ('A2', 'Fotocopii', 1, 2, 10, 100, 0)"));
    }
    // Types the quantity of the line and leaves the row; true when it was written.
    static bool cantitate(DbGrid *det, int row, const QString &cant)
    {
        if (!replaceInCell(det, row, QStringLiteral("Cant"), cant))
            return false;
        QTest::keyClick(editor(det), Qt::Key_Tab);
        return det->updateRow();
    }

    // Selects the row of the grid as a click on its record would.
    void select(DbGrid *g, int row)
    {
        g->setRow(row);
        g->clearSelBookmarks();
        g->selectBookmark(g->bookmark());
        emit g->selChange();
    }

    // Picks the article of the new-row line from its list, as a click on the name does.
    void pickArticle(DbGrid *det, int row, const QString &name)
    {
        clickCell(det, row, QStringLiteral("Denumire"));
        QComboBox *combo = nullptr;
        QTRY_VERIFY((combo = qobject_cast<QComboBox *>(det->view()->indexWidget(det->view()->currentIndex()))));
        QTRY_VERIFY(combo->view()->isVisible());
        const QModelIndex item = combo->model()->index(combo->findText(name), combo->modelColumn());
        QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {}, combo->view()->visualRect(item).center());
    }

    // Tariff lines for the paths of the tests: Fotocopii 50 EUR up to 10 pieces and 2 EUR each above,
    // Expertiza a flat fee of 50 EUR, the VAT-free tax a flat fee of 40 lei.
    void tarifuriInEuro()
    {
        db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                  "InValuta) VALUES ('A2', 'Fotocopii', 1, 2, 10, 50, 1), ('A1', 'Expertiza', 1, 0, 1, 50, 1), "
                                  "('B0', 'Taxa scutita', 1, 0, 1, 40, 0)"));
    }
    // A stored invoice in EUR at the rate, with the lines `linii` writes for its key, shown in the
    // window: its article grid.
    DbGrid *facturaInEuro(const QString &nr, double curs, const std::function<void(qint32)> &linii = {})
    {
        cBLLFacturaImport f;
        if (!FacturaFixture::factura(f, nr))
            return nullptr;
        db.execute(QStringLiteral("UPDATE CV_Factura_Import SET ID_Deviza = 'EUR', Curs = ?"), {Value(curs)});
        if (linii)
            linii(f.Pk());
        open();
        select(child<DbGrid>("grdAntet"), 0);
        return child<DbGrid>("grdDetalii");
    }
    // Types the cells of the line the grid stands on, in order ("Cant=12;TVA=50"); "deviza=off"
    // clicks the currency box. Each cell is left with Tab, the last one of the row with Enter.
    void tasteaza(DbGrid *det, int row, const QString &pasi)
    {
        for (const QString &pas : pasi.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList camp = pas.split(QLatin1Char('='));
            if (camp[0] == QLatin1String("deviza")) {
                QTest::mouseClick(child<QCheckBox>("chkDeviza"), Qt::LeftButton);
                continue;
            }
            QVERIFY2(replaceInCell(det, row, camp[0], camp[1]), qPrintable(pas));
            QTest::keyClick(editor(det), camp[0] == QLatin1String("Explicatie") ? Qt::Key_Return : Qt::Key_Tab);
        }
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        basUtilities::setProgramFolder(TestSupport::binDir());
        fixture.makeTemplate();
    }
    void init()
    {
        db = fixture.fresh();
        FacturaFixture::societate(db);
        db.execute(QStringLiteral("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (9, '4427', 19)"));
        db.execute(QStringLiteral("UPDATE CV_TARIF SET Observatii = 'Standard' WHERE ID_Tarif = 1"));
        db.execute(QStringLiteral("UPDATE KO_TER SET ID_Tarif = 1 WHERE COD = 10"));
        msgs = std::make_unique<RecordingPresenter>();
    }
    void cleanup()
    {
        form.reset();
        msgs.reset();
    }

    // The clerk's whole path: a new invoice is saved, a note attached (after "Da"), its lines
    // shown with the totals in the footers, and the validation posts one balanced note and
    // leaves the window on a new invoice.
    void newInvoiceAttachSaveValidate()
    {
        const qint32 nota = FacturaFixture::nota(db, {.depozitare = 100, .comision = 0, .articole = {{"A1", "Expertiza", 50}}});
        open();
        QCOMPARE(child<DbGrid>("grdAntet")->rowCount(), 0);
        QVERIFY(!child<DbGrid>("grdNoteCalculatie")->isEnabled());
        header(QStringLiteral("F100"));
        // Picking the client proposes its tariff.
        QCOMPARE(child<QComboBox>("bID_Tarif")->currentText(), QStringLiteral("Standard"));
        click("cmdSalvare");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import WHERE Nr = 'F100' AND ID_Client = 10 AND ID_Tarif = 1")), 1);
        DbGrid *note = child<DbGrid>("grdNoteCalculatie");
        QVERIFY(note->isEnabled());
        QCOMPARE(note->rowCount(), 1);

        msgs->answers = {vbNo};
        select(note, 0);
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Vreti sa introduceti nota de calculatie?"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Note_Calculatie")), 0);
        msgs->answers = {vbYes};
        select(note, 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Note_Calculatie WHERE ID_NotaCalculatie = %1").arg(nota)), 1);
        QCOMPARE(cellValue(note, 0, QStringLiteral("Inchisa")).toString(), QStringLiteral("DA"));
        DbGrid *fixe = child<DbGrid>("grdDetaliiFixe");
        DbGrid *det = child<DbGrid>("grdDetalii");
        QVERIFY(fixe->rowCount() >= 1);
        QCOMPARE(det->rowCount(), 1);
        // The amounts stand one under the other in both grids, the total before the free text.
        const QStringList order{"Denumire", "Cant", "Pret Valuta", "Pret Unitar", "Valoare", "TVA", "Total", "Explicatie"};
        QCOMPARE(shownCaptions(fixe), order);
        QCOMPARE(shownCaptions(det), order);
        QApplication::processEvents();
        for (const char *f : {"Cant", "PretTFT", "TVA", "Total"}) {
            const auto left = [this](DbGrid *g, const char *field) {
                const int x = g->view()->columnViewportPosition(g->column(QString::fromLatin1(field)).index());
                return g->view()->viewport()->mapTo(form.get(), QPoint(x, 0)).x();
            };
            QCOMPARE(left(fixe, f), left(det, f));
        }
        QVERIFY(!fixe->columnFooters());
        // Storage 100 and the article 50, at 19 %.
        QCOMPARE(det->column(QStringLiteral("PretTFT")).footerText(), QStringLiteral("150,00"));
        QCOMPARE(det->column(QStringLiteral("TVA")).footerText(), QStringLiteral("28,50"));
        QCOMPARE(det->column(QStringLiteral("Total")).footerText(), QStringLiteral("178,50"));

        msgs->clear();
        click("cmdValidare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Validare cu succes!"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII WHERE DOC = 'F100'")) > 0, true);
        QCOMPARE(db.scalar(QStringLiteral("SELECT round(sum(Debit) - sum(Credit), 2) FROM KO_LINII WHERE DOC = 'F100'")).toDouble(), 0.0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT sum(Debit) FROM KO_LINII WHERE DOC = 'F100'")).toDouble(), 178.5);
        QCOMPARE(child<DbGrid>("grdAntet")->rowCount(), 0);
        QVERIFY(child<QLineEdit>("bNr")->text().isEmpty());
        QCOMPARE(det->recordset().isNone(), true);

        // Un-posting brings it back into the list; a storno of a posted invoice keeps it out.
        cBLLFacturaImport f;
        f.GetFactura(db.scalar(QStringLiteral("SELECT ID_FacturaImport FROM CV_Factura_Import")).toInt());
        QVERIFY(f.DeleteNoteContabile());
        form->activateWindow();
        click("cmdFacturaNoua");
        open();
        QCOMPARE(child<DbGrid>("grdAntet")->rowCount(), 1);
    }

    // "Validare" of an invoice that bills nothing is refused and posts nothing; a line missing its
    // price is named by its place, its name and the caption its column has in the grid, and the
    // grid stands on it.
    void validationNamesWhatIsMissing()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F8")));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        click("cmdValidare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Factura nu are nicio linie: factura nu poate fi validata"));
        for (const MessageRequest &m : msgs->shown)
            QVERIFY2(m.prompt != QLatin1String("Validare cu succes!"), "posted");
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_NDI")), 0);

        linieTastata(f.Pk(), 1, 2, 0.38);
        db.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                  "PretTFT, TVA, Modificabil, Total) VALUES (?, 'A2', 'Copii', 3, 0, 0, 0, 1, 0)"),
                   {Value(f.Pk())});
        form.reset();
        msgs->clear();
        open();
        select(child<DbGrid>("grdAntet"), 0);
        DbGrid *det = child<DbGrid>("grdDetalii");
        QCOMPARE(det->rowCount(), 2);
        det->setRow(0);
        click("cmdValidare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Trebuiesc completate campurile liniei 2 (Copii): ")
                                         + det->column(QStringLiteral("PretFT")).caption());
        QCOMPARE(det->row(), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);
    }

    // A unit price is shown with every decimal it has, in both line grids; a value to the ban.
    void pricesShownWithTheirDecimals()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::facturaInValuta(f, QStringLiteral("F9"), false, Value(5.0)));
        db.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretValutaFT, "
                                  "PretFT, PretTFT, TVA, Modificabil, Total) VALUES (?, 'A2', 'Fotocopii', 1, 1.2345, 6.1725, 6.17, 0, "
                                  "1, 6.17)"),
                   {Value(f.Pk())});
        open();
        select(child<DbGrid>("grdAntet"), 0);
        DbGrid *det = child<DbGrid>("grdDetalii");
        QCOMPARE(det->rowCount(), 1);
        const auto shown = [det](const char *field) {
            const int c = det->column(QString::fromLatin1(field)).index();
            return det->column(c).format(det->recordsetModel()->value(0, c));
        };
        QCOMPARE(shown("PretValutaFT"), QStringLiteral("1,2345"));
        QCOMPARE(shown("PretFT"), QStringLiteral("6,1725"));
        QCOMPARE(shown("PretTFT"), QStringLiteral("6,17"));
        DbGrid *fixe = child<DbGrid>("grdDetaliiFixe");
        for (const char *field : {"PretValutaFT", "PretFT"})
            QCOMPARE(fixe->column(QString::fromLatin1(field)).numberFormat(), det->column(QString::fromLatin1(field)).numberFormat());
    }

    // The invoice date typed whole after a click on its month or its year is the date saved,
    // and the due date moves with it; a date that cannot be read is refused and nothing is saved.
    void typedInvoiceDate()
    {
        open();
        header(QStringLiteral("F1"));
        auto *data = child<QDateEdit>("bData");
        FormDriver::clickAndType(data, 0.4, QStringLiteral("01.12.2026"));
        QTest::keyClick(data, Qt::Key_Tab);
        QCOMPARE(data->date(), QDate(2026, 12, 1));
        QCOMPARE(child<QDateEdit>("bDataScadenta")->date(), QDate(2027, 1, 1));
        FormDriver::clickAndType(data, 0.85, QStringLiteral("0"));
        click("cmdSalvare");
        QVERIFY2(msgs->lastPrompt().startsWith(QStringLiteral("Data \"0\" nu poate fi citita")), qPrintable(msgs->lastPrompt()));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import")), 0);
        QCOMPARE(data->date(), QDate(2026, 12, 1));
        msgs->clear();
        FormDriver::clickAndType(data, 0.85, QStringLiteral("15.11.2026"));
        click("cmdSalvare");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import WHERE date(Data) = '2026-11-15' "
                                      "AND date(DataScadenta) = '2026-12-15'")), 1);
    }

    // "Listare" prints the invoice as stored or nothing, refused when "Validare" would be: a box
    // typed and not saved (in the validation's words, asking to save before printing), an invoice
    // changed at another workstation since it was shown (then shown again as stored). No dialog
    // opens then, and what was typed stays. Untouched, the PDF reads the stored client and rate.
    void printsOnlyWhatIsStored_data()
    {
        QTest::addColumn<QString>("camp");
        QTest::addColumn<QString>("tastat");
        QTest::addColumn<QString>("mesaj");   // "" when printed
        const auto nesalvat = [](const char *ce) { return QString::fromLatin1(ce) + QStringLiteral(": salvati factura inainte de listare"); };
        QTest::newRow("untouched") << "" << "" << "";
        QTest::newRow("rate typed") << "bCurs" << "5,2" << nesalvat("Cursul valutar a fost schimbat si nu a fost salvat");
        QTest::newRow("client picked") << "bID_Client" << "Client 00019 SRL" << nesalvat("Clientul a fost schimbat si nu a fost salvat");
        QTest::newRow("remarks typed") << "bObservatii" << "Taxe vamale" << nesalvat("Observatiile au fost schimbate si nu au fost salvate");
        QTest::newRow("date chosen") << "bData" << "2026-03-20" << nesalvat("Data facturii a fost schimbata si nu a fost salvata");
        QTest::newRow("saved elsewhere") << "statia B" << "" << kSchimbata;
    }
    void printsOnlyWhatIsStored()
    {
        QFETCH(QString, camp);
        QFETCH(QString, tastat);
        QFETCH(QString, mesaj);
        AreaHost host(&InvoicingWindows::registerWindows);
        db.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME, TIP) VALUES (19, 'Client 00019 SRL', 'C')"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::facturaInValuta(f, QStringLiteral("7"), false, Value(5.1)));
        db.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                  "PretTFT, TVA, Modificabil, Total) VALUES (?, 'A1', 'Expertiza', 1, 510, 510, 0, 1, 510)"),
                   {Value(f.Pk())});
        open();
        select(child<DbGrid>("grdAntet"), 0);
        QCOMPARE(child<QLineEdit>("bCurs")->text(), QStringLiteral("5,1"));
        if (camp == QLatin1String("bData")) {
            child<QDateEdit>("bData")->setDate(QDate::fromString(tastat, Qt::ISODate));
        } else if (form->findChild<QComboBox *>(camp)) {
            pick(qPrintable(camp), tastat);
        } else if (camp == QLatin1String("statia B")) {
            cBLLFacturaImport other;
            other.GetFactura(f.Pk());
            other.setObservatii(QStringLiteral("Statia B"));
            QVERIFY(other.Update());
        } else if (!camp.isEmpty()) {
            FormDriver::retype(child<QLineEdit>(qPrintable(camp)), tastat);
        }
        msgs->clear();
        click("cmdTiparire");
        if (!mesaj.isEmpty()) {
            QCOMPARE(msgs->lastPrompt(), mesaj);
            QCOMPARE(msgs->shown.size(), 1);
            QVERIFY(host.opened.isEmpty());
            if (camp == QLatin1String("statia B"))
                QCOMPARE(child<QLineEdit>("bObservatii")->text(), QStringLiteral("Statia B"));
            else if (auto *c = form->findChild<QComboBox *>(camp))
                QCOMPARE(c->currentText(), tastat);
            else if (camp == QLatin1String("bData"))
                QCOMPARE(child<QDateEdit>("bData")->date(), QDate::fromString(tastat, Qt::ISODate));
            else
                QCOMPARE(child<QLineEdit>(qPrintable(camp))->text(), tastat);
            return;
        }
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(host.opened, QStringList{QStringLiteral("frmLstFC")});
        QCOMPARE(host.lastArgs, (QVariantMap{{QStringLiteral("ID_FacturaImport"), f.Pk()}}));
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        auto *dialog = qobject_cast<frmLstFC *>(host.last.data());
        QVERIFY(dialog);
        TestSupport::child<QCheckBox>(dialog, QStringLiteral("chkTiparire"))->setChecked(false);
        const QString pdf = TestSupport::tempDir() + QStringLiteral("/factura-7.pdf");
        dialog->ExportPdf(pdf);
        const QString text = TestSupport::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Client SA")) && text.contains(QStringLiteral("Curs de schimb: 1 EUR = 5,1000 lei")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("00019")), qPrintable(text));
    }

    // The due date follows the invoice date only when the clerk changed the date: a visit to
    // "Data" (the focus put there and taken away by Tab or a button, a message box shown
    // meanwhile) keeps the term the invoice was stored with, and "Validare" posts it; a date
    // changed proposes the date plus one month, a box shown meanwhile or not.
    void dueDateFollowsOnlyAChangedDate_data()
    {
        QTest::addColumn<QDate>("tastat");     // invalid: a visit
        QTest::addColumn<bool>("mesaj");       // a message box takes the focus while it is in "Data"
        QTest::addColumn<QString>("iesire");   // "Tab" or the button left to
        QTest::addColumn<QDate>("scadenta");
        const QDate termen = FacturaFixture::kData.addDays(60);
        QTest::newRow("visit, Tab") << QDate() << false << "Tab" << termen;
        QTest::newRow("visit, Validare") << QDate() << false << "cmdValidare" << termen;
        QTest::newRow("visit, a box meanwhile") << QDate() << true << "Tab" << termen;
        QTest::newRow("changed, Tab") << QDate(2026, 3, 20) << false << "Tab" << QDate(2026, 4, 20);
        QTest::newRow("changed, Salvare") << QDate(2026, 3, 31) << false << "cmdSalvare" << QDate(2026, 4, 30);
        QTest::newRow("changed, a box meanwhile") << QDate(2026, 3, 20) << true << "Tab" << QDate(2026, 4, 20);
    }
    void dueDateFollowsOnlyAChangedDate()
    {
        QFETCH(QDate, tastat);
        QFETCH(bool, mesaj);
        QFETCH(QString, iesire);
        QFETCH(QDate, scadenta);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F60")));
        db.execute(QStringLiteral("UPDATE CV_Factura_Import SET DataScadenta = ?"), {Value(FacturaFixture::kData.addDays(60))});
        linieTastata(f.Pk(), 1, 100, 19);
        open();
        select(child<DbGrid>("grdAntet"), 0);
        auto *data = child<QDateEdit>("bData");
        auto *scad = child<QDateEdit>("bDataScadenta");
        QCOMPARE(scad->date(), FacturaFixture::kData.addDays(60));
        data->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(data));
        if (tastat.isValid())
            FormDriver::clickAndType(data, 0.05, tastat.toString(QStringLiteral("dd.MM.yyyy")));
        if (mesaj) {
            FocusTakingPresenter box(*msgs);
            MsgBoxEx(QStringLiteral("Mesaj"));
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(data));
        }
        msgs->clear();
        if (iesire == QLatin1String("Tab")) {
            // Tab goes through the day, the month and the year before it leaves an untyped box.
            for (int i = 0; i < 4 && QApplication::focusWidget() == data; ++i)
                QTest::keyClick(data, Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != data);
        } else {
            click(qPrintable(iesire));
        }
        // Posted, the window stands on a new invoice: the posting says what the due date was.
        if (iesire != QLatin1String("cmdValidare"))
            QCOMPARE(scad->date(), scadenta);
        if (iesire == QLatin1String("cmdValidare")) {
            QCOMPARE(msgs->lastPrompt(), QStringLiteral("Validare cu succes!"));
            QCOMPARE(storedRows("SELECT DATASCAD FROM KO_LINII WHERE NRLINIE = 1").left(10),
                     FacturaFixture::kData.addDays(60).toString(Qt::ISODate));
        } else if (iesire == QLatin1String("cmdSalvare")) {
            QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
            QCOMPARE(storedIn("CV_Factura_Import", "ID_FacturaImport", QStringLiteral("DataScadenta"), Value(f.Pk())).toDate(),
                     scadenta);
        }
    }

    // A window closed while its article grid holds a refused value is destroyed quietly: the
    // value is dropped with the window and none of the window's handlers runs on what is left.
    void destroyedWithARefusedCell()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F9")));
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(db, {.articole = {{"A1", "Expertiza", 10}}})));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        DbGrid *det = child<DbGrid>("grdDetalii");
        clickCell(det, 1, QStringLiteral("Denumire"));
        QTest::keyClick(det->view(), Qt::Key_F2);
        auto *combo = qobject_cast<QComboBox *>(det->view()->indexWidget(det->view()->currentIndex()));
        QVERIFY(combo);
        combo->setCurrentIndex(combo->findText(QStringLiteral("Fotocopii")) - 1);
        GridDriver::pickNext(combo);
        QVERIFY(replaceInCell(det, 1, QStringLiteral("Cant"), QStringLiteral("abc")));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QVERIFY(editor(det));
        msgs->clear();
        form.reset();
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii")), 1);
    }

    // A new invoice takes typed lines from its first save, as when picked in the list.
    void firstSaveShowsTheInvoice()
    {
        db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                  "InValuta) VALUES ('A2', 'Fotocopii', 1, 2, 10, 100, 0)"));
        open();
        header(QStringLiteral("F30"));
        click("cmdSalvare");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        const qint32 pk = db.scalar(QStringLiteral("SELECT ID_FacturaImport FROM CV_Factura_Import WHERE Nr = 'F30'")).toInt();
        DbGrid *det = child<DbGrid>("grdDetalii");
        QVERIFY(det->isEnabled());
        QVERIFY(!det->recordset().isNone());
        QVERIFY(child<DbGrid>("grdDetaliiFixe")->isEnabled());
        QVERIFY(child<DbGrid>("grdNoteCalculatie")->isEnabled());
        QCOMPARE(cellValue(child<DbGrid>("grdAntet"), child<DbGrid>("grdAntet")->row(), QStringLiteral("Nr")).toString(),
                 QStringLiteral("F30"));
        pickArticle(det, 0, QStringLiteral("Fotocopii"));
        QVERIFY(typeInCell(det, 0, QStringLiteral("Cant"), QStringLiteral("4")));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QVERIFY(det->updateRow());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii WHERE ID_Articol = 'A2' AND Cant = 4 "
                                      "AND PretTFT = 100 AND TVA = 19 AND ID_FacturaImport = %1").arg(pk)), 1);
        // Saved again, it stays one invoice.
        click("cmdSalvare");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import")), 1);
    }

    // An un-posted storno shown in the window is a copy nobody edits here; "Creare" after it gives
    // an ordinary invoice, posted as one.
    void stornoShownThenANewInvoice()
    {
        db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                  "InValuta) VALUES ('A2', 'Fotocopii', 1, 2, 10, 100, 0)"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F1")));
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(db, {.articole = {{"A1", "Expertiza", 100}}})));
        QVERIFY(f.AddNoteContabile());
        QVERIFY(f.Stornare());
        cBLLFacturaImport s;
        s.GetFactura(db.scalar(QStringLiteral("SELECT ID_FacturaStorno FROM CV_Factura_Storno")).toInt());
        QVERIFY(s.DeleteNoteContabile());
        open();
        DbGrid *antet = child<DbGrid>("grdAntet");
        QCOMPARE(antet->rowCount(), 1);
        select(antet, 0);
        QCOMPARE(child<QLineEdit>("bNr")->text(), QStringLiteral("F1"));
        for (const char *grid : {"grdNoteCalculatie", "grdDetaliiFixe", "grdDetalii"})
            QVERIFY2(!child<DbGrid>(grid)->isEnabled(), grid);
        const QString copie = QStringLiteral("Factura storno ramane o copie a facturii stornate: nu o puteti modifica, o puteti doar "
                                             "valida sau sterge");
        pick("bCotaTVA", QStringLiteral("21"));
        msgs->clear();
        click("cmdSalvare");
        QCOMPARE(msgs->lastPrompt(), copie);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import WHERE CotaTVA = 19")), 2);
        // A refused switch to Export/Transport leaves the kind and the rate as they were.
        pick("bCotaTVA", QStringLiteral("19"));
        msgs->clear();
        QTest::mouseClick(child<QRadioButton>("optExport"), Qt::LeftButton);
        QCOMPARE(msgs->lastPrompt(), copie);
        QVERIFY(child<QRadioButton>("optImport")->isChecked());
        QCOMPARE(child<QComboBox>("bCotaTVA")->currentText(), QStringLiteral("19"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import WHERE IsImport = 1")), 2);

        click("cmdFacturaNoua");
        header(QStringLiteral("F2"));
        msgs->clear();
        click("cmdSalvare");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(count(QStringLiteral("SELECT IsStorno FROM CV_Factura_Import WHERE Nr = 'F2'")), 0);
        DbGrid *det = child<DbGrid>("grdDetalii");
        QVERIFY(det->isEnabled());
        pickArticle(det, 0, QStringLiteral("Fotocopii"));
        QVERIFY(typeInCell(det, 0, QStringLiteral("Cant"), QStringLiteral("4")));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QVERIFY(det->updateRow());
        click("cmdValidare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Validare cu succes!"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Debit FROM KO_LINII WHERE DOC = 'F2' AND NRLINIE = 1")).toDouble(), 119.0);
    }

    // A rate beyond what an invoice holds is refused at the save, and nothing of it is written.
    void vatRateBeyondAByte()
    {
        db.execute(QStringLiteral("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (10, '4427', 300)"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F40")));
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(db, {.depozitare = 100, .articole = {{"A1", "Expertiza", 200}}})));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        pick("bCotaTVA", QStringLiteral("300"));
        msgs->clear();
        click("cmdSalvare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Cota TVA trebuie sa fie un numar intreg intre 0 si 255 !"));
        QCOMPARE(msgs->shown.size(), 1);
        QCOMPARE(count(QStringLiteral("SELECT CotaTVA FROM CV_Factura_Import")), 19);
        QCOMPARE(db.scalar(QStringLiteral("SELECT TVA FROM CV_Factura_Import_Detalii")).toDouble(), 38.0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT TVA FROM CV_Factura_Import_Detalii_FIX")).toDouble(), 19.0);
        // A new invoice at that rate is not made either.
        click("cmdFacturaNoua");
        header(QStringLiteral("F41"));
        pick("bCotaTVA", QStringLiteral("300"));
        msgs->clear();
        click("cmdSalvare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Cota TVA trebuie sa fie un numar intreg intre 0 si 255 !"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import")), 1);
    }

    // A kind switch refused (the invoice was posted at another workstation meanwhile) leaves the
    // option and the VAT box as they were.
    void refusedKindSwitchKeepsTheRate()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F50")));
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(db, {.articole = {{"A1", "Expertiza", 100}}})));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        QVERIFY(f.AddNoteContabile());
        msgs->clear();
        QTest::mouseClick(child<QRadioButton>("optExport"), Qt::LeftButton);
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Factura a fost validata, nu o mai puteti modifica"));
        QVERIFY(child<QRadioButton>("optImport")->isChecked());
        QCOMPARE(child<QComboBox>("bCotaTVA")->currentText(), QStringLiteral("19"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT TVA FROM CV_Factura_Import_Detalii")).toDouble(), 19.0);
    }

    // Header checks of the save, in the order the clerk meets them: the missing fields, the
    // data-entry period and the closed month; nothing is written.
    void saveRefusals()
    {
        open();
        child<QDateEdit>("bData")->setDate(FacturaFixture::kData);
        click("cmdSalvare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Trebuie sa completati campurile : [Nr Factura] [Cota Tva], [Client] [Tarif] "));
        header(QStringLiteral("F1"));
        child<QDateEdit>("bData")->setDate(QDate(2027, 1, 1));
        click("cmdSalvare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Data factura trebuie sa fie intre: 01/01/2026-31/12/2026"));
        child<QDateEdit>("bData")->setDate(QDate(2026, 12, 31));
        db.execute(QStringLiteral("INSERT INTO KO_INCHIDERI (An, ID_Luna) VALUES (2026, 12)"));
        gInchideri = db.query(QStringLiteral("SELECT * FROM KO_INCHIDERI"));
        click("cmdSalvare");
        QCOMPARE(msgs->lastPrompt(),
                 QStringLiteral("Luna: 12 2026 este inchisa din contabilitate\nNu puteti genera facturi intr-o perioada inchisa"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import")), 0);
    }

    // A stored invoice: its client cannot change; a new VAT rate recomputes every line; the
    // validation in a closed month is refused; Delete asks and removes it with its lines.
    void storedInvoice()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F7")));
        const qint32 nota = FacturaFixture::nota(db, {.depozitare = 100, .articole = {{"A1", "Expertiza", 200}}});
        QVERIFY(f.AddNotaCalculatie(nota));
        OrderFixture::partner(db, 11, QStringLiteral("Alt Client"));
        open();
        DbGrid *antet = child<DbGrid>("grdAntet");
        QCOMPARE(antet->rowCount(), 1);
        select(antet, 0);
        QCOMPARE(child<QLineEdit>("bNr")->text(), QStringLiteral("F7"));
        DbGrid *det = child<DbGrid>("grdDetalii");
        QCOMPARE(det->rowCount(), 1);
        QVERIFY(det->isEnabled());
        QCOMPARE(det->column(QStringLiteral("TVA")).footerText(), QStringLiteral("57,00"));

        pick("bID_Client", QStringLiteral("Alt Client"));
        click("cmdSalvare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Nu puteti schimba clientul de pe factura"));
        QCOMPARE(count(QStringLiteral("SELECT ID_Client FROM CV_Factura_Import")), 10);
        pick("bID_Client", QStringLiteral("Client SA"));

        msgs->clear();
        pick("bCotaTVA", QStringLiteral("21"));
        click("cmdSalvare");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(db.scalar(QStringLiteral("SELECT TVA FROM CV_Factura_Import_Detalii")).toDouble(), 42.0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT CotaTVA FROM CV_Factura_Import")).toInt(), 21);

        db.execute(QStringLiteral("INSERT INTO KO_INCHIDERI (An, ID_Luna) VALUES (2026, 3)"));
        gInchideri = db.query(QStringLiteral("SELECT * FROM KO_INCHIDERI"));
        click("cmdValidare");
        QVERIFY(msgs->lastPrompt().startsWith(QStringLiteral("Luna: 3 2026 este inchisa")));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);

        msgs->answers = {vbNo};
        click("cmdSterge");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Sigur doriti sa stergeti factura?"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import")), 1);
        msgs->answers = {vbYes};
        click("cmdSterge");
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii")), 0);
        QCOMPARE(antet->rowCount(), 0);
        QVERIFY(!det->isEnabled());
    }

    // A typed line: the picked article, a quantity priced from the tariff (standard price over
    // the covered quantity), its VAT at the invoice's rate, footers following; generated lines
    // refuse deletion; letters in a quantity are refused.
    void typedLineAndGeneratedLine()
    {
        db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                  "InValuta) VALUES ('A2', 'Fotocopii', 1, 2, 10, 100, 0)"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F8")));
        const qint32 nota = FacturaFixture::nota(db, {.articole = {{"A1", "Expertiza", 10}}});
        QVERIFY(f.AddNotaCalculatie(nota));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        DbGrid *det = child<DbGrid>("grdDetalii");
        QCOMPARE(det->rowCount(), 1);

        msgs->clear();
        det->setRow(0);
        QVERIFY(!det->deleteSelectedRows());
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Nu puteti sterge pentru ca este rezultat din Nota de Calculatie"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii")), 1);

        clickCell(det, 1, QStringLiteral("Denumire"));
        QTest::keyClick(det->view(), Qt::Key_F2);
        auto *combo = qobject_cast<QComboBox *>(det->view()->indexWidget(det->view()->currentIndex()));
        QVERIFY(combo);
        combo->setCurrentIndex(combo->findText(QStringLiteral("Fotocopii")) - 1);
        GridDriver::pickNext(combo);
        QCOMPARE(det->column(QStringLiteral("ID_Articol")).value().toString(), QStringLiteral("A2"));

        msgs->clear();
        QVERIFY(replaceInCell(det, 1, QStringLiteral("Cant"), QStringLiteral("abc")));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Trebuie sa introduceti o valoare numerica!"));
        editor(det)->selectAll();
        QTest::keyClicks(editor(det), QStringLiteral("15"));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QCOMPARE(det->column(QStringLiteral("PretFT")).value().toDouble(), 2.0);
        QCOMPARE(det->column(QStringLiteral("PretTFT")).value().toDouble(), 110.0);
        QCOMPARE(det->column(QStringLiteral("TVA")).value().toDouble(), 20.9);
        QCOMPARE(det->column(QStringLiteral("Total")).value().toDouble(), 130.9);
        QVERIFY(det->updateRow());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii WHERE ID_Articol = 'A2' AND Modificabil = 1 "
                                      "AND PretTFT = 110 AND ID_FacturaImport = %1").arg(f.Pk())), 1);
        QCOMPARE(det->column(QStringLiteral("PretTFT")).footerText(), QStringLiteral("120,00"));
        QCOMPARE(det->column(QStringLiteral("Total")).footerText(), QStringLiteral("142,80"));

        // A line priced and then given up with Escape takes its amounts out of the totals again.
        pickArticle(det, 2, QStringLiteral("Fotocopii"));
        QVERIFY(typeInCell(det, 2, QStringLiteral("Cant"), QStringLiteral("3")));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QCOMPARE(det->column(QStringLiteral("PretTFT")).footerText(), QStringLiteral("220,00"));
        if (QLineEdit *open = editor(det))
            QTest::keyClick(open, Qt::Key_Escape);
        QTest::keyClick(det->view(), Qt::Key_Escape);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii")), 2);
        QCOMPARE(det->column(QStringLiteral("PretTFT")).footerText(), QStringLiteral("120,00"));
        QCOMPARE(det->column(QStringLiteral("Total")).footerText(), QStringLiteral("142,80"));

        det->setConfirmDelete(false);
        // A line typed and saved without leaving its cell is written.
        clickCell(det, 2, QStringLiteral("Denumire"));
        QTest::keyClick(det->view(), Qt::Key_F2);
        combo = qobject_cast<QComboBox *>(det->view()->indexWidget(det->view()->currentIndex()));
        QVERIFY(combo);
        combo->setCurrentIndex(combo->findText(QStringLiteral("Expertiza")) - 1);
        GridDriver::pickNext(combo);
        QVERIFY(typeInCell(det, 2, QStringLiteral("Cant"), QStringLiteral("3")));
        msgs->clear();
        click("cmdSalvare");
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii WHERE ID_Articol = 'A1' AND Cant = 3 "
                                      "AND Modificabil = 1")), 1);
        det->setRow(2);
        QVERIFY(det->deleteSelectedRows());

        // The typed line goes, and the totals with it.
        det->setRow(1);
        QVERIFY(det->deleteSelectedRows());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii")), 1);
        QCOMPARE(det->column(QStringLiteral("PretTFT")).footerText(), QStringLiteral("10,00"));
    }

    // A line typed and saved without leaving its cell, the save pressed by a click while the
    // editor is open, goes with the header: refused by the header's checks (here the invoice's
    // 19 % is no longer among the offered rates, so the VAT box stands empty), nothing is written,
    // the line stays in the grid as typed; saved, the line is written with the header.
    void lineInItsCellGoesWithTheHeader()
    {
        db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                  "InValuta) VALUES ('A2', 'Fotocopii', 1, 2, 10, 100, 0)"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F12")));
        db.execute(QStringLiteral("DELETE FROM KO_COTE WHERE PROCENT = 19"));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        // The rate the invoice was billed at is shown although the list no longer has it.
        auto *cota = child<QComboBox>("bCotaTVA");
        QCOMPARE(cota->currentText(), QStringLiteral("19"));
        DbGrid *det = child<DbGrid>("grdDetalii");
        QCOMPARE(det->rowCount(), 0);
        // A click on the name of the new-row line drops the article list down over it.
        clickCell(det, 0, QStringLiteral("Denumire"));
        QComboBox *combo = nullptr;
        QTRY_VERIFY((combo = qobject_cast<QComboBox *>(det->view()->indexWidget(det->view()->currentIndex()))));
        QTRY_VERIFY(combo->view()->isVisible());
        // The cell marked is the one being typed, not the new-row line that moved under it.
        QVERIFY(det->view()->selectionModel()->isSelected(det->view()->currentIndex()));
        const QModelIndex item = combo->model()->index(combo->findText(QStringLiteral("Fotocopii")), combo->modelColumn());
        QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {}, combo->view()->visualRect(item).center());
        QCOMPARE(det->column(QStringLiteral("ID_Articol")).value().toString(), QStringLiteral("A2"));
        QVERIFY(typeInCell(det, 0, QStringLiteral("Cant"), QStringLiteral("4")));
        QVERIFY(editor(det));
        cota->setCurrentIndex(-1);
        msgs->clear();
        click("cmdSalvare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Trebuie sa completati campurile : [Cota Tva], "));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii")), 0);
        QVERIFY(det->rowDirty());
        QCOMPARE(det->column(QStringLiteral("PretTFT")).value().toDouble(), 100.0);

        // Saved at its own rate, the invoice keeps it and the line is written with it; a new
        // invoice is offered the list only.
        pick("bCotaTVA", QStringLiteral("19"));
        msgs->clear();
        click("cmdSalvare");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii WHERE ID_Articol = 'A2' AND Cant = 4 "
                                      "AND PretTFT = 100 AND Modificabil = 1 AND ID_FacturaImport = %1").arg(f.Pk())), 1);
        QVERIFY(!det->rowDirty());
        QCOMPARE(count(QStringLiteral("SELECT CotaTVA FROM CV_Factura_Import WHERE ID_FacturaImport = %1").arg(f.Pk())), 19);
        click("cmdFacturaNoua");
        QCOMPARE(cota->findText(QStringLiteral("19")), -1);
    }

    // A unit price typed in the invoice's currency prices the line in lei at the invoice's rate;
    // under a tariff that is not public the amounts so computed stay as they are.
    void priceTypedInCurrency()
    {
        db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                  "InValuta) VALUES ('A2', 'Fotocopii', 1, 2, 10, 100, 0)"));
        db.execute(QStringLiteral("UPDATE CV_TARIF SET IsPublic = 0 WHERE ID_Tarif = 1"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F13")));
        db.execute(QStringLiteral("UPDATE CV_Factura_Import SET ID_Deviza = 'EUR', Curs = 5"));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        QVERIFY(child<QCheckBox>("chkDeviza")->isChecked());
        DbGrid *det = child<DbGrid>("grdDetalii");
        pickArticle(det, 0, QStringLiteral("Fotocopii"));
        // Twelve pieces priced from the tariff first: 104 lei.
        QVERIFY(typeInCell(det, 0, QStringLiteral("Cant"), QStringLiteral("12")));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QCOMPARE(det->column(QStringLiteral("PretTFT")).value().toDouble(), 104.0);
        QVERIFY(typeInCell(det, 0, QStringLiteral("PretValutaFT"), QStringLiteral("10")));
        msgs->clear();
        click("cmdSalvare");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        const Recordset r = db.query(QStringLiteral("SELECT PretValutaFT, PretFT, PretTFT, TVA, Total FROM CV_Factura_Import_Detalii"));
        QCOMPARE(r.recordCount(), 1);
        QCOMPARE(QStringList({r.valueAt(0, 0).toString(), r.valueAt(0, 1).toString(), r.valueAt(0, 2).toString(),
                              r.valueAt(0, 3).toString(), r.valueAt(0, 4).toString()}),
                 QStringList({"10", "50", "600", "114", "714"}));
    }

    // 2,01 EUR at 4,5 is 9,045 lei, a true half: the line is 9,05 a piece, 905,00 for a hundred.
    void priceTypedInCurrencyAtAHalf()
    {
        db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                  "InValuta) VALUES ('A2', 'Fotocopii', 1, 2, 0, 0, 0)"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F14")));
        db.execute(QStringLiteral("UPDATE CV_Factura_Import SET ID_Deviza = 'EUR', Curs = 4.5"));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        DbGrid *det = child<DbGrid>("grdDetalii");
        pickArticle(det, 0, QStringLiteral("Fotocopii"));
        QVERIFY(typeInCell(det, 0, QStringLiteral("Cant"), QStringLiteral("100")));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QVERIFY(typeInCell(det, 0, QStringLiteral("PretValutaFT"), QStringLiteral("2,01")));
        msgs->clear();
        click("cmdSalvare");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(storedRows("SELECT PretValutaFT, PretFT, PretTFT, TVA, Total FROM CV_Factura_Import_Detalii"),
                 QStringLiteral("2.01 9.05 905 171.95 1076.95"));
    }

    // Lines typed on an EUR invoice at 5: twelve pieces from the tariff in currency (50 EUR up to
    // 10, 2 EUR each above: 54 EUR), three at a typed 10 EUR, two at a typed 40 lei, twelve from
    // the tariff then at a typed 3 EUR. The rate corrected to 5,1 and saved prices each again as
    // its last typing did: the tariff's 54 EUR, 10 EUR a piece, the lei line as it was, 3 EUR a piece.
    void correctedRateRepricesEachTypedLine()
    {
        db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                  "InValuta) VALUES ('A2', 'Fotocopii', 1, 2, 10, 50, 1)"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F70")));
        db.execute(QStringLiteral("UPDATE CV_Factura_Import SET ID_Deviza = 'EUR', Curs = 5"));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        DbGrid *det = child<DbGrid>("grdDetalii");
        pickArticle(det, 0, QStringLiteral("Fotocopii"));
        QVERIFY(cantitate(det, 0, QStringLiteral("12")));
        pickArticle(det, 1, QStringLiteral("Expertiza"));
        QVERIFY(typeInCell(det, 1, QStringLiteral("Cant"), QStringLiteral("3")));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QVERIFY(typeInCell(det, 1, QStringLiteral("PretValutaFT"), QStringLiteral("10")));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QVERIFY(det->updateRow());
        pickArticle(det, 2, QStringLiteral("Expertiza"));
        QVERIFY(typeInCell(det, 2, QStringLiteral("Cant"), QStringLiteral("2")));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QVERIFY(typeInCell(det, 2, QStringLiteral("PretFT"), QStringLiteral("40")));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QVERIFY(det->updateRow());
        // Priced by the tariff, then at a typed 3 EUR: the typed price is what prices it.
        pickArticle(det, 3, QStringLiteral("Fotocopii"));
        QVERIFY(cantitate(det, 3, QStringLiteral("12")));
        QVERIFY(typeInCell(det, 3, QStringLiteral("PretValutaFT"), QStringLiteral("3")));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QVERIFY(det->updateRow());
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        const char *linii = "SELECT ID_Articol, Cant, PretTFT, TVA, ifnull(ValoareValuta, '-') FROM CV_Factura_Import_Detalii ORDER BY rowid";
        QCOMPARE(storedRows(linii), QStringLiteral("A2 12 270 51.3 54|A1 3 150 28.5 -|A1 2 80 15.2 -|A2 12 180 34.2 -"));

        auto *curs = child<QLineEdit>("bCurs");
        curs->setFocus();
        FormDriver::retype(curs, QStringLiteral("5,1"));
        click("cmdSalvare");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(storedRows(linii), QStringLiteral("A2 12 275.4 52.33 54|A1 3 153 29.07 -|A1 2 80 15.2 -|A2 12 183.6 34.88 -"));
        QCOMPARE(det->column(QStringLiteral("PretTFT")).footerText(), QStringLiteral("692,00"));
    }

    // Each edit of a line gives it the rule it is priced by from then on, and the header changes
    // read that rule: on an EUR invoice at 5, Fotocopii from the tariff in EUR (50 up to 10
    // pieces, 2 a piece beyond: 12 pieces are 54 EUR), Expertiza a flat fee of 50 EUR (its unit
    // rate 0). typed: the cells typed on the line, in order; antet: the header change saved
    // ("curs=5,1", "curs=" an emptied rate, "deviza=USD" at 4,5); the stored value and rule before
    // and after it, and the refusal it meets ("" for none).
    void eachEditSetsTheLineRule_data()
    {
        QTest::addColumn<QString>("articol");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("antet");
        QTest::addColumn<QString>("inainte");
        QTest::addColumn<QString>("dupa");
        QTest::addColumn<QString>("refuz");
        const QString altaDeviza = QStringLiteral("Deviza de pe factura nu este aceeasi cu cea de pe liniile cu pret in valuta: EUR");
        const QString faraCurs = QStringLiteral("Lipseste cursul valutar pentru EUR: liniile cu pret in valuta nu pot fi facturate");
        QTest::newRow("tariff line, rate corrected") << "Fotocopii" << "Cant=12" << "curs=5,1" << "270 TARIF" << "275.4 TARIF" << "";
        QTest::newRow("lei price over a tariff line") << "Fotocopii" << "Cant=12;PretFT=25" << "curs=5,1" << "300 LEI" << "300 LEI" << "";
        QTest::newRow("lei price over an EUR price") << "Fotocopii" << "Cant=1;PretValutaFT=100;PretFT=480" << "curs=5,1" << "480 LEI"
                                                     << "480 LEI" << "";
        QTest::newRow("value over a tariff line") << "Fotocopii" << "Cant=12;PretTFT=250" << "curs=5,1" << "250 VALOARE"
                                                  << "250 VALOARE" << "";
        QTest::newRow("quantity on an EUR price") << "Fotocopii" << "Cant=1;PretValutaFT=100;Cant=2" << "curs=5,1" << "1000 VALUTA"
                                                  << "1020 VALUTA" << "";
        QTest::newRow("EUR price over a tariff line") << "Fotocopii" << "Cant=12;PretValutaFT=3" << "curs=5,1" << "180 VALUTA"
                                                      << "183.6 VALUTA" << "";
        QTest::newRow("quantity on a lei price") << "Fotocopii" << "Cant=12;PretFT=25;Cant=2" << "curs=5,1" << "50 LEI" << "50 LEI" << "";
        QTest::newRow("quantity on a value") << "Fotocopii" << "Cant=12;PretTFT=250;Cant=11" << "curs=5,1" << "260 TARIF"
                                             << "265.2 TARIF" << "";
        QTest::newRow("flat fee, rate corrected") << "Expertiza" << "Cant=1" << "curs=5,1" << "250 TARIF" << "255 TARIF" << "";
        QTest::newRow("flat fee, currency changed") << "Expertiza" << "Cant=1" << "deviza=USD" << "250 TARIF" << "250 TARIF" << altaDeviza;
        QTest::newRow("flat fee, rate emptied") << "Expertiza" << "Cant=1" << "curs=" << "250 TARIF" << "250 TARIF" << faraCurs;
        QTest::newRow("EUR price, currency changed") << "Fotocopii" << "Cant=1;PretValutaFT=100" << "deviza=USD" << "500 VALUTA"
                                                     << "500 VALUTA" << altaDeviza;
        QTest::newRow("lei price, currency changed") << "Fotocopii" << "Cant=12;PretFT=25" << "deviza=USD" << "300 LEI" << "300 LEI"
                                                     << "";
        QTest::newRow("value, rate emptied") << "Fotocopii" << "Cant=12;PretTFT=250" << "curs=" << "250 VALOARE" << "250 VALOARE" << "";
    }
    void eachEditSetsTheLineRule()
    {
        QFETCH(QString, articol);
        QFETCH(QString, typed);
        QFETCH(QString, antet);
        QFETCH(QString, inainte);
        QFETCH(QString, dupa);
        QFETCH(QString, refuz);
        db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                  "InValuta) VALUES ('A2', 'Fotocopii', 1, 2, 10, 50, 1), ('A1', 'Expertiza', 1, 0, 1, 50, 1)"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F71")));
        db.execute(QStringLiteral("UPDATE CV_Factura_Import SET ID_Deviza = 'EUR', Curs = 5"));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        DbGrid *det = child<DbGrid>("grdDetalii");
        pickArticle(det, 0, articol);
        for (const QString &pas : typed.split(QLatin1Char(';'))) {
            const QStringList camp = pas.split(QLatin1Char('='));
            QVERIFY(replaceInCell(det, 0, camp[0], camp[1]));
            QTest::keyClick(editor(det), Qt::Key_Tab);
        }
        QVERIFY(det->updateRow());
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        const char *linie = "SELECT PretTFT, RegulaPret FROM CV_Factura_Import_Detalii";
        QCOMPARE(storedRows(linie), inainte);

        const QStringList schimbare = antet.split(QLatin1Char('='));
        auto *curs = child<QLineEdit>("bCurs");
        if (schimbare[0] == QLatin1String("deviza")) {
            pick("bID_Deviza", schimbare[1]);
            FormDriver::retype(curs, QStringLiteral("4,5"));
        } else {
            curs->setFocus();
            FormDriver::retype(curs, schimbare[1]);
        }
        msgs->clear();
        click("cmdSalvare");
        QCOMPARE(msgs->lastPrompt(), refuz);
        QCOMPARE(storedRows(linie), dupa);
    }

    // Every path that changes a line leaves its pricing to the line's rule: the window sets no
    // price, value, VAT, rule or currency amount itself (the grid would refuse it with a message).
    // On an EUR invoice at 5 (VAT 19): the stored line and its two prices as the grid shows them.
    void everyPathLeavesThePricingToTheRule_data()
    {
        QTest::addColumn<QString>("articol");
        QTest::addColumn<QString>("pasi");
        QTest::addColumn<QString>("stocat");   // PretValutaFT PretFT PretTFT TVA Total RegulaPret
        QTest::addColumn<QString>("aratat");   // "Pret Valuta" | "Pret Unitar"
        QTest::newRow("quantity on a tariff line") << "Fotocopii" << "Cant=12" << "2 10 270 51.3 321.3 TARIF" << "2,00|10,00";
        QTest::newRow("flat fee in EUR") << "Expertiza" << "Cant=1" << "50 250 250 47.5 297.5 TARIF" << "50,00|250,00";
        QTest::newRow("flat fee in lei") << "Taxa scutita" << "Cant=1" << "- 40 40 0 40 TARIF" << "|40,00";
        QTest::newRow("VAT typed") << "Fotocopii" << "Cant=12;TVA=50" << "2 10 270 50 320 TARIF" << "2,00|10,00";
        QTest::newRow("remark typed") << "Fotocopii" << "Cant=12;Explicatie=urgent" << "2 10 270 51.3 321.3 TARIF" << "2,00|10,00";
        QTest::newRow("currency box unticked") << "Fotocopii" << "Cant=1;PretValutaFT=100;deviza=off" << "100 500 500 95 595 VALUTA"
                                               << "100,00|500,00";
        QTest::newRow("currency box unticked on a written line") << "Expertiza" << "Cant=2;PretValutaFT=100;row;deviza=off"
                                                                 << "100 500 1000 190 1190 VALUTA" << "100,00|500,00";
    }
    void everyPathLeavesThePricingToTheRule()
    {
        QFETCH(QString, articol);
        QFETCH(QString, pasi);
        QFETCH(QString, stocat);
        QFETCH(QString, aratat);
        tarifuriInEuro();
        DbGrid *det = facturaInEuro(QStringLiteral("F74"), 5);
        QVERIFY(det);
        pickArticle(det, 0, articol);
        msgs->clear();
        for (const QString &parte : pasi.split(QStringLiteral(";row;"))) {
            tasteaza(det, 0, parte);
            if (parte != pasi.split(QStringLiteral(";row;")).constLast())
                QVERIFY(det->updateRow());
        }
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        const auto arata = [det](const char *field) {
            return det->column(QLatin1String(field)).format(cellValue(det, 0, QLatin1String(field)));
        };
        QCOMPARE(arata("PretValutaFT") + QLatin1Char('|') + arata("PretFT"), aratat);
        QVERIFY(det->updateRow());
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(storedRows("SELECT ifnull(PretValutaFT, '-'), PretFT, PretTFT, TVA, Total, RegulaPret FROM CV_Factura_Import_Detalii"),
                 stocat);
    }

    // Unticking "Deviza" changes no line: a line priced at 100 EUR keeps its price and its rule.
    // Saved so, the header is refused (a line is billed in EUR) and shown again as stored; ticked
    // again with the same currency and rate, it is saved. Either way a corrected rate then bills
    // the 100 EUR at it.
    void currencyBoxLeavesTheLinesPrice_data()
    {
        QTest::addColumn<bool>("bifatDinNou");
        QTest::newRow("unticked") << false;
        QTest::newRow("unticked and ticked again") << true;
    }
    void currencyBoxLeavesTheLinesPrice()
    {
        QFETCH(bool, bifatDinNou);
        db.execute(QStringLiteral("INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES ('EUR', ?, 5.5)"), {Value(FacturaFixture::kData)});
        DbGrid *det = facturaInEuro(QStringLiteral("F75"), 5.5);
        QVERIFY(det);
        pickArticle(det, 0, QStringLiteral("Expertiza"));
        tasteaza(det, 0, QStringLiteral("Cant=1;PretValutaFT=100"));
        QVERIFY(det->updateRow());
        const char *linie = "SELECT PretValutaFT, PretTFT, RegulaPret FROM CV_Factura_Import_Detalii";
        QCOMPARE(storedRows(linie), QStringLiteral("100 550 VALUTA"));

        auto *deviza = child<QCheckBox>("chkDeviza");
        QTest::mouseClick(deviza, Qt::LeftButton);
        QVERIFY(!deviza->isChecked());
        QCOMPARE(det->column(QStringLiteral("PretValutaFT")).value().toDouble(), 100.0);
        QVERIFY(!det->rowDirty());
        msgs->clear();
        if (bifatDinNou) {
            QTest::mouseClick(deviza, Qt::LeftButton);
            pick("bID_Deviza", QStringLiteral("EUR"));
            QCOMPARE(child<QLineEdit>("bCurs")->text(), QStringLiteral("5,5"));
            click("cmdSalvare");
            QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        } else {
            click("cmdSalvare");
            QCOMPARE(msgs->lastPrompt(), QStringLiteral("Deviza de pe factura nu este aceeasi cu cea de pe liniile cu pret in valuta: EUR"));
            QCOMPARE(child<QComboBox>("bID_Deviza")->currentText(), QStringLiteral("EUR"));
            QCOMPARE(child<QLineEdit>("bCurs")->text(), QStringLiteral("5,5"));
        }
        QCOMPARE(storedRows(linie), QStringLiteral("100 550 VALUTA"));
        QCOMPARE(storedRows("SELECT ID_Deviza, Curs FROM CV_Factura_Import"), QStringLiteral("EUR 5.5"));

        auto *curs = child<QLineEdit>("bCurs");
        curs->setFocus();
        FormDriver::retype(curs, QStringLiteral("6"));
        msgs->clear();
        click("cmdSalvare");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(storedRows(linie), QStringLiteral("100 600 VALUTA"));
    }

    // A command that the header's checks refuse writes nothing, the line still in its cell
    // included: refused by the window's checks, the line stays typed in the grid; refused by the
    // record (in its transaction, where the line would have been written first), the invoice is
    // shown again as stored.
    void refusedCommandWritesNoLine_data()
    {
        QTest::addColumn<QString>("comanda");
        QTest::addColumn<QString>("schimbare");
        QTest::addColumn<QString>("mesaj");
        QTest::addColumn<bool>("ramane");   // the line still typed in the grid
        const QString rate = QStringLiteral("Cursul valutar a fost schimbat si nu a fost salvat: salvati factura inainte de ");
        QTest::newRow("Salvare, the VAT box emptied") << "cmdSalvare" << "cota" << "Trebuie sa completati campurile : [Cota Tva], "
                                                      << true;
        QTest::newRow("Salvare, the currency taken off a line in EUR")
            << "cmdSalvare" << "deviza" << "Deviza de pe factura nu este aceeasi cu cea de pe liniile cu pret in valuta: EUR" << false;
        QTest::newRow("Salvare, changed at another workstation") << "cmdSalvare" << "alta statie" << kSchimbata << false;
        QTest::newRow("Validare, the rate not saved") << "cmdValidare" << "curs" << rate + QStringLiteral("validare") << true;
        QTest::newRow("Listare, the rate not saved") << "cmdTiparire" << "curs" << rate + QStringLiteral("listare") << true;
    }
    void refusedCommandWritesNoLine()
    {
        QFETCH(QString, comanda);
        QFETCH(QString, schimbare);
        QFETCH(QString, mesaj);
        QFETCH(bool, ramane);
        tarifuriInEuro();
        DbGrid *det = facturaInEuro(QStringLiteral("F76"), 5, [this](qint32 pk) {
            db.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, "
                                      "PretValutaFT, PretFT, PretTFT, TVA, Modificabil, Total, RegulaPret) "
                                      "VALUES (?, 'A1', 'Expertiza', 1, 100, 500, 500, 95, 1, 595, 'VALUTA')"),
                       {Value(pk)});
        });
        QVERIFY(det);
        pickArticle(det, 1, QStringLiteral("Taxa scutita"));
        QVERIFY(replaceInCell(det, 1, QStringLiteral("Cant"), QStringLiteral("1")));
        QVERIFY(editor(det));
        if (schimbare == QLatin1String("cota"))
            child<QComboBox>("bCotaTVA")->setCurrentIndex(-1);
        else if (schimbare == QLatin1String("deviza"))
            QTest::mouseClick(child<QCheckBox>("chkDeviza"), Qt::LeftButton);
        else if (schimbare == QLatin1String("alta statie"))
            db.execute(QStringLiteral("UPDATE CV_Factura_Import SET Observatii = 'Statia B'"));
        else
            FormDriver::retype(child<QLineEdit>("bCurs"), QStringLiteral("5,1"));
        const QString inainte = storedRows("SELECT ID_Articol, PretTFT FROM CV_Factura_Import_Detalii ORDER BY rowid");
        QCOMPARE(inainte, QStringLiteral("A1 500"));
        msgs->clear();
        click(comanda.toLatin1().constData());
        QCOMPARE(msgs->lastPrompt(), mesaj);
        QCOMPARE(storedRows("SELECT ID_Articol, PretTFT FROM CV_Factura_Import_Detalii ORDER BY rowid"), inainte);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);
        QCOMPARE(det->rowCount(), ramane ? 2 : 1);
    }

    // Closing a stored invoice with a field that decides its money chosen and not saved asks
    // first, naming it; "Nu" keeps the window open on that field. Other fields, or none changed,
    // close it at once.
    void closingAsksForAnUnsavedMoneyField_data()
    {
        QTest::addColumn<QString>("camp");
        QTest::addColumn<QString>("valoare");
        QTest::addColumn<QString>("intrebare");   // "" when the window closes without one
        QTest::newRow("VAT percent") << "bCotaTVA" << "21" << "Cota TVA aleasa nu a fost salvata. Inchideti fereastra fara ea?";
        QTest::newRow("rate") << "bCurs" << "5,1" << "Cursul valutar nu a fost salvat. Inchideti fereastra fara el?";
        QTest::newRow("currency") << "bID_Deviza" << "USD" << "Deviza aleasa nu a fost salvata. Inchideti fereastra fara ea?";
        QTest::newRow("client") << "bID_Client" << "Agent SRL" << "Clientul ales nu a fost salvat. Inchideti fereastra fara el?";
        QTest::newRow("tariff") << "bID_Tarif" << "Special" << "Tariful ales nu a fost salvat. Inchideti fereastra fara el?";
        QTest::newRow("remarks") << "bObservatii" << "altele" << "";
        QTest::newRow("nothing") << "" << "" << "";
    }
    void closingAsksForAnUnsavedMoneyField()
    {
        QFETCH(QString, camp);
        QFETCH(QString, valoare);
        QFETCH(QString, intrebare);
        db.execute(QStringLiteral("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (10, '4427', 21)"));
        db.execute(QStringLiteral("INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES ('USD', ?, 4.2)"), {Value(FacturaFixture::kData)});
        db.execute(QStringLiteral("INSERT INTO CV_TARIF (ID_Tarif, Observatii, Inchis, IsPublic) VALUES (2, 'Special', 0, 1)"));
        QVERIFY(facturaInEuro(QStringLiteral("F77"), 5));
        QWidget *box = camp.isEmpty() ? nullptr : child<QWidget>(camp.toLatin1().constData());
        if (auto *line = qobject_cast<QLineEdit *>(box)) {
            line->setFocus();
            FormDriver::retype(line, valoare);
        } else if (box) {
            pick(camp.toLatin1().constData(), valoare);
        }
        child<QPushButton>("cmdClose")->setFocus();
        msgs->clear();
        msgs->answers = {vbNo};
        if (intrebare.isEmpty()) {
            QVERIFY(form->close());
            QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
            return;
        }
        QVERIFY(!form->close());
        QCOMPARE(msgs->lastPrompt(), intrebare);
        QVERIFY(form->isVisible());
        QCOMPARE(QApplication::focusWidget(), box);
        msgs->clear();
        msgs->answers = {vbYes};
        QVERIFY(form->close());
        QCOMPARE(msgs->lastPrompt(), intrebare);
    }

    // A new invoice is none of the listed ones: after "Creare" the list marks none; a click on the
    // invoice marked before shows it again.
    void newInvoiceLeavesNoInvoiceMarked()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F78")));
        open();
        DbGrid *list = child<DbGrid>("grdAntet");
        const auto marcate = [list] { return list->view()->selectionModel()->selectedIndexes().size(); };
        clickCell(list, 0, QStringLiteral("Nr"));
        QCOMPARE(child<QLineEdit>("bNr")->text(), QStringLiteral("F78"));
        QVERIFY(marcate() > 0);
        click("cmdFacturaNoua");
        QCOMPARE(marcate(), 0);
        QCOMPARE(child<QLineEdit>("bNr")->text(), QString());
        clickCell(list, 0, QStringLiteral("Nr"));
        QCOMPARE(child<QLineEdit>("bNr")->text(), QStringLiteral("F78"));
        QVERIFY(marcate() > 0);
    }

    // A tariff line in the company's currency is not priced on an invoice in another: the
    // quantity is refused, naming both currencies, and nothing is written.
    void tariffInAnotherCurrencyIsRefused()
    {
        const QString devizaSesiune = gDeviza;
        gDeviza = QStringLiteral("EUR");
        const auto inapoi = qScopeGuard([&] { gDeviza = devizaSesiune; });
        db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                  "InValuta) VALUES ('A2', 'Fotocopii', 1, 2, 10, 50, 1)"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F72")));
        db.execute(QStringLiteral("UPDATE CV_Factura_Import SET ID_Deviza = 'USD', Curs = 4.5"));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        DbGrid *det = child<DbGrid>("grdDetalii");
        pickArticle(det, 0, QStringLiteral("Fotocopii"));
        QVERIFY(replaceInCell(det, 0, QStringLiteral("Cant"), QStringLiteral("12")));
        msgs->clear();
        QTest::keyClick(editor(det), Qt::Key_Tab);
        // The article named as the grid shows it.
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Tariful are pretul articolului Fotocopii in EUR, iar factura este in USD: linia "
                                                     "nu poate fi pretuita din tarif"));
        QVERIFY(editor(det));
        QCOMPARE(det->column(QStringLiteral("PretTFT")).value().toDouble(), 0.0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii")), 0);
    }

    // The rate box takes a rate only; a currency whose day has no rate proposes none. Every
    // refusal keeps the new invoice unsaved.
    void rateBoxTakesRatesOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");   // "" when the invoice is saved at that rate
        const QString numeric = QStringLiteral("Trebuie sa introduceti o valoare numerica");
        const QString range = QStringLiteral("Cursul valutar trebuie sa fie un numar pozitiv, intre 0,0001 si 1.000.000 !");
        QTest::newRow("negative") << "-4,5" << range;
        QTest::newRow("1e308") << "1e308" << range;
        QTest::newRow("grouped 1e18") << "1.000.000.000.000.000" << range;
        QTest::newRow("zero") << "0" << range;
        QTest::newRow("NaN") << "NaN" << numeric;
        QTest::newRow("inf") << "inf" << numeric;
        QTest::newRow("letters") << "abc" << numeric;
        QTest::newRow("a rate") << "4,9751" << "";
    }
    void rateBoxTakesRatesOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        db.execute(QStringLiteral("INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES ('USD', ?, 4.2)"), {Value(FacturaFixture::kData)});
        open();
        header(QStringLiteral("F30"));
        QTest::mouseClick(child<QCheckBox>("chkDeviza"), Qt::LeftButton);
        auto *curs = child<QLineEdit>("bCurs");
        QCOMPARE(curs->text(), QString());
        pick("bID_Deviza", QStringLiteral("USD"));
        QCOMPARE(curs->text(), QStringLiteral("4,2"));
        pick("bID_Deviza", QStringLiteral("EUR"));
        QCOMPARE(curs->text(), QString());
        curs->setFocus();
        FormDriver::retype(curs, typed);
        msgs->clear();
        click("cmdSalvare");
        if (message.isEmpty()) {
            QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
            QCOMPARE(db.scalar(QStringLiteral("SELECT Curs FROM CV_Factura_Import WHERE ID_Deviza = 'EUR'")).toDouble(), 4.9751);
            return;
        }
        QCOMPARE(msgs->lastPrompt(), message);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import")), 0);
    }

    // Amounts beyond the money range, typed into a price, a quantity, a value or a VAT, or a
    // quantity whose priced value goes beyond it, are refused before the write with the grid's
    // own message, the editor kept on the typed text.
    void moneyBeyondRangeRefusedInTheGrid_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("typed");
        const QList<std::pair<const char *, const char *>> cols = {
            {"PretFT", "Pret Unitar"}, {"Cant", "Cant"}, {"PretTFT", "Valoare"}, {"TVA", "TVA"}};
        for (const auto &[field, caption] : cols)
            for (const char *typed : {"1000000000000000", "1e300"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(field), QLatin1String(typed))))
                    << QString::fromLatin1(field) << QString::fromLatin1(caption) << QString::fromLatin1(typed);
        // 2 lei a piece over the first ten: 1.8e15 lei.
        QTest::newRow("Cant priced beyond") << "Cant" << "Cant" << "900000000000000";
    }
    void moneyBeyondRangeRefusedInTheGrid()
    {
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QFETCH(QString, typed);
        db.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole (ID_Articol, Denumire, ID_Tarif, Tarif, CantMax, PretStandard, "
                                  "InValuta) VALUES ('A2', 'Fotocopii', 1, 2, 10, 100, 0)"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F31")));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        DbGrid *det = child<DbGrid>("grdDetalii");
        pickArticle(det, 0, QStringLiteral("Fotocopii"));
        QVERIFY(typeInCell(det, 0, QStringLiteral("Cant"), QStringLiteral("4")));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QCOMPARE(det->column(QStringLiteral("PretTFT")).value().toDouble(), 100.0);
        msgs->clear();
        QVERIFY(replaceInCell(det, 0, field, typed));
        {
            FocusTakingPresenter box(*msgs);
            QTest::keyClick(editor(det), Qt::Key_Down);
        }
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Valoarea \"%1\" nu se potriveste coloanei %2").arg(typed, caption));
        QVERIFY(!msgs->lastPrompt().startsWith(QStringLiteral("Eroare")));
        QVERIFY(editor(det));
        QCOMPARE(editor(det)->text(), typed);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii")), 0);
        // The line keeps what it had: the edit given up, the line is written as it was priced.
        QTest::keyClick(editor(det), Qt::Key_Escape);
        QVERIFY(det->updateRow());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii WHERE Cant = 4 AND PretFT = 2 AND PretTFT = 100 "
                                      "AND TVA = 19 AND Total = 119")), 1);
    }

    // A quantity typed before the article asks for the article; such a line is never saved.
    void quantityBeforeTheArticle()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F32")));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        DbGrid *det = child<DbGrid>("grdDetalii");
        msgs->clear();
        QVERIFY(typeInCell(det, 0, QStringLiteral("Cant"), QStringLiteral("3")));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Va rog completati articolul in lista de articole"));
        for (const MessageRequest &m : msgs->shown)
            QVERIFY2(!m.prompt.startsWith(QStringLiteral("Eroare")), qPrintable(m.prompt));
        msgs->clear();
        click("cmdSalvare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Va rog completati articolul in lista de articole"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii")), 0);
        QVERIFY(!det->updateRow());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii")), 0);
    }

    // A quantity typed first, then the article picked: the line is priced from that quantity, as
    // when the quantity follows the article, and stored so.
    void articlePickedAfterItsQuantity()
    {
        tarifFotocopii();
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("FC-0001")));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        DbGrid *det = child<DbGrid>("grdDetalii");
        QVERIFY(typeInCell(det, 0, QStringLiteral("Cant"), QStringLiteral("15")));
        QTest::keyClick(editor(det), Qt::Key_Tab);
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Va rog completati articolul in lista de articole"));
        msgs->clear();
        pickArticle(det, 0, QStringLiteral("Fotocopii"));
        QCOMPARE(det->column(QStringLiteral("PretTFT")).value().toDouble(), 110.0);
        QVERIFY(det->updateRow());
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(storedRows("SELECT ID_Articol, Cant, PretFT, PretTFT, TVA, Total FROM CV_Factura_Import_Detalii"),
                 QStringLiteral("A2 15 2 110 20.9 130.9"));
        QCOMPARE(det->column(QStringLiteral("Total")).footerText(), QStringLiteral("130,90"));
        // The row written is the row read: changed twice more, it is written each time.
        QVERIFY(cantitate(det, 0, QStringLiteral("4")));
        QVERIFY(cantitate(det, 0, QStringLiteral("12")));
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(storedRows("SELECT Cant, PretTFT, TVA FROM CV_Factura_Import_Detalii"), QStringLiteral("12 104 19.76"));
    }

    // Two windows on one invoice. A line written at A while B had saved a new rate, a header
    // saved over B's, a line changed after B posted: each is refused with the message, writes
    // nothing, and A shows the invoice again as stored; B's posting takes the stored lines, not
    // the ones its grid still shows. No box is up while a write holds the lock.
    void twoWindowsOnOneInvoice()
    {
        tarifFotocopii();
        db.execute(QStringLiteral("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (10, '4427', 21)"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("FC-0002")));
        linieTastata(f.Pk(), 2, 100, 19);
        linieTastata(f.Pk(), 1, 100, 19);
        LockWatchingPresenter watch(*msgs);
        open();
        auto b = std::make_unique<frmFacturaImport>();
        b->show();
        QVERIFY(QTest::qWaitForWindowExposed(b.get()));
        const auto in = [&b](const char *name) { return TestSupport::child<DbGrid>(b.get(), QString::fromLatin1(name)); };
        select(in("grdAntet"), 0);
        select(child<DbGrid>("grdAntet"), 0);
        DbGrid *detA = child<DbGrid>("grdDetalii");
        DbGrid *detB = in("grdDetalii");

        // B saves 21 %; A, still at 19 %, types a quantity.
        pickIn(b.get(), "bCotaTVA", QStringLiteral("21"));
        QTest::mouseClick(TestSupport::child<QPushButton>(b.get(), QStringLiteral("cmdSalvare")), Qt::LeftButton);
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QApplication::setActiveWindow(form.get());
        QVERIFY(!cantitate(detA, 0, QStringLiteral("15")));
        QCOMPARE(msgs->lastPrompt(), kSchimbata);
        QCOMPARE(storedRows("SELECT Cant, PretTFT, TVA FROM CV_Factura_Import_Detalii ORDER BY rowid"),
                 QStringLiteral("2 100 21|1 100 21"));
        QTRY_COMPARE(child<QComboBox>("bCotaTVA")->currentText(), QStringLiteral("21"));
        QTRY_COMPARE(cellValue(detA, 0, QStringLiteral("TVA")).toDouble(), 21.0);

        // B saves its header; a click on the invoice A shows reads it again.
        FormDriver::retype(TestSupport::child<QLineEdit>(b.get(), QStringLiteral("bObservatii")), QStringLiteral("Statia B0"));
        QTest::mouseClick(TestSupport::child<QPushButton>(b.get(), QStringLiteral("cmdSalvare")), Qt::LeftButton);
        DbGrid *antetA = child<DbGrid>("grdAntet");
        QTest::mouseClick(antetA->view()->viewport(), Qt::LeftButton, {},
                          antetA->view()->visualRect(antetA->view()->model()->index(0, 1)).center());
        QCOMPARE(child<QLineEdit>("bObservatii")->text(), QStringLiteral("Statia B0"));

        // B saves its header again; A's save of its own is refused and shows B's.
        FormDriver::retype(TestSupport::child<QLineEdit>(b.get(), QStringLiteral("bObservatii")), QStringLiteral("Statia B"));
        QTest::mouseClick(TestSupport::child<QPushButton>(b.get(), QStringLiteral("cmdSalvare")), Qt::LeftButton);
        FormDriver::retype(child<QLineEdit>("bObservatii"), QStringLiteral("Statia A"));
        msgs->clear();
        click("cmdSalvare");
        QCOMPARE(msgs->lastPrompt(), kSchimbata);
        QCOMPARE(child<QLineEdit>("bObservatii")->text(), QStringLiteral("Statia B"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Observatii FROM CV_Factura_Import")).toString(), QStringLiteral("Statia B"));

        // Reloaded, A's quantity is priced at the stored 21 %.
        msgs->clear();
        QVERIFY(cantitate(detA, 0, QStringLiteral("15")));
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(storedRows("SELECT Cant, PretTFT, TVA, Total FROM CV_Factura_Import_Detalii ORDER BY rowid"),
                 QStringLiteral("15 110 23.1 133.1|1 100 21 121"));

        // B, still showing that line at 2 pieces, deletes the other one and posts.
        QApplication::setActiveWindow(b.get());
        QCOMPARE(cellValue(detB, 0, QStringLiteral("PretTFT")).toDouble(), 100.0);
        detB->setConfirmDelete(false);
        detB->setRow(1);
        QVERIFY(detB->deleteSelectedRows());
        QTest::mouseClick(TestSupport::child<QPushButton>(b.get(), QStringLiteral("cmdValidare")), Qt::LeftButton);
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Validare cu succes!"));
        QCOMPARE(storedRows("SELECT CONT, DEBIT, CREDIT FROM KO_LINII WHERE CONT IN ('4111', '4427') ORDER BY NRLINIE"),
                 QStringLiteral("4111 133.1 0|4427 0 23.1"));

        // A, still open on the posted invoice, changes the line: refused as posted, and its grids close.
        QApplication::setActiveWindow(form.get());
        msgs->clear();
        QVERIFY(!cantitate(detA, 0, QStringLiteral("20")));
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Factura a fost validata, nu o mai puteti modifica"));
        QCOMPARE(storedRows("SELECT Cant, PretTFT, TVA FROM CV_Factura_Import_Detalii"), QStringLiteral("15 110 23.1"));
        QTRY_VERIFY(!detA->isEnabled());
        QVERIFY2(watch.underLock.isEmpty(), qPrintable(watch.underLock.join(QLatin1Char('\n'))));
        b.reset();
    }

    // A click on the list's row of the invoice shown reads it again as stored; what was typed in
    // its header since it was shown is thrown away only after the user says so.
    void clickOnItsRowAsksBeforeDroppingTheTypedHeader()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("FC-0002")));
        open();
        DbGrid *antet = child<DbGrid>("grdAntet");
        select(antet, 0);
        QCOMPARE(child<QLineEdit>("bObservatii")->text(), QStringLiteral("Import martie"));
        const auto clickRow = [antet] {
            QTest::mouseClick(antet->view()->viewport(), Qt::LeftButton, {},
                              antet->view()->visualRect(antet->view()->model()->index(0, 1)).center());
        };
        const QString intrebare = QStringLiteral("Ati modificat antetul documentului fara sa-l salvati. Renuntati la modificari si "
                                                 "reincarcati documentul?");

        // Nothing typed: read again at once, another workstation's save shown, no question.
        db.execute(QStringLiteral("UPDATE CV_Factura_Import SET Observatii = 'Statia B'"));
        msgs->clear();
        clickRow();
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(child<QLineEdit>("bObservatii")->text(), QStringLiteral("Statia B"));

        // Typed: asked; No keeps what was typed, Yes shows the stored invoice.
        FormDriver::retype(child<QLineEdit>("bObservatii"), QStringLiteral("Tastat la A"));
        msgs->answers = {vbNo};
        clickRow();
        QCOMPARE(msgs->shown.size(), 1);
        QCOMPARE(msgs->lastPrompt(), intrebare);
        QCOMPARE(msgs->shown.last().buttons & 7, int(vbYesNo));
        QCOMPARE(child<QLineEdit>("bObservatii")->text(), QStringLiteral("Tastat la A"));
        msgs->answers = {vbYes};
        clickRow();
        QCOMPARE(msgs->shown.size(), 2);
        QCOMPARE(child<QLineEdit>("bObservatii")->text(), QStringLiteral("Statia B"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Observatii FROM CV_Factura_Import")).toString(), QStringLiteral("Statia B"));
    }

    // Another workstation posted or changed the invoice shown: "Validare" here is refused with
    // the reason, never answered "Validare cu succes!", and the invoice is shown as stored, a
    // posted one with its grids closed; nothing is posted twice.
    void validationLostToAnotherWorkstation_data()
    {
        QTest::addColumn<bool>("posted");   // else its header changed
        QTest::addColumn<QString>("message");
        QTest::newRow("posted there") << true << "Factura a fost validata, nu mai puteti valida inca o data";
        QTest::newRow("changed there") << false << kSchimbata;
    }
    void validationLostToAnotherWorkstation()
    {
        QFETCH(bool, posted);
        QFETCH(QString, message);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F7")));
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(db, {.depozitare = 100, .articole = {{"A1", "Expertiza", 50}}})));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        QVERIFY(child<DbGrid>("grdDetalii")->isEnabled());
        cBLLFacturaImport other;
        other.GetFactura(f.Pk());
        if (posted) {
            QVERIFY(other.AddNoteContabile());
        } else {
            other.setObservatii(QStringLiteral("Statia B"));
            QVERIFY(other.Update());
        }
        const int ledger = count(QStringLiteral("SELECT count(*) FROM KO_LINII"));
        msgs->clear();
        click("cmdValidare");
        QCOMPARE(msgs->shown.size(), 1);
        QCOMPARE(msgs->lastPrompt(), message);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), ledger);
        QCOMPARE(child<QLineEdit>("bNr")->text(), QStringLiteral("F7"));
        QCOMPARE(child<QLineEdit>("bObservatii")->text(), posted ? QStringLiteral("Import martie") : QStringLiteral("Statia B"));
        QCOMPARE(child<DbGrid>("grdDetalii")->isEnabled(), !posted);
        QCOMPARE(child<DbGrid>("grdNoteCalculatie")->isEnabled(), !posted);
    }

    // The TAROM box shows the stored mark of the invoice shown (a new invoice starts ticked), and
    // "Salvare" stores what it shows with its rule: ticked, the intermediary's line carries no VAT.
    void taromBoxIsTheStoredMark_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("saved");   // as the clerk leaves the box before "Salvare"
        QTest::newRow("stored off, left") << false << false;
        QTest::newRow("stored off, ticked") << false << true;
        QTest::newRow("stored on, left") << true << true;
        QTest::newRow("stored on, cleared") << true << false;
    }
    void taromBoxIsTheStoredMark()
    {
        QFETCH(bool, stored);
        QFETCH(bool, saved);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F8")));
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(db, {.intermediar = Value(100.0), .intermediarCuTVA = true})));
        db.execute(QStringLiteral("UPDATE CV_Factura_Import SET IsTAROM = ?"), {Value(stored)});
        open();
        auto *tarom = child<QCheckBox>("CheckTAROM");
        QVERIFY(tarom->isChecked());
        select(child<DbGrid>("grdAntet"), 0);
        QCOMPARE(tarom->isChecked(), stored);
        if (saved != stored)
            tarom->click();
        click("cmdSalvare");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(db.scalar(QStringLiteral("SELECT IsTAROM FROM CV_Factura_Import")).toBool(), saved);
        QCOMPARE(db.scalar(QStringLiteral("SELECT TVA FROM CV_Factura_Import_Detalii_FIX WHERE Denumire = ?"),
                           {Value(gDenManipAnterioare)})
                     .toDouble(),
                 saved ? 0.0 : 19.0);
        click("cmdFacturaNoua");
        QVERIFY(tarom->isChecked());
        select(child<DbGrid>("grdAntet"), 0);
        QCOMPARE(tarom->isChecked(), saved);
    }

    // Every regeneration the window starts (a note attached or taken off, Import chosen) applies
    // the TAROM box the clerk sees to the "Manipulari anterioare" line, so "Validare" without a
    // save posts that line's VAT as the box says: none ticked, the invoice's percent cleared,
    // whatever the intermediary's own VAT flag.
    void taromBoxRulesEveryRegeneration_data()
    {
        QTest::addColumn<QString>("actiune");   // attach, detach, import
        QTest::addColumn<bool>("bifat");
        QTest::addColumn<bool>("cuTVA");        // the intermediary pays VAT
        QTest::addColumn<double>("tva");        // that line's VAT, stored and posted
        for (const char *actiune : {"attach", "detach", "import"}) {
            QTest::addRow("%s, ticked", actiune) << QString::fromLatin1(actiune) << true << true << 0.0;
            QTest::addRow("%s, cleared", actiune) << QString::fromLatin1(actiune) << false << false << 19.0;
        }
    }
    void taromBoxRulesEveryRegeneration()
    {
        QFETCH(QString, actiune);
        QFETCH(bool, bifat);
        QFETCH(bool, cuTVA);
        QFETCH(double, tva);
        const FacturaFixture::Nota n{.intermediar = Value(100.0), .intermediarCuTVA = cuTVA};
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F8"), actiune == QLatin1String("import") ? 0 : 19));
        if (actiune == QLatin1String("import")) {
            f.setIsImport(false);
            QVERIFY(f.Update());
        }
        const qint32 nota = FacturaFixture::nota(db, n);
        if (actiune != QLatin1String("attach"))
            QVERIFY(f.AddNotaCalculatie(nota));
        if (actiune == QLatin1String("detach"))
            QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(db, n)));
        db.execute(QStringLiteral("UPDATE CV_Factura_Import SET IsTAROM = ?"), {Value(bifat)});
        open();
        select(child<DbGrid>("grdAntet"), 0);
        QCOMPARE(child<QCheckBox>("CheckTAROM")->isChecked(), bifat);
        msgs->defaultAnswer = vbYes;
        if (actiune == QLatin1String("import")) {
            pick("bCotaTVA", QStringLiteral("19"));
            QTest::mouseClick(child<QRadioButton>("optImport"), Qt::LeftButton);
        } else {
            select(child<DbGrid>("grdNoteCalculatie"), 0);
        }
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Note_Calculatie")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Import_Detalii_FIX")), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT TVA FROM CV_Factura_Import_Detalii_FIX")).toDouble(), tva);
        msgs->clear();
        click("cmdValidare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Validare cu succes!"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT coalesce(sum(CREDIT), 0) FROM KO_LINII WHERE CONT = '4427'")).toDouble(), tva);
        QCOMPARE(db.scalar(QStringLiteral("SELECT IsTAROM FROM CV_Factura_Import")).toBool(), bifat);
    }

    // The box changed and not saved is not what the stored lines follow: "Validare" asks for the
    // save first and posts nothing.
    void taromBoxChangedIsSavedBeforeValidation()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F8")));
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(db, {.intermediar = Value(100.0), .intermediarCuTVA = true})));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        child<QCheckBox>("CheckTAROM")->click();
        msgs->clear();
        click("cmdValidare");
        QCOMPARE(msgs->lastPrompt(),
                 QStringLiteral("Bifa TAROM a fost schimbata si nu a fost salvata: salvati factura inainte de validare"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);
        click("cmdSalvare");
        msgs->clear();
        click("cmdValidare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Validare cu succes!"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT coalesce(sum(CREDIT), 0) FROM KO_LINII WHERE CONT = '4427'")).toDouble(), 0.0);
    }

    // A saved invoice in EUR at 5 billing euro (a note's assistance of 60 EUR, or a line typed at
    // 100 EUR): a currency changed or a rate emptied at "Salvare" is refused with nothing written,
    // the window shows the invoice as stored again, and "Validare" posts it in euro at 5.
    void headerSaveRefusedWhileBilledInEuro_data()
    {
        QTest::addColumn<bool>("nota");        // else the typed line
        QTest::addColumn<QString>("deviza");   // picked; "" keeps EUR
        QTest::addColumn<QString>("curs");     // typed
        QTest::addColumn<QString>("mesaj");
        const QString alta = QStringLiteral("Deviza de pe factura nu este aceeasi cu cea de pe ");
        const QString lipsa = QStringLiteral("Lipseste cursul valutar pentru EUR: ");
        QTest::newRow("note, currency to USD") << true << "USD" << "4,3" << alta + QStringLiteral("nota de calculatie: EUR");
        QTest::newRow("line, currency to USD") << false << "USD" << "4,3" << alta + QStringLiteral("liniile cu pret in valuta: EUR");
        QTest::newRow("line, rate emptied") << false << "" << "" << lipsa + QStringLiteral("liniile cu pret in valuta nu pot fi facturate");
        QTest::newRow("note, rate emptied") << true << "" << ""
                                            << lipsa + QStringLiteral("sumele in valuta ale notelor de calculatie nu pot fi facturate");
    }
    void headerSaveRefusedWhileBilledInEuro()
    {
        QFETCH(bool, nota);
        QFETCH(QString, deviza);
        QFETCH(QString, curs);
        QFETCH(QString, mesaj);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F40")));
        // Export/Transport: posted in its currency.
        db.execute(QStringLiteral("UPDATE CV_Factura_Import SET ID_Deviza = 'EUR', Curs = 5, IsImport = 0, CotaTVA = 0"));
        if (nota) {
            f.GetFactura(f.Pk());
            QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(db, {.asistenta = 60, .deviza = Value(QStringLiteral("EUR"))})));
        } else {
            db.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, "
                                      "PretValutaFT, PretFT, PretTFT, TVA, Modificabil, Total) "
                                      "VALUES (?, 'A1', 'Expertiza', 1, 100, 500, 500, 0, 1, 500)"),
                       {Value(f.Pk())});
        }
        const char *liniiSql = "SELECT PretTFT, TVA, coalesce(PretValutaFT, 0) FROM CV_Factura_Import_Detalii_FIX UNION ALL "
                               "SELECT PretTFT, TVA, coalesce(PretValutaFT, 0) FROM CV_Factura_Import_Detalii";
        const QString linii = storedRows(liniiSql);
        open();
        select(child<DbGrid>("grdAntet"), 0);
        QVERIFY(child<QCheckBox>("chkDeviza")->isChecked());
        if (!deviza.isEmpty())
            pick("bID_Deviza", deviza);
        auto *box = child<QLineEdit>("bCurs");
        box->setFocus();
        FormDriver::retype(box, curs);
        msgs->clear();
        click("cmdSalvare");
        QCOMPARE(msgs->lastPrompt(), mesaj);
        QCOMPARE(msgs->shown.size(), 1);
        QCOMPARE(storedRows("SELECT ID_Deviza, Curs FROM CV_Factura_Import"), QStringLiteral("EUR 5"));
        QCOMPARE(storedRows(liniiSql), linii);
        QCOMPARE(child<QComboBox>("bID_Deviza")->currentText(), QStringLiteral("EUR"));
        QCOMPARE(box->text(), QStringLiteral("5"));
        msgs->clear();
        click("cmdValidare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Validare cu succes!"));
        QCOMPARE(storedRows("SELECT COD, CURS FROM KO_LINII WHERE NRLINIE = 1"), QStringLiteral("EUR 5"));
    }

    // "Validare" posts the header as the window shows it or nothing: a field typed and not saved
    // is refused in the words of the TAROM box's refusal, nothing is posted and what was typed
    // stays; saved, the ledger carries it. Untouched, an Export/Transport invoice posts at its
    // stored rate with every decimal.
    void validationPostsOnlyTheHeaderShown_data()
    {
        QTest::addColumn<bool>("import");          // else Export/Transport, posted in EUR
        QTest::addColumn<QString>("camp");
        QTest::addColumn<QString>("tastat");
        QTest::addColumn<QString>("mesaj");        // "" when posted at once
        QTest::addColumn<QString>("contabil");     // columns of the client's ledger line
        QTest::addColumn<QString>("inregistrat");
        const auto nesalvat = [](const char *ce) { return QString::fromLatin1(ce) + QStringLiteral(": salvati factura inainte de validare"); };
        QTest::newRow("untouched") << false << "" << "" << "" << "CURS, DEBIT" << "4.97654321 500";
        QTest::newRow("rate") << false << "bCurs" << "5,1" << nesalvat("Cursul valutar a fost schimbat si nu a fost salvat") << "CURS" << "5.1";
        QTest::newRow("currency") << false << "bID_Deviza" << "USD" << nesalvat("Deviza a fost schimbata si nu a fost salvata") << "COD, CURS"
                                  << "USD 4.2";
        QTest::newRow("VAT percent") << true << "bCotaTVA" << "21" << nesalvat("Cota TVA a fost schimbata si nu a fost salvata") << "DEBIT"
                                     << "605";
        QTest::newRow("date") << false << "bData" << "2026-03-20" << nesalvat("Data facturii a fost schimbata si nu a fost salvata") << "DATAINR"
                              << "2026-03-20";
        QTest::newRow("remarks") << false << "bObservatii" << "Taxe vamale" << nesalvat("Observatiile au fost schimbate si nu au fost salvate")
                                 << "EXPL" << "Taxe vamale";
    }
    void validationPostsOnlyTheHeaderShown()
    {
        QFETCH(bool, import);
        QFETCH(QString, camp);
        QFETCH(QString, tastat);
        QFETCH(QString, mesaj);
        QFETCH(QString, contabil);
        QFETCH(QString, inregistrat);
        db.execute(QStringLiteral("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (10, '4427', 21)"));
        db.execute(QStringLiteral("INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES ('USD', ?, 4.2)"), {Value(FacturaFixture::kData)});
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F41")));
        const int cota = import ? 19 : 0;
        db.execute(QStringLiteral("UPDATE CV_Factura_Import SET ID_Deviza = 'EUR', Curs = 4.97654321, IsImport = ?, CotaTVA = ?"),
                   {Value(import), Value(cota)});
        // A line in lei: any currency may follow.
        db.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                  "PretTFT, TVA, Modificabil, Total) VALUES (?, 'A1', 'Expertiza', 1, 500, 500, ?, 1, ?)"),
                   {Value(f.Pk()), Value(5 * cota), Value(500 + 5 * cota)});
        open();
        select(child<DbGrid>("grdAntet"), 0);
        QCOMPARE(child<QLineEdit>("bCurs")->text(), QStringLiteral("4,97654321"));
        const auto arata = [&]() -> QString {
            if (camp == QLatin1String("bData"))
                return child<QDateEdit>("bData")->date().toString(Qt::ISODate);
            if (auto *combo = form->findChild<QComboBox *>(camp))
                return combo->currentText();
            return child<QLineEdit>(qPrintable(camp))->text();
        };
        if (camp == QLatin1String("bData"))
            child<QDateEdit>("bData")->setDate(QDate::fromString(tastat, Qt::ISODate));
        else if (form->findChild<QComboBox *>(camp))
            pick(qPrintable(camp), tastat);
        else if (!camp.isEmpty())
            FormDriver::retype(child<QLineEdit>(qPrintable(camp)), tastat);
        if (!mesaj.isEmpty()) {
            msgs->clear();
            click("cmdValidare");
            QCOMPARE(msgs->lastPrompt(), mesaj);
            QCOMPARE(msgs->shown.size(), 1);
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KO_LINII")), 0);
            QCOMPARE(arata(), tastat);
            msgs->clear();
            click("cmdSalvare");
            QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        }
        msgs->clear();
        click("cmdValidare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Validare cu succes!"));
        QCOMPARE(storedRows(qPrintable(QStringLiteral("SELECT %1 FROM KO_LINII WHERE NRLINIE = 1").arg(contabil))), inregistrat);
    }

    // A note attach refused for a reason of its own (its currency, taken by another invoice, no
    // rate) keeps what the clerk typed in the header; only one refused because another
    // workstation changed the invoice shows it again as stored. The save before the attach is
    // refused here by the typed date, so what is typed is not stored.
    void refusedAttachReloadsOnlyWhenChangedElsewhere_data()
    {
        QTest::addColumn<QString>("caz");
        QTest::addColumn<QString>("mesaj");
        QTest::addColumn<bool>("reincarcata");
        QTest::newRow("note in another currency") << "deviza" << "Deviza de pe factura nu este aceeasi cu cea de pe nota de calculatie: EUR"
                                                  << false;
        QTest::newRow("note on another invoice") << "alta" << "Nota de calculatie este deja pe o factura" << false;
        QTest::newRow("no rate") << "curs" << "Lipseste cursul valutar pentru EUR: sumele in valuta ale notelor de calculatie nu pot "
                                             "fi facturate"
                                 << false;
        QTest::newRow("changed elsewhere") << "schimbata" << kSchimbata << true;
    }
    void refusedAttachReloadsOnlyWhenChangedElsewhere()
    {
        QFETCH(QString, caz);
        QFETCH(QString, mesaj);
        QFETCH(bool, reincarcata);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F5")));
        FacturaFixture::Nota n{.manipulare = 10, .hdManipulare = true};
        if (caz == QLatin1String("deviza") || caz == QLatin1String("curs"))
            n.deviza = Value(QStringLiteral("EUR"));
        if (caz == QLatin1String("curs")) {
            f.setID_Deviza(QStringLiteral("EUR"));
            QVERIFY(f.Update());
        }
        const qint32 nota = FacturaFixture::nota(db, n);
        open();
        select(child<DbGrid>("grdAntet"), 0);
        child<QDateEdit>("bData")->setDate(QDate(2027, 1, 5));
        FormDriver::retype(child<QLineEdit>("bObservatii"), QStringLiteral("Tastat"));
        if (caz == QLatin1String("alta")) {
            cBLLFacturaImport alta;
            QVERIFY(FacturaFixture::factura(alta, QStringLiteral("F6")));
            QVERIFY(alta.AddNotaCalculatie(nota));
        }
        if (caz == QLatin1String("schimbata"))
            db.execute(QStringLiteral("UPDATE CV_Factura_Import SET Observatii = 'Statia B' WHERE Nr = 'F5'"));
        msgs->defaultAnswer = vbYes;
        select(child<DbGrid>("grdNoteCalculatie"), 0);
        QCOMPARE(msgs->lastPrompt(), mesaj);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM CV_Factura_Note_Calculatie WHERE ID_Factura = %1").arg(f.Pk())), 0);
        QCOMPARE(child<QLineEdit>("bObservatii")->text(), reincarcata ? QStringLiteral("Statia B") : QStringLiteral("Tastat"));
        QCOMPARE(child<QDateEdit>("bData")->date(), reincarcata ? FacturaFixture::kData : QDate(2027, 1, 5));
    }

    // A rate picked in the box prices nothing until "Salvare" stores it, which reprices every
    // line; leaving with it unsaved asks first, and "Nu" keeps the window open.
    void rateChosenTakesEffectThroughTheSave()
    {
        tarifFotocopii();
        db.execute(QStringLiteral("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (10, '4427', 21)"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("FC-0004")));
        linieTastata(f.Pk(), 2, 100, 19);
        open();
        select(child<DbGrid>("grdAntet"), 0);
        DbGrid *det = child<DbGrid>("grdDetalii");
        pick("bCotaTVA", QStringLiteral("21"));
        QVERIFY(cantitate(det, 0, QStringLiteral("15")));
        QCOMPARE(storedRows("SELECT PretTFT, TVA, Total FROM CV_Factura_Import_Detalii"), QStringLiteral("110 20.9 130.9"));
        const QString intrebare = QStringLiteral("Cota TVA aleasa nu a fost salvata. Inchideti fereastra fara ea?");
        msgs->clear();
        msgs->answers = {vbNo};
        QVERIFY(!form->close());
        QCOMPARE(msgs->lastPrompt(), intrebare);
        QVERIFY(form->isVisible());
        click("cmdSalvare");
        QCOMPARE(storedRows("SELECT CotaTVA FROM CV_Factura_Import"), QStringLiteral("21"));
        QCOMPARE(storedRows("SELECT PretTFT, TVA, Total FROM CV_Factura_Import_Detalii"), QStringLiteral("110 23.1 133.1"));
        msgs->clear();
        QVERIFY(form->close());
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
    }

    // A rate the invoice cannot hold, picked in the box, is answered with a message and the box
    // shows the stored rate again; nothing is written.
    void refusedRateShowsTheStoredOne()
    {
        db.execute(QStringLiteral("INSERT INTO KO_COTE (COD, CONT, PROCENT) VALUES (10, '4427', 5.5)"));
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F60")));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        auto *cota = child<QComboBox>("bCotaTVA");
        const int i = cota->findText(QStringLiteral("5"), Qt::MatchStartsWith);
        QVERIFY(i >= 0);
        cota->setCurrentIndex(i);
        msgs->clear();
        click("cmdSalvare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Cota TVA trebuie sa fie un numar intreg intre 0 si 255 !"));
        QCOMPARE(msgs->shown.size(), 1);
        QCOMPARE(cota->currentText(), QStringLiteral("19"));
        QCOMPARE(storedRows("SELECT CotaTVA FROM CV_Factura_Import"), QStringLiteral("19"));
        // Import chosen with it is refused the same way.
        QTest::mouseClick(child<QRadioButton>("optExport"), Qt::LeftButton);
        cota->setCurrentIndex(cota->findText(QStringLiteral("5"), Qt::MatchStartsWith));
        msgs->clear();
        QTest::mouseClick(child<QRadioButton>("optImport"), Qt::LeftButton);
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Cota TVA trebuie sa fie un numar intreg intre 0 si 255 !"));
        QVERIFY(child<QRadioButton>("optExport")->isChecked());
        QCOMPARE(storedRows("SELECT IsImport = 0, CotaTVA FROM CV_Factura_Import"), QStringLiteral("1 0"));
    }

    // Export/Transport takes the VAT off every article line; Import with no rate chosen says so.
    void kindSwitch()
    {
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F9")));
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(db, {.depozitare = 100, .articole = {{"A1", "Expertiza", 100}}})));
        open();
        select(child<DbGrid>("grdAntet"), 0);
        QTest::mouseClick(child<QRadioButton>("optExport"), Qt::LeftButton);
        QCOMPARE(db.scalar(QStringLiteral("SELECT sum(TVA) FROM CV_Factura_Import_Detalii")).toDouble(), 0.0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT sum(TVA) FROM CV_Factura_Import_Detalii_FIX")).toDouble(), 0.0);
        QCOMPARE(child<DbGrid>("grdDetalii")->column(QStringLiteral("TVA")).footerText(), QStringLiteral("0,00"));
        child<QComboBox>("bCotaTVA")->setCurrentIndex(-1);
        msgs->clear();
        QTest::mouseClick(child<QRadioButton>("optImport"), Qt::LeftButton);
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Va rog selectati cota tva!"));
        QVERIFY(child<QRadioButton>("optExport")->isChecked());
        pick("bCotaTVA", QStringLiteral("19"));
        QTest::mouseClick(child<QRadioButton>("optImport"), Qt::LeftButton);
        QCOMPARE(db.scalar(QStringLiteral("SELECT sum(TVA) FROM CV_Factura_Import_Detalii")).toDouble(), 19.0);
    }
};

QTEST_MAIN(tst_frmFacturaImport)
#include "tst_frmFacturaImport.moc"
