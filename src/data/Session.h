#pragma once

#include <QString>

// Program-wide session values set at login and read by the data layer and every window.
// The connection string of the company database; Data Source names the database file.
extern QString gConnectionString;
// The databases folder, with a trailing separator.
extern QString gCaleBazaDate;
// The company database's file name ("Zelmar01.mdb").
extern QString gNumeBazaDate;
