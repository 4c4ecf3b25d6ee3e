#pragma once

#include "Value.h"

#include <QString>

// One extra report variable or field as a caller describes it to clsListLabel.
class clsFieldVarDescription {
public:
    QString Nume;
    int Tip = 0;
    Value Valoare;
    // True: the value is read from the column Nume of the detail recordset's current row at each
    // definition, and Valoare is ignored (extra variables only).
    bool ValueIsInChild = false;
};
