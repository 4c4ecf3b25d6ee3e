#pragma once

#include <QFont>
#include <QHash>
#include <QTableView>

class DbGrid;

// The table inside a DbGrid: it asks the grid before a cell edit starts, before the cursor leaves
// a cell or a row, and lets the grid check an edit before it is written.
class DbGridView : public QTableView {
    Q_OBJECT
public:
    explicit DbGridView(DbGrid *grid);
    // Closes an open editor without writing it (the grid has already taken its value).
    void closeEditorNow(QWidget *editor);
    // The width a column's first rows need (the header's resize precision of them, from the
    // first row shown): their texts as the cells show them, in the row's font, and the cell's
    // margins. Measuring the texts alone costs a fraction of laying out each cell.
    int sizeHintForColumn(int column) const override;
    // Opens the cell's editor as the program asks for it, not the clerk; false when the cell
    // takes none (locked, read-only, refused by the window), with nothing printed.
    bool startEdit(const QModelIndex &index);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The width of a text in the grid's own font. Kept, since a list is fitted again at every
    // reload and its texts (clients, dates, currencies) mostly recur.
    qreal plainWidth(const QString &text) const;

    DbGrid *m_grid;
    bool m_keepEditor = false;
    mutable QFont m_widthFont;
    mutable QHash<QString, qreal> m_widths;
};
