/*
 * Reads and writes rowsets as XML: a root element that declares four namespaces, a schema that
 * describes each column's name, type and base table, then an rs:data element with one z:row per
 * row whose attributes hold that row's non-null values. Writing starts either from an in-memory
 * Recordset through QXmlStreamWriter, or straight from a SQLite query, whose schema is built from
 * the statement's column metadata and whose rows are assembled as UTF-8 bytes by a decoding sink
 * and handed out in chunks. Reading goes through Reader, which feeds the parser in 64 KiB pieces,
 * enforces the size limits, and refuses DTDs and entity references. read then rebuilds the Fields
 * from the schema and parses each attribute back by its column's type. Every failure is raised as
 * a TvError with a Romanian message.
 */
#include "XmlRowset.h"

#include "ColumnDecode.h"
#include "FileUtil.h"
#include "SharedFolder.h"
#include "Statement.h"
#include "DataError.h"
#include "DateUtil.h"
#include "DeclType.h"
#include "TvError.h"

#include <QFile>
#include <QDir>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>

// Elements are matched by these exact URIs, not by prefix, so a file is read correctly whatever
// prefixes it uses, as long as it declares these same four URIs.
const QString XmlRowset::nsSchema = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString XmlRowset::nsDatatype = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString XmlRowset::nsRowset = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString XmlRowset::nsRow = QStringLiteral("#RowsetSchema");

namespace {

// Error numbers of the old XML persistence for a file it could not load or save.
constexpr long kBadFile = -2147467259;
// kBadFile is raised for input that cannot be parsed or that exceeds a limit; kWriteFailed is
// raised for every failure to write, whether from the writer or from the file.
constexpr long kWriteFailed = 75;

// Describes how one column type appears in the schema: dtType becomes dt:type, a non-empty dbType
// becomes rs:dbtype, precision is written only when above zero, and fixedLength and isLong become
// rs:fixedlength and rs:long only when true.
struct TypeInfo {
    QString dtType;
    QString dbType;
    int maxLength = 0;      // 0: the field's size (text and binary)
    int precision = 0;
    bool fixedLength = false;
    bool isLong = false;
};

// Maps a field's type to its schema description; adoTypeOf is the reverse mapping. Example: a
// VarChar field with size 50 gives dt:type "string", rs:dbtype "str" and maxLength 0, which
// writeSchema replaces with 50, and it has no rs:fixedlength. Any type not listed takes the
// default branch, and adoTypeOf reads that back as VarWChar.
TypeInfo typeInfo(const Field &f)
{
    using namespace AdoType;
    const QString str = QStringLiteral("str");
    switch (f.type) {
    case SmallInt: return {QStringLiteral("i2"), {}, 2, 5, true};
    case Integer: return {QStringLiteral("int"), {}, 4, 10, true};
    case Single: return {QStringLiteral("r4"), {}, 4, 7, true};
    case Double: return {QStringLiteral("float"), {}, 8, 15, true};
    // Currency and BigInt both write dt:type "i8"; only the "currency" dbtype lets adoTypeOf tell
    // them apart on reading.
    case AdoType::Currency: return {QStringLiteral("i8"), QStringLiteral("currency"), 8, 19, true};
    case Date: return {QStringLiteral("dateTime"), QStringLiteral("variantdate"), 16, 0, true};
    case Boolean: return {QStringLiteral("boolean"), {}, 2, 0, true};
    case TinyInt: return {QStringLiteral("i1"), {}, 1, 3, true};
    case UnsignedTinyInt: return {QStringLiteral("ui1"), {}, 1, 3, true};
    case BigInt: return {QStringLiteral("i8"), {}, 8, 19, true};
    case Decimal: return {QStringLiteral("number"), QStringLiteral("decimal"), 19, 28, true};
    case Numeric: return {QStringLiteral("number"), QStringLiteral("numeric"), 19, 28, true};
    case DBDate: return {QStringLiteral("date"), {}, 6, 0, true};
    case DBTime: return {QStringLiteral("time"), {}, 6, 0, true};
    case DBTimeStamp: return {QStringLiteral("dateTime"), QStringLiteral("timestamp"), 16, 19, true};
    case Char: return {QStringLiteral("string"), str, 0, 0, true};
    case WChar: return {QStringLiteral("string"), {}, 0, 0, true};
    case VarChar: return {QStringLiteral("string"), str, 0, 0, false};
    case LongVarChar: return {QStringLiteral("string"), str, 2147483647, 0, false, true};
    case LongVarWChar: return {QStringLiteral("string"), {}, 536870910, 0, false, true};
    case Binary: return {QStringLiteral("bin.hex"), {}, 0, 0, true};
    case LongVarBinary: return {QStringLiteral("bin.hex"), {}, 2147483647, 0, false, true};
    default: return {QStringLiteral("string"), {}, 0, 0, false};
    }
}

// Compares case-blind, so the schema's "dateTime" matches "datetime". It also accepts names the
// writer never produces (i4, r8, fixed.14.4, bin.base64). A missing or unknown dt:type falls back
// to a text type, and an unknown type becomes VarWChar. For text, the dbtype "str" selects the
// narrow types and anything else selects the wide ones; the long and fixedlength flags then pick
// among them.
int adoTypeOf(const QString &dtType, const QString &dbType, bool fixedLength, bool isLong)
{
    using namespace AdoType;
    const QString t = dtType.toLower();
    const QString db = dbType.toLower();
    if (t == QLatin1String("string") || t.isEmpty()) {
        if (db == QLatin1String("str"))
            return isLong ? LongVarChar : fixedLength ? Char : VarChar;
        return isLong ? LongVarWChar : fixedLength ? WChar : VarWChar;
    }
    if (t == QLatin1String("i2")) return SmallInt;
    if (t == QLatin1String("int") || t == QLatin1String("i4")) return Integer;
    if (t == QLatin1String("i1")) return TinyInt;
    if (t == QLatin1String("ui1")) return UnsignedTinyInt;
    if (t == QLatin1String("i8")) return db == QLatin1String("currency") ? AdoType::Currency : BigInt;
    if (t == QLatin1String("r4")) return Single;
    if (t == QLatin1String("float") || t == QLatin1String("r8")) return Double;
    // For numbers, a dbtype other than decimal or currency, including none at all, gives Numeric.
    if (t == QLatin1String("number") || t == QLatin1String("fixed.14.4"))
        return db == QLatin1String("decimal") ? Decimal : db == QLatin1String("currency") ? AdoType::Currency : Numeric;
    if (t == QLatin1String("boolean")) return Boolean;
    if (t == QLatin1String("datetime")) return db == QLatin1String("timestamp") ? DBTimeStamp : Date;
    if (t == QLatin1String("date")) return DBDate;
    if (t == QLatin1String("time")) return DBTime;
    if (t == QLatin1String("bin.hex") || t == QLatin1String("bin.base64")) return isLong ? LongVarBinary : Binary;
    return VarWChar;
}

// These are the types whose dt:maxLength read() keeps as the field size; the long types and all
// other types keep Field's default size.
bool isTextType(int type)
{
    using namespace AdoType;
    return type == Char || type == WChar || type == VarChar || type == VarWChar || type == Binary;
}

// Column names become XML names: a character a name cannot hold is written as _xHHHH_ and the
// real name goes in rs:name.
QString xmlName(const QString &name)
{
    // Example: the name "2 Pret" becomes "_x0032__x0020_Pret", because a digit cannot start the
    // name and a space cannot appear in it. A character outside the BMP fails the letter test, so
    // each of its UTF-16 halves is escaped separately.
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = c.isLetter() || c == QLatin1Char('_');
        const bool ok = i == 0 ? letter : (letter || c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-'));
        // An underscore followed by 'x' is escaped as well, so a real name that already looks like
        // an escape stays distinct from one produced here.
        if (ok && !(c == QLatin1Char('_') && name.mid(i, 2) == QLatin1String("_x")))
            out += c;
        else
            out += QStringLiteral("_x%1_").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    // An empty column name still needs an attribute name; the real, empty name is then carried in
    // rs:name, because the two differ.
    return out.isEmpty() ? QStringLiteral("_x0020_") : out;
}

// XML 1.0 cannot carry most control characters; they are left out of the written text.
QString xmlText(const QString &text)
{
    // Keeps tab, LF, CR and every code unit from 0x20 up, and drops the other control characters.
    // When nothing has to be dropped, the text is returned unchanged without copying.
    const auto writable = [](QChar c) {
        const ushort u = c.unicode();
        return u >= 0x20 || u == 0x9 || u == 0xA || u == 0xD;
    };
    if (std::all_of(text.cbegin(), text.cend(), writable))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0x20 || u == 0x9 || u == 0xA || u == 0xD)
            out += c;
    }
    return out;
}

// Chooses an attribute's text by the column type. Date and DBTimeStamp columns get an ISO
// date-time to the second, with milliseconds dropped. DBDate columns get the date alone. Bytes are
// written as lowercase hex in any column. Everything else goes through Value::toString, which uses
// a decimal point and "True"/"False", with control characters removed. Example: 1234.5 in a Double
// column is written as "1234.5". A date column that holds text falls through to toString.
QString valueText(const Value &v, const Field &f)
{
    using namespace AdoType;
    switch (f.type) {
    case Date: case DBTimeStamp:
        if (v.isDate()) {
            const QDateTime dt = v.toDateTime();
            return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        }
        break;
    case DBDate:
        if (v.isDate())
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case Binary: case LongVarBinary:
        if (v.kind() == Value::Kind::Bytes)
            return QString::fromLatin1(v.raw().toByteArray().toHex());
        break;
    default:
        break;
    }
    if (v.kind() == Value::Kind::Bytes)
        return QString::fromLatin1(v.raw().toByteArray().toHex());
    return xmlText(v.toString());
}

// Reverses valueText for one attribute, using the column type read from the schema. Text that does
// not parse as that type is kept as a String rather than raising an error. Example: "abc" in an
// Integer column reads back as the String "abc". Numeric text is trimmed, but the default text
// branch returns the text untrimmed.
Value parseValue(const QString &text, int type)
{
    using namespace AdoType;
    bool ok = false;
    switch (type) {
    // All three small types become 16-bit values. Example: "200" becomes int16 200, while "40000"
    // is outside -32768..32767 and stays text.
    case SmallInt: case TinyInt: case UnsignedTinyInt: {
        const int n = text.trimmed().toInt(&ok);
        if (ok && n >= -32768 && n <= 32767)
            return Value::int16(qint16(n));
        break;
    }
    case Integer: {
        const int n = text.trimmed().toInt(&ok);
        if (ok)
            return Value(n);
        break;
    }
    case BigInt: {
        const qint64 n = text.trimmed().toLongLong(&ok);
        if (ok)
            return Value(n);
        break;
    }
    case AdoType::Currency:
        // Currency::fromString raises TvError on bad text; the error is caught here, so the text
        // falls through and is kept as a String.
        try {
            return Value(Currency::fromString(text.trimmed()));
        } catch (const TvError &) {
        }
        break;
    case Single: case Double: case Decimal: case Numeric: {
        const double d = text.trimmed().toDouble(&ok);
        if (ok)
            return Value(d);
        break;
    }
    case Boolean: {
        const QString t = text.trimmed().toLower();
        // Accepts "true", "1" and "-1" in any case, so the "True" that valueText writes reads back
        // as true.
        if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("-1"))
            return Value(true);
        if (t == QLatin1String("false") || t == QLatin1String("0"))
            return Value(false);
        break;
    }
    case Date: case DBTimeStamp: case DBDate: {
        const QDateTime dt = DateUtil::dateTimeFromIso(text.trimmed());
        // A value whose time is exactly midnight becomes a Date rather than a DateTime. A
        // date-time written at 00:00:00 therefore reads back as a plain date.
        if (dt.isValid())
            return dt.time() == QTime(0, 0) ? Value(dt.date()) : Value(dt);
        break;
    }
    case Binary: case LongVarBinary: {
        const QByteArray hex = text.trimmed().toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        // The text is accepted only if re-encoding the decoded bytes gives back the same lowercase
        // hex. Any text that does not round-trip this way stays a String.
        if (bytes.toHex() == hex.toLower())
            return Value(bytes);
        break;
    }
    default:
        return Value(text);
    }
    return Value(text);
}

}

// Turns on auto-formatting with a one-space indent, writes the rowset through the writer overload,
// then ends the document. No XML declaration is written, so the output starts with the root
// element. hasError is checked again because writeEndDocument can still fail on the device.
void XmlRowset::write(const Recordset &recordset, QIODevice *device, const QString &baseTable)
{
    QXmlStreamWriter w(device);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    write(recordset, w, baseTable);
    w.writeEndDocument();
    if (w.hasError())
        throw TvError(kWriteFailed, QStringLiteral("Fisierul XML nu a putut fi scris"));
}

namespace {

// The root element, the namespaces and the schema, up to and with the start of rs:data.
void writeSchema(QXmlStreamWriter &w, const QList<Field> &fields, const QList<QString> &names, const QString &baseTable)
{
    // Writes one AttributeType per column, named by its XML-safe name. rs:name is added only when
    // the real name differs. rs:number counts columns from 1, and every column is marked nullable
    // and writable. Callers must afterwards close two elements, rs:data and the root, which are
    // left open here.
    const QString &nsSchema = XmlRowset::nsSchema, &nsDatatype = XmlRowset::nsDatatype, &nsRowset = XmlRowset::nsRowset,
                  &nsRow = XmlRowset::nsRow;
    // Declared after the start element, so they land on it even when an outer start tag is
    // still open.
    w.writeStartElement(QStringLiteral("xml"));
    w.writeNamespace(nsSchema, QStringLiteral("s"));
    w.writeNamespace(nsDatatype, QStringLiteral("dt"));
    w.writeNamespace(nsRowset, QStringLiteral("rs"));
    w.writeNamespace(nsRow, QStringLiteral("z"));

    w.writeStartElement(nsSchema, QStringLiteral("Schema"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    w.writeStartElement(nsSchema, QStringLiteral("ElementType"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    w.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    w.writeAttribute(nsRowset, QStringLiteral("updatable"), QStringLiteral("true"));
    for (int i = 0; i < fields.size(); ++i) {
        const Field &f = fields.at(i);
        const TypeInfo t = typeInfo(f);
        w.writeStartElement(nsSchema, QStringLiteral("AttributeType"));
        w.writeAttribute(QStringLiteral("name"), names.at(i));
        if (names.at(i) != f.name)
            w.writeAttribute(nsRowset, QStringLiteral("name"), xmlText(f.name));
        w.writeAttribute(nsRowset, QStringLiteral("number"), QString::number(i + 1));
        w.writeAttribute(nsRowset, QStringLiteral("nullable"), QStringLiteral("true"));
        w.writeAttribute(nsRowset, QStringLiteral("write"), QStringLiteral("true"));
        // A non-empty baseTable argument overrides each field's own table. When both are empty, no
        // basetable or basecolumn is written.
        const QString table = baseTable.isEmpty() ? f.table : baseTable;
        if (!table.isEmpty()) {
            w.writeAttribute(nsRowset, QStringLiteral("basetable"), xmlText(table));
            w.writeAttribute(nsRowset, QStringLiteral("basecolumn"), xmlText(f.column.isEmpty() ? f.name : f.column));
        }
        w.writeStartElement(nsSchema, QStringLiteral("datatype"));
        w.writeAttribute(nsDatatype, QStringLiteral("type"), t.dtType);
        if (!t.dbType.isEmpty())
            w.writeAttribute(nsRowset, QStringLiteral("dbtype"), t.dbType);
        // Example: a VarChar column of size 40 gets maxLength 40 and one of size 0 gets 255, while
        // an Integer column keeps its fixed 4.
        int maxLength = t.maxLength;
        if (maxLength == 0)
            maxLength = f.size > 0 ? f.size : 255;
        w.writeAttribute(nsDatatype, QStringLiteral("maxLength"), QString::number(maxLength));
        if (t.precision > 0)
            w.writeAttribute(nsRowset, QStringLiteral("precision"), QString::number(t.precision));
        if (t.fixedLength)
            w.writeAttribute(nsRowset, QStringLiteral("fixedlength"), QStringLiteral("true"));
        if (t.isLong)
            w.writeAttribute(nsRowset, QStringLiteral("long"), QStringLiteral("true"));
        w.writeEndElement();
        w.writeEndElement();
    }
    // The empty extends element is followed by two end tags that close ElementType and Schema.
    w.writeEmptyElement(nsSchema, QStringLiteral("extends"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    w.writeEndElement();
    w.writeEndElement();

    // rs:data is left open so the caller can append the rows inside it.
    w.writeStartElement(nsRowset, QStringLiteral("data"));
}

// Gives one XML name per field, in field order. Row attributes are written under these names, and
// read() later matches them back by the same names.
QList<QString> xmlNames(const QList<Field> &fields)
{
    QList<QString> names;
    for (const Field &f : fields)
        names.append(xmlName(f.name));
    return names;
}

}

// Writes the schema and then one z:row per row from row 0 to recordCount() - 1. A Null or Empty
// value writes no attribute, so both read back as Null. An empty string is still written, as an
// empty attribute. The two closing end tags close rs:data and the root.
void XmlRowset::write(const Recordset &recordset, QXmlStreamWriter &w, const QString &baseTable)
{
    const QList<Field> fields = recordset.fields();
    const QList<QString> names = xmlNames(fields);
    writeSchema(w, fields, names, baseTable);
    const int rows = recordset.recordCount();
    for (int r = 0; r < rows; ++r) {
        w.writeEmptyElement(nsRow, QStringLiteral("row"));
        for (int c = 0; c < fields.size(); ++c) {
            const Value v = recordset.valueAt(r, c);
            if (v.isNull() || v.isEmpty())
                continue;
            w.writeAttribute(names.at(c), valueText(v, fields.at(c)));
        }
    }
    w.writeEndElement();
    w.writeEndElement();
    if (w.hasError())
        throw TvError(kWriteFailed, QStringLiteral("Fisierul XML nu a putut fi scris"));
}

namespace {

// One attribute value as the writer would escape it, appended as UTF-8; characters XML cannot
// carry are left out, as xmlText does.
void appendEscaped(QByteArray &out, const char *text, qsizetype size)
{
    // Escapes the characters that must not appear raw in a double-quoted attribute. Newline, CR
    // and tab are written as character references so that they survive attribute normalisation
    // when the file is read back. Other bytes below 0x20 are dropped, while bytes from 0x80 up are
    // copied unchanged, so multibyte UTF-8 sequences are kept whole.
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default:
            if (c >= 0x20)
                out += char(c);
        }
    }
}

// Receives one decoded column (see ColumnDecode.h) and appends its attribute; a Null, or an
// empty text, writes nothing, as for a recordset.
struct AttributeSink {
    // out is the row buffer shared by all the sinks of one row, name holds the column's attribute
    // name as UTF-8, and field supplies the column type. All three are references, so a sink must
    // not outlive the decode call that uses it.
    QByteArray &out;
    const QByteArray &name;
    const Field &field;

    void begin()
    {
        out += ' ';
        out += name;
        out += "=\"";
    }
    // Builds the text first and calls begin only once the text is known to be non-empty. An empty
    // result writes no attribute at all, which read() turns into Null. Going through valueText
    // keeps this output the same as the recordset path for the same value.
    void valueOf(const Value &v)
    {
        const QByteArray text = valueText(v, field).toUtf8();
        if (text.isEmpty())
            return;
        begin();
        appendEscaped(out, text.constData(), text.size());
        out += '"';
    }
    // A Null column writes nothing; the missing attribute reads back as Null.
    void null() {}
    void boolean(bool v) { valueOf(Value(v)); }
    // Integers of every width are written in decimal straight into the buffer, with no Value or
    // QString in between.
    void int16(qint16 v) { int64(v); }
    void int32(int v) { int64(v); }
    void int64(qint64 v)
    {
        begin();
        out += QByteArray::number(v);
        out += '"';
    }
    void real(double v) { valueOf(Value(v)); }
    void currency(Currency v) { valueOf(Value(v)); }
    // Dates as valueText writes them, without building a date-time.
    void stamp(const QDate &d, const QTime &t)
    {
        // The callers pass only years from 1 to 9999, so the longest output, yyyy-MM-ddTHH:mm:ss,
        // is 19 characters and fits the buffer. A DBDate column gets only the date part, matching
        // valueText.
        char buffer[32];
        const bool dateOnly = field.type == AdoType::DBDate;
        const int n = dateOnly ? std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year(), d.month(), d.day())
                               : std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", d.year(), d.month(),
                                               d.day(), t.hour(), t.minute(), t.second());
        begin();
        out.append(buffer, n);
        out += '"';
    }
    bool stamped() const
    {
        using namespace AdoType;
        return field.type == Date || field.type == DBTimeStamp || field.type == DBDate;
    }
    void date(const QDate &v)
    {
        // Only valid dates whose year fits in four digits, in date-typed columns, take the fast
        // path. Every other date goes through valueOf and valueText.
        if (stamped() && v.isValid() && v.year() > 0 && v.year() < 10000)
            stamp(v, QTime(0, 0));
        else
            valueOf(Value(v));
    }
    void dateTime(const QDate &d, const QTime &t)
    {
        if (stamped() && d.isValid() && d.year() > 0 && d.year() < 10000)
            stamp(d, t);
        else
            valueOf(Value(QDateTime(d, t)));
    }
    // The UTF-8 text from SQLite is escaped byte by byte, with no conversion to QString. size
    // counts bytes, and empty text writes no attribute, the same as Null.
    void text(const char *utf8, int size)
    {
        if (size == 0)
            return;
        begin();
        appendEscaped(out, utf8, size);
        out += '"';
    }
    // Bytes are copied into a Value so that valueText can write them as hex.
    void bytes(const char *data, int size) { valueOf(Value(QByteArray(data, size))); }
};

}

// Runs the query and streams it as a rowset without building a Recordset. Fields come from the
// statement's metadata. rowsOut receives the row bytes and must write them to the same output,
// after what the writer has already written and before the closing tags this method writes at the
// end. rowsOut is called without a check, while progress may be empty.
void XmlRowset::write(const Connection &connection, const QString &sql, const QList<Value> &params, QXmlStreamWriter &w,
                      const std::function<void(const QByteArray &)> &rowsOut, const std::function<void(int)> &progress)
{
    Statement st(connection, sql);
    st.bind(params);
    sqlite3_stmt *stmt = st.handle();
    const int n = sqlite3_column_count(stmt);
    QList<Field> fields;
    for (int i = 0; i < n; ++i) {
        Field f;
        f.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        const char *decl = sqlite3_column_decltype(stmt, i);
        // A column with no declared type, such as an expression, is given the type of SQLite's
        // text storage class.
        const DeclType t = decl ? DeclType::parse(QString::fromUtf8(decl)) : DeclType::fromStorageClass(SQLITE_TEXT);
        f.type = t.adoType;
        f.size = t.size;
        // SQLite gives a table name only for a column taken directly from a table, so other
        // columns get no basetable.
        if (const char *table = sqlite3_column_table_name(stmt, i)) {
            f.table = QString::fromUtf8(table);
            f.column = QString::fromUtf8(sqlite3_column_origin_name(stmt, i));
        }
        fields.append(f);
    }
    const QList<QString> names = xmlNames(fields);
    QList<QByteArray> attributes;
    for (const QString &name : names)
        attributes.append(name.toUtf8());
    writeSchema(w, fields, names, QString());
    // The rows go out beside the writer: the start tag of rs:data is closed first.
    w.writeCharacters(QString());
    // With the one-space indent set by the device overload, each row starts on a new line after
    // five spaces; without auto-formatting, the rows run together.
    const QByteArray indent = w.autoFormatting() ? "\n" + QByteArray(w.autoFormattingIndent() * 5, ' ') : QByteArray();
    QByteArray rows;
    int count = 0;
    while (st.step()) {
        // progress receives the number of rows done so far, before rows 0, 64, 128 and so on; it
        // is not called after the last row.
        if (progress && count % 64 == 0)
            progress(count);
        rows += indent;
        rows += "<z:row";
        for (int c = 0; c < n; ++c) {
            AttributeSink sink{rows, attributes.at(c), fields.at(c)};
            // decodeSqliteColumn calls one of the sink's methods to append this column's
            // attribute, or nothing at all.
            decodeSqliteColumn(stmt, c, fields.at(c).type, sink);
        }
        rows += "/>";
        // Rows are handed out in chunks once more than 32 KiB has built up. Each chunk always ends
        // on a complete row.
        if (rows.size() > 32 * 1024) {
            rowsOut(rows);
            rows.resize(0);
        }
        ++count;
    }
    // The final call comes even when the remaining chunk is empty, for example when there are no
    // rows.
    rowsOut(rows);
    // These two end tags close rs:data and the root. They go through the writer, so they follow
    // only the bytes rowsOut has already written.
    w.writeEndElement();
    w.writeEndElement();
    if (w.hasError())
        throw TvError(kWriteFailed, QStringLiteral("Fisierul XML nu a putut fi scris"));
}

void XmlRowset::write(const Recordset &recordset, const QString &path, const QString &baseTable)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    QSaveFile file(path);
    const auto failed = [&](const QString &why) {
        return TvError(kWriteFailed, QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(QDir::toNativeSeparators(path), why));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed(SharedFolder::openFailure(file));
    try {
        write(recordset, &file, baseTable);
    } catch (const TvError &) {
        throw failed(FileUtil::errorText(file));
    }
    // SharedFolder::commit returns an empty text on success and the reason for the failure
    // otherwise.
    if (const QString why = SharedFolder::commit(file); !why.isEmpty())
        throw failed(why);
}

namespace {

TvError beyondLimit(const QString &what)
{
    return TvError(kBadFile, QStringLiteral("Fisierul XML nu poate fi citit: ") + what);
}

// The parser's reason in Romanian: its own texts are English.
QString parserReason(const QXmlStreamReader &r)
{
    static const struct {
        const char *english;   // how Qt's text begins
        const char *romanian;
    } kReasons[] = {
        {"Opening and ending tag mismatch", "eticheta de inceput si cea de sfarsit nu se potrivesc"},
        {"Entity '", "o entitate nu este declarata sau nu poate fi folosita"},
        {"Reference to unparsed entity", "o entitate nu este declarata sau nu poate fi folosita"},
        {"Recursive entity", "o entitate nu este declarata sau nu poate fi folosita"},
        {"Namespace prefix '", "un prefix de spatiu de nume nu este declarat"},
        {"Illegal namespace declaration", "o declaratie de spatiu de nume este gresita"},
        {"Attribute '", "un atribut apare de doua ori in acelasi element"},
        {"Invalid XML character", "fisierul contine un caracter nepermis"},
        {"Encountered incorrectly encoded content", "fisierul contine text codificat gresit"},
        {"Invalid character reference", "fisierul contine o referinta de caracter gresita"},
        {"Extra content at end of document", "dupa sfarsitul documentului mai urmeaza continut"},
        {"Start tag expected", "documentul nu incepe cu un element"},
        {"XML declaration not at start of document", "declaratia XML nu este la inceputul documentului"},
        {"Invalid XML name", "un nume de element sau de atribut nu este permis"},
        {"Premature end of document", "fisierul se termina inainte de sfarsitul documentului"},
    };
    const QString text = r.errorString();
    for (const auto &reason : kReasons)
        if (text.startsWith(QLatin1String(reason.english)))
            return QString::fromLatin1(reason.romanian);
    return QStringLiteral("textul nu este XML corect");
}

TvError notWellFormed(const QXmlStreamReader &r, const QString &what)
{
    // The line and column come from the parser, so they point at where parsing stopped.
    return TvError(kBadFile, QStringLiteral("Fisierul XML nu este valid (linia %1, coloana %2): %3")
                                 .arg(r.lineNumber()).arg(r.columnNumber()).arg(what));
}

}

// The parser is given no device. feed() supplies the data through addData, which lets every chunk
// be checked against the limits before the parser sees it.
XmlRowset::Reader::Reader(QIODevice *device, const Limits &limits)
    : m_device(device), m_limits(limits)
{
    // The parser never resolves entities on its own; a DTD is refused below before any use.
    m_xml.setEntityResolver(nullptr);
}

// Attribute values and text cannot hold '<', so the bytes between two '<' bound one element with
// all its attributes, or one text; the parser would otherwise gather any number of them before
// answering.
void XmlRowset::Reader::feed()
{
    // Reads up to 64 KiB per call. Any empty read, including one from a device that simply has no
    // data ready yet, is taken as the end of input.
    const QByteArray chunk = m_device->read(64 * 1024);
    if (chunk.isEmpty()) {
        m_atEof = true;
        return;
    }
    m_bytes += chunk.size();
    // A negative limit means no limit; the same holds for every limit checked here.
    if (m_limits.bytes >= 0 && m_bytes > m_limits.bytes)
        throw beyondLimit(QStringLiteral("are mai mult de %1 de octeti").arg(m_limits.bytes));
    // m_sinceElement carries the number of bytes since the last '<' across chunks. Example: with a
    // limit of 10, a previous chunk that left 4 bytes after its last '<', and a new chunk
    // "abcdefg<xy", the first '<' is at 7, giving 4 + 7 = 11, which exceeds 10 and raises the
    // error.
    if (m_limits.elementBytes >= 0) {
        qsizetype last = -1;
        for (qsizetype at = chunk.indexOf('<'); at >= 0; at = chunk.indexOf('<', at + 1)) {
            if (m_sinceElement + (at - last - 1) > m_limits.elementBytes)
                throw beyondLimit(QStringLiteral("un element are mai mult de %1 de octeti").arg(m_limits.elementBytes));
            m_sinceElement = 0;
            last = at;
        }
        // Adds the tail after the chunk's last '<'. If the chunk has no '<', last is still -1, so
        // the whole chunk is added.
        m_sinceElement += chunk.size() - last - 1;
        if (m_sinceElement > m_limits.elementBytes)
            throw beyondLimit(QStringLiteral("un element are mai mult de %1 de octeti").arg(m_limits.elementBytes));
    }
    // The chunk reaches the parser only after it has passed every check.
    m_xml.addData(chunk);
    // The progress callback receives the total number of bytes read so far.
    if (m_progress)
        m_progress(m_bytes);
}

// Wraps the parser. A premature end makes it feed more data and try again. Once the input is
// exhausted, the end is accepted as the end of the document only if the root element has closed;
// otherwise it is reported as a truncated file.
QXmlStreamReader::TokenType XmlRowset::Reader::readNext()
{
    for (;;) {
        const QXmlStreamReader::TokenType t = m_xml.readNext();
        if (t == QXmlStreamReader::Invalid) {
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                if (!m_atEof) {
                    feed();
                    continue;
                }
                // Fed piece by piece, the parser cannot tell the end of the data from a pause.
                if (m_rootClosed)
                    return QXmlStreamReader::EndDocument;
                throw notWellFormed(m_xml, QStringLiteral("fisierul se termina inainte de sfarsitul documentului"));
            }
            throw notWellFormed(m_xml, parserReason(m_xml));
        }
        // A DTD is refused as soon as it appears, before any of its declarations could be used.
        if (t == QXmlStreamReader::DTD)
            throw notWellFormed(m_xml, QStringLiteral("declaratiile DTD nu sunt acceptate"));
        if (t == QXmlStreamReader::EntityReference)
            throw notWellFormed(m_xml, QStringLiteral("entitatea %1 nu este acceptata").arg(m_xml.name()));
        // m_depth counts open elements, and m_rootClosed is set once it returns to zero.
        if (t == QXmlStreamReader::StartElement) {
            ++m_depth;
        } else if (t == QXmlStreamReader::EndElement) {
            if (--m_depth == 0)
                m_rootClosed = true;
        }
        // Limits the length of each run of text the parser reports; attribute values are checked
        // separately in read().
        if (t == QXmlStreamReader::Characters && m_limits.valueLength >= 0 && m_xml.text().size() > m_limits.valueLength)
            throw beyondLimit(QStringLiteral("un text are mai mult de %1 de caractere").arg(m_limits.valueLength));
        return t;
    }
}

// Expects the current token to be a StartElement. It returns after the matching end tag, or at the
// end of the document, and because it goes through readNext, every limit still applies.
void XmlRowset::Reader::skipCurrentElement()
{
    int depth = 1;
    while (depth > 0) {
        const QXmlStreamReader::TokenType t = readNext();
        if (t == QXmlStreamReader::StartElement)
            ++depth;
        else if (t == QXmlStreamReader::EndElement)
            --depth;
        else if (t == QXmlStreamReader::EndDocument)
            return;
    }
}

// Skips text, comments and other tokens. It returns true at the next start tag and false at an end
// tag or at the end of the document.
bool XmlRowset::Reader::readNextStartElement()
{
    for (;;) {
        const QXmlStreamReader::TokenType t = readNext();
        if (t == QXmlStreamReader::StartElement)
            return true;
        if (t == QXmlStreamReader::EndElement || t == QXmlStreamReader::EndDocument)
            return false;
    }
}

// Expects the reader to be just past the rowset's root start tag; depth starts at 1 for that
// reason, and the loop ends at the root's end tag. Elements are recognised by namespace URI and
// local name. Columns come only from AttributeType elements. Rows come only from z:row elements
// inside rs:data and outside rs:original.
Recordset XmlRowset::read(Reader &reader)
{
    QXmlStreamReader &r = reader.xml();
    const Limits &limits = reader.limits();
    const auto tooLong = [&](QStringView text) { return limits.valueLength >= 0 && text.size() > limits.valueLength; };
    QList<Field> fields;
    QList<QString> attributeNames;
    QList<QList<Value>> rows;
    bool schemaSeen = false;
    int depth = 1;           // inside the rowset's root element
    int dataDepth = 0;       // inside rs:data
    int originalDepth = 0;   // inside rs:original (old values of a pending update)
    Field *current = nullptr;
    bool fixedLength = false;
    bool isLong = false;

    while (depth > 0) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndDocument)
            break;
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView ns = r.namespaceUri();
            const QStringView name = r.name();
            const QXmlStreamAttributes a = r.attributes();
            if (ns == nsSchema && name == QLatin1String("Schema")) {
                schemaSeen = true;
            } else if (ns == nsSchema && name == QLatin1String("AttributeType")) {
                // The column count is checked before each new column is added, and every attribute
                // of the declaration is checked for length.
                if (limits.columns >= 0 && fields.size() >= limits.columns)
                    throw beyondLimit(QStringLiteral("declara mai mult de %1 de coloane").arg(limits.columns));
                for (const QXmlStreamAttribute &attribute : a)
                    if (tooLong(attribute.value()))
                        throw beyondLimit(QStringLiteral("un nume are mai mult de %1 de caractere").arg(limits.valueLength));
                Field f;
                const QString attrName = a.value(QStringLiteral("name")).toString();
                const QString realName = a.value(nsRowset, QStringLiteral("name")).toString();
                // The real name from rs:name takes precedence. The attribute name itself is kept
                // separately, because rows are matched by it.
                f.name = realName.isEmpty() ? attrName : realName;
                f.table = a.value(nsRowset, QStringLiteral("basetable")).toString();
                f.column = a.value(nsRowset, QStringLiteral("basecolumn")).toString();
                // rs:keycolumn marks key fields; the writers in this file never emit it, so files
                // they write have no key columns.
                f.key = a.value(nsRowset, QStringLiteral("keycolumn")) == QLatin1String("true");
                f.type = AdoType::VarWChar;
                fields.append(f);
                attributeNames.append(attrName);
                // current points at the field being declared only while its AttributeType is open.
                // A datatype element outside an AttributeType is ignored.
                current = &fields.last();
                fixedLength = false;
                isLong = false;
            } else if (ns == nsSchema && name == QLatin1String("datatype") && current) {
                fixedLength = a.value(nsRowset, QStringLiteral("fixedlength")) == QLatin1String("true");
                isLong = a.value(nsRowset, QStringLiteral("long")) == QLatin1String("true");
                current->type = adoTypeOf(a.value(nsDatatype, QStringLiteral("type")).toString(),
                                          a.value(nsRowset, QStringLiteral("dbtype")).toString(), fixedLength, isLong);
                // Only the text and binary types take maxLength as their size; the long types keep
                // the default size.
                if (isTextType(current->type))
                    current->size = a.value(nsDatatype, QStringLiteral("maxLength")).toInt();
            } else if (ns == nsRowset && name == QLatin1String("data")) {
                ++dataDepth;
            } else if (ns == nsRowset && name == QLatin1String("original")) {
                ++originalDepth;
            } else if (ns == nsRow && name == QLatin1String("row") && dataDepth > 0 && originalDepth == 0) {
                // A row found before any column declaration gets no values, since fields is still
                // empty.
                if (limits.rows >= 0 && rows.size() >= limits.rows)
                    throw beyondLimit(QStringLiteral("are mai mult de %1 de randuri").arg(limits.rows));
                for (const QXmlStreamAttribute &attribute : a)
                    if (tooLong(attribute.value()))
                        throw beyondLimit(QStringLiteral("o valoare are mai mult de %1 de caractere").arg(limits.valueLength));
                QList<Value> row;
                row.reserve(fields.size());
                for (int c = 0; c < fields.size(); ++c) {
                    // A missing attribute becomes Null, and attributes that match no declared
                    // column are ignored.
                    if (a.hasAttribute(attributeNames.at(c)))
                        row.append(parseValue(a.value(attributeNames.at(c)).toString(), fields.at(c).type));
                    else
                        row.append(Value::null());
                }
                rows.append(row);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (r.namespaceUri() == nsSchema && r.name() == QLatin1String("AttributeType"))
                current = nullptr;
            else if (r.namespaceUri() == nsRowset && r.name() == QLatin1String("data"))
                --dataDepth;
            else if (r.namespaceUri() == nsRowset && r.name() == QLatin1String("original"))
                --originalDepth;
        }
    }
    // An s:Schema element is required even if it declares no columns; a file without one raises an
    // error.
    if (!schemaSeen)
        throw TvError(kBadFile, QStringLiteral("Fisierul XML nu contine descrierea coloanelor (s:Schema)"));

    // The rows are collected first and added to the Recordset only after the whole document has
    // been read, and the result is positioned at its first row.
    Recordset rs(fields);
    for (const QList<Value> &row : rows)
        rs.appendRow(row);
    rs.moveFirst();
    return rs;
}

// The first start tag is the root, and read(reader) consumes everything up to its end tag. The
// loop then runs to the end of the document, so content after the root is still checked by the
// parser. This overload raises the schema error again when no rowset was read at all.
Recordset XmlRowset::read(QIODevice *device, const Limits &limits)
{
    Reader reader(device, limits);
    Recordset rs;
    // The rowset is the document's root; a file without one has no schema.
    for (;;) {
        const QXmlStreamReader::TokenType t = reader.readNext();
        if (t == QXmlStreamReader::EndDocument)
            break;
        if (t == QXmlStreamReader::StartElement && rs.isNone())
            rs = read(reader);
    }
    if (rs.isNone())
        throw TvError(kBadFile, QStringLiteral("Fisierul XML nu contine descrierea coloanelor (s:Schema)"));
    return rs;
}

Recordset XmlRowset::read(const QString &path, const Limits &limits)
{
    QFile file(path);
    // This message shows the path as given, whereas the write overload shows it with native
    // separators.
    if (!file.open(QIODevice::ReadOnly))
        throw TvError(DataError::CantOpen, QStringLiteral("Fisierul %1 nu poate fi citit: %2").arg(path, FileUtil::errorText(file)));
    // Checking the file size up front refuses an oversized file before any parsing starts; feed()
    // checks the byte count again as it reads.
    if (limits.bytes >= 0 && file.size() > limits.bytes)
        throw beyondLimit(QStringLiteral("are mai mult de %1 de octeti").arg(limits.bytes));
    return read(&file, limits);
}

Recordset XmlRowset::read(QIODevice *device)
{
    // Reads with default Limits.
    return read(device, Limits());
}

Recordset XmlRowset::read(const QString &path)
{
    // Reads the file with default Limits.
    return read(path, Limits());
}
