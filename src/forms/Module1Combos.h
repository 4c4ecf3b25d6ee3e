#pragma once

#include <QString>

class QComboBox;

// The drop-down lists of Module1 that are filled from the company database by their name or kind;
// the queries are in Module1Lookups.h.
namespace Module1 {

// Appends the items of the query that the combo box's object name selects (the list is not cleared).
void LoadComboByName(QComboBox *cbo);
// Binds the list to the partners (suppliers when Tip is "F", clients otherwise): NUME is shown,
// COD kept as the item's data (read it with comboBoundValue). Failures show "n - desc -  TertiDataList".
void TertiDataList(QComboBox *dc, const QString &Tip);
// Binds the list to the article families: DENUMIRE shown, COD kept. Failures show
// "n - desc -  FamArticoleDataList".
void FamArticoleDataList(QComboBox *dc);

}
