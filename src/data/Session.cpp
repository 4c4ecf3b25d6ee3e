/*
 * Defines the program-wide session values, with their starting values, and Session::reset, which
 * puts every one back to that starting value. Strings become empty, numbers zero and flags false.
 * The dates go back to 1899-12-30, and the closings recordset becomes an empty Recordset.
 */
#include "Session.h"

#include "DateUtil.h"
#include "InUseMark.h"
#include "SessionDatabase.h"

QString gCaleBazaDate;
QString gNumeBD;
QString gConnectionString;
QString gUserName;
int gTipUtilizator = 0;
QString gDenumireSocietate;
QString gDenumireSocietateNoua;

QString gContClient;
QString gTVACumparare;
QString gTVAVanzare;
QString gContPlataBeneficiar;
quint8 gVenit = 0;
bool gStornareNegru = false;
// Date values start at 1899-12-30, the same value reset gives them through its local zero.
QDate gDataIN = QDate(1899, 12, 30);
QDate gDataSN = QDate(1899, 12, 30);
QString gDeviza;
QString gDenComision;
QString gDenDepozitare;
QString gDenIntocmireDVI;
QString gDenManipAnterioare;
QString gDenManipulare;
bool gHDProcentComision = false;
QString gDenAsistenta;
QDateTime gDataIC = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
QDateTime gDataSC = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
qint32 gPlanC = 0;
Recordset gInchideri;

namespace Session {

void reset()
{
    const QDate zero(1899, 12, 30);
    gCaleBazaDate.clear();
    gNumeBD.clear();
    gConnectionString.clear();
    // These two calls sit among the clears. After SessionDatabase::unbind, expected() returns none
    // for every key, so no connection is checked against the old company's identity any more.
    InUseMark::releaseSession();
    SessionDatabase::unbind();
    gUserName.clear();
    gTipUtilizator = 0;
    gDenumireSocietate.clear();
    gDenumireSocietateNoua.clear();
    gContClient.clear();
    gTVACumparare.clear();
    gTVAVanzare.clear();
    gContPlataBeneficiar.clear();
    gVenit = 0;
    gStornareNegru = false;
    gDataIN = zero;
    gDataSN = zero;
    gDeviza.clear();
    gDenComision.clear();
    gDenDepozitare.clear();
    gDenIntocmireDVI.clear();
    gDenManipAnterioare.clear();
    gDenManipulare.clear();
    gHDProcentComision = false;
    gDenAsistenta.clear();
    gDataIC = QDateTime(zero, QTime(0, 0));
    gDataSC = QDateTime(zero, QTime(0, 0));
    gPlanC = 0;
    // An empty Recordset, the same value the global starts with.
    gInchideri = Recordset();
}

}
