#pragma once

#include <QList>

// Fitting grid columns to the grid's width, in twips, apart from any widget.
namespace GridScaling {

// The new widths of the columns (visible or not) so that the visible ones fill gridWidth - 330:
// every width is scaled by (gridWidth - 300) / (sum of visible widths) and the last visible column
// takes what the rounding left. Sums are kept as whole numbers, each addition rounded halves to
// even. When no visible column has width the widths come back unchanged.
// Example: 9300 with 1000, 800 (hidden), 2000, 3000 -> 1500, 1200, 3000, 4470.
QList<double> scaleWidths(double gridWidth, const QList<double> &widths, const QList<bool> &visible);

}
