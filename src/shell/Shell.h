#pragma once

class frmMain;

// The start of the program's main part, for the start-up sequence after a successful login.
namespace Shell {

// Creates the main window with the program's services and shows it maximised. The window
// deletes itself when closed; the program ends when its last window has closed.
frmMain *showMainWindow();

}
