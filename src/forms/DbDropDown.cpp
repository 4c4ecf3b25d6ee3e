#include "DbDropDown.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

DbDropDown::DbDropDown(QObject *parent) : QObject(parent)
{
}

void DbDropDown::setRecordset(const Recordset &rows, const QString &listField, const QString &boundColumn)
{
    m_rows = rows.isNone() ? Recordset() : rows.clone();
    m_listField = listField;
    m_boundColumn = boundColumn;
}

QComboBox *DbDropDown::createEditor(QWidget *parent) const
{
    auto *combo = new QComboBox(parent);
    auto *model = new QStandardItemModel(combo);
    model->setHorizontalHeaderLabels({QStringLiteral("Denumire"), QStringLiteral("Cod")});
    if (!m_rows.isNone()) {
        const int nameCol = m_rows.fieldIndex(m_listField);
        const int codeCol = m_rows.fieldIndex(m_boundColumn);
        for (int r = 0; r < m_rows.recordCount(); ++r) {
            const Value name = nameCol >= 0 ? m_rows.valueAt(r, nameCol) : Value::null();
            const Value code = codeCol >= 0 ? m_rows.valueAt(r, codeCol) : Value::null();
            auto *nameItem = new QStandardItem(name.toDisplayString());
            nameItem->setData(QVariant::fromValue(name), Qt::UserRole);
            auto *codeItem = new QStandardItem(code.toDisplayString());
            codeItem->setData(QVariant::fromValue(code), Qt::UserRole);
            model->appendRow({nameItem, codeItem});
        }
    }
    auto *view = new QTableView(combo);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setWordWrap(false);
    combo->setModel(model);
    combo->setView(view);
    // Names are read whole, not wrapped into a narrow column (the sections exist once the view has
    // the model).
    view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    combo->setModelColumn(0);
    combo->setCurrentIndex(-1);
    // The names can be read whole; the codes take what is left.
    view->resizeColumnToContents(0);
    view->setMinimumWidth(std::max(300, view->columnWidth(0) + 120));
    return combo;
}

Value DbDropDown::pickedName(const QComboBox *editor) const
{
    const int row = editor->currentIndex();
    if (row < 0)
        return Value::null();
    return editor->model()->index(row, 0).data(Qt::UserRole).value<Value>();
}

Value DbDropDown::pickedCode(const QComboBox *editor) const
{
    const int row = editor->currentIndex();
    if (row < 0)
        return Value::null();
    return editor->model()->index(row, 1).data(Qt::UserRole).value<Value>();
}
