/*
 * Reads the company parameters of the session's database in three queries over one connection
 * opened from gConnectionString: the first row of Ko_Par, PlanC from the first row of Ko_Info and
 * the whole of KO_INCHIDERI. Each value is first held in a local, with a default for a Null
 * column, and the session globals are assigned only after the last query has returned, so a failed
 * read or conversion leaves them as they were. `line` records the step reached, and any
 * std::exception is shown as the standard error report naming InitParaSoc and that step.
 */
#include "Module1Params.h"

#include "Clock.h"
#include "Connection.h"
#include "DataError.h"
#include "MessagePresenter.h"
#include "Recordset.h"
#include "Session.h"
#include "TvError.h"

#include <QDate>
#include <QDateTime>

namespace Module1 {

namespace {

QString text(const Recordset &rs, const QString &field)
{
    const Value v = rs.value(field);
    return v.isNull() ? QString() : v.toString();
}

// The old runtime's CByte: a number or numeric text, rounded half to even, 0 to 255.
quint8 toByte(const Value &v)
{
    const int n = Value(v.toDouble()).toInt();
    if (n < 0 || n > 255)
        throw TvError(DataError::Overflow, QStringLiteral("Numarul este prea mare"));
    return quint8(n);
}

TvError noCurrentRecord()
{
    return TvError(DataError::NoCurrentRecord,
                   QStringLiteral("Nu exista un rand curent: lista este la inceput sau la sfarsit, ori randul a fost sters. "
                                  "Operatia ceruta are nevoie de un rand curent."));
}

}

void InitParaSoc()
{
    int line = 0;
    try {
        line = 1;
        const Connection cn = Connection::openConnectionString(gConnectionString);
        Recordset par = cn.query(QStringLiteral("SELECT * FROM Ko_Par"));
        // An empty Ko_Par fails as NoCurrentRecord rather than giving every parameter its default.
        if (par.recordCount() == 0)
            throw noCurrentRecord();
        par.moveFirst();
        // Taken once, so every Null date below defaults to the same instant.
        const QDateTime now = Clock::now();

        line = 2;
        // The account the parameters window edits (CONTCLIENTI) stands in for a Client left empty.
        QString contClient;
        // A Client of only blanks counts as empty: CONTCLIENTI is used when that column exists,
        // and otherwise the account stays empty.
        const Value client = par.value(QStringLiteral("Client"));
        if (!client.isNull() && !client.toString().trimmed().isEmpty())
            contClient = client.toString();
        else if (par.fieldIndex(QStringLiteral("CONTCLIENTI")) >= 0)
            contClient = text(par, QStringLiteral("CONTCLIENTI"));

        line = 3;
        const QString tvaCumparare = text(par, QStringLiteral("TVACumparare"));
        const QString tvaVanzare = text(par, QStringLiteral("TVAVanzare"));
        const QString contPlataBeneficiar = text(par, QStringLiteral("ContPlataBeneficiar"));

        line = 4;
        const Value venitValue = par.value(QStringLiteral("VENIT"));
        quint8 venit = 0;
        // Null or blank text gives 0; any other value goes through toByte, whose Overflow aborts
        // the whole load.
        if (!venitValue.isNull() && !(venitValue.isString() && venitValue.toString().trimmed().isEmpty()))
            venit = toByte(venitValue);

        line = 5;
        const Value stornare = par.value(QStringLiteral("StornareNegru"));
        // Any nonzero number counts as true; Null is false.
        const bool stornareNegru = stornare.isNull() ? false : stornare.toDouble() != 0;

        line = 6;
        const Value dataINValue = par.value(QStringLiteral("DataIN"));
        const Value dataSNValue = par.value(QStringLiteral("DataSN"));
        // DataIN and DataSN keep only the date, while DataIC and DataSC below keep the time of day
        // as well.
        const QDate dataIN = dataINValue.isNull() ? now.date() : dataINValue.toDate();
        const QDate dataSN = dataSNValue.isNull() ? now.date() : dataSNValue.toDate();

        line = 7;
        const QString deviza = text(par, QStringLiteral("Deviza"));

        line = 8;
        const QString denComision = text(par, QStringLiteral("DenComision"));
        const QString denDepozitare = text(par, QStringLiteral("DenDepozitare"));
        const QString denIntocmireDVI = text(par, QStringLiteral("DenIntocmireDVI"));
        const QString denManipAnterioare = text(par, QStringLiteral("DenManipAnterioare"));
        const QString denManipulare = text(par, QStringLiteral("DenManipulare"));

        line = 9;
        const Value hd = par.value(QStringLiteral("HDProcentComision"));
        // Unlike the other flags, a Null here defaults to true.
        const bool hdProcentComision = hd.isNull() ? true : hd.toBool();

        line = 10;
        const QString denAsistenta = text(par, QStringLiteral("DenAsistenta"));

        line = 11;
        const Value dataICValue = par.value(QStringLiteral("DataIC"));
        const Value dataSCValue = par.value(QStringLiteral("DataSC"));
        const QDateTime dataIC = dataICValue.isNull() ? now : dataICValue.toDateTime();
        const QDateTime dataSC = dataSCValue.isNull() ? now : dataSCValue.toDateTime();

        line = 12;
        Recordset info = cn.query(QStringLiteral("SELECT PlanC, TCOST FROM Ko_Info"));
        if (info.recordCount() == 0)
            throw noCurrentRecord();
        info.moveFirst();
        const Value planCValue = info.value(QStringLiteral("PlanC"));
        // Only the first Ko_Info row is read; a Null plan gives 0.
        const qint32 planC = planCValue.isNull() ? 0 : planCValue.toInt();

        line = 13;
        // The whole recordset is handed to the session, and an empty table is accepted.
        Recordset inchideri = cn.query(QStringLiteral("SELECT * FROM KO_INCHIDERI"));

        // Everything was read: the session takes the new values together.
        gContClient = contClient;
        gTVACumparare = tvaCumparare;
        gTVAVanzare = tvaVanzare;
        gContPlataBeneficiar = contPlataBeneficiar;
        gVenit = venit;
        gStornareNegru = stornareNegru;
        gDataIN = dataIN;
        gDataSN = dataSN;
        gDeviza = deviza;
        gDenComision = denComision;
        gDenDepozitare = denDepozitare;
        gDenIntocmireDVI = denIntocmireDVI;
        gDenManipAnterioare = denManipAnterioare;
        gDenManipulare = denManipulare;
        gHDProcentComision = hdProcentComision;
        gDenAsistenta = denAsistenta;
        gDataIC = dataIC;
        gDataSC = dataSC;
        gPlanC = planC;
        gInchideri = inchideri;
    } catch (const std::exception &e) {
        // Only std::exception is caught here; the report carries the step number, 1 to 13, that
        // was reached.
        MsgBoxEx(ErrorReport::text(ErrorReport::numberOf(e), ErrorReport::descriptionOf(e), QStringLiteral("InitParaSoc"),
                                   QStringLiteral("Module Module1"), line),
                 vbOKOnly);
    }
}

}
