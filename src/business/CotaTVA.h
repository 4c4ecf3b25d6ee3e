#pragma once

#include <QString>

// What a VAT percent may be, for every place a rate is typed: an invoice keeps its percent in one
// byte, so a rate it could not hold must not reach the list it is chosen from.
namespace CotaTVA {

constexpr int kMaxim = 255;

// Whether the number is a whole percent from 0 to 255.
bool esteCota(double procent);

// The refusal of a text or number that is not a VAT percent.
QString Mesaj();

// Why the number is not a VAT percent: "" for one, else the message shown.
QString Refuz(double procent);

}
