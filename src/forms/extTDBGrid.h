#pragma once

#include <QPointer>
#include <QWidget>

class DbGrid;
class QLabel;

// Sorts an attached grid's rows by the columns in its grouping area, ascending or descending,
// each time the user moves a column there and whenever the window calls Sort.
class extTDBGrid : public QWidget {
    Q_OBJECT
public:
    explicit extTDBGrid(QWidget *parent = nullptr);

    // Attaches the control to its grid (DataGrid).
    void setTDBGrid(DbGrid *grid);
    DbGrid *DataGrid() const { return m_grid; }
    // 0 no sorting, 2 descending, any other value ascending.
    int SortType() const { return m_sortType; }
    void setSortType(int sortType) { m_sortType = sortType; }
    // Sorts the grid's rows now by its grouped columns; errors go to the caller.
    void Sort();
    // The sort text of the last Sort ("[Nr] DESC, [Data] DESC").
    QString sortText() const { return m_sortText; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void DataGrid_GroupColMove();
    QPointer<DbGrid> m_grid;
    int m_sortType = 1;
    QString m_sortText;
    QLabel *m_label;
};
