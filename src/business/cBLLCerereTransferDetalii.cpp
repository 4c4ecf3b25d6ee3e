/*
 * Checks the consignment lines of a transfer request and turns one line into an import order. The
 * window reads each line through a Linie function. Validare and VerificaNumeric judge typed
 * values, and VerificaGenerare judges what an order needs. GenerareComanda runs that check first
 * on the shown line, then inside one write transaction on the stored line. In between, it compares
 * the two column by column, and it builds and adds the cBLLComandaImport from the stored row.
 * Refusals carry their own message, while errors are reported and come back with an empty one.
 */
#include "cBLLCerereTransferDetalii.h"

#include "Connection.h"
#include "MessagePresenter.h"
#include "Rounding.h"
#include "Session.h"
#include "Transaction.h"
#include "TvError.h"
#include "cBLLComandaImport.h"

#include "DataError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cBLLCerereTransferDetalii {

namespace {

const QString kWhere = QStringLiteral("Form frmCerereTransfer");

// Blank means Null, Empty, or a text of only whitespace: "  " is blank, but 0 is not.
bool isBlank(const Value &v)
{
    return v.isNull() || v.isEmpty() || (v.isString() && v.toString().trimmed().isEmpty());
}

// A value counts as missing when it is blank, or when Value reports it as numeric and it equals 0.
// Any other non-blank value counts as present.
bool isMissing(const Value &v)
{
    if (isBlank(v))
        return true;
    if (v.isNumeric())
        return v.toDouble() == 0;
    return false;
}

// The column, its caption and whether air and road requests report it.
struct Regula {
    const char *column;
    const char *caption;
    bool aer;
    bool auto_;
};

// Validare lists the captions in this table's order. ID_Beneficiar and Beneficiar share one
// caption, so a line lacking both gets "Beneficiar" twice. A road request skips NrDocTransport,
// ID_DevizaBeneficiar and MANIPULARETERT.
const Regula kReguli[] = {
    {"Expeditor", "Expeditor", true, true},
    {"ID_Beneficiar", "Beneficiar", true, true},
    {"Beneficiar", "Beneficiar", true, true},
    {"ID_TipMarfa", "Tip Marfa", true, true},
    {"NrDocTransport", "Nr. Document Transport", true, false},
    {"ID_DevizaBeneficiar", "Deviza", true, false},
    {"NrColete", "Nr. Col.", true, true},
    {"Greutate", "Kg.", true, true},
    {"DataExpirare", "DataExpirare", true, true},
    {"MANIPULARETERT", "MANIPULARETERT", true, false},
};

// A blank value reads as 0 and a numeric one as itself. A text is parsed with the locale's rules
// into x, which starts at 0.
double numar(const Value &v)
{
    if (isBlank(v))
        return 0;
    if (v.isNumeric())
        return v.toDouble();
    double x = 0;
    VbMath::parseLocaleNumber(v.toString(), &x);
    return x;
}

}

// The column is matched case-blind, so "Greutate" and "GREUTATE" are both checked. A Null value is
// neither numeric nor a string, so it gets the message.
QString VerificaNumeric(const QString &column, const Value &value)
{
    static const QStringList numeric = {QStringLiteral("GREUTATE"), QStringLiteral("VALOARE"),
                                        QStringLiteral("VALOAREINTERMEDIAR"), QStringLiteral("NRCOLETE")};
    if (!numeric.contains(column.toUpper()))
        return QString();
    const bool ok = value.isNumeric() || (value.isString() && VbMath::isNumericText(value.toString()));
    return ok ? QString() : QStringLiteral("Trebuie sa introduceti o valoare numerica!");
}

// Only a road request's blank value is replaced, by a default Currency. Anything else comes back
// unchanged.
Value ValoareIntermediarInitiala(const Value &current, bool isAer)
{
    if (!isAer && isBlank(current))
        return Value(Currency());
    return current;
}

// Example: an air line lacking Greutate and ID_DevizaBeneficiar gives "Deviza, Kg.", since Deviza
// comes first in kReguli.
QString Validare(const Linie &line, bool isAer)
{
    QStringList missing;
    for (const Regula &r : kReguli) {
        if (!(isAer ? r.aer : r.auto_))
            continue;
        if (isMissing(line(QString::fromLatin1(r.column))))
            missing << QString::fromLatin1(r.caption);
    }
    return missing.join(QStringLiteral(", "));
}

// The checks run in this order and the first failure is returned. For the packages, a blank value
// reads as 0 and is refused as below 1. 40000 is refused as above the qint16 maximum. 2.5 is
// refused because it differs from its whole part.
BllResult VerificaGenerare(const Linie &line)
{
    if (isBlank(line(QStringLiteral("ID_CerereTransfer"))))
        return BllResult::refused(QStringLiteral("Linia nu este salvata inca; nu s-a generat comanda!"), vbInformation);
    if (isBlank(line(QStringLiteral("ID_DevizaBeneficiar"))))
        return BllResult::refused(QStringLiteral("Linia nu are deviza bunurilor; nu s-a generat comanda!"), vbExclamation);
    const double colete = numar(line(QStringLiteral("NrColete")));
    if (colete < 1 || colete > std::numeric_limits<qint16>::max() || colete != VbMath::Int(colete))
        return BllResult::refused(QStringLiteral("Nr. Col. trebuie sa fie un numar intreg intre 1 si 32767; nu s-a generat comanda!"),
                                  vbExclamation);
    return BllResult::done();
}

namespace {

const QString kLiniaStearsa =
    QStringLiteral("Linia cererii de transfer a fost stearsa la alta statie de lucru; nu s-a generat comanda!");
const QString kLiniaSchimbata = QStringLiteral("Linia cererii de transfer a fost modificata la alta statie de lucru dupa ce "
                                               "ati deschis-o; nu s-a generat comanda! Verificati linia si generati din nou.");

// The columns of a line the window shows, its two keys left out: a line's key is never handed out
// again and it never moves to another request.
const char *const kColoaneAfisate[] = {"ID_Beneficiar", "ID_TipMarfa", "Expeditor", "Beneficiar", "TipMarfa", "NrDocTransport",
                                      "Valoare", "ID_DevizaBeneficiar", "NrColete", "Greutate", "NrDeclIntermediar",
                                      "DataDeclIntermediar", "ValoareIntermediar", "ID_DevizaIntermediar", "DataExpirare",
                                      "MANIPULARETERT"};

// Takes a numeric value, or a text that VbMath accepts as a number.
bool estenumar(const Value &v)
{
    return v.isNumeric() || (v.isString() && VbMath::isNumericText(v.toString()));
}

// Whether a value the window shows is the stored one: numbers as numbers, exactly (the weight
// alone within single precision, as it is kept), dates as dates, texts as written; empty and
// Null alike.
bool acelasi(const QString &column, const Value &aratat, const Value &stocat)
{
    // Two blanks are equal, and a blank against a non-blank is a difference.
    if (isBlank(aratat) || isBlank(stocat))
        return isBlank(aratat) && isBlank(stocat);
    // Once either side is numeric, both must read as numbers. A non-numeric text against a number
    // is a difference.
    if (aratat.isNumeric() || stocat.isNumeric()) {
        if (!estenumar(aratat) || !estenumar(stocat))
            return false;
        const double a = numar(aratat), b = numar(stocat);
        if (column.compare(QLatin1String("Greutate"), Qt::CaseInsensitive) != 0)
            return a == b;
        // The tolerance is relative, with a floor of 1. For example, 1000 against 1000.0005 differ
        // by 0.0005, which is within 0.001, so they match.
        return std::abs(a - b) <= 1e-6 * std::max({1.0, std::abs(a), std::abs(b)});
    }
    if (aratat.isDate() || stocat.isDate()) {
        // A value that cannot become a date makes toDate throw, and that counts as a difference.
        try {
            return aratat.toDate() == stocat.toDate();
        } catch (const TvError &) {
            return false;
        }
    }
    return aratat.toString() == stocat.toString();
}

// The order a line becomes, for the chosen user.
void comandaDin(cBLLComandaImport &comanda, const Linie &line, const QDate &dataIntrare, const QString &user)
{
    comanda.setUserName(user);
    comanda.setAgent(user);
    comanda.setDataDVI(QDate());
    comanda.setNrDVI(QString());
    comanda.setDataIntrare(dataIntrare);
    // A blank sender becomes an empty text.
    comanda.setExpeditor(isBlank(line(QStringLiteral("Expeditor"))) ? QString() : line(QStringLiteral("Expeditor")).toString());
    comanda.setGreutate(float(numar(line(QStringLiteral("Greutate")))));
    comanda.setID_Beneficiar(VbMath::CLng(numar(line(QStringLiteral("ID_Beneficiar")))));
    comanda.setID_CerereTransfer(line(QStringLiteral("ID_CerereTransfer")).toInt());
    comanda.setID_TipMarfa(VbMath::CLng(numar(line(QStringLiteral("ID_TipMarfa")))));
    comanda.setIntrareDirecta(false);
    // On both paths in GenerareComanda, VerificaGenerare has already held the count to 1..32767
    // before this narrowing.
    comanda.setNrColete(qint16(numar(line(QStringLiteral("NrColete")))));
    comanda.setValoare(numar(line(QStringLiteral("Valoare"))));
    comanda.setID_Deviza(line(QStringLiteral("ID_DevizaBeneficiar")).toString());
    comanda.setValoareIntermediar(Currency::fromDouble(numar(line(QStringLiteral("ValoareIntermediar")))));
    const Value devizaInt = line(QStringLiteral("ID_DevizaIntermediar"));
    // A blank intermediary currency is passed as Null.
    comanda.setID_DevizaIntermediar(isBlank(devizaInt) ? Value::null() : devizaInt);
}

}

BllResult GenerareComanda(const Linie &line, const QDate &dataIntrare, const QString &user, const Verificare &cerereCaIncarcata)
{
    if (BllResult check = VerificaGenerare(line); !check)
        return check;
    const Value key = line(QStringLiteral("ID_CerereTransfer"));
    // The step tells the error report how far generation got: 10 building the trial order, 20 the
    // checks, 30 the add, 40 the commit.
    int step = 10;
    try {
        {
            // An absurd weight or value is refused before the write, so no box comes up inside it.
            cBLLComandaImport aratata;
            comandaDin(aratata, line, dataIntrare, user);
            if (const QString refuz = aratata.RefuzValori(); !refuz.isEmpty())
                return BllResult::refused(refuz, vbExclamation);
        }
        step = 20;
        // The checks and the insert stand under one write lock: no other workstation can turn the
        // same line into an order between them, nor change or delete it.
        Transaction t;
        const Connection cn = t.connection();
        // Each refusal inside the transaction rolls it back before returning, so no lock stays
        // held while the message is shown.
        const auto refuzata = [&t](const QString &message, int style) {
            t.rollback();
            return BllResult::refused(message, style);
        };
        // With no Verificare given, the request is not checked. Only a WriteRefused becomes a
        // refusal; any other error goes on to the catch below.
        if (cerereCaIncarcata) {
            try {
                cerereCaIncarcata(cn);
            } catch (const TvError &e) {
                if (e.number() != DataError::WriteRefused)
                    throw;
                return refuzata(e.description(), vbExclamation);
            }
        }
        // The count keeps a line to one order, read under the same write lock as the insert.
        const Value orders = cn.scalar(QStringLiteral("SELECT count(*) FROM CV_Comanda_Import WHERE ID_CerereTransfer = ?"), {key});
        if (orders.toInt() != 0)
            return refuzata(QStringLiteral("Linia are deja o comanda de import; nu s-a generat alta comanda!"), vbInformation);
        // The order is made from the line as stored, and only while it is the line shown.
        const Recordset stocata = cn.query(QStringLiteral("SELECT * FROM CV_Cerere_Transfer_Detalii WHERE ID_CerereTransfer = ?"), {key});
        if (stocata.recordCount() == 0)
            return refuzata(kLiniaStearsa, vbExclamation);
        // Every shown column must match the stored one. A change made elsewhere since the window
        // loaded the line refuses the generation instead of building an order from values the user
        // never saw.
        for (const char *c : kColoaneAfisate) {
            const QString column = QString::fromLatin1(c);
            if (!acelasi(column, line(column), stocata.value(column)))
                return refuzata(kLiniaSchimbata, vbExclamation);
        }
        const Linie stocat = [&stocata](const QString &column) { return stocata.value(column); };
        // The stored row is checked again, because the order is built from it and the shown line's
        // key columns are not compared.
        if (BllResult check = VerificaGenerare(stocat); !check) {
            t.rollback();
            return check;
        }
        cBLLComandaImport comanda;
        comandaDin(comanda, stocat, dataIntrare, user);
        if (const QString refuz = comanda.RefuzValori(); !refuz.isEmpty())
            return refuzata(refuz, vbExclamation);
        step = 30;
        // Add runs inside this transaction, so its errors are rethrown here. A false return has
        // already shown its message, hence the empty text.
        if (!comanda.Add(true))
            return BllResult::refused(QString());
        step = 40;
        t.commit();
        return BllResult::done();
    } catch (const std::exception &e) {
        // A unique violation means an order already stands on the line. It is told as the same
        // refusal as the count check rather than reported as an error.
        if (ErrorReport::isUniqueViolation(e))
            return BllResult::refused(QStringLiteral("Linia are deja o comanda de import; nu s-a generat alta comanda!"),
                                      vbInformation);
        ErrorReport::report(e, QStringLiteral("cmdGenComanda_Click"), kWhere, step);
        return BllResult::refused(QString());
    }
}

}
