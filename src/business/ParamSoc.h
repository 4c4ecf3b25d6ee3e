#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "UpdatableRecordset.h"

// The rules of the company parameters: the order of the financial years and of the data-entry
// period and the invoice and dispatch-note number ranges. Each
// check returns the message the window shows ("" when the values pass).
namespace ParamSoc {

// The dates of the "Exercitiu" tab: year N (IN..SN), year N+1 (IN1..SN1) and the data-entry
// period (IC..SC). An invalid date stands for an empty box and passes every comparison.
struct Exercitiu {
    QDate in, sn, in1, sn1, ic, sc;
};

enum class DataExercitiu { IN, SN, IN1, SN1, IC, SC };

// The message refusing the date box just left, or "". Title "Validare", critical icon.
QString checkDateLeft(const Exercitiu &d, DataExercitiu left);
// Year N+1 proposed when the end of year N is left: the next day and 365 days after the end.
Exercitiu followingYear(Exercitiu d);
// The message refusing to save the tab, ending in " ! Salvarea nu se poate efectua !", or "".
QString checkDatesAtSave(const Exercitiu &d);
inline const QString kTitluValidare = QStringLiteral("Validare");

// One number range of the settings row: its columns and the title of its messages.
struct PlajaNumere {
    QString serieColumn, startColumn, endColumn, title;
};
// The invoice range (SERIEFC, FCSTART, FCEND), then the dispatch-note range (SERIEAE, AESTART, AEEND).
const QList<PlajaNumere> &plajeNumere();

// What a number range as typed allows.
struct VerdictPlaja {
    enum Kind {
        Complete,    // series, start and end, all valid: the row is written
        Empty,       // nothing typed: the row is written
        Partial,     // one or two of the three: a warning (OK only), nothing written for it
        Invalid      // a wrong series or limits: a critical message, and the save stops
    } kind = Empty;
    QString message;
};
VerdictPlaja checkPlaja(const QString &serie, const QString &start, const QString &end);

// The rows the parameters window edits: the company identity (KO_INFO), the settings row (KO_PAR) as
// its "Exercitiu", "Conturi"/"Comisionari Vamali" and journal tabs read it, and the accounts of the
// fixed articles. Each writes a row only while it is stored as read, whole, and refuses otherwise with
// the setup tables' words.
struct Randuri {
    UpdatableRecordset infoSoc, exercitiu, configurari, docJurnal, conturi;
};
Randuri deschide();
// Writes the edited row of one of them, as it was read; throws the setup tables' refusal otherwise.
void scrie(UpdatableRecordset &rand);

}
