/*
 * Builds the import-order report window and gives frmRapBase the rows and template variables it
 * asks for. The constructor lays out a date frame, a grouping choice and an order filter, with the
 * financial year's end, grouping by client and all orders as defaults. citesteDate turns the
 * checked filter into a cBLLRapoarte::Comenzi value and reads the rows into rs_child alone.
 * adaugaParametri then passes the date, a grouping letter and the "all" flag, and
 * pregatesteListarea adds the same choices in words. The controls are read again on every command,
 * so the open window can be run again with other choices.
 */
#include "frmRapComNelivCl.h"

#include "ReportEngine.h"
#include "cBLLRapoarte.h"
#include "clsListLabel.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Adds the button to the layout the parent already has, so the parent must get its layout before
// the first call; the constructor creates each QVBoxLayout first for this reason.
QRadioButton *option(QWidget *parent, const char *name, const QString &caption)
{
    auto *o = new QRadioButton(caption, parent);
    o->setObjectName(QLatin1String(name));
    parent->layout()->addWidget(o);
    return o;
}

}

frmRapComNelivCl::frmRapComNelivCl(QWidget *parent)
    : frmRapBase(QStringLiteral("Listare Comenzi"), QStringLiteral("ComNelivCl.lst"), parent)
{
    setObjectName(QStringLiteral("frmRapComNelivCl"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    QDate inceput, sfarsit;
    // anFinanciar fills both bounds of the financial year; this window shows only the end.
    cBLLRapoarte::anFinanciar(inceput, sfarsit);

    auto *fraData = new QGroupBox(QStringLiteral("&Data"), this);
    fraData->setObjectName(QStringLiteral("fraData"));
    DTPickerPanala = datePicker(fraData, "DTPickerPanala", sfarsit);
    auto *data = new QHBoxLayout(fraData);
    auto *lblPanala = new QLabel(QStringLiteral("Pa&na la data"), fraData);
    lblPanala->setObjectName(QStringLiteral("lblPanala"));
    lblPanala->setBuddy(DTPickerPanala);
    data->addWidget(lblPanala);
    data->addWidget(DTPickerPanala);
    data->addStretch();

    auto *FraDetaliere = new QGroupBox(QStringLiteral("&Grupare"), this);
    FraDetaliere->setObjectName(QStringLiteral("FraDetaliere"));
    // The layout has no other use here than to be found by option() through layout().
    new QVBoxLayout(FraDetaliere);
    optClienti = option(FraDetaliere, "optClienti", QStringLiteral("&Clienti"));
    optArticole = option(FraDetaliere, "optArticole", QStringLiteral("A&rticole"));
    // Radio buttons with the same parent exclude each other, so checking one default per frame
    // leaves one choice in each.
    optClienti->setChecked(true);

    auto *fraOptiuni = new QGroupBox(QStringLiteral("&Optiuni"), this);
    new QVBoxLayout(fraOptiuni);
    optToate = option(fraOptiuni, "optToate", QStringLiteral("Toate"));
    optNeinchise = option(fraOptiuni, "optNeinchise", QStringLiteral("Neinchise"));
    optNefacturate = option(fraOptiuni, "optNefacturate", QStringLiteral("Nefacturate"));
    optToate->setChecked(true);

    // The chart print of the same rows is not offered.
    cmdGrafic = new QPushButton(QStringLiteral("Grafic"), this);
    cmdGrafic->setObjectName(QStringLiteral("cmdGrafic"));
    cmdGrafic->hide();

    auto *optiuni = new QHBoxLayout;
    optiuni->addWidget(FraDetaliere);
    optiuni->addWidget(fraOptiuni);
    body()->addWidget(fraData);
    body()->addLayout(optiuni);
}

bool frmRapComNelivCl::citesteDate(bool)
{
    // Neinchise is tested before Nefacturate, and anything else means Toate; with optToate checked
    // both tests fail and Toate is chosen.
    const cBLLRapoarte::Comenzi optiune = optNeinchise->isChecked() ? cBLLRapoarte::Comenzi::Neinchise
        : optNefacturate->isChecked()                                  ? cBLLRapoarte::Comenzi::Nefacturate
                                                                       : cBLLRapoarte::Comenzi::Toate;
    // The last argument is true for grouping by client and false when optArticole is checked.
    rs_child = cBLLRapoarte::getComenzi(DTPickerPanala->date(), optiune, optClienti->isChecked());
    // A none recordset returns false, which ends the command.
    return !rs_child.isNone();
}

void frmRapComNelivCl::adaugaParametri(clsListLabel &ll, bool)
{
    ll.VarsExtra.Add(QStringLiteral("ParamDataPanala"), LL::TypeDate, Value(DTPickerPanala->date()));
    // "C" stands for grouping by client, "A" for the other choice.
    ll.VarsExtra.Add(QStringLiteral("ParamGrupare"), LL::TypeText,
                     Value(optClienti->isChecked() ? QStringLiteral("C") : QStringLiteral("A")));
    // Only whether every order is listed is passed here; which filter was chosen reaches the
    // template only as text, in ComenziAlese.
    ll.VarsExtra.Add(QStringLiteral("ParamToate"), LL::TypeBoolean, Value(optToate->isChecked()));
}

void frmRapComNelivCl::pregatesteListarea(clsListLabel &ll)
{
    // For example, with Nefacturate checked ComenziAlese reads "comenzile nefacturate" and,
    // grouped by client, GrupareDupa reads "clienti".
    ll.VarsExtra.Add(QStringLiteral("ComenziAlese"), LL::TypeText,
                     Value(optNeinchise->isChecked()     ? QStringLiteral("comenzile neinchise")
                           : optNefacturate->isChecked() ? QStringLiteral("comenzile nefacturate")
                                                         : QStringLiteral("toate comenzile")));
    ll.VarsExtra.Add(QStringLiteral("GrupareDupa"), LL::TypeText,
                     Value(optClienti->isChecked() ? QStringLiteral("clienti") : QStringLiteral("tip marfa")));
}
