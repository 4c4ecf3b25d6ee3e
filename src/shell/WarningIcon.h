#pragma once

#include <QIcon>

// The main window's warning icon for expiring transfer requests, drawn at 32x32 and 16x16.
namespace WarningIcon {
QIcon icon();
}
