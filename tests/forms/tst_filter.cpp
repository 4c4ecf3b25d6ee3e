/*
 * Tests the criteria window WhereBuilder against a throwaway SQLite file. Each test starts from
 * Parteneri and Tari as init recreates them. It picks fields and operators in the window's combo
 * boxes as a user would and types into the value editor. It then runs the BoundWhere the window
 * returns, SQL with ? placeholders plus a parameter list, on the same connection and compares the
 * partner codes that match. getWhere gives the same condition with the values written in as
 * literals, and some tests run that text too. init loads the fields from the base SQL before
 * showing the window; cleanup destroys the window before the connections are dropped and closed.
 */
#include "Connection.h"
#include "DbGrid.h"
#include "DeclType.h"
#include "Recordset.h"
#include "RecordingPresenter.h"
#include "TestSupport.h"
#include "TvError.h"
#include "WhereBuilder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

class tst_filter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noCriterionGivesEmptyText();
    void sqlFieldFiltersByItsExpression();
    void lookupPickFiltersByTheCode();
    void typedTextIsBoundAsTyped_data();
    void typedTextIsBoundAsTyped();
    void editorsFollowTheColumnType_data();
    void editorsFollowTheColumnType();
    void criteriaJoinWithAndOr();
    void textComparisonIgnoresCaseOfEveryLetter_data();
    void textComparisonIgnoresCaseOfEveryLetter();
    void pastedNulDoesNotCutThePattern_data();
    void pastedNulDoesNotCutThePattern();
    void numberCriterionThatIsNoNumberIsRefused_data();
    void numberCriterionThatIsNoNumberIsRefused();
    void removedAndAddedFieldComesLast();
    void computedDateColumnFiltersAsDate_data();
    void computedDateColumnFiltersAsDate();
    void fieldListTakesTheGivenWidth();
    void fieldsAreOfferedByTheListsCaptions();

private:
    // Adds one criterion row through the "cmdAdauga" button and returns its index, taken as the
    // last row. Its combo boxes are found by the object names cboCamp<i> and cboOperator<i>. A
    // caption or operator text the box does not hold makes findText return -1, which leaves that
    // box with nothing chosen instead of failing here.
    int addRow(const QString &caption, const QString &op);
    QStringList run(const BoundWhere &w) const;

    // The database file, created empty once in initTestCase and opened again by init for every
    // test.
    QString m_path;
    Connection m_cn;
    // Owned here so cleanup can destroy each test's window before its connection is released.
    std::unique_ptr<WhereBuilder> m_wb;
};

void tst_filter::initTestCase()
{
    // isolate returns the directory the file goes in; an empty file is enough for SQLite to start
    // a new database there.
    m_path = TestSupport::isolate() + "/filter.mdb";
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

void tst_filter::init()
{
    m_cn = Connection::open(m_path);
    // Dropped and recreated for every test, so rows a test adds or deletes (P5 and P6, the emptied
    // table) never reach the next one. The names carry an apostrophe, "50%", "--" and "_" to show
    // that typed text is matched literally. P4 has NULL Sold and Data for the empty-value
    // operator, and Data mixes a bare date with one that has a time of day.
    m_cn.executeScript(R"(
        DROP TABLE IF EXISTS Parteneri; DROP TABLE IF EXISTS Tari;
        CREATE TABLE Tari (Cod TEXT(2) PRIMARY KEY, Nume TEXT(40));
        INSERT INTO Tari VALUES ('RO', 'Romania'), ('DE', 'Germania'), ('FR', 'Franta');
        CREATE TABLE Parteneri (Cod TEXT(10) PRIMARY KEY, Denumire TEXT(60) COLLATE NOCASE, Sold CURRENCY,
                                Data DATETIME, Activ BOOLEAN, CodTara TEXT(2));
        INSERT INTO Parteneri VALUES
            ('P1', 'O''Brien 50% -- SRL', 100.5, '2024-03-01', 1, 'DE'),
            ('P2', 'O''Brien 50 SRL', 250, '2024-03-05 10:30:00', 0, 'RO'),
            ('P3', 'Alt 50% SRL', -20, '2024-02-28', 1, 'RO'),
            ('P4', 'Sticla_Nord', NULL, NULL, 0, 'FR');
    )");
    m_wb = std::make_unique<WhereBuilder>();
    m_wb->setConnection(m_cn);
    // The constant 'NU' AS Stare is no table column; sqlFieldFiltersByItsExpression gives it an
    // SQL expression to filter by. The six Parteneri columns plus Stare become the window's seven
    // fields.
    m_wb->setBaseSql("SELECT Cod, Denumire, Sold, Data, Activ, CodTara, 'NU' AS Stare FROM Parteneri LIMIT 1");
    m_wb->loadFields();
    m_wb->show();
    // Key clicks and the focus check in numberCriterionThatIsNoNumberIsRefused go to a window that
    // is already on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_wb.get()));
}

void tst_filter::cleanup()
{
    m_wb.reset();
    m_cn = Connection();
    Connection::closeAll();
}

int tst_filter::addRow(const QString &caption, const QString &op)
{
    QTest::mouseClick(m_wb->findChild<QPushButton *>("cmdAdauga"), Qt::LeftButton);
    const int i = m_wb->criterionCount() - 1;
    QComboBox *field = m_wb->findChild<QComboBox *>(QString("cboCamp%1").arg(i));
    field->setCurrentIndex(field->findText(caption));
    QComboBox *ops = m_wb->findChild<QComboBox *>(QString("cboOperator%1").arg(i));
    ops->setCurrentIndex(ops->findText(op));
    return i;
}

// Wraps w.sql in a full query, so it must be a complete boolean expression whose ? markers line up
// with w.params; ORDER BY Cod makes the result comparable with the tests' sorted code lists.
QStringList tst_filter::run(const BoundWhere &w) const
{
    const Recordset rs = m_cn.query("SELECT Cod FROM Parteneri WHERE " + w.sql + " ORDER BY Cod", w.params);
    QStringList codes;
    for (int r = 0; r < rs.recordCount(); ++r)
        codes << rs.valueAt(r, 0).toString();
    return codes;
}

void tst_filter::noCriterionGivesEmptyText()
{
    // With no criterion rows, both the display text and the bound condition are empty.
    QCOMPARE(m_wb->getWhere(), QString());
    QVERIFY(m_wb->whereClause().isEmpty());
    // A row without a value is no criterion either.
    addRow("Denumire", "contine");
    QCOMPARE(m_wb->getWhere(), QString());
    QVERIFY(m_wb->whereClause().params.isEmpty());
    // Seven fields: the six columns of Parteneri plus Stare.
    QCOMPARE(m_wb->fields().count(), 7);
}

void tst_filter::sqlFieldFiltersByItsExpression()
{
    // item returns a reference, so the caption and expression set here change the field the window
    // holds; refresh then shows them in the field lists.
    WhereField &stare = m_wb->fields().item("Stare");
    stare.caption = "Stare partener";
    stare.sqlField = "CASE WHEN Activ <> 0 THEN 'DA' ELSE 'NU' END";
    m_wb->refresh();
    const int i = addRow("Stare partener", "=");
    QTest::keyClicks(m_wb->valueEditor(i), "da");
    const BoundWhere w = m_wb->whereClause();
    // The expression goes in parentheses and is compared through a placeholder with
    // UNICODE_NOCASE, so the typed "da" matches 'DA', the value of the active partners P1 and P3.
    // The display text at the end writes the same "da" in as a quoted literal.
    QVERIFY(w.sql.contains("(CASE WHEN Activ <> 0 THEN 'DA' ELSE 'NU' END) = ? COLLATE UNICODE_NOCASE"));
    QVERIFY(!w.sql.contains("Stare"));
    QCOMPARE(run(w), QStringList({"P1", "P3"}));
    QCOMPARE(m_wb->getWhere(), QString("((CASE WHEN Activ <> 0 THEN 'DA' ELSE 'NU' END) = 'da' COLLATE UNICODE_NOCASE)"));
}

void tst_filter::lookupPickFiltersByTheCode()
{
    // With lookupSql set, the value editor is a combo box listing Nume ordered by name (Franta,
    // Germania, Romania), while the criterion binds the matching Cod. Down from the first item
    // selects Germania, so the single parameter is DE and only P1 matches.
    WhereField &tara = m_wb->fields().item("CodTara");
    tara.caption = "Tara";
    tara.lookupSql = "SELECT Cod, Nume FROM Tari ORDER BY Nume";
    m_wb->refresh();
    const int i = addRow("Tara", "=");
    auto *combo = qobject_cast<QComboBox *>(m_wb->valueEditor(i));
    QVERIFY(combo);
    QCOMPARE(combo->itemText(1), QString("Germania"));
    combo->setCurrentIndex(0);
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), QString("Germania"));
    const BoundWhere w = m_wb->whereClause();
    QCOMPARE(w.params.size(), 1);
    QCOMPARE(w.params[0].toString(), QString("DE"));
    QCOMPARE(run(w), QStringList({"P1"}));
}

void tst_filter::typedTextIsBoundAsTyped_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    // Each row gives an operator, the typed text and the codes it must match. "50%" matches P1 and
    // P3 but not P2's "50 SRL", and "a_n" matches only P4's "Sticla_Nord", so neither % nor _ acts
    // as a LIKE wildcard. "not equal" keeps P4, whose name is not NULL. The last row's quote and
    // comment marker match nothing and break nothing.
    QTest::newRow("contains apostrophe, percent and dashes") << "contine" << "n 50% --" << QStringList{"P1"};
    QTest::newRow("equal to the whole name") << "=" << "o'brien 50% -- srl" << QStringList{"P1"};
    QTest::newRow("percent is no wildcard") << "contine" << "50%" << QStringList{"P1", "P3"};
    QTest::newRow("underscore is no wildcard") << "contine" << "a_n" << QStringList{"P4"};
    QTest::newRow("starts with apostrophe name") << "incepe cu" << "O'B" << QStringList{"P1", "P2"};
    QTest::newRow("ends with") << "se termina cu" << "-- SRL" << QStringList{"P1"};
    QTest::newRow("not equal") << "<>" << "O'Brien 50 SRL" << QStringList{"P1", "P3", "P4"};
    QTest::newRow("comment and quote do nothing") << "=" << "x' OR 1=1 --" << QStringList{};
}

void tst_filter::typedTextIsBoundAsTyped()
{
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    const int i = addRow("Denumire", op);
    QTest::keyClicks(m_wb->valueEditor(i), text);
    const BoundWhere w = m_wb->whereClause();
    // The typed text never appears in the SQL, and every ? has its parameter.
    QVERIFY(!w.sql.contains(text));
    QCOMPARE(w.sql.count('?'), w.params.size());
    QCOMPARE(run(w), codes);
    // The display text is a sound SQL literal too.
    const Recordset shown = m_cn.query("SELECT COUNT(*) FROM Parteneri WHERE " + m_wb->getWhere());
    QCOMPARE(shown.valueAt(0, 0).toInt(), int(codes.size()));
}

void tst_filter::editorsFollowTheColumnType_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("editorClass");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    // Rows: field, operator, expected editor class, what is typed or picked, and the matching
    // codes. "100,25" is read with a decimal comma, so > 100.25 keeps P1 (100.5) and P2 (250).
    // "este vid" with nothing typed matches P4's NULL Sold. "=" 2024-03-05 matches P2, stored at
    // 10:30 that day, so dates compare by day. Before 2024-03-01 keeps only P3 (2024-02-28), and
    // "Nu" on Activ matches P2 and P4.
    QTest::newRow("number in the locale") << "Sold" << ">" << "QLineEdit" << "100,25" << QStringList{"P1", "P2"};
    QTest::newRow("number empty") << "Sold" << "este vid" << "QLineEdit" << "" << QStringList{"P4"};
    QTest::newRow("date with time part") << "Data" << "=" << "DatePicker" << "2024-03-05" << QStringList{"P2"};
    QTest::newRow("date before") << "Data" << "<" << "DatePicker" << "2024-03-01" << QStringList{"P3"};
    QTest::newRow("boolean") << "Activ" << "=" << "QComboBox" << "Nu" << QStringList{"P2", "P4"};
}

void tst_filter::editorsFollowTheColumnType()
{
    QFETCH(QString, field);
    QFETCH(QString, op);
    QFETCH(QString, editorClass);
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    const int i = addRow(field, op);
    QWidget *editor = m_wb->valueEditor(i);
    // The exact class name is compared, so a subclass of the expected editor would fail here.
    QCOMPARE(QString(editor->metaObject()->className()), editorClass);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        QTest::keyClicks(line, typed);
    else if (auto *date = qobject_cast<QDateEdit *>(editor))
        date->setDate(QDate::fromString(typed, Qt::ISODate));
    else if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentIndex(combo->findText(typed));
    QCOMPARE(run(m_wb->whereClause()), codes);
}

void tst_filter::criteriaJoinWithAndOr()
{
    // "Cod Tara" is how CodTara is offered without a caption: its name split into words. The
    // second row starts joined by "SI", and its boolean editor starts on a value that keeps active
    // partners. So "ro" and active leaves P3, and switching the join to index 1 gives P1, P2 and
    // P3.
    int i = addRow("Cod Tara", "=");
    QTest::keyClicks(m_wb->valueEditor(i), "ro");
    i = addRow("Activ", "=");
    QCOMPARE(m_wb->joinBox(i)->currentText(), QString("SI"));
    QCOMPARE(run(m_wb->whereClause()), QStringList({"P3"}));
    m_wb->joinBox(i)->setCurrentIndex(1);
    QCOMPARE(run(m_wb->whereClause()), QStringList({"P1", "P2", "P3"}));
    // The delete button is the tool button in the row widget holding "valoare0", the first row's
    // editor. Once that row is gone only the Activ criterion remains, matching P1 and P3.
    QTest::mouseClick(m_wb->findChild<QWidget *>("valoare0")->parentWidget()->findChild<QToolButton *>(),
                      Qt::LeftButton);
    QCOMPARE(m_wb->criterionCount(), 1);
    QCOMPARE(run(m_wb->whereClause()), QStringList({"P1", "P3"}));
}

void tst_filter::textComparisonIgnoresCaseOfEveryLetter_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    // Rows give the operator, the text and the codes. Typed in either case, "=" matches both P5
    // and P6, which the test inserts with the same name in upper and lower case. "<>" keeps only
    // P1 to P4, and "contine" matches both new rows.
    QTest::newRow("equal") << "=" << QString::fromUtf8("șoseaua nord ăîâț") << QStringList{"P5", "P6"};
    QTest::newRow("equal, upper typed") << "=" << QString::fromUtf8("ȘOSEAUA NORD ĂÎÂȚ") << QStringList{"P5", "P6"};
    QTest::newRow("not equal") << "<>" << QString::fromUtf8("Șoseaua Nord Ăîâț") << QStringList{"P1", "P2", "P3", "P4"};
    QTest::newRow("contains") << "contine" << QString::fromUtf8("șoseaua") << QStringList{"P5", "P6"};
}

void tst_filter::textComparisonIgnoresCaseOfEveryLetter()
{
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    // Denumire is declared case-blind for ASCII only; the filter ignores case for every letter.
    m_cn.execute("INSERT INTO Parteneri (Cod, Denumire) VALUES ('P5', ?), ('P6', ?)",
                 {Value(QString::fromUtf8("ȘOSEAUA NORD ĂÎÂȚ")), Value(QString::fromUtf8("șoseaua nord ăîâț"))});
    const int i = addRow("Denumire", op);
    // Typed key by key, letters outside Latin-1 too.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, m_wb->valueEditor(i), Qt::Key_unknown, QString(c), Qt::NoModifier);
    // The editor must hold the text exactly before the condition is checked, so a lost key fails
    // here rather than as a wrong match.
    QCOMPARE(qobject_cast<QLineEdit *>(m_wb->valueEditor(i))->text(), text);
    QCOMPARE(run(m_wb->whereClause()), codes);
}

void tst_filter::pastedNulDoesNotCutThePattern_data()
{
    // Cut at the NUL, each pattern would match names that have nothing after it.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    // Traced for "contains": cut at the NUL, "50% SRL" would match P3's "Alt 50% SRL"; kept whole,
    // with the "x" after it, it matches nothing.
    QTest::newRow("contains") << "contine" << "50% SRL";
    QTest::newRow("starts with") << "incepe cu" << "Alt 50% SRL";
    QTest::newRow("ends with") << "se termina cu" << "SRL";
}

void tst_filter::pastedNulDoesNotCutThePattern()
{
    QFETCH(QString, op);
    QFETCH(QString, text);
    const int i = addRow("Denumire", op);
    // A NUL cannot be typed, only pasted.
    qobject_cast<QLineEdit *>(m_wb->valueEditor(i))->setText(text + QChar(0) + "x");
    QCOMPARE(run(m_wb->whereClause()), QStringList());
}

void tst_filter::numberCriterionThatIsNoNumberIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    // None of these texts is a number: letters, a number followed by a unit, and two decimal
    // commas.
    QTest::newRow("letters") << "abc";
    QTest::newRow("number and unit") << "100 lei";
    QTest::newRow("two decimal commas") << "1,2,3";
}

void tst_filter::numberCriterionThatIsNoNumberIsRefused()
{
    QFETCH(QString, typed);
    RecordingPresenter messages;
    const int i = addRow("Sold", ">");
    // A second row, left without a value, follows the refused one; the focus must still go back to
    // row i's editor.
    addRow("Cod", "contine");
    QTest::keyClicks(m_wb->valueEditor(i), typed);
    const QString message = QString("Valoarea \"%1\" data pentru Sold nu este un numar !").arg(typed);
    // Both forms of the condition throw TvError, and checkCriteria returns false. Across all three
    // calls only one message results: a critical box that names the field by its caption, with the
    // focus back on the bad editor.
    QVERIFY_THROWS_EXCEPTION(TvError, m_wb->whereClause());
    QVERIFY_THROWS_EXCEPTION(TvError, m_wb->getWhere());
    QVERIFY(!m_wb->checkCriteria());
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.lastPrompt(), message);
    QVERIFY(messages.shown.last().buttons & vbCritical);
    QVERIFY(m_wb->valueEditor(i)->hasFocus());

    // Once the value is a number the criteria pass.
    qobject_cast<QLineEdit *>(m_wb->valueEditor(i))->setText("100");
    // Once the value is 100, > 100 keeps P1 (100.5) and P2 (250).
    QVERIFY(m_wb->checkCriteria());
    QCOMPARE(run(m_wb->whereClause()), QStringList({"P1", "P2"}));
}

void tst_filter::removedAndAddedFieldComesLast()
{
    // A copy is taken before the field is removed and given a new caption; contains ignores case,
    // as "denumire" is gone once "Denumire" is removed. add puts the field back at the end, and a
    // new row's field combo follows that order: Cod first, "Nume partener" last. "alt" at the
    // start of the name then matches P3.
    WhereField den = m_wb->fields().item("Denumire");
    den.caption = "Nume partener";
    m_wb->fields().remove("Denumire");
    QVERIFY(!m_wb->fields().contains("denumire"));
    m_wb->fields().add(den);
    m_wb->refresh();
    QCOMPARE(m_wb->fields().at(m_wb->fields().count() - 1).name, QString("Denumire"));
    const int i = addRow("Nume partener", "incepe cu");
    QComboBox *box = m_wb->fieldBox(i);
    QCOMPARE(box->itemText(box->count() - 1), QString("Nume partener"));
    QCOMPARE(box->itemText(0), QString("Cod"));
    QTest::keyClicks(m_wb->valueEditor(i), "alt");
    QCOMPARE(run(m_wb->whereClause()), QStringList({"P3"}));
}

void tst_filter::computedDateColumnFiltersAsDate_data()
{
    QTest::addColumn<bool>("emptyTable");
    QTest::newRow("empty table") << true;
    QTest::newRow("full table") << false;
}

// A computed column has no declared type; SQLite reports none on an empty table and TEXT on a
// full one. Given its type, it is filtered by date, time of day ignored, as the window's list reads it.
void tst_filter::computedDateColumnFiltersAsDate()
{
    // The fields are loaded with Parteneri either emptied or full. Pastrate keeps a copy of the
    // rows so they can be put back before the query.
    QFETCH(bool, emptyTable);
    const QString base = "SELECT Cod, datetime(Data, '+30 days') AS Scadenta FROM Parteneri";
    m_cn.executeScript("CREATE TEMP TABLE Pastrate AS SELECT * FROM Parteneri");
    if (emptyTable)
        m_cn.execute("DELETE FROM Parteneri");
    // The computed column is read through a subquery with LIMIT 1, in the same form as the
    // window's base SQL.
    m_wb->setBaseSql("SELECT * FROM (" + base + ") LIMIT 1");
    m_wb->loadFields();
    QCOMPARE(m_wb->fields().item("Scadenta").kind(), WhereField::Text);
    // setFieldType turns the field's kind from Text to Date by hand.
    m_wb->setFieldType("Scadenta", AdoType::Date);
    QCOMPARE(m_wb->fields().item("Scadenta").kind(), WhereField::Date);
    m_wb->loadFields();   // the type given stays
    QCOMPARE(m_wb->fields().item("Scadenta").kind(), WhereField::Date);

    int i = addRow("Scadenta", "=");
    auto *date = qobject_cast<QDateEdit *>(m_wb->valueEditor(i));
    QVERIFY(date);
    date->setDate(QDate(2024, 4, 4));   // P2: 2024-03-05 10:30 + 30 days
    if (emptyTable)
        m_cn.execute("INSERT INTO Parteneri SELECT * FROM Pastrate");
    m_cn.execute("DROP TABLE Pastrate");
    const auto codes = [&](const BoundWhere &w) {
        // Queries the same computed column through a subquery aliased S, so w.sql can name
        // Scadenta as a plain column.
        const Recordset rs = m_cn.query("SELECT Cod FROM (" + base + ") S WHERE " + w.sql + " ORDER BY Cod", w.params);
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.valueAt(r, 0).toString();
        return out;
    };
    // Compared by day, P2's 2024-04-04 10:30 equals the date picked. "<" keeps P1 (2024-03-31) and
    // P3 (2024-03-29, as 2024 has 29 February). "este vid" keeps P4, whose NULL Data gives a NULL
    // date.
    QCOMPARE(codes(m_wb->whereClause()), QStringList({"P2"}));
    m_wb->operatorBox(i)->setCurrentIndex(m_wb->operatorBox(i)->findText("<"));
    QCOMPARE(codes(m_wb->whereClause()), QStringList({"P1", "P3"}));
    m_wb->operatorBox(i)->setCurrentIndex(m_wb->operatorBox(i)->findText("este vid"));
    QCOMPARE(codes(m_wb->whereClause()), QStringList({"P4"}));
}

void tst_filter::fieldListTakesTheGivenWidth()
{
    // setFieldListWidth(3000) comes out as 200 pixels, both for the row added before it and for
    // the one added after. Resizing the window to 300 or 900 pixels does not change it.
    const int before = addRow("Cod", "=");
    m_wb->setFieldListWidth(3000);
    const int after = addRow("Sold", ">");
    for (int width : {300, 900}) {
        m_wb->resize(width, m_wb->height());
        QCoreApplication::processEvents();
        QCOMPARE(m_wb->fieldBox(before)->width(), 200);
        QCOMPARE(m_wb->fieldBox(after)->width(), 200);
    }
}

// A field the window did not caption is offered by the caption of its column in the list, else by
// its name in words; the window's own captions stay; a refused number names the field so too.
void tst_filter::fieldsAreOfferedByTheListsCaptions()
{
    // Facturi's column names are joined words and prefixes. Only Nr gets a caption from the
    // window, so the other offered names come from the list's column captions or are made from the
    // names.
    m_cn.executeScript("DROP TABLE IF EXISTS Facturi; CREATE TABLE Facturi (ID_Factura INTEGER, DataScadenta DATE, "
                       "IsTAROM BOOLEAN, InLei BOOLEAN, CotaTVA INTEGER, NrDVI TEXT, HDComision BOOLEAN, Nr TEXT);");
    m_wb->setBaseSql("SELECT * FROM Facturi LIMIT 1");
    m_wb->loadFields();
    m_wb->fields().item("Nr").caption = "NUMAR";
    DbGrid list;
    list.setDataSource(m_cn.query("SELECT * FROM Facturi"));
    list.column("DataScadenta").setCaption("Scadenta");
    list.column("InLei").setCaption("InLei");
    // The caption grid is given by pointer to the list on the stack, before the criterion is
    // added.
    m_wb->setCaptionGrid(&list);
    const int i = m_wb->addCriterion();
    QStringList offered;
    for (int f = 0; f < m_wb->fieldBox(i)->count(); ++f)
        offered << m_wb->fieldBox(i)->itemText(f);
    // By position: ID_Factura is offered as "Cod Factura", DataScadenta by its list caption
    // "Scadenta", IsTAROM as "TAROM", and InLei as "In Lei" although its list caption equals its
    // name. HDComision appears as "Comision in valuta", and Nr by the window's own "NUMAR".
    QCOMPARE(offered, (QStringList{"Cod Factura", "Scadenta", "TAROM", "In Lei", "Cota TVA", "Nr DVI", "Comision in valuta", "NUMAR"}));
    // The item data keeps the field name behind the caption.
    QCOMPARE(m_wb->fieldBox(i)->itemData(1).toString(), QString("DataScadenta"));

    m_wb->fieldBox(i)->setCurrentIndex(m_wb->fieldBox(i)->findText("Cota TVA"));
    // A non-number in Cota TVA makes checkCriteria's message name the field by that offered
    // caption.
    qobject_cast<QLineEdit *>(m_wb->valueEditor(i))->setText("x");
    RecordingPresenter messages;
    QVERIFY(!m_wb->checkCriteria());
    QCOMPARE(messages.lastPrompt(), QString("Valoarea \"x\" data pentru Cota TVA nu este un numar !"));
}

QTEST_MAIN(tst_filter)
#include "tst_filter.moc"
