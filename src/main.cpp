#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvanix"));
    QLabel placeholder(QStringLiteral("Tolvanix"));
    placeholder.show();
    return app.exec();
}
