/*
 * Installs a control reader in cBLLBase: widgets are read as the bound form fills them, and any
 * other object by its plain Qt property.
 */
#include "BoundControlReader.h"

#include "cBLLBase.h"
#include "cBoundForm.h"

#include <QWidget>

namespace BoundControlReader {

void install()
{
    cBLLBase::setControlReader([](const QObject *control, const QString &property) {
        if (const auto *widget = qobject_cast<const QWidget *>(control))
            return cBoundForm::controlProperty(widget, property);
        return cBLLBase::qtProperty(control, property);
    });
}

}
