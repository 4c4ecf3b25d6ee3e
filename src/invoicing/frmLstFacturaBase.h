#pragma once

#include "frmLstBase.h"

#include <QStringList>

// What the two client-invoice print dialogs share: the invoice's print data read from its key as
// stored, again at every command, the client checked before every command, and the client's and the
// totals' variables. Nothing of the print comes from the window that opened it.
class frmLstFacturaBase : public frmLstBase {
    Q_OBJECT
public:
    // Reads the invoice's header (rs) and its printed lines (rs_child) as stored.
    void IncarcaFactura(qint32 ID_FacturaImport);
    qint32 idFactura() const { return m_idFactura; }
    // The client named on the print: the stored invoice's own.
    qint32 codClient() const;

protected:
    explicit frmLstFacturaBase(const QString &caption, QWidget *parent = nullptr);

    // Reads the invoice again as stored, then its client; a client missing from KO_TER gets its
    // two messages and no report (the design command stays open).
    bool prepareData(bool design) override;
    // The client row's columns by name (the row was read by prepareData): NUME, CODFISCAL, AD,
    // CONTBANCAR, BANCA, NUMEDELEGAT, ACTIDENT, ORAS, JUDET, REGCOM, CT.
    void addClientVariables(clsListLabel &ll) const;
    // The totals block: BazaCuTVA, TVA, BazaFaraTVA, AreCuTVA, AreFaraTVA, TotalFaraTVA, TotalFactura.
    void addTotalVariables(clsListLabel &ll) const;

    void showEvent(QShowEvent *event) override;

private:
    qint32 m_idFactura = 0;
    bool m_centred = false;
    Recordset m_client;
};
