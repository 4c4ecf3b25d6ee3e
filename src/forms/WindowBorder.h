#pragma once

#include <Qt>

class QWidget;

// The border a window asks of the frame it is shown in: fixed (not resizable, no minimise or
// maximise button) or, by default, sizable. The main window's child frames follow it.
namespace WindowBorder {

// Gives the window a fixed border with a title, a system menu and a close box; type is
// Qt::Window or Qt::Dialog.
void setFixed(QWidget *window, Qt::WindowType type = Qt::Window);
bool isFixed(const QWidget *window);

}
