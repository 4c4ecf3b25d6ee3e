#pragma once

#include "Connection.h"
#include "Value.h"
#include "cBLLBase.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// One row of the general ledger KO_LINII: a property per column (the 32 columns are the whole
// table), and AddNota, which numbers the row and appends it inside the caller's open transaction.
class cBLLNoteContabile : public cBLLBase {
public:
    cBLLNoteContabile();
    cBLLNoteContabile(const cBLLNoteContabile &) = delete;
    cBLLNoteContabile &operator=(const cBLLNoteContabile &) = delete;

    // The values of the row, one per column. Read by name, "Credit" is the text of its number,
    // as the posting that fills the ledger has always taken it.
    struct Valori {
        qint32 NDI = 0;
        qint32 NrLinie = 0;
        QString Jurnal;
        QDate DataInr;
        QString Cont;
        QString Expl;
        double Debit = 0;
        double Credit = 0;   // by name the text of the number
        QString Doc;
        QString Marca;
        QString LitM;
        QString CodBUG;
        QString CodTREZO;
        QString cod;          // an empty code is written as "LEI"
        double Curs = 0;
        double DevDebit = 0;
        double DevCredit = 0;
        double Cantit = 0;
        Value Tert;        // partner code or Null
        qint16 TVA_LinRef = 0;
        qint16 CodOper = 0;
        quint8 CotaTVA = 0;
        QString Prov;
        QString CodCC;
        Value DataScad;    // date or Null
        QString Utilizator;
        QDateTime Timp;
        QString CodIE;
        QString CodSucursala;
        qint32 ID_Formula = 0;
        QString DocExplicatie;
        QString TIPDOC;
    };
    Valori &valori() { return m_v; }
    const Valori &valori() const { return m_v; }

    // Appends the row on the caller's connection, inside its open Transaction. Unless bUseNDI,
    // NDI becomes the largest note number plus one (read within the transaction, so another
    // workstation waits for its commit); NrLinie always becomes the note's largest line plus one.
    // No handler: errors reach the caller, whose transaction is then rolled back.
    void AddNota(const Connection &oConn, bool bUseNDI = false);

private:
    Valori m_v;
};
