/*
 * Paints the start-up picture in code and shows it as a splash screen kept above other windows,
 * with a busy cursor over it. picture() draws everything into one pixmap when the constructor
 * hands it to QSplashScreen: a vertical gradient, a rule, the program's name, a subtitle line and
 * the version from TOLVANIX_VERSION.
 */
#include "frmSplash.h"

#include <QLinearGradient>
#include <QPainter>

frmSplash::frmSplash()
    : QSplashScreen(picture(), Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setCursor(Qt::BusyCursor);
}

QPixmap frmSplash::picture()
{
    // Twips become pixels at 15 twips a pixel (1440 an inch at 96 DPI), so the picture is 348 x
    // 337 pixels.
    QPixmap pix(5220 / 15, 5055 / 15);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, pix.height());
    g.setColorAt(0, QColor(0x1c, 0x4e, 0x8a));
    g.setColorAt(1, QColor(0x0c, 0x2a, 0x4f));
    p.fillRect(pix.rect(), g);
    p.setPen(QPen(QColor(0xf2, 0xb7, 0x05), 4));
    p.drawLine(28, 190, pix.width() - 28, 190);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(48);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(28, 90, pix.width() - 56, 90), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Tolvanix"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(14);
    p.setFont(sub);
    p.setPen(QColor(0xd6, 0xe4, 0xf5));
    p.drawText(QRect(28, 200, pix.width() - 56, 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Birou vamal: comenzi, cereri de transfer, facturi"));
    p.drawText(QRect(28, pix.height() - 50, pix.width() - 56, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Versiunea %1").arg(QStringLiteral(TOLVANIX_VERSION)));
    return pix;
}
