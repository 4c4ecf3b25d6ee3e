#pragma once

// The maintenance menu's commands on the session's company database: each asks, shows the busy
// cursor and tells the outcome itself.
#include <QString>

class QWidget;

namespace MaintenanceCommands {

// " Inchideti mai intai ferestrele: " and the captions of this program's open windows but the
// main window and `except`, each of which keeps the database in use; empty when none is open.
QString ferestreDeInchis(const QWidget *except = nullptr);

// The backup of the database, then of the report templates. True when the database copy was made.
bool Salvare();
// The compaction; refused while the database is open in another window or on another workstation,
// naming this program's windows to close.
void Compactare();
// The redenomination, after the backup; never runs twice, nor without its backup.
void Denominare();

// The company database's full path in the databases folder.
QString caleBazaDate();

}
