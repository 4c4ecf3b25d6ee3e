/*
 * Builds the common frame of the reference-table windows. apply paints the window white and stacks
 * the grid, the optional frame and the button strip in a vertical box where only the grid
 * stretches. strip makes the button row, and button adds to it through the strip's layout, so
 * strip must come first. closeWindow closes the MDI child around a window when there is one.
 */
#include "ReferenceWindowLayout.h"

#include <QBoxLayout>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPushButton>

namespace {

// Twips to pixels at 96 dpi.
int px(int twips)
{
    // Rounds to the nearest pixel at 15 twips per pixel: 25 twips give 2 pixels, 100 twips give 7.
    return (twips + 7) / 15;
}

}

void ReferenceWindowLayout::apply(QWidget *window, QWidget *grid, QWidget *frame, QWidget *strip)
{
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, Qt::white);
    window->setPalette(pal);
    window->setAutoFillBackground(true);

    // The grid gets the inner height less the frame, less 100 twips, less the strip; the frame
    // sits 25 twips under the grid.
    auto *box = new QVBoxLayout(window);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // Stretch 1 against 0 for the others: the grid gets every change of the window's height.
    box->addWidget(grid, 1);
    if (frame) {
        box->addSpacing(px(25));
        box->addWidget(frame, 0);
        // 7 - 2 = 5 pixels, so the gap from the grid to the strip is 7 pixels with or without the
        // frame.
        box->addSpacing(px(100) - px(25));
    } else {
        box->addSpacing(px(100));
    }
    box->addWidget(strip, 0);
}

QWidget *ReferenceWindowLayout::strip(QWidget *window)
{
    auto *w = new QWidget(window);
    w->setObjectName(QStringLiteral("picButtons"));
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(6, 4, 6, 6);
    // The stretch comes first, so buttons added later line up at the right.
    row->addStretch(1);
    return w;
}

QPushButton *ReferenceWindowLayout::button(QWidget *strip, const QString &name, const QString &caption,
                                           QStyle::StandardPixmap picture, const QString &toolTip)
{
    auto *b = new QPushButton(caption, strip);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // SP_CustomBase stands for "no picture".
    if (picture != QStyle::SP_CustomBase)
        b->setIcon(strip->style()->standardIcon(picture));
    if (!toolTip.isEmpty())
        b->setToolTip(toolTip);
    strip->layout()->addWidget(b);
    return b;
}

void ReferenceWindowLayout::closeWindow(QWidget *window)
{
    // Inside a QMdiSubWindow the child window itself is closed, so its frame goes with the window.
    if (auto *child = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        child->close();
    else
        window->close();
}
