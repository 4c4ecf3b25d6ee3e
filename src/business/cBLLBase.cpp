/*
 * Gives a business object a table of named properties bound to its own members, and moves values
 * between those properties, form controls and database rows. Controls2Prop and copyFromRecordset
 * fill the properties, from controls whose names begin with b or B and from a recordset's current
 * row. rowValues, insertRow and updateRow turn the properties back into column lists for a table.
 * rememberRow keeps a row as read, plus a denomination mark, and rowSince, asRemembered and
 * asLoadedCheck later compare the stored row against it, so a write can be refused when the row
 * changed or vanished. Columns whose stored value overflowed on reading are listed in m_unreadable
 * and block every later write.
 */
#include "cBLLBase.h"

#include "Clock.h"
#include "DataError.h"
#include "DeclType.h"
#include "Module1.h"
#include "Module1Denominare.h"
#include "Rounding.h"
#include "Statement.h"
#include "TvError.h"

#include <QMetaProperty>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <QObject>

namespace {

// Name of the control property that tells which of its own properties to read; it may be followed
// by ';' and an empty-value text (see ParseTag).
const char *const kTagProperty = "Tag";
// rowValues fills this column with the current time instead of a property value; it is matched
// without regard to case.
const QString kStampColumn = QStringLiteral("DataValidare");

// Error 438, raised when a name matches no property, whether of this object or of a control.
TvError noSuchProperty(const QString &name)
{
    return TvError(438, QStringLiteral("Obiectul nu are proprietatea sau metoda %1").arg(name));
}

// Empty means an empty Value or a zero-length string; null is not included, so callers that must
// treat null test isNull separately.
bool isEmptyText(const Value &v)
{
    return v.isEmpty() || (v.isString() && v.toString().isEmpty());
}

// Double-quotes an identifier for SQL and doubles any inner quote, so a"b becomes "a""b".
QString quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A QVariant that already holds a Value is unwrapped as it is; anything else goes through
// Value::fromVariant.
Value readVariant(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Value>() ? v.value<Value>() : Value::fromVariant(v);
}

// Function-local static, so the hook exists before first use; it stays empty until
// setControlReader installs a reader.
cBLLBase::ControlReader &controlReader()
{
    static cBLLBase::ControlReader reader;
    return reader;
}

}

// Widens a float through its shortest decimal text. For example 0.1f gives 0.1, where a plain cast
// would give 0.10000000149011612.
double cBLLBase::singleAsDouble(float f)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

// Searches declared Qt properties first, then dynamic ones, both by case-insensitive name. A
// declared property that cannot be read is skipped and the search goes on; with no match, error
// 438 is thrown.
Value cBLLBase::qtProperty(const QObject *control, const QString &name)
{
    const QMetaObject *mo = control->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) == 0 && p.isReadable())
            return readVariant(p.read(control));
    }
    for (const QByteArray &n : control->dynamicPropertyNames()) {
        if (QString::fromUtf8(n).compare(name, Qt::CaseInsensitive) == 0)
            return readVariant(control->property(n.constData()));
    }
    throw noSuchProperty(name);
}

void cBLLBase::setControlReader(ControlReader reader)
{
    controlReader() = std::move(reader);
}

// A null control raises error 91, and an empty property name means Text. An installed reader
// replaces the Qt property lookup entirely.
Value cBLLBase::readControl(const QObject *control, const QString &property)
{
    if (!control)
        throw TvError(91, QStringLiteral("Obiectul nu este pregatit (nu a fost initializat)"));
    const QString name = property.isEmpty() ? QStringLiteral("Text") : property;
    if (controlReader())
        return controlReader()(control, name);
    return qtProperty(control, name);
}

cBLLBase::cBLLBase(QString keyColumn, QString keyProperty)
    : m_keyColumn(std::move(keyColumn)), m_keyProperty(std::move(keyProperty))
{
}

// Linear, case-insensitive scan; if two properties share a name, the one defined first wins.
const cBLLBase::Property *cBLLBase::find(const QString &name) const
{
    for (const Property &p : m_properties) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

bool cBLLBase::hasProperty(const QString &name) const
{
    return find(name) != nullptr;
}

Value cBLLBase::property(const QString &name) const
{
    const Property *p = find(name);
    if (!p)
        throw noSuchProperty(name);
    return p->get();
}

void cBLLBase::setProperty(const QString &name, const Value &value)
{
    const Property *p = find(name);
    if (!p)
        throw noSuchProperty(name);
    p->set(value);
}

QStringList cBLLBase::propertyNames() const
{
    QStringList names;
    for (const Property &p : m_properties)
        names.append(p.name);
    return names;
}

void cBLLBase::defineProperty(const QString &name, std::function<Value()> get, std::function<void(const Value &)> set)
{
    m_properties.append({name, std::move(get), std::move(set)});
}

// Same as defineProperty, but marks the property numeric so that typedValue converts typed text
// for it.
void cBLLBase::defineNumeric(const QString &name, std::function<Value()> get, std::function<void(const Value &)> set)
{
    m_properties.append({name, std::move(get), std::move(set), true});
}

// Converts only non-empty strings bound for numeric properties, through Value::fromTypedNumber.
// Unknown names, non-numeric properties, non-strings and empty text pass through unchanged.
Value cBLLBase::typedValue(const QString &name, const Value &value) const
{
    const Property *p = find(name);
    if (!p || !p->numeric || !value.isString() || isEmptyText(value))
        return value;
    return Value::fromTypedNumber(value.toString());
}

// Each bindMember overload captures the member by reference, so the member must live as long as
// the property table. For text, a null or empty value becomes an empty string.
void cBLLBase::bindMember(const QString &name, QString &member)
{
    defineProperty(name, [&member] { return Value(member); },
                   [&member](const Value &v) { member = v.isNull() || v.isEmpty() ? QString() : v.toString(); });
}

// A null value or empty text reads as false.
void cBLLBase::bindMember(const QString &name, bool &member)
{
    defineProperty(name, [&member] { return Value(member); },
                   [&member](const Value &v) { member = v.isNull() || isEmptyText(v) ? false : v.toBool(); });
}

// The numeric overloads raise error 94 on null and store 0 for empty text.
void cBLLBase::bindMember(const QString &name, qint32 &member)
{
    defineNumeric(name, [&member] { return Value(member); }, [&member](const Value &v) {
        if (v.isNull())
            throw TvError(94, QStringLiteral("Valoare lipsa (Null) unde se cere o valoare"));
        member = isEmptyText(v) ? 0 : v.toInt();
    });
}

// The value goes through a double and VbMath::CInt rather than a direct integer read.
void cBLLBase::bindMember(const QString &name, qint16 &member)
{
    defineNumeric(name, [&member] { return Value::int16(member); }, [&member](const Value &v) {
        if (v.isNull())
            throw TvError(94, QStringLiteral("Valoare lipsa (Null) unde se cere o valoare"));
        member = isEmptyText(v) ? qint16(0) : VbMath::CInt(v.toDouble());
    });
}

void cBLLBase::bindMember(const QString &name, float &member)
{
    // The getter returns the float widened by singleAsDouble, so a stored 0.1f reads back as 0.1.
    defineNumeric(name, [&member] { return Value(cBLLBase::singleAsDouble(member)); }, [&member](const Value &v) {
        if (v.isNull())
            throw TvError(94, QStringLiteral("Valoare lipsa (Null) unde se cere o valoare"));
        const double d = isEmptyText(v) ? 0.0 : v.toDouble();
        // Beyond a single's range is infinity (kept, so the record can refuse it), never a cast
        // out of range.
        constexpr float inf = std::numeric_limits<float>::infinity();
        // For example 1e39 becomes +infinity and -1e39 becomes -infinity; a NaN or an infinite
        // input is not finite and is cast as it is.
        member = std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max() ? (d > 0 ? inf : -inf) : float(d);
    });
}

void cBLLBase::bindMember(const QString &name, double &member)
{
    defineNumeric(name, [&member] { return Value(member); }, [&member](const Value &v) {
        if (v.isNull())
            throw TvError(94, QStringLiteral("Valoare lipsa (Null) unde se cere o valoare"));
        member = isEmptyText(v) ? 0.0 : v.toDouble();
    });
}

void cBLLBase::bindMember(const QString &name, Currency &member)
{
    defineNumeric(name, [&member] { return Value(member); }, [&member](const Value &v) {
        if (v.isNull())
            throw TvError(94, QStringLiteral("Valoare lipsa (Null) unde se cere o valoare"));
        member = isEmptyText(v) ? Currency() : v.toCurrency();
    });
}

// An invalid date reads as null, and a null value or empty text stores an invalid date. The
// QDateTime overload works the same way.
void cBLLBase::bindMember(const QString &name, QDate &member)
{
    defineProperty(name, [&member] { return member.isValid() ? Value(member) : Value::null(); },
                   [&member](const Value &v) { member = v.isNull() || isEmptyText(v) ? QDate() : v.toDate(); });
}

void cBLLBase::bindMember(const QString &name, QDateTime &member)
{
    defineProperty(name, [&member] { return member.isValid() ? Value(member) : Value::null(); },
                   [&member](const Value &v) { member = v.isNull() || isEmptyText(v) ? QDateTime() : v.toDateTime(); });
}

// The Value is kept verbatim, null and empty included.
void cBLLBase::bindMember(const QString &name, Value &member)
{
    defineProperty(name, [&member] { return member; }, [&member](const Value &v) { member = v; });
}

// A null value or empty text becomes null; anything else is stored as its string form.
void cBLLBase::bindNullableText(const QString &name, Value &member)
{
    defineProperty(name, [&member] { return member; }, [&member](const Value &v) {
        member = v.isNull() || isEmptyText(v) ? Value::null() : Value(v.toString());
    });
}

// Only the first semicolon splits. "Value;0" gives property Value and empty-value text 0, while a
// tag with no semicolon is the whole property name and clears the empty-value text.
void cBLLBase::ParseTag(const QString &tag)
{
    const qsizetype semicolon = tag.indexOf(QLatin1Char(';'));
    if (semicolon < 0) {
        m_tagProperty = tag;
        m_tagEmptyValue.clear();
    } else {
        m_tagProperty = tag.left(semicolon);
        m_tagEmptyValue = tag.mid(semicolon + 1);
    }
}

// Binds every descendant, not only direct children, whose object name begins with b or B; a null
// form does nothing.
void cBLLBase::Controls2Prop(const QObject *form)
{
    if (!form)
        return;
    const QList<QObject *> controls = form->findChildren<QObject *>();
    for (const QObject *control : controls) {
        const QString name = control->objectName();
        if (name.startsWith(QLatin1Char('b')) || name.startsWith(QLatin1Char('B')))
            BoundControl(control);
    }
}

// The tag is parsed first, so m_tagProperty names the control property to read; a missing Tag
// reads as empty, which means Text. Dropping the first letter maps control bDenArt to property
// DenArt, and a control whose remaining name matches no property is skipped.
void cBLLBase::BoundControl(const QObject *control)
{
    ParseTag(control->property(kTagProperty).toString());
    const QString name = control->objectName().mid(1);
    if (!hasProperty(name))
        return;
    setProperty(name, typedValue(name, readControl(control, m_tagProperty)));
}

// Category 0 turns null or empty into 0, category 1 turns only null into empty text, and category
// 2 turns empty text into null. Any other category yields null.
Value cBLLBase::Empty2FieldType(int category, const Value &value)
{
    switch (category) {
    case 0: return value.isNull() || isEmptyText(value) ? Value(0) : value;
    case 1: return value.isNull() ? Value(QString()) : value;
    case 2: return value.isNull() || isEmptyText(value) ? Value::null() : value;
    default: return Value::null();
    }
}

// Does nothing when there is no recordset or it is not on a row, so m_unreadable is reset only
// when a row is really copied. The key column is set first and then skipped in the loop, and other
// columns fill only the properties of the same name. An overflow in a setter is recorded and the
// copy goes on; any other error stops it.
void cBLLBase::copyFromRecordset(const Recordset &recordset)
{
    if (recordset.isNone() || recordset.bof() || recordset.eof())
        return;
    m_unreadable.clear();
    const int keyIndex = recordset.fieldIndex(m_keyColumn);
    if (keyIndex >= 0 && !m_keyProperty.isEmpty())
        setProperty(m_keyProperty, recordset.value(keyIndex));
    for (int i = 0; i < recordset.fieldCount(); ++i) {
        const Field &f = recordset.field(i);
        if (f.name.compare(m_keyColumn, Qt::CaseInsensitive) == 0)
            continue;
        if (const Property *p = find(f.name)) {
            try {
                p->set(Empty2FieldType(Module1::FieldTypeCategory(f.type), recordset.value(i)));
            } catch (const TvError &e) {
                if (e.number() != DataError::Overflow)
                    throw;
                m_unreadable.append(f.name);
            }
        }
    }
}

// Names every unreadable column, comma-separated; empty text when there are none.
QString cBLLBase::unreadableRefusal() const
{
    if (m_unreadable.isEmpty())
        return QString();
    return QStringLiteral("Valoarea memorata in %1 nu poate fi citita. Inregistrarea nu poate fi salvata.")
        .arg(m_unreadable.join(QStringLiteral(", ")));
}

// The column lengths come from the table's kept "SELECT *" statement: read once per connection,
// and again only after the table changed.
QString cBLLBase::textTooLong(const Connection &connection, const QString &table) const
{
    std::optional<Statement> info;
    try {
        info.emplace(connection, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoted(table)));
        info->step();
    } catch (const TvError &) {
        return QString();   // no such table: the write reports it
    }
    // Size given to a column with no declared type, computed once and used when declaredType
    // returns none.
    static const int untyped = DeclType::parse(QString()).size;
    for (int i = 0, n = info->columnCount(); i < n; ++i) {
        const DeclType *type = info->declaredType(i);
        const int size = type ? type->size : untyped;
        // A size of zero or less means the column has no length limit.
        if (size <= 0)
            continue;
        const QString column = info->columnName(i);
        if (!hasProperty(column))
            continue;
        const Value v = property(column);
        // Only string values are measured, by QString length, in the table's column order; the
        // first column that is too long gives the refusal, for example "DenArt poate avea cel mult
        // 40 caractere."
        if (v.isString() && v.toString().size() > size)
            return QStringLiteral("%1 poate avea cel mult %2 caractere.").arg(column).arg(size);
    }
    return QString();
}

// Refuses before building anything, with a type mismatch, when a column was unreadable or a text
// is too long. The key column is left out, matched here with case, unlike copyFromRecordset.
// Columns with no property are left out, so the table keeps their value, and empty text is written
// as null.
void cBLLBase::rowValues(const Connection &connection, const QString &table, QStringList &columns,
                         QList<Value> &values) const
{
    if (!m_unreadable.isEmpty())
        throw TvError(DataError::TypeMismatch, unreadableRefusal());
    if (const QString refuz = textTooLong(connection, table); !refuz.isEmpty())
        throw TvError(DataError::TypeMismatch, refuz);
    // The table's columns as its kept statement knows them: read once per connection, and again
    // only after the table changed.
    std::optional<Statement> info;
    try {
        info.emplace(connection, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoted(table)));
        info->step();
    } catch (const TvError &) {
        throw TvError(3078, QStringLiteral("Tabela %1 nu exista.").arg(table));
    }
    const int count = info->columnCount();
    const bool any = count > 0;
    for (int i = 0; i < count; ++i) {
        const QString column = info->columnName(i);
        if (column == m_keyColumn)
            continue;
        if (column.compare(kStampColumn, Qt::CaseInsensitive) == 0) {
            columns.append(column);
            values.append(Value(Clock::now()));
            continue;
        }
        const Property *p = find(column);
        if (!p)
            continue;
        const Value v = p->get();
        columns.append(column);
        values.append(isEmptyText(v) ? Value::null() : v);
    }
    // A table that reports no columns is treated as missing, the same as a failed prepare.
    if (!any)
        throw TvError(3078, QStringLiteral("Tabela %1 nu exista.").arg(table));
}

// Keeps every column of the current row in order, with the mark appended last, the same layout
// storedRowOf builds. Off a row nothing is kept and the key is cleared.
void cBLLBase::rememberRow(const Recordset &row, const Value &mark)
{
    QList<Value> values;
    Value key;
    if (!row.isNone() && !row.bof() && !row.eof()) {
        for (int i = 0; i < row.fieldCount(); ++i) {
            values.append(row.value(i));
            if (row.field(i).name.compare(m_keyColumn, Qt::CaseInsensitive) == 0)
                key = row.value(i);
        }
        values.append(mark);
    }
    rememberRow(key, values);
}

void cBLLBase::rememberRow(const Value &key, const QList<Value> &row)
{
    // An empty row clears the key, so rowSince and asRemembered never take it as unchanged.
    m_remembered->key = row.isEmpty() ? Value() : key;
    m_remembered->row = row;
}

Value cBLLBase::marcaDenominare(const Connection &connection)
{
    return Value(Module1::MarcaDenominare(connection));
}

namespace {

// Reads the row by key and returns its columns followed by the current denomination mark; no row
// gives an empty list. Because the mark is compared too, a change of the mark counts as a changed
// row.
QList<Value> storedRowOf(const Connection &connection, const QString &table, const QString &keyColumn, const Value &key)
{
    const Recordset row = connection.query(QStringLiteral("SELECT * FROM %1 WHERE %2=?").arg(quoted(table), quoted(keyColumn)), {key});
    QList<Value> values;
    if (row.recordCount() == 0)
        return values;
    for (int i = 0; i < row.fieldCount(); ++i)
        values.append(row.valueAt(0, i));
    values.append(cBLLBase::marcaDenominare(connection));
    return values;
}

}

// Gone when the key has no stored row. Changed when any column or the mark differs from the
// remembered row, or when nothing was remembered under this key.
cBLLBase::RowSince cBLLBase::rowSince(const Connection &connection, const QString &table, const Value &key) const
{
    const QList<Value> now = storedRow(connection, table, key);
    if (now.isEmpty())
        return RowSince::Gone;
    // A row never remembered under this key cannot be compared: it is not taken as unchanged.
    if (m_remembered->key.isEmpty() || m_remembered->key != key)
        return RowSince::Changed;
    return now == m_remembered->row ? RowSince::Unchanged : RowSince::Changed;
}

// True only when the stored row exists, was remembered under this very key and equals the
// remembered values.
bool cBLLBase::asRemembered(const Connection &connection, const QString &table, const Value &key) const
{
    const QList<Value> now = storedRow(connection, table, key);
    return !now.isEmpty() && !m_remembered->key.isEmpty() && m_remembered->key == key && now == m_remembered->row;
}

// Builds a check to run later on any connection, such as inside the writing transaction. It
// captures the table, key column, key, texts and m_remembered by copy, then throws WriteRefused
// with gone when the row is missing, or with changed when the key or any value differs.
std::function<void(const Connection &)> cBLLBase::asLoadedCheck(const QString &table, const Value &key, const QString &gone,
                                                                 const QString &changed) const
{
    return [remembered = m_remembered, table, keyColumn = m_keyColumn, key, gone, changed](const Connection &cn) {
        const QList<Value> now = storedRowOf(cn, table, keyColumn, key);
        if (now.isEmpty())
            throw TvError(DataError::WriteRefused, gone);
        if (remembered->key != key || now != remembered->row)
            throw TvError(DataError::WriteRefused, changed);
    };
}

// Compares only the list columns whose source table is table (case-insensitive) with the stored
// row under key. With no such columns the query selects the constant 1, so only the row's
// existence counts.
bool cBLLBase::randCaAfisat(const Connection &connection, const QString &table, const QString &keyColumn, const Value &key,
                            const Recordset &lista, int rand)
{
    QList<int> coloane;
    QStringList nume;
    for (int c = 0; c < lista.fieldCount(); ++c) {
        const Field &f = lista.field(c);
        if (f.table.compare(table, Qt::CaseInsensitive) == 0 && !f.column.isEmpty()) {
            coloane.append(c);
            nume.append(quoted(f.column));
        }
    }
    // False for a row index outside the list, and at 582 when the key has no stored row.
    if (rand < 0 || rand >= lista.recordCount())
        return false;
    const Recordset stocat = connection.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                                  .arg(nume.isEmpty() ? QStringLiteral("1") : nume.join(QLatin1Char(',')), quoted(table),
                                                       quoted(keyColumn)),
                                              {key});
    if (stocat.recordCount() == 0)
        return false;
    for (int i = 0; i < coloane.size(); ++i)
        if (stocat.valueAt(0, i) != lista.valueAt(rand, coloane[i]))
            return false;
    return true;
}

QString cBLLBase::changedDeleteRefusal()
{
    return QStringLiteral("Documentul a fost modificat de alt utilizator dupa ce l-ati deschis; nu a fost sters. "
                          "Fereastra arata acum documentul asa cum este memorat.");
}

QString cBLLBase::changedRefusal()
{
    return QStringLiteral("Documentul a fost modificat de alt utilizator dupa ce l-ati deschis; modificarile nu au fost "
                          "salvate. Redeschideti documentul si refaceti modificarile.");
}

// Keys from 1 to 2147483647 pass; 0, negative or larger values raise error 6.
qint32 cBLLBase::fitKey(qint64 key)
{
    if (key < 1 || key > std::numeric_limits<qint32>::max())
        throw TvError(6, QStringLiteral("Cheia noua (%1) depaseste cea mai mare cheie posibila.").arg(key));
    return qint32(key);
}

// Inserts the values rowValues lists; with no columns the row takes the table's defaults. The key
// column is never written, so the new key is the last insert row id narrowed by fitKey.
qint32 cBLLBase::insertRow(const Connection &connection, const QString &table) const
{
    QStringList columns;
    QList<Value> values;
    rowValues(connection, table, columns, values);
    QStringList names;
    QStringList marks;
    for (const QString &c : columns) {
        names.append(quoted(c));
        marks.append(QStringLiteral("?"));
    }
    const QString sql = columns.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    connection.execute(sql, values);
    return fitKey(connection.lastInsertRowId());
}

void cBLLBase::updateRow(const Connection &connection, const QString &table, const Value &key) const
{
    QStringList columns;
    QList<Value> values;
    rowValues(connection, table, columns, values);
    QStringList sets;
    for (const QString &c : columns)
        sets.append(quoted(c) + QStringLiteral("=?"));
    // The key is bound last to match the trailing WHERE placeholder.
    values.append(key);
    // With no column to set, the key is set to itself so the UPDATE stays valid and still reports
    // whether the row exists.
    if (sets.isEmpty())
        sets.append(quoted(m_keyColumn) + QStringLiteral("=") + quoted(m_keyColumn));
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                            .arg(quoted(table), sets.join(QLatin1Char(',')), quoted(m_keyColumn));
    // No row updated means the key no longer exists, which raises error 3021.
    if (connection.execute(sql, values) == 0)
        throw TvError(3021, QStringLiteral("Nu exista inregistrarea curenta."));
}

// Same as storedRowOf, using this object's key column.
QList<Value> cBLLBase::storedRow(const Connection &connection, const QString &table, const Value &key) const
{
    return storedRowOf(connection, table, m_keyColumn, key);
}
