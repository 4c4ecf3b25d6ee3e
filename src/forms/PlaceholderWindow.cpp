/*
 * Builds a plain window that takes the given caption as its title. It shows a centred, wrapped
 * message saying the window is not available, with a close button at the bottom right.
 */
#include "PlaceholderWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PlaceholderWindow::PlaceholderWindow(const QString &caption, QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("Aceasta fereastra nu este disponibila in versiunea de fata."), this);
    // The fixed object names let other code find the label and the button by name.
    text->setObjectName(QStringLiteral("lblMesaj"));
    // Plain-text format keeps the message from being read as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto *close = new QPushButton(QStringLiteral("Inchide"), this);
    close->setObjectName(QStringLiteral("cmdInchide"));
    // The button closes this widget, which is the window itself when it has no parent.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addStretch();
    layout->addWidget(text);
    layout->addStretch();
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(420, 240);
}
