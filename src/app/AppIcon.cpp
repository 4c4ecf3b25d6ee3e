/*
 * Draws the program's icon with QPainter at seven pixel sizes and gathers them into one QIcon,
 * which install hands to QApplication as the window icon. Each size is painted from scratch, with
 * every shape placed as a fraction of the side, so the small sizes are not scaled-down copies of a
 * large picture.
 */
#include "AppIcon.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace AppIcon {

namespace {

QPixmap draw(int size)
{
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF tile(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    g.setColorAt(0, QColor(0x1c, 0x4e, 0x8a));
    g.setColorAt(1, QColor(0x0c, 0x2a, 0x4f));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(tile, s * 0.18, s * 0.18);

    // A white "T" standing on the yellow rule of the start-up picture.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(s * 0.22, s * 0.20, s * 0.56, s * 0.14));
    p.drawRect(QRectF(s * 0.43, s * 0.20, s * 0.14, s * 0.50));
    p.setBrush(QColor(0xf2, 0xb7, 0x05));
    // The rule's height is held to at least one pixel so it cannot vanish; at 16 pixels, 0.08 × 16
    // gives 1.28, which is already above that floor.
    p.drawRect(QRectF(s * 0.18, s * 0.74, s * 0.64, std::max(1.0, s * 0.08)));
    return pix;
}

}

QIcon icon()
{
    QIcon result;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        result.addPixmap(draw(size));
    return result;
}

void install()
{
    QApplication::setWindowIcon(icon());
}

}
