#pragma once

#include <QWidget>

class DbGrid;
class QTableView;

// The column footers under a DbGrid's rows: each column's footer text (a text the window sets, or
// the column's total), kept under its column as columns are resized, moved and scrolled.
class DbGridFooter : public QWidget {
    Q_OBJECT
public:
    DbGridFooter(DbGrid *grid, QTableView *view);
    // The text shown under the column.
    QString text(int column) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DbGrid *m_grid;
    QTableView *m_view;
};
