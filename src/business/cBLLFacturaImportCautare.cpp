#include "cBLLFacturaImport.h"

#include "Module1.h"

// The searches of the invoice list and the sales reports. Conditions come with their values bound;
// the only text joined into a statement is the caller's condition built from known column names.

namespace {

// One row per invoice: its columns, the client's name, the validated mark and the invoice total.
// Validata is case-blind so that a condition 'da' finds "DA" as the old database did. The total is
// summed for each listed invoice over its own lines (by their invoice index), so a search of a few
// invoices reads a few invoices' lines, not the office's. A storno keeps its lines as the invoice it
// reverses had them, so its total counts negative, as the sales reports count it. Both kinds of
// line go into one money sum, so the total is the printed amount to the ten-thousandth and a filter
// on the total finds it.
const QString kLista = QStringLiteral(
    "SELECT f.*, t.NUME AS Client, "
    "CASE WHEN v.ID_FacturaImport IS NULL THEN 'NU' ELSE 'DA' END COLLATE NOCASE AS Validata, "
    "CASE WHEN f.IsStorno THEN -1 ELSE 1 END * COALESCE((SELECT MONEYSUM(s.Total) FROM ("
    "SELECT COALESCE(d.Total, 0) AS Total FROM CV_Factura_Import_Detalii d WHERE d.ID_FacturaImport = f.ID_FacturaImport "
    "UNION ALL SELECT x.PretTFT + x.TVA FROM CV_Factura_Import_Detalii_FIX x "
    "WHERE x.ID_FacturaImport = f.ID_FacturaImport) s), 0) AS Total "
    "FROM CV_Factura_Import f "
    "INNER JOIN KO_TER t ON f.ID_Client = t.COD "
    "LEFT JOIN qryFacturiValidate v ON v.ID_FacturaImport = f.ID_FacturaImport");

// The lines of every invoice: fixed lines first, then the article lines.
const QString kDetalii = QStringLiteral(
    "SELECT ID_FacturaImport, Denumire, Cant, PretValutaFT, PretFT, PretTFT, TVA, "
    "ROUND(COALESCE(TVA, 0) + COALESCE(PretTFT, 0), 4) AS Total, Explicatie, 0 AS Grupa, ID_Articol AS Ordine "
    "FROM CV_Factura_Import_Detalii_FIX "
    "UNION ALL SELECT ID_FacturaImport, Denumire, Cant, PretValutaFT, PretFT, PretTFT, TVA, Total, Explicatie, "
    "1 AS Grupa, rowid AS Ordine FROM CV_Factura_Import_Detalii");


// The sign of an invoice's amounts as shown: -1 for a storno.
const QString kSemn = QStringLiteral(
    "SELECT CASE WHEN IsStorno THEN -1 ELSE 1 END AS k FROM CV_Factura_Import WHERE ID_FacturaImport = ?");

}

QString cBLLFacturaImport::getFacturiFields()
{
    return QStringLiteral("SELECT * FROM (") + kLista + QStringLiteral(") LIMIT 1");
}

Recordset cBLLFacturaImport::getFacturiByCriteria(const QString &sCriteria, bool bEmpty, double &Total,
                                                  const QList<Value> &params) const
{
    const QString from = QStringLiteral("(") + kLista + QStringLiteral(") ") + sCriteria;
    const Recordset total = Module1::getDisconectedRecordset(QStringLiteral("SELECT MONEYSUM(Total) AS Total FROM ") + from, params);
    Total = (total.isNone() || total.recordCount() == 0) ? 0.0 : Nz(total.valueAt(0, 0), Value(0.0)).toDouble();
    return Module1::getDisconectedRecordset(QStringLiteral("SELECT * FROM ") + from + QStringLiteral(" ORDER BY Data DESC")
                                                + (bEmpty ? QStringLiteral(" LIMIT 1") : QString()),
                                            params);
}

// A storno's lines and totals show negative, as on its print and in the list.
Recordset cBLLFacturaImport::getFacturaDetalii(qint32 Pk) const
{
    return Module1::getDisconectedRecordset(
        QStringLiteral("SELECT l.ID_FacturaImport, l.Denumire, l.Cant, s.k * l.PretValutaFT AS PretValutaFT, "
                       "s.k * l.PretFT AS PretFT, s.k * l.PretTFT AS PretTFT, s.k * l.TVA AS TVA, s.k * l.Total AS Total, "
                       "l.Explicatie FROM (")
            + kDetalii + QStringLiteral(") l JOIN (") + kSemn
            + QStringLiteral(") s WHERE l.ID_FacturaImport = ? ORDER BY l.Grupa, l.Ordine"),
        {Value(Pk), Value(Pk)});
}

void cBLLFacturaImport::getFacturaTotaluri(double &Valoare, double &TVA, qint32 Pk) const
{
    Valoare = 0;
    TVA = 0;
    const Recordset r = Module1::getDisconectedRecordset(
        QStringLiteral("SELECT s.k * MONEYSUM(l.PretTFT), s.k * MONEYSUM(l.TVA) FROM (") + kDetalii + QStringLiteral(") l JOIN (")
            + kSemn + QStringLiteral(") s WHERE l.ID_FacturaImport = ?"),
        {Value(Pk), Value(Pk)});
    if (r.isNone() || r.recordCount() == 0)
        return;
    Valoare = Nz(r.valueAt(0, 0), Value(0.0)).toDouble();
    TVA = Nz(r.valueAt(0, 1), Value(0.0)).toDouble();
}
