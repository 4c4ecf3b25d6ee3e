#pragma once

#include "BllResult.h"
#include "Recordset.h"

#include <QDate>
#include <QString>

// What an exchange rate may be, for every place a rate is typed or used: the currencies window and
// the invoice. A rate is a positive number of lei for one unit of a currency.
namespace CursValutar {

// The smallest rate (the money's last decimal) and the largest (a million lei a unit).
constexpr double kMinim = 0.0001;
constexpr double kMaxim = 1000000;

// Whether the number is a rate.
bool esteCurs(double curs);

// Why the number is not a rate: "" for a rate, else the message shown.
QString Refuz(double curs);

// The days whose every rate a list of one currency's rates shows (COD, DATA, CURS rows): from
// deLa to panaLa, an invalid bound leaving that side open.
struct Acoperire {
    QDate deLa, panaLa;
};

// Whether the list shows every rate of that day.
bool Acopera(const Acoperire &acoperire, const QDate &zi);

// Writes the currency's rate of the day, one per day, in one transaction: a day whose rate the list
// shows is replaced only while that rate is stored as shown; a day the list covers but shows no
// rate of, that has one stored now, was written elsewhere and is refused, as is a currency no longer
// stored. A day the list does not cover gets a rate only while it has none: its stored rate was
// never shown, so it is refused with NuEsteAfisat() rather than replaced unseen.
BllResult Salveaza(const QString &cod, const QDate &zi, double curs, const Recordset &aratate, const Acoperire &acoperire);

// The refusal of a rate for a day that has one the list does not show.
QString NuEsteAfisat(const QDate &zi);

}
