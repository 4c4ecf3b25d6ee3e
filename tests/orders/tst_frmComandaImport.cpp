#include "Clock.h"
#include "OrderFixture.h"
#include "CompanyFixture.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "RecordingPresenter.h"
#include "WindowCase.h"

#include "DbGrid.h"
#include "NullableDateEdit.h"
#include "OrdersWindows.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "WhereBuilder.h"
#include "WindowHost.h"
#include "WindowRegistry.h"
#include "frmComandaImport.h"
#include "frmLstComandaImport.h"
#include "Module1Widgets.h"
#include "basUtilities.h"
#include "cBLLComandaImport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

// Records what the window opens and builds the windows of this area for real.
class TestHost final : public WindowHost {
public:
    TestHost() { OrdersWindows::registerWindows(registry); WindowHost::install(this); }
    ~TestHost() override { WindowHost::uninstall(this); }
    QWidget *openWindow(const QString &name, const QVariantMap &args, OpenMode) override
    {
        opened << name;
        lastArgs = args;
        if (registry.isPlaceholder(name))
            return nullptr;
        windows.push_back(registry.create(name, args));
        windows.back()->show();
        return windows.back().get();
    }
    WindowRegistry registry;
    QStringList opened;
    QVariantMap lastArgs;
    std::vector<std::unique_ptr<QWidget>> windows;
};

using TestSupport::pdfText;

}

class tst_frmComandaImport : public QObject, private WindowCase<frmComandaImport> {
    Q_OBJECT

private:
    std::unique_ptr<TestHost> host;

    DbGrid *list() const { return child<DbGrid>("grdListaComenzi"); }
    void open()
    {
        form = std::make_unique<frmComandaImport>();
        showForm();
    }
    // Leaves a box by moving the focus to another of the window's boxes.
    void leave() { child<QLineEdit>("bExpeditor")->setFocus(); QApplication::processEvents(); }
    void pick(const char *combo, const Value &code)
    {
        QVERIFY(Module1::setComboBoundValue(child<QComboBox>(combo), code));
    }
    // Clicks the list row of the order.
    void selectOrder(qint32 id)
    {
        const int r = GridDriver::rowOf(list(), QStringLiteral("ID_Comanda"), Value(id));
        QVERIFY(r >= 0);
        GridDriver::clickCell(list(), r, 0);
    }
    // An order of the fixture entered on that date under that number.
    qint32 orderOn(const QDate &date, const QString &nr, OrderFixture::Comanda o = {})
    {
        o.dataIntrare = date;
        o.nr = nr;
        return OrderFixture::comanda(db, o);
    }
    // Two orders of the fixture, numbered "1" and "B-2"; the second is chosen in the list and shown.
    qint32 secondOfTwoShown(qint32 *first = nullptr)
    {
        const qint32 a = OrderFixture::comanda(db, {});
        OrderFixture::Comanda o;
        o.nr = QStringLiteral("B-2");
        const qint32 b = OrderFixture::comanda(db, o);
        if (first)
            *first = a;
        open();
        selectOrder(b);
        return b;
    }
    QList<qint32> listedIds() const
    {
        QList<qint32> ids;
        const int key = list()->column(QStringLiteral("ID_Comanda")).index();
        for (int r = 0; r < list()->rowCount(); ++r)
            ids << list()->recordsetModel()->value(r, key).toInt();
        return ids;
    }
    Value stored(const QString &column, qint32 id) const { return storedIn("CV_Comanda_Import", "ID_Comanda", column, Value(id)); }
    // The fields a new order needs, typed as a user would.
    void fillNewOrder()
    {
        click("cmdAdauga");
        type("bNrColete", "4");
        type("bGreutate", "120,5");
        type("bExpeditor", "Exp SA");
        type("bValoare", "1234,5");
        leave();
        pick("bID_Beneficiar", Value(10));
        pick("bID_TipMarfa", Value(1));
        pick("bID_Agent", Value(20));
        type("bNrDVI", "DVI-9");
    }

private slots:
    void initTestCase() { prepareWithProgramFolder(); }
    void init()
    {
        db = OrderFixture::company(fixture, QStringLiteral("Client Unu"), QStringLiteral("Agent Doi"));
        gDeviza = QStringLiteral("EUR");
        OrderFixture::partner(db, 30, QStringLiteral("Client Trei"));
        OrderFixture::valute(db);
        msgs = std::make_unique<RecordingPresenter>();
        host = std::make_unique<TestHost>();
    }
    void cleanup()
    {
        form.reset();
        host.reset();
        msgs.reset();
    }

    void newOrderCarriesNothingOfTheOrderShown_data()
    {
        QTest::addColumn<QString>("deviza");
        QTest::addColumn<int>("adaugari");
        QTest::addColumn<bool>("clicked");      // the order picked in the list first
        QTest::newRow("opened on an order from a request line") << QString() << 1 << false;
        QTest::newRow("the same, paid through an intermediary in USD") << QStringLiteral("USD") << 1 << false;
        QTest::newRow("\"Adaugare\" pressed twice") << QStringLiteral("USD") << 2 << false;
        QTest::newRow("that order picked in the list first") << QStringLiteral("USD") << 1 << true;
    }
    // "Adaugare" starts an order of its own: the request line of the order shown before (a member
    // no box shows) is not taken over, so the save neither meets the line's one order nor writes it.
    // The window opens on the lowest-key order, here one made from a request line.
    void newOrderCarriesNothingOfTheOrderShown()
    {
        QFETCH(QString, deviza);
        QFETCH(int, adaugari);
        QFETCH(bool, clicked);
        const qint32 linie = OrderFixture::cerere(db, QStringLiteral("CT-1"), 1);
        OrderFixture::Comanda din;
        din.cerere = Value(linie);
        if (!deviza.isEmpty())
            din.devizaIntermediar = Value(deviza);
        const qint32 dinCerere = orderOn(QDate(2026, 3, 2), QStringLiteral("CT-1"), din);
        open();
        if (clicked)
            selectOrder(dinCerere);
        child<QTabWidget>("SSTab")->setCurrentIndex(1);
        for (int i = 1; i < adaugari; ++i)
            click("cmdAdauga");
        fillNewOrder();
        msgs->clear();
        click("cmdModifica");
        // The order's own notice about its empty DVI date, and no refusal.
        for (const MessageRequest &m : msgs->shown)
            QVERIFY2(m.prompt == QLatin1String("Trebuie specificata Data DVI"), qPrintable(m.prompt));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 2);
        const qint32 id = db.scalar(QStringLiteral("SELECT max(ID_Comanda) FROM CV_Comanda_Import")).toInt();
        QVERIFY(id != dinCerere);
        QCOMPARE(stored(QStringLiteral("ID_CerereTransfer"), id).toInt(), 0);
        QVERIFY(stored(QStringLiteral("ID_DevizaIntermediar"), id).isNull());
        QCOMPARE(stored(QStringLiteral("Expeditor"), id).toString(), QStringLiteral("Exp SA"));
        QCOMPARE(stored(QStringLiteral("ID_CerereTransfer"), dinCerere).toInt(), linie);
    }

    // A request line has one order: a second one is refused in words, inside the insert, and
    // nothing is written.
    void secondOrderOfARequestLineIsRefused()
    {
        const qint32 linie = OrderFixture::cerere(db, QStringLiteral("CT-1"), 1);
        OrderFixture::Comanda din;
        din.cerere = Value(linie);
        orderOn(QDate(2026, 3, 2), QStringLiteral("2"), din);
        cBLLComandaImport comanda;
        comanda.setID_CerereTransfer(linie);
        comanda.setID_Beneficiar(10);
        comanda.setID_TipMarfa(1);
        comanda.setNrColete(2);
        comanda.setGreutate(10);
        comanda.setValoare(100);
        comanda.setNr(Value(QStringLiteral("9")));
        comanda.setAgent(QStringLiteral("ION"));
        QVERIFY(!comanda.Add(false));
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Linia cererii de transfer are deja o comanda. Comanda nu a fost salvata."));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 1);
        QCOMPARE(comanda.Pk(), 0);
    }

    // Opening lists every order newest first and prepares a new order with its defaults; the list
    // tab shows its own buttons.
    void openingDefaults()
    {
        const qint32 a = orderOn(QDate(2026, 1, 5), QStringLiteral("1"));
        const qint32 b = orderOn(QDate(2026, 2, 7), QStringLiteral("2"));
        open();

        QCOMPARE(listedIds(), (QList<qint32>{b, a}));
        QCOMPARE(child<QLineEdit>("bNr")->text(), QString::number(b + 1));
        QCOMPARE(child<QDateEdit>("bDataIntrare")->date(), QDate::currentDate());
        QCOMPARE(child<QComboBox>("cboTipIntrare")->currentText(), QStringLiteral("Directa"));
        QCOMPARE(child<QLineEdit>("bIntrareDirecta")->text(), QStringLiteral("True"));
        QCOMPARE(child<QLineEdit>("bAgent")->text(), QStringLiteral("ION"));
        QCOMPARE(child<QLineEdit>("bValoareIntermediar")->text(), QStringLiteral("0"));
        QCOMPARE(child<QTabWidget>("SSTab")->currentIndex(), 0);
        QVERIFY(child<QPushButton>("cmdCauta")->isVisible());
        QVERIFY(!child<QPushButton>("cmdModifica")->isVisible());
        child<QTabWidget>("SSTab")->setCurrentIndex(1);
        QVERIFY(child<QPushButton>("cmdModifica")->isVisible());
        QVERIFY(!child<QPushButton>("cmdSterge")->isVisible());
        QVERIFY(child<QPushButton>("cmdIesire")->isVisible());
        QCOMPARE(list()->column(QStringLiteral("Inchisa")).caption(), QStringLiteral("Inchisa"));
        QVERIFY(!list()->column(QStringLiteral("ID_Comanda")).visible());
    }

    // An older order without an intermediary amount shows it as 0; another window opened meanwhile
    // (another clerk's) writes nothing, so the order shown here still saves.
    void openingWritesNothing()
    {
        OrderFixture::Comanda old;
        old.valoareIntermediar = Value::null();
        const qint32 id = orderOn(QDate(2026, 1, 5), QStringLiteral("1"), old);
        open();
        selectOrder(id);
        child<QTabWidget>("SSTab")->setCurrentIndex(1);
        QCOMPARE(child<QLineEdit>("bValoareIntermediar")->text(), QStringLiteral("0,00"));
        type("bExpeditor", "Altul");

        auto other = std::make_unique<frmComandaImport>();
        other->show();
        QVERIFY(QTest::qWaitForWindowExposed(other.get()));
        QVERIFY(stored(QStringLiteral("ValoareIntermediar"), id).isNull());
        other.reset();

        form->activateWindow();
        click("cmdModifica");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        QCOMPARE(stored(QStringLiteral("Expeditor"), id).toString(), QStringLiteral("Altul"));
        QCOMPARE(stored(QStringLiteral("ValoareIntermediar"), id).toDouble(), 0.0);
    }

    // Missing fields refuse the save in one box; a complete new order is added, the list stands on
    // it, and the next save updates it instead of adding another.
    void addThenUpdate()
    {
        open();
        child<QTabWidget>("SSTab")->setCurrentIndex(1);
        click("cmdAdauga");
        pick("bID_Beneficiar", Value(10));
        pick("bID_TipMarfa", Value(1));
        type("bNrColete", "2");
        click("cmdModifica");
        QCOMPARE(msgs->shown.size(), 1);
        QCOMPARE(msgs->shown[0].prompt, QStringLiteral("Trebuie sa precizati greutatea\r\nTrebuie sa precizati valoarea"));
        QCOMPARE(msgs->shown[0].title, QStringLiteral("Atentie..."));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 0);

        msgs->clear();
        fillNewOrder();
        type("bNr", "A-7");
        QCOMPARE(child<QLineEdit>("bValoare")->text(), QStringLiteral("1.234,50"));
        click("cmdModifica");
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 1);
        const qint32 id = db.scalar(QStringLiteral("SELECT ID_Comanda FROM CV_Comanda_Import")).toInt();
        QCOMPARE(stored(QStringLiteral("Nr"), id).toString(), QStringLiteral("A-7"));
        QCOMPARE(stored(QStringLiteral("Valoare"), id).toDouble(), 1234.5);
        QCOMPARE(stored(QStringLiteral("Greutate"), id).toDouble(), 120.5);
        QCOMPARE(stored(QStringLiteral("NrColete"), id).toInt(), 4);
        QCOMPARE(stored(QStringLiteral("Agent"), id).toString(), QStringLiteral("ION"));
        QCOMPARE(stored(QStringLiteral("IntrareDirecta"), id).toBool(), true);
        QCOMPARE(stored(QStringLiteral("ID_Deviza"), id).isNull(), true);
        QCOMPARE(stored(QStringLiteral("DataIntrare"), id).toDate(), QDate::currentDate());
        QCOMPARE(listedIds(), QList<qint32>{id});
        QCOMPARE(list()->row(), 0);

        type("bExpeditor", "Alt Expeditor");
        child<QComboBox>("cboTipIntrare")->setCurrentIndex(1);
        emit child<QComboBox>("cboTipIntrare")->activated(1);
        click("cmdModifica");
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 1);
        QCOMPARE(stored(QStringLiteral("Expeditor"), id).toString(), QStringLiteral("Alt Expeditor"));
        QCOMPARE(stored(QStringLiteral("IntrareDirecta"), id).toBool(), false);
    }

    // Another declarant's order is shown locked with its name and the record refuses its save; the
    // user's own closed order reads "COMANDA ESTE INCHISA ".
    void lockLabels()
    {
        OrderFixture::Comanda foreign;
        foreign.agent = QStringLiteral("maria");
        const qint32 other = OrderFixture::comanda(db, foreign);
        OrderFixture::Comanda own;
        own.nr = QStringLiteral("2");
        const qint32 closed = OrderFixture::comanda(db, own);
        OrderFixture::nota(db, closed);
        const qint32 open_ = OrderFixture::comanda(db, own);
        open();

        selectOrder(other);
        QVERIFY(!child<QGroupBox>("frmComanda")->isEnabled());
        QVERIFY(!child<QGroupBox>("frmInchideComanda")->isEnabled());
        QVERIFY(!child<QGroupBox>("frmGenNC")->isEnabled());
        QVERIFY(!child<QLabel>("lblClose")->isHidden());
        QCOMPARE(child<QLabel>("lblClose")->text(), QStringLiteral("Nu puteti modifica comanda, este facuta de: maria"));
        child<QTabWidget>("SSTab")->setCurrentIndex(1);
        click("cmdModifica");
        QVERIFY(msgs->lastPrompt().startsWith(QStringLiteral("Nu puteti modifica comanda")));
        QCOMPARE(stored(QStringLiteral("UserName"), other).toString(), QStringLiteral("maria"));

        child<QTabWidget>("SSTab")->setCurrentIndex(0);
        selectOrder(closed);
        QCOMPARE(child<QLabel>("lblClose")->text(), QStringLiteral("COMANDA ESTE INCHISA "));
        QVERIFY(!child<QGroupBox>("frmComanda")->isEnabled());
        QCOMPARE(list()->column(QStringLiteral("Inchisa")).value().toString(), QStringLiteral("DA"));

        selectOrder(open_);
        QVERIFY(child<QGroupBox>("frmComanda")->isEnabled());
        QVERIFY(child<QLabel>("lblClose")->isHidden());
        QCOMPARE(child<QLineEdit>("bNrDVI")->text(), QStringLiteral("DVI-1"));
        QCOMPARE(child<QComboBox>("bID_Beneficiar")->currentText(), QStringLiteral("Client Unu"));
        QVERIFY(child<QCheckBox>("chkDeviza")->isChecked());
        QCOMPARE(child<QComboBox>("bID_Deviza")->currentText(), QStringLiteral("EUR"));
    }

    // Selecting an order picks its client's default tariff; a client without one clears it. A
    // missing DVI date becomes today's.
    void defaultTariff()
    {
        const qint32 t = OrderFixture::tarif(db, {});
        db.execute(QStringLiteral("UPDATE CV_TARIF SET Observatii = 'Standard' WHERE ID_Tarif = ?"), {Value(t)});
        db.execute(QStringLiteral("UPDATE KO_TER SET ID_Tarif = ? WHERE COD = 10"), {Value(t)});
        const qint32 withTariff = OrderFixture::comanda(db, {});
        OrderFixture::Comanda other;
        other.beneficiar = 30;
        other.dataDVI = Value::null();
        const qint32 without = OrderFixture::comanda(db, other);
        open();

        selectOrder(withTariff);
        QCOMPARE(child<QComboBox>("cboIDTarif")->currentText(), QStringLiteral("Standard"));
        selectOrder(without);
        QCOMPARE(child<QComboBox>("cboIDTarif")->currentIndex(), -1);
        QCOMPARE(child<NullableDateEdit>("bDataDVI")->date(), QDate::currentDate());
    }

    // Leaving the number boxes checks them; refused text keeps the focus.
    void valueChecks()
    {
        open();
        child<QTabWidget>("SSTab")->setCurrentIndex(1);
        type("bGreutate", "12kg");
        leave();
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Trebuie sa introduceti o valoare numerica"));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("bGreutate"));
        type("bGreutate", "12");
        leave();
        msgs->clear();

        // An amount beyond the money range is refused where it is typed.
        type("bValoare", "999999999999999999999");
        leave();
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Valoarea este prea mare"));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("bValoare"));
        msgs->clear();
        type("bValoare", "1234");
        leave();
        QCOMPARE(child<QLineEdit>("bValoare")->text(), QStringLiteral("1.234,00"));
        QVERIFY(msgs->shown.isEmpty());
        type("bValoareIntermediar", "1000000000000000");
        leave();
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Valoarea este prea mare"));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("bValoareIntermediar"));
        msgs->clear();

        type("bValoareIntermediar", "");
        leave();
        QCOMPARE(child<QLineEdit>("bValoareIntermediar")->text(), QStringLiteral("0"));
        type("bValoareIntermediar", "abc");
        leave();
        QCOMPARE(msgs->shown.size(), 2);
        QCOMPARE(msgs->shown[0].prompt, QStringLiteral("Valoarea trebuie sa fie numerica"));
        QCOMPARE(msgs->shown[1].prompt, QStringLiteral("Va rog introduceti o valoare numerica!"));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("bValoareIntermediar"));
    }

    // Weights and package counts typed and saved without leaving the box are read in the program's
    // locale only: "1.234" is a thousand and more, "1.5" is no number and is refused where it is
    // typed, as are absurd values the record would refuse too.
    void typedNumbersAreReadInTheLocale_data()
    {
        QTest::addColumn<QString>("kg");
        QTest::addColumn<QString>("colete");
        QTest::addColumn<double>("storedKg");
        QTest::addColumn<int>("storedColete");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("grouped thousands") << "1.234" << "1.200" << 1234.0 << 1200 << "";
        QTest::newRow("grouped with decimals") << "1.234,5" << "12" << 1234.5 << 12 << "";
        QTest::newRow("plain") << "1234" << "3" << 1234.0 << 3 << "";
        QTest::newRow("decimal comma") << "120,5" << "4" << 120.5 << 4 << "";
        QTest::newRow("point is no decimal") << "1.5" << "4" << 0.0 << 0 << "Trebuie sa introduceti o valoare numerica";
        QTest::newRow("negative weight") << "-5" << "4" << 0.0 << 0 << "Greutatea nu poate fi negativa";
        QTest::newRow("weight beyond a single") << "1e308" << "4" << 0.0 << 0 << "Greutatea este prea mare";
        QTest::newRow("negative packages") << "5" << "-2" << 0.0 << 0 << "Nr Colete nu poate fi negativ";
        QTest::newRow("packages beyond the column") << "5" << "40000" << 0.0 << 0 << "Nr Colete nu poate depasi 32767";
    }
    void typedNumbersAreReadInTheLocale()
    {
        QFETCH(QString, kg);
        QFETCH(QString, colete);
        QFETCH(double, storedKg);
        QFETCH(int, storedColete);
        QFETCH(QString, refusal);
        open();
        child<QTabWidget>("SSTab")->setCurrentIndex(1);
        fillNewOrder();
        msgs->clear();
        // The box that may be refused is typed last and left only by the press of "Salvare".
        const bool coleteLast = refusal.startsWith(QStringLiteral("Nr Colete"));
        type(coleteLast ? "bGreutate" : "bNrColete", coleteLast ? kg : colete);
        type(coleteLast ? "bNrColete" : "bGreutate", coleteLast ? colete : kg);
        click("cmdModifica");
        if (!refusal.isEmpty()) {
            QVERIFY(!msgs->shown.isEmpty());
            QCOMPARE(msgs->shown.first().prompt, refusal);
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 0);
            return;
        }
        const qint32 id = db.scalar(QStringLiteral("SELECT ID_Comanda FROM CV_Comanda_Import")).toInt();
        QCOMPARE(stored(QStringLiteral("Greutate"), id).toDouble(), storedKg);
        QCOMPARE(stored(QStringLiteral("NrColete"), id).toInt(), storedColete);
    }

    // An order whose stored amount cannot be read still lists, the amount empty, and loads with its
    // box empty; its save is refused naming the column and the stored row stays whole.
    void unreadableAmountShowsEmptyAndRefusesTheSave()
    {
        OrderFixture::Comanda bad;
        bad.valoareIntermediar = Value(1e300);
        const qint32 id = OrderFixture::comanda(db, bad);
        OrderFixture::Comanda good;
        good.nr = QStringLiteral("2");
        OrderFixture::comanda(db, good);
        open();
        QVERIFY(msgs->shown.isEmpty());
        QCOMPARE(list()->rowCount(), 2);
        QStringList amounts;
        for (int r = 0; r < list()->rowCount(); ++r)
            amounts << list()->column(QStringLiteral("ValoareIntermediar"))
                           .format(GridDriver::cellValue(list(), r, QStringLiteral("ValoareIntermediar")));
        amounts.sort();
        QCOMPARE(amounts, (QStringList{QString(), QStringLiteral("250,50")}));
        selectOrder(id);
        child<QTabWidget>("SSTab")->setCurrentIndex(1);
        QCOMPARE(child<QLineEdit>("bValoareIntermediar")->text(), QString());
        type("bExpeditor", "Altul");
        click("cmdModifica");
        QVERIFY(msgs->lastPrompt().contains(QStringLiteral("ValoareIntermediar")));
        QCOMPARE(stored(QStringLiteral("Expeditor"), id).toString(), QStringLiteral("Expeditor SRL"));
        QCOMPARE(stored(QStringLiteral("ValoareIntermediar"), id).toDouble(), 1e300);
    }

    // The filter narrows the list through bound values: a lookup of the client and a computed mark.
    void listSearchWithFilter()
    {
        const qint32 a = OrderFixture::comanda(db, {});
        OrderFixture::Comanda other;
        other.beneficiar = 30;
        const qint32 b = OrderFixture::comanda(db, other);
        OrderFixture::nota(db, b);
        open();
        QCOMPARE(listedIds().size(), 2);

        WhereBuilder *wb = child<WhereBuilder>("WhereBuilder");
        const int i = wb->addCriterion();
        wb->fieldBox(i)->setCurrentIndex(wb->fieldBox(i)->findData(QStringLiteral("ID_Beneficiar")));
        auto *who = qobject_cast<QComboBox *>(wb->valueEditor(i));
        QVERIFY(who);
        who->setCurrentIndex(who->findText(QStringLiteral("Client Trei")));
        click("cmdCauta");
        QCOMPARE(listedIds(), QList<qint32>{b});

        wb->fieldBox(i)->setCurrentIndex(wb->fieldBox(i)->findData(QStringLiteral("Inchisa")));
        wb->operatorBox(i)->setCurrentIndex(wb->operatorBox(i)->findText(QStringLiteral("=")));
        QTest::keyClicks(wb->valueEditor(i), "nu");
        click("cmdCauta");
        QCOMPARE(listedIds(), QList<qint32>{a});
    }

    // "Document" prints the order loaded last with its request's number and the company: the real
    // engine's PDF read back.
    void orderPrintToPdf()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        db.execute(QStringLiteral("UPDATE KO_INFO SET DENUMIRE = 'Vamis SRL', CODFISCAL = 'RO999'"));
        OrderFixture::Comanda o;
        o.nr = QStringLiteral("C-41");
        o.cerere = Value(OrderFixture::cerere(db, QStringLiteral("CT-5"), 3) + 2);
        const qint32 id = OrderFixture::comanda(db, o);
        open();
        selectOrder(id);
        QCOMPARE(child<QLineEdit>("txtNrCerereTransfer")->text(), QStringLiteral("CT-5"));
        QCOMPARE(child<QLineEdit>("txtPozitie")->text(), QStringLiteral("3"));
        click("cmdPrint");
        auto *dialog = form->findChild<frmLstComandaImport *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        const QString pdf = TestSupport::tempDir() + QStringLiteral("/comanda.pdf");
        dialog->ExportPdf(pdf);
        const QString text = pdfText(pdf);
        for (const QString &s : {QStringLiteral("COMANDA IMPORT"), QStringLiteral("C-41"), QStringLiteral("Client Unu"),
                                 QStringLiteral("Textile"), QStringLiteral("CT-5 / pozitia 3"), QStringLiteral("5.000,00 EUR"),
                                 QStringLiteral("Vamis SRL"), QStringLiteral("RO999"), QStringLiteral("DVI-1"),
                                 QStringLiteral("Agent Doi")})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" in ") + text));
    }

    // Generation stops, in order, at a missing company currency (opening the parameters), a note
    // date before the entry, a missing tariff and missing order fields; none of them saves.
    void generationRefusals()
    {
        const qint32 id = OrderFixture::comanda(db, {});
        OrderFixture::tarif(db, {});
        open();
        selectOrder(id);
        child<QTabWidget>("SSTab")->setCurrentIndex(1);

        gDeviza.clear();
        click("cmdGenNT");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Trebuie sa alegeti deviza din configurare"));
        QCOMPARE(host->opened, QStringList{QStringLiteral("frmParamSoc")});
        gDeviza = QStringLiteral("EUR");

        child<QDateEdit>("dtDataNC")->setDate(QDate(2026, 3, 1));
        click("cmdGenNT");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Data Nota Calculatie trebuie sa fie mai mare sau egala decat data Comanda"));

        child<QDateEdit>("dtDataNC")->setDate(QDate(2026, 3, 9));
        child<QComboBox>("cboIDTarif")->setCurrentIndex(-1);
        click("cmdGenNT");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Va rog selectati un tarif!"));

        child<QComboBox>("cboIDTarif")->setCurrentIndex(0);
        type("bNrDVI", "");
        child<NullableDateEdit>("bDataDVI")->setNull();
        click("cmdGenNT");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Va rog completati: Nr DVI,Data DVI"));
        QCOMPARE(stored(QStringLiteral("NrDVI"), id).toString(), QStringLiteral("DVI-1"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie")).toInt(), 0);
    }

    // A complete order generates its note: the order is saved first, the note is priced from the
    // chosen tariff and date, the editor is cleared (its request's number too), the list marks the
    // order closed, and the note window opens on the new note through the window host.
    void generatesTheNote()
    {
        const qint32 t = OrderFixture::tarif(db, {{0.5, 50, 10, false}, {1, 50, 20, false}, {}, {}, {}, {}, {25, 0, 0, false}});
        db.execute(QStringLiteral("UPDATE KO_TER SET ID_Tarif = ? WHERE COD = 10"), {Value(t)});
        OrderFixture::Comanda o;
        o.cerere = Value(OrderFixture::cerere(db, QStringLiteral("CT-1"), 1));
        const qint32 id = OrderFixture::comanda(db, o);
        open();
        selectOrder(id);
        child<QTabWidget>("SSTab")->setCurrentIndex(1);
        QCOMPARE(child<QLineEdit>("txtNrCerereTransfer")->text() + " / " + child<QLineEdit>("txtPozitie")->text(),
                 QStringLiteral("CT-1 / 1"));
        type("bExpeditor", "Salvat Inainte");
        child<QDateEdit>("dtDataNC")->setDate(QDate(2026, 3, 4));
        click("cmdGenNT");

        QCOMPARE(stored(QStringLiteral("Expeditor"), id).toString(), QStringLiteral("Salvat Inainte"));
        const Recordset note = db.query(QStringLiteral("SELECT ID_NotaCalculatie, ID_Tarif, Data, Depozitare, Manipulare, Asistenta "
                                                       "FROM CV_Nota_Calculatie WHERE ID_Comanda = ?"),
                                        {Value(id)});
        QCOMPARE(note.recordCount(), 1);
        QCOMPARE(note.value(QStringLiteral("ID_Tarif")).toInt(), t);
        QCOMPARE(note.value(QStringLiteral("Data")).toDate(), QDate(2026, 3, 4));
        QCOMPARE(note.value(QStringLiteral("Depozitare")).toDouble(), 105.0);
        QCOMPARE(note.value(QStringLiteral("Manipulare")).toDouble(), 70.0);
        QCOMPARE(child<QLineEdit>("bNrDVI")->text(), QString());
        QCOMPARE(child<QLineEdit>("txtNrCerereTransfer")->text() + child<QLineEdit>("txtPozitie")->text(), QString());
        QVERIFY(child<NullableDateEdit>("bDataDVI")->isNull());
        QCOMPARE(child<NullableDateEdit>("bDataDVI")->dateEdit()->date(), Clock::today());   // not the order's greyed
        QCOMPARE(child<QDateEdit>("bDataIntrare")->date(), Clock::today());   // not the empty record's 03/03/2003
        QCOMPARE(GridDriver::cellValue(list(), 0, QStringLiteral("Inchisa")).toString(), QStringLiteral("DA"));
        QCOMPARE(host->opened.last(), QStringLiteral("frmNotaCalculatie"));
        QCOMPARE(host->lastArgs.value(QStringLiteral("NotaID")).toInt(), note.value(QStringLiteral("ID_NotaCalculatie")).toInt());
        QWidget *noteWindow = host->windows.back().get();
        QCOMPARE(noteWindow->objectName(), QStringLiteral("frmNotaCalculatie"));
        QCOMPARE(TestSupport::child<QTabWidget>(noteWindow, QStringLiteral("SSTab"))->currentIndex(), 1);
        QCOMPARE(TestSupport::child<QLineEdit>(noteWindow, QStringLiteral("bDepozitare"))->text(), QStringLiteral("105,00"));

        // The cleared editor, dated today, asks for its fields instead of making a second note.
        msgs->clear();
        child<QDateEdit>("dtDataNC")->setDate(Clock::today());
        click("cmdGenNT");
        QVERIFY(msgs->lastPrompt().startsWith(QStringLiteral("Va rog completati")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie")).toInt(), 1);
    }

    // As a child window of the main window it refills its pick lists each time it becomes the
    // active window: a partner or tariff added meanwhile is offered, the shown choice kept.
    void refillsListsOnActivation()
    {
        const qint32 id = OrderFixture::comanda(db, {});
        QMdiArea area;
        area.resize(1200, 800);
        area.show();
        auto *w = new frmComandaImport;
        QMdiSubWindow *sub = area.addSubWindow(w);
        sub->show();
        QVERIFY(sub->isMaximized());
        QMdiSubWindow *other = area.addSubWindow(new QWidget);
        other->show();
        area.setActiveSubWindow(sub);
        const int r = GridDriver::rowOf(w->findChild<DbGrid *>(QStringLiteral("grdListaComenzi")), QStringLiteral("ID_Comanda"), Value(id));
        GridDriver::clickCell(w->findChild<DbGrid *>(QStringLiteral("grdListaComenzi")), r, 0);
        area.setActiveSubWindow(other);
        OrderFixture::partner(db, 40, QStringLiteral("Client Nou"));
        db.execute(QStringLiteral("INSERT INTO CV_TARIF (Observatii, IsPublic) VALUES ('Tarif Nou', 1)"));
        area.setActiveSubWindow(sub);
        auto *client = TestSupport::child<QComboBox>(w, QStringLiteral("bID_Beneficiar"));
        QVERIFY(client->findText(QStringLiteral("Client Nou")) >= 0);
        QCOMPARE(client->currentText(), QStringLiteral("Client Unu"));
        QVERIFY(TestSupport::child<QComboBox>(w, QStringLiteral("cboIDTarif"))->findText(QStringLiteral("Tarif Nou")) >= 0);
    }

    // Delete acts on the order shown, after the record's question; the editor then shows the
    // table's first order.
    void deleteShownOrder()
    {
        qint32 a = 0;
        const qint32 b = secondOfTwoShown(&a);
        msgs->answers << vbYes;
        click("cmdSterge");
        QCOMPARE(listedIds(), QList<qint32>{a});
        QVERIFY(stored(QStringLiteral("ID_Comanda"), b).isNull());
        QCOMPARE(child<QLineEdit>("bNr")->text(), QStringLiteral("1"));
    }

    // Another workstation changed or deleted the order shown: the refused save, or a click on the
    // order's row in the list, shows it as stored (the first order once it is gone). The click asks
    // first, as the header holds what was typed; "Nu" keeps it.
    void staleOrderShownAsStored_data()
    {
        QTest::addColumn<bool>("deleted");      // else changed
        QTest::addColumn<bool>("save");         // else its list row is clicked
        QTest::addColumn<QString>("message");   // "" any: the record words it
        QTest::addColumn<QString>("nr");        // the order shown afterwards
        QTest::addColumn<QString>("expeditor");
        QTest::addColumn<int>("answer");        // to the click's question
        QTest::newRow("changed, saved") << false << true << "" << "B-2" << "Alt SA" << 0;
        QTest::newRow("deleted, saved") << true << true << "Comanda nu mai exista." << "1" << "Expeditor SRL" << 0;
        QTest::newRow("changed, clicked, Da") << false << false << "" << "B-2" << "Alt SA" << int(vbYes);
        QTest::newRow("changed, clicked, Nu") << false << false << "" << "B-2" << "Tastat" << int(vbNo);
    }
    void staleOrderShownAsStored()
    {
        QFETCH(bool, deleted);
        QFETCH(bool, save);
        QFETCH(QString, message);
        QFETCH(QString, nr);
        QFETCH(QString, expeditor);
        QFETCH(int, answer);
        const qint32 b = secondOfTwoShown();
        child<QTabWidget>("SSTab")->setCurrentIndex(1);
        type("bExpeditor", "Tastat");
        if (deleted)
            db.execute(QStringLiteral("DELETE FROM CV_Comanda_Import WHERE ID_Comanda = ?"), {Value(b)});
        else
            db.execute(QStringLiteral("UPDATE CV_Comanda_Import SET Expeditor = 'Alt SA' WHERE ID_Comanda = ?"), {Value(b)});
        msgs->clear();
        if (save) {
            click("cmdModifica");
            QCOMPARE(msgs->shown.size(), 1);
            if (!message.isEmpty())
                QCOMPARE(msgs->lastPrompt(), message);
        } else {
            msgs->answers = {answer};
            child<QTabWidget>("SSTab")->setCurrentIndex(0);
            selectOrder(b);
            QCOMPARE(msgs->shown.size(), 1);
            QCOMPARE(msgs->shown.last().buttons & 7, int(vbYesNo));
        }
        QCOMPARE(child<QLineEdit>("bNr")->text(), nr);
        QCOMPARE(child<QLineEdit>("bExpeditor")->text(), expeditor);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import WHERE Expeditor = 'Tastat'")).toInt(), 0);
        QCOMPARE(listedIds().contains(b), !deleted);
    }

    // A delete refused (changed, deleted or closed elsewhere) or declined stays on the order, as
    // stored, in the delete's own words; only an order gone leaves the editor on the first order.
    void refusedOrDeclinedDeleteStaysOnTheOrder_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");   // the last box
        QTest::addColumn<QString>("nr");        // the order shown afterwards
        QTest::addColumn<QString>("expeditor");
        QTest::newRow("changed") << "changed" << int(vbYes)
                                 << "Documentul a fost modificat de alt utilizator dupa ce l-ati deschis; nu a fost sters. "
                                    "Fereastra arata acum documentul asa cum este memorat."
                                 << "B-2" << "Alt SA";
        QTest::newRow("closed by a note") << "nota" << int(vbYes) << "Aceasta comanda a fost inchisa, nu o puteti sterge!" << "B-2"
                                          << "Expeditor SRL";
        QTest::newRow("deleted") << "deleted" << int(vbYes) << "Comanda nu mai exista." << "1" << "Expeditor SRL";
        QTest::newRow("declined") << "" << int(vbNo) << "Sigur doriti sa stergeti comanda B-2?" << "B-2" << "Tastat";
    }
    void refusedOrDeclinedDeleteStaysOnTheOrder()
    {
        QFETCH(QString, elsewhere);
        QFETCH(int, answer);
        QFETCH(QString, nr);
        QFETCH(QString, expeditor);
        qint32 a = 0;
        const qint32 b = secondOfTwoShown(&a);
        child<QTabWidget>("SSTab")->setCurrentIndex(1);
        if (elsewhere.isEmpty())
            type("bExpeditor", "Tastat");
        else if (elsewhere == QLatin1String("changed"))
            db.execute(QStringLiteral("UPDATE CV_Comanda_Import SET Expeditor = 'Alt SA' WHERE ID_Comanda = ?"), {Value(b)});
        else if (elsewhere == QLatin1String("nota"))
            OrderFixture::nota(db, b);
        else
            db.execute(QStringLiteral("DELETE FROM CV_Comanda_Import WHERE ID_Comanda = ?"), {Value(b)});
        msgs->clear();
        msgs->answers = {answer};
        click("cmdSterge");
        QTEST(msgs->lastPrompt(), "message");
        QCOMPARE(child<QLineEdit>("bNr")->text(), nr);
        QCOMPARE(child<QLineEdit>("bExpeditor")->text(), expeditor);
        QCOMPARE(listedIds().contains(b), elsewhere != QLatin1String("deleted"));
        QVERIFY(listedIds().contains(a));
    }

    // Right after opening the editor holds a new order: delete and print have no order to act
    // on, whatever row the list stands on (the print says so). Once an order is chosen, the question
    // names it and the list then stands on the order the editor shows.
    void deleteAndPrintNeedAnOrderShown()
    {
        const qint32 a = orderOn(QDate(2026, 3, 1), QStringLiteral("A-1"));
        const qint32 b = orderOn(QDate(2026, 3, 5), QStringLiteral("B-2"));
        open();
        QCOMPARE(listedIds(), (QList<qint32>{b, a}));
        msgs->defaultAnswer = vbYes;
        // With no order shown the delete does nothing; the print says what it needs.
        msgs->clear();
        click("cmdSterge");
        QVERIFY2(msgs->shown.isEmpty(), qPrintable(msgs->lastPrompt()));
        click("cmdPrint");
        QCOMPARE(msgs->shown.size(), 1);
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Trebuie sa selectati o comanda"));
        QVERIFY(!form->findChild<frmLstComandaImport *>());
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import")).toInt(), 2);

        selectOrder(b);
        msgs->clear();
        click("cmdSterge");
        QCOMPARE(msgs->shown.first().prompt, QStringLiteral("Sigur doriti sa stergeti comanda B-2?"));
        QVERIFY(stored(QStringLiteral("ID_Comanda"), b).isNull());
        QCOMPARE(stored(QStringLiteral("Nr"), a).toString(), QStringLiteral("A-1"));
        QCOMPARE(child<QLineEdit>("bNr")->text(), QStringLiteral("A-1"));
        QCOMPARE(list()->column(QStringLiteral("ID_Comanda")).value().toInt(), a);
        msgs->clear();
        msgs->defaultAnswer = vbNo;
        click("cmdSterge");
        QCOMPARE(msgs->lastPrompt(), QStringLiteral("Sigur doriti sa stergeti comanda A-1?"));
    }
};

QTEST_MAIN(tst_frmComandaImport)
#include "tst_frmComandaImport.moc"
