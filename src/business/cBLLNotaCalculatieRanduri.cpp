#include "cBLLNotaCalculatie.h"

#include "Module1Tarife.h"
#include "Session.h"

// The note's service lines and declaration rows as a grid edits them: the rules the record puts
// on their rows, so that their prices follow every change, whoever makes it, and no window
// prices one.

namespace {

bool blank(const Value &v)
{
    return v.isNull() || v.isEmpty() || (v.isString() && v.toString().trimmed().isEmpty());
}

Currency bani(const Value &v)
{
    return blank(v) ? Currency() : v.toCurrency();
}

double numar(const Value &v)
{
    return blank(v) ? 0.0 : v.toDouble();
}

}

const QStringList &cBLLNotaCalculatie::ColoanePretServiciu()
{
    static const QStringList coloane = {QStringLiteral("Pret"), QStringLiteral("PretTotal"), QStringLiteral("HDDeviza")};
    return coloane;
}

const QStringList &cBLLNotaCalculatie::ColoanePretDVI()
{
    static const QStringList coloane = {QStringLiteral("Valoare"), QStringLiteral("Total")};
    return coloane;
}

bool cBLLNotaCalculatie::ArePretInTarif(qint32 ID_Tarif, const QString &ID_Articol)
{
    const Value n = Connection::openConnectionString(gConnectionString)
                        .scalar(QStringLiteral("SELECT count(*) FROM CV_Tarife_Articole WHERE ID_Tarif = ? AND ID_Articol = ?"),
                                {Value(ID_Tarif), Value(ID_Articol)});
    return !n.isNull() && n.toInt() > 0;
}

void cBLLNotaCalculatie::PretuiesteServiciu(RowChange &rand, qint32 ID_Tarif)
{
    const QString camp = rand.field().toUpper();
    const Value articol = rand.value(QStringLiteral("ID_Articol"));
    const bool dinTarif = !blank(articol) && ArePretInTarif(ID_Tarif, articol.toString());
    const auto pretOriCant = [&] {
        rand.set(QStringLiteral("PretTotal"),
                 Value(bani(rand.value(QStringLiteral("Pret"))) * numar(rand.value(QStringLiteral("Cant")))));
    };
    if (camp == QLatin1String("ID_ARTICOL")) {
        // The value follows the quantity, not the pick.
        if (!dinTarif)
            return;
        bool inValuta = false;
        const Currency pret = Module1::GetTarifArticol(ID_Tarif, articol.toString(), inValuta);
        rand.set(QStringLiteral("HDDeviza"), Value(inValuta));
        rand.set(QStringLiteral("Pret"), Value(pret));
    } else if (camp == QLatin1String("CANT")) {
        // No service yet: nothing to price until one is picked.
        if (blank(articol))
            return;
        if (dinTarif)
            rand.set(QStringLiteral("PretTotal"),
                     Value(Module1::GetTarifCantitate(ID_Tarif, articol.toString(), numar(rand.value(QStringLiteral("Cant"))))));
        else
            pretOriCant();   // a service the tariff does not price is billed at its typed price
    } else if (camp == QLatin1String("PRET")) {
        pretOriCant();
    }
}

void cBLLNotaCalculatie::PretuiesteDVI(RowChange &rand)
{
    if (rand.field().compare(QLatin1String("Valoare"), Qt::CaseInsensitive) != 0)
        return;
    rand.set(QStringLiteral("Total"),
             Value(bani(rand.value(QStringLiteral("Valoare"))) * numar(rand.value(QStringLiteral("NrArticole")))));
}
