#pragma once

#include "Recordset.h"

#include <QStringList>

// What every print hands the report besides its own rows.
namespace PrintData {

// The company's identity row (KO_INFO), read now; none when the read failed (already reported).
Recordset companyIdentity();

// The identity columns that become report variables of the same name, in the order templates
// receive them.
const QStringList &companyIdentityColumns();

// The identity columns passed as text under another name: KO_BANCA, KO_CONTBANCAR, KO_CODFISCAL.
struct RenamedColumn {
    const char *variable;
    const char *column;
};
inline constexpr RenamedColumn kCompanyTextVariables[] = {
    {"KO_BANCA", "BANCA"}, {"KO_CONTBANCAR", "CONTBANCAR"}, {"KO_CODFISCAL", "CODFISCAL"}};

}
