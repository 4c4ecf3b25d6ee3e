/*
 * Validates exchange rates and saves one currency's rate of a day without overwriting a rate
 * written elsewhere since the list was read. Salveaza checks the rate, then in one transaction
 * confirms the currency is still stored. It compares that day's stored rates with what the
 * caller's list shows, refusing on any difference, before it updates or inserts.
 */
#include "CursValutar.h"

#include "DateUtil.h"
#include "MessagePresenter.h"
#include "Transaction.h"
#include "TabelSetup.h"

#include <cmath>

namespace CursValutar {

bool esteCurs(double curs)
{
    // isfinite keeps NaN and infinities out; both bounds are inclusive, so 0.0001 and 1000000 pass
    // and 0 does not.
    return std::isfinite(curs) && curs >= kMinim && curs <= kMaxim;
}

QString Refuz(double curs)
{
    if (esteCurs(curs))
        return QString();
    return QStringLiteral("Cursul valutar trebuie sa fie un numar pozitiv, intre 0,0001 si 1.000.000 !");
}

bool Acopera(const Acoperire &a, const QDate &zi)
{
    // An invalid bound leaves that side open: with deLa 01/03 and panaLa invalid, every day from
    // 01/03 on is covered.
    return (!a.deLa.isValid() || zi >= a.deLa) && (!a.panaLa.isValid() || zi <= a.panaLa);
}

QString NuEsteAfisat(const QDate &zi)
{
    return QStringLiteral("Ziua %1 are deja un curs, pe care lista nu il arata. Verificati cursul afisat si adaugati din nou !")
        .arg(zi.toString(QStringLiteral("dd/MM/yyyy")));
}

BllResult Salveaza(const QString &cod, const QDate &zi, double curs, const Recordset &aratate, const Acoperire &acoperire)
{
    if (const QString refuz = Refuz(curs); !refuz.isEmpty())
        return BllResult::refused(refuz, vbCritical);
    Transaction tx;
    const Connection cn = tx.connection();
    if (cn.scalar(QStringLiteral("SELECT 1 FROM KO_VAL WHERE COD=?"), {Value(cod)}).isNull())
        return BllResult::refused(TabelSetup::refuzModificat(), vbExclamation);
    const QString data = DateUtil::toIso(zi);
    // date(DATA) matches by day whatever time part DATA holds, so every stored row of that day
    // comes back.
    const Recordset stocat = cn.query(QStringLiteral("SELECT CURS FROM KO_VAL2 WHERE COD=? AND date(DATA)=?"), {Value(cod), Value(data)});
    if (!Acopera(acoperire, zi)) {
        if (stocat.recordCount() > 0)
            return BllResult::refused(NuEsteAfisat(zi), vbExclamation);
    } else {
        // What the list shows of that day, as read.
        QList<Value> aratat;
        // A list that is none, or lacks DATA or CURS, shows nothing, so any rate stored for the
        // day means a refusal; a list without COD is taken as showing only this currency.
        const bool lista = !aratate.isNone();
        const int cData = !lista ? -1 : aratate.fieldIndex(QStringLiteral("DATA"));
        const int cCurs = !lista ? -1 : aratate.fieldIndex(QStringLiteral("CURS"));
        const int cCod = !lista ? -1 : aratate.fieldIndex(QStringLiteral("COD"));
        for (int r = 0; cData >= 0 && cCurs >= 0 && r < aratate.recordCount(); ++r)
            if (aratate.valueAt(r, cData).toDate() == zi
                && (cCod < 0 || aratate.valueAt(r, cCod).toString().compare(cod, Qt::CaseInsensitive) == 0))
                aratat.append(aratate.valueAt(r, cCurs));
        QList<Value> acum;
        for (int r = 0; r < stocat.recordCount(); ++r)
            acum.append(stocat.valueAt(r, 0));
        // Compared in order and by value: a shown 4.95 against a stored 4.97, or one shown rate
        // against two stored, is refused.
        if (aratat != acum)
            return BllResult::refused(TabelSetup::refuzModificat(), vbExclamation);
    }
    if (stocat.recordCount() > 0)
        cn.execute(QStringLiteral("UPDATE KO_VAL2 SET CURS=? WHERE COD=? AND date(DATA)=?"), {Value(curs), Value(cod), Value(data)});
    else
        cn.execute(QStringLiteral("INSERT INTO KO_VAL2 (COD, DATA, CURS) VALUES (?, ?, ?)"), {Value(cod), Value(data), Value(curs)});
    tx.commit();
    return BllResult::done();
}

}
