/*
 * Checks cBoundForm, which shows the current recordset row in widgets whose names are "b" plus a
 * column name. The column is matched regardless of case, and controls inside frames are found too.
 * Each widget's tag, "property;emptyValue;extra", chooses the property to set and the value to use
 * for a new record. The same class copies a row into Qt properties (Recordset2Prop) and reads
 * controls back into an updatable recordset. initTestCase builds one database for every test: row
 * 1 has every column and row 2 only its keys. init rebuilds the form before each test, filled with
 * stale values ("vechi", 1999-09-09), so each check shows which controls a bind overwrote.
 */
#include "Connection.h"
#include "Currency.h"
#include "DeclType.h"
#include "Module1Widgets.h"
#include "NullableDateEdit.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TemplateDb.h"
#include "TestSupport.h"
#include "TvError.h"
#include "UpdatableRecordset.h"
#include "cBoundForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

// A business object that receives a row through Recordset2Prop.
class cTestDoc : public QObject {
    Q_OBJECT
    Q_PROPERTY(int ID_CerereTransfer MEMBER id)
    Q_PROPERTY(QString EXPEDITOR MEMBER expeditor)
    Q_PROPERTY(int NrColete MEMBER nrColete)
    Q_PROPERTY(double Valoare MEMBER valoare)
    Q_PROPERTY(QDate DataExpirare MEMBER dataExpirare)
    Q_PROPERTY(Currency ValoareIntermediar MEMBER valoareIntermediar)
public:
    // Each field starts at a sentinel (-1, "neatins"), so the tests can see which properties
    // Recordset2Prop wrote.
    int id = -1;
    QString expeditor = QStringLiteral("neatins");
    int nrColete = -1;
    double valoare = -1;
    QDate dataExpirare;
    Currency valoareIntermediar = Currency::fromInt(-1);
};

// A business object whose Expeditor cannot take a name.
class cBadDoc : public QObject {
    Q_OBJECT
    Q_PROPERTY(int ID_CTAntet MEMBER idAntet)
    Q_PROPERTY(QDate Expeditor MEMBER expeditor)
    Q_PROPERTY(int NrColete MEMBER nrColete)
public:
    // Expeditor is a QDate, so the text "Ionescu" cannot be stored in it. ID_CTAntet comes before
    // it in the query and NrColete after it, which shows where copying stops.
    int idAntet = -1;
    QDate expeditor;
    int nrColete = -1;
};

class tst_BoundForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void splitTag_data();
    void splitTag();
    void empty2FieldType_data();
    void empty2FieldType();
    void showsCurrentRow();
    void emptyValuesForNewRecord();
    void nothingToShowChangesNoControl_data();
    void nothingToShowChangesNoControl();
    void cancelStopsBinding();
    void refusedControlStopsBinding();
    void recordset2Prop();
    void recordset2PropReportsAndStops();
    void controlsReadBackIntoDatabase();
    void nullableDateEdit();
    void textBoxesTakeNoMoreThanTheirColumn();

private:
    // Column order here fixes the order of readControls' results, and ORDER BY makes row 1 the
    // first row and row 2 the second.
    static const QString kSql;
    // Renders each bound control as name=value, so a whole form can be compared before and after a
    // bind.
    QStringList snapshot() const;

    RecordingPresenter m_presenter;
    Connection m_db;
    std::unique_ptr<QWidget> m_form;
    QLabel *m_id = nullptr;
    QLineEdit *m_expeditor = nullptr;
    QLineEdit *m_nrColete = nullptr;
    QLineEdit *m_valoare = nullptr;
    QComboBox *m_tipMarfa = nullptr;
    NullableDateEdit *m_dataExpirare = nullptr;
    NullableDateEdit *m_dataDecl = nullptr;
    QPushButton *m_ok = nullptr;
    // Count BeforeBound and AfterBound emissions; reset in init.
    int m_before = 0;
    int m_after = 0;
};

const QString tst_BoundForm::kSql = QStringLiteral(
    "SELECT ID_CerereTransfer, ID_CTAntet, Expeditor, ID_TipMarfa, NrColete, Valoare, DataExpirare, "
    "DataDeclIntermediar, ValoareIntermediar FROM CV_Cerere_Transfer_Detalii ORDER BY ID_CerereTransfer");

void tst_BoundForm::initTestCase()
{
    const QString dir = TestSupport::isolate();
    // The database lives in an isolated directory, and the globals point at it for any code that
    // builds its own connection.
    const QString path = dir + QStringLiteral("/Zelmar01.mdb");
    TemplateDb::create(path);
    gCaleBazaDate = dir + QLatin1Char('/');
    gNumeBD = QStringLiteral("Zelmar01.mdb");
    gConnectionString = Connection::makeConnectionString(path);
    m_db = Connection::open(path);
    m_db.execute(QStringLiteral("INSERT INTO CV_TipMarfa (ID_TipMarfa, Denumire) VALUES (0, 'Nespecificat'), "
                                "(1, 'Textile'), (2, 'Electronice')"));
    // Text and date are passed as parameters. ValoareIntermediar 10.25 is checked later as
    // Currency raw 102500.
    m_db.execute(QStringLiteral(
                     "INSERT INTO CV_Cerere_Transfer_Detalii (ID_CerereTransfer, ID_CTAntet, Expeditor, ID_TipMarfa, "
                     "NrColete, Valoare, DataExpirare, ValoareIntermediar) VALUES (1, 7, ?, 2, 12, 1234.5, ?, 10.25)"),
                 {Value(QStringLiteral("Ionescu")), Value(QDate(2007, 1, 31))});
    // Every other column of row 2 is Null, which the tests use for their Null cases.
    m_db.execute(QStringLiteral("INSERT INTO CV_Cerere_Transfer_Detalii (ID_CerereTransfer, ID_CTAntet) VALUES (2, 8)"));
}

void tst_BoundForm::cleanupTestCase()
{
    m_db.close();
    Connection::closeAll();
}

void tst_BoundForm::init()
{
    m_form = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_form.get());
    // Names, tags and lays out a widget, then returns it with its own type so it can be stored in
    // a typed member.
    auto add = [&](auto *w, const char *name, const QString &tag) {
        w->setObjectName(QString::fromLatin1(name));
        cBoundForm::setTag(w, tag);
        layout->addWidget(w);
        return w;
    };
    // A label with an empty tag still gets its text, because an empty tag means the Text property.
    m_id = add(new QLabel(QStringLiteral("?")), "bID_CerereTransfer", QString());
    m_expeditor = add(new QLineEdit(QStringLiteral("vechi")), "bexpeditor", QString());
    m_nrColete = add(new QLineEdit(QStringLiteral("vechi")), "bNrColete", QString());
    // The "Text" tag differs from bNrColete's empty tag only in form, yet a Null number then shows
    // "0" rather than "" (see showsCurrentRow).
    m_valoare = add(new QLineEdit(QStringLiteral("vechi")), "bValoare", QStringLiteral("Text"));
    // BoundText selects the item by its bound ID_TipMarfa code rather than by its text.
    m_tipMarfa = add(new QComboBox, "bID_TipMarfa", QStringLiteral("BoundText;;F"));
    gConnectionString = Connection::makeConnectionString(m_db.path());
    // The list is ordered by ID, so index 0 is code 0 "Nespecificat" and index 1 is code 1
    // "Textile".
    Module1::LoadDataCombo(m_tipMarfa, QStringLiteral("SELECT ID_TipMarfa, Denumire FROM CV_TipMarfa ORDER BY 1"),
                           QStringLiteral("Denumire"), QStringLiteral("ID_TipMarfa"));
    // The date box sits inside a group box, so binding must reach nested controls.
    auto *frame = new QGroupBox(QStringLiteral("Date"));
    frame->setObjectName(QStringLiteral("fraDate"));
    auto *inner = new QVBoxLayout(frame);
    m_dataExpirare = new NullableDateEdit;
    m_dataExpirare->setObjectName(QStringLiteral("bDataExpirare"));
    // A lower-case property name, with 03/03/2003 as the value for a new record.
    cBoundForm::setTag(m_dataExpirare, QStringLiteral("value;03/03/2003;"));
    m_dataExpirare->setDate(QDate(1999, 9, 9));
    inner->addWidget(m_dataExpirare);
    layout->addWidget(frame);
    // No empty value in the tag, so a new record leaves this date Null.
    m_dataDecl = add(new NullableDateEdit, "bDataDeclIntermediar", QStringLiteral("Value"));
    m_dataDecl->setDate(QDate(1999, 9, 9));
    // "OK" names no column, so binding never touches this button.
    m_ok = add(new QPushButton(QStringLiteral("OK")), "bOK", QString());
    m_before = m_after = 0;
    m_presenter.clear();
}

void tst_BoundForm::cleanup()
{
    // Deleting the form deletes every child widget, so the member pointers dangle until the next
    // init.
    m_form.reset();
}

QStringList tst_BoundForm::snapshot() const
{
    QStringList values;
    const QList<QWidget *> controls = cBoundForm::boundControls(m_form.get());
    for (QWidget *w : controls)
        values << w->objectName() + QLatin1Char('=') + cBoundForm::Prop2Value(w).toDisplayString();
    return values;
}

void tst_BoundForm::splitTag_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("emptyValue");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("isEmpty");
    // An empty tag means the Text property and sets isEmpty.
    QTest::newRow("empty") << "" << "Text" << "" << "" << true;
    QTest::newRow("date with empty value") << "value;03/03/2003;" << "value" << "03/03/2003" << "" << false;
    QTest::newRow("combo with extra") << "BoundText;;F" << "BoundText" << "" << "F" << false;
    QTest::newRow("property only") << "BoundText" << "BoundText" << "" << "" << false;
    // With only one semicolon the whole tag becomes the property; splitting needs two.
    QTest::newRow("one semicolon is taken whole") << "Value;0" << "Value;0" << "" << "" << false;
    // Everything after the second semicolon stays in extra, later semicolons included.
    QTest::newRow("extra keeps later semicolons") << "Text;x;a;b" << "Text" << "x" << "a;b" << false;
}

void tst_BoundForm::splitTag()
{
    QFETCH(QString, tag);
    const cBoundForm::Tag t = cBoundForm::splitTag(tag);
    QTEST(t.property, "property");
    QTEST(t.emptyValue, "emptyValue");
    QTEST(t.extra, "extra");
    QTEST(t.isEmpty, "isEmpty");
}

void tst_BoundForm::empty2FieldType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Value>("value");
    QTest::addColumn<Value>("expected");
    // Numeric types turn Null, Empty and empty text into 0. Any other value passes unchanged, even
    // text that is no number.
    QTest::newRow("numeric Null") << int(AdoType::Integer) << Value::null() << Value(0);
    QTest::newRow("numeric empty text") << int(AdoType::Currency) << Value(QString()) << Value(0);
    QTest::newRow("numeric Empty") << int(AdoType::Double) << Value() << Value(0);
    QTest::newRow("numeric value") << int(AdoType::SmallInt) << Value(5) << Value(5);
    QTest::newRow("numeric gets the tag's text") << int(AdoType::Integer) << Value("03/03/2003") << Value("03/03/2003");
    // Text types turn Null into an empty string.
    QTest::newRow("text Null") << int(AdoType::VarWChar) << Value::null() << Value(QString());
    QTest::newRow("text empty kept") << int(AdoType::VarWChar) << Value(QString()) << Value(QString());
    // Date types turn Null and empty text into Null and keep date text as it is.
    QTest::newRow("date Null") << int(AdoType::Date) << Value::null() << Value::null();
    QTest::newRow("date empty text") << int(AdoType::DBTimeStamp) << Value(QString()) << Value::null();
    QTest::newRow("date text") << int(AdoType::Date) << Value("03/03/2003") << Value("03/03/2003");
    // Memo and binary columns become Null whatever the input.
    QTest::newRow("memo always Null") << int(AdoType::LongVarWChar) << Value("nota") << Value::null();
    QTest::newRow("binary always Null") << int(AdoType::LongVarBinary) << Value(QByteArray("x")) << Value::null();
}

void tst_BoundForm::empty2FieldType()
{
    QFETCH(int, type);
    QFETCH(Value, value);
    QFETCH(Value, expected);
    const Value result = cBoundForm::Empty2FieldType(type, value);
    // The kind is compared first, so a value of the right content but the wrong kind fails.
    QCOMPARE(result.kind(), expected.kind());
    QVERIFY(result == expected);
}

void tst_BoundForm::showsCurrentRow()
{
    Recordset rs = m_db.query(kSql);
    cBoundForm binder;
    binder.setForm(m_form.get());
    binder.setRecordset(&rs);
    connect(&binder, &cBoundForm::BeforeBound, this, [this](bool &) { ++m_before; });
    connect(&binder, &cBoundForm::AfterBound, this, [this] { ++m_after; });

    binder.Bound(false);
    QCOMPARE(m_id->text(), QStringLiteral("1"));
    QCOMPARE(m_expeditor->text(), QStringLiteral("Ionescu"));   // bexpeditor shows Expeditor
    QCOMPARE(m_nrColete->text(), QStringLiteral("12"));
    // The value 1234.5 is shown with a decimal comma.
    QCOMPARE(m_valoare->text(), QStringLiteral("1234,5"));
    QCOMPARE(m_tipMarfa->currentText(), QStringLiteral("Electronice"));
    QCOMPARE(m_dataExpirare->date(), QDate(2007, 1, 31));
    // Row 1's DataDeclIntermediar is Null, and the nullable box shows no date.
    QVERIFY(m_dataDecl->isNull());
    QCOMPARE(m_ok->text(), QStringLiteral("OK"));
    // One bind emits each signal exactly once.
    QCOMPARE(m_before, 1);
    QCOMPARE(m_after, 1);

    // The binder reads the caller's cursor: the window moves, then binds again.
    rs.moveNext();
    binder.Bound(false);
    QCOMPARE(m_id->text(), QStringLiteral("2"));
    QCOMPARE(m_expeditor->text(), QString());       // Null text, empty tag
    QCOMPARE(m_nrColete->text(), QString());        // Null number, empty tag
    // Same Null number as bNrColete, but this control's tag turns it into "0".
    QCOMPARE(m_valoare->text(), QStringLiteral("0"));   // Null number, tagged
    // A Null code becomes 0, which selects "Nespecificat".
    QCOMPARE(cBoundForm::Prop2Value(m_tipMarfa), Value(0));
    QCOMPARE(m_tipMarfa->currentText(), QStringLiteral("Nespecificat"));
    QVERIFY(m_dataExpirare->isNull());
    QCOMPARE(m_ok->text(), QStringLiteral("OK"));
}

void tst_BoundForm::emptyValuesForNewRecord()
{
    // LIMIT 0 gives a recordset already at EOF, the state of a new record.
    Recordset rs = m_db.query(kSql + QStringLiteral(" LIMIT 0"));
    QVERIFY(rs.eof());
    cBoundForm binder;
    binder.setForm(m_form.get());
    binder.setRecordset(&rs);
    // Bound(true) fills each control with its tag's empty value, converted for its column's type.
    binder.Bound(true);
    QCOMPARE(m_id->text(), QString());
    QCOMPARE(m_expeditor->text(), QString());
    QCOMPARE(m_nrColete->text(), QString());
    QCOMPARE(m_valoare->text(), QStringLiteral("0"));
    QCOMPARE(m_tipMarfa->currentText(), QStringLiteral("Nespecificat"));
    QCOMPARE(m_dataExpirare->date(), QDate(2003, 3, 3));   // the tag's empty value
    QVERIFY(m_dataDecl->isNull());
    QCOMPARE(m_ok->text(), QStringLiteral("OK"));
}

void tst_BoundForm::nothingToShowChangesNoControl_data()
{
    QTest::addColumn<QString>("recordset");
    QTest::addColumn<bool>("bEmpty");
    // In every row there is nothing to show: past the end, an empty result with bEmpty false, no
    // recordset at all, or a default Recordset. Even with bEmpty true, a missing or default
    // recordset leaves every control alone.
    QTest::newRow("past the last row") << "eof" << false;
    QTest::newRow("empty result") << "empty" << false;
    QTest::newRow("no recordset") << "none" << false;
    QTest::newRow("no recordset, new record") << "none" << true;
    QTest::newRow("recordset that is none") << "nothing" << true;
}

void tst_BoundForm::nothingToShowChangesNoControl()
{
    QFETCH(QString, recordset);
    QFETCH(bool, bEmpty);
    Recordset rs;
    if (recordset == QLatin1String("eof")) {
        rs = m_db.query(kSql);
        rs.moveLast();
        rs.moveNext();
    } else if (recordset == QLatin1String("empty")) {
        rs = m_db.query(kSql + QStringLiteral(" LIMIT 0"));
    }
    cBoundForm binder;
    binder.setForm(m_form.get());
    if (recordset != QLatin1String("none"))
        binder.setRecordset(&rs);
    connect(&binder, &cBoundForm::BeforeBound, this, [this](bool &) { ++m_before; });
    connect(&binder, &cBoundForm::AfterBound, this, [this] { ++m_after; });
    const QStringList before = snapshot();
    binder.Bound(bEmpty);
    QCOMPARE(snapshot(), before);
    QCOMPARE(m_expeditor->text(), QStringLiteral("vechi"));
    // Both signals still fire once even when no control changes.
    QCOMPARE(m_before, 1);
    QCOMPARE(m_after, 1);
}

void tst_BoundForm::cancelStopsBinding()
{
    Recordset rs = m_db.query(kSql);
    cBoundForm binder;
    binder.setForm(m_form.get());
    binder.setRecordset(&rs);
    // Setting cancel stops the bind before any control changes, and AfterBound is not emitted.
    connect(&binder, &cBoundForm::BeforeBound, this, [](bool &cancel) { cancel = true; });
    connect(&binder, &cBoundForm::AfterBound, this, [this] { ++m_after; });
    binder.Bound(false);
    QCOMPARE(m_expeditor->text(), QStringLiteral("vechi"));
    QCOMPARE(m_after, 0);
}

void tst_BoundForm::refusedControlStopsBinding()
{
    Recordset rs = m_db.query(kSql);
    // Row 2 gives a Null DataExpirare for the second half of this test.
    rs.moveNext();   // Null date
    cBoundForm binder;
    binder.setForm(m_form.get());
    binder.setRecordset(&rs);
    connect(&binder, &cBoundForm::AfterBound, this, [this] { ++m_after; });

    cBoundForm::setTag(m_nrColete, QStringLiteral("Nonexistent"));
    try {
        binder.Bound(false);
        QFAIL("a tag naming no property must stop the binding");
    } catch (const TvError &e) {
        // Error 438 is thrown out of Bound instead of being shown.
        QCOMPARE(e.number(), 438L);
    }
    // Controls are bound in creation order: bexpeditor comes before bNrColete and was already
    // cleared, while bValoare comes after it.
    QCOMPARE(m_expeditor->text(), QString());          // bound before the failing control
    QCOMPARE(m_valoare->text(), QStringLiteral("vechi"));   // after it: untouched
    QCOMPARE(m_after, 0);

    // A date box that cannot be empty refuses a Null date.
    cBoundForm::setTag(m_nrColete, QString());
    // The plain QDateEdit is a child of the form but not in its layout, and the nullable box is
    // renamed so that only the plain box matches DataExpirare.
    auto *plain = new QDateEdit(QDate(2001, 1, 1), m_form.get());
    plain->setObjectName(QStringLiteral("bDataExpirare"));
    cBoundForm::setTag(plain, QStringLiteral("Value"));
    m_dataExpirare->setObjectName(QStringLiteral("dtpAltaData"));
    try {
        binder.Bound(false);
        QFAIL("a Null date in a plain date box must be refused");
    } catch (const TvError &e) {
        // Error 380 is thrown, and the plain date keeps its value.
        QCOMPARE(e.number(), 380L);
    }
    QCOMPARE(plain->date(), QDate(2001, 1, 1));
    QCOMPARE(m_after, 0);
}

void tst_BoundForm::recordset2Prop()
{
    Recordset rs = m_db.query(kSql);
    cTestDoc doc;
    cBoundForm::Recordset2Prop(rs, &doc);
    // The row's key is never copied, so the property keeps its sentinel.
    QCOMPARE(doc.id, -1);   // the key is never copied
    QCOMPARE(doc.expeditor, QStringLiteral("Ionescu"));
    QCOMPARE(doc.nrColete, 12);
    QCOMPARE(doc.valoare, 1234.5);
    QCOMPARE(doc.dataExpirare, QDate(2007, 1, 31));
    QCOMPARE(doc.valoareIntermediar, Currency::fromRaw(102500));

    rs.moveNext();
    cBoundForm::Recordset2Prop(rs, &doc);
    QCOMPARE(doc.expeditor, QStringLiteral("0"));   // a Null text arrives as "0"
    QCOMPARE(doc.nrColete, 0);
    QCOMPARE(doc.valoare, 0.0);
    // Null numbers and currency arrive as 0.
    QCOMPARE(doc.valoareIntermediar, Currency());

    rs.moveNext();   // EOF: nothing copied, nothing reported
    doc.expeditor = QStringLiteral("neatins");
    cBoundForm::Recordset2Prop(rs, &doc);
    QCOMPARE(doc.expeditor, QStringLiteral("neatins"));
    // At EOF Recordset2Prop returns quietly.
    QVERIFY(m_presenter.shown.isEmpty());
}

void tst_BoundForm::recordset2PropReportsAndStops()
{
    const Recordset rs = m_db.query(kSql);
    cBadDoc doc;
    // Unlike Bound, Recordset2Prop catches the failure, shows one extended OK-only message naming
    // the procedure and class, and stops copying at the failing column.
    cBoundForm::Recordset2Prop(rs, &doc);
    QCOMPARE(doc.idAntet, 7);      // copied before the failure
    QCOMPARE(doc.nrColete, -1);    // after it: untouched
    QCOMPARE(m_presenter.shown.size(), 1);
    const MessageRequest &r = m_presenter.shown.first();
    QVERIFY(r.extended);
    QCOMPARE(r.buttons, int(vbOKOnly));
    QVERIFY2(r.prompt.startsWith(QStringLiteral("Eroare ")), qPrintable(r.prompt));
    QVERIFY2(r.prompt.contains(QStringLiteral(" in procedura Recordset2Prop din Class Module cBoundForm Linia: ")),
             qPrintable(r.prompt));
}

void tst_BoundForm::controlsReadBackIntoDatabase()
{
    // Only an updatable recordset can take the values back through update().
    UpdatableRecordset rs = m_db.queryUpdatable(kSql);
    cBoundForm binder;
    binder.setForm(m_form.get());
    binder.setRecordset(&rs);
    binder.Bound(false);

    m_nrColete->clear();
    QTest::keyClicks(m_nrColete, QStringLiteral("15"));
    m_valoare->clear();
    // The typed text "2.345,5" uses a dot to group thousands and a comma for decimals, and is read
    // as 2345.5.
    QTest::keyClicks(m_valoare, QStringLiteral("2.345,5"));
    m_expeditor->clear();
    m_tipMarfa->setCurrentIndex(1);
    m_dataExpirare->checkBox()->click();   // the date is taken away
    m_id->setText(QStringLiteral("99"));    // the key is never written

    const QList<cBoundForm::BoundValue> values = cBoundForm::readControls(m_form.get(), rs);
    QStringList fields;
    for (const auto &v : values)
        fields << v.field;
    // readControls returns one entry per bound control in creation order. The key column is listed
    // but not written, and bOK has no column so it is skipped.
    QCOMPARE(fields, QStringList({"ID_CerereTransfer", "Expeditor", "ID_TipMarfa", "NrColete", "Valoare",
                                  "DataExpirare", "DataDeclIntermediar"}));
    QCOMPARE(values.at(4).value, Value(2345.5));
    // Unchecking the nullable box gives a Null value.
    QVERIFY(values.at(5).value.isNull());

    cBoundForm::Controls2Recordset(m_form.get(), rs);
    rs.update();
    const Recordset back = m_db.query(
        QStringLiteral("SELECT ID_CerereTransfer, Expeditor, ID_TipMarfa, NrColete, Valoare, DataExpirare, "
                       "typeof(Valoare) FROM CV_Cerere_Transfer_Detalii WHERE ID_CerereTransfer = 1"));
    QVERIFY(!back.eof());
    QCOMPARE(back.value(1).toString(), QString());
    // Index 1 in the combo is code 1, which is what gets stored.
    QCOMPARE(back.value(2).toLongLong(), 1);
    QCOMPARE(back.value(3).toLongLong(), 15);
    QCOMPARE(back.value(4).toDouble(), 2345.5);
    // typeof() of "real" shows that Valoare was stored as a number, not as the locale's text.
    QCOMPARE(back.value(6).toString(), QStringLiteral("real"));   // a number, not the locale's text
    QVERIFY(back.value(5).isNull());
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM CV_Cerere_Transfer_Detalii WHERE ID_CerereTransfer = 99"))
                 .toLongLong(), 0);

    m_valoare->setText(QStringLiteral("doua mii"));
    try {
        cBoundForm::readControls(m_form.get(), rs);
        QFAIL("text that is no number must not reach a numeric column");
    } catch (const TvError &e) {
        // Text that parses as no number throws error 13 from readControls, before anything is
        // written.
        QCOMPARE(e.number(), 13L);
    }
}

void tst_BoundForm::nullableDateEdit()
{
    NullableDateEdit box;
    // A new box is Null, and its inner date edit stays disabled until a date is set.
    QVERIFY(box.isNull());
    QVERIFY(box.value().isNull());
    QVERIFY(!box.dateEdit()->isEnabled());
    // Date text is read day first, so 03/03/2003 is 3 March 2003, and it is shown with dots.
    box.setValue(Value(QStringLiteral("03/03/2003")));
    QCOMPARE(box.date(), QDate(2003, 3, 3));
    QCOMPARE(box.text(), QStringLiteral("03.03.2003"));
    QVERIFY(box.dateEdit()->isEnabled());
    box.checkBox()->click();
    QVERIFY(box.isNull());
    // A Null box shows no text.
    QCOMPARE(box.text(), QString());
    box.checkBox()->click();
    QCOMPARE(box.value(), Value(QDate(2003, 3, 3)));   // the date comes back when checked again
    try {
        box.setValue(Value(QStringLiteral("mâine")));
        QFAIL("a text that is no date must be refused");
    } catch (const TvError &e) {
        // Text that is no date throws error 13.
        QCOMPARE(e.number(), 13L);
    }
}

// A bound text box takes at most what its column holds: 3 characters of a currency code, 30 of
// its title.
void tst_BoundForm::textBoxesTakeNoMoreThanTheirColumn()
{
    // OR IGNORE allows for a fixture that already holds EUR and still leaves at least one row to
    // bind.
    m_db.execute(QStringLiteral("INSERT OR IGNORE INTO KO_VAL (COD, TITLU) VALUES ('EUR', 'Euro')"));
    Recordset rs = m_db.query(QStringLiteral("SELECT COD, TITLU FROM KO_VAL"));
    QWidget form;
    auto *cod = new QLineEdit(&form);
    cod->setObjectName(QStringLiteral("bCOD"));
    auto *titlu = new QLineEdit(&form);
    titlu->setObjectName(QStringLiteral("bTITLU"));
    titlu->move(0, 40);
    // The form must be shown and exposed so that focus and key clicks reach the line edits.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    cBoundForm binder;
    binder.setForm(&form);
    binder.setRecordset(&rs);
    // A row is bound first, then a new record, and the lengths are checked after the new-record
    // bind.
    binder.Bound(false);
    binder.Bound(true);
    cod->setFocus();
    QTest::keyClicks(cod, QString(50, QLatin1Char('X')));
    QCOMPARE(cod->text(), QStringLiteral("XXX"));
    titlu->setFocus();
    QTest::keyClicks(titlu, QString(40, QLatin1Char('y')));
    QCOMPARE(titlu->text().size(), 30);
}

QTEST_MAIN(tst_BoundForm)
#include "tst_boundform.moc"
