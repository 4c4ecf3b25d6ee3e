#include "Session.h"

QString gConnectionString;
QString gCaleBazaDate;
QString gNumeBazaDate;
