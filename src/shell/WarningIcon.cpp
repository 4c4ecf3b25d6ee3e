/*
 * Paints the warning icon by hand at each size: a yellow triangle with a dark outline and a black
 * exclamation mark, with every measure scaled from the side.
 */
#include "WarningIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace WarningIcon {

namespace {

QPixmap draw(int size)
{
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // m is a sixteenth of the side, so at 32 pixels m is 2 and the outline is 2 pixels wide.
    const qreal m = size / 16.0;
    QPainterPath triangle;
    triangle.moveTo(size / 2.0, m);
    triangle.lineTo(size - m, size - 1.5 * m);
    triangle.lineTo(m, size - 1.5 * m);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(0x7a, 0x4b, 0x00), m));
    p.setBrush(QColor(0xff, 0xc8, 0x1e));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const qreal w = 2 * m;
    p.drawRoundedRect(QRectF(size / 2.0 - w / 2, 5 * m, w, 5.5 * m), w / 3, w / 3);
    p.drawEllipse(QPointF(size / 2.0, 12.2 * m), w / 2 + 0.2, w / 2 + 0.2);
    return pix;
}

}

QIcon icon()
{
    QIcon result;
    // Both sizes are added so that Qt picks the one that fits, rather than scaling one.
    result.addPixmap(draw(32));
    result.addPixmap(draw(16));
    return result;
}

}
