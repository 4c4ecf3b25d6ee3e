/*
 * Drives clsListLabel against a RecordingReportEngine. The engine stores every engine call as a
 * line of text, and the tests compare those lines, through steps() and definitions(prefix), with
 * the sequence they expect. Recordset builders supply master (rs) and detail (rsChild) rows,
 * previewSteps gives the fixed skeleton around a preview job's print loop, and Fixture pairs a
 * fresh recording engine with a fixed template path. The two ReportUi subclasses stand in for
 * dialogs when the real HtmlReportEngine is used: CancellingUi refuses template and printer
 * choice, and StoppingUi answers the progress box with false from a chosen point. Each test sets
 * the engine and file name, assigns the recordsets, then calls Print_Preview or Design and
 * inspects the record.
 */
#include "Clock.h"
#include "TestSupport.h"
#include "RecordingReportEngine.h"

#include "data/DeclType.h"
#include "data/Recordset.h"
#include "data/TvError.h"
#include "reporting/HtmlReportEngine.h"
#include "reporting/ReportDocument.h"
#include "reporting/ReportUi.h"
#include "reporting/clsListLabel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

Field col(const QString &name, int type)
{
    Field f;
    f.name = name;
    f.type = type;
    return f;
}

// Rows are appended in list order; an empty list gives a recordset with fields and no rows.
Recordset table(const QList<Field> &fields, const QList<QList<Value>> &rows)
{
    Recordset r(fields);
    for (const QList<Value> &row : rows)
        r.appendRow(row);
    return r;
}

// Row i holds the letter 'A'+i and 10.5*(i+1). With three rows the last Suma is 31,5, which the
// first test looks for.
Recordset details(int count)
{
    QList<QList<Value>> rows;
    for (int i = 0; i < count; ++i)
        rows.append({Value(QString(QChar('A' + i))), Value(10.5 * (i + 1))});
    return table({col(QStringLiteral("Denumire"), AdoType::VarWChar), col(QStringLiteral("Suma"), AdoType::Double)},
                 rows);
}

// Nr counts from 1 and Client is "Client N", so a test can tell from the defined values which
// master row was current.
Recordset masters(int count)
{
    QList<QList<Value>> rows;
    for (int i = 0; i < count; ++i)
        rows.append({Value(i + 1), Value(QStringLiteral("Client %1").arg(i + 1))});
    return table({col(QStringLiteral("Nr"), AdoType::Integer), col(QStringLiteral("Client"), AdoType::VarWChar)}, rows);
}

// This path is only text to the recording engine. It shows up in printStart and the preview calls,
// and its folder shows up in previewDisplay.
const QString kFile = QStringLiteral("/app/lst/Test.lst");

// The steps of a preview job around its print loop.
QStringList previewSteps(int projectType, const QStringList &loop)
{
    // defineFieldStart is expected only when the project type is LL::ProjectList.
    QStringList s{QStringLiteral("jobOpen 32"), QStringLiteral("defineVariableStart")};
    if (projectType == LL::ProjectList)
        s << QStringLiteral("defineFieldStart");
    // 512 is the mode the preview tests pass to Print_Preview; the final 0 becomes -1 when
    // printAndStartFailures passes 256.
    s << QStringLiteral("printStart %1 %2 512 0").arg(projectType).arg(kFile);
    s << loop;
    s << QStringLiteral("printFieldsEnd") << QStringLiteral("printEnd 0")
      << QStringLiteral("previewDisplay %1 /app/lst/").arg(kFile)
      << QStringLiteral("previewDeleteFiles %1 []").arg(kFile) << QStringLiteral("jobClose 7");
    return s;
}

// The field definitions sent right before each printFields call.
QStringList rowBeforeEachPrintFields(const QStringList &calls, const QString &field)
{
    // Keeps the value of the latest "field <name>=" call and emits it at each printFields. So
    // field A, printFields, field B, printFields, printFields gives [A, B, B], and a row resent
    // after a full page shows up as a repeat.
    QStringList rows;
    QString last;
    for (const QString &c : calls) {
        if (c.startsWith(QStringLiteral("field %1=").arg(field)))
            last = c.mid(c.indexOf('=') + 1);
        else if (c == QLatin1String("printFields"))
            rows << last;
    }
    return rows;
}

// The test keeps its own shared pointer to the engine so it can read the recorded calls after
// clsListLabel has used it.
struct Fixture {
    std::shared_ptr<RecordingReportEngine> engine = std::make_shared<RecordingReportEngine>();
    clsListLabel ll;
    Fixture()
    {
        // The engine is attached before the file name, the same order the other tests use.
        ll.setEngine(engine);
        ll.setFileName(kFile);
    }
};

// Refuses template and printer choice with ErrUserAborted. It counts designTemplate calls so a
// test can tell whether the designer was reached.
class CancellingUi final : public ReportUi {
public:
    int designs = 0;
    int selectTemplate(QWidget *, const QString &, QString &) override { return LL::ErrUserAborted; }
    void designTemplate(QWidget *, const QString &, int, const QString &, const ReportRecord &,
                        const ReportRecord &) override { ++designs; }
    int choosePrinter(QWidget *, const QString &) override { return LL::ErrUserAborted; }
    int printDocument(const ReportDocument &) override { return 0; }
    int showPreview(QWidget *, const QString &, const ReportDocument &) override { return 0; }
    bool showProgress(const QString &, int) override { return true; }
};

// Answers the progress box like a clerk who presses "Anulare" when a text that begins so shows
// for the given time (0: never).
class StoppingUi final : public ReportUi {
public:
    QString stopText;
    int stopAt = 0;
    QStringList progress;
    int previews = 0;
    // Counts only progress texts that begin with stopText. An empty stopText never counts, because
    // of the isEmpty test below.
    int seen = 0;
    int selectTemplate(QWidget *, const QString &, QString &) override { return LL::ErrUserAborted; }
    void designTemplate(QWidget *, const QString &, int, const QString &, const ReportRecord &,
                        const ReportRecord &) override {}
    int choosePrinter(QWidget *, const QString &) override { return LL::ErrUserAborted; }
    int printDocument(const ReportDocument &) override { return 0; }
    // Counts the previews and returns 0; StoppingUi expects this count to stay zero whenever the
    // PDF engine is used.
    int showPreview(QWidget *, const QString &, const ReportDocument &) override { return ++previews, 0; }
    bool showProgress(const QString &text, int) override
    {
        progress << text;
        if (text.startsWith(stopText) && !stopText.isEmpty())
            ++seen;
        // Returning false is the press of "Anulare". With stopAt 20 on "In Progres!", the first 19
        // matching boxes return true and the 20th returns false; stopAt 0 always continues.
        return stopAt == 0 || seen < stopAt;
    }
};

// The article lines of a tariff print through the program's template, without its master row:
// the progress box is asked before each row.
void tariffJob(clsListLabel &ll, int lines)
{
    QList<QList<Value>> rows;
    for (int i = 1; i <= lines; ++i)
        rows.append({Value(3), Value(QStringLiteral("ART%1").arg(i)), Value(QStringLiteral("Serviciu %1").arg(i)), Value(i * 1.25)});
    ll.rsChild = table({col("ID_Tarif", AdoType::Integer), col("ID_Articol", AdoType::VarWChar),
                        col("Denumire", AdoType::VarWChar), col("Tarif", AdoType::Double)},
                       rows);
    // The template is the one found under the test binary's folder, not a file written by the
    // test.
    ll.setFileName(TestSupport::binDir() + QStringLiteral("/lst/Tarif.lst"));
}

}

class tst_clsListLabel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::isolate(); }

    void oneMasterThreeDetailsInPreview()
    {
        Fixture f;
        f.ll.rs = masters(1);
        f.ll.rsChild = details(3);
        // Returns 0 on success. Mode 512 matches the one previewSteps writes into printStart.
        QCOMPARE(f.ll.Print_Preview(512), 0);
        // One progress box and one print for the master row, then one printFields per detail row.
        const QStringList loop{QStringLiteral("box In Progres! 1"), QStringLiteral("print"),
                               QStringLiteral("printFields"), QStringLiteral("printFields"),
                               QStringLiteral("printFields")};
        QCOMPARE(f.engine->steps(), previewSteps(LL::ProjectList, loop));
        QCOMPARE(rowBeforeEachPrintFields(f.engine->calls, QStringLiteral("Denumire")),
                 QStringList({"A text", "B text", "C text"}));
        QVERIFY(f.engine->calls.contains(QStringLiteral("field Suma=31,5 numeric")));
        // The loop leaves the detail recordset at its end.
        QVERIFY(f.ll.rsChild.eof());
    }

    void pageFullResendsTheRow()
    {
        Fixture f;
        f.ll.rs = masters(1);
        f.ll.rsChild = details(3);
        // Results are used in call order. The second printFields reports a full page, so the
        // wrapper starts a new page with print and sends row B again: four calls cover three rows.
        f.engine->printFieldsResults = {0, LL::ErrPageFull, 0, 0};
        f.ll.Print_Preview(512);
        const QStringList loop{QStringLiteral("box In Progres! 1"), QStringLiteral("print"),
                               QStringLiteral("printFields"), QStringLiteral("printFields"), QStringLiteral("print"),
                               QStringLiteral("printFields"), QStringLiteral("printFields")};
        QCOMPARE(f.engine->steps(), previewSteps(LL::ProjectList, loop));
        QCOMPARE(rowBeforeEachPrintFields(f.engine->calls, QStringLiteral("Denumire")),
                 QStringList({"A text", "B text", "B text", "C text"}));
    }

    void labelProjectWithTwoMasters()
    {
        Fixture f;
        f.ll.rs = masters(2);
        // With no detail recordset the project is a label project. The first printFieldsEnd
        // reports a full page, which forces a further print and a second printFieldsEnd (the one
        // in previewSteps).
        f.engine->printFieldsEndResults = {LL::ErrPageFull};
        f.ll.Print_Preview(512);
        QStringList loop{QStringLiteral("box In Progres! 1"), QStringLiteral("print"),
                         QStringLiteral("box In Progres! 1"), QStringLiteral("print"), QStringLiteral("printFieldsEnd")};
        QCOMPARE(f.engine->steps(), previewSteps(LL::ProjectLabel, loop));
        const QStringList clients = f.engine->definitions(QStringLiteral("var Client="));
        // Client 1 is defined twice, once for the definition pass before printStart and once when
        // its row prints; Client 2 only when it prints.
        QCOMPARE(clients, QStringList({"var Client=Client 1 text", "var Client=Client 1 text",
                                       "var Client=Client 2 text"}));
        QVERIFY(f.engine->calls.contains(QStringLiteral("var Nr=2 numeric")));
    }

    void valuesAndTypes()
    {
        Fixture f;
        const QDate d(2005, 7, 1);
        // The type 136 column is the chapter column that must not become a variable; the null
        // Currency must turn into empty text.
        f.ll.rs = table({col("Suma", AdoType::Currency), col("Pret", AdoType::Double), col("Data", AdoType::Date),
                         col("Ora", AdoType::Date), col("Activ", AdoType::Boolean), col("Nume", AdoType::VarWChar),
                         col("Copii", 136)},
                        {{Value::null(), Value(1234.5), Value(d), Value(QDateTime(d, QTime(14, 30))), Value(true),
                          Value(QStringLiteral("x")), Value(1)}});
        f.ll.rsChild = table({col("Suma", AdoType::Double), col("Nume", AdoType::VarWChar), col("Activ", AdoType::Boolean),
                              col("Data", AdoType::Date), col("Cod", AdoType::Integer)},
                             {{Value::null(), Value::null(), Value(false), Value(QStringLiteral("2005-07-01")),
                               Value(7)}});
        // The clock is pinned so DataTiparirii has a known value and is reset right after, so
        // later tests see the real time.
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 5)));
        f.ll.Print_Preview(512);
        Clock::reset();
        const QStringList vars = f.engine->definitions(QStringLiteral("var "));
        // A date with no time prints as dd.MM.yyyy and one with a time adds HH:mm:ss; a Boolean
        // prints True or False.
        QCOMPARE(vars.mid(0, 6), QStringList({"var Suma= text", "var Pret=1234,5 numeric", "var Data=01.07.2005 date",
                                              "var Ora=01.07.2005 14:30:00 date", "var Activ=True boolean",
                                              "var Nume=x text"}));
        // Six columns plus DataTiparirii make 7 variables, defined once in the definition pass and
        // once for the printed row: 14.
        QCOMPARE(vars.size(), 14);   // the chapter column is left out, in both passes
        // Every print also gets the moment it was made.
        QCOMPARE(vars.count(QStringLiteral("var DataTiparirii=12.12.2026 09:05:00 date")), 2);
        // Null values give empty text even for numeric fields, and ISO text in a date column is
        // reformatted as dd.MM.yyyy.
        QCOMPARE(f.engine->definitions(QStringLiteral("field ")).mid(0, 5),
                 QStringList({"field Suma= numeric", "field Nume= text", "field Activ=False boolean",
                              "field Data=01.07.2005 date", "field Cod=7 numeric"}));
    }

    void emptyDetailDefinesNeutralValues()
    {
        Fixture f;
        f.ll.rs = masters(1);
        // No detail rows means no printFields, yet each field is still defined once, with a
        // neutral value for its type.
        f.ll.rsChild = table({col("Suma", AdoType::Numeric), col("Activ", AdoType::Boolean), col("Data", AdoType::Date),
                              col("Nume", AdoType::VarWChar)}, {});
        f.ll.Print_Preview(512);
        QCOMPARE(f.engine->steps().count(QStringLiteral("printFields")), 0);
        const QStringList fields = f.engine->definitions(QStringLiteral("field "));
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields[0], QStringLiteral("field Suma=0 numeric"));
        QCOMPARE(fields[1], QStringLiteral("field Activ=False boolean"));
        // An empty date field takes today's date from QDate::currentDate; the fixed Clock is not
        // used here.
        QVERIFY2(fields[2].startsWith(QStringLiteral("field Data=%1").arg(QDate::currentDate().toString("dd.MM.yyyy"))),
                 qPrintable(fields[2]));
        QCOMPARE(fields[3], QStringLiteral("field Nume= text"));
    }

    void extraVariablesAndFields()
    {
        Fixture f;
        f.ll.rsChild = details(2);
        f.ll.VarsExtra.Add(QStringLiteral("DataJ"), LL::TypeDateJulian, Value(QDate(2005, 7, 1)));
        f.ll.VarsExtra.Add(QStringLiteral("Gol"), LL::TypeDateJulian, Value(QString()));
        f.ll.VarsExtra.Add(QStringLiteral("KO_BANCA"), LL::TypeText, Value::null());
        // The fourth argument true takes the value from the detail column of the same name, so the
        // empty Value given here is not what is sent.
        f.ll.VarsExtra.Add(QStringLiteral("Suma"), LL::TypeNumeric, Value(), true);
        f.ll.FieldsExtra.Add(QStringLiteral("Fix"), LL::TypeText, Value(QStringLiteral("f")), true);
        f.ll.Print_Preview(512);
        // A date sent as a Julian type turns into a day number; an empty string or a null value
        // turns into empty text.
        QVERIFY(f.engine->calls.contains(QStringLiteral("var DataJ=2453552 julian")));
        QVERIFY(f.engine->calls.contains(QStringLiteral("var Gol= julian")));
        QVERIFY(f.engine->calls.contains(QStringLiteral("var KO_BANCA= text")));
        QVERIFY(f.engine->calls.contains(QStringLiteral("var Suma=21 numeric")));
        // The extra field is defined once in the definition pass and once for each of the two
        // detail rows: 3.
        QCOMPARE(f.engine->definitions(QStringLiteral("field Fix=")).size(), 3);
        // Detail-only mode: the extra variables, one print, then the rows.
        QCOMPARE(f.engine->steps().mid(3, 6),
                 QStringList({"printStart 2 /app/lst/Test.lst 512 0", "print", "box In Progres! 1", "printFields",
                              "box In Progres! 1", "printFields"}));
    }

    // The Julian text is a whole day count. A time of day moves it to the nearest day, and exactly
    // noon is a tie that rounds to even.
    void julianDates_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("date") << Value(QDate(2005, 7, 1)) << QStringLiteral("2453552");
        QTest::newRow("zero date") << Value(QDate(1899, 12, 30)) << QStringLiteral("2415018");
        QTest::newRow("noon rounds to even") << Value(QDateTime(QDate(2005, 7, 1), QTime(12, 0))) << QStringLiteral("2453552");
        QTest::newRow("evening") << Value(QDateTime(QDate(2005, 7, 1), QTime(18, 0))) << QStringLiteral("2453553");
        QTest::newRow("locale text") << Value(QStringLiteral("01.07.2005")) << QStringLiteral("2453552");
    }
    void julianDates()
    {
        QFETCH(Value, value);
        QFETCH(QString, text);
        QCOMPARE(clsListLabel::julianText(value), text);
    }

    void childMoveCompleteStartsGroups()
    {
        Fixture f;
        f.ll.rs = masters(2);
        f.ll.rsChild = details(4);
        int moved = 0;
        // The callback runs once per detail row, 4 times here. It asks for a new group after the
        // 2nd and 4th rows, and each new group opens a box and a print of its own.
        f.ll.ChildMoveComplete = [&moved](bool &newGroup) { newGroup = (++moved % 2 == 0); };
        f.ll.Print_Preview(512);
        // Index 4 skips jobOpen, defineVariableStart, defineFieldStart and printStart.
        QCOMPARE(f.engine->steps().mid(4, 8),
                 QStringList({"box In Progres! 1", "print", "printFields", "printFields",
                              "box In Progres! 1", "print", "printFields", "printFields"}));
        QCOMPARE(moved, 4);

        // Detail-only: a group break starts a new print, but none after the last row.
        Fixture g;
        g.ll.rsChild = details(3);
        g.ll.ChildMoveComplete = [](bool &newGroup) { newGroup = true; };
        g.ll.Print_Preview(512);
        // With every row flagged, 3 rows give 3 prints: the opening one plus breaks after rows 1
        // and 2.
        QCOMPARE(g.engine->steps().count(QStringLiteral("print")), 3);
    }

    void beforeDefineEventsChangeWhatIsSent()
    {
        Fixture f;
        f.ll.rs = masters(1);
        f.ll.rsChild = details(1);
        QList<bool> designFlags;
        // The callbacks may change the name, value and type by reference before anything reaches
        // the engine; lDesign is true in the definition pass and false while printing.
        f.ll.BeforeDefineVariable = [&designFlags](QString &name, Value &value, int &type, bool &lDesign) {
            if (name == QLatin1String("Nr")) {
                name = QStringLiteral("Numar");
                value = Value(QStringLiteral("unu"));
                type = LL::TypeText;
                designFlags << lDesign;
            }
        };
        f.ll.BeforeDefineField = [](QString &name, Value &value, int &, bool &) {
            if (name == QLatin1String("Denumire"))
                value = Value(QStringLiteral("schimbat"));
        };
        f.ll.Print_Preview(512);
        // The renamed variable is sent under its new name in both passes, so Nr never reaches the
        // engine under that name.
        QCOMPARE(f.engine->definitions(QStringLiteral("var Numar=")),
                 QStringList({"var Numar=unu text", "var Numar=unu text"}));
        QCOMPARE(designFlags, QList<bool>({true, false}));
        QVERIFY(f.engine->calls.contains(QStringLiteral("field Denumire=schimbat text")));
    }

    void printAndStartFailures()
    {
        Fixture f;
        f.ll.rs = masters(1);
        // Mode 256 is not a preview. It shows the options dialog after printStart, and cancelling
        // it ends the job with the dialog's code.
        f.engine->optionsDialogResult = LL::ErrUserAborted;
        QCOMPARE(f.ll.Print_Preview(256), int(LL::ErrUserAborted));
        QCOMPARE(f.engine->steps(), QStringList({"jobOpen 32", "defineVariableStart",
                                                 "printStart 1 /app/lst/Test.lst 256 -1",
                                                 "printOptionsDialog Setare Vizualizare raport", "jobClose 7"}));

        Fixture g;
        g.ll.rs = masters(1);
        // A printStart failure is returned unchanged. The print loop is skipped, but the job is
        // still closed.
        g.engine->printStartResult = LL::ErrNoProject;
        QCOMPARE(g.ll.Print_Preview(512), int(LL::ErrNoProject));
        QCOMPARE(g.engine->steps().last(), QStringLiteral("jobClose 7"));
        QVERIFY(!g.engine->steps().contains(QStringLiteral("print")));

        Fixture h;
        h.ll.rs = masters(1);
        h.ll.Print_Preview(256);
        // A non-preview job records no preview call at all.
        QVERIFY(!h.engine->steps().join(' ').contains(QLatin1String("preview")));
    }

    void errorsReachTheCallerAndCloseTheJob()
    {
        Fixture f;
        f.ll.rsChild = details(1);
        // The extra variable is read from the detail columns, where Lipsa does not exist.
        f.ll.VarsExtra.Add(QStringLiteral("Lipsa"), LL::TypeText, Value(), true);
        try {
            f.ll.Print_Preview(512);
            QFAIL("a missing child column must raise");
        } catch (const TvError &e) {
            // The TvError reaches the caller with code 3265, and the job is closed first, so
            // isOpen is false afterwards.
            QCOMPARE(e.number(), 3265L);
        }
        QVERIFY(!f.engine->isOpen);
    }

    void design_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("steps");
        // A missing template skips the file selection and goes straight to the layout designer
        // with result 0.
        QTest::newRow("missing template") << false << 0 << 0
            << QStringList{"jobOpen 32", "defineVariableStart", "defineFieldStart",
                           "defineLayout Proiectare raport 2 %1", "jobClose 7"};
        // When the template exists, the selection dialog comes first; cancelling it returns its
        // code and the designer is not opened.
        QTest::newRow("dialog cancelled") << true << int(LL::ErrUserAborted) << int(LL::ErrUserAborted)
            << QStringList{"jobOpen 32", "defineVariableStart", "defineFieldStart", "selectFile Raport 2 %1",
                           "jobClose 7"};
        QTest::newRow("dialog confirmed") << true << 0 << 0
            << QStringList{"jobOpen 32", "defineVariableStart", "defineFieldStart", "selectFile Raport 2 %1",
                           "defineLayout Proiectare raport 2 %1", "jobClose 7"};
    }
    void design()
    {
        QFETCH(bool, exists);
        QFETCH(int, dialog);
        QFETCH(int, result);
        QFETCH(QStringList, steps);
        const QString path = TestSupport::tempDir() + QStringLiteral("/lst/Proiect.lst");
        // The folder is created and any old file removed so each data row starts from a known
        // state.
        QDir().mkpath(TestSupport::tempDir() + QStringLiteral("/lst"));
        QFile::remove(path);
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Fixture f;
        f.ll.setFileName(path);
        f.ll.rs = masters(2);
        f.ll.rsChild = details(2);
        f.engine->selectFileResult = dialog;
        QCOMPARE(f.ll.Design(), result);
        QCOMPARE(f.engine->steps(), steps.replaceInStrings(QStringLiteral("%1"), path));
        // Design defines only the first master row and the first detail row as sample values.
        QCOMPARE(f.engine->definitions(QStringLiteral("var Client=")), QStringList{"var Client=Client 1 text"});
        QCOMPARE(f.engine->definitions(QStringLiteral("field Denumire=")), QStringList{"field Denumire=A text"});
    }

    void designTakesTheChosenTemplate()
    {
        const QString dir = TestSupport::tempDir() + QStringLiteral("/lst/");
        QDir().mkpath(dir);
        QFile file(dir + QStringLiteral("Unu.lst"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        Fixture f;
        f.ll.setFileName(dir + QStringLiteral("Unu.lst"));
        // The file picked in the selection dialog replaces FileName, and TemplateFolder follows
        // it.
        f.engine->selectFileChoice = QStringLiteral("/alt/dosar/Doi.lst");
        QCOMPARE(f.ll.Design(), 0);
        QCOMPARE(f.ll.FileName(), QStringLiteral("/alt/dosar/Doi.lst"));
        QCOMPARE(f.ll.TemplateFolder(), QStringLiteral("/alt/dosar/"));
        QVERIFY(f.engine->steps().contains(QStringLiteral("defineLayout Proiectare raport 1 /alt/dosar/Doi.lst")));
    }

    void designWithTheRealEngineAndACancelledDialog()
    {
        const QString path = TestSupport::tempDir() + QStringLiteral("/Existent.lst");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        auto ui = std::make_shared<CancellingUi>();
        clsListLabel ll;
        ll.setEngine(std::make_shared<HtmlReportEngine>(ui));
        ll.setFileName(path);
        // With the real engine, an existing file goes through selectTemplate, which CancellingUi
        // aborts, so the designer is not reached.
        QCOMPARE(ll.Design(), int(LL::ErrUserAborted));
        QCOMPARE(ui->designs, 0);
        // A path that does not exist skips the selection and opens the designer once.
        ll.setFileName(path + QStringLiteral(".nou"));
        QCOMPARE(ll.Design(), 0);
        QCOMPARE(ui->designs, 1);
    }

    void folderFromFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        // The folder keeps its trailing separator with either kind of slash; a bare file name
        // gives an empty folder.
        QTest::newRow("backslashes") << QStringLiteral("C:\\A\\lst\\X.lst") << QStringLiteral("C:\\A\\lst\\");
        QTest::newRow("slashes") << QStringLiteral("/opt/tolvanix/lst/Tarif.lst") << QStringLiteral("/opt/tolvanix/lst/");
        QTest::newRow("no folder") << QStringLiteral("X.lst") << QString();
    }
    void folderFromFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        clsListLabel ll;
        ll.setFileName(path);
        QCOMPARE(ll.FileName(), path);
        QCOMPARE(ll.TemplateFolder(), folder);
    }

    void addVarsFromRecordset()
    {
        const Recordset info = table({col("DENUMIRE", AdoType::VarWChar), col("CAPITAL", AdoType::Currency),
                                      col("PLATITOR", AdoType::Boolean)},
                                     {{Value(QStringLiteral("Firma SRL")), Value(200.0), Value(true)}});
        clsListLabel ll;
        // Names are matched case-blind but stored as the recordset spells them. They are added in
        // the order of the list, with the ADO type mapped, so Currency becomes numeric.
        ll.AddVarsFromRecordset(info, {QStringLiteral("capital"), QStringLiteral("Denumire")});
        QCOMPARE(ll.VarsExtra.Count(), 2);
        QCOMPARE(ll.VarsExtra.Item(0).Nume, QStringLiteral("CAPITAL"));
        QCOMPARE(ll.VarsExtra.Item(0).Tip, int(LL::TypeNumeric));
        QCOMPARE(ll.VarsExtra.Item(0).Valoare.toDouble(), 200.0);
        QCOMPARE(ll.VarsExtra.Item(1).Valoare.toString(), QStringLiteral("Firma SRL"));
        QVERIFY(!ll.VarsExtra.Item(1).ValueIsInChild);

        try {
            // A name already in VarsExtra is refused with TvError 457, and a column the recordset
            // lacks also throws.
            ll.AddVarsFromRecordset(info, {QStringLiteral("DENUMIRE")});
            QFAIL("a second DENUMIRE must be refused");
        } catch (const TvError &e) {
            QCOMPARE(e.number(), 457L);
        }
        QVERIFY_THROWS_EXCEPTION(TvError, ll.AddVarsFromRecordset(info, {QStringLiteral("NUEXISTA")}));

        clsListLabel all;
        Recordset atEnd = info;
        atEnd.moveNext();
        // An empty list adds every column. With the recordset past its last row, each gets an
        // empty value and ValueIsInChild is set.
        all.AddVarsFromRecordset(atEnd, {});
        QCOMPARE(all.VarsExtra.Count(), 3);
        QVERIFY(all.VarsExtra.Item(QStringLiteral("platitor")).ValueIsInChild);
        QCOMPARE(all.VarsExtra.Item(2).Tip, int(LL::TypeBoolean));
        QVERIFY(all.VarsExtra.Item(2).Valoare.isEmpty());
    }

    void getLLTip_data()
    {
        QTest::addColumn<int>("ado");
        QTest::addColumn<int>("type");
        // Each listed ADO code must map to numeric, and the second loop to text; only 7 maps to a
        // date and 11 to a Boolean.
        for (int t : {2, 3, 4, 5, 6, 14, 17, 131})
            QTest::addRow("numeric %d", t) << t << int(LL::TypeNumeric);
        QTest::newRow("date") << 7 << int(LL::TypeDate);
        QTest::newRow("boolean") << 11 << int(LL::TypeBoolean);
        for (int t : {8, 72, 129, 130, 135, 200, 202, 203, 205})
            QTest::addRow("text %d", t) << t << int(LL::TypeText);
    }
    void getLLTip()
    {
        QFETCH(int, ado);
        QFETCH(int, type);
        QCOMPARE(clsListLabel::GetLLTip(ado), type);
    }

    void tariffTemplateEndToEnd()
    {
        // Only pdftotext is needed here, so the test skips only when that tool is missing.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        const QString pdf = TestSupport::tempDir() + QStringLiteral("/tarif.pdf");
        auto engine = std::make_shared<HtmlReportEngine>();
        engine->setPdfOutput(pdf);
        clsListLabel ll;
        ll.setEngine(engine);
        ll.rs = table({col("ID_Tarif", AdoType::Integer), col("DataInceput", AdoType::Date),
                       col("Observatii", AdoType::VarWChar), col("ID_Deviza", AdoType::VarWChar)},
                      {{Value(3), Value(QDate(2005, 7, 1)), Value(QStringLiteral("Tarif standard 2005")), Value::null()}});
        QList<QList<Value>> lines;
        for (int i = 1; i <= 12; ++i)
            lines.append({Value(3), Value(QStringLiteral("ART%1").arg(i)), Value(QStringLiteral("Serviciu %1").arg(i)),
                          Value(i * 1.25), Value(0.0), Value(0.0), Value(i % 2 == 0), Value(QStringLiteral("BUC"))});
        ll.rsChild = table({col("ID_Tarif", AdoType::Integer), col("ID_Articol", AdoType::VarWChar),
                            col("Denumire", AdoType::VarWChar), col("Tarif", AdoType::Double),
                            col("CantMax", AdoType::Double), col("PretStandard", AdoType::Double),
                            col("InValuta", AdoType::Boolean), col("UM", AdoType::VarWChar)},
                           lines);
        const Recordset info = table({col("DENUMIRE", AdoType::VarWChar), col("ORAS1", AdoType::VarWChar),
                                      col("BANCA", AdoType::VarWChar), col("CODFISCAL", AdoType::VarWChar)},
                                     {{Value(QStringLiteral("Vama & Co SRL")), Value(QStringLiteral("Bucuresti")),
                                       Value(QStringLiteral("Banca Comerciala")), Value(QStringLiteral("RO123456"))}});
        // Two company columns become variables by name; the bank and tax code are added by hand
        // under KO_ names.
        ll.AddVarsFromRecordset(info, {QStringLiteral("DENUMIRE"), QStringLiteral("ORAS1")});
        ll.VarsExtra.Add(QStringLiteral("KO_BANCA"), LL::TypeText, info.value(QStringLiteral("BANCA")));
        ll.VarsExtra.Add(QStringLiteral("KO_CODFISCAL"), LL::TypeText, info.value(QStringLiteral("CODFISCAL")));
        ll.setFileName(TestSupport::binDir() + QStringLiteral("/lst/Tarif.lst"));
        QCOMPARE(ll.Print_Preview(512), 0);

        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Only the finish is checked; a nonzero exit still leaves the output to be searched.
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString &expected : {QStringLiteral("Vama & Co SRL"), QStringLiteral("Bucuresti"),
                                        QStringLiteral("Banca Comerciala"), QStringLiteral("RO123456"),
                                        QStringLiteral("TARIF"), QStringLiteral("Tarif standard 2005"),
                                        QStringLiteral("01.07.2005"), QStringLiteral("Serviciu 12"),
                                        QStringLiteral("15"), QStringLiteral("Pagina 1 din 1")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in:\n") + text));
        // InValuta is true for even i, 6 of the 12 rows, so "DA" must appear as a whole word
        // exactly 6 times. Serviciu 12's tariff is 12*1.25 = 15.
        QCOMPARE(text.count(QRegularExpression(QStringLiteral("\\bDA\\b"))), 6);
    }
    // "Anulare" in the progress box stops the print between rows or between pages: the wrapper
    // ends with the user's abort, nothing is shown, and the PDF already at the path stays as it
    // was, with no half-written file beside it. Without a stop the whole PDF replaces it.
    void anulareStopsWithoutAHalfFile_data()
    {
        QTest::addColumn<QString>("stopText");
        QTest::addColumn<int>("stopAt");
        QTest::newRow("between rows") << QStringLiteral("In Progres!") << 20;
        QTest::newRow("between pages") << QStringLiteral("Pagina 2 din ") << 1;
        QTest::newRow("not stopped") << QString() << 0;
    }
    void anulareStopsWithoutAHalfFile()
    {
        QFETCH(QString, stopText);
        QFETCH(int, stopAt);
        // Each data row gets its own folder, named after its tag, so the file listing sees only
        // this row's output.
        const QDir dir(TestSupport::tempDir() + QStringLiteral("/anulare_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(dir.mkpath(QStringLiteral(".")));
        const QString pdf = dir.filePath(QStringLiteral("tarif.pdf"));
        {
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Known old content shows whether the file at the path was replaced.
            old.write("lista veche");
        }
        auto ui = std::make_shared<StoppingUi>();
        ui->stopText = stopText;
        ui->stopAt = stopAt;
        auto engine = std::make_shared<HtmlReportEngine>(ui);
        engine->setPdfOutput(pdf);
        clsListLabel ll;
        ll.setEngine(engine);
        tariffJob(ll, 60);

        const int code = ll.Print_Preview(512);
        // Only tarif.pdf may remain in the folder, whether the run finished or stopped.
        QCOMPARE(dir.entryList(QDir::Files), QStringList{QStringLiteral("tarif.pdf")});
        QFile result(pdf);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(ui->previews, 0);
        // The last progress call carries empty text, even after a stop.
        QCOMPARE(ui->progress.last(), QString());
        if (stopAt) {
            QCOMPARE(code, int(LL::ErrUserAborted));
            QCOMPARE(result.readAll(), QByteArray("lista veche"));
            QVERIFY(engine->lastError().isEmpty());
            // Stopped where asked: no row and no page after it.
            QCOMPARE(ui->seen, stopAt);
            // Filtering on "." drops those empty texts, so the last entry left is the box that was
            // answered with the stop.
            const QStringList shown = ui->progress.filter(QRegularExpression(QStringLiteral(".")));
            QVERIFY2(shown.last().startsWith(stopText), qPrintable(shown.join('|')));
        } else {
            QCOMPARE(code, 0);
            QVERIFY(result.readAll().startsWith("%PDF"));
            // Sixty rows mean sixty row boxes, and the rows fill two pages.
            QCOMPARE(ui->progress.count(QStringLiteral("In Progres!")), 60);
            QVERIFY2(ui->progress.contains(QStringLiteral("Pagina 2 din 2")), qPrintable(ui->progress.join('|')));
            QVERIFY(TestSupport::pdfText(pdf).contains(QStringLiteral("Serviciu 60")));
        }
    }
};

QTEST_MAIN(tst_clsListLabel)
#include "tst_clsListLabel.moc"
