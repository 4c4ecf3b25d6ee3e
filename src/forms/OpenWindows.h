#pragma once

#include <QList>
#include <QString>

class QWidget;

// The windows of the program a clerk has open, wherever they stand: the main window's children
// and the windows of their own beside it (report windows, print dialogs). What the window list
// offers, and what a compaction or a restore asks to have closed.
namespace OpenWindows {

// The property a window without a title of its own is listed by (its menu entry's caption).
extern const char kListCaption[];

// The main window's children in the order they were opened, then every other window on the
// screen by its caption; never a main window itself, nor `except`.
QList<QWidget *> list(const QWidget *except = nullptr);

// The caption a clerk reads for the window, without the blanks its title may end in.
QString caption(const QWidget *window);

// The captions of the open windows joined by ", " (empty when none is open).
QString captions(const QWidget *except = nullptr);

// Whether the window is the one in front: the active child of its main window, or the active
// window of the screen.
bool isActive(const QWidget *window);

// Brings the window forward: shown again when minimised, raised and made the active one.
void bringForward(QWidget *window);

}
