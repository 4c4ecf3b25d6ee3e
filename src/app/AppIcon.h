#pragma once

#include <QIcon>

// The program's own window icon, drawn in the colours of the start-up picture.
namespace AppIcon {

// The icon at the usual sizes, from 16 to 256 pixels.
QIcon icon();
// Makes it the icon of every window of the program.
void install();

}
