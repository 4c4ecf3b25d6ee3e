#include "CotaTVA.h"

#include <cmath>

namespace CotaTVA {

bool esteCota(double procent)
{
    return std::isfinite(procent) && procent >= 0 && procent <= kMaxim && std::trunc(procent) == procent;
}

QString Refuz(double procent)
{
    if (esteCota(procent))
        return QString();
    return QStringLiteral("Cota TVA trebuie sa fie un numar intreg intre 0 si 255 !");
}

}
