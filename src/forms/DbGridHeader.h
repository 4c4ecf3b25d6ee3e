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

// The row numbers of a DbGrid. Its width follows the widest label, which is the last one (the
// longest number, or the new-row line's "*" after it), so that one is measured, and again only
// when the count of digits changes: the view asks after every batch of rows it is given.
class DbGridRowHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit DbGridRowHeader(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    mutable QSize m_hint;
    mutable int m_digits = -1;
};
