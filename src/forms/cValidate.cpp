/*
 * Builds required-field rules from the column definitions of SQLTable and fills them with the
 * values of a grid's current row. ValidateGrid gets the column rules from readColumnRules and
 * turns them into cInvalidField entries with GetFieldsFromRecordset. It then matches each grid
 * column to a rule by field name, and gridColumns turns a table view into those grid columns.
 * m_failed is set by each ValidateGrid and makes ErrMessage return failureText instead of the
 * captions of the broken rules.
 */
#include "cValidate.h"

#include "Connection.h"
#include "DbGrid.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "TableMetadata.h"
#include "TvError.h"

#include <QAbstractProxyModel>
#include <QTableView>

namespace {

const QString kWhere = QStringLiteral("Class Module cValidate");

}

QString cValidate::failureText()
{
    return QStringLiteral("Verificarea campurilor obligatorii nu s-a putut face.");
}

QList<cValidate::ColumnRule> cValidate::readColumnRules() const
{
    const Connection db = Connection::open(gCaleBazaDate + gNumeBD);
    // A blank table name is refused only after the database is opened, so both failures reach
    // ValidateGrid as exceptions.
    if (m_sqlTable.trimmed().isEmpty())
        throw TvError(5, QStringLiteral("Apel sau argument nepermis"));
    QList<ColumnRule> rules;
    for (const TableMetadata::ResultColumn &c : TableMetadata::resultColumns(db, m_sqlTable))
        rules.append({c.name, c.required, c.allowZeroLength});
    return rules;
}

bool cValidate::GetFieldsFromRecordset(const QList<ColumnRule> &columns)
{
    int line = 10;
    // The rules of any earlier validation are dropped first, and a failure part-way leaves only
    // the rules added before it.
    m_fields = cInvalidFields();
    try {
        for (const ColumnRule &c : columns) {
            line = 20;
            cInvalidField field;
            // A column that is not required accepts Null or Empty.
            field.setAllowNull(!c.required);
            field.setAllowZeroLenght(c.allowZeroLength);
            field.setName(c.name);
            field.setCaption(c.name);
            field.setDataField(c.name);
            line = 30;
            m_fields.Add(field);
        }
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("GetFieldsFromRecordset"), kWhere, line);
        return false;
    }
}

bool cValidate::ValidateGrid(const QList<GridColumn> &oDataGrid)
{
    int line = 10;
    QList<ColumnRule> columns;
    try {
        columns = readColumnRules();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("ValidateGrid"), kWhere, line);
        // On this path m_fields keeps whatever it held before, but m_failed makes ErrMessage
        // ignore it.
        m_failed = true;
        return false;
    }
    line = 30;
    const bool built = GetFieldsFromRecordset(columns);
    for (const GridColumn &column : oDataGrid) {
        // Grid columns without a rule are skipped, while rules without a grid column keep their
        // default value and stay shown.
        if (m_fields.contains(column.dataField) && m_fields.IsField(column.dataField)) {
            cInvalidField &field = m_fields.Item(column.dataField);
            field.setValue(column.value);
            field.setShowInErrMessage(column.visible);
        }
    }
    m_failed = !built;
    return built;
}

bool cValidate::ValidateGrid(const QTableView *oDataGrid)
{
    return ValidateGrid(gridColumns(oDataGrid));
}

QList<cValidate::GridColumn> cValidate::gridColumns(const QTableView *view)
{
    QList<GridColumn> columns;
    if (!view || !view->model())
        return columns;
    const QAbstractItemModel *model = view->model();
    const QModelIndex current = view->currentIndex();
    auto *grid = qobject_cast<DbGrid *>(view->parentWidget());
    for (int c = 0; c < model->columnCount(); ++c) {
        // Without a current row every index stays invalid, so the values become Null.
        QModelIndex index = current.isValid() ? model->index(current.row(), c) : QModelIndex();
        const QAbstractItemModel *source = model;
        int sourceColumn = c;
        while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(source)) {
            // A proxy maps indexes, not bare column numbers, so the column is carried through row
            // 0; when the proxy has no such row the walk stops with the column number as it stood.
            const QModelIndex header = proxy->mapToSource(proxy->index(0, sourceColumn));
            if (index.isValid())
                index = proxy->mapToSource(index);
            source = proxy->sourceModel();
            if (!header.isValid() || !source)
                break;
            sourceColumn = header.column();
        }
        GridColumn column;
        column.visible = !view->isColumnHidden(c);
        if (auto *rs = qobject_cast<const RecordsetModel *>(source)) {
            column.dataField = rs->recordset().field(sourceColumn).name;
            column.value = index.isValid() ? rs->value(index.row(), sourceColumn) : Value::null();
            // A cell still in its editor counts with the value typed so far.
            if (grid && index.isValid() && sourceColumn < grid->columnCount())
                column.value = grid->column(sourceColumn).value();
        } else {
            // Any other model gives the header text as the field name and the displayed data as
            // the value.
            column.dataField = model->headerData(c, Qt::Horizontal).toString();
            column.value = current.isValid() ? Value::fromVariant(model->index(current.row(), c).data()) : Value::null();
        }
        columns.append(column);
    }
    return columns;
}

QString cValidate::ErrMessage() const
{
    if (m_failed)
        return failureText();
    QString message;
    for (int i = 1; i <= m_fields.Count(); ++i) {
        const cInvalidField &f = m_fields.Item(i);
        // For example, with rules A, B and C all broken and B hidden, the message is "A, C".
        if (f.ShowInErrMessage() && !f.IsValid()) {
            if (!message.isEmpty())
                message += QStringLiteral(", ");
            message += f.Caption();
        }
    }
    return message;
}
