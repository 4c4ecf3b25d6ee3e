/*
 * Scales grid column widths so the visible columns fill the grid, with hidden columns scaled by
 * the same factor but left out of every sum.
 */
#include "GridScaling.h"

#include "Rounding.h"

namespace GridScaling {

QList<double> scaleWidths(double gridWidth, const QList<double> &widths, const QList<bool> &visible)
{
    qint32 total = 0;
    for (int i = 0; i < widths.size(); ++i)
        if (visible.value(i, true))
            total = VbMath::CLng(total + widths[i]);
    if (total == 0)
        return widths;
    const double factor = (gridWidth - 300) / total;
    QList<double> out = widths;
    qint32 sum = 0;
    int lastVisible = -1;
    for (int i = 0; i < out.size(); ++i) {
        out[i] = out[i] * factor;
        if (visible.value(i, true)) {
            lastVisible = i;
            sum = VbMath::CLng(sum + out[i]);
        }
    }
    // When every column is hidden, lastVisible stays -1 and no column absorbs the rounding.
    if (lastVisible >= 0)
        out[lastVisible] = (gridWidth - 330) - (sum - out[lastVisible]);
    return out;
}

}
