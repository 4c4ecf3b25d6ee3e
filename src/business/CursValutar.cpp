#include "CursValutar.h"

#include <cmath>

namespace CursValutar {

bool esteCurs(double curs)
{
    return std::isfinite(curs) && curs >= kMinim && curs <= kMaxim;
}

QString Refuz(double curs)
{
    if (esteCurs(curs))
        return QString();
    return QStringLiteral("Cursul valutar trebuie sa fie un numar pozitiv, intre 0,0001 si 1.000.000 !");
}

}
