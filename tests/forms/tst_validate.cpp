/*
 * Tests how cValidate loads column rules and checks grid rows against them. setSQLTable names a
 * query, and ValidateGrid opens the database named by gCaleBazaDate and gNumeBD. It builds one
 * cInvalidField per query column from NOT NULL and SYS_ColumnRules, then fills those fields from a
 * grid's current row. ErrMessage lists the captions of invalid fields that are shown. initTestCase
 * builds a database once, and init puts the global path back and empties the presenter before each
 * test. When validation cannot run, the only message recorded is the one that failure shows.
 */
#include "Connection.h"
#include "DbGrid.h"
#include "FormDriver.h"
#include "GridDriver.h"
#include "RecordingPresenter.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "TemplateDb.h"
#include "TestSupport.h"
#include "TvError.h"
#include "cValidate.h"

#include <QSortFilterProxyModel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

class tst_Validate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void isValid_data();
    void isValid();
    void messageFromGridRow_data();
    void messageFromGridRow();
    void columnsTheGridDoesNotShow();
    void rulesCollection();
    void validationThatCannotRunFails_data();
    void validationThatCannotRunFails();
    void tableViewOverRecordsetModel();
    void gridCellStillInEdit();

private:
    // Its five columns are the rules every test loads; LIMIT 1 fetches at most one row, since only
    // the columns matter.
    static const QString kSql;
    // A grid row of five visible columns in the order kSql selects them, so expected messages
    // follow that order.
    static QList<cValidate::GridColumn> row(const Value &idAntet, const Value &nrColete, const Value &greutate,
                                           const Value &expeditor, const Value &nrDoc);
    // Recorded prompts; every test except the failure one expects this to stay empty.
    RecordingPresenter m_presenter;
    QString m_dir;
};

const QString tst_Validate::kSql = QStringLiteral(
    "SELECT ID_CTAntet, NrColete, Greutate, Expeditor, NrDocTransport FROM CV_Cerere_Transfer_Detalii LIMIT 1");

void tst_Validate::initTestCase()
{
    m_dir = TestSupport::isolate();
    const QString path = m_dir + QStringLiteral("/Zelmar01.mdb");
    TemplateDb::create(path);
    Connection db = Connection::open(path);
    // NrColete required by its rule (not by NOT NULL); NrDocTransport accepts an empty text.
    db.execute(QStringLiteral("UPDATE SYS_ColumnRules SET Required = 1 WHERE TableName = ? AND ColumnName = ?"),
               {Value("CV_Cerere_Transfer_Detalii"), Value("NrColete")});
    // Together with the rule above: NrColete is required even though the column allows Null, and
    // NrDocTransport accepts both "" and Null.
    db.execute(QStringLiteral("UPDATE SYS_ColumnRules SET AllowZeroLength = 1 WHERE TableName = ? AND ColumnName = ?"),
               {Value("CV_Cerere_Transfer_Detalii"), Value("NrDocTransport")});
    // Row 1 has every checked column filled. Row 2 has zeros and a Null Expeditor; the view tests
    // rely on it sorting first.
    db.execute(QStringLiteral("INSERT INTO CV_Cerere_Transfer_Detalii (ID_CerereTransfer, ID_CTAntet, Expeditor, "
                              "NrColete, Greutate) VALUES (1, 7, 'Ionescu', 3, 2.5), (2, 8, NULL, 0, 0)"));
}

void tst_Validate::cleanupTestCase()
{
    Connection::closeAll();
}

void tst_Validate::init()
{
    // validationThatCannotRunFails changes these globals and calls init itself to put them back.
    gCaleBazaDate = m_dir + QLatin1Char('/');
    gNumeBD = QStringLiteral("Zelmar01.mdb");
    m_presenter.clear();
}

QList<cValidate::GridColumn> tst_Validate::row(const Value &idAntet, const Value &nrColete, const Value &greutate,
                                              const Value &expeditor, const Value &nrDoc)
{
    return {{QStringLiteral("ID_CTAntet"), idAntet, true},
            {QStringLiteral("NrColete"), nrColete, true},
            {QStringLiteral("Greutate"), greutate, true},
            {QStringLiteral("Expeditor"), expeditor, true},
            {QStringLiteral("NrDocTransport"), nrDoc, true}};
}

void tst_Validate::isValid_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<bool>("allowNull");
    QTest::addColumn<bool>("allowZeroLength");
    QTest::addColumn<bool>("allowZero");
    QTest::addColumn<bool>("valid");
    // Null and an empty Value act the same: valid only when both Null and empty text are allowed.
    QTest::newRow("Empty, required") << Value() << false << true << false << false;
    QTest::newRow("Null, required") << Value::null() << false << true << false << false;
    QTest::newRow("Null, refuses empty text") << Value::null() << true << false << false << false;
    QTest::newRow("Null, both allowed") << Value::null() << true << true << false << true;
    QTest::newRow("Empty, both allowed") << Value() << true << true << false << true;
    // Empty text depends only on allowZeroLength; allowNull plays no part.
    QTest::newRow("empty text, refused") << Value(QString()) << true << false << false << false;
    QTest::newRow("empty text, required but allowed") << Value(QString()) << false << true << false << true;
    // Every zero-like value, whether number, money, "0", "0,00" or false, is refused unless
    // allowZero is set.
    QTest::newRow("number 0") << Value(0) << true << true << false << false;
    QTest::newRow("number 0 allowed") << Value(0) << true << true << true << true;
    QTest::newRow("money 0") << Value(Currency()) << true << true << false << false;
    QTest::newRow("text 0") << Value("0") << true << true << false << false;
    QTest::newRow("locale text 0,00") << Value("0,00") << true << true << false << false;
    QTest::newRow("False reads as 0") << Value(false) << true << true << false << false;
    // A non-zero value passes with every flag off.
    QTest::newRow("number") << Value(2.5) << false << false << false << true;
    QTest::newRow("text") << Value("Ionescu") << false << false << false << true;
    QTest::newRow("date") << Value(QDate(2007, 1, 31)) << false << false << false << true;
}

void tst_Validate::isValid()
{
    QFETCH(Value, value);
    QFETCH(bool, allowNull);
    QFETCH(bool, allowZeroLength);
    QFETCH(bool, allowZero);
    // A field checked on its own, with no validator or database behind it.
    cInvalidField field;
    field.setValue(value);
    field.setAllowNull(allowNull);
    field.setAllowZeroLenght(allowZeroLength);
    field.setAllowZero(allowZero);
    QTEST(field.IsValid(), "valid");
    QVERIFY(m_presenter.shown.isEmpty());
}

void tst_Validate::messageFromGridRow_data()
{
    QTest::addColumn<QList<cValidate::GridColumn>>("grid");
    QTest::addColumn<QString>("message");
    const Value null = Value::null();
    // The "" in NrDocTransport passes because its rule allows empty text.
    QTest::newRow("all present") << row(7, 3, 2.5, "Ionescu", "") << "";
    // Zeros are refused in both columns, and captions are joined with ", ". The Null
    // NrDocTransport passes.
    QTest::newRow("zeros, captions joined") << row(7, 0, 0.0, "Ionescu", null) << "Nr. Col., Kg.";
    QTest::newRow("required column 0") << row(0, 3, 2.5, "Ionescu", "") << "ID_CTAntet";
    QTest::newRow("required column Null") << row(null, 3, 2.5, "Ionescu", "") << "ID_CTAntet";
    // Expeditor is not required, but because it refuses empty text, its Null is refused too.
    QTest::newRow("not required text Null") << row(7, 3, 2.5, null, null) << "Expeditor";
    QTest::newRow("not required text empty") << row(7, 3, 2.5, "", "") << "Expeditor";
    QTest::newRow("not required number Null") << row(7, 3, null, "Ionescu", "") << "Kg.";
    // Of the five columns, only NrDocTransport passes when all are Null.
    QTest::newRow("everything missing") << row(null, null, null, null, null) << "ID_CTAntet, Nr. Col., Kg., Expeditor";
}

void tst_Validate::messageFromGridRow()
{
    QFETCH(QList<cValidate::GridColumn>, grid);
    cValidate v;
    v.setSQLTable(kSql);
    // ValidateGrid returns true when the check ran, even with invalid fields. ErrMessage is built
    // when called, so captions set afterwards still appear in it.
    QVERIFY(v.ValidateGrid(grid));
    v.Fields().Item(QStringLiteral("NrColete")).setCaption(QStringLiteral("Nr. Col."));
    v.Fields().Item(QStringLiteral("Greutate")).setCaption(QStringLiteral("Kg."));
    QTEST(v.ErrMessage(), "message");
    QVERIFY(!v.failed());
    QVERIFY(m_presenter.shown.isEmpty());
}

void tst_Validate::columnsTheGridDoesNotShow()
{
    cValidate v;
    v.setSQLTable(kSql);
    // Grid columns match rule names ignoring case. A hidden column's value is checked but not
    // reported, and Observatii has no rule, so it is ignored.
    QList<cValidate::GridColumn> grid{{QStringLiteral("nrcolete"), Value(3), true},
                                      {QStringLiteral("Greutate"), Value(0), false},
                                      {QStringLiteral("Observatii"), Value::null(), true}};
    QVERIFY(v.ValidateGrid(grid));
    // Columns absent from the grid keep an empty value and are reported under their name;
    // a hidden grid column is not reported.
    QCOMPARE(v.ErrMessage(), QStringLiteral("ID_CTAntet, Expeditor"));
    QVERIFY(v.Fields().Item(QStringLiteral("NrColete")).value() == Value(3));

    // The visibility flag can be overridden both ways after validation; the hidden Greutate
    // reappears once set to show.
    v.Fields().Item(QStringLiteral("ID_CTAntet")).setShowInErrMessage(false);
    v.Fields().Item(QStringLiteral("Expeditor")).setCaption(QStringLiteral("Expeditor marfa"));
    v.Fields().Item(QStringLiteral("Greutate")).setCaption(QStringLiteral("Kg."));
    QCOMPARE(v.ErrMessage(), QStringLiteral("Expeditor marfa"));
    v.Fields().Item(QStringLiteral("Greutate")).setShowInErrMessage(true);
    QCOMPARE(v.ErrMessage(), QStringLiteral("Kg., Expeditor marfa"));
}

void tst_Validate::rulesCollection()
{
    cValidate v;
    // A validator with no query has no rules and an empty message.
    QCOMPARE(v.Fields().Count(), 0);
    QCOMPARE(v.ErrMessage(), QString());
    v.setSQLTable(kSql);
    // An empty grid still loads all five rules.
    QVERIFY(v.ValidateGrid(QList<cValidate::GridColumn>()));
    cInvalidFields &fields = v.Fields();
    QCOMPARE(fields.Count(), 5);
    // Items are numbered from 1 in query order.
    QCOMPARE(fields.Item(1).Name(), QStringLiteral("ID_CTAntet"));
    QVERIFY(!fields.Item(1).AllowNull());       // NOT NULL
    QVERIFY(!fields.Item(2).AllowNull());       // required by its rule
    QVERIFY(fields.Item(3).AllowNull());
    QVERIFY(fields.Item(5).AllowZeroLenght());
    QVERIFY(!fields.Item(4).AllowZeroLenght());
    QVERIFY(fields.IsField(QStringLiteral("nrcolete")));
    QVERIFY(!fields.IsField(QStringLiteral("Observatii")));
    // Lookup ignores case, but DataField keeps the query's spelling.
    QCOMPARE(fields.Item(QStringLiteral("NRCOLETE")).DataField(), QStringLiteral("NrColete"));
    QCOMPARE(fields.Item(3).Caption(), QStringLiteral("Greutate"));
    QVERIFY(fields.Item(3).ShowInErrMessage());
    QVERIFY(!fields.Item(3).AllowZero());

    // Returns the TvError number the call throws, or 0 if it throws none.
    const auto number = [](auto &&call) {
        try {
            call();
        } catch (const TvError &e) {
            return e.number();
        }
        return 0L;
    };
    cInvalidField again;
    again.setName(QStringLiteral("greutate"));
    // A name already present, in any case, is refused with 457 and the count stays 5. An index
    // outside 1..5 gives 9, and an unknown name gives 5.
    QCOMPARE(number([&] { fields.Add(again); }), 457L);
    QCOMPARE(fields.Count(), 5);
    QCOMPARE(number([&] { fields.Item(0); }), 9L);
    QCOMPARE(number([&] { fields.Item(6); }), 9L);
    QCOMPARE(number([&] { fields.Item(QStringLiteral("Observatii")); }), 5L);
}

void tst_Validate::validationThatCannotRunFails_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sql");
    // A missing database file, a missing folder, a query that fails, and no query at all.
    QTest::newRow("database missing") << "" << "Zelmar02.mdb" << kSql;
    QTest::newRow("folder missing") << "/lipsa/" << "Zelmar01.mdb" << kSql;
    QTest::newRow("query fails") << "" << "Zelmar01.mdb" << "SELECT * FROM CV_Lipsa";
    QTest::newRow("no query") << "" << "Zelmar01.mdb" << "";
}

void tst_Validate::validationThatCannotRunFails()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(QString, sql);
    cValidate v;
    v.setSQLTable(kSql);
    // A first good run loads the rules that the failing run must keep.
    QVERIFY(v.ValidateGrid(row(7, 3, 2.5, "Ionescu", "")));
    QCOMPARE(v.ErrMessage(), QString());

    // An empty folder keeps the path init set.
    if (!folder.isEmpty())
        gCaleBazaDate = folder;
    gNumeBD = file;
    v.setSQLTable(sql);
    // Every value missing: had the failure been taken for success, the old rules would pass.
    QVERIFY(!v.ValidateGrid(row(Value::null(), Value::null(), Value::null(), Value::null(), Value::null())));
    // A failed run returns false, sets failed(), and replaces the message with failureText(), so
    // it can never read as "nothing missing".
    QVERIFY(v.failed());
    QCOMPARE(v.ErrMessage(), cValidate::failureText());
    QVERIFY(!v.ErrMessage().isEmpty());
    QCOMPARE(v.Fields().Count(), 5);   // the rules of the last validation stay
    // The failure is shown exactly once, as an extended message naming the procedure.
    QCOMPARE(m_presenter.shown.size(), 1);
    const MessageRequest &r = m_presenter.shown.first();
    QVERIFY(r.extended);
    QVERIFY2(r.prompt.contains(QStringLiteral(" in procedura ValidateGrid din Class Module cValidate Linia: ")),
             qPrintable(r.prompt));
    QVERIFY(!r.prompt.contains(QStringLiteral("QTR2047")));

    // With the path restored, the same validator succeeds again and failed() clears.
    init();
    v.setSQLTable(kSql);
    QVERIFY(v.ValidateGrid(row(7, 3, 2.5, "Ionescu", "")));
    QVERIFY(!v.failed());
    QCOMPARE(v.ErrMessage(), QString());
}

void tst_Validate::tableViewOverRecordsetModel()
{
    // ID_CerereTransfer comes first. It has no rule, so gridColumns returns six columns while
    // validation uses five.
    RecordsetModel model;
    model.setRecordset(Connection::open(gCaleBazaDate + gNumeBD)
                           .query(QStringLiteral("SELECT ID_CerereTransfer, ID_CTAntet, NrColete, Greutate, Expeditor, "
                                                 "NrDocTransport FROM CV_Cerere_Transfer_Detalii")));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    // Descending by ID puts row 2 (ID_CTAntet 8) at proxy row 0.
    proxy.sort(0, Qt::DescendingOrder);
    QTableView view;
    view.setModel(&proxy);
    // Column 3 of the view is hidden, so its value is never reported.
    view.setColumnHidden(3, true);   // Greutate
    view.resize(600, 200);
    view.show();

    cValidate v;
    v.setSQLTable(kSql);
    // No current row: every value is Null.
    QVERIFY(v.ValidateGrid(&view));
    QCOMPARE(v.ErrMessage(), QStringLiteral("ID_CTAntet, NrColete, Expeditor"));

    view.setCurrentIndex(proxy.index(0, 1));   // the row of ID 2, first after the sort
    // Values are read through the proxy from the current row, with visibility taken from the view.
    const QList<cValidate::GridColumn> columns = cValidate::gridColumns(&view);
    QCOMPARE(columns.size(), 6);
    QCOMPARE(columns.at(2).dataField, QStringLiteral("NrColete"));
    QVERIFY(!columns.at(3).visible);
    QVERIFY(columns.at(1).value == Value(8));
    QVERIFY(v.ValidateGrid(&view));
    v.Fields().Item(QStringLiteral("NrColete")).setCaption(QStringLiteral("Nr. Col."));
    // Row 2 has NrColete 0 and Expeditor Null; its zero Greutate stays hidden.
    QCOMPARE(v.ErrMessage(), QStringLiteral("Nr. Col., Expeditor"));

    // Row 1 holds 3, 2.5 and "Ionescu"; its Null NrDocTransport is allowed.
    view.setCurrentIndex(proxy.index(1, 1));   // ID 1: everything present
    QVERIFY(v.ValidateGrid(&view));
    QCOMPARE(v.ErrMessage(), QString());
}

// A window validates on its save button while the user is still typing in a cell: the typed text
// counts, though the grid has not written it into the row yet.
void tst_Validate::gridCellStillInEdit()
{
    DbGrid grid;
    // Descending order makes grid row 0 the row with the Null Expeditor.
    grid.setDataSource(Connection::open(gCaleBazaDate + gNumeBD)
                           .queryUpdatable(QStringLiteral("SELECT ID_CerereTransfer, ID_CTAntet, NrColete, Greutate, "
                                                          "Expeditor, NrDocTransport FROM CV_Cerere_Transfer_Detalii "
                                                          "ORDER BY ID_CerereTransfer DESC")));
    grid.resize(700, 200);
    QVERIFY(FormDriver::showActive(&grid));
    const QModelIndex cell = GridDriver::cell(&grid, 0, QStringLiteral("Expeditor"));
    // The editor stays open, so "Popescu" exists only in the line edit.
    QLineEdit *editor = GridDriver::typeInCell(&grid, 0, QStringLiteral("Expeditor"), QStringLiteral("Popescu"));
    QVERIFY2(editor, "the cell did not open its editor");
    // The model still holds Null, which proves the value validated below comes from the editor.
    QVERIFY(grid.recordsetModel()->value(0, cell.column()).isNull());

    cValidate v;
    v.setSQLTable(kSql);
    QVERIFY(v.ValidateGrid(grid.view()));
    QCOMPARE(v.Fields().Item(QStringLiteral("Expeditor")).IsValid(), true);
    // Greutate is visible in this grid, so its 0 is reported next to NrColete.
    QCOMPARE(v.ErrMessage(), QStringLiteral("NrColete, Greutate"));
    // Select-all then Delete empties the editor without closing it, so Expeditor is refused again
    // and listed last, in column order.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QVERIFY(v.ValidateGrid(grid.view()));
    QCOMPARE(v.ErrMessage(), QStringLiteral("NrColete, Greutate, Expeditor"));
}

QTEST_MAIN(tst_Validate)
#include "tst_validate.moc"
