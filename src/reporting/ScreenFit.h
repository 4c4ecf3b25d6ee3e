#pragma once

#include <QSize>

class QWidget;

// Opening sizes of the report windows that never run past the screen the window opens on.
namespace ScreenFit {

// The wanted size, made smaller where the screen's free area (less room for the title bar and
// the frame) is smaller.
QSize bounded(const QWidget *window, QSize wanted);

}
