#pragma once

#include "frmLstBase.h"

// Prints one transfer request with its lines: "CerereTransfer.lst" for an air request,
// "ListaMarfuri.lst" for a road one. A separate window beside its opener, gone after one command.
class frmLstCerereTransfer : public frmLstBase {
    Q_OBJECT
public:
    explicit frmLstCerereTransfer(QWidget *parent = nullptr);

    // Shows a new dialog beside its owner on the request row and its lines.
    static void Afiseaza(QWidget *owner, const Recordset &request, const Recordset &lines);
    // The template a request row asks for by its IsAer column (Null: road).
    static QString templateFor(const Recordset &request);

protected:
    QString templatePath() const override;
};
