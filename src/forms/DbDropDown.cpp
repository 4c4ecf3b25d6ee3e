#include "DbDropDown.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

namespace {

// The list over a cell. Typed letters find the first row whose name starts with all the letters
// typed since it opened (whatever the pause between them; one that fits no name is dropped), the
// arrows move along the rows; neither picks: a closed combo box would pick at every key. Enter,
// Tab, a click in the open list or leaving the cell does, through the grid.
class PickEditor : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && !view()->isVisible()) {
            if (move(event->key())) {
                m_typed.clear();
                event->accept();
                return;
            }
            if (typed(event))
                return;
        }
        QComboBox::keyPressEvent(event);
    }
    // The wheel would pick too: it scrolls the grid instead.
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }

private:
    bool move(int key)
    {
        const int last = count() - 1;
        int to = currentIndex();
        switch (key) {
        case Qt::Key_Up: to = std::max(0, to - 1); break;
        case Qt::Key_Down: to = std::min(last, to + 1); break;
        case Qt::Key_PageUp: to = std::max(0, to - 10); break;
        case Qt::Key_PageDown: to = std::min(last, to + 10); break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = last; break;
        default: return false;
        }
        setCurrentIndex(to);
        return true;
    }
    bool typed(QKeyEvent *event)
    {
        if (event->key() == Qt::Key_Backspace) {
            m_typed.chop(1);
            if (!m_typed.isEmpty())
                find(m_typed);
            event->accept();
            return true;
        }
        const QString text = event->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;
        if (find(m_typed + text))
            m_typed += text;
        event->accept();
        return true;
    }
    bool find(const QString &prefix)
    {
        for (int r = 0; r < count(); ++r) {
            if (itemText(r).startsWith(prefix, Qt::CaseInsensitive)) {
                setCurrentIndex(r);
                return true;
            }
        }
        return false;
    }

    QString m_typed;
};

}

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
    auto *combo = new PickEditor(parent);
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
