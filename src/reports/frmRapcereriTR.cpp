/*
 * Builds the transfer-request window and reads two linked recordsets for it. The period's defaults
 * come from the session dates gDataIN and gDataSN, or today when one is not set. citesteDate fills
 * rs with the requests and rs_child with their lines in one call. pregatesteListarea installs a
 * ChildMoveComplete handler that, after each move in the lines, starts a new group when the line
 * belongs to a request other than the current one.
 */
#include "frmRapcereriTR.h"

#include "Clock.h"
#include "ReportEngine.h"
#include "Session.h"
#include "cBLLRapoarte.h"
#include "clsListLabel.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

frmRapcereriTR::frmRapcereriTR(QWidget *parent)
    : frmRapBase(QStringLiteral("Listare Cereri de transfer"), QStringLiteral("RapCereriTR.lst"), parent)
{
    setObjectName(QStringLiteral("frmRapcereriTR"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *fraData = new QGroupBox(QStringLiteral("&Data"), this);
    fraData->setObjectName(QStringLiteral("fraData"));
    // An invalid session date means no date was set, and today is used for that bound.
    dtDela = datePicker(fraData, "dtDela", gDataIN.isValid() ? gDataIN : Clock::today());
    DTPickerPanala = datePicker(fraData, "DTPickerPanala", gDataSN.isValid() ? gDataSN : Clock::today());
    auto *perioada = new QHBoxLayout(fraData);
    // This label has no buddy, so it gives no keyboard shortcut to the picker.
    perioada->addWidget(new QLabel(QStringLiteral("De la"), fraData));
    perioada->addWidget(dtDela);
    auto *lblPanala = new QLabel(QStringLiteral("pana la "), fraData);
    lblPanala->setObjectName(QStringLiteral("lblPanala"));
    perioada->addWidget(lblPanala);
    perioada->addWidget(DTPickerPanala);

    auto *fraOptiuni = new QGroupBox(QStringLiteral("&Optiuni"), this);
    optToate = new QRadioButton(QStringLiteral("Toate"), fraOptiuni);
    optToate->setObjectName(QStringLiteral("optToate"));
    optInchise = new QRadioButton(QStringLiteral("Inchise"), fraOptiuni);
    optInchise->setObjectName(QStringLiteral("optInchise"));
    // optInchise is only the alternative; the code reads optToate alone.
    optToate->setChecked(true);
    auto *optiuni = new QHBoxLayout(fraOptiuni);
    optiuni->addWidget(optToate);
    optiuni->addWidget(optInchise);
    optiuni->addStretch();

    body()->addWidget(fraData);
    body()->addWidget(fraOptiuni);
}

bool frmRapcereriTR::citesteDate(bool)
{
    if (perioadaGresita(dtDela->date(), DTPickerPanala->date()))
        return false;
    // Both recordsets are filled through the references, and the call's own result decides whether
    // the command goes on.
    return cBLLRapoarte::getCereriTransfer(dtDela->date(), DTPickerPanala->date(), optToate->isChecked(), rs, rs_child);
}

void frmRapcereriTR::adaugaParametri(clsListLabel &ll, bool)
{
    ll.VarsExtra.Add(QStringLiteral("ParamDataDela"), LL::TypeDate, Value(dtDela->date()));
    ll.VarsExtra.Add(QStringLiteral("ParamDataPanala"), LL::TypeDate, Value(DTPickerPanala->date()));
    // No grouping is offered here, so ParamGrupare is always empty.
    ll.VarsExtra.Add(QStringLiteral("ParamGrupare"), LL::TypeText, Value(QString()));
    ll.VarsExtra.Add(QStringLiteral("ParamToate"), LL::TypeBoolean, Value(optToate->isChecked()));
}

void frmRapcereriTR::pregatesteListarea(clsListLabel &ll)
{
    // Requests and lines come in the same order: a line of the next request starts its group.
    ll.ChildMoveComplete = [&ll](bool &newGroup) {
        // At the end of either recordset newGroup stays as the caller set it.
        if (ll.rsChild.eof() || ll.rs.eof())
            return;
        // For example, a line with ID_CTAntet 7 while the current request has
        // ID_CerereTransferAntet 6 sets newGroup to true.
        newGroup = ll.rsChild.value(QStringLiteral("ID_CTAntet")).toLongLong()
            != ll.rs.value(QStringLiteral("ID_CerereTransferAntet")).toLongLong();
    };
}
