/*
 * Builds the sales report window: a period that defaults to the financial year and a detail box,
 * in a window that can be resized, unlike the report dialogs. citesteDate refuses an inverted
 * period and reads the sales into rs_child. adaugaParametri passes the two bare dates, an empty
 * sort code outside the designer and the detail flag. There is no pregatesteListarea override, so
 * the base class's empty one runs.
 */
#include "frmRapVanzari.h"

#include "ReportEngine.h"
#include "cBLLRapoarte.h"
#include "clsListLabel.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

frmRapVanzari::frmRapVanzari(QWidget *parent)
    : frmRapBase(QStringLiteral("Vanzari"), QStringLiteral("RapVanzari.lst"), parent)
{
    setObjectName(QStringLiteral("frmRapVanzari"));
    // A normal window with minimize and maximize buttons, where the other report windows are
    // dialogs.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    QDate inceput, sfarsit;
    cBLLRapoarte::anFinanciar(inceput, sfarsit);

    DTPickerdela = datePicker(this, "DTPickerdela", inceput);
    DTPickerla = datePicker(this, "DTPickerla", sfarsit);
    // The frame has no object name; only its labels get one.
    QGroupBox *fraPerioada = cadru(this, nullptr, QStringLiteral("&Perioada"),
                                   {{"lblDatadela", QStringLiteral("De la "), DTPickerdela},
                                    {"lblDatapanala", QStringLiteral("Pana la"), DTPickerla}});

    auto *fraDetaliu = new QGroupBox(QStringLiteral("Detaliu"), this);
    ChkDetaliu = new QCheckBox(QStringLiteral("Detaliu"), fraDetaliu);
    ChkDetaliu->setObjectName(QStringLiteral("ChkDetaliu"));
    // Detail is on by default.
    ChkDetaliu->setChecked(true);
    auto *detaliu = new QHBoxLayout(fraDetaliu);
    detaliu->addWidget(ChkDetaliu);

    // The chart print of the same rows is not offered.
    cmdGrafic = new QPushButton(QStringLiteral("Grafic"), this);
    cmdGrafic->setObjectName(QStringLiteral("cmdGrafic"));
    cmdGrafic->hide();

    auto *row = new QHBoxLayout;
    row->addWidget(fraPerioada);
    row->addWidget(fraDetaliu);
    body()->addLayout(row);
}

bool frmRapVanzari::citesteDate(bool)
{
    if (perioadaGresita(DTPickerdela->date(), DTPickerla->date()))
        return false;
    // The query does not depend on the detail box; only the template reads it, through
    // ParamDetaliu.
    rs_child = cBLLRapoarte::getVanzari(DTPickerdela->date(), DTPickerla->date());
    return !rs_child.isNone();
}

void frmRapVanzari::adaugaParametri(clsListLabel &ll, bool design)
{
    ll.VarsExtra.Add(QStringLiteral("ParamData1"), LL::TypeDate, Value(DTPickerdela->date()));
    ll.VarsExtra.Add(QStringLiteral("ParamData2"), LL::TypeDate, Value(DTPickerla->date()));
    // Outside the designer ParamTipSort is declared empty; in design the variable is not given at
    // all.
    if (!design)
        ll.VarsExtra.Add(QStringLiteral("ParamTipSort"), LL::TypeText, Value(QString()));
    ll.VarsExtra.Add(QStringLiteral("ParamDetaliu"), LL::TypeBoolean, Value(ChkDetaliu->isChecked()));
}
