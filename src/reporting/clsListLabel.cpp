/*
 * Feeds a report engine from a master recordset rs and a detail recordset rsChild. Design and
 * Print_Preview each open an engine job, define every variable and field from the first rows, and
 * close the job on every exit through JobCloser. textFor turns each value to text before the
 * engine sees it, after the BeforeDefineVariable or BeforeDefineField hook has been called.
 * Printing walks rs row by row, defines the variables, prints them, and then prints detail rows
 * through printRow until rsChild ends or ChildMoveComplete asks for a new group. The engine comes
 * from the factory set by setEngineFactory, otherwise a new HtmlReportEngine, and the object keeps
 * it.
 */
#include "clsListLabel.h"

#include "HtmlReportEngine.h"
#include "WidgetReportUi.h"

#include "Clock.h"
#include "DataError.h"
#include "DeclType.h"
#include "DateUtil.h"
#include "TvError.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace {

constexpr int kLanguage = 32;
constexpr int kAdoChapter = 136;
constexpr qint64 kJulianOffset = 2415018;
// A row the engine keeps refusing as "page full" even on a fresh page can never fit.
constexpr int kMaxPageFullRetries = 10;

const QString kBoxText = QStringLiteral("In Progres!");

// A process-wide factory shared by every clsListLabel. It stays empty until setEngineFactory and
// is used only when an object has no engine yet.
clsListLabel::EngineFactory &engineFactory()
{
    static clsListLabel::EngineFactory factory;
    return factory;
}

// Master columns: the type follows the kind of the current value, not the declared type.
int typeOfValue(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Int:
    case Value::Kind::Long:
    case Value::Kind::Double:
    case Value::Kind::Currency:
        return LL::TypeNumeric;
    case Value::Kind::Date:
    case Value::Kind::DateTime:
        return LL::TypeDate;
    case Value::Kind::Bool:
        return LL::TypeBoolean;
    default:
        return LL::TypeText;
    }
}

Value asDate(const Value &v)
{
    if (v.kind() == Value::Kind::Date || v.kind() == Value::Kind::DateTime)
        return v;
    const QDateTime dt = v.toDateTime();
    // A value whose time is midnight becomes a plain Date; one at 14:30 stays a DateTime.
    return dt.time() == QTime(0, 0) ? Value(dt.date()) : Value(dt);
}

// The current value of a column, or Null when the recordset has no current row.
Value currentValue(const Recordset &r, int column)
{
    return (r.bof() || r.eof()) ? Value::null() : r.value(column);
}

int columnOf(const Recordset &r, const QString &name)
{
    const int column = r.fieldIndex(name);
    if (column < 0)
        throw TvError(DataError::ItemNotFound,
                      QStringLiteral("Elementul cerut (dupa nume sau pozitie) nu exista in colectie."));
    return column;
}

}

clsListLabel::clsListLabel() = default;
clsListLabel::~clsListLabel() = default;

void clsListLabel::setEngineFactory(EngineFactory factory)
{
    engineFactory() = std::move(factory);
}

void clsListLabel::setFileName(const QString &path)
{
    m_fileName = path;
    // Either separator counts, whichever comes last. "a/b\c.lst" gives the folder "a/b\" with its
    // separator kept, and a bare name gives an empty folder.
    const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    m_folder = cut >= 0 ? path.left(cut + 1) : QString();
}

int clsListLabel::GetLLTip(int adoType)
{
    switch (adoType) {
    case AdoType::SmallInt:
    case AdoType::Integer:
    case AdoType::Single:
    case AdoType::Double:
    case AdoType::Currency:
    case AdoType::Decimal:
    case AdoType::TinyInt:
    case AdoType::UnsignedTinyInt:
    case AdoType::BigInt:
    case AdoType::Numeric:
        return LL::TypeNumeric;
    case AdoType::Date:
        return LL::TypeDate;
    case AdoType::Boolean:
        return LL::TypeBoolean;
    default:
        return LL::TypeText;
    }
}

QString clsListLabel::valueText(const Value &value)
{
    QLocale locale;
    // Numbers lose grouping but keep the locale's decimal point, so 1234.5 reads "1234,5" where
    // the decimal point is a comma.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (value.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null:
        return QString();
    case Value::Kind::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Value::Kind::Int:
    case Value::Kind::Long:
        return locale.toString(value.toLongLong());
    case Value::Kind::Double:
        // Fifteen significant digits in 'g' form, so 0.1 prints as "0.1" without the tail of its
        // binary form.
        return locale.toString(value.toDouble(), 'g', 15);
    case Value::Kind::Currency:
        // Every digit: an amount of the money range has up to 19, more than a double keeps.
        return value.toCurrency().toString().replace(QLatin1Char('.'), locale.decimalPoint());
    case Value::Kind::Date:
        return DateUtil::formatLocal(value.toDate(), locale);
    case Value::Kind::DateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? DateUtil::formatLocal(dt.date(), locale)
                                        : DateUtil::formatLocal(dt, locale);
    }
    case Value::Kind::Bytes:
        return QString::fromUtf8(value.raw().toByteArray());
    case Value::Kind::String:
        break;
    }
    return value.toString();
}

QString clsListLabel::julianText(const Value &value)
{
    double days = 0;
    // Dates and texts go through the OLE day count; any other value is taken as a day count
    // already. Example: 45000.6 rounds to 45001 before kJulianOffset is added.
    if (value.isDate() || value.isString())
        days = DateUtil::toOleDate(value.toDateTime());
    else
        days = value.toDouble();
    return QString::number(static_cast<qint64>(std::nearbyint(days)) + kJulianOffset);
}

QString clsListLabel::textFor(const Value &value, int type)
{
    // Null, Empty and an empty string count as blank. A blank value is never converted as a Julian
    // date, and valueText gives "" for it.
    const bool blank = value.isNull() || value.isEmpty() || (value.isString() && value.toString().isEmpty());
    return type == LL::TypeDateJulian && !blank ? julianText(value) : valueText(value);
}

void clsListLabel::defineVariable(QString name, Value value, int type, bool lDesign)
{
    // The hook receives this function's own copies of name, value and type before textFor converts
    // the value.
    if (BeforeDefineVariable)
        BeforeDefineVariable(name, value, type, lDesign);
    m_engine->defineVariable(m_job, name, textFor(value, type), type);
}

void clsListLabel::defineField(QString name, Value value, int type, bool lDesign)
{
    if (BeforeDefineField)
        BeforeDefineField(name, value, type, lDesign);
    m_engine->defineField(m_job, name, textFor(value, type), type);
}

void clsListLabel::defineVariables(bool lDesign)
{
    if (!rs.isNone()) {
        // Master columns take their type from the current value. The same column can be a number
        // for one row and text for a row where it is Null.
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const Field &f = rs.field(i);
            if (f.type == kAdoChapter)
                continue;
            const Value v = currentValue(rs, i);
            if (v.isNull()) {
                defineVariable(f.name, QString(), LL::TypeText, lDesign);
                continue;
            }
            const int type = typeOfValue(v);
            defineVariable(f.name, type == LL::TypeDate ? asDate(v) : v, type, lDesign);
        }
    }
    for (const clsFieldVarDescription &extra : VarsExtra) {
        Value v = extra.Valoare;
        // These entries read the detail's current row. A name missing from rsChild throws, and no
        // current row gives Null.
        if (extra.ValueIsInChild) {
            if (rsChild.isNone())
                throw TvError(DataError::ObjectNotSet, QStringLiteral("Obiectul nu este pregatit (nu a fost initializat)"));
            v = currentValue(rsChild, columnOf(rsChild, extra.Nume));
        }
        defineVariable(extra.Nume, v, extra.Tip, lDesign);
    }
    // Every print may show the moment it was made.
    defineVariable(QStringLiteral("DataTiparirii"), Value(Clock::now()), LL::TypeDate, lDesign);
}

void clsListLabel::defineFields(bool lDesign)
{
    if (rsChild.isNone())
        return;
    // With no current detail row, every column still gets a value of its type (0, false, the
    // current time or ""), so the job knows every field.
    const bool noRow = rsChild.bof() || rsChild.eof();
    for (int i = 0; i < rsChild.fieldCount(); ++i) {
        const Field &f = rsChild.field(i);
        const int type = GetLLTip(f.type);
        Value v;
        if (noRow) {
            switch (type) {
            case LL::TypeNumeric: v = Value(0); break;
            case LL::TypeBoolean: v = Value(false); break;
            case LL::TypeDate: v = Value(QDateTime::currentDateTime()); break;
            default: v = Value(QString()); break;
            }
        } else {
            v = rsChild.value(i);
            // A Null detail value becomes "" but keeps the column's declared type.
            if (v.isNull())
                v = Value(QString());
            else if (type == LL::TypeDate)
                v = asDate(v);
        }
        defineField(f.name, v, type, lDesign);
    }
    for (const clsFieldVarDescription &extra : FieldsExtra)
        defineField(extra.Nume, extra.Valoare, extra.Tip, lDesign);
}

void clsListLabel::AddVarsFromRecordset(const Recordset &rst, const QStringList &Fields)
{
    // A TvError raised while reading the value leaves an empty Value in the description instead of
    // stopping the addition.
    auto describe = [&rst](int column, bool inChild) {
        const Field &f = rst.field(column);
        clsFieldVarDescription d;
        d.Nume = f.name;
        d.Tip = GetLLTip(f.type);
        d.ValueIsInChild = inChild;
        try {
            d.Valoare = rst.value(column);
        } catch (const TvError &) {
            d.Valoare = Value();
        }
        return d;
    };
    // Named columns are copied now with their current values. Without names, every column is added
    // and marked to be read from rsChild at each definition. A missing name or a name already in
    // VarsExtra throws, and the additions made before it stay.
    if (!Fields.isEmpty()) {
        for (const QString &name : Fields) {
            VarsExtra.Add(describe(columnOf(rst, name), false));
        }
    } else {
        for (int i = 0; i < rst.fieldCount(); ++i)
            VarsExtra.Add(describe(i, true));
    }
}

int clsListLabel::printRow()
{
    defineFields(false);
    int r = m_engine->printFields(m_job);
    // On page full the engine is told to print and the row is tried again, up to
    // kMaxPageFullRetries times. After that the row is left behind whatever the last answer.
    for (int retry = 0; r == LL::ErrPageFull && retry < kMaxPageFullRetries; ++retry) {
        m_engine->print(m_job);
        r = m_engine->printFields(m_job);
    }
    // The detail moves on before ChildMoveComplete runs, so its handler sees the next row. The
    // returned 1 or 0 is the newGroup it was given.
    rsChild.moveNext();
    bool newGroup = false;
    if (ChildMoveComplete)
        ChildMoveComplete(newGroup);
    return newGroup;
}

namespace {

// Closes the engine job on every way out of Design and Print_Preview, errors included.
class JobCloser {
public:
    JobCloser(ReportEngine &engine, int job) : m_engine(engine), m_job(job) {}
    ~JobCloser() { m_engine.jobClose(m_job); }
    JobCloser(const JobCloser &) = delete;
    JobCloser &operator=(const JobCloser &) = delete;

private:
    ReportEngine &m_engine;
    int m_job;
};

std::shared_ptr<ReportEngine> defaultEngine()
{
    if (engineFactory())
        return engineFactory()();
    // Each call builds a new engine with its own WidgetReportUi, so an object without an engine
    // does not share another object's printer choice.
    return std::make_shared<HtmlReportEngine>(std::make_shared<WidgetReportUi>());
}

void moveToFirst(Recordset &r)
{
    // Only a recordset with rows is moved, so an empty one keeps no current row and the
    // definitions then use Null or the typed defaults.
    if (!r.isNone() && r.recordCount() > 0)
        r.moveFirst();
}

}

int clsListLabel::Design()
{
    if (!m_engine)
        m_engine = defaultEngine();
    m_job = m_engine->jobOpen(kLanguage);
    // The closer is made right after the job opens, so a throw from any definition below still
    // closes the job.
    JobCloser closer(*m_engine, m_job);
    m_engine->defineVariableStart(m_job);
    m_engine->defineFieldStart(m_job);

    moveToFirst(rs);
    defineVariables(true);
    int projectType = LL::ProjectLabel;
    // A detail recordset makes the project a list, and only a list gets field definitions;
    // otherwise the project is a label.
    if (!rsChild.isNone()) {
        moveToFirst(rsChild);
        defineFields(true);
        projectType = LL::ProjectList;
    }

    int result = 0;
    // The file dialog appears only for an existing template; a new path opens the designer
    // directly with result 0. A cancel returns before the designer opens.
    if (QFileInfo::exists(m_fileName)) {
        QString chosen = m_fileName;
        result = m_engine->selectFileDlgTitle(m_job, hwnd, QStringLiteral("Raport"), projectType, chosen);
        if (result < 0)
            return result;
        // setFileName keeps m_folder in step with the chosen file.
        setFileName(chosen);
    }
    m_engine->defineLayout(m_job, hwnd, QStringLiteral("Proiectare raport"), projectType, m_fileName);
    return result;
}

int clsListLabel::Print_Preview(qint16 Print_Prev)
{
    if (!m_engine)
        m_engine = defaultEngine();
    const bool hasMaster = !rs.isNone();
    const bool hasChild = !rsChild.isNone();
    const int projectType = hasChild ? LL::ProjectList : LL::ProjectLabel;
    m_job = m_engine->jobOpen(kLanguage);
    JobCloser closer(*m_engine, m_job);
    m_engine->defineVariableStart(m_job);

    moveToFirst(rs);
    // The variables are defined once at design level before printStart, so the job knows every
    // name; the loops below define them again per row with lDesign false.
    defineVariables(true);
    if (hasChild) {
        m_engine->defineFieldStart(m_job);
        moveToFirst(rsChild);
        defineFields(true);
    }

    int code = 0;
    // A normal print starts the job and then asks for the print options, whose answer becomes the
    // code; a preview takes the result of printStart.
    if (Print_Prev == LL::PrintNormal) {
        m_engine->printStart(m_job, projectType, m_fileName, LL::PrintNormal, -1);
        code = m_engine->printOptionsDialog(m_job, hwnd, QStringLiteral("Setare Vizualizare raport"));
    } else {
        code = m_engine->printStart(m_job, projectType, m_fileName, LL::PrintPreview, 0);
    }
    if (code < 0)
        return code;

    // "Anulare" in the progress box stops between rows; the job closes without an output.
    if (hasMaster) {
        // Each master row prints its variables once, then detail rows until rsChild ends or
        // printRow asks for a new group. rsChild is never rewound, so masters take detail rows in
        // order from where the last one stopped.
        while (!rs.eof()) {
            if (m_engine->printSetBoxText(m_job, kBoxText, 1) == LL::ErrUserAborted)
                return LL::ErrUserAborted;
            defineVariables(false);
            code = m_engine->print(m_job);
            while (hasChild && !rsChild.eof()) {
                if (printRow())
                    break;
            }
            rs.moveNext();
        }
    } else if (hasChild) {
        // Without a master, each group defines the variables again (only the extras and
        // DataTiparirii, as rs is absent) before its rows. The loop ends when the detail runs out
        // with no group pending.
        bool group = true;
        while (group) {
            group = false;
            defineVariables(false);
            code = m_engine->print(m_job);
            while (!rsChild.eof()) {
                code = m_engine->printSetBoxText(m_job, kBoxText, 1);
                if (code == LL::ErrUserAborted)
                    return code;
                // A new group asked for after the last row would only print an empty one.
                if (printRow() && !rsChild.eof()) {
                    group = true;
                    break;
                }
            }
        }
    }

    // printFieldsEnd is repeated while the engine answers page full, up to the same retry limit,
    // so the rest of the list can move to further pages.
    for (int i = 0; m_engine->printFieldsEnd(m_job) == LL::ErrPageFull && i < kMaxPageFullRetries; ++i) {
    }
    if (const int end = m_engine->printEnd(m_job, 0); end == LL::ErrUserAborted)
        return end;

    if (Print_Prev == LL::PrintPreview) {
        // The preview is shown from the files the job produced and then deleted; code becomes the
        // preview's result.
        code = m_engine->previewDisplay(m_job, m_fileName, m_folder, hwnd);
        m_engine->previewDeleteFiles(m_job, m_fileName, QString());
    }
    return code;
}
