#pragma once

#include <QStringList>
#include <QTreeWidget>

// A report-style list of keyed items: the first column is the item's text, the others its
// sub-items; each item carries a unique key ("K12", "NART1"). Clicking an item raises itemClick,
// double-clicking one that is selected raises dblClick.
class ListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ListView(QWidget *parent = nullptr);

    // Column headers with their widths in pixels.
    void setColumns(const QList<std::pair<QString, int>> &columns);
    // Adds an item at the end; the caller keeps keys unique (a filled list is not searched).
    QTreeWidgetItem *addItem(const QString &key, const QStringList &texts);
    void removeItem(const QString &key);
    QTreeWidgetItem *findItem(const QString &key) const;
    static QString keyOf(const QTreeWidgetItem *item);
    // The selected item's key, empty when none is selected.
    QString selectedKey() const;
    void selectKey(const QString &key);
    void clearAll();

signals:
    void itemClick(QTreeWidgetItem *item);
    void dblClick(QTreeWidgetItem *item);
};
