#pragma once

// The program's start: splash, databases folder, login, main window.
namespace Module1 {

// Shows the splash, reads the databases folder, runs the login window modally and, after a
// successful login, shows the main window. Returns true when the main window is up (the caller
// then runs the event loop) and false when the program is to end.
bool Main();

// How long the splash stays up, in milliseconds (2000; tests shorten it).
void setSplashDuration(int milliseconds);

}
