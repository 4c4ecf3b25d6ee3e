/*
 * Builds a window that lists expired transfer requests in one read-only grid filling the window,
 * with a bar below holding only a close button. The list is read once, in the constructor, from
 * Module1::getCereriExpirate and is never read again while the window is open.
 */
#include "frmCereriExpirate.h"

#include "DbGrid.h"
#include "ListGrids.h"
#include "Module1Lookups.h"
#include "OpenMaximized.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

frmCereriExpirate::frmCereriExpirate(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCereriExpirate"));
    setWindowTitle(QStringLiteral("Cereri de transfer expirate"));
    ListGrids::whiteBackground(this);
    auto *layout = new QVBoxLayout(this);
    grdCereri = ListGrids::readOnlyGrid(this, QStringLiteral("grdCereri"));
    layout->addWidget(grdCereri, 1);
    auto *pctToolBar = new QWidget(this);
    pctToolBar->setObjectName(QStringLiteral("pctToolBar"));
    auto *bar = new QHBoxLayout(pctToolBar);
    bar->addStretch(1);
    cmdClose = new QPushButton(QStringLiteral("Iesire"), pctToolBar);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    bar->addWidget(cmdClose);
    layout->addWidget(pctToolBar);
    connect(cmdClose, &QPushButton::clicked, this, [this] { ListGrids::closeWindow(this); });
    resize(1000, 600);
    new OpenMaximized(this);

    // When the lookup returns no recordset, the window still shows and can be closed, but the grid
    // gets no data source and no column captions.
    m_linii = Module1::getCereriExpirate();
    if (m_linii.isNone())
        return;
    grdCereri->setDataSource(m_linii);
    // Each triple gives a field and its caption. Only Valoare also carries the setting "Standard".
    ListGrids::showColumns(grdCereri, {{"Data", "Data", ""}, {"Nr", "Nr", ""}, {"DataExpirare", "Data Expirare", ""},
                                           {"Intermediar", "Intermediar", ""}, {"NrJrVama", "Nr Jurnal Vama", ""},
                                           {"Expeditor", "Expeditor", ""}, {"Beneficiar", "Beneficiar", ""},
                                           {"TipMarfa", "Tip Marfa", ""}, {"NrColete", "Nr Colete", ""},
                                           {"Greutate", "Greutate", ""}, {"Valoare", "Valoare", "Standard"}});
}
