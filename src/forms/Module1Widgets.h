#pragma once

#include "Recordset.h"
#include "Value.h"

#include <QList>
#include <QString>
#include <functional>

class QComboBox;
class QTableView;

// The helpers of Module1 that work on widgets.
namespace Module1 {

// Fills the combo with the rows of the query: the text of listField is shown, the value of
// boundColumn is kept as the item's data (Qt::UserRole, the Value's variant). On failure a plain
// message box with the critical icon and the title "LoadDataCombo" reads "n - desc".
void LoadDataCombo(QComboBox *combo, const QString &sql, const QString &listField,
                   const QString &boundColumn, const QList<Value> &params = {});
// The same from rows a business call gives (its failure reported the same way).
void LoadDataCombo(QComboBox *combo, const std::function<Recordset()> &rows, const QString &listField,
                   const QString &boundColumn);
// The bound value of the current item (Null when none is chosen), and choosing an item by it
// (false and no item when no item has it).
Value comboBoundValue(const QComboBox *combo);
bool setComboBoundValue(QComboBox *combo, const Value &value);

// Widens or narrows the visible columns so they fill the grid (see GridScaling::scaleWidths);
// widths are taken as twips at 15 to a pixel. Failures are reported as
// "... in procedura ScaleGrid din Module Module1 Linia: L" through MsgBoxEx.
void ScaleGrid(QTableView *grid);

}
