#pragma once

class QWidget;

// Hooks the main window into the start-up sequence.
namespace Shell {

// A new main window with the program's services, set to open maximised; not shown yet. It
// deletes itself when closed.
QWidget *newMainWindow();

// Makes the start-up sequence open newMainWindow() after a successful login. The program calls
// it once, before Module1::Main.
void install();

}
