#pragma once

#include <QString>
#include <QStyle>

class QLabel;
class QLayout;
class QPushButton;
class QWidget;

// The common build of the reference-table windows: the grid on top, an input frame under it and
// a strip of buttons at the bottom, white, with the grid taking every change of the height.
class ReferenceWindowLayout {
public:
    // Lays the parts out in the window; frame may be null (a window with the grid alone).
    static void apply(QWidget *window, QWidget *grid, QWidget *frame, QWidget *strip);
    // A strip for the buttons, right-aligned as they are added.
    static QWidget *strip(QWidget *window);
    // A button of the strip, with its picture, tooltip and object name.
    static QPushButton *button(QWidget *strip, const QString &name, const QString &caption,
                               QStyle::StandardPixmap picture, const QString &toolTip = QString());
    // Closes the window, or the child window of the main window that holds it.
    static void closeWindow(QWidget *window);
};
