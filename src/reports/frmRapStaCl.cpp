#include "frmRapStaCl.h"

#include "ReportEngine.h"
#include "cBLLRapoarte.h"
#include "clsListLabel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QComboBox *clientCombo(QWidget *parent, const char *name, const Recordset &clienti)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItem(QString());
    const int cod = clienti.fieldIndex(QStringLiteral("COD"));
    const int nume = clienti.fieldIndex(QStringLiteral("Nume"));
    for (int i = 0; cod >= 0 && nume >= 0 && i < clienti.recordCount(); ++i)
        c->addItem(clienti.valueAt(i, nume).toString(), clienti.valueAt(i, cod).toVariant());
    c->setCurrentIndex(0);
    c->setMinimumContentsLength(28);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

QLabel *label(QWidget *parent, const char *name, const QString &caption, QWidget *buddy)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(buddy);
    return l;
}

}

frmRapStaCl::frmRapStaCl(QWidget *parent)
    : frmRapBase(QStringLiteral("Statistici Clienti"), QStringLiteral("StaCl.lst"), parent)
{
    setObjectName(QStringLiteral("frmRapStaCl"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    QDate inceput, sfarsit;
    cBLLRapoarte::anFinanciar(inceput, sfarsit);
    const Recordset clienti = cBLLRapoarte::getClienti();

    auto *fraClient = new QGroupBox(QStringLiteral("&Client"), this);
    fraClient->setObjectName(QStringLiteral("fraClient"));
    cboClientiDela = clientCombo(fraClient, "cboClientiDela", clienti);
    cboClientiLa = clientCombo(fraClient, "cboClientiLa", clienti);
    auto *client = new QGridLayout(fraClient);
    client->addWidget(label(fraClient, "lblClientdela", QStringLiteral("&De la"), cboClientiDela), 0, 0);
    client->addWidget(cboClientiDela, 0, 1);
    client->addWidget(label(fraClient, "lblClientla", QStringLiteral("&la"), cboClientiLa), 1, 0);
    client->addWidget(cboClientiLa, 1, 1);

    auto *fraData = new QGroupBox(QStringLiteral("&Perioada"), this);
    fraData->setObjectName(QStringLiteral("fraData"));
    DTPickerdela = datePicker(fraData, "DTPickerdela", inceput);
    DTPickerla = datePicker(fraData, "DTPickerla", sfarsit);
    auto *data = new QGridLayout(fraData);
    data->addWidget(label(fraData, "lblPerioada", QStringLiteral("De la "), DTPickerdela), 0, 0);
    data->addWidget(DTPickerdela, 0, 1);
    data->addWidget(label(fraData, "lblla", QStringLiteral("la"), DTPickerla), 1, 0);
    data->addWidget(DTPickerla, 1, 1);

    auto *fraSortare = new QGroupBox(QStringLiteral("&Sortare"), this);
    fraSortare->setObjectName(QStringLiteral("fraSortare"));
    optSortNume = new QRadioButton(QStringLiteral("Nume client"), fraSortare);
    optSortNume->setObjectName(QStringLiteral("optSortNume"));
    optSortCADescr = new QRadioButton(QStringLiteral("Cifra afaceri descrescatoare"), fraSortare);
    optSortCADescr->setObjectName(QStringLiteral("optSortCADescr"));
    optSortNume->setChecked(true);
    auto *sortare = new QVBoxLayout(fraSortare);
    sortare->addWidget(optSortNume);
    sortare->addWidget(optSortCADescr);

    body()->addWidget(fraClient);
    body()->addWidget(fraData);
    body()->addWidget(fraSortare);
}

bool frmRapStaCl::citesteDate(bool design)
{
    if (perioadaGresita(DTPickerdela->date(), DTPickerla->date()))
        return false;
    // The designer works on the whole period: every client's rows are there to lay out.
    const QString dela = design ? QString() : cboClientiDela->currentText().trimmed();
    const QString la = design ? QString() : cboClientiLa->currentText().trimmed();
    rs_child = cBLLRapoarte::getStatisticiClienti(DTPickerdela->date(), DTPickerla->date(), dela, la,
                                                  optSortCADescr->isChecked());
    return !rs_child.isNone();
}

void frmRapStaCl::adaugaParametri(clsListLabel &ll, bool)
{
    ll.VarsExtra.Add(QStringLiteral("ParamClientdela"), LL::TypeNumeric, Value(0));
    ll.VarsExtra.Add(QStringLiteral("ParamClientla"), LL::TypeNumeric, Value(0));
    ll.VarsExtra.Add(QStringLiteral("ParamData1"), LL::TypeDate, Value(DTPickerdela->date().startOfDay().addSecs(1)));
    ll.VarsExtra.Add(QStringLiteral("ParamData2"), LL::TypeDate, Value(DTPickerla->date().startOfDay().addSecs(86399)));
    ll.VarsExtra.Add(QStringLiteral("ParamTipSort"), LL::TypeText,
                     Value(optSortCADescr->isChecked() ? QStringLiteral("CA") : QStringLiteral("NU")));
}
