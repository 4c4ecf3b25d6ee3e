/*
 * Supplies the company data that every print passes to its report. companyIdentity reads the
 * KO_INFO row afresh on each call. companyIdentityColumns returns a fixed list, built once, of the
 * columns that become report variables.
 */
#include "PrintData.h"

#include "Module1.h"

namespace PrintData {

Recordset companyIdentity()
{
    return Module1::getDisconectedRecordset(QStringLiteral("Select * from ko_info"));
}

const QStringList &companyIdentityColumns()
{
    static const QStringList columns{QStringLiteral("DENUMIRE"), QStringLiteral("NREGCOM"), QStringLiteral("STRADA1"),
                                     QStringLiteral("NR1"),      QStringLiteral("BLOC1"),   QStringLiteral("AP1"),
                                     QStringLiteral("ORAS1"),    QStringLiteral("SECTOR1")};
    return columns;
}

}
