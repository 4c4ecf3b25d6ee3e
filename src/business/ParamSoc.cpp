/*
 * Checks the company-parameter dates and number ranges, and opens and writes the parameter rows.
 * The date checks treat an invalid QDate as an empty box through after, so a comparison with an
 * empty date passes. checkDateLeft answers for the box just left; checkDatesAtSave runs every
 * order at once and adds the rule that N+1 starts the day after N ends. checkPlaja judges each
 * range that plajeNumere lists. deschide opens five updatable row sets, three of them column sets
 * of the KO_PAR row, and scrie writes one only after confirming whole-row checking.
 */
#include "ParamSoc.h"

#include "DataError.h"
#include "Module1.h"
#include "TabelSetup.h"
#include "TvError.h"

namespace ParamSoc {

namespace {

// The settings row: the columns of the "Conturi" and "Comisionari Vamali" tabs, with Client, which
// the "Cont clienti" pick writes too (the posting debits Client).
const char *const kConfigurariSql =
    "SELECT rowid, CONTFURNIZORI, CONTCLIENTI, CONTVAMA, CONTNIR, CONTINTRPROD, CONTAVIZEXP_M, CONTAVIZEXP_P, SERIEFC, "
    "FCSTART, FCEND, SERIEAE, AESTART, AEEND, StornareNegru, Deviza, DenDepozitare, DenManipulare, DenIntocmireDVI, "
    "DenManipAnterioare, DenComision, DenPlatiBeneficiar, HDDVI, HDDepozitare, HDManipulare, HDProcentComision, "
    "ContPlataBeneficiar, TVAVanzare, ContVenituri, Depozitare1, ProcentComision1, Manipulare1, "
    "NrZileGratuiteMagazinaj1, Depozitare2, ProcentComision2, Manipulare2, NrZileGratuiteMagazinaj2, Depozitare3, "
    "ProcentComision3, Manipulare3, NrZileGratuiteMagazinaj3, ValDVIPrimara1, ValDVICompl1, ValDVIPrimara2, "
    "ValDVICompl2, ValDVIPrimara3, ValDVICompl3, Asistenta1, Asistenta2, Asistenta3, DenAsistenta, Client FROM KO_PAR";


// Strictly later, and only when both dates are valid: equal dates pass, and an empty box passes
// against anything.
bool after(const QDate &a, const QDate &b)
{
    return a.isValid() && b.isValid() && a > b;
}

// digits: whether the text holds only digits; else whether it holds none. Both hold for "".
bool onlyDigits(const QString &text, bool digits)
{
    // Stops at the first character on the wrong side: with digits false, "FC-" passes and "FC1"
    // fails. Only ASCII 0-9 count as digits.
    for (const QChar c : text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digit != digits)
            return false;
    }
    return true;
}

}

// Each case compares only the pairs that involve the box just left and returns at the first
// failing one. IN and SN test the same pair, but each words the message from its own side.
QString checkDateLeft(const Exercitiu &d, DataExercitiu left)
{
    switch (left) {
    case DataExercitiu::IN:
        if (after(d.in, d.sn))
            return QStringLiteral("Data de inceput a exercitiului trebuie sa fie mai mica decat data de sfarsit!");
        break;
    case DataExercitiu::SN:
        if (after(d.in, d.sn))
            return QStringLiteral("Data de sfarsit a exercitiului trebuie sa fie mai mare decat data de inceput!");
        break;
    case DataExercitiu::IN1:
        // Here N+1 may start on the very day N ends; checkDatesAtSave refuses that case.
        if (after(d.sn, d.in1))
            return QStringLiteral(
                "Data de inceput a exercitiului N+1 trebuie sa fie mai mare decat data de sfarsit a exercitiului N!");
        if (after(d.in1, d.sn1))
            return QStringLiteral("Data de inceput a exercitiului trebuie sa fie mai mica decat data de sfarsit!");
        break;
    case DataExercitiu::SN1:
        if (after(d.in1, d.sn1))
            return QStringLiteral("Data de sfarsit a exercitiului trebuie sa fie mai mare decat data de inceput!");
        break;
    case DataExercitiu::IC:
        if (after(d.ic, d.sc))
            return QStringLiteral("Data de inceput trebuie sa fie mai mica decat data de sfarsit!");
        // The data-entry start must lie between the start of N and the end of N+1; the SC case
        // holds the end only to the end of N+1.
        if (after(d.in, d.ic) || after(d.ic, d.sn1))
            return QStringLiteral("Perioada de culegere trebuie sa fie cuprinsa in exercitiul N,N+1!");
        break;
    case DataExercitiu::SC:
        if (after(d.ic, d.sc))
            return QStringLiteral("Data de sfarsit trebuie sa fie mai mare decat data de inceput!");
        if (after(d.sc, d.sn1))
            return QStringLiteral("Perioada de culegere trebuie sa fie cuprinsa in exercitiul N ,N+1!");
        break;
    }
    return QString();
}

// Fills N+1 only when the end of N is valid, and overwrites any N+1 already set. The start is the
// next day and the end is 365 days after the end of N, so N+1 covers 365 days counting both ends.
Exercitiu followingYear(Exercitiu d)
{
    if (d.sn.isValid()) {
        d.in1 = d.sn.addDays(1);
        d.sn1 = d.sn.addDays(365);
    }
    return d;
}

// Runs the rules in a fixed order and reports only the first that fails, wrapped by refuse.
QString checkDatesAtSave(const Exercitiu &d)
{
    const auto refuse = [](const QString &message) {
        return message + QStringLiteral(" ! Salvarea nu se poate efectua !");
    };
    const QString inCuprins = QStringLiteral("Perioada de culegere trebuie sa fie cuprinsa in exercitiul N,N+1");
    if (after(d.in, d.sn))
        return refuse(QStringLiteral("Data de inceput a exercitiului trebuie sa fie mai mica decat data de sfarsit"));
    if (d.in1.isValid() && d.sn.isValid() && d.in1 <= d.sn)
        return refuse(QStringLiteral(
            "Data de inceput a exercitiului N+1 trebuie sa fie mai mare decat data de sfarsit a exercitiului N"));
    if (after(d.in1, d.sn1))
        return refuse(QStringLiteral("Data de inceput a exercitiului N+1 trebuie sa fie mai mica decat data de sfarsit"));
    if (after(d.ic, d.sc))
        return refuse(QStringLiteral(
            "Data de inceput a perioadei de culegere trebuie sa fie mai mica decat data de sfarsit"));
    if (after(d.in, d.ic) || after(d.ic, d.sn1))
        return refuse(inCuprins);
    if (after(d.sc, d.sn1))
        return refuse(QStringLiteral("Perioada de culegere trebuie sa fie cuprinsa in exercitiul N, N+1"));
    // Together with the check that N+1 starts after N, this fixes the start of N+1 to exactly the
    // day after N ends. If N ends on day d, then d+1 passes, and d+2 gives daysTo 2 and is
    // refused.
    if (d.sn.isValid() && d.in1.isValid() && d.sn.daysTo(d.in1) > 1)
        return refuse(QStringLiteral(
            "Data de inceput a exercitiului N+1 trebuie sa fie ziua urmatoare datei de sfarsit a exercitiului N"));
    return QString();
}

// Built once, on the first call; the returned reference stays valid for the rest of the run.
const QList<PlajaNumere> &plajeNumere()
{
    static const QList<PlajaNumere> ranges{
        {QStringLiteral("SERIEFC"), QStringLiteral("FCSTART"), QStringLiteral("FCEND"),
         QStringLiteral("Facturi Client--Atentie !")},
        {QStringLiteral("SERIEAE"), QStringLiteral("AESTART"), QStringLiteral("AEEND"),
         QStringLiteral("Avize de Expeditie--Atentie !")}};
    return ranges;
}

VerdictPlaja checkPlaja(const QString &serie, const QString &start, const QString &end)
{
    // A box counts as filled when its text is not empty, so a lone space counts. With series "FC"
    // and start "1" only, filled is 2 and the verdict is Partial.
    const int filled = int(!serie.isEmpty()) + int(!start.isEmpty()) + int(!end.isEmpty());
    if (filled == 0)
        return {VerdictPlaja::Empty, QString()};
    if (filled < 3)
        return {VerdictPlaja::Partial, QStringLiteral("Verificati plaja de numere si seria introduse!")};
    // The series may hold anything except the digits 0-9.
    if (!onlyDigits(serie, false))
        return {VerdictPlaja::Invalid, QStringLiteral("Introduceti numai litere pentru Serie !")};
    if (!onlyDigits(start, true) || !onlyDigits(end, true))
        return {VerdictPlaja::Invalid, QStringLiteral("Introduceti numai cifre pentru plaja de numere !")};
    // The limits compare as numbers, so leading zeros do not matter: start "0100" and end "99"
    // give 100 and 99 and are refused. Equal limits are refused too.
    if (end.toDouble() <= start.toDouble())
        return {VerdictPlaja::Invalid, QStringLiteral("Introduceti limite in ordine crescatoare pentru plaja de numere !")};
    return {VerdictPlaja::Complete, QString()};
}

// Each set is read on its own; a failed read leaves a set that isNone, and that set gets no
// conflict message.
Randuri deschide()
{
    Randuri r;
    r.infoSoc = Module1::getUpdatableRecordset(QStringLiteral("SELECT rowid, * FROM KO_INFO"));
    r.exercitiu = Module1::getUpdatableRecordset(
        QStringLiteral("SELECT rowid, DATAIN, DATASN, DATAIN1, DATASN1, DATAIC, DATASC FROM KO_PAR"));
    r.configurari = Module1::getUpdatableRecordset(QString::fromLatin1(kConfigurariSql));
    r.docJurnal = Module1::getUpdatableRecordset(QStringLiteral(
        "SELECT rowid, JURFACFUR, JURFACIMP, JURFACCLI, JURFACSTORNO, JURBONINTR, JURBONCONS, JURAVIZ, JURNIR FROM KO_PAR"));
    r.conturi = Module1::getUpdatableRecordset(QStringLiteral("SELECT * FROM CV_ArticoleFixeConturi"));
    // Each opened set gets the setup tables' refusal, so a conflicted write here reads the same as
    // in those windows.
    for (UpdatableRecordset *rs : {&r.infoSoc, &r.exercitiu, &r.configurari, &r.docJurnal, &r.conturi})
        if (!rs->isNone())
            rs->setConflictMessage(TabelSetup::refuzModificat());
    return r;
}

void scrie(UpdatableRecordset &rand)
{
    // Only as read, whole: a narrower check would let another workstation's change through.
    if (!rand.checksWholeRow())
        throw TvError(DataError::WriteRefused, TabelSetup::refuzModificat());
    rand.update();
}

}
