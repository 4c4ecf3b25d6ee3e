/*
 * Builds the client-invoice print dialog: a form for the delegate's name, identity document,
 * vehicle, dispatch date and dispatch note number, plus a choice between the pre-printed form and
 * a full print on plain paper. fromArgs loads the stored invoice by key before the dialog is
 * shown, and the base class reads it again at each print command. templatePath picks the report
 * layout from the checkbox. addVariables hands the report the typed delegate data, the invoice's
 * stored rate and customs declaration number and the hidden no-detail flag, then the base class's
 * client and totals variables.
 */
#include "frmLstFC.h"

#include "Clock.h"
#include "basUtilities.h"
#include "cBLLFacturaImport.h"
#include "clsListLabel.h"
#include "DatePicker.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Each delegate field is a line edit at least 260 pixels wide; its object name is the same as the
// report variable it later fills.
QLineEdit *textBox(QWidget *parent, const char *name)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setMinimumWidth(260);
    return t;
}

}

frmLstFC::frmLstFC(QWidget *parent) : frmLstFacturaBase(QStringLiteral("Facturi Clienti"), parent)
{
    setObjectName(QStringLiteral("frmLstFC"));

    auto *delegat = new QGroupBox(QStringLiteral("Date despre delegat"), this);
    auto *form = new QFormLayout(delegat);
    txtNume = textBox(delegat, "txtNume");
    txtBI = textBox(delegat, "txtBI");
    txtAuto = textBox(delegat, "txtAuto");
    // The dispatch date starts at the clock's today and goes to the report as a date, not as text.
    DataExp = new DatePicker(Clock::today(), delegat);
    DataExp->setObjectName(QStringLiteral("DataExp"));
    DataExp->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DataExp->setCalendarPopup(true);
    txtAE = textBox(delegat, "txtAE");
    form->addRow(QStringLiteral("Numele delegatului"), txtNume);
    form->addRow(QStringLiteral("Act de identitate"), txtBI);
    form->addRow(QStringLiteral("Autovehicul de transport nr."), txtAuto);
    form->addRow(QStringLiteral("Data expedierii"), DataExp);
    form->addRow(QStringLiteral("Aviz de expeditie nr."), txtAE);

    auto *optiuni = new QGroupBox(QStringLiteral("Optiuni de listare"), this);
    auto *checks = new QVBoxLayout(optiuni);
    chkTiparire = new QCheckBox(QStringLiteral("Listare pe formular tipizat"), optiuni);
    chkTiparire->setObjectName(QStringLiteral("chkTiparire"));
    chkTiparire->setChecked(true);
    // The clerk never sees this box, yet addVariables still reads it as FaraDetaliu, so the report
    // gets its unchecked default.
    CheckFara = new QCheckBox(QStringLiteral(" Fara Detaliu"), optiuni);
    CheckFara->setObjectName(QStringLiteral("CheckFara"));
    CheckFara->hide();
    checks->addWidget(chkTiparire);
    checks->addWidget(CheckFara);

    body()->addWidget(delegat);
    body()->addWidget(optiuni);
    txtNume->setFocus();
}

frmLstFC *frmLstFC::fromArgs(const QVariantMap &args)
{
    // The unique_ptr frees the dialog if loading the invoice throws. release hands the caller a
    // raw pointer, and the WA_DeleteOnClose set in the base constructor deletes the dialog when it
    // closes.
    auto dialog = std::make_unique<frmLstFC>();
    const qint32 id = args.value(QStringLiteral("ID_FacturaImport")).toInt();
    // A missing or non-positive key leaves idFactura at 0, so prepareData reads nothing again and
    // codClient returns 0.
    if (id > 0)
        dialog->IncarcaFactura(id);
    return dialog.release();
}

bool frmLstFC::TiparireIntegrala() const
{
    // Inverted: a ticked pre-printed form box means this is not a full print.
    return !chkTiparire->isChecked();
}

QString frmLstFC::templateFor(bool tiparireIntegrala)
{
    // For example, an unticked box makes TiparireIntegrala true, which selects FacturiCLIFull.lst.
    return tiparireIntegrala ? QStringLiteral("FacturiCLIFull.lst") : QStringLiteral("FacturiCLI.lst");
}

QString frmLstFC::templatePath() const
{
    return basUtilities::templatePath(templateFor(TiparireIntegrala()));
}

bool frmLstFC::addVariables(clsListLabel &ll, bool)
{
    addCompanyVariables(ll);
    ll.VarsExtra.Add(QStringLiteral("txtNume"), LL::TypeText, Value(txtNume->text()));
    ll.VarsExtra.Add(QStringLiteral("txtBI"), LL::TypeText, Value(txtBI->text()));
    ll.VarsExtra.Add(QStringLiteral("txtAE"), LL::TypeText, Value(txtAE->text()));
    ll.VarsExtra.Add(QStringLiteral("txtAuto"), LL::TypeText, Value(txtAuto->text()));
    ll.VarsExtra.Add(QStringLiteral("DataExp"), LL::TypeDate, Value(DataExp->date()));
    // The invoice's own stored rate and declarations, whoever opened the dialog.
    ll.VarsExtra.Add(QStringLiteral("Curs"), LL::TypeNumeric, Value(cBLLFacturaImport::getCursTiparire(rs)));
    // The customs declaration number comes from a fresh read of the invoice by its key; with no
    // key it stays an empty string.
    QString dvi;
    if (idFactura() > 0) {
        cBLLFacturaImport factura;
        factura.GetFactura(idFactura());
        dvi = factura.getNrDVI();
    }
    ll.VarsExtra.Add(QStringLiteral("DVI"), LL::TypeText, Value(dvi));
    ll.VarsExtra.Add(QStringLiteral("FaraDetaliu"), LL::TypeBoolean, Value(CheckFara->isChecked()));
    addClientVariables(ll);
    addTotalVariables(ll);
    return true;
}
