/*
 * Gives the report windows their rows, each query on a fresh connection from gConnectionString
 * with every value bound. Period filters come from DateUtil's condition and values. getComenzi,
 * getStatisticiClienti and getVanzari build only the condition and leave the query to the order
 * and invoice classes; the first two then sort the result in memory. getCereriTransfer,
 * anFinanciar and getClienti catch their own failures, report them under kWhere with code 10 and
 * fall back to empty results or today's date.
 */
#include "cBLLRapoarte.h"

#include "Clock.h"
#include "Connection.h"
#include "DateUtil.h"
#include "Session.h"
#include "TvError.h"
#include "cBLLCerereTransfer.h"
#include "cBLLComandaImport.h"
#include "cBLLFacturaImport.h"

namespace {

// The class name every report from this file carries.
const QString kWhere = QStringLiteral("Class cBLLRapoarte");

// Dates are stored as ISO text, some with a time: a period ends before the day after its last.
const QString kPerioadaFacturi = DateUtil::periodCondition(QStringLiteral("CV_Factura_Import.Data"));

}

bool cBLLRapoarte::getCereriTransfer(const QDate &dela, const QDate &panala, bool toate, Recordset &antete,
                                     Recordset &linii)
{
    // Both outputs are cleared first, so a failure never leaves rows of an earlier call.
    antete = Recordset();
    linii = Recordset();
    try {
        QString m = QStringLiteral(
            "SELECT CV.*, T.Nume FROM CV_Cerere_Transfer CV INNER JOIN KO_TER T ON CV.ID_Intermediar = T.COD "
            "WHERE ") + DateUtil::periodCondition(QStringLiteral("CV.Data")) + QStringLiteral(" "
            "AND EXISTS (SELECT 1 FROM CV_Cerere_Transfer_Detalii L WHERE L.ID_CTAntet = CV.ID_CerereTransferAntet)");
        // Without toate, only requests whose keys the closed-request subquery of
        // cBLLCerereTransfer returns.
        if (!toate)
            m += QStringLiteral(" AND CV.ID_CerereTransferAntet IN (") + cBLLCerereTransfer::cereriInchiseSql()
                + QStringLiteral(")");
        // One list serves both queries: the lines query embeds m whole, so its placeholders come
        // in the same order as the header query's.
        const QList<Value> p = DateUtil::periodValues(dela, panala);
        const Connection cn = Connection::openConnectionString(gConnectionString);
        antete = cn.query(m + QStringLiteral(" ORDER BY CV.Data, CV.ID_CerereTransferAntet"), p);
        // Lines are chosen through the header query itself, so they belong to exactly the listed
        // requests, with the same closed and has-lines filters.
        linii = cn.query(QStringLiteral(
                             "SELECT CVD.*, CV.Nr, CV.Data FROM CV_Cerere_Transfer_Detalii CVD "
                             "INNER JOIN CV_Cerere_Transfer CV ON CVD.ID_CTAntet = CV.ID_CerereTransferAntet "
                             "WHERE CVD.ID_CTAntet IN (SELECT ID_CerereTransferAntet FROM (")
                             + m + QStringLiteral(")) ORDER BY CV.Data, CV.ID_CerereTransferAntet, CVD.ID_CerereTransfer"),
                         p);
        return true;
    } catch (const std::exception &e) {
        // Cleared again: the headers may already hold rows when the lines query fails.
        antete = Recordset();
        linii = Recordset();
        ErrorReport::report(e, QStringLiteral("getCereriTransfer"), kWhere, 10);
        return false;
    }
}

Recordset cBLLRapoarte::getComenzi(const QDate &panala, Comenzi optiune, bool peClienti)
{
    // Bound to DateUtil::periodAfter(panala), so that, under the period rule, an order entered at
    // any time on panala is included.
    QString s = QStringLiteral("DataIntrare < ?");
    // Toate adds no condition; the other two keep only orders still marked 'NU'.
    if (optiune == Comenzi::Nefacturate)
        s += QStringLiteral(" AND Facturata = 'NU'");
    else if (optiune == Comenzi::Neinchise)
        s += QStringLiteral(" AND Inchisa = 'NU'");
    Recordset r = cBLLComandaImport().getComenziByCriteria(s, {Value(DateUtil::periodAfter(panala))});
    // The sort is applied only when the query gave a recordset.
    if (!r.isNone())
        r.setSort(peClienti ? QStringLiteral("ID_Beneficiar, DataIntrare, ID_Comanda")
                            : QStringLiteral("ID_TipMarfa, DataIntrare, ID_Comanda"));
    return r;
}

Recordset cBLLRapoarte::getStatisticiClienti(const QDate &dela, const QDate &la, const QString &clientDela,
                                             const QString &clientLa, bool dupaCifraAfaceri)
{
    // Each client bound appends its clause and its value together, keeping placeholders and values
    // in step.
    QString s = kPerioadaFacturi;
    QList<Value> p = DateUtil::periodValues(dela, la);
    if (!clientDela.isEmpty()) {
        s += QStringLiteral(" AND ko_ter.NUME >= ?");
        p << Value(numeClient(clientDela));
    }
    if (!clientLa.isEmpty()) {
        s += QStringLiteral(" AND ko_ter.NUME <= ?");
        p << Value(numeClient(clientLa));
    }
    Recordset r = cBLLFacturaImport::getFacturiVanzari(s, p);
    if (!r.isNone())
        r.setSort(dupaCifraAfaceri ? QStringLiteral("TotalFT DESC") : QStringLiteral("NUME"));
    return r;
}

Recordset cBLLRapoarte::getVanzari(const QDate &dela, const QDate &la)
{
    return cBLLFacturaImport::getFacturiVanzari(kPerioadaFacturi, DateUtil::periodValues(dela, la));
}

QString cBLLRapoarte::numeClient(const QString &text)
{
    // Only the first dash splits: "C01-ALFA" gives "ALFA", "A-B-C" gives "B-C", and text without a
    // dash is returned whole.
    const int dash = text.indexOf(QLatin1Char('-'));
    return dash < 0 ? text : text.mid(dash + 1);
}

void cBLLRapoarte::anFinanciar(QDate &inceput, QDate &sfarsit)
{
    // Both start as today and keep it for a missing row, an empty column or a failed read.
    inceput = sfarsit = Clock::today();
    try {
        const Recordset r = Connection::openConnectionString(gConnectionString)
                                .query(QStringLiteral("SELECT DataIN, DataSN FROM KO_PAR LIMIT 1"));
        if (r.recordCount() == 0)
            return;
        // Column 0 (DataIN) sets the start and column 1 (DataSN) the end. Each is taken alone, so
        // a stored start with no end gives a period from that start to today.
        for (int i = 0; i < 2; ++i) {
            const Value v = r.valueAt(0, i);
            if (v.isNull() || v.isEmpty())
                continue;
            (i == 0 ? inceput : sfarsit) = v.toDate();
        }
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("anFinanciar"), kWhere, 10);
    }
}

Recordset cBLLRapoarte::getClienti()
{
    try {
        return Connection::openConnectionString(gConnectionString)
            .query(QStringLiteral("SELECT COD, Nume FROM KO_TER WHERE TIP IN ('C', 'M', 'T') ORDER BY Nume"));
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("getClienti"), kWhere, 10);
        // After the report the caller gets a default Recordset.
        return Recordset();
    }
}
