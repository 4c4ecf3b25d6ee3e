/*
 * Checks the partner, chart-of-accounts and cost-centre tables read from an exchange file against
 * the database's own columns, then merges them into the company's tables. Importa refuses a file
 * with no sender code or one exported by this company, reads the schema with citesteTabele and
 * converts every table with pregateste before anything is written; the first refusal returns with
 * the database untouched. Only then does one transaction empty the staging tables, fill them with
 * incarcaTemp and merge through PrelTerti and PrelPlanCont, while cost centres stay in tmp_CC.
 * Progress runs in thousandths: 100 after checking, 300, 500 and 700 as each table is staged, 850
 * after partners, 1000 at commit.
 */
#include "ImportIE.h"

#include "Connection.h"
#include "DataError.h"
#include "DateUtil.h"
#include "DeclType.h"
#include "Session.h"
#include "Statement.h"
#include "TableMetadata.h"
#include "Transaction.h"
#include "TvError.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Pairs a file element with the master table whose key its rows are checked against and the
// staging table they go into; the order of stagings() is the order of preparing and staging.
struct Staging {
    QString element;   // in the file
    QString master;    // the company's table
    QString tmp;       // its staging copy
};

const QList<Staging> &stagings()
{
    static const QList<Staging> s{{QStringLiteral("Terti"), QStringLiteral("KO_TER"), QStringLiteral("tmp_Ter")},
                                  {QStringLiteral("PlanConturi"), QStringLiteral("KO_PC"), QStringLiteral("tmp_PC")},
                                  {QStringLiteral("CC"), QStringLiteral("KO_CC"), QStringLiteral("tmp_CC")}};
    return s;
}

QString quoted(const QString &name)
{
    // Doubles every inner double quote, so a column named a"b becomes "a""b" and can stand in SQL
    // as an identifier.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// One file value as its column stores it; false when it is not of the column's type or too long.
bool convert(const Value &v, const ColumnInfo &col, Value *out, QString *why)
{
    // Null and empty values become Null for every column type, so an empty cell in a numeric
    // column is stored as Null rather than refused.
    if (v.isNull() || v.isEmpty()) {
        *out = Value::null();
        return true;
    }
    using namespace AdoType;
    switch (col.adoType) {
    case SmallInt: case Integer: case TinyInt: case UnsignedTinyInt: case BigInt: {
        bool ok = false;
        qint64 n = 0;
        if (v.kind() == Value::Kind::Int || v.kind() == Value::Kind::Long) {
            n = v.raw().toLongLong();
            ok = true;
        } else if (v.kind() == Value::Kind::Double) {
            const double d = v.raw().toDouble();
            // A double counts as an integer only with no fractional part and a magnitude below
            // 9e15, so 3.0 becomes 3 while 3.5 is refused.
            ok = d == std::floor(d) && std::abs(d) < 9.0e15;
            n = qint64(d);
        } else if (v.isString()) {
            n = v.raw().toString().trimmed().toLongLong(&ok);
        }
        // Integer keeps the 32-bit default range; the other types narrow or widen it, so the text
        // " 300" trims to 300 and passes for SmallInt but is refused for TinyInt (-128 to 127).
        qint64 lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
        if (col.adoType == SmallInt) { lo = -32768; hi = 32767; }
        if (col.adoType == UnsignedTinyInt) { lo = 0; hi = 255; }
        if (col.adoType == TinyInt) { lo = -128; hi = 127; }
        if (col.adoType == BigInt) { lo = std::numeric_limits<qint64>::min(); hi = std::numeric_limits<qint64>::max(); }
        if (!ok || n < lo || n > hi) {
            *why = QStringLiteral("nu este un numar intreg intre %1 si %2").arg(lo).arg(hi);
            return false;
        }
        *out = Value(n);
        return true;
    }
    case Single: case Double: case AdoType::Currency: case Numeric: case Decimal: {
        bool ok = false;
        double d = 0;
        // A Bool is numeric but excluded here, so true is never stored as an amount of 1.
        if (v.isNumeric() && v.kind() != Value::Kind::Bool) {
            d = v.toDouble();
            ok = true;
        } else if (v.isString()) {
            d = v.raw().toString().trimmed().toDouble(&ok);
        }
        if (!ok || !std::isfinite(d)) {
            *why = QStringLiteral("nu este un numar");
            return false;
        }
        *out = Value(d);
        return true;
    }
    case Boolean: {
        const QString t = v.isString() ? v.raw().toString().trimmed().toLower() : QString();
        // Takes a real Bool, or the texts true, false, 1, 0 and -1 in any letter case, with both 1
        // and -1 meaning true; "yes" is refused.
        if (v.kind() == Value::Kind::Bool || t == u"true" || t == u"false" || t == u"1" || t == u"0" || t == u"-1") {
            *out = v.kind() == Value::Kind::Bool ? v : Value(t == u"true" || t == u"1" || t == u"-1");
            return true;
        }
        *why = QStringLiteral("nu este Adevarat sau Fals");
        return false;
    }
    case Date: case DBDate: case DBTimeStamp: {
        const QDateTime dt = v.isString() ? DateUtil::dateTimeFromIso(v.raw().toString().trimmed()) : QDateTime();
        if (v.isDate() || dt.isValid()) {
            *out = v.isDate() ? v : dt.time() == QTime(0, 0) ? Value(dt.date()) : Value(dt);
            return true;
        }
        *why = QStringLiteral("nu este o data");
        return false;
    }
    default:
        break;
    }
    // Every other type is stored as text; a positive size bounds its length in characters, so a
    // 12-character name for a column of length 10 is refused, while a size of 0 checks no length.
    const QString text = v.toString();
    if (col.size > 0 && text.size() > col.size) {
        *why = QStringLiteral("are %1 de caractere, cel mult %2").arg(text.size()).arg(col.size);
        return false;
    }
    *out = Value(text);
    return true;
}

// The columns of the tables an import writes, from the database itself: names, declared types
// and lengths, keys.
using Schema = QHash<QString, TableInfo>;

Schema citesteTabele(const Connection &c)
{
    Schema schema;
    Statement st(c, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"));
    for (const QString &table : {QStringLiteral("KO_TER"), QStringLiteral("KO_PC"), QStringLiteral("KO_CC"), QStringLiteral("tmp_Ter"),
                                 QStringLiteral("tmp_PC"), QStringLiteral("tmp_CC"), QStringLiteral("Terti - Asocieri CS")}) {
        TableInfo info;
        info.name = table;
        st.bind({Value(table)});
        while (st.step()) {
            ColumnInfo col;
            col.name = st.column(0).toString();
            col.declaredType = st.column(1).toString();
            const DeclType t = DeclType::parse(col.declaredType);
            col.adoType = t.adoType;
            col.size = t.size;
            col.primaryKeyPosition = st.column(2).toInt();
            info.columns.append(col);
        }
        // Reset before the next table is bound, so the one statement serves all seven tables.
        st.reset();
        if (info.columns.isEmpty())
            throw TvError(DataError::ItemNotFound, QStringLiteral("Tabela %1 lipseste din baza de date").arg(table));
        schema.insert(table, info);
    }
    return schema;
}

// One table's rows in staging column order: fileColumns and columns run in parallel, and each row
// holds one value per entry; staging points into the static list from stagings().
struct Prepared {
    const Staging *staging;
    QList<int> fileColumns;      // file column of each staged column
    QList<QString> columns;      // staged columns, named as in the table
    QList<QList<Value>> rows;
};

BllResult refuz(const QString &text)
{
    return BllResult::refused(text, 48);
}

// The file's rows as the staging table stores them, or the refusal naming the first bad value.
BllResult pregateste(const Recordset &rs, const Staging &s, const Schema &schema, Prepared *p)
{
    // Both lookups stand on citesteTabele having found every staging and master table, or having
    // thrown before this point.
    const TableInfo *tmp = &*schema.constFind(s.tmp);
    const TableInfo *master = &*schema.constFind(s.master);
    p->staging = &s;
    QList<const ColumnInfo *> cols;
    for (int f = 0; f < rs.fieldCount(); ++f) {
        const QString name = rs.field(f).name;
        // Columns are matched to the staging table by the file's field name; the duplicate test
        // uses the table's spelling, case-insensitively, so "Cod" and "COD" in one file are
        // refused as the same column.
        const ColumnInfo *col = tmp->column(name);
        if (!col)
            return refuz(QStringLiteral("Tabela %1 din fisier are coloana %2, pe care tabela %3 nu o are. Importul nu s-a facut.")
                             .arg(s.element, name.left(64), s.master));
        if (p->columns.contains(col->name, Qt::CaseInsensitive))
            return refuz(QStringLiteral("Tabela %1 din fisier are de doua ori coloana %2. Importul nu s-a facut.")
                             .arg(s.element, col->name));
        p->fileColumns.append(f);
        p->columns.append(col->name);
        cols.append(col);
    }
    const QStringList key = master->primaryKey();
    // Only a single-column primary key of the master table is enforced; with a composite key or
    // none, keyIndex is -1 and rows pass with no key checks.
    const int keyIndex = key.size() == 1 ? int(p->columns.indexOf(key.first())) : -1;
    if (key.size() == 1 && keyIndex < 0)
        return refuz(QStringLiteral("Tabela %1 din fisier nu are coloana %2. Importul nu s-a facut.").arg(s.element, key.first()));
    QSet<QString> keys;
    p->rows.reserve(rs.recordCount());
    for (int r = 0; r < rs.recordCount(); ++r) {
        QList<Value> row;
        row.reserve(cols.size());
        for (int i = 0; i < cols.size(); ++i) {
            Value v;
            QString why;
            if (!convert(rs.valueAt(r, p->fileColumns.at(i)), *cols.at(i), &v, &why))
                return refuz(QStringLiteral("Tabela %1, randul %2, coloana %3: valoarea %4. Importul nu s-a facut.")
                                 .arg(s.element).arg(r + 1).arg(cols.at(i)->name, why));
            row.append(v);
        }
        if (keyIndex >= 0) {
            const Value &k = row.at(keyIndex);
            // A key that is Null or blank after trimming is refused; uniqueness compares
            // upper-cased text, so "ab" in row 2 and "AB" in row 5 refuse row 5, rows being
            // counted from 1.
            if (k.isNull() || k.toString().trimmed().isEmpty())
                return refuz(QStringLiteral("Tabela %1, randul %2, coloana %3: lipseste valoarea. Importul nu s-a facut.")
                                 .arg(s.element).arg(r + 1).arg(cols.at(keyIndex)->name));
            const QString folded = k.toString().toUpper();
            if (keys.contains(folded))
                return refuz(QStringLiteral("Tabela %1, randul %2, coloana %3: valoarea %4 mai apare o data. Importul nu s-a facut.")
                                 .arg(s.element).arg(r + 1).arg(cols.at(keyIndex)->name, k.toString().left(40)));
            keys.insert(folded);
        }
        p->rows.append(row);
    }
    return BllResult::done();
}

// Inserts every prepared row into the staging table through one prepared INSERT over the staged
// columns, rebinding values in the order of p.columns for each row.
void incarcaTemp(const Connection &c, const Prepared &p)
{
    QStringList cols, marks;
    for (const QString &col : p.columns) {
        cols.append(quoted(col));
        marks.append(QStringLiteral("?"));
    }
    // A file table without fields stages nothing, since an INSERT naming no columns cannot be
    // formed.
    if (cols.isEmpty())
        return;
    Statement st(c, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(p.staging->tmp), cols.join(u','), marks.join(u',')));
    for (const QList<Value> &row : p.rows) {
        st.bind(row);
        st.step();
        st.reset();
    }
}

// The columns both tables have, named as in the first, in its order; the key left out when asked.
QStringList comune(const TableInfo &a, const TableInfo &b, const QStringList &except = {})
{
    QStringList out;
    // The names come back already quoted, ready to join into a column list.
    for (const ColumnInfo &col : a.columns)
        if (b.column(col.name) && !except.contains(col.name, Qt::CaseInsensitive))
            out.append(quoted(col.name));
    return out;
}

// The association insert shared by matched and new partners: ID_TertSucursala takes the file's
// code, ID_TertCentru ours, CodSucursala the exporting company's code.
const QString kAsociere = QStringLiteral("INSERT INTO \"Terti - Asocieri CS\" (ID_TertSucursala, ID_TertCentru, CodSucursala) ");
// A file partner matches one of ours by equal NUME, unless its COD is already in KO_TER; a Null
// NUME equals nothing in SQL, so it never matches.
const QString kLegatiDupaNume = QStringLiteral(" FROM tmp_Ter t INNER JOIN KO_TER k ON t.NUME = k.NUME "
                                               "WHERE t.COD NOT IN (SELECT COD FROM KO_TER)");

// Merges partners in three steps: links each file partner to our partner of the same name, drops
// the linked ones from tmp_Ter, then gives each remaining named partner without a namesake a fresh
// COD, copies its shared columns and links it as well.
void PrelTerti(const Connection &c, const QString &codCC, const Schema &schema)
{
    // A file imported again links only the pairs this branch does not have yet.
    c.execute(kAsociere + QStringLiteral("SELECT t.COD, k.COD, ?1") + kLegatiDupaNume
                  + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM \"Terti - Asocieri CS\" a WHERE a.ID_TertSucursala = t.COD "
                                   "AND a.ID_TertCentru = k.COD AND a.CodSucursala = ?1) ORDER BY t.rowid, k.COD"),
              {Value(codCC)});
    // The same join as the link, so exactly the linked rows leave tmp_Ter and are not considered
    // again.
    c.execute(QStringLiteral("DELETE FROM tmp_Ter WHERE COD IN (SELECT t.COD") + kLegatiDupaNume + QStringLiteral(")"));
    // Nz turns Null into 0: with KO_TER empty the first new partner gets COD 1, and with a maximum
    // of 57 the new ones get 58, 59 and on, in tmp_Ter rowid order.
    qint64 last = Nz(c.scalar(QStringLiteral("SELECT MAX(COD) FROM KO_TER")), Value(0)).toLongLong();
    // A name that no partner has; a nameless file partner matches nothing and is left out, and a
    // nameless partner of ours hides no file partner.
    const Recordset noi = c.query(QStringLiteral("SELECT t.rowid, t.COD FROM tmp_Ter t WHERE t.NUME IS NOT NULL AND "
                                                 "NOT EXISTS (SELECT 1 FROM KO_TER k WHERE k.NUME = t.NUME) ORDER BY t.rowid"));
    // The file's tariff key points into the other office's tariffs: a new partner starts with none.
    const QStringList cols = comune(schema.value(QStringLiteral("tmp_Ter")), schema.value(QStringLiteral("KO_TER")),
                                    {QStringLiteral("COD"), QStringLiteral("ID_Tarif")});
    Statement adauga(c, QStringLiteral("INSERT INTO KO_TER (COD, %1) SELECT ?, %1 FROM tmp_Ter WHERE rowid = ?").arg(cols.join(u',')));
    Statement asociaza(c, kAsociere + QStringLiteral("VALUES (?, ?, ?)"));
    for (int r = 0; r < noi.recordCount(); ++r) {
        // New codes stay within the 32-bit range; the throw leaves Importa's transaction
        // uncommitted.
        if (last >= std::numeric_limits<qint32>::max())
            throw TvError(DataError::Overflow, QStringLiteral("Codul urmatorului partener depaseste %1").arg(std::numeric_limits<qint32>::max()));
        ++last;
        adauga.bind({Value(last), noi.valueAt(r, 0)});
        adauga.step();
        adauga.reset();
        // Links the file's code (column 1 of noi) to the code just given.
        asociaza.bind({noi.valueAt(r, 1), Value(last), Value(codCC)});
        asociaza.step();
        asociaza.reset();
    }
}

// Clears the staged accounts' creation, budget and balance columns, then adds only those whose
// CONT is not yet in KO_PC, copying the columns both tables share in file order; accounts we
// already have are left as they are.
void PrelPlanCont(const Connection &c, const Schema &schema)
{
    c.execute(QStringLiteral("UPDATE tmp_PC SET CREARE = NULL, DEBITN = 0, CREDITN = 0, CODBUG = NULL, DEBITN_1 = 0, "
                             "CREDITN_1 = 0, SOLDN = 0"));
    const QStringList cols = comune(schema.value(QStringLiteral("tmp_PC")), schema.value(QStringLiteral("KO_PC")));
    QStringList fromTmp;
    for (const QString &col : cols)
        fromTmp.append(QStringLiteral("t.") + col);
    c.execute(QStringLiteral("INSERT INTO KO_PC (%1) SELECT %2 FROM tmp_PC t LEFT JOIN KO_PC k ON t.CONT = k.CONT "
                             "WHERE k.CONT IS NULL ORDER BY t.rowid")
                  .arg(cols.join(u','), fromTmp.join(u',')));
}

}

namespace ImportIE {

// The file tables this import reads; the reader only checks the others to be well-formed.
const QStringList &tabeleCitite()
{
    static const QStringList t{QStringLiteral("Terti"), QStringLiteral("PlanConturi"), QStringLiteral("CC")};
    return t;
}

FisierIE::Continut Incarca(const QString &path, const FisierIE::Progres &progres)
{
    return FisierIE::Citeste(path, tabeleCitite(), progres);
}

FisierIE::Continut Incarca(QIODevice *device)
{
    return FisierIE::Citeste(device, tabeleCitite());
}

BllResult Importa(const FisierIE::Continut &continut, const FisierIE::Progres &progres)
{
    // Lets the import run with an empty progress callback.
    const auto spune = [&](int promile) {
        if (progres)
            progres(promile);
    };
    const Connection c = Connection::openConnectionString(gConnectionString);
    const QString codCC = continut.antet.CodCC;
    // The company's own code comes from the database file name; the comparison ignores case.
    const QString propriu = FisierIE::CodSocietate(c.path());
    if (codCC.isEmpty())
        return refuz(QStringLiteral("Fisierul nu are codul societatii care l-a exportat. Importul nu s-a facut."));
    if (codCC.compare(propriu, Qt::CaseInsensitive) == 0)
        return refuz(QStringLiteral("Fisierul a fost exportat chiar de aceasta societate (cod %1). Importul nu s-a facut.").arg(codCC));
    const Schema schema = citesteTabele(c);
    // Each association stores codCC in CodSucursala, so a code longer than that column is refused
    // before the transaction rather than failing inside it; with no such column, or no declared
    // length, no length is checked.
    const ColumnInfo *cod = schema.constFind(QStringLiteral("Terti - Asocieri CS"))->column(QStringLiteral("CodSucursala"));
    if (cod && cod->size > 0 && codCC.size() > cod->size)
        return refuz(QStringLiteral("Codul societatii din fisier (%1) are mai mult de %2 caractere. Importul nu s-a facut.")
                         .arg(codCC.left(40)).arg(cod->size));
    QList<Prepared> prepared;
    // All three tables are converted before any write, so the first refusal returns with nothing
    // changed.
    for (const Staging &s : stagings()) {
        Prepared p;
        const BllResult ok = pregateste(continut.tabele.value(s.element), s, schema, &p);
        if (!ok)
            return ok;
        prepared.append(p);
    }
    // Rows the reader could not take as rows (another namespace, outside the data) leave the
    // tables empty: such a file is no office's export, and importing it would say nothing.
    if (std::all_of(prepared.cbegin(), prepared.cend(), [](const Prepared &p) { return p.rows.isEmpty(); }))
        return refuz(QStringLiteral("Fisierul nu contine niciun rand in tabelele Terti, PlanConturi si CC. Importul nu s-a facut."));
    spune(100);

    Transaction tx(c);
    // Emptied inside the transaction: another import's rows are never seen, ours never left half.
    for (const QString &tmp : {QStringLiteral("tmp_Ter"), QStringLiteral("tmp_PC"), QStringLiteral("tmp_CC"), QStringLiteral("tmp_Linii")})
        c.execute(QStringLiteral("DELETE FROM ") + tmp);
    int promile = 100;
    for (const Prepared &p : std::as_const(prepared)) {
        incarcaTemp(c, p);
        promile += 200;
        spune(promile);
    }
    PrelTerti(c, codCC, schema);
    spune(850);
    PrelPlanCont(c, schema);
    // Committed only after both merges; the staged cost centres stay in tmp_CC.
    tx.commit();
    spune(1000);
    return BllResult::done();
}

}
