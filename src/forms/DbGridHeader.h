#pragma once

#include <QHeaderView>

class QMimeData;

// The column headings of a DbGrid; a heading dragged away carries its column to the grouping area.
class DbGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit DbGridHeader(QWidget *parent = nullptr);
    // The drag data of a grid column (also what the grouping area's own chips carry).
    static QMimeData *columnMimeData(int column, bool fromGroupArea);
    static bool readColumnMimeData(const QMimeData *data, int *column, bool *fromGroupArea);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint m_pressPos;
    int m_pressSection = -1;
};
