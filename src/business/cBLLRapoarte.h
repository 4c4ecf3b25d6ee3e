#pragma once

#include "Recordset.h"
#include "Value.h"

#include <QDate>
#include <QList>
#include <QString>

// The rows of the four reports: transfer requests, import orders, client statistics and sales.
// Every value is bound; a period runs from the start of its first day through the end of its last.
// Each query reports its own failure and gives no recordset.
class cBLLRapoarte {
public:
    enum class Comenzi { Toate, Neinchise, Nefacturate };

    // The requests of the period (all, or only the closed ones) with their intermediary's name
    // (Nume), and their lines with the request's Nr and Data, both in the order of the requests
    // (date, then key) so that each request prints with its own lines. A request without lines
    // has nothing to print and is left out. False after a reported error.
    static bool getCereriTransfer(const QDate &dela, const QDate &panala, bool toate, Recordset &antete,
                                  Recordset &linii);

    // The import orders entered up to the end of that day, grouped by client (ID_Beneficiar) or by
    // kind of goods (ID_TipMarfa).
    static Recordset getComenzi(const QDate &panala, Comenzi optiune, bool peClienti);

    // The invoices of the period, for the clients whose names lie between the two bounds (an
    // empty bound is open), by client name or by value without VAT, largest first.
    static Recordset getStatisticiClienti(const QDate &dela, const QDate &la, const QString &clientDela,
                                          const QString &clientLa, bool dupaCifraAfaceri);

    // The invoices of the period, in the query's order.
    static Recordset getVanzari(const QDate &dela, const QDate &la);

    // The client bound a name picker's text gives: the part after its first "-", or the whole text.
    static QString numeClient(const QString &text);

    // The financial year's start and end as the company parameters hold them now (KO_PAR DataIN,
    // DataSN), today for a missing one: the default period of a report window.
    static void anFinanciar(QDate &inceput, QDate &sfarsit);

    // The clients a report picks by name (kind C, M or T): COD, Nume, by name.
    static Recordset getClienti();
};
