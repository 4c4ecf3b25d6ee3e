#pragma once

#include <QString>

class QWidget;

// Qt's own open-file dialog for one existing file, named objectName so tests can find it: it
// applies a filter's character classes ("*[mM][dD][bB]") the same on every platform. Returns the
// chosen path, "" when cancelled.
namespace OpenFileDialog {

QString choose(QWidget *parent, const QString &objectName, const QString &title, const QString &folder, const QString &filter);

}
