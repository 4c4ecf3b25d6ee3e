#include "cBLLFacturaImport.h"
#include "cBLLFacturaImportImpl.h"

#include "Module1.h"

// The print data of a client invoice, always as stored: its header and its lines summed under their
// print families.

using namespace FacturaImportImpl;

namespace {

const QString kAntet = QStringLiteral(
    "SELECT C.Nr AS NumFac, C.ID_Client AS CodCli, C.CotaTVA AS BATVA1, C.Data AS DataFac, C.Curs, "
    "C.ID_Deviza AS Id_Deviza, C.IsImport, C.DataScadenta, C.Observatii, C.IsStorno, "
    "CASE WHEN trim(coalesce(C.ID_Deviza, '')) = '' OR C.ID_Deviza = 'LEI' COLLATE NOCASE THEN NULL "
    "ELSE C.ID_Deviza END AS Valuta, "
    "O.Nr AS NrFacturaStornata, O.Data AS DataFacturaStornata "
    "FROM CV_Factura_Import C "
    "LEFT JOIN CV_Factura_Storno S ON S.ID_FacturaStorno = C.ID_FacturaImport "
    "LEFT JOIN CV_Factura_Import O ON O.ID_FacturaImport = S.ID_Factura "
    "WHERE C.ID_FacturaImport = ?");

// One part of the union: a line's family name, explanation and amounts, a storno's negated.
// CuTVA tells a line that carries VAT from one that does not: the two never share a printed row,
// so that the VAT table can state each base. Ordine keeps the invoice's own order: the article
// lines, then the fixed lines.
QString parte(const QString &linii, const QString &legatura, int grupa)
{
    return QStringLiteral(
               "SELECT C.Nr AS NumFac, "
               "CASE WHEN Fam.Denumire IS NULL THEN F.Denumire WHEN F.TVA = 0 THEN Fam.DenumireFaraTVA "
               "ELSE Fam.Denumire END AS Familie, F.Explicatie, "
               "CASE WHEN C.IsStorno THEN -F.PretTFT ELSE F.PretTFT END AS ValoareFT, "
               "CASE WHEN C.IsStorno THEN -F.TVA ELSE F.TVA END AS ValoareTVA, "
               "CASE WHEN coalesce(F.TVA, 0) = 0 THEN 0 ELSE 1 END AS CuTVA, "
               "%3 * 1000000000 + F.rowid AS Ordine "
               "FROM %1 F INNER JOIN CV_Factura_Import C ON C.ID_FacturaImport = F.ID_FacturaImport %2 "
               "LEFT JOIN CV_Factura_Familii_Articole Fam ON Fam.ID_Familie = A.ID_Familie "
               "WHERE F.ID_FacturaImport = ?")
        .arg(linii, legatura)
        .arg(grupa);
}

// A printed row is one of its family's whole value: quantity 1 at that value, so that the
// quantity times the unit price is the value printed beside them.
const QString kDetalii = QStringLiteral(
    "SELECT Detalii.NumFac, Detalii.Familie AS Denumire, Detalii.Explicatie, MONEYSUM(Detalii.ValoareFT) AS PretFT, "
    "MONEYSUM(Detalii.ValoareFT) AS ValoareFT, MONEYSUM(Detalii.ValoareTVA) AS ValoareTVA, 1 AS Cant, 'BUC' AS UM, Detalii.CuTVA, "
    "ROW_NUMBER() OVER (ORDER BY Min(Detalii.Ordine)) AS NrCrt FROM (")
    + parte(QStringLiteral("CV_Factura_Import_Detalii"),
            QStringLiteral("INNER JOIN G_ARTMAG G ON G.CODART = F.ID_Articol "
                           "LEFT JOIN CV_Factura_Familii_ArticoleNefixe A ON A.CODART = F.ID_Articol"),
            0)
    + QStringLiteral(" UNION ALL ")
    + parte(QStringLiteral("CV_Factura_Import_Detalii_FIX"),
            QStringLiteral("LEFT JOIN CV_Factura_Familii_ArticoleFIXE A ON A.ID_ArticolFix = F.ID_Articol"), 1)
    + QStringLiteral(") Detalii GROUP BY Detalii.NumFac, Detalii.Familie, Detalii.Explicatie, Detalii.CuTVA ORDER BY Min(Detalii.Ordine)");

Currency suma(const Value &v)
{
    return v.isNull() || v.isEmpty() ? Currency() : Currency::fromDouble(v.toDouble());
}

}

QString cBLLFacturaImport::printInfoAntetSql()
{
    return kAntet;
}

QString cBLLFacturaImport::printInfoDetaliiSql()
{
    return kDetalii;
}

void cBLLFacturaImport::getPrintInfo(Recordset &rstAntet, Recordset &rstDetalii) const
{
    rstAntet = Module1::getDisconectedRecordset(kAntet, {Value(m_v.Pk)});
    rstDetalii = Module1::getDisconectedRecordset(kDetalii, {Value(m_v.Pk), Value(m_v.Pk)});
}

cBLLFacturaImport::TotaluriTiparire cBLLFacturaImport::getTotaluriTiparire(const Recordset &rstDetalii)
{
    TotaluriTiparire t;
    if (rstDetalii.isNone())
        return t;
    const int valoare = rstDetalii.fieldIndex(QStringLiteral("ValoareFT"));
    const int tva = rstDetalii.fieldIndex(QStringLiteral("ValoareTVA"));
    const int cuTva = rstDetalii.fieldIndex(QStringLiteral("CuTVA"));
    for (int i = 0; i < rstDetalii.recordCount(); ++i) {
        const Currency v = suma(rstDetalii.valueAt(i, valoare));
        const Currency x = suma(rstDetalii.valueAt(i, tva));
        // A row holds lines of one kind only: its mark says which base its value belongs to, even
        // when its VAT sums to nothing.
        const bool cuTVA = cuTva >= 0 ? rstDetalii.valueAt(i, cuTva).toBool() : x != Currency();
        if (!cuTVA) {
            t.BazaFaraTVA += v;
            t.AreFaraTVA = true;
        } else {
            t.BazaCuTVA += v;
            t.TVA += x;
            t.AreCuTVA = true;
        }
    }
    t.TotalFaraTVA = t.BazaCuTVA + t.BazaFaraTVA;
    t.Total = t.TotalFaraTVA + t.TVA;
    return t;
}

BllResult cBLLFacturaImport::RefuzTiparire(const QObject *form, bool import, bool tarom) const
{
    return RefuzAntetAratat(form, import, tarom, QStringLiteral("listare"));
}

BllResult cBLLFacturaImport::RefuzAntetAratat(const QObject *form, bool import, bool tarom, const QString &inainteDe) const
{
    const Valori aratat = antetAratat(form, import, tarom);
    const Connection c = sessionConnection();
    if (storedRow(c, kTable, Value(m_v.Pk)).isEmpty())
        return refuz(kStearsa);
    if (BllResult r = schimbata(c); !r)
        return r;
    cBLLFacturaImport stocata;
    stocata.GetFactura(m_v.Pk);
    return antetNesalvat(aratat, stocata.m_v, inainteDe);
}

double cBLLFacturaImport::getCursTiparire(const Recordset &rstAntet)
{
    if (rstAntet.isNone() || rstAntet.recordCount() == 0)
        return 0.0;
    // A rate keeps every decimal it was stored with: the lines were priced at it.
    const Value stocat = rstAntet.valueAt(0, rstAntet.fieldIndex(QStringLiteral("Curs")));
    return stocat.isNull() || stocat.isEmpty() ? 0.0 : stocat.toDouble();
}

Recordset cBLLFacturaImport::getClientTiparire(qint32 cod)
{
    return Module1::getDisconectedRecordset(QStringLiteral("select * from KO_TER where KO_TER.COD = ?"), {Value(cod)});
}
