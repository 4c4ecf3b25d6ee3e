/*
 * Reads an article's line in a tariff from CV_Tarife_Articole, taking the lowest ID_Asociere when
 * several exist, and prices a quantity as the standard price plus the rate for each unit above
 * CantMax. An article with no line throws NoCurrentRecord; Null prices count as zero.
 */
#include "Module1Tarife.h"

#include "Connection.h"
#include "DataError.h"
#include "Session.h"
#include "Statement.h"
#include "TvError.h"

namespace {

// Steps to the article's first line in the tariff, or throws 3021 when it has none.
void firstLine(Statement &st, qint32 idTarif, const QString &idArticol)
{
    st.bind({Value(idTarif), Value(idArticol)});
    if (!st.step())
        throw TvError(DataError::NoCurrentRecord, QStringLiteral("Tariful %1 nu are pret pentru articolul %2.").arg(idTarif).arg(idArticol));
}

Currency currencyOrZero(const Value &v)
{
    return v.isNull() ? Currency() : v.toCurrency();
}

}

namespace Module1 {

Currency GetTarifArticol(qint32 ID_Tarif, const QString &ID_Articol, bool &InValuta)
{
    Statement st(Connection::openConnectionString(gConnectionString),
                 QStringLiteral("SELECT Tarif, InValuta FROM CV_Tarife_Articole WHERE ID_Tarif=? AND ID_Articol=?"
                                " ORDER BY ID_Asociere LIMIT 1"),
                 Statement::Reuse::Kept);
    firstLine(st, ID_Tarif, ID_Articol);
    const Value flag = st.column(1);
    const Currency tarif = currencyOrZero(st.column(0));
    // A Null InValuta counts as false.
    InValuta = !flag.isNull() && flag.toBool();
    return tarif;
}

Currency GetTarifCantitate(qint32 ID_Tarif, const QString &ID_Articol, const ExactDecimal &Cantitate)
{
    Statement st(Connection::openConnectionString(gConnectionString),
                 QStringLiteral("SELECT Tarif, CantMax, PretStandard FROM CV_Tarife_Articole WHERE ID_Tarif=? AND ID_Articol=?"
                                " ORDER BY ID_Asociere LIMIT 1"),
                 Statement::Reuse::Kept);
    firstLine(st, ID_Tarif, ID_Articol);
    return ValoareLinieTarif(st.column(0), st.column(1), st.column(2), Cantitate);
}

Currency ValoareLinieTarif(const Value &Tarif, const Value &CantMax, const Value &PretStandard, const ExactDecimal &Cantitate)
{
    // CantMax is a double column: read by its shortest text, as it was typed.
    ExactDecimal excess = Cantitate - (CantMax.isNull() ? ExactDecimal() : ExactDecimal(CantMax.toDouble()));
    if (excess.isNegative())
        excess = ExactDecimal();
    // The result is rounded to 4 decimals, halves to even.
    return (ExactDecimal(currencyOrZero(PretStandard)) + ExactDecimal(currencyOrZero(Tarif)) * excess)
        .toCurrency(4, VbMath::RoundMode::HalfEven);
}

}
