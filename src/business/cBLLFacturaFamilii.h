#pragma once

#include "BllResult.h"
#include "Recordset.h"

#include <QString>
#include <QStringList>

// The invoice print families: a family prints several billable items (fixed invoice articles and
// stock articles) under one name with VAT and one without. Every item is in at most one family.
namespace cBLLFacturaFamilii {

extern const QString kSelectatiFamilia;
extern const QString kArticolInFamilie;

// A family as the window shows it: its number (0 for a new one), its two names and the keys of
// the items listed under it ("K" + ID_Asoc of a fixed article, "N" + ID_Asoc of a stock article).
struct FamilieAratata {
    qint32 id = 0;
    QString denumire;
    QString denumireFaraTva;
    QStringList asocieri;
};

// The family as stored now, as the window lists it after reading it; id 0 when there is none.
FamilieAratata FamilieStocata(qint32 idFamilie);

// The refusal of a write whose family the window no longer shows as stored.
QString refuzModificata();
// ID_Familie, Denumire, DenumireFaraTVA of every family, oldest first.
Recordset Familii();
// The items in no family: IsFIX ("True"/"False"), Cheie (number or code), ARTICOL (name).
Recordset ArticoleNeasociate();
// The items of one family: ID_Asoc, IsFix, ARTICOL, ID_Articol.
Recordset ArticoleFamilie(qint32 idFamilie);

// Saves a new family (id 0) or renames the one shown, refused with refuzModificata while its names
// are no longer stored as shown. *saved tells whether a row was written: the selected family saved
// unchanged (letter case aside) writes nothing and is no refusal.
BllResult Salveaza(const FamilieAratata &aratata, const QString &denumire, const QString &denumireFaraTva, qint32 *id,
                   bool *saved);
// Deletes the family shown with its assignments, in one transaction; refused with refuzModificata
// while its names or its items are no longer stored as shown.
BllResult Sterge(const FamilieAratata &aratata);
// Puts a free item (fixed article number or stock article code in cheie) into the family shown,
// refused while its names are no longer stored as shown; an item already in a family is refused
// with kArticolInFamilie.
BllResult Asociaza(const FamilieAratata &aratata, bool fix, const QString &cheie, qint32 *idAsoc);
// Takes an assignment out of the family shown; refused while the assignment is no longer stored
// in that family.
BllResult Scoate(qint32 idFamilie, bool fix, qint32 idAsoc);

}
