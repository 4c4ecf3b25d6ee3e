/*
 * Builds the client-statistics window and gives frmRapBase its rows and template variables. The
 * constructor reads the client list once and fills both range combos from it, then lays out the
 * period and the sort order. citesteDate refuses an inverted period, then reads the statistics
 * into rs_child from the dates, the client names as typed and the sort flag. adaugaParametri
 * passes the period as timestamps that cover whole days and a sort code, and pregatesteListarea
 * adds the order in words.
 */
#include "frmRapStaCl.h"

#include "ReportEngine.h"
#include "cBLLRapoarte.h"
#include "clsListLabel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The first item is empty, so each bound of the range starts open; every other item shows a
// client's name and keeps its code as item data. When COD or Nume is missing from the rows the
// loop never runs and only the empty item remains.
QComboBox *clientCombo(QWidget *parent, const char *name, const Recordset &clienti)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    // NoInsert keeps typed text out of the list, while currentText still returns it for the query.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItem(QString());
    const int cod = clienti.fieldIndex(QStringLiteral("COD"));
    const int nume = clienti.fieldIndex(QStringLiteral("Nume"));
    for (int i = 0; cod >= 0 && nume >= 0 && i < clienti.recordCount(); ++i)
        c->addItem(clienti.valueAt(i, nume).toString(), clienti.valueAt(i, cod).toVariant());
    c->setCurrentIndex(0);
    // Wide enough for about 28 characters, however long the names in the list are.
    c->setMinimumContentsLength(28);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

}

frmRapStaCl::frmRapStaCl(QWidget *parent)
    : frmRapBase(QStringLiteral("Statistici Clienti"), QStringLiteral("StaCl.lst"), parent)
{
    setObjectName(QStringLiteral("frmRapStaCl"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    QDate inceput, sfarsit;
    cBLLRapoarte::anFinanciar(inceput, sfarsit);
    // Read once; both combos are built from the same rows.
    const Recordset clienti = cBLLRapoarte::getClienti();

    cboClientiDela = clientCombo(this, "cboClientiDela", clienti);
    cboClientiLa = clientCombo(this, "cboClientiLa", clienti);
    QGroupBox *fraClient = cadru(this, "fraClient", QStringLiteral("&Client"),
                                 {{"lblClientdela", QStringLiteral("&De la"), cboClientiDela},
                                  {"lblClientla", QStringLiteral("&la"), cboClientiLa}});

    DTPickerdela = datePicker(this, "DTPickerdela", inceput);
    DTPickerla = datePicker(this, "DTPickerla", sfarsit);
    QGroupBox *fraData = cadru(this, "fraData", QStringLiteral("&Perioada"),
                               {{"lblPerioada", QStringLiteral("&De la "), DTPickerdela},
                                {"lblla", QStringLiteral("&la"), DTPickerla}});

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
    // An inverted period ends the command before any read; perioadaGresita has already told the
    // user.
    if (perioadaGresita(DTPickerdela->date(), DTPickerla->date()))
        return false;
    // The designer works on the whole period: every client's rows are there to lay out.
    const QString dela = design ? QString() : cboClientiDela->currentText().trimmed();
    // trimmed drops spaces around a typed name; the query gets the names as text, not the codes
    // kept as item data.
    const QString la = design ? QString() : cboClientiLa->currentText().trimmed();
    rs_child = cBLLRapoarte::getStatisticiClienti(DTPickerdela->date(), DTPickerla->date(), dela, la,
                                                  optSortCADescr->isChecked());
    return !rs_child.isNone();
}

void frmRapStaCl::adaugaParametri(clsListLabel &ll, bool)
{
    // Both client parameters are given 0 whatever the combos hold; the chosen range reaches only
    // the query.
    ll.VarsExtra.Add(QStringLiteral("ParamClientdela"), LL::TypeNumeric, Value(0));
    ll.VarsExtra.Add(QStringLiteral("ParamClientla"), LL::TypeNumeric, Value(0));
    // 86399 seconds is one second less than a day, so for 1 March to 31 March the template gets 1
    // March 00:00:01 and 31 March 23:59:59, and all of the last day falls inside.
    ll.VarsExtra.Add(QStringLiteral("ParamData1"), LL::TypeDate, Value(DTPickerdela->date().startOfDay().addSecs(1)));
    ll.VarsExtra.Add(QStringLiteral("ParamData2"), LL::TypeDate, Value(DTPickerla->date().startOfDay().addSecs(86399)));
    // "CA" means turnover, descending; "NU" means client name.
    ll.VarsExtra.Add(QStringLiteral("ParamTipSort"), LL::TypeText,
                     Value(optSortCADescr->isChecked() ? QStringLiteral("CA") : QStringLiteral("NU")));
}

void frmRapStaCl::pregatesteListarea(clsListLabel &ll)
{
    ll.VarsExtra.Add(QStringLiteral("OrdonatDupa"), LL::TypeText,
                     Value(optSortCADescr->isChecked() ? QStringLiteral("cifra de afaceri descrescatoare")
                                                       : QStringLiteral("nume client")));
}
