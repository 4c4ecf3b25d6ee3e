/*
 * Checks a VAT percent against what one byte holds: 12 passes, while 12.5, -1, 256 and NaN get
 * Mesaj() from Refuz().
 */
#include "CotaTVA.h"

#include <cmath>

namespace CotaTVA {

bool esteCota(double procent)
{
    return std::isfinite(procent) && procent >= 0 && procent <= kMaxim && std::trunc(procent) == procent;
}

QString Mesaj()
{
    return QStringLiteral("Cota TVA trebuie sa fie un numar intreg intre 0 si 255 !");
}

QString Refuz(double procent)
{
    return esteCota(procent) ? QString() : Mesaj();
}

}
