#include "WidgetMessagePresenter.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLinearGradient>
#include <QPainter>
#include <QSplashScreen>
#include <QTimer>

namespace {

QPixmap splashPicture()
{
    QPixmap pix(480, 260);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, pix.height());
    g.setColorAt(0, QColor(0x1c, 0x4e, 0x8a));
    g.setColorAt(1, QColor(0x0c, 0x2a, 0x4f));
    p.fillRect(pix.rect(), g);
    p.setPen(QPen(QColor(0xf2, 0xb7, 0x05), 4));
    p.drawLine(40, 150, 440, 150);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(54);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(40, 60, 400, 80), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Tolvanix"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(16);
    p.setFont(sub);
    p.setPen(QColor(0xd6, 0xe4, 0xf5));
    p.drawText(QRect(40, 160, 400, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Birou vamal: comenzi, cereri de transfer, facturi"));
    p.drawText(QRect(40, 210, 400, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Versiunea %1").arg(QStringLiteral(TOLVANIX_VERSION)));
    return pix;
}

}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvanix"));
    WidgetMessagePresenter presenter;
    Messages::setPresenter(&presenter);

    QSplashScreen splash(splashPicture());
    splash.show();
    QEventLoop wait;
    QTimer::singleShot(2000, &wait, &QEventLoop::quit);
    wait.exec();

    // Stands in for the login window until it is built.
    QDialog login;
    login.setObjectName(QStringLiteral("frmLogin"));
    login.setWindowTitle(QStringLiteral("Selectie societate"));
    login.setFixedSize(441, 301);
    QPalette pal = login.palette();
    pal.setColor(QPalette::Window, Qt::white);
    login.setPalette(pal);
    splash.finish(&login);
    login.exec();
    Messages::setPresenter(nullptr);
    return 0;
}
