#pragma once

#include <QDate>
#include <QStyledItemDelegate>

class DbGrid;

// Draws the grid's cells in their column's format and the row styles, and makes the cell editors
// (a line editor, the column's drop-down, or a date picker for a date column). Values are written by the grid, not here.
class DbGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DbGridDelegate(DbGrid *grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // The text in an editor as typed or picked.
    // readable: false for a typed date that cannot be read (its text is returned as typed).
    static QString editorText(const QWidget *editor, bool *readable = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    // A calendar drop-down on the cell's date, or on the date it showed last when the cell has none:
    // leaving it writes the date it shows.
    QWidget *createDatePicker(QWidget *parent, const QModelIndex &index) const;

    DbGrid *m_grid;
    mutable QDate m_lastDate;
};
