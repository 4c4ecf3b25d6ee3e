#include "MasterdataWindow.h"

#include "MessagePresenter.h"

#include <QBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>

MasterdataWindow::MasterdataWindow(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void MasterdataWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_maximized)
        return;
    m_maximized = true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->showMaximized();
    else if (isWindow())
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MasterdataWindow::closeWindow()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

QWidget *MasterdataWindow::buttonStrip(QBoxLayout *layout)
{
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("picButtons"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    layout->addWidget(strip);
    return strip;
}

QPushButton *MasterdataWindow::button(QWidget *strip, const QString &name, const QString &caption,
                                      QStyle::StandardPixmap picture, const QString &toolTip)
{
    auto *b = new QPushButton(style()->standardIcon(picture), caption, strip);
    b->setObjectName(name);
    b->setToolTip(toolTip);
    strip->layout()->addWidget(b);
    return b;
}

void MasterdataWindow::refuse(const BllResult &result)
{
    if (!result.message.isEmpty())
        MsgBoxEx(result.message, result.style, result.title);
    if (result.field.isEmpty())
        return;
    if (auto *w = findChild<QWidget *>(result.field))
        w->setFocus();
}
