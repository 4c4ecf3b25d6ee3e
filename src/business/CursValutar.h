#pragma once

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

}
