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
    InValuta = !flag.isNull() && flag.toBool();
    return tarif;
}

Currency GetTarifCantitate(qint32 ID_Tarif, const QString &ID_Articol, float Cantitate)
{
    Statement st(Connection::openConnectionString(gConnectionString),
                 QStringLiteral("SELECT Tarif, CantMax, PretStandard FROM CV_Tarife_Articole WHERE ID_Tarif=? AND ID_Articol=?"
                                " ORDER BY ID_Asociere LIMIT 1"),
                 Statement::Reuse::Kept);
    firstLine(st, ID_Tarif, ID_Articol);
    const Value cantMax = st.column(1);
    // The excess is held in single precision, as the quantity is; it is not rounded to whole units.
    float excess = float(double(Cantitate) - (cantMax.isNull() ? 0.0 : cantMax.toDouble()));
    if (excess < 0)
        excess = 0;
    return currencyOrZero(st.column(2)) + currencyOrZero(st.column(0)) * double(excess);
}

}
