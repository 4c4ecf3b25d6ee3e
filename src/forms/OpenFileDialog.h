#pragma once

#include <QString>
#include <functional>

class QWidget;

// Qt's own open-file dialog for one existing file, named objectName so tests can find it: it
// applies a filter's character classes ("*[mM][dD][bB]") the same on every platform. Returns the
// chosen path, "" when cancelled. `before`, when given, orders the files by name (whether the
// first is listed before the second) where the list is sorted by name; folders stay first.
namespace OpenFileDialog {

using Order = std::function<bool(const QString &a, const QString &b)>;

QString choose(QWidget *parent, const QString &objectName, const QString &title, const QString &folder, const QString &filter,
               const Order &before = {});

}
