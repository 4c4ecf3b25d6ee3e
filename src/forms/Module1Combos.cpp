/*
 * Fills Module1's combo boxes from the company database. LoadComboByName appends fixed items
 * chosen by the box's object name. TertiDataList and FamArticoleDataList each hand a query to
 * bindList, which runs it on the global connection string, shows the list field and stores the
 * bound field as each item's data.
 */
#include "Module1Combos.h"

#include "Connection.h"
#include "DataError.h"
#include "MessagePresenter.h"
#include "Module1Lookups.h"
#include "Recordset.h"
#include "Session.h"
#include "TvError.h"

#include <QComboBox>

namespace Module1 {

namespace {

void bindList(QComboBox *dc, const BoundListQuery &query, const QString &procedure)
{
    try {
        if (!dc)
            throw TvError(DataError::ObjectNotSet, QStringLiteral("Obiectul nu este pregatit (nu a fost initializat)"));
        const Recordset rs = Connection::openConnectionString(gConnectionString).query(query.sql);
        const int shown = rs.fieldIndex(query.listField);
        const int bound = rs.fieldIndex(query.boundColumn);
        dc->clear();
        for (int row = 0; row < rs.recordCount(); ++row) {
            const Value text = rs.valueAt(row, shown);
            dc->addItem(text.isNull() ? QString() : text.toDisplayString(), QVariant::fromValue(rs.valueAt(row, bound)));
        }
        // No item is chosen after a load, so the box starts empty.
        dc->setCurrentIndex(-1);
    } catch (const std::exception &e) {
        // Every failure, a null box included, ends here as a message naming the procedure instead
        // of propagating.
        MsgBox(QStringLiteral("%1 - %2 - ").arg(ErrorReport::numberOf(e)).arg(ErrorReport::descriptionOf(e))
                   + QLatin1Char(' ') + procedure,
               vbOKOnly);
    }
}

}

void LoadComboByName(QComboBox *cbo)
{
    if (cbo)
        cbo->addItems(ComboItemsByName(cbo->objectName()));
}

void TertiDataList(QComboBox *dc, const QString &Tip)
{
    bindList(dc, TertiListQuery(Tip), QStringLiteral("TertiDataList"));
}

void FamArticoleDataList(QComboBox *dc)
{
    bindList(dc, FamArticoleListQuery(), QStringLiteral("FamArticoleDataList"));
}

}
