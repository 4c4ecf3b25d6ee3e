/*
 * Answers the windows' lookups from fixed tables of statements. A kind, table or control name
 * picks the statement, and the value is bound to its placeholder. The result becomes a yes/no, a
 * next code, a rate or list items. Dates are tested against the session's closed months and entry
 * period, and transfer requests of earlier years get new numbers. Failures are shown in a message
 * box and give a neutral answer; several functions rethrow instead while a Transaction is open on
 * this thread, so its owner handles the error.
 */
#include "Module1Lookups.h"

#include "Clock.h"
#include "DataError.h"
#include "DateUtil.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Rounding.h"
#include "Session.h"
#include "Transaction.h"
#include "TvError.h"
#include "UpdatableRecordset.h"

#include <QLocale>
#include <limits>

namespace Module1 {

namespace {

const QString kWhere = QStringLiteral("Module Module1");

TvError typeMismatch()
{
    return TvError(DataError::TypeMismatch, QStringLiteral("Valoare de alt tip decat cel cerut"));
}

// How Exista binds the value of a kind.
enum class ExistaBind { Text, Number, WholeNumber, Date };

// tip is the name Exista's Tip must equal exactly, letter case included. sql has one placeholder,
// and bind says how the text value is converted for it.
struct ExistaKind {
    const char *tip;
    const char *sql;
    ExistaBind bind;
};

// One statement per kind; the value goes to its placeholder, never into the text.
const ExistaKind kExistaKinds[] = {
    {"Magazie", "SELECT DENUMIRE FROM G_MULTIMAGAZIE WHERE DENUMIRE = ? LIMIT 1", ExistaBind::Text},
    {"FACIMPORTTR", "SELECT NUMFACTR FROM G_FACIMP WHERE NUMFACTR = ? LIMIT 1", ExistaBind::Text},
    {"MAG_IN_GLINII", "SELECT CODMAG FROM G_LDOCUM WHERE CODMAG = ? LIMIT 1", ExistaBind::Number},
    {"Data", "SELECT DATA FROM KO_VAL2 WHERE date(DATA) = ? LIMIT 1", ExistaBind::Date},
    {"CodJurnal", "SELECT KO_JUR.COD FROM KO_JUR WHERE KO_JUR.COD = ? LIMIT 1", ExistaBind::Text},
    {"Cont", "SELECT KO_PC.CONT FROM KO_PC WHERE KO_PC.CONT = ? LIMIT 1", ExistaBind::Text},
    {"OperTert", "SELECT CONT FROM KO_OPER WHERE TIP = 'F' AND CONT = ? LIMIT 1", ExistaBind::Text},
    {"OperTVA", "SELECT CONT FROM KO_OPER WHERE TIP = 'T' AND CONT = ? LIMIT 1", ExistaBind::Text},
    {"CodValuta", "SELECT COD FROM KO_VAL WHERE COD = ? LIMIT 1", ExistaBind::Text},
    {"CodCentruCost", "SELECT COD FROM KO_CC WHERE COD = ? LIMIT 1", ExistaBind::Text},
    {"CODARTICOL", "SELECT CODART FROM G_ARTMAG WHERE CODART = ? LIMIT 1", ExistaBind::Text},
    {"TertiLinii", "SELECT TERT FROM qryTertiLinii WHERE TERT = ? LIMIT 1", ExistaBind::WholeNumber},
    {"FACTURAFURNIZOR", "SELECT NUMFAC FROM G_FACFUR WHERE NUMFAC = ? LIMIT 1", ExistaBind::Text},
    {"FACTURAIMPORT", "SELECT NUMFAC FROM G_FACIMP WHERE NUMFAC = ? LIMIT 1", ExistaBind::Text},
    {"FACTURACLIENT", "SELECT NUMFAC FROM G_FACCLI WHERE NUMFAC = ? LIMIT 1", ExistaBind::Text},
    {"NIR", "SELECT NUMNR FROM G_NRFURN WHERE NUMNR = ? LIMIT 1", ExistaBind::Text},
    {"BONINT", "SELECT NUMNR FROM G_BONINT WHERE NUMNR = ? LIMIT 1", ExistaBind::Text},
    {"PROFORMA", "SELECT NUMPF FROM G_PROFOR WHERE NUMPF = ? LIMIT 1", ExistaBind::Text},
    {"AVIZ", "SELECT NUMAE FROM G_AECLI WHERE NUMAE = ? LIMIT 1", ExistaBind::Text},
    {"BONCONS", "SELECT NUMAE FROM G_BONCON WHERE NUMAE = ? LIMIT 1", ExistaBind::Text},
    {"COMANDACLIENT", "SELECT NUMCOM FROM G_COMCLI WHERE NUMCOM = ? LIMIT 1", ExistaBind::Text},
    {"COMANDAFURNIZOR", "SELECT NUMCOM FROM G_COMFUR WHERE NUMCOM = ? LIMIT 1", ExistaBind::Text},
    {"UTILIZATOR", "SELECT NUME FROM UTILIZATORI WHERE NUME = ? LIMIT 1", ExistaBind::Text},
};

// The value as the old statement read it: a numeric literal, CLng('...') or a date.
Value existaParam(const QString &valoare, ExistaBind bind)
{
    switch (bind) {
    case ExistaBind::Text:
        return Value(valoare);
    case ExistaBind::Number: {
        bool ok = false;
        // The number is read with VbMath::plainNumberLocale() after trimming. Text that does not
        // parse throws a type mismatch instead of binding 0.
        const double d = VbMath::plainNumberLocale().toDouble(valoare.trimmed(), &ok);
        if (!ok)
            throw typeMismatch();
        // A whole value below 9e15 in size, where a double still holds each whole number exactly,
        // binds as an integer, so 12 matches a stored integer 12. A value such as 12.5 stays a
        // double.
        if (d == VbMath::Int(d) && qAbs(d) < 9.0e15)
            return Value(qint64(d));
        return Value(d);
    }
    case ExistaBind::WholeNumber:
        return Value(qint64(VbMath::CLng(Value(valoare).toDouble())));
    case ExistaBind::Date: {
        // A date typed in the local format becomes an ISO day. The statement compares it with
        // date(DATA), so a stored time of day does not hide the row.
        const QDate d = DateUtil::parseLocal(valoare.trimmed());
        if (!d.isValid())
            throw typeMismatch();
        return Value(DateUtil::toIso(d));
    }
    }
    // Reached only for a bind outside the enum; every named case above returns or throws.
    throw typeMismatch();
}

// The statement of a special table of MaximCod, or of a table numbered by COD.
struct CodeTable {
    const char *name;
    const char *sql;
    bool numericText;   // the code is text: only numeric texts count, as numbers
};

// MaximCod matches these names without regard to case. A numericText table lists every code rather
// than taking MAX, because MAX of text compares as text, where 9 sorts above 10.
const CodeTable kCodeTables[] = {
    {"ko_linii", "SELECT MAX(NDI) FROM KO_LINII", false},
    {"g_aecli", "SELECT NUMAE FROM G_AECLI WHERE ISNUMERIC(NUMAE) = 1", true},
    {"G_FACCLI", "SELECT NUMFAC FROM G_FACCLI WHERE ISNUMERIC(NUMFAC) = 1", true},
    {"G_MULTIMAGAZIE", "SELECT MAX(COD) FROM \"G_MULTIMAGAZIE\"", false},
    {"G_FAMART", "SELECT MAX(COD) FROM \"G_FAMART\"", false},
    {"KO_COTE", "SELECT MAX(COD) FROM \"KO_COTE\"", false},
    {"KO_TER", "SELECT MAX(COD) FROM \"KO_TER\"", false},
    {"KO_OPER", "SELECT MAX(COD) FROM \"KO_OPER\"", false},
};

// The item text of one part of a list row, as the old text concatenation made it.
QString partText(const Value &v)
{
    // A Null part gives empty text, so a row with no name still yields an item such as 5- instead
    // of failing.
    return v.isNull() ? QString() : v.toDisplayString();
}

// names lists every control that shares the statement. Each item starts with the first column;
// each separator is then followed by the next column.
struct ComboQuery {
    QStringList names;
    const char *sql;
    QStringList separators;   // between the columns of an item; none: the one column alone
};

const QList<ComboQuery> &comboQueries()
{
    static const QString dash = QStringLiteral("-");
    // Built once, on first use, and kept for the program's life; C++ initialises function-local
    // statics thread-safely.
    static const QList<ComboQuery> queries = {
        {{"cboMag"}, "SELECT COD, DENUMIRE FROM G_MULTIMAGAZIE ORDER BY COD", {dash}},
        {{"cboCont", "cboContdela", "cboContla"}, "SELECT CONT, TITLU FROM KO_PC ORDER BY CONT", {dash}},
        {{"cboCodTVA"}, "SELECT COD FROM KO_COTE ORDER BY COD", {}},
        {{"cboCodJurnal"}, "SELECT COD, TITLU FROM KO_JUR ORDER BY COD", {dash}},
        {{"cboCodDeviza", "cboCodDevizaDenumire"}, "SELECT COD, TITLU FROM KO_VAL ORDER BY COD", {dash}},
        {{"cboCodOperatie"}, "SELECT COD, DENUMIRE FROM KO_OPER ORDER BY COD", {dash}},
        {{"cboJurnalCumparare"}, "SELECT COD, TITLU FROM KO_JUR WHERE UCASE(TIP) = 'C' ORDER BY COD", {dash}},
        {{"cboJurnalVanzare"}, "SELECT COD, TITLU FROM KO_JUR WHERE UCASE(TIP) = 'V' ORDER BY COD", {dash}},
        {{"cboJurnalBanca"}, "SELECT COD, TITLU FROM KO_JUR WHERE UCASE(TIP) = 'B' ORDER BY COD", {dash}},
        {{"cboRegistruCasa"}, "SELECT COD, TITLU FROM KO_JUR WHERE UCASE(TIP) = 'R' ORDER BY COD", {dash}},
        {{"cboFurnizori", "cboFurnizoriDela", "cboFurnizoriLa"},
         "SELECT COD, NUME FROM KO_TER WHERE UCASE(TIP) IN ('F', 'M') ORDER BY COD", {dash}},
        {{"cboClienti", "cboClientiDela", "cboClientiLa"},
         "SELECT COD, NUME FROM KO_TER WHERE UCASE(TIP) IN ('C', 'M') ORDER BY COD", {dash}},
        {{"cboOperatiiCumparare"}, "SELECT COD, DENUMIRE FROM KO_OPER WHERE UCASE(TIP) = 'C' ORDER BY COD", {dash}},
        {{"cboOperatiiVanzare"}, "SELECT COD, DENUMIRE FROM KO_OPER WHERE UCASE(TIP) = 'V' ORDER BY COD", {dash}},
        {{"cboOperatiiIncasari"}, "SELECT COD, DENUMIRE FROM KO_OPER WHERE UCASE(TIP) IN ('I', 'V') ORDER BY COD", {dash}},
        {{"cboOperatiiPlati"}, "SELECT COD, DENUMIRE FROM KO_OPER WHERE UCASE(TIP) IN ('P', 'C') ORDER BY COD", {dash}},
        {{"cboOpFinanciare"}, "SELECT COD, DENUMIRE FROM KO_OPER WHERE UCASE(TIP) = 'O' ORDER BY COD", {dash}},
        {{"cboOperatiiCumpVanz"},
         "SELECT COD, DENUMIRE FROM KO_OPER WHERE UCASE(TIP) IN ('I', 'V', 'P', 'C', 'D') ORDER BY TIP, COD", {dash}},
        {{"cboTVACump"},
         "SELECT COD, CONT, PROCENT FROM KO_COTE WHERE UCASE(CONT) IN ('TVA DEDUCTIBILA', 'FARA TVA') ORDER BY COD",
         {dash, QStringLiteral("_")}},
        {{"cboTVAVanz"},
         "SELECT CONT, PROCENT FROM KO_COTE WHERE UCASE(CONT) IN ('TVA COLECTATA', 'FARA TVA') ORDER BY COD", {dash}},
        {{"cboTVA1Cumparare", "cboTVA2Cumparare"},
         "SELECT PROCENT FROM KO_COTE WHERE UCASE(CONT) IN ('TVA DEDUCTIBILA', 'FARA TVA') ORDER BY COD", {}},
        {{"cboTVA1Vanzare", "cboTVA2Vanzare"},
         "SELECT PROCENT FROM KO_COTE WHERE UCASE(CONT) IN ('TVA COLECTATA', 'FARA TVA') ORDER BY COD", {}},
        {{"cboCentruCost"}, "SELECT COD, TITLU FROM KO_CC WHERE UCASE(UTILIZABIL) = 'D' ORDER BY COD", {dash}},
        {{"cboFacturiImport"}, "SELECT NUMFAC FROM G_FACIMP ORDER BY NUMFAC", {}},
        {{"cboFamilie"}, "SELECT COD, DENUMIRE FROM G_FAMART ORDER BY DENUMIRE", {dash}},
        {{"cboDeviza"}, "SELECT COD FROM KO_VAL ORDER BY COD", {}},
    };
    return queries;
}

// A number typed in a box, read in the program's locale only: "1,500" is 1.5 in ro_RO.
bool typedNumber(const QString &text, double *out)
{
    // Both must pass: isNumericText screens the text, then parseLocaleNumber gives the value.
    return VbMath::isNumericText(text) && VbMath::parseLocaleNumber(text, out);
}

// A bound that was given: a number, or text that reads as one.
bool givenBound(const Value &bound, double *out)
{
    // An Empty or Null bound means no limit on that side.
    if (bound.isEmpty() || bound.isNull())
        return false;
    // A numeric bound is used as it is. Text is read like a typed number, and text that is not a
    // number sets no limit.
    if (bound.isNumeric()) {
        *out = bound.toDouble();
        return true;
    }
    return typedNumber(bound.toString(), out);
}

}

Existence Exista(const QString &Valoare, const QString &Tip)
{
    try {
        // The kind must match exactly, letter case included. An unknown kind shows a critical box
        // and gives Failed, which callers can tell apart from Absent.
        const ExistaKind *kind = nullptr;
        for (const ExistaKind &k : kExistaKinds) {
            if (Tip == QLatin1String(k.tip)) {
                kind = &k;
                break;
            }
        }
        if (!kind) {
            MsgBoxEx(QStringLiteral(" EROARE ! EROARE ! EROARE ! - Exista ") + Tip, vbCritical);
            return Existence::Failed;
        }
        // Converting the value can throw a type mismatch, for example a non-number for
        // MAG_IN_GLINII or a bad date for Data. The handler below treats it like a failed query.
        const Value param = existaParam(Valoare, kind->bind);
        Recordset rs = GetSetInregistrari(QString::fromLatin1(kind->sql), {param});
        // A row exists only when the cursor is at neither end.
        const bool found = !rs.bof() && !rs.eof();
        ir(rs);
        return found ? Existence::Present : Existence::Absent;
    } catch (const std::exception &e) {
        // Inside a write the failure goes on to the transaction's owner: no box while it holds the lock.
        if (Transaction::openOnThisThread())
            throw;
        MsgBox(ErrorReport::shortText(e) + QStringLiteral(" -  Exista"), vbOKOnly);
        return Existence::Failed;
    }
}

std::optional<qint32> MaximCod(const QString &Tabela)
{
    try {
        const CodeTable *table = nullptr;
        for (const CodeTable &t : kCodeTables) {
            // Compared without regard to case, unlike the kinds of Exista.
            if (Tabela.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
                table = &t;
                break;
            }
        }
        // An unlisted table throws. The handler below reports it, or rethrows it inside a
        // transaction.
        if (!table)
            throw TvError(3078, QStringLiteral("Tabela %1 nu are coduri numerotate").arg(Tabela));
        Recordset rs = GetSetInregistrari(QString::fromLatin1(table->sql));
        Value maximum = Value::null();
        // Text codes: the largest one that reads as a number wins. For example, codes 9, 10 and A1
        // give 10, even though 9 sorts above 10 as text.
        if (table->numericText) {
            double best = 0;
            bool any = false;
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                double d = 0;
                if (!typedNumber(rs.value(0).toString(), &d))
                    continue;
                if (!any || d > best)
                    best = d;
                any = true;
            }
            if (any)
                maximum = Value(best);
        } else if (!rs.eof()) {
            maximum = rs.value(0);
        }
        ir(rs);
        // With no codes yet the next code is 1; otherwise it is the largest plus one, so 41 gives
        // 42. nullopt comes only from the handler, after a failure.
        if (maximum.isNull())
            return 1;
        return VbMath::CLng(maximum.toDouble() + 1);
    } catch (const std::exception &e) {
        if (Transaction::openOnThisThread())
            throw;
        MsgBox(ErrorReport::shortText(e) + QStringLiteral(" -  MaximCod"), vbOKOnly);
        return std::nullopt;
    }
}

double GetCurs(const QString &Cod, const QDate &Data)
{
    try {
        // An invalid date gives 0 without a query, the same answer as a day with no rate.
        if (!Data.isValid())
            return 0;
        // date(DATA) ignores a stored time of day. ORDER BY rowid picks the first row entered when
        // a currency has several rates for the same day.
        Recordset rs = GetSetInregistrari(
            QStringLiteral("SELECT CURS FROM KO_VAL2 WHERE COD = ? AND date(DATA) = ? ORDER BY rowid LIMIT 1"),
            {Value(Cod), Value(DateUtil::toIso(Data))});
        // none means the query failed and GetSetInregistrari has already reported it.
        if (rs.isNone())
            return 0;
        double rate = 0;
        // No row, or a Null rate, both give 0.
        if (!rs.eof() && !rs.value(0).isNull())
            rate = rs.value(0).toDouble();
        ir(rs);
        return rate;
    } catch (const std::exception &e) {
        if (Transaction::openOnThisThread())
            throw;
        MsgBox(ErrorReport::shortText(e) + QStringLiteral(" -  GetCurs"), vbOKOnly);
        return 0;
    }
}

bool ValidareValoare(const QString &Valoare, qint32 Tip, const Value &Min, const Value &Max)
{
    // Empty text, and any Tip other than ValidareNumeric, pass with no check at all.
    if (Valoare.isEmpty())
        return true;
    if (Tip != ValidareNumeric)
        return true;
    double value = 0;
    // For example, 12a fails here with its own box, before any bound is looked at.
    if (!typedNumber(Valoare, &value)) {
        MsgBoxEx(QStringLiteral("Valoarea trebuie sa fie numerica"), vbOKOnly);
        return false;
    }
    // Whole numbers are compared, halves to even; in doubles, so no value is out of range.
    value = VbMath::Round(value);
    QString message;
    double bound = 0;
    // Both bounds are checked so that one box can list both failures. For example, with Min 12.6
    // the value 12.5 rounds to 12 and the bound to 13, so it fails; the message shows the bound as
    // given, 12.6.
    if (givenBound(Min, &bound) && value < VbMath::Round(bound))
        message = QStringLiteral("Valoarea trebuie sa fie mai mare decat: ") + Min.toDisplayString();
    if (givenBound(Max, &bound) && value > VbMath::Round(bound)) {
        if (!message.isEmpty())
            message += QLatin1Char('\n');
        message += QStringLiteral("Valoarea maxima acceptata este: ") + Max.toDisplayString();
    }
    if (message.isEmpty())
        return true;
    MsgBoxEx(message, vbOKOnly);
    return false;
}

QStringList ComboItemsByName(const QString &controlName)
{
    // Control names match exactly. A name found in no entry shows a critical box and gives an
    // empty list.
    const ComboQuery *query = nullptr;
    for (const ComboQuery &q : comboQueries()) {
        if (q.names.contains(controlName)) {
            query = &q;
            break;
        }
    }
    if (!query) {
        MsgBox(QStringLiteral("EROARE ! EROARE ! EROARE !   .....   ") + controlName, vbCritical);
        return {};
    }
    QStringList items;
    try {
        Recordset rs = GetSetInregistrari(QString::fromLatin1(query->sql));
        // An empty result still gives one placeholder item, so a known control never shows an
        // empty list after a successful query.
        if (rs.eof()) {
            items.append(QStringLiteral("0-Nu exista inregistrari !"));
        } else {
            for (; !rs.eof(); rs.moveNext()) {
                // A one-column item must not be Null. The throw reaches the handler below, which
                // shows the error and returns the items read so far.
                if (query->separators.isEmpty()) {
                    const Value only = rs.value(0);
                    if (only.isNull())
                        throw TvError(DataError::InvalidUseOfNull, QStringLiteral("Valoare lipsa (Null) unde se cere o valoare"));
                    items.append(only.toDisplayString());
                    continue;
                }
                // Columns are joined with their separators. For example, a cboTVACump row of 3,
                // TVA DEDUCTIBILA and 19 gives 3-TVA DEDUCTIBILA_19.
                QString item = partText(rs.value(0));
                for (int i = 0; i < query->separators.size(); ++i)
                    item += query->separators.at(i) + partText(rs.value(i + 1));
                items.append(item);
            }
        }
        ir(rs);
    } catch (const std::exception &e) {
        // This handler does not test for an open transaction: the error is shown and the partial
        // list is returned in every case.
        MsgBox(ErrorReport::shortText(e), vbOKOnly);
    }
    return items;
}

BoundListQuery TertiListQuery(const QString &Tip)
{
    // Any Tip other than exactly F gives the client list. Both lists include the parties of type
    // M, sorted by NUME.
    const QString sql = Tip == QLatin1String("F")
        ? QStringLiteral("SELECT NUME, COD FROM KO_TER WHERE UCASE(TIP) IN ('F', 'M') ORDER BY NUME")
        : QStringLiteral("SELECT NUME, COD FROM KO_TER WHERE UCASE(TIP) IN ('C', 'M') ORDER BY NUME");
    return {sql, QStringLiteral("NUME"), QStringLiteral("COD")};
}

BoundListQuery FamArticoleListQuery()
{
    return {QStringLiteral("SELECT COD, DENUMIRE FROM G_FAMART ORDER BY DENUMIRE"), QStringLiteral("DENUMIRE"),
            QStringLiteral("COD")};
}

bool EsteInchisa(const QDate &Data)
{
    int line = 10;
    try {
        // An invalid date throws a type mismatch. Like any failure here, it is reported and the
        // month then counts as closed.
        if (!Data.isValid())
            throw typeMismatch();
        line = 20;
        // A copy of the session's closed months, so their filter and cursor stay as they were.
        Recordset months = gInchideri.clone();
        line = 30;
        // First filter the copy to the year, then look for the month. The result is true when the
        // session's closed months hold that year and month.
        months.setFilter({Criterion::eq(QStringLiteral("An"), Data.year())});
        line = 40;
        return months.find(Criterion::eq(QStringLiteral("ID_Luna"), Data.month()));
    } catch (const std::exception &e) {
        if (Transaction::openOnThisThread())
            throw;
        ErrorReport::report(e, QStringLiteral("EsteInchisa"), kWhere, line);
        return true;
    }
}

bool EsteInchisa(const QDateTime &Data)
{
    return EsteInchisa(Data.date());
}

// The time of day is dropped; only the date is compared.
bool InPerioadaCulegere(const QDateTime &Data)
{
    return InPerioadaCulegere(Data.date());
}

bool InPerioadaCulegere(const QDate &Data)
{
    // By day: a period left unset holds the moment of the login at both ends, and still means
    // the whole of that day.
    return !(Data < gDataIC.date() || Data > gDataSC.date());
}

Recordset getCereriExpirate()
{
    // Requests whose detail has no import order and whose expiry falls by the end of today. The
    // LEFT JOIN leaves the import side's ID_CerereTransfer Null exactly when no order refers to
    // that detail.
    static const QString sql = QStringLiteral(
        "SELECT CV_Cerere_Transfer_Detalii.*, CV_Cerere_Transfer.Nr, CV_Cerere_Transfer.Data, "
        "CV_Cerere_Transfer.NrJrVama, ko_ter_1.NUME AS Intermediar"
        " FROM ((CV_Cerere_Transfer_Detalii LEFT JOIN CV_Comanda_Import"
        " ON CV_Cerere_Transfer_Detalii.ID_CerereTransfer = CV_Comanda_Import.ID_CerereTransfer)"
        " INNER JOIN CV_Cerere_Transfer"
        " ON CV_Cerere_Transfer_Detalii.ID_CTAntet = CV_Cerere_Transfer.ID_CerereTransferAntet)"
        " INNER JOIN KO_TER AS ko_ter_1 ON CV_Cerere_Transfer.ID_Intermediar = ko_ter_1.COD"
        " WHERE CV_Comanda_Import.ID_CerereTransfer IS NULL"
        " AND julianday(CV_Cerere_Transfer_Detalii.DataExpirare) <= julianday(?)");
    // Tomorrow at midnight; dates compare as dates whether stored with a time of day or not.
    return getDisconectedRecordset(sql, {Value(DateUtil::toIso(Clock::today().addDays(1)))});
}

std::optional<qint32> GetMaxNrCerere(qint16 An, qint64 exceptPk)
{
    int line = 10;
    try {
        line = 20;
        // Only positive numbers count: the placeholder "-1" of a request being saved is not a number
        // of the year, so the first request of a year is 1. The year is the first four characters
        // of the stored date (an undated request counts among the undated ones), as the two indexes
        // on the number hold it: the largest number written in digits is the first entry of its
        // year, the few numbers written otherwise are each read as the number they are.
        const Value an = An > 0 ? Value(QStringLiteral("%1").arg(int(An), 4, 10, QLatin1Char('0'))) : Value::null();
        // Both halves of the union use this same condition, so its two placeholders appear twice
        // in the bound list: the year and the excluded key.
        const QString numarAnului = QStringLiteral(" FROM CV_Cerere_Transfer WHERE substr(Data, 1, 4) IS ? AND ID_CerereTransferAntet <> ?");
        // The first half takes the all-digit number with the largest integer value. The second
        // half takes each number with other characters that ISNUMERIC accepts, read by INT. MAX
        // over both gives the year's largest; for example, 12 and 7 give 12.
        Recordset rs = getDisconectedRecordset(
            QStringLiteral("SELECT MAX(n) FROM (SELECT * FROM (SELECT CAST(Nr AS INTEGER) AS n") + numarAnului
                + QStringLiteral(" AND Nr NOT GLOB '*[^0-9]*' AND CAST(Nr AS INTEGER) COLLATE BINARY > 0"
                                 " ORDER BY CAST(Nr AS INTEGER) COLLATE BINARY DESC LIMIT 1)"
                                 " UNION ALL SELECT INT(Nr)")
                + numarAnului + QStringLiteral(" AND Nr GLOB '*[^0-9]*' AND ISNUMERIC(Nr) = 1 AND INT(Nr) > 0)"),
            {an, Value(exceptPk), an, Value(exceptPk)});
        line = 30;
        // With no numbered request yet the answer is 0, so a caller's next number is 1. nullopt
        // comes only from the handler below.
        if (rs.eof() || rs.value(0).isNull())
            return 0;
        line = 40;
        const double cel = rs.value(0).toDouble();
        return VbMath::CLng(cel);
    } catch (const std::exception &e) {
        if (Transaction::openOnThisThread())
            throw;
        ErrorReport::report(e, QStringLiteral("GetMaxNrCerere"), kWhere, line);
        return std::nullopt;
    }
}

bool NumerotareCereriTransfer(qint16 An)
{
    int line = 10;
    try {
        line = 20;
        // Every write below joins this transaction, so the helpers rethrow instead of showing
        // boxes. A throw before the commit leaves the work uncommitted, and this function's
        // handler reports it.
        Transaction transaction;
        line = 30;
        // Requests of earlier years none of whose lines has an import order; those without lines
        // too. A fixed order, so that a run numbers the same requests the same way.
        UpdatableRecordset requests = getUpdatableRecordset(
            QStringLiteral(
                "SELECT * FROM CV_Cerere_Transfer WHERE ID_CerereTransferAntet NOT IN ("
                "SELECT CV_Cerere_Transfer_Detalii.ID_CTAntet FROM CV_Comanda_Import"
                " INNER JOIN CV_Cerere_Transfer_Detalii"
                " ON CV_Comanda_Import.ID_CerereTransfer = CV_Cerere_Transfer_Detalii.ID_CerereTransfer)"
                " AND CAST(strftime('%Y', Data) AS INTEGER) < ?"
                " ORDER BY julianday(Data), ID_CerereTransferAntet"),
            {Value(int(An))});
        line = 40;
        // Numbering continues after the year's largest request number; with 12, the first request
        // renumbered here gets 13.
        const std::optional<qint32> largest = GetMaxNrCerere(An);
        if (!largest)
            return false;
        qint32 number = *largest;
        const Value firstOfYear(QDate(An, 1, 1));
        line = 50;
        for (requests.moveFirst(); !requests.eof(); requests.moveNext()) {
            line = 60;
            // Tested before the increment so the qint32 cannot wrap. The throw is reported and
            // nothing is committed.
            if (number == std::numeric_limits<qint32>::max())
                throw TvError(DataError::Overflow, QStringLiteral("Numarul este prea mare"));
            ++number;
            requests.setValue(QStringLiteral("Nr"), Value(QString::number(number)));
            // Each request moves to 1 January of An, which also takes it out of the earlier-year
            // selection on a later run.
            requests.setValue(QStringLiteral("Data"), firstOfYear);
            line = 70;
            requests.update();
        }
        line = 80;
        // The commit comes only after every row has been written; a failure at any earlier step
        // returns false without it.
        transaction.commit();
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("NumerotareCereriTransfer"), kWhere, line);
        return false;
    }
}

}
