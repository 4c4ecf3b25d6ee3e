#pragma once

#include "Connection.h"
#include "OrderFixture.h"
#include "Value.h"

#include <QDate>
#include <QString>

// The rows the reports read: transfer requests with consumed and open lines, orders with and
// without notes and invoices, client invoices with article and fixed lines, written straight into
// a fixture company database. March 2026 is the period the tests report on.
namespace ReportFixture {

// A request of that date (text as stored: a date, or a date with a time) with `lines` lines, the
// first `consumed` of them named by an import order. Returns the request's key.
inline qint32 cerere(const Connection &c, const QString &nr, const QString &data, int lines, int consumed,
                     qint32 intermediar = 20)
{
    c.execute(QStringLiteral("INSERT INTO CV_Cerere_Transfer (Nr, Data, ID_Intermediar, IsAer) VALUES (?, ?, ?, 1)"),
              {Value(nr), Value(data), Value(intermediar)});
    const qint32 antet = qint32(c.lastInsertRowId());
    for (int i = 0; i < lines; ++i) {
        c.execute(QStringLiteral("INSERT INTO CV_Cerere_Transfer_Detalii (ID_CTAntet, Expeditor, NrDocTransport, NrColete, "
                                 "Greutate, Valoare, ID_DevizaBeneficiar) VALUES (?, 'Exp', ?, 2, 10, 100, 'EUR')"),
                  {Value(antet), Value(QStringLiteral("AWB-%1-%2").arg(nr).arg(i + 1))});
        if (i < consumed) {
            OrderFixture::Comanda o;
            o.cerere = Value(c.lastInsertRowId());
            OrderFixture::comanda(c, o);
        }
    }
    return antet;
}

// A client invoice of that date for the client, with one article line and one fixed line.
inline qint32 factura(const Connection &c, qint32 client, const QString &nr, const QString &data, double articol,
                      double fix, int cota = 19)
{
    c.execute(QStringLiteral("INSERT INTO CV_Factura_Import (Nr, Data, DataScadenta, ID_Client, ID_Deviza, Curs, CotaTVA, "
                             "Observatii) VALUES (?, ?, ?, ?, 'LEI', 1, ?, 'obs')"),
              {Value(nr), Value(data), Value(data), Value(client), Value(cota)});
    const qint32 id = qint32(c.lastInsertRowId());
    if (articol != 0)
        c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, Denumire, Cant, PretTFT, TVA, Total) "
                                 "VALUES (?, 'Serviciu', 1, ?, ?, ?)"),
                  {Value(id), Value(articol), Value(articol * cota / 100), Value(articol * (100 + cota) / 100)});
    if (fix != 0)
        c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol, Denumire, PretTFT, TVA) "
                                 "VALUES (?, 2, 'Comision', ?, ?)"),
                  {Value(id), Value(fix), Value(fix * cota / 100)});
    return id;
}

}
