#include "OrderFixture.h"
#include "WindowCase.h"
#include "Clock.h"
#include "CompanyFixture.h"
#include "DbGrid.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "Module1Widgets.h"
#include "ProgramHost.h"
#include "RecordingPresenter.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "TestSupport.h"
#include "TransferWindows.h"
#include "WindowHost.h"
#include "WhereBuilder.h"
#include "WindowRegistry.h"
#include "basUtilities.h"
#include "frmCerereTransfer.h"
#include "frmCereriExpirate.h"
#include "frmListaCereriTransfer.h"
#include "frmLstCerereTransfer.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace {

const QDateTime kNow(QDate(2026, 5, 20), QTime(10, 0, 0));

// Opens the windows of this area for real; the user picker answers as the test says.
class TestHost final : public WindowHost {
public:
    TestHost() { TransferWindows::registerWindows(registry); WindowHost::install(this); }
    ~TestHost() override { WindowHost::uninstall(this); }
    QWidget *openWindow(const QString &name, const QVariantMap &args, OpenMode) override
    {
        opened << name;
        if (name == QLatin1String("frmSelUser")) {
            ProgramHost::answerUserPicker(args, user);
            return nullptr;
        }
        windows.push_back(registry.create(name, args));
        windows.back()->show();
        return windows.back().get();
    }
    WindowRegistry registry;
    QStringList opened;
    QString user;   // "" cancels the picker
    std::vector<std::unique_ptr<QWidget>> windows;
};

}

class tst_frmCerereTransfer : public QObject, private WindowCase<QWidget> {
    Q_OBJECT

    std::unique_ptr<TestHost> host;

    template <typename W>
    void open()
    {
        form = std::make_unique<W>();
        showForm();
    }
    DbGrid *lines() const { return child<DbGrid>("grdDetalii"); }
    qint64 request(const QString &nr, bool aer = true)
    {
        db.execute(QStringLiteral("INSERT INTO CV_Cerere_Transfer (Nr, Data, ID_Intermediar, IsAer, NrAuto, NrTir, TaraExp, "
                                  "TaraTir, VamaIntrare) VALUES (?, '2026-05-02', 20, ?, 'B-1-AA', 'TIR-7', 'Austria', 'Ungaria', 'Nadlac')"),
                   {Value(nr), Value(aer)});
        return db.lastInsertRowId();
    }
    qint64 line(qint64 antet, const QString &expeditor = QStringLiteral("Sender GmbH"))
    {
        db.execute(QStringLiteral("INSERT INTO CV_Cerere_Transfer_Detalii (ID_CTAntet, Expeditor, ID_Beneficiar, Beneficiar, "
                                  "ID_TipMarfa, TipMarfa, NrDocTransport, Valoare, ID_DevizaBeneficiar, NrColete, Greutate, "
                                  "DataExpirare, MANIPULARETERT) VALUES (?, ?, 10, 'Client SA', 1, 'Textile', 'AWB-1', 2500, "
                                  "'EUR', 4, 75.5, '2026-05-21', 30)"),
                   {Value(antet), Value(expeditor)});
        return db.lastInsertRowId();
    }
    // Clicks the request's row in the editor's list.
    void select(qint64 key)
    {
        DbGrid *g = child<DbGrid>("grdListaCT");
        const int r = GridDriver::rowOf(g, QStringLiteral("ID_CerereTransferAntet"), Value(key));
        QVERIFY(r >= 0);
        GridDriver::clickCell(g, r, g->column(QStringLiteral("Nr")).index());
    }
    // Opens the cell's drop-down and picks the row shown as text ("" for the empty row).
    void pick(int row, const QString &field, const QString &text)
    {
        GridDriver::clickCell(lines(), row, field);
        QTest::keyClick(lines()->view(), Qt::Key_F2);
        auto *combo = qobject_cast<QComboBox *>(lines()->view()->indexWidget(lines()->view()->currentIndex()));
        QVERIFY(combo);
        const int i = combo->findText(text, Qt::MatchFixedString);
        QVERIFY2(i >= 0, qPrintable(text));
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    Value stored(const QString &column, qint64 key) const
    {
        return storedIn("CV_Cerere_Transfer_Detalii", "ID_CerereTransfer", column, Value(key));
    }

private slots:
    void initTestCase() { prepareWithProgramFolder(); }
    void init()
    {
        db = OrderFixture::company(fixture);
        gDeviza = QStringLiteral("EUR");
        Clock::setFixed(kNow);
        OrderFixture::valute(db);
        db.execute(QStringLiteral("INSERT INTO TM_TARI (den_tara) VALUES ('Austria'), ('Ungaria')"));
        db.execute(QStringLiteral("INSERT INTO TM_STATIUNI (den_loc) VALUES ('Nadlac'), ('Otopeni')"));
        msgs = std::make_unique<RecordingPresenter>();
        host = std::make_unique<TestHost>();
    }
    void cleanup()
    {
        form.reset();
        host.reset();
        msgs.reset();
        Clock::reset();
    }

    // A new air request is numbered 1, the next 2; the lines typed after the save carry its key,
    // whichever cell is filled first; the grid is disabled until the header is saved.
    void newRequestsAreNumberedAndTheirLinesStamped()
    {
        open<frmCerereTransfer>();
        QVERIFY(!lines()->isEnabled());
        QVERIFY(child<QRadioButton>("optAer")->isChecked());
        QVERIFY(!child<QLineEdit>("txtAuto")->isEnabled());
        QVERIFY(Module1::setComboBoundValue(child<QComboBox>("cboIDIntermediar"), Value(20)));
        click("cmdSalvare");
        QCOMPARE(child<QLineEdit>("txtNr")->text(), QStringLiteral("1"));
        QVERIFY(lines()->isEnabled());
        QVERIFY(msgs->shown.isEmpty());

        // Typed and saved with the header's button while the cell is still being edited.
        QVERIFY(GridDriver::typeInCell(lines(), 0, QStringLiteral("Greutate"), QStringLiteral("12,5")));
        click("cmdSalvare");
        QCOMPARE(child<QLineEdit>("txtNr")->text(), QStringLiteral("1"));
        const qint64 first = db.scalar(QStringLiteral("SELECT max(ID_CerereTransfer) FROM CV_Cerere_Transfer_Detalii")).toLongLong();
        QCOMPARE(stored(QStringLiteral("ID_CTAntet"), first).toInt(),
                 db.scalar(QStringLiteral("SELECT ID_CerereTransferAntet FROM CV_Cerere_Transfer WHERE Nr = '1'")).toInt());
        QCOMPARE(stored(QStringLiteral("Greutate"), first).toDouble(), 12.5);

        click("cmdFacturaNoua");
        QVERIFY(!lines()->isEnabled());
        QVERIFY(child<QLineEdit>("txtNr")->text().isEmpty());
        QVERIFY(Module1::setComboBoundValue(child<QComboBox>("cboIDIntermediar"), Value(10)));
        click("cmdSalvare");
        QCOMPARE(child<QLineEdit>("txtNr")->text(), QStringLiteral("2"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer")).toInt(), 2);
    }

    // A road request asks for its fields one by one and puts the focus where the value is missing;
    // switching to road empties and enables them, and the air-only line columns go.
    void roadRequestAsksFieldByField()
    {
        open<frmCerereTransfer>();
        QTest::mouseClick(child<QRadioButton>("optAuto"), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(child<QLineEdit>("txtAuto")->isEnabled());
        QVERIFY(!lines()->column(QStringLiteral("NrDocTransport")).visible());
        click("cmdSalvare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Va rog introduceti nr auto"));
        QCOMPARE(msgs->shown.last().buttons, int(vbInformation));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("txtAuto"));
        FormDriver::retype(child<QLineEdit>("txtAuto"), QStringLiteral("b-22-xyz"));
        QCOMPARE(child<QLineEdit>("txtAuto")->text(), QStringLiteral("B-22-XYZ"));
        child<QComboBox>("cboVama")->setCurrentIndex(child<QComboBox>("cboVama")->findText(QStringLiteral("Nadlac")));
        click("cmdSalvare");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Va rog introduceti tara de provenienta a TIR-ului"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer")).toInt(), 0);
    }

    // The pickers write code and name, or Null and ""; the date cell takes the date shown when it
    // is left, even without a choice.
    void pickersWriteCodeAndName()
    {
        const qint64 antet = request(QStringLiteral("5"));
        const qint64 key = line(antet);
        open<frmCerereTransfer>();
        select(antet);
        QCOMPARE(lines()->rowCount(), 1);
        pick(0, QStringLiteral("Beneficiar"), QStringLiteral("Agent SRL"));
        pick(0, QStringLiteral("TipMarfa"), QStringLiteral("Textile"));
        pick(0, QStringLiteral("ID_DevizaBeneficiar"), QStringLiteral("USD"));
        QVERIFY(lines()->updateRow());
        QCOMPARE(stored(QStringLiteral("ID_Beneficiar"), key).toInt(), 20);
        QCOMPARE(stored(QStringLiteral("Beneficiar"), key).toString(), QStringLiteral("Agent SRL"));
        QCOMPARE(stored(QStringLiteral("ID_DevizaBeneficiar"), key).toString(), QStringLiteral("USD"));
        QCOMPARE(stored(QStringLiteral("typeof(ID_TipMarfa)"), key).toString(), QStringLiteral("integer"));

        pick(0, QStringLiteral("Beneficiar"), QString());
        pick(0, QStringLiteral("ID_DevizaBeneficiar"), QString());
        QVERIFY(lines()->updateRow());
        QVERIFY(stored(QStringLiteral("ID_Beneficiar"), key).isNull());
        QCOMPARE(stored(QStringLiteral("coalesce(Beneficiar, 'null')"), key).toString(), QString());
        QVERIFY(stored(QStringLiteral("ID_DevizaBeneficiar"), key).isNull());

        db.execute(QStringLiteral("UPDATE CV_Cerere_Transfer_Detalii SET DataDeclIntermediar = NULL"));
        select(antet);
        GridDriver::clickCell(lines(), 0, QStringLiteral("DataDeclIntermediar"));
        QTest::keyClick(lines()->view(), Qt::Key_F2);
        auto *picker = qobject_cast<QDateEdit *>(lines()->view()->indexWidget(lines()->view()->currentIndex()));
        QVERIFY(picker);
        QCOMPARE(picker->date(), kNow.date());
        QVERIFY(lines()->commitEdit());
        QVERIFY(lines()->updateRow());
        QCOMPARE(stored(QStringLiteral("DataDeclIntermediar"), key).toDate(), kNow.date());
    }

    // Another workstation changed or deleted the request shown, often the list's only row: the
    // refused save, or a click on its row, shows it as stored.
    void staleRequestShownAsStored_data()
    {
        QTest::addColumn<bool>("deleted");      // else changed
        QTest::addColumn<bool>("save");         // else its list row is clicked
        QTest::addColumn<QString>("message");   // "" any: the record words it
        QTest::addColumn<QString>("jurnal");    // shown afterwards
        QTest::addColumn<int>("listed");
        QTest::newRow("changed, saved") << false << true << "" << "JV-ALT" << 1;
        QTest::newRow("deleted, saved") << true << true << "Cererea de transfer nu mai exista." << "" << 0;
        QTest::newRow("changed, clicked") << false << false << "" << "JV-ALT" << 1;
    }
    void staleRequestShownAsStored()
    {
        QFETCH(bool, deleted);
        QFETCH(bool, save);
        QFETCH(QString, message);
        QFETCH(QString, jurnal);
        QFETCH(int, listed);
        const qint64 antet = request(QStringLiteral("5"));
        line(antet);
        open<frmCerereTransfer>();
        select(antet);
        FormDriver::retype(child<QLineEdit>("txtNrJurnalVama"), QStringLiteral("Tastat"));
        if (deleted) {
            db.execute(QStringLiteral("DELETE FROM CV_Cerere_Transfer_Detalii WHERE ID_CTAntet = ?"), {Value(antet)});
            db.execute(QStringLiteral("DELETE FROM CV_Cerere_Transfer WHERE ID_CerereTransferAntet = ?"), {Value(antet)});
        } else {
            db.execute(QStringLiteral("UPDATE CV_Cerere_Transfer SET NrJrVama = 'JV-ALT' WHERE ID_CerereTransferAntet = ?"),
                       {Value(antet)});
        }
        msgs->clear();
        if (save) {
            click("cmdSalvare");
            QCOMPARE(msgs->shown.size(), 1);
            if (!message.isEmpty())
                QCOMPARE(msgs->lastPrompt(), message);
        } else {
            // What was typed in the header is dropped only once the clerk says so.
            msgs->answers = {vbYes};
            select(antet);
            QCOMPARE(msgs->shown.size(), 1);
            QCOMPARE(msgs->lastPrompt(), QStringLiteral("Ati modificat antetul documentului fara sa-l salvati. Renuntati la "
                                                        "modificari si reincarcati documentul?"));
        }
        QCOMPARE(child<QLineEdit>("txtNrJurnalVama")->text(), jurnal);
        QCOMPARE(child<DbGrid>("grdListaCT")->rowCount(), listed);
        QCOMPARE(lines()->rowCount(), listed);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer WHERE NrJrVama = 'Tastat'")).toInt(), 0);
    }

    // A click on the list's row of the request shown reads it again as stored, at once when nothing
    // was typed in its header; what was typed stays when the clerk answers No.
    void clickOnItsRowKeepsTheTypedHeaderOnNo()
    {
        const qint64 antet = request(QStringLiteral("5"));
        line(antet);
        open<frmCerereTransfer>();
        select(antet);
        db.execute(QStringLiteral("UPDATE CV_Cerere_Transfer SET NrJrVama = 'JV-B' WHERE ID_CerereTransferAntet = ?"), {Value(antet)});
        msgs->clear();
        select(antet);
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(child<QLineEdit>("txtNrJurnalVama")->text(), QStringLiteral("JV-B"));

        FormDriver::retype(child<QLineEdit>("txtNrJurnalVama"), QStringLiteral("Tastat"));
        msgs->answers = {vbNo};
        select(antet);
        QCOMPARE(msgs->shown.size(), 1);
        QCOMPARE(msgs->shown.last().buttons & 7, int(vbYesNo));
        QCOMPARE(child<QLineEdit>("txtNrJurnalVama")->text(), QStringLiteral("Tastat"));
    }

    // A code typed into a picker cell is searched as a prefix of the codes, whatever the pause
    // between the letters; nothing is written until Enter, Tab, leaving the cell or a click in
    // the open list commits the row reached, and Escape gives it up. EUR, ECU and ESP share
    // their first letter; a letter that fits no code is dropped.
    void typedCodeSearchedAsPrefix_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("slowly");
        QTest::addColumn<QString>("commit");   // Enter, Tab, leave, click, Escape
        QTest::addColumn<QString>("stored");
        QTest::newRow("EUR, Enter") << "ID_DevizaBeneficiar" << "EUR" << false << "Enter" << "EUR";
        QTest::newRow("EUR slowly, Tab") << "ID_DevizaBeneficiar" << "EUR" << true << "Tab" << "EUR";
        QTest::newRow("eur, leaving the cell") << "ID_DevizaBeneficiar" << "eur" << false << "leave" << "EUR";
        QTest::newRow("E, Enter") << "ID_DevizaBeneficiar" << "E" << false << "Enter" << "ECU";
        QTest::newRow("ES, Enter") << "ID_DevizaBeneficiar" << "ES" << false << "Enter" << "ESP";
        // "ROL" only marks the redenomination: no code begins with R, the cell keeps its currency.
        QTest::newRow("R, Enter") << "ID_DevizaBeneficiar" << "R" << false << "Enter" << "USD";
        QTest::newRow("EUX, Enter") << "ID_DevizaBeneficiar" << "EUX" << false << "Enter" << "EUR";
        QTest::newRow("EUR, Escape") << "ID_DevizaBeneficiar" << "EUR" << false << "Escape" << "USD";
        QTest::newRow("intermediary EUR, Enter") << "ID_DevizaIntermediar" << "EUR" << false << "Enter" << "EUR";
        QTest::newRow("beneficiary by name, Enter") << "Beneficiar" << "ag" << false << "Enter" << "Agent SRL";
        QTest::newRow("beneficiary, click in the list") << "Beneficiar" << "Ag" << false << "click" << "Agent SRL";
    }
    void typedCodeSearchedAsPrefix()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, slowly);
        QFETCH(QString, commit);
        QFETCH(QString, stored);
        OrderFixture::valuteCuAceeasiInitiala(db);
        const qint64 antet = request(QStringLiteral("5"));
        const qint64 key = line(antet);
        db.execute(QStringLiteral("UPDATE CV_Cerere_Transfer_Detalii SET ID_DevizaBeneficiar = 'USD', ID_DevizaIntermediar = 'USD'"));
        open<frmCerereTransfer>();
        select(antet);
        const Value before = GridDriver::cellValue(lines(), 0, field);

        QComboBox *list = GridDriver::typeInPickCell(lines(), 0, field, typed.left(1));
        QVERIFY(list);
        // Wide enough for a code and its arrow, so "EUR" is never shown cut.
        QVERIFY(list->width() >= list->sizeHint().width());
        for (const QChar c : typed.mid(1)) {
            if (slowly)
                QTest::qWait(QApplication::keyboardInputInterval() + 100);
            QTest::keyClicks(list, QString(c));
        }
        // Typing alone writes nothing.
        QCOMPARE(GridDriver::cellValue(lines(), 0, field), before);
        QVERIFY(GridDriver::pickList(lines()) == list);
        if (commit == QLatin1String("Enter")) {
            GridDriver::commitPick(list);
        } else if (commit == QLatin1String("Tab")) {
            GridDriver::commitPick(list, Qt::Key_Tab);
        } else if (commit == QLatin1String("Escape")) {
            GridDriver::commitPick(list, Qt::Key_Escape);
        } else if (commit == QLatin1String("click")) {
            list->showPopup();
            QTRY_VERIFY(list->view()->isVisible());
            const QModelIndex item = list->view()->currentIndex();
            QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, list->view()->visualRect(item).center());
        } else {
            GridDriver::clickCell(lines(), 0, QStringLiteral("Expeditor"));
        }
        QTRY_VERIFY(!GridDriver::pickList(lines()) || GridDriver::pickList(lines()) != list);
        QVERIFY(lines()->updateRow());
        const QString column = field == QLatin1String("Beneficiar") ? QStringLiteral("Beneficiar") : field;
        QCOMPARE(this->stored(column, key).toString(), stored);
        if (field == QLatin1String("Beneficiar"))
            QCOMPARE(this->stored(QStringLiteral("ID_Beneficiar"), key).toInt(), 20);
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
    }

    // Text in a number cell is refused with the message; a road request's line gets 0 in place of
    // an empty intermediary's value when it is edited.
    void numericCellsAndRoadDefault()
    {
        const qint64 antet = request(QStringLiteral("6"), false);
        const qint64 key = line(antet);
        open<frmCerereTransfer>();
        select(antet);
        QVERIFY(GridDriver::replaceInCell(lines(), 0, QStringLiteral("NrColete"), QStringLiteral("abc")));
        QTest::keyClick(GridDriver::editor(lines()), Qt::Key_Tab);
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Trebuie sa introduceti o valoare numerica!"));
        GridDriver::editor(lines())->selectAll();
        QTest::keyClicks(GridDriver::editor(lines()), QStringLiteral("7"));
        QTest::keyClick(GridDriver::editor(lines()), Qt::Key_Tab);
        QVERIFY(lines()->updateRow());
        QCOMPARE(stored(QStringLiteral("NrColete"), key).toInt(), 7);
        QCOMPARE(stored(QStringLiteral("ValoareIntermediar"), key).toDouble(), 0.0);
    }

    // Generation: a complete line becomes the chosen user's order dated by the header and leaves
    // the grid; a cancelled picker generates nothing; missing values are named.
    void generationFromTheGrid()
    {
        const qint64 antet = request(QStringLiteral("8"));
        const qint64 a = line(antet, QStringLiteral("First"));
        line(antet, QStringLiteral("Second"));
        db.execute(QStringLiteral("UPDATE CV_Cerere_Transfer_Detalii SET NrColete = 0, MANIPULARETERT = NULL WHERE ID_CerereTransfer <> ?"),
                   {Value(a)});
        open<frmCerereTransfer>();
        select(antet);
        child<QDateEdit>("dtpData")->setDate(QDate(2026, 5, 18));
        GridDriver::clickCell(lines(), 0, QStringLiteral("Expeditor"));

        host->user.clear();
        click("cmdGenComanda");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Nu s-a generat comanda!"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 0);
        QCOMPARE(lines()->rowCount(), 2);

        host->user = QStringLiteral("MARIA");
        click("cmdGenComanda");
        QCOMPARE(db.scalar(QStringLiteral("SELECT UserName || '/' || Agent || '/' || DataIntrare || '/' || ID_CerereTransfer "
                                          "FROM CV_Comanda_Import")).toString(),
                 QStringLiteral("MARIA/MARIA/2026-05-18/%1").arg(a));
        QCOMPARE(lines()->rowCount(), 1);
        QCOMPARE(GridDriver::cellValue(lines(), 0, QStringLiteral("Expeditor")).toString(), QStringLiteral("Second"));

        GridDriver::clickCell(lines(), 0, QStringLiteral("Expeditor"));
        msgs->clear();
        click("cmdGenComanda");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Trebuie sa completati campurile: Nr. Col., MANIPULARETERT"));
        QVERIFY(!msgs->shown.last().extended);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 1);
    }

    // Delete from the window: refused with lines after the question, done without them; the
    // window then shows the most recent request left.
    void deleteFromTheWindow()
    {
        const qint64 older = request(QStringLiteral("1"));
        const qint64 withLines = request(QStringLiteral("2"));
        line(withLines);
        db.execute(QStringLiteral("UPDATE CV_Cerere_Transfer SET Data = '2026-04-01' WHERE ID_CerereTransferAntet = ?"), {Value(older)});
        open<frmCerereTransfer>();
        select(withLines);
        msgs->defaultAnswer = vbYes;
        click("cmdSterge");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Trebuie mai intai sa stergeti detaliile"));
        db.execute(QStringLiteral("DELETE FROM CV_Cerere_Transfer_Detalii"));
        click("cmdSterge");
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(Nr) FROM CV_Cerere_Transfer")).toString(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>("txtNr")->text(), QStringLiteral("1"));
    }

    // A delete refused because another workstation changed the request shows it as stored, in
    // the delete's words; one declined at the question keeps what is typed.
    void refusedDeleteShowsTheStoredRequest_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");   // the last box
        QTest::addColumn<QString>("jurnal");    // shown afterwards
        QTest::addColumn<int>("lines");
        QTest::newRow("changed") << "changed" << int(vbYes)
                                 << "Documentul a fost modificat de alt utilizator dupa ce l-ati deschis; nu a fost sters. "
                                    "Fereastra arata acum documentul asa cum este memorat."
                                 << "JV-ALT" << 0;
        QTest::newRow("line added") << "line" << int(vbYes) << "Trebuie mai intai sa stergeti detaliile" << "" << 1;
        QTest::newRow("declined") << "" << int(vbNo) << "Sigur doriti sa stergeti cererea de transfer?" << "Tastat" << 0;
    }
    void refusedDeleteShowsTheStoredRequest()
    {
        QFETCH(QString, elsewhere);
        QFETCH(int, answer);
        QFETCH(QString, jurnal);
        QFETCH(int, lines);
        const qint64 antet = request(QStringLiteral("5"));
        open<frmCerereTransfer>();
        select(antet);
        if (elsewhere.isEmpty())
            FormDriver::retype(child<QLineEdit>("txtNrJurnalVama"), QStringLiteral("Tastat"));
        else if (elsewhere == QLatin1String("changed"))
            db.execute(QStringLiteral("UPDATE CV_Cerere_Transfer SET NrJrVama = 'JV-ALT' WHERE ID_CerereTransferAntet = ?"),
                       {Value(antet)});
        else
            line(antet);
        msgs->clear();
        msgs->answers = {answer};
        click("cmdSterge");
        QTEST(msgs->lastPrompt(), "message");
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer")).toInt(), 1);
        QCOMPARE(child<QLineEdit>("txtNr")->text(), QStringLiteral("5"));
        QCOMPARE(child<QLineEdit>("txtNrJurnalVama")->text(), jurnal);
        QCOMPARE(this->lines()->rowCount(), lines);
    }

    // Printing: no request shown is refused; an air request prints through CerereTransfer.lst, a
    // road one through ListaMarfuri.lst, with its open lines.
    void printChoosesTheTemplateByKind()
    {
        open<frmCerereTransfer>();
        click("cmdTiparire");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Trebuie sa selectati o cerere de transfer"));

        const qint64 aer = request(QStringLiteral("11"));
        line(aer, QStringLiteral("Air Sender"));
        const qint64 rutier = request(QStringLiteral("12"), false);
        line(rutier, QStringLiteral("Road Sender"));
        form.reset();
        open<frmCerereTransfer>();
        for (const auto &[key, title, sender] : {std::tuple{aer, "CERERE DE TRANSFER", "Air Sender"},
                                                  std::tuple{rutier, "LISTA MARFURILOR", "Road Sender"}}) {
            select(key);
            click("cmdTiparire");
            auto *dialog = form->findChild<frmLstCerereTransfer *>();
            QVERIFY(dialog);
            const QString pdf = TestSupport::tempDir() + QStringLiteral("/cerere.pdf");
            dialog->ExportPdf(pdf);
            const QString text = TestSupport::pdfText(pdf);
            for (const QString &s : {QString::fromLatin1(title), QString::fromLatin1(sender), QStringLiteral("Agent SRL"),
                                     QStringLiteral("2.500,00")})
                QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" in ") + text));
            QVERIFY(!text.contains(key == aer ? QStringLiteral("Road Sender") : QStringLiteral("Air Sender")));
            delete dialog;
        }
    }

    // The list: requests with a consumed line only, 'DA' when all are; the open lines in red with
    // yellow bold text; a filter on the mark; the lines follow the request the list stands on.
    void listMarksAndColours()
    {
        const qint64 part = request(QStringLiteral("21"));
        const qint64 consumed = line(part);
        line(part);
        const qint64 closed = request(QStringLiteral("22"));
        OrderFixture::Comanda o;
        o.cerere = Value(consumed);
        OrderFixture::comanda(db, o);
        o.cerere = Value(line(closed));
        o.nr = QStringLiteral("2");
        OrderFixture::comanda(db, o);
        line(request(QStringLiteral("23")));   // no order: not listed
        db.execute(QStringLiteral("UPDATE CV_Cerere_Transfer SET Data = '2026-05-09' WHERE ID_CerereTransferAntet = ?"), {Value(closed)});

        open<frmListaCereriTransfer>();
        DbGrid *antete = child<DbGrid>("grdAntete");
        QCOMPARE(GridDriver::columnTexts(antete, QStringLiteral("Nr")), QStringList({"22", "21"}));
        QCOMPARE(GridDriver::columnTexts(antete, QStringLiteral("Inchisa")), QStringList({"DA", "NU"}));
        QCOMPARE(GridDriver::columnTexts(antete, QStringLiteral("TIP")), QStringList({"AER", "AER"}));

        GridDriver::clickCell(antete, 1, antete->column(QStringLiteral("Nr")).index());
        DbGrid *detalii = child<DbGrid>("grdDetalii");
        QCOMPARE(GridDriver::columnTexts(detalii, QStringLiteral("INCHISA")), QStringList({"DA", "NU"}));
        QVERIFY(detalii->fetchRowStyleOn());
        DbGridStyle normal, red;
        emit detalii->fetchRowStyleRequested(0, normal);
        emit detalii->fetchRowStyleRequested(1, red);
        QVERIFY(!normal.backColor.isValid());
        QCOMPARE(red.backColor, QColor(0xFF, 0, 0));
        QCOMPARE(red.foreColor, QColor(0xFF, 0xFF, 0));
        QVERIFY(red.hasFont && red.font.bold());

        // A search keeps the lines in step with the request the list then stands on.
        auto *wb = form->findChild<WhereBuilder *>();
        QVERIFY(wb);
        wb->addCriterion();
        wb->fieldBox(0)->setCurrentIndex(wb->fieldBox(0)->findText(QStringLiteral("INCHISA")));
        auto *value = qobject_cast<QLineEdit *>(wb->valueEditor(0));
        QVERIFY(value);
        value->setText(QStringLiteral("da"));
        click("cmdSearch");
        QCOMPARE(GridDriver::columnTexts(antete, QStringLiteral("Nr")), QStringList({"22"}));
        QCOMPARE(detalii->rowCount(), 1);
        QCOMPARE(GridDriver::columnTexts(detalii, QStringLiteral("INCHISA")), QStringList({"DA"}));
    }

    // The expiring lines of the set clock: tomorrow, today and past, without an order; not those
    // with an order, without a date, or later.
    void expiringLinesOfTheClock()
    {
        const qint64 antet = request(QStringLiteral("31"));
        const QStringList dates = {"2026-05-21", "2026-05-20", "2026-04-01", "2026-05-22", ""};
        QList<qint64> keys;
        for (const QString &d : dates) {
            keys << line(antet, QStringLiteral("E") + d);
            db.execute(QStringLiteral("UPDATE CV_Cerere_Transfer_Detalii SET DataExpirare = ? WHERE ID_CerereTransfer = ?"),
                       {d.isEmpty() ? Value::null() : Value(d), Value(keys.last())});
        }
        const qint64 withOrder = line(antet, QStringLiteral("Ordered"));
        OrderFixture::Comanda o;
        o.cerere = Value(withOrder);
        OrderFixture::comanda(db, o);
        open<frmCereriExpirate>();
        DbGrid *g = child<DbGrid>("grdCereri");
        QStringList senders = GridDriver::columnTexts(g, QStringLiteral("Expeditor"));
        senders.sort();
        QCOMPARE(senders, QStringList({"E2026-04-01", "E2026-05-20", "E2026-05-21"}));
        QVERIFY(g->column(QStringLiteral("Intermediar")).visible());
        QVERIFY(!g->column(QStringLiteral("ID_CerereTransfer")).visible());
    }
};

QTEST_MAIN(tst_frmCerereTransfer)
#include "tst_frmCerereTransfer.moc"
