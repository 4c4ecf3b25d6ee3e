#pragma once

#include "Recordset.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Program-wide session values: set by the start-up, the login and the company list window, read
// directly by every window and helper. Before the login the texts are empty and the type is 0.

// The databases folder, with a trailing separator.
extern QString gCaleBazaDate;
// The company database's file name without folder ("Zelmar01.mdb").
extern QString gNumeBD;
// The connection string of the company database; Data Source names the database file.
extern QString gConnectionString;
// The user's name, trimmed and upper case.
extern QString gUserName;
// The user's type, 0 to 3.
extern int gTipUtilizator;
// The company's name from the company list.
extern QString gDenumireSocietate;
// The name that the next stamp of a database writes into KO_INFO.DENUMIRE; "00" means none.
extern QString gDenumireSocietateNoua;

// Company parameters, loaded by InitParaSoc from KO_PAR, KO_INFO and KO_INCHIDERI.
extern QString gContClient;
extern QString gTVACumparare;
extern QString gTVAVanzare;
extern QString gContPlataBeneficiar;
extern quint8 gVenit;
extern bool gStornareNegru;
extern QDate gDataIN;
extern QDate gDataSN;
extern QString gDeviza;
extern QString gDenComision;
extern QString gDenDepozitare;
extern QString gDenIntocmireDVI;
extern QString gDenManipAnterioare;
extern QString gDenManipulare;
extern bool gHDProcentComision;
extern QString gDenAsistenta;
extern QDateTime gDataIC;
extern QDateTime gDataSC;
extern qint32 gPlanC;
// The closed months (all rows of KO_INCHIDERI); none before the first load.
extern Recordset gInchideri;

namespace Session {
// Puts every session value back to its value at start (tests use it between cases).
void reset();
}
