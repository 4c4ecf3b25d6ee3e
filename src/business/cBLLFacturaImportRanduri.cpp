#include "cBLLFacturaImport.h"
#include "cBLLFacturaImportImpl.h"

#include "DataError.h"
#include "TvError.h"

#include <optional>

// The article lines as a grid edits them: the rule the record puts on their rows, so that every
// change of a line is priced by PretuiesteLinie, whoever makes it, and no window prices one.

using namespace FacturaImportImpl;

namespace {

bool blank(const Value &v)
{
    return v.isNull() || isEmptyText(v) || (v.isString() && v.toString().trimmed().isEmpty());
}

}

const QStringList &cBLLFacturaImport::ColoanePret()
{
    static const QStringList coloane = {QStringLiteral("PretValutaFT"), QStringLiteral("PretFT"),       QStringLiteral("PretTFT"),
                                        QStringLiteral("TVA"),          QStringLiteral("Total"),        QStringLiteral("RegulaPret"),
                                        QStringLiteral("ValoareValuta")};
    return coloane;
}

void cBLLFacturaImport::PretuiesteRand(RowChange &rand, const AntetPret &antet)
{
    const QString camp = rand.field().toUpper();
    const Value articol = rand.value(QStringLiteral("ID_Articol"));
    std::optional<Regula> regula;
    if (camp == QLatin1String("CANT") || camp == QLatin1String("ID_ARTICOL")) {
        // A line without its article has nothing to be priced by yet; the window asks for it.
        if (blank(articol))
            return;
        if (camp == QLatin1String("ID_ARTICOL")) {
            // An article picked after its quantity is priced by the tariff for that quantity.
            if (blank(rand.value(QStringLiteral("Cant"))))
                return;
            regula = Regula::Tarif;
        } else {
            regula = regulaCantitate(regulaLiniei(rand.value(QStringLiteral("RegulaPret")), rand.value(QStringLiteral("Modificabil")),
                                                  rand.value(QStringLiteral("PretValutaFT")),
                                                  rand.value(QStringLiteral("ValoareValuta"))));
        }
    } else if (camp == QLatin1String("PRETVALUTAFT")) {
        regula = Regula::Valuta;
    } else if (camp == QLatin1String("PRETFT")) {
        regula = Regula::Lei;
    } else if (camp == QLatin1String("PRETTFT")) {
        regula = Regula::Valoare;
    } else if (camp == QLatin1String("TVA")) {
        // A VAT typed over the line's: the total follows it, the rest stands.
        rand.set(QStringLiteral("Total"), Value(money(rand.value(QStringLiteral("PretTFT"))) + money(rand.value(QStringLiteral("TVA")))));
        return;
    } else {
        for (const QString &c : ColoanePret())
            if (c.compare(camp, Qt::CaseInsensitive) == 0)
                throw TvError(DataError::WriteRefused, QStringLiteral("Coloana %1 a liniei se calculeaza din pretul ei").arg(c));
        return;
    }
    if (*regula == Regula::Tarif && antet.ID_Tarif == 0)
        throw TvError(DataError::WriteRefused, QStringLiteral("Factura nu are tarif: alegeti tariful si salvati factura"));
    Linie l;
    l.ID_Articol = articol;
    l.Denumire = rand.value(QStringLiteral("Denumire"));
    const Value cant = rand.value(QStringLiteral("Cant"));
    l.Cant = blank(cant) ? 0.0 : cant.toDouble();
    l.PretValutaFT = money(rand.value(QStringLiteral("PretValutaFT")));
    l.PretFT = money(rand.value(QStringLiteral("PretFT")));
    l.PretTFT = money(rand.value(QStringLiteral("PretTFT")));
    l.ValoareValuta = rand.value(QStringLiteral("ValoareValuta"));
    const PretLinie p = PretuiesteLinie(*regula, l, antet);
    if (!p.Refuz.isEmpty())
        throw TvError(DataError::WriteRefused, p.Refuz);
    rand.set(QStringLiteral("PretValutaFT"), p.InValuta ? Value(p.PretValutaFT) : Value::null());
    rand.set(QStringLiteral("PretFT"), Value(p.PretFT));
    rand.set(QStringLiteral("PretTFT"), Value(p.PretTFT));
    rand.set(QStringLiteral("TVA"), Value(p.TVA));
    rand.set(QStringLiteral("Total"), Value(p.Total));
    // What priced the line, for a corrected rate or a new tariff to price it again the same way.
    rand.set(QStringLiteral("ValoareValuta"), p.ValoareValuta);
    rand.set(QStringLiteral("RegulaPret"), Value(codRegula(p.RegulaPret)));
}
