/*
 * Turns a QTreeWidget into a flat, single-selection list whose items are found by a string key
 * kept in a data role of column 0. Lookups scan the top-level items in order, so findItem,
 * removeItem and selectKey each take one pass over the list.
 */
#include "ListView.h"

#include <QHeaderView>

namespace {

// The key has its own role, apart from the display text, so setText never overwrites it.
constexpr int kKeyRole = Qt::UserRole + 1;

}

ListView::ListView(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { emit itemClick(item); });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // A double click on an item that is not selected raises nothing.
        if (item && item->isSelected())
            emit dblClick(item);
    });
}

void ListView::setColumns(const QList<std::pair<QString, int>> &columns)
{
    QStringList labels;
    for (const auto &c : columns)
        labels << c.first;
    setColumnCount(int(columns.size()));
    setHeaderLabels(labels);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns[i].second);
}

QTreeWidgetItem *ListView::addItem(const QString &key, const QStringList &texts)
{
    auto *item = new QTreeWidgetItem(this);
    item->setData(0, kKeyRole, key);
    for (int i = 0; i < texts.size(); ++i)
        item->setText(i, texts[i]);
    return item;
}

void ListView::removeItem(const QString &key)
{
    // findItem gives null when no key matches, and deleting null does nothing; deleting an item
    // takes it out of the tree.
    delete findItem(key);
}

QTreeWidgetItem *ListView::findItem(const QString &key) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        // The first item with the key wins when keys repeat.
        if (keyOf(item) == key)
            return item;
    }
    return nullptr;
}

QString ListView::keyOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kKeyRole).toString() : QString();
}

QString ListView::selectedKey() const
{
    const QList<QTreeWidgetItem *> sel = selectedItems();
    return sel.isEmpty() ? QString() : keyOf(sel.first());
}

void ListView::selectKey(const QString &key)
{
    QTreeWidgetItem *item = findItem(key);
    // The selection is cleared even when the key is not found, leaving nothing selected.
    clearSelection();
    if (item) {
        item->setSelected(true);
        setCurrentItem(item);
    }
}

void ListView::clearAll()
{
    clear();
}
