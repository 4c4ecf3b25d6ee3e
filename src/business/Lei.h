#pragma once

#include "Value.h"

#include <QString>

// Which currency codes mean lei. Documents keep lei as Null, but older rows and typed codes hold a
// blank or "LEI" in any case; every rule and query asks here, so they all agree.
namespace Lei {

// True for Null, Empty, a blank text or "LEI" in any letter case.
bool esteLei(const Value &cod);

// The same test as an SQL condition on a column or expression of our own (never on data).
QString sqlEsteLei(const QString &column);

// The code to print: "LEI" for lei, else the code itself.
QString afisare(const Value &cod);

}
