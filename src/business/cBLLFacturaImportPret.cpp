#include "cBLLFacturaImport.h"
#include "cBLLFacturaImportImpl.h"

#include "DataError.h"
#include "ExactDecimal.h"
#include "Module1Tarife.h"
#include "Rounding.h"
#include "TvError.h"

#include <limits>

// The prices of the invoice's lines: from a tariff, typed in lei or in the invoice's currency,
// and the VAT of a line.

using namespace FacturaImportImpl;

namespace FacturaImportImpl {

// A lei amount of an invoice line, to the ban, halves away from zero: the lines, their totals, the
// print and the ledger then agree. A price times a rate or a quantity is worked exactly on their
// decimals (4.5 x 2.01 is 9.045, billed 9.05). A sum of such products from the database comes as a
// double (45.045 may arrive as 45.044999999999995): it is read to eight decimals first, never
// through the money's four.
Currency laBan(Currency suma)
{
    return laBan(ExactDecimal(suma));
}

Currency laBan(const ExactDecimal &suma)
{
    return suma.toCurrency(2, VbMath::RoundMode::HalfAwayFromZero);
}

Currency laBan(const Value &v)
{
    if (v.isNull() || isEmptyText(v))
        return Currency();
    if (v.kind() == Value::Kind::Currency)
        return laBan(v.toCurrency());
    // A number read by its shortest text, as it was written: never a double product rounded.
    return laBan(ExactDecimal(v.toDouble()));
}

bool cuTVAStocat(const Value &articol, bool articolExista, const Value &tva, const Value &pretTFT)
{
    if (articol.isNull() || isEmptyText(articol) || articolExista)
        return cBLLFacturaImport::ArticolAreTVA(articol);
    return money(tva) != Currency() || money(pretTFT) == Currency();
}
}

Currency cBLLFacturaImport::TVALinie(Currency valoare, int cota)
{
    // Never narrowed: a VAT beyond the money range is refused, not wrapped round.
    return ExactDecimal::quotient(ExactDecimal(valoare) * cota, 100, 2, VbMath::RoundMode::HalfAwayFromZero);
}

bool cBLLFacturaImport::ArticolAreTVA(const Value &ID_Articol)
{
    if (ID_Articol.isNull() || isEmptyText(ID_Articol))
        return true;
    const Recordset r = sessionConnection().query(QStringLiteral("SELECT CotaTVA FROM G_ARTMAG WHERE CODART = ?"),
                                                  {Value(ID_Articol.toString())});
    if (r.recordCount() == 0)
        throw TvError(3021, QStringLiteral("Articolul ") + ID_Articol.toString() + QStringLiteral(" nu exista"));
    const Value cota = r.valueAt(0, 0);
    return !cota.isNull() && cota.toDouble() != 0;
}

QString cBLLFacturaImport::codRegula(Regula r)
{
    switch (r) {
    case Regula::Tarif:
        return QStringLiteral("TARIF");
    case Regula::Valuta:
        return QStringLiteral("VALUTA");
    case Regula::Lei:
        return QStringLiteral("LEI");
    case Regula::Valoare:
        return QStringLiteral("VALOARE");
    case Regula::Nota:
        return QStringLiteral("NOTA");
    }
    return QString();
}

cBLLFacturaImport::Regula cBLLFacturaImport::regulaLiniei(const Value &regulaPret, const Value &modificabil,
                                                          const Value &pretValutaFT, const Value &valoareValuta)
{
    const QString cod = regulaPret.isNull() ? QString() : regulaPret.toString().trimmed().toUpper();
    for (Regula r : {Regula::Tarif, Regula::Valuta, Regula::Lei, Regula::Valoare, Regula::Nota})
        if (cod == codRegula(r))
            return r;
    if (!modificabil.isNull() && !isEmptyText(modificabil) && !modificabil.toBool())
        return Regula::Nota;
    if (!valoareValuta.isNull() && !isEmptyText(valoareValuta))
        return Regula::Tarif;
    if (!pretValutaFT.isNull() && !isEmptyText(pretValutaFT) && pretValutaFT.toDouble() != 0)
        return Regula::Valuta;
    return Regula::Valoare;
}

bool cBLLFacturaImport::inValuta(Regula r, const Value &valoareValuta)
{
    return r == Regula::Valuta || (r == Regula::Tarif && !valoareValuta.isNull() && !isEmptyText(valoareValuta));
}

QString cBLLFacturaImport::sqlInValuta(const QString &d)
{
    // regulaLiniei and inValuta in SQL: a line without a rule reads as before the rule was kept.
    return QStringLiteral("(CASE WHEN upper(trim(coalesce(%1.RegulaPret, ''))) = 'VALUTA' THEN 1 "
                          "WHEN upper(trim(coalesce(%1.RegulaPret, ''))) = 'TARIF' THEN %1.ValoareValuta IS NOT NULL "
                          "WHEN trim(coalesce(%1.RegulaPret, '')) <> '' THEN 0 "
                          "WHEN %1.Modificabil IS NOT NULL AND %1.Modificabil <> '' AND NOT %1.Modificabil THEN 0 "
                          "ELSE %1.ValoareValuta IS NOT NULL OR coalesce(%1.PretValutaFT, 0) <> 0 END)")
        .arg(d);
}

cBLLFacturaImport::AntetPret cBLLFacturaImport::antetPret() const
{
    AntetPret a;
    a.ID_Tarif = m_v.ID_Tarif;
    a.Curs = curs();
    a.Cota = m_v.IsImport ? int(m_v.CotaTVA) : 0;
    a.Deviza = Lei::esteLei(Value(m_v.ID_Deviza)) ? QString() : m_v.ID_Deviza.trimmed().toUpper();
    a.TarifPublic = EsteTarifPublic();
    return a;
}

cBLLFacturaImport::Regula cBLLFacturaImport::regulaCantitate(Regula regula)
{
    return regula == Regula::Valuta || regula == Regula::Lei ? regula : Regula::Tarif;
}

cBLLFacturaImport::PretLinie cBLLFacturaImport::PretuiesteLinie(Regula regula, const Linie &l, const AntetPret &a, bool dinTarif)
{
    // The amounts by the rule, then the VAT of the value as the article says (or as the line had
    // it, its article gone).
    PretLinie p;
    p.Found = true;
    const Value faraArticol = Value::null();
    switch (regula) {
    case Regula::Tarif: {
        if (!dinTarif) {
            // A corrected rate: the tariff's value in the currency, as it priced the line.
            if (l.ValoareValuta.isNull() || isEmptyText(l.ValoareValuta)) {
                regula = Regula::Valoare;
                break;
            }
            const Currency valoare = money(l.ValoareValuta);
            p = PretDinTarif(true, faraArticol, l.PretValutaFT == Currency() ? valoare : l.PretValutaFT, valoare, a.Curs, 0);
            break;
        }
        const QString articol = l.ID_Articol.isNull() ? QString() : l.ID_Articol.toString();
        const Recordset gasit = sessionConnection().query(
            QStringLiteral("SELECT coalesce(InValuta, 0) FROM CV_Tarife_Articole WHERE ID_Tarif = ? AND ID_Articol = ? "
                           "ORDER BY ID_Asociere LIMIT 1"),
            {Value(a.ID_Tarif), Value(articol)});
        if (gasit.recordCount() == 0) {
            // No price in the tariff: the line's value stands as it is.
            regula = Regula::Valoare;
            p.Found = false;
            break;
        }
        // The tariff's currency is the company's: on an invoice in another it would be billed at
        // that other currency's rate.
        const bool tarifInValuta = gasit.valueAt(0, 0).toBool();
        const QString devizaTarif = Lei::esteLei(Value(gDeviza)) ? QString() : gDeviza.trimmed().toUpper();
        if (tarifInValuta && !devizaTarif.isEmpty() && a.Deviza != devizaTarif) {
            PretLinie refuz;
            // The article as the grid shows it.
            const QString nume = l.Denumire.isNull() ? QString() : l.Denumire.toString().trimmed();
            refuz.Refuz = QStringLiteral("Tariful are pretul articolului %1 in %2, iar factura este in %3: linia nu poate fi "
                                         "pretuita din tarif")
                              .arg(nume.isEmpty() ? articol : nume, devizaTarif, a.Deviza.isEmpty() ? QStringLiteral("LEI") : a.Deviza);
            return refuz;
        }
        bool inValuta = false;
        const Currency unitar = Module1::GetTarifArticol(a.ID_Tarif, articol, inValuta);
        const Currency valoare = Module1::GetTarifCantitate(a.ID_Tarif, articol, l.Cant);
        // A flat fee has no unit rate: its price is the fee itself, in the currency and in lei.
        p = PretDinTarif(inValuta, faraArticol, unitar == Currency() ? valoare : unitar, valoare, a.Curs, 0);
        break;
    }
    case Regula::Valuta:
        p = PretDinValuta(faraArticol, l.Cant, a.Curs, l.PretValutaFT.toDouble(), 0);
        break;
    case Regula::Lei:
        // A tariff not public leaves the value as it is: the typed price is shown, not billed.
        if (!a.TarifPublic) {
            regula = Regula::Valoare;
            break;
        }
        p = PretManual(faraArticol, l.Cant, l.PretFT, 0);
        break;
    case Regula::Valoare:
        break;
    case Regula::Nota:
        throw TvError(5, QStringLiteral("Liniile din nota de calculatie se genereaza din note"));
    }
    if (regula == Regula::Valoare) {
        p.InValuta = false;
        p.ValoareValuta = Value::null();
        p.PretValutaFT = Currency();
        p.PretFT = l.PretFT;
        p.PretTFT = laBan(l.PretTFT);
    }
    p.RegulaPret = regula;
    const bool cuTVA = l.CuTVA ? *l.CuTVA : ArticolAreTVA(l.ID_Articol);
    p.TVA = TVALinie(p.PretTFT, cuTVA ? a.Cota : 0);
    p.Total = p.PretTFT + p.TVA;
    return p;
}

cBLLFacturaImport::PretLinie cBLLFacturaImport::PreteazaLinie(qint32 ID_Tarif, const QString &ID_Articol,
                                                               const ExactDecimal &cant, double curs, int cota)
{
    PretLinie p;
    const Value found = sessionConnection().scalar(
        QStringLiteral("SELECT count(*) FROM CV_Tarife_Articole WHERE ID_Tarif = ? AND ID_Articol = ?"),
        {Value(ID_Tarif), Value(ID_Articol)});
    if (found.isNull() || found.toInt() == 0)
        return p;
    p.Found = true;
    const Currency unitar = Module1::GetTarifArticol(ID_Tarif, ID_Articol, p.InValuta);
    const Currency valoare = Module1::GetTarifCantitate(ID_Tarif, ID_Articol, cant);
    return PretDinTarif(p.InValuta, Value(ID_Articol), unitar, valoare, curs, cota);
}

cBLLFacturaImport::PretLinie cBLLFacturaImport::PretDinTarif(bool inValuta, const Value &ID_Articol, Currency unitar,
                                                              Currency valoare, double curs, int cota)
{
    PretLinie p;
    p.Found = true;
    p.InValuta = inValuta;
    p.RegulaPret = Regula::Tarif;
    // The currency value stays on the line: a corrected rate converts it again by this same rule.
    p.ValoareValuta = inValuta ? Value(valoare) : Value::null();
    if (p.InValuta) {
        // The rate with every decimal it has, as a typed currency price and the print read it.
        p.PretValutaFT = unitar;
        p.PretTFT = laBan(ExactDecimal(valoare) * ExactDecimal(curs));
        p.PretFT = (ExactDecimal(curs) * unitar).toCurrency(4, VbMath::RoundMode::HalfEven);
    } else {
        p.PretTFT = laBan(valoare);
        p.PretFT = unitar;
    }
    p.TVA = TVALinie(p.PretTFT, ArticolAreTVA(Value(ID_Articol)) ? cota : 0);
    p.Total = p.PretTFT + p.TVA;
    return p;
}

namespace {

// The tariff's value as older programs worked it, the quantity and its excess held in single
// precision: what they stored is known by it, nothing is priced by it.
Currency valoareCaSimpla(const Value &tarif, const Value &cantMax, const Value &pretStandard, double cantitate)
{
    float excess = float(double(float(cantitate)) - (cantMax.isNull() ? 0.0 : cantMax.toDouble()));
    if (excess < 0)
        excess = 0;
    return money(pretStandard) + money(tarif) * double(excess);
}

// The rule an older typed line's prices show, the tariff's aside: a currency price (its lei price
// the currency price at one reading of the stored rate), a lei price, or a value that is neither.
cBLLFacturaImport::Regula regulaDupaPreturi(Currency pretValuta, Currency pretFT, Currency pretTFT, const ExactDecimal &cant,
                                            const QList<double> &rate)
{
    using Regula = cBLLFacturaImport::Regula;
    // The value as a program of this office stored a unit price times the quantity: kept to four
    // decimals, or to the ban halves to even (as older programs rounded) or away from zero.
    const auto inmultit = [&](Currency pret) {
        try {
            const ExactDecimal produs = ExactDecimal(pret) * cant;
            return pretTFT == produs.toCurrency(4, VbMath::RoundMode::HalfEven)
                || pretTFT == produs.toCurrency(2, VbMath::RoundMode::HalfEven) || pretTFT == laBan(produs);
        } catch (const TvError &) {
            return false;   // beyond the money range: no price of this line
        }
    };
    if (!inmultit(pretFT))
        return Regula::Valoare;
    // A currency price whose lei price is its price at the stored rate (none: 0) is the currency's;
    // a lei price that is not is the clerk's own, billed as typed.
    if (pretValuta != Currency())
        for (double rata : rate)
            if (pretFT == laBan(ExactDecimal(rata) * pretValuta))
                return Regula::Valuta;
    return Regula::Lei;
}

// The rule of older typed line i of `linii` (ValoriTarifVechi's query) by its figures: the
// tariff's (its value in currency into valoareValuta when the tariff is in one), else as its
// prices show. Figures that do not read throw.
cBLLFacturaImport::Regula regulaDupaCifre(const Recordset &linii, int i, Value &valoareValuta)
{
    const Value cursStocat = linii.valueAt(i, 6);
    const double curs = cursStocat.isNull() || isEmptyText(cursStocat) ? 0.0 : cursStocat.toDouble();
    // Older lines were priced at the rate cut to four decimals: either reading counts.
    const QList<double> rate{curs, Currency::fromDouble(curs).toDouble()};
    const Value cantStocata = linii.valueAt(i, 7);
    const ExactDecimal cant = cantStocata.isNull() || isEmptyText(cantStocata) ? ExactDecimal() : ExactDecimal(cantStocata.toDouble());
    const Currency pretValuta = money(linii.valueAt(i, 2));
    const Currency pretFT = money(linii.valueAt(i, 4));
    const Currency pretTFT = money(linii.valueAt(i, 5));
    if (linii.valueAt(i, 8).toBool()) {
        const bool tarifInValuta = linii.valueAt(i, 9).toBool();
        const Value tarif = linii.valueAt(i, 10);
        const Currency unitar = money(tarif);
        const Currency valoare = Module1::ValoareLinieTarif(tarif, linii.valueAt(i, 11), linii.valueAt(i, 12), cant);
        const double cantitate = cantStocata.isNull() || isEmptyText(cantStocata) ? 0.0 : cantStocata.toDouble();
        for (Currency pretuita : {valoare, valoareCaSimpla(tarif, linii.valueAt(i, 11), linii.valueAt(i, 12), cantitate)}) {
            for (double rata : rate) {
                const cBLLFacturaImport::PretLinie p =
                    cBLLFacturaImport::PretDinTarif(tarifInValuta, Value::null(), unitar, pretuita, rata, 0);
                if ((!tarifInValuta || pretValuta == unitar) && p.PretFT == pretFT && p.PretTFT == pretTFT) {
                    // Known for the tariff's, it keeps the tariff's exact value from here on.
                    valoareValuta = tarifInValuta ? Value(valoare) : Value::null();
                    return cBLLFacturaImport::Regula::Tarif;
                }
            }
        }
    }
    return regulaDupaPreturi(pretValuta, pretFT, pretTFT, cant, rate);
}

}

void cBLLFacturaImport::ValoriTarifVechi(const Connection &c)
{
    // Each line still without its rule, read by what its stored figures are. A typed line is the
    // tariff's when its prices are what the tariff gives for its quantity at the invoice's rate (a
    // flat fee too: its unit rate 0); a tariff changed since gives other prices, and the line is
    // read by the prices alone.
    const Recordset linii = c.query(
        QStringLiteral("SELECT d.rowid, d.Modificabil, d.PretValutaFT, d.ValoareValuta, d.PretFT, d.PretTFT, f.Curs, d.Cant, "
                       "t.ID_Asociere IS NOT NULL, coalesce(t.InValuta, 0), t.Tarif, t.CantMax, t.PretStandard "
                       "FROM CV_Factura_Import_Detalii d JOIN CV_Factura_Import f ON f.ID_FacturaImport = d.ID_FacturaImport "
                       "LEFT JOIN CV_Tarife_Articole t ON t.ID_Asociere = (SELECT a.ID_Asociere FROM CV_Tarife_Articole a "
                       "WHERE a.ID_Tarif = f.ID_Tarif AND a.ID_Articol = d.ID_Articol ORDER BY a.ID_Asociere LIMIT 1) "
                       "WHERE trim(coalesce(d.RegulaPret, '')) = ''"));
    for (int i = 0; i < linii.recordCount(); ++i) {
        Value valoareValuta = linii.valueAt(i, 3);
        // A generated line, or one whose tariff's value in currency an older upgrade kept, says it.
        Regula r = regulaLiniei(Value::null(), linii.valueAt(i, 1), Value::null(), valoareValuta);
        if (r == Regula::Valoare) {
            try {
                r = regulaDupaCifre(linii, i, valoareValuta);
            } catch (const TvError &) {
                r = Regula::Valoare;   // figures no price reads: the line stands as typed
                valoareValuta = linii.valueAt(i, 3);
            }
        }
        c.execute(QStringLiteral("UPDATE CV_Factura_Import_Detalii SET RegulaPret = ?, ValoareValuta = ? WHERE rowid = ?"),
                  {Value(codRegula(r)), valoareValuta, linii.valueAt(i, 0)});
    }
}

cBLLFacturaImport::PretLinie cBLLFacturaImport::PretManual(const Value &ID_Articol, const ExactDecimal &cant, Currency pretFT,
                                                            int cota)
{
    PretLinie p;
    p.Found = true;
    p.PretFT = pretFT;
    p.PretTFT = laBan(ExactDecimal(pretFT) * cant);
    p.TVA = TVALinie(p.PretTFT, ArticolAreTVA(ID_Articol) ? cota : 0);
    p.Total = p.PretTFT + p.TVA;
    return p;
}

cBLLFacturaImport::PretLinie cBLLFacturaImport::PretDinValuta(const Value &ID_Articol, const ExactDecimal &cant, double curs,
                                                               double pretValuta, int cota)
{
    PretLinie p;
    p.Found = true;
    p.InValuta = true;
    p.PretValutaFT = Currency::fromDouble(pretValuta);
    p.PretFT = laBan(ExactDecimal(curs) * p.PretValutaFT);
    p.PretTFT = laBan(ExactDecimal(p.PretFT) * cant);
    p.TVA = TVALinie(p.PretTFT, ArticolAreTVA(ID_Articol) ? cota : 0);
    p.Total = p.PretTFT + p.TVA;
    return p;
}

bool cBLLFacturaImport::EsteTarifPublic() const
{
    const Recordset r = sessionConnection().query(QStringLiteral("SELECT IsPublic FROM CV_TARIF WHERE ID_Tarif = ?"),
                                                  {Value(m_v.ID_Tarif)});
    if (r.recordCount() == 0)
        return true;
    const Value v = r.valueAt(0, 0);
    return v.isNull() || v.toBool();
}

Value cBLLFacturaImport::TarifClient(qint32 ID_Client)
{
    const Recordset r = sessionConnection().query(QStringLiteral("SELECT ID_TARIF FROM KO_TER WHERE COD = ?"), {Value(ID_Client)});
    return r.recordCount() == 0 ? Value::null() : r.valueAt(0, 0);
}
