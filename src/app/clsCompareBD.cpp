/*
 * Brings a company SQLite database up to the structure of a template database. ComparaBazeDate
 * opens both files and reads their schemas and column rules. It then runs each piece of work as a
 * step in its own transaction: CompareTable or CreateMissing for each template table, creation of
 * missing views, filling of the fixed-article tables from the template, and several data repairs.
 * CompareTable adds columns with ALTER TABLE when it can; otherwise it calls rebuildTable, which
 * copies the rows into a new table built from a merged definition. A failing step records the
 * first error and later steps still run, but a busy database stops the whole run; messages queued
 * by report are shown after each step.
 */
#include "clsCompareBD.h"

#include "DataError.h"
#include "DeclType.h"
#include "MessagePresenter.h"
#include "Session.h"
#include "Statement.h"
#include "StructureRevisions.h"
#include "TemplateDb.h"
#include "cBLLFacturaImport.h"
#include "cBLLNotaCalculatie.h"
#include "Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <sqlite3.h>
#include <utility>

namespace {

const QString kWhere = QStringLiteral("Class Module clsCompareBD");
const QString kRulesTable = QStringLiteral("SYS_ColumnRules");
const QString kNewTable = QStringLiteral("tv_actualizare_tabela");

// The hook is a function-local static shared by every instance. It is told "committed" after each
// step's commit and "copied" after a rebuild has copied its rows.
clsCompareBD::StepHook &stepHook()
{
    static clsCompareBD::StepHook hook;
    return hook;
}

void hook(const QString &step, const QString &table)
{
    if (stepHook())
        stepHook()(step, table);
}

// Keys are lowercased and joined by a newline, so lookups ignore case; for example ("Clienti",
// "Cod") gives "clienti\ncod".
QString ruleKey(const QString &table, const QString &column)
{
    return table.toLower() + QLatin1Char('\n') + column.toLower();
}

QString joinPath(const QString &folder, const QString &file)
{
    // An empty folder yields the bare file name. A folder that already ends in either separator
    // gets none added.
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + file;
    return folder + u'/' + file;
}

enum class Category { Integer, Real, Date, Text, Other };

Category categoryOf(int adoType)
{
    switch (adoType) {
    case AdoType::SmallInt: case AdoType::Integer: case AdoType::Boolean: case AdoType::TinyInt:
    case AdoType::UnsignedTinyInt: case AdoType::BigInt:
        return Category::Integer;
    case AdoType::Single: case AdoType::Double: case AdoType::Currency: case AdoType::Decimal:
    case AdoType::Numeric:
        return Category::Real;
    case AdoType::Date: case AdoType::DBDate: case AdoType::DBTime: case AdoType::DBTimeStamp:
        return Category::Date;
    case AdoType::Char: case AdoType::WChar: case AdoType::VarChar: case AdoType::VarWChar:
    case AdoType::LongVarChar: case AdoType::LongVarWChar:
        return Category::Text;
    default:
        return Category::Other;
    }
}

// The range of a whole-number field, as the old field types had it.
QPair<qint64, qint64> integerRange(int adoType)
{
    switch (adoType) {
    case AdoType::SmallInt: return {-32768, 32767};
    case AdoType::Integer: return {-2147483648LL, 2147483647LL};
    case AdoType::UnsignedTinyInt: return {0, 255};
    case AdoType::TinyInt: return {-128, 127};
    // Other whole-number types, such as BigInt or Boolean, are limited only by the qint64 range.
    default: return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    }
}

// Only text that the copy's CAST reads as the same number: no group separators ("1,250" would
// become 1) and no "inf" or "nan" (they would become 0).
bool isNumberText(const QString &text, double *number)
{
    static const QLocale plain = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return l;
    }();
    bool ok = false;
    const double d = plain.toDouble(text.trimmed(), &ok);
    ok = ok && std::isfinite(d);
    if (ok && number)
        *number = d;
    return ok;
}

bool isDateText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(R"(^(\d{4}-\d{2}-\d{2})(?:[ T](\d{2}:\d{2}(?::\d{2})?))?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch() || !QDate::fromString(m.captured(1), Qt::ISODate).isValid())
        return false;
    return m.captured(2).isEmpty() || QTime::fromString(m.captured(2), m.captured(2).size() == 5 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss")).isValid();
}

// A text field of the company wider than the template's keeps its size: no field is narrowed.
bool keepsCompanySize(const ColumnInfo &referenceField, const ColumnInfo &companyField)
{
    // For example, template TEXT(50) against company TEXT(100), or against an unbounded company
    // size of 0, keeps the company's size. Company 30 against template 50 does not.
    return categoryOf(referenceField.adoType) == Category::Text && categoryOf(companyField.adoType) == Category::Text
           && (companyField.size <= 0 || (referenceField.size > 0 && companyField.size > referenceField.size));
}

QString shown(const QString &value)
{
    return value.size() > 50 ? value.left(50) + QStringLiteral("...") : value;
}

// A key column of the template that the company table, keyed by its hidden rowid alone, can take
// with the rowids it has (an INTEGER PRIMARY KEY is the rowid under a name of its own).
bool takesRowidKey(const ColumnDefinition &column, const TableDefinition &company)
{
    // Only a column declared as INTEGER PRIMARY KEY can alias the rowid. The company table must
    // have no key of its own, must keep its rowid, and must have no column named rowid that would
    // hide it.
    if (!column.inlinePrimaryKey || column.typeText.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) != 0)
        return false;
    if (company.hasTablePrimaryKey() || company.withoutRowid() || company.indexOf(QStringLiteral("rowid")) >= 0)
        return false;
    for (const ColumnDefinition &c : company.columns)
        if (c.inlinePrimaryKey)
            return false;
    return true;
}

// Foreign keys off (a rebuild drops and renames tables) and the plain rename (so a view that
// names the table being rebuilt does not stop the rename); both back as they were at the end.
class RebuildPragmas {
public:
    explicit RebuildPragmas(const Connection &db) : m_db(db)
    {
        // The current values are read first, so the destructor puts back exactly what was there.
        m_foreignKeys = m_db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt() != 0;
        m_legacyAlter = m_db.scalar(QStringLiteral("PRAGMA legacy_alter_table")).toInt() != 0;
        m_db.executeScript(QStringLiteral("PRAGMA foreign_keys=OFF; PRAGMA legacy_alter_table=ON"));
    }
    ~RebuildPragmas()
    {
        // Errors while restoring are swallowed, because a destructor that throws during stack
        // unwinding ends the program.
        try {
            m_db.executeScript(QStringLiteral("PRAGMA foreign_keys=%1; PRAGMA legacy_alter_table=%2")
                                   .arg(m_foreignKeys ? 1 : 0)
                                   .arg(m_legacyAlter ? 1 : 0));
        } catch (...) {
        }
    }
    RebuildPragmas(const RebuildPragmas &) = delete;
    RebuildPragmas &operator=(const RebuildPragmas &) = delete;

private:
    Connection m_db;
    bool m_foreignKeys = true;
    bool m_legacyAlter = false;
};

}

// Both files are looked for in gCaleBazaDate: the company database gNumeBD and the template's
// file.
clsCompareBD::clsCompareBD()
    : clsCompareBD(joinPath(gCaleBazaDate, gNumeBD), joinPath(gCaleBazaDate, TemplateDb::fileName()))
{
}

clsCompareBD::clsCompareBD(const QString &caleBD, const QString &caleReferinta)
    : m_caleBD(caleBD), m_caleReferinta(caleReferinta)
{
}

void clsCompareBD::setStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

void clsCompareBD::ComparaBazeDate()
{
    // Each run starts with no recorded error and no pending messages, so the same instance can run
    // again.
    m_firstError.reset();
    m_reports.clear();
    m_ref = Connection::open(m_caleReferinta);
    m_db = Connection::open(m_caleBD);
    const QString referencePath = m_ref.path();
    struct Release {
        clsCompareBD *self;
        QString path;
        ~Release()
        {
            self->m_ref.close();
            self->m_db.close();
            Connection::closeFile(path);
        }
    } release{this, referencePath};

    RebuildPragmas pragmas(m_db);
    // The stamp is read before any step changes the file, so fillAssistanceMarks judges by the
    // version the file had when the run started.
    m_versiune = versiuneStampilata();
    m_refSchema = TableMetadata::read(m_ref.handle());
    m_dbSchema = TableMetadata::read(m_db.handle());
    m_refRules = readRules(m_ref);
    // Creating the rules table runs as its own step. m_dbRules is read only afterwards, so it
    // matches the table as it now exists, even if that table was just created empty.
    ensureRulesTable();
    m_dbRules = readRules(m_db);

    // Due dates are repaired before any table is compared, so this step sees the company's columns
    // as they were read at the start in m_dbSchema.
    runStep(QStringLiteral("CV_Factura_Import"), [this] { repairDueDates(); });
    for (const TableInfo &reference : std::as_const(m_refSchema.tables)) {
        // Each template table is its own step, named with the company's spelling when the company
        // has the table.
        if (const TableInfo *company = m_dbSchema.table(reference.name))
            runStep(company->name, [&] { CompareTable(reference, *company); });
        else
            runStep(reference.name, [&] { CreateMissing(reference.name, QStringLiteral("TABLE")); });
    }
    for (const ViewInfo &view : std::as_const(m_refSchema.views)) {
        if (!existsInSchema(QString(), view.name))
            runStep(view.name, [&] { CreateMissing(view.name, QStringLiteral("QUERY")); });
    }
    // These steps run after every table has been compared, so they insert into tables that already
    // have the template's structure.
    for (const QString &table : {QStringLiteral("CV_Articole_Fixe"), QStringLiteral("CV_Factura_Articole_Fixe"),
                                QStringLiteral("CV_ArticoleFixeConturi")})
        runStep(table, [this, table] { fillFromTemplate(table); });
    runStep(QStringLiteral("KO_PAR"), [this] { repairAssistanceName(); });
    runStep(QStringLiteral("CV_Factura_Import_Detalii"), [this] { fillTariffValues(); });
    runStep(QStringLiteral("CV_Nota_Calculatie"), [this] { fillAssistanceMarks(); });
    // Only the first failing step's error is thrown, after all steps have run; the guards' cleanup
    // follows.
    if (m_firstError)
        throw *m_firstError;
}

void clsCompareBD::repairDueDates()
{
    const TableInfo *facturi = m_dbSchema.table(QStringLiteral("CV_Factura_Import"));
    if (!facturi || !facturi->column(QStringLiteral("Data")) || !facturi->column(QStringLiteral("DataScadenta")))
        return;
    // ADDMONTHS is not a built-in SQLite function, so the connection must provide it. Only rows
    // that have a Data but no DataScadenta get a due date one month after Data.
    m_db.execute(QStringLiteral("UPDATE CV_Factura_Import SET DataScadenta = ADDMONTHS(Data, 1) "
                                "WHERE DataScadenta IS NULL AND Data IS NOT NULL"));
}

void clsCompareBD::fillFromTemplate(const QString &table)
{
    const TableInfo *reference = m_refSchema.table(table);
    // The table is filled only when it exists in the company file and has no rows, so rows the
    // company already has are never duplicated or mixed with the template's.
    if (!reference || !existsInSchema(QStringLiteral("table"), table)
        || m_db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(SqlIdent::quote(table))).toInt() != 0)
        return;
    // The columns both have: the table has just been brought to the template's structure.
    const DatabaseSchema now = TableMetadata::read(m_db.handle());
    const TableInfo *company = now.table(table);
    QStringList columns;
    for (const ColumnInfo &column : reference->columns)
        if (company && company->column(column.name))
            columns.append(SqlIdent::quote(column.name));
    if (columns.isEmpty())
        return;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    // Rows are read from the template and inserted one at a time with bound values, inside the
    // step's transaction.
    Statement rows(m_ref, QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), SqlIdent::quote(table)));
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(SqlIdent::quote(table), columns.join(u','), marks.join(u','));
    while (rows.step()) {
        QList<Value> values;
        for (int i = 0; i < columns.size(); ++i)
            values.append(rows.column(i));
        m_db.execute(insert, values);
    }
}

void clsCompareBD::repairAssistanceName()
{
    const TableInfo *par = m_dbSchema.table(QStringLiteral("KO_PAR"));
    if (!par || !par->column(QStringLiteral("DenAsistenta")))
        return;
    // The name comes from the template's first KO_PAR row, and a Null there changes nothing. Only
    // blank or Null names in the company are overwritten.
    const Value name = m_ref.scalar(QStringLiteral("SELECT DenAsistenta FROM KO_PAR LIMIT 1"));
    if (name.isNull())
        return;
    m_db.execute(QStringLiteral("UPDATE KO_PAR SET DenAsistenta = ? WHERE DenAsistenta IS NULL OR trim(DenAsistenta) = ''"), {name});
}

void clsCompareBD::fillTariffValues()
{
    // Keyed on the lines still without their rule, never on the column being new: an upgrade
    // interrupted or failed before this step is finished by the next one.
    const DatabaseSchema now = TableMetadata::read(m_db.handle());
    // The schema is read afresh because this run's table steps may just have added RegulaPret or
    // ValoareValuta; m_dbSchema still holds the columns as they were at the start.
    const TableInfo *lines = now.table(QStringLiteral("CV_Factura_Import_Detalii"));
    if (!lines || !lines->column(QStringLiteral("RegulaPret")) || !lines->column(QStringLiteral("ValoareValuta")))
        return;
    cBLLFacturaImport::ValoriTarifVechi(m_db);
}

void clsCompareBD::fillAssistanceMarks()
{
    // Keyed on the stamp, which moves only once a whole upgrade is done: a file whose structure
    // lacked the mark is filled, again by the next upgrade when this one stops; the notes of a
    // file that always had it keep the marks their program gave them.
    const QString table = QStringLiteral("CV_Nota_Calculatie");
    const QString column = QStringLiteral("HDAsistenta");
    if (StructureRevisions::alwaysHad(m_versiune, table, column))
        return;
    const DatabaseSchema now = TableMetadata::read(m_db.handle());
    const TableInfo *notes = now.table(table);
    if (!notes || !notes->column(column) || !now.table(QStringLiteral("CV_Tarife_Articole_Fixe")))
        return;
    cBLLNotaCalculatie::AsistentaVeche(m_db);
}

std::optional<int> clsCompareBD::versiuneStampilata() const
{
    // No stamp to read (no KO_INFO, no row, Null): older than every revision.
    try {
        const Value v = m_db.scalar(QStringLiteral("SELECT VERSIUNE FROM KO_INFO LIMIT 1"));
        if (v.isNull() || v.isEmpty())
            return std::nullopt;
        // A query error, such as a missing KO_INFO table, arrives as TvError and is treated as
        // having no stamp.
        return v.toInt();
    } catch (const TvError &) {
        return std::nullopt;
    }
}

// One table's changes commit together or not at all; a failure is kept and the next table goes
// on, except a busy database, which would only fail again for every table.
void clsCompareBD::runStep(const QString &name, const std::function<void()> &step)
{
    try {
        // commit is reached only when the step returns normally. A throw skips it, so the step's
        // changes are not committed.
        Transaction transaction(m_db);
        step();
        transaction.commit();
        hook(QStringLiteral("committed"), name);
    } catch (const TvError &e) {
        if (e.number() == DataError::Busy)
            throw;
        // Later errors are dropped. The kept error gets the step name appended, for example
        // "description (CV_Factura_Import)".
        if (!m_firstError)
            m_firstError = TvError(e.number(), QStringLiteral("%1 (%2)").arg(e.description(), name));
    } catch (const std::exception &e) {
        if (!m_firstError)
            m_firstError = TvError(ErrorReport::numberOf(e), QStringLiteral("%1 (%2)").arg(ErrorReport::descriptionOf(e), name));
    }
    // Queued messages are moved out and shown after the step's transaction has ended, whether it
    // committed or failed.
    const QStringList reports = std::exchange(m_reports, {});
    for (const QString &text : reports)
        MsgBoxEx(text, vbOKOnly);
}

void clsCompareBD::report(const std::exception &e, const QString &proc, int line)
{
    // With m_refuseUnconverted set, a value that cannot be converted fails the whole table's step
    // instead of being reported and skipped.
    if (m_refuseUnconverted)
        throw TvError(ErrorReport::numberOf(e), ErrorReport::descriptionOf(e));
    m_reports.append(ErrorReport::text(ErrorReport::numberOf(e), ErrorReport::descriptionOf(e), proc, kWhere, line));
}

void clsCompareBD::CompareTable(const TableInfo &reference, const TableInfo &company)
{
    const TableDefinition referenceDef = TableDefinition::parse(reference.sql);
    const TableDefinition companyDef = TableDefinition::parse(company.sql);
    // hasRows decides below whether a required field without a default can still be added.
    const bool hasRows = m_db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(SqlIdent::quote(company.name))).toInt() != 0;

    QStringList changed;
    QList<ColumnDefinition> added;
    bool plainAdd = true;
    for (const ColumnInfo &referenceField : reference.columns) {
        const ColumnInfo *companyField = company.column(referenceField.name);
        if (companyField) {
            if (CompareField(reference, referenceField, company, *companyField))
                changed.append(companyField->name);
            continue;
        }
        const ColumnDefinition *definition = referenceDef.column(referenceField.name);
        if (!definition || !CreateMissingField(company, *definition, hasRows))
            continue;
        ColumnDefinition column = *definition;
        // A template key column that cannot alias the company's rowid is added as a plain column,
        // without its PRIMARY KEY clause.
        if (column.inlinePrimaryKey && !takesRowidKey(column, companyDef)) {
            column.text = column.withoutPrimaryKey();
            column.inlinePrimaryKey = false;
        }
        added.append(column);
        // SQLite's ADD COLUMN cannot add a primary key, a UNIQUE column, or a NOT NULL column
        // without a non-null default. Any of these forces a rebuild.
        if (column.inlinePrimaryKey || column.hasUnique() || (column.isNotNull() && !column.hasNonNullDefault()))
            plainAdd = false;
        syncRule(reference.name, referenceField.name, company.name, referenceField.name);
    }

    // For example, a company TEXT(20) field that the template has as TEXT(50) lands in changed and
    // rebuilds the table. A missing nullable column with no other change is simply appended with
    // ALTER TABLE.
    if (!changed.isEmpty() || !plainAdd) {
        rebuildTable(reference, company, companyDef, referenceDef, changed, added);
    } else {
        for (const ColumnDefinition &column : std::as_const(added))
            m_db.executeScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(SqlIdent::quote(company.name), column.text));
    }
    // Indexes and triggers are checked after any rebuild. Ones that the rebuild restored from the
    // company's old definitions are replaced when they differ from the template.
    createMissingIndexes(reference);
    createMissingTriggers(reference);
}

// True when the company field must take the template's definition and its values allow it.
// Default values, collations and other properties of an existing field are left as they are.
bool clsCompareBD::CompareField(const TableInfo &reference, const ColumnInfo &referenceField, const TableInfo &company,
                                const ColumnInfo &companyField)
{
    // The rule is synced even when the field itself stays as it is.
    syncRule(reference.name, referenceField.name, company.name, companyField.name);
    const bool typeDiffers = referenceField.adoType != companyField.adoType;
    // For example, company size 20 against template 50 differs, while company 100 against template
    // 50 does not, so no field is narrowed here.
    const bool tooSmall = companyField.size < referenceField.size;
    const bool requiredDiffers = referenceField.notNull != companyField.notNull;
    if (!typeDiffers && !tooSmall && !requiredDiffers)
        return false;
    return ModifyField(referenceField, company, companyField);
}

// Checks that every value of the field converts to the template's definition; a value that does
// not leaves the field as it was, with the message, and the upgrade goes on (or, refusing such a
// value, fails its table).
bool clsCompareBD::ModifyField(const ColumnInfo &referenceField, const TableInfo &company, const ColumnInfo &companyField)
{
    try {
        // A true result puts the field in CompareTable's changed list. Only a failed check leaves
        // the field as it was.
        checkConvertible(referenceField, company, companyField);
        return true;
    } catch (const std::exception &e) {
        // Busy is rethrown so that runStep stops the whole upgrade, instead of the error being
        // reported field by field.
        if (const auto *tv = dynamic_cast<const TvError *>(&e); tv && tv->number() == DataError::Busy)
            throw;
        report(e, QStringLiteral("ModifyField"), 5);
        return false;
    }
}

void clsCompareBD::checkConvertible(const ColumnInfo &referenceField, const TableInfo &company,
                                    const ColumnInfo &companyField)
{
    const QString table = SqlIdent::quote(company.name);
    const QString column = SqlIdent::quote(companyField.name);
    const QString where = QStringLiteral("campul %1 al tabelei %2").arg(companyField.name, company.name);
    // This is checked first and for every target type, including Other.
    if (referenceField.notNull
        && m_db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2 IS NULL)").arg(table, column)).toInt() != 0)
        throw TvError(DataError::InvalidUseOfNull,
                      QStringLiteral("Valoare lipsa (Null) in %1, care devine obligatoriu").arg(where));

    const Category target = categoryOf(referenceField.adoType);
    if (target == Category::Other)
        return;
    if (target == Category::Text) {
        // Text is refused only for its length. An unbounded template size, or a company field that
        // keeps its own size, needs no scan; otherwise the first value longer than the template's
        // size, measured after CAST to TEXT, fails.
        if (referenceField.size <= 0 || keepsCompanySize(referenceField, companyField))
            return;
        Statement st(m_db, QStringLiteral("SELECT CAST(%1 AS TEXT) FROM %2 WHERE length(CAST(%1 AS TEXT)) > ? LIMIT 1").arg(column, table));
        st.bind(1, Value(referenceField.size));
        if (st.step())
            throw TvError(DataError::TypeMismatch,
                          QStringLiteral("Valoarea \"%1\" din %2 are mai mult de %3 caractere")
                              .arg(shown(st.column(0).toString()), where)
                              .arg(referenceField.size));
        return;
    }

    // Nulls are skipped. Every other value is judged by the SQLite storage class that typeof
    // reports.
    Statement st(m_db, QStringLiteral("SELECT %1, typeof(%1) FROM %2 WHERE %1 IS NOT NULL").arg(column, table));
    const auto range = integerRange(referenceField.adoType);
    while (st.step()) {
        const QString storage = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.handle(), 1)));
        bool ok = true;
        QString text;
        // A blob never converts to a number or a date.
        if (storage == u"blob") {
            ok = false;
            text = QStringLiteral("(binar)");
        } else if (storage == u"text") {
            text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.handle(), 0)));
            double number = 0;
            // For a date field, text must be an ISO date or date and time. For a number field it
            // must be a plain finite number, and an integer field also needs it within the type's
            // range; for example, "300" fails for UnsignedTinyInt, whose range is 0 to 255.
            if (target == Category::Date)
                ok = isDateText(text);
            else
                ok = isNumberText(text, &number)
                     && (target != Category::Integer || (number >= double(range.first) && number <= double(range.second)));
        } else {
            const double number = sqlite3_column_double(st.handle(), 0);
            text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.handle(), 0)));
            // Stored numbers go through the same range check for integer fields. A date field
            // accepts them only strictly inside the fixed bounds below, and a real field accepts
            // any number.
            if (target == Category::Integer)
                ok = number >= double(range.first) && number <= double(range.second);
            else if (target == Category::Date)
                ok = number > -657435.0 && number < 2958466.0;
        }
        // The first bad value stops the scan. shown cuts its text to 50 characters followed by
        // "...".
        if (!ok)
            throw TvError(DataError::TypeMismatch,
                          QStringLiteral("Valoarea \"%1\" din %2 nu poate fi convertita la tipul %3")
                              .arg(shown(text), where, referenceField.declaredType));
    }
}

// The value as it goes into the rebuilt field: number text becomes a number, a number put in a
// date field becomes the date it counts (days from 1899-12-30), ISO date text keeps its form.
QString clsCompareBD::copyExpression(const ColumnInfo &referenceField, const QString &column) const
{
    const QString c = SqlIdent::quote(column);
    switch (categoryOf(referenceField.adoType)) {
    case Category::Integer:
    case Category::Real:
        // Text is trimmed and cast, so " 12 " is copied as the number 12. Values already stored as
        // numbers are copied unchanged.
        return QStringLiteral("CASE WHEN typeof(%1) = 'text' THEN CAST(trim(%1) AS NUMERIC) ELSE %1 END").arg(c);
    case Category::Date:
        // A whole number becomes a date alone, and a fractional number becomes a date and time. In
        // text, a T is replaced by a space, so both ISO forms end up stored alike.
        return QStringLiteral("CASE WHEN typeof(%1) IN ('integer', 'real') THEN "
                              "(CASE WHEN %1 = CAST(%1 AS INTEGER) THEN date(julianday('1899-12-30') + %1) "
                              "ELSE datetime(julianday('1899-12-30') + %1) END) "
                              "WHEN typeof(%1) = 'text' THEN replace(trim(%1), 'T', ' ') ELSE %1 END")
            .arg(c);
    default:
        return c;
    }
}

// A field the company table lacks. A required field without a default cannot be given to rows
// that already exist: it is reported and left out, the rest goes on.
bool clsCompareBD::CreateMissingField(const TableInfo &company, const ColumnDefinition &referenceField, bool tableHasRows)
{
    // Only a table that already has rows refuses such a field; an empty table gets it along with
    // the rest.
    if (tableHasRows && referenceField.isNotNull() && !referenceField.hasNonNullDefault()) {
        const TvError e(DataError::InvalidUseOfNull,
                        QStringLiteral("Campul obligatoriu %1 nu poate fi adaugat la tabela %2, care are deja inregistrari")
                            .arg(referenceField.name, company.name));
        report(e, QStringLiteral("CreateMissingField"), 3);
        return false;
    }
    return true;
}

// The standard rebuild: a new table with the merged definition (the company's columns in their
// order and spelling, changed ones as the template has them, missing ones at the end), the rows
// copied with their rowids, the old table dropped, the new one renamed, indexes and triggers back.
void clsCompareBD::rebuildTable(const TableInfo &reference, const TableInfo &company, const TableDefinition &companyDef,
                                const TableDefinition &referenceDef, const QStringList &changed,
                                const QList<ColumnDefinition> &added)
{
    // merged starts as the company's own definition, so its column order, spelling and constraints
    // stay unless a column is changed or added.
    TableDefinition merged = companyDef;
    const bool companyHasTableKey = companyDef.hasTablePrimaryKey();
    QStringList targetColumns;
    QStringList sourceExpressions;
    for (int i = 0; i < merged.columns.size(); ++i) {
        ColumnDefinition &column = merged.columns[i];
        const QString name = column.name;
        targetColumns.append(SqlIdent::quote(name));
        if (!changed.contains(name, Qt::CaseInsensitive)) {
            sourceExpressions.append(SqlIdent::quote(name));
            continue;
        }
        const ColumnDefinition *definition = referenceDef.column(name);
        ColumnDefinition rebuilt;
        rebuilt.name = name;
        rebuilt.text = definition->renamed(name);
        // The key stays with the column that held it. A template key clause is dropped when the
        // company column was not the key or the table has a table-level key. The company's key
        // clause is appended when the template column lacks one.
        if (definition->inlinePrimaryKey && (!column.inlinePrimaryKey || companyHasTableKey))
            rebuilt.text = rebuilt.withoutPrimaryKey();
        else if (!definition->inlinePrimaryKey && column.inlinePrimaryKey)
            rebuilt.text += u' ' + column.primaryKeyClause();
        rebuilt.typeText = definition->typeText;
        // When the company keeps a wider text field, only the type text after the quoted name is
        // swapped back to the company's; the template's other clauses stay.
        if (keepsCompanySize(*reference.column(name), *company.column(name))) {
            const QString typed = SqlIdent::quote(name) + u' ' + definition->typeText;
            if (!definition->typeText.isEmpty() && rebuilt.text.startsWith(typed)) {
                rebuilt.text = SqlIdent::quote(name) + u' ' + column.typeText + rebuilt.text.mid(typed.size());
                rebuilt.typeText = column.typeText;
            }
        }
        rebuilt.inlinePrimaryKey = column.inlinePrimaryKey;
        column = rebuilt;
        // Only changed columns go through copyExpression; all other columns are copied as they
        // are.
        sourceExpressions.append(copyExpression(*reference.column(name), name));
    }
    for (const ColumnDefinition &column : added) {
        merged.columns.append(column);
        // A key the table gains is its rows' own rowids: every row keeps the number it had.
        if (column.inlinePrimaryKey) {
            targetColumns.append(SqlIdent::quote(column.name));
            sourceExpressions.append(QStringLiteral("rowid"));
        }
    }

    // Takes the first unused name: tv_actualizare_tabela, then the same name followed by 2, 3 and
    // so on.
    QString newName = kNewTable;
    for (int n = 2; existsInSchema(QString(), newName); ++n)
        newName = kNewTable + QString::number(n);

    QStringList restore;
    // Indexes marked automatic are left out, since the new table's own constraints create them
    // again. Explicit indexes and every trigger are saved so they can be run again.
    for (const IndexInfo &index : company.indexes)
        if (!index.isAutomatic())
            restore.append(index.sql);
    for (const TriggerInfo &trigger : company.triggers)
        restore.append(trigger.sql);
    // The AUTOINCREMENT counter is saved before the drop, because dropping a table deletes its
    // sqlite_sequence row.
    const Value sequence = existsInSchema(QStringLiteral("table"), QStringLiteral("sqlite_sequence"))
                               ? m_db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {company.name})
                               : Value::null();

    const QString oldTable = SqlIdent::quote(company.name);
    const QString newTable = SqlIdent::quote(newName);
    m_db.executeScript(merged.toSql(newName));

    // A single-column INTEGER primary key is the rowid under its own name. In that case rowid is
    // not copied separately.
    const bool newHasRowidAlias = [&] {
        const Recordset info = m_db.query(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE pk > 0"), {newName});
        return info.recordCount() == 1 && info.value(0).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    }();
    // Otherwise rowid is copied explicitly so every row keeps its number, unless either table is
    // WITHOUT ROWID or a company column named rowid would hide it.
    const bool keepRowid = !companyDef.withoutRowid() && !merged.withoutRowid() && !newHasRowidAlias
                           && companyDef.indexOf(QStringLiteral("rowid")) < 0;
    if (keepRowid) {
        targetColumns.prepend(QStringLiteral("rowid"));
        sourceExpressions.prepend(QStringLiteral("rowid"));
    }
    m_db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                     .arg(newTable, targetColumns.join(QLatin1String(", ")), sourceExpressions.join(QLatin1String(", ")), oldTable));
    hook(QStringLiteral("copied"), company.name);

    // Foreign keys are off for the whole rebuild, so dropping the old table neither fails nor
    // cascades to rows that refer to it.
    m_db.executeScript(QStringLiteral("DROP TABLE %1").arg(oldTable));
    m_db.executeScript(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(newTable, oldTable));
    // The saved indexes and triggers run only after the rename, since their SQL names the table by
    // its original name.
    for (const QString &sql : std::as_const(restore))
        m_db.executeScript(sql);
    if (!sequence.isNull()) {
        // The renamed table may already have a counter from the copied rows. max keeps the higher
        // of that and the saved value, and a row is inserted when there is none.
        if (m_db.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"), {sequence, company.name}) == 0)
            m_db.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {company.name, sequence});
    }
    Statement check(m_db, QStringLiteral("SELECT 1 FROM pragma_foreign_key_check(?)"));
    check.bind(1, Value(company.name));
    if (check.step())
        throw TvError(SQLITE_CONSTRAINT,
                      QStringLiteral("Tabela %1 are legaturi catre inregistrari care lipsesc").arg(company.name));
}

// An index or trigger of the template's name that the company file defines otherwise (an older
// program's: an index not yet unique) is made again as the template defines it.
bool clsCompareBD::definedAsTemplate(const QString &type, const QString &name, const QString &sql) const
{
    const Value stored = m_db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = ? AND name = ? COLLATE NOCASE"), {type, name});
    // Definitions are compared with TableMetadata::sameDefinition, not as raw text. An absent
    // object does not count as defined as the template.
    return !stored.isNull() && TableMetadata::sameDefinition(stored.toString(), sql);
}

void clsCompareBD::createMissingIndexes(const TableInfo &reference)
{
    for (const IndexInfo &index : reference.indexes) {
        // Each index is tried in its own nested transaction. A failure, such as duplicate values
        // under an index that is now unique, is reported while the table's other changes stay.
        if (index.isAutomatic() || definedAsTemplate(QStringLiteral("index"), index.name, index.sql))
            continue;
        try {
            Transaction savepoint(m_db);
            if (existsInSchema(QStringLiteral("index"), index.name))
                m_db.executeScript(QStringLiteral("DROP INDEX %1").arg(SqlIdent::quote(index.name)));
            m_db.executeScript(index.sql);
            savepoint.commit();
        } catch (const TvError &e) {
            if (e.number() == DataError::Busy)
                throw;
            report(e, QStringLiteral("CreateIndex"), 1);
        }
    }
}

void clsCompareBD::createMissingTriggers(const TableInfo &reference)
{
    for (const TriggerInfo &trigger : reference.triggers) {
        // Unlike an index failure, a trigger failure is not caught here, so it fails the whole
        // table step.
        if (definedAsTemplate(QStringLiteral("trigger"), trigger.name, trigger.sql))
            continue;
        if (existsInSchema(QStringLiteral("trigger"), trigger.name))
            m_db.executeScript(QStringLiteral("DROP TRIGGER %1").arg(SqlIdent::quote(trigger.name)));
        m_db.executeScript(trigger.sql);
    }
}

// A table is created as the template defines it, with its key, indexes, triggers and the rules
// of its fields; a view (saved query) as the template writes it.
void clsCompareBD::CreateMissing(const QString &name, const QString &kind)
{
    // Unknown kinds and names that the template lacks do nothing.
    if (kind == u"QUERY") {
        if (const ViewInfo *view = m_refSchema.view(name))
            m_db.executeScript(view->sql);
        return;
    }
    if (kind != u"TABLE")
        return;
    const TableInfo *reference = m_refSchema.table(name);
    if (!reference)
        return;
    m_db.executeScript(reference->sql);
    for (const IndexInfo &index : reference->indexes)
        if (!index.isAutomatic())
            m_db.executeScript(index.sql);
    createMissingTriggers(*reference);
    // Rules are synced for every column of the new table, copying the template's flags into
    // SYS_ColumnRules.
    for (const ColumnInfo &column : reference->columns)
        syncRule(reference->name, column.name, reference->name, column.name);
}

void clsCompareBD::ensureRulesTable()
{
    // When neither file has a rules table, m_dbHasRules stays false and every syncRule call
    // returns at once.
    m_dbHasRules = existsInSchema(QStringLiteral("table"), kRulesTable);
    if (m_dbHasRules)
        return;
    const Value sql = m_ref.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                                   {kRulesTable});
    if (sql.isNull())
        return;
    // Creation runs as a step, so a failure is recorded like a table's and the upgrade goes on
    // without rules.
    runStep(kRulesTable, [&] { m_db.executeScript(sql.toString()); });
    m_dbHasRules = existsInSchema(QStringLiteral("table"), kRulesTable);
}

// The Required and AllowZeroLength flags kept beside the table take the template's values.
void clsCompareBD::syncRule(const QString &referenceTable, const QString &referenceField, const QString &companyTable,
                            const QString &companyField)
{
    if (!m_dbHasRules)
        return;
    const Rule reference = m_refRules.value(ruleKey(referenceTable, referenceField));
    const QString key = ruleKey(companyTable, companyField);
    const Rule company = m_dbRules.value(key);
    // When only one side has a rule, the other reads as a default Rule. The company row is then
    // updated or inserted so that its flags match the template's.
    if (!reference.exists && !company.exists)
        return;
    if (reference.required == company.required && reference.allowZeroLength == company.allowZeroLength)
        return;
    // The UPDATE and INSERT use the company's own spelling of the names, while lookups go through
    // lowercased keys.
    if (company.exists)
        m_db.execute(QStringLiteral("UPDATE SYS_ColumnRules SET Required = ?, AllowZeroLength = ? WHERE TableName = ? AND ColumnName = ?"),
                     {int(reference.required), int(reference.allowZeroLength), companyTable, companyField});
    else
        m_db.execute(QStringLiteral("INSERT INTO SYS_ColumnRules (TableName, ColumnName, Required, AllowZeroLength) VALUES (?, ?, ?, ?)"),
                     {companyTable, companyField, int(reference.required), int(reference.allowZeroLength)});
}

QHash<QString, clsCompareBD::Rule> clsCompareBD::readRules(const Connection &connection) const
{
    QHash<QString, Rule> rules;
    // A file without SYS_ColumnRules yields an empty map.
    if (connection.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE)"),
                          {kRulesTable})
            .toInt()
        == 0)
        return rules;
    Statement st(connection, QStringLiteral("SELECT TableName, ColumnName, Required, AllowZeroLength FROM SYS_ColumnRules"));
    // Any nonzero value sets a flag. For a duplicate key, the row read last wins.
    while (st.step())
        rules.insert(ruleKey(st.column(0).toString(), st.column(1).toString()),
                     Rule{true, st.column(2).toInt() != 0, st.column(3).toInt() != 0});
    return rules;
}

// Whether the company database has an object of that type (any type when empty) and name,
// whatever its case; read afresh, since the upgrade changes the schema as it goes.
bool clsCompareBD::existsInSchema(const QString &type, const QString &name) const
{
    // Names compare with NOCASE, so "Clienti" and "CLIENTI" count as the same object.
    if (type.isEmpty())
        return m_db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE name = ? COLLATE NOCASE)"), {name}).toInt() != 0;
    return m_db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = ? AND name = ? COLLATE NOCASE)"),
                       {type, name})
               .toInt()
           != 0;
}
