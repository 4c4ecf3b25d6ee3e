/*
 * Shows the bar on first use and repaints it only when the value changes, letting paint events
 * through but not user input.
 */
#include "ExchangeProgress.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace ExchangeProgress {

void show(QProgressBar *bar, int promile)
{
    if (!bar->isVisible())
        bar->setVisible(true);
    if (bar->value() == promile)
        return;
    bar->setValue(promile);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}
