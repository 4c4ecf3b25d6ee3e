#pragma once

#include "BllResult.h"
#include "Recordset.h"

#include <QString>

// The invoice print families: a family prints several billable items (fixed invoice articles and
// stock articles) under one name with VAT and one without. Every item is in at most one family.
namespace cBLLFacturaFamilii {

extern const QString kSelectatiFamilia;
extern const QString kArticolInFamilie;

// Adds the eight fixed invoice articles when the table is empty, all or none.
void FillArticoleFixe();
// ID_Familie, Denumire, DenumireFaraTVA of every family, oldest first.
Recordset Familii();
// The items in no family: IsFIX ("True"/"False"), Cheie (number or code), ARTICOL (name).
Recordset ArticoleNeasociate();
// The items of one family: ID_Asoc, IsFix, ARTICOL, ID_Articol.
Recordset ArticoleFamilie(qint32 idFamilie);

// Saves a new family (idFamilie 0) or renames one. *saved tells whether a row was written: the
// selected family saved unchanged (letter case aside) writes nothing and is no refusal.
BllResult Salveaza(qint32 idFamilie, const QString &denumire, const QString &denumireFaraTva, qint32 *id,
                   bool *saved);
// Deletes a family with its assignments, in one transaction.
BllResult Sterge(qint32 idFamilie);
// Puts a free item (fixed article number or stock article code in cheie) into a family; an item
// already in a family is refused with kArticolInFamilie.
BllResult Asociaza(qint32 idFamilie, bool fix, const QString &cheie, qint32 *idAsoc);
// Takes an assignment out of its family.
void Scoate(bool fix, qint32 idAsoc);

}
