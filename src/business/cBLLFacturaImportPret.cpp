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
    const double exact = VbMath::roundDecimal(v.toDouble(), 8, VbMath::RoundMode::HalfEven);
    return Currency::fromDouble(VbMath::roundDecimal(exact, 2, VbMath::RoundMode::HalfAwayFromZero));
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

cBLLFacturaImport::PretLinie cBLLFacturaImport::PreteazaLinie(qint32 ID_Tarif, const QString &ID_Articol, double cant,
                                                               Currency curs, int cota)
{
    PretLinie p;
    const Value found = sessionConnection().scalar(
        QStringLiteral("SELECT count(*) FROM CV_Tarife_Articole WHERE ID_Tarif = ? AND ID_Articol = ?"),
        {Value(ID_Tarif), Value(ID_Articol)});
    if (found.isNull() || found.toInt() == 0)
        return p;
    p.Found = true;
    const Currency unitar = Module1::GetTarifArticol(ID_Tarif, ID_Articol, p.InValuta);
    const Currency valoare = Module1::GetTarifCantitate(ID_Tarif, ID_Articol, float(cant));
    return PretDinTarif(p.InValuta, Value(ID_Articol), unitar, valoare, curs, cota);
}

cBLLFacturaImport::PretLinie cBLLFacturaImport::PretDinTarif(bool inValuta, const Value &ID_Articol, Currency unitar,
                                                              Currency valoare, Currency curs, int cota)
{
    PretLinie p;
    p.Found = true;
    p.InValuta = inValuta;
    // The currency value stays on the line: a corrected rate converts it again by this same rule.
    p.ValoareValuta = inValuta ? Value(valoare) : Value::null();
    if (p.InValuta) {
        p.PretValutaFT = unitar;
        p.PretTFT = laBan(ExactDecimal(valoare) * curs);
        p.PretFT = curs * unitar;
    } else {
        p.PretTFT = laBan(valoare);
        p.PretFT = unitar;
    }
    p.TVA = TVALinie(p.PretTFT, ArticolAreTVA(Value(ID_Articol)) ? cota : 0);
    p.Total = p.PretTFT + p.TVA;
    return p;
}

void cBLLFacturaImport::ValoriTarifVechi(const Connection &c)
{
    // A line typed before its currency value was kept: the tariff priced it when its stored prices
    // are what the tariff gives for its quantity at the invoice's rate (the tariff's unit rate as
    // its currency price, rate x rate unit, the value to the ban); any other line keeps the rule of
    // a typed currency price. A tariff changed since gives other prices, and the line stays so.
    const Recordset linii = c.query(
        QStringLiteral("SELECT d.rowid, d.PretValutaFT, d.PretFT, d.PretTFT, f.Curs, t.Tarif, "
                       "coalesce(t.PretStandard, 0) + coalesce(t.Tarif, 0) * max(0, coalesce(d.Cant, 0) - coalesce(t.CantMax, 0)) "
                       "FROM CV_Factura_Import_Detalii d JOIN CV_Factura_Import f ON f.ID_FacturaImport = d.ID_FacturaImport "
                       "JOIN CV_Tarife_Articole t ON t.ID_Asociere = (SELECT a.ID_Asociere FROM CV_Tarife_Articole a "
                       "WHERE a.ID_Tarif = f.ID_Tarif AND a.ID_Articol = d.ID_Articol ORDER BY a.ID_Asociere LIMIT 1) "
                       "WHERE (d.Modificabil IS NULL OR d.Modificabil) AND d.ValoareValuta IS NULL AND t.InValuta "
                       "AND coalesce(d.PretValutaFT, 0) <> 0"));
    for (int i = 0; i < linii.recordCount(); ++i) {
        const Currency unitar = money(linii.valueAt(i, 5));
        if (money(linii.valueAt(i, 1)) != unitar)
            continue;
        const Currency valoare = money(linii.valueAt(i, 6));
        const PretLinie p = PretDinTarif(true, Value::null(), unitar, valoare, money(linii.valueAt(i, 4)), 0);
        if (p.PretFT != money(linii.valueAt(i, 2)) || p.PretTFT != money(linii.valueAt(i, 3)))
            continue;
        c.execute(QStringLiteral("UPDATE CV_Factura_Import_Detalii SET ValoareValuta = ? WHERE rowid = ?"),
                  {p.ValoareValuta, linii.valueAt(i, 0)});
    }
}

cBLLFacturaImport::PretLinie cBLLFacturaImport::PretManual(const Value &ID_Articol, double cant, Currency pretFT, int cota)
{
    PretLinie p;
    p.Found = true;
    p.PretFT = pretFT;
    p.PretTFT = laBan(ExactDecimal(pretFT) * cant);
    p.TVA = TVALinie(p.PretTFT, ArticolAreTVA(ID_Articol) ? cota : 0);
    p.Total = p.PretTFT + p.TVA;
    return p;
}

cBLLFacturaImport::PretLinie cBLLFacturaImport::PretDinValuta(const Value &ID_Articol, double cant, double curs,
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
