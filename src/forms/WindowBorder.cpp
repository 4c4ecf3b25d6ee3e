/*
 * Sets and tests a fixed window border through Qt window flags. isFixed looks only at the
 * fixed-size dialog hint that setFixed adds.
 */
#include "WindowBorder.h"

#include <QWidget>

namespace WindowBorder {

void setFixed(QWidget *window, Qt::WindowType type)
{
    window->setWindowFlags(type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

bool isFixed(const QWidget *window)
{
    return window->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

}
