/*
 * Treats Null, Empty, blank text and "LEI" in any letter case as lei, with the same test offered
 * as SQL text for columns of our own.
 */
#include "Lei.h"

namespace Lei {

bool esteLei(const Value &cod)
{
    if (cod.isNull() || cod.isEmpty())
        return true;
    const QString text = cod.toString().trimmed();
    return text.isEmpty() || text.compare(QLatin1String("LEI"), Qt::CaseInsensitive) == 0;
}

QString sqlEsteLei(const QString &column)
{
    return QStringLiteral("(%1 IS NULL OR trim(%1) = '' OR upper(trim(%1)) = 'LEI')").arg(column);
}

QString afisare(const Value &cod)
{
    return esteLei(cod) ? QStringLiteral("LEI") : cod.toString().trimmed();
}

}
