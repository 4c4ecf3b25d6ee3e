#pragma once

#include <QFrame>
#include <QList>

class DbGrid;
class QHBoxLayout;
class QLabel;

// The grouping area above a grid's headings: headings dropped here line up as chips; a chip
// dragged out of the area leaves it, one dragged within it changes place.
class DbGridGroupArea : public QFrame {
    Q_OBJECT
public:
    explicit DbGridGroupArea(DbGrid *grid);
    void setCaption(const QString &caption);
    QString caption() const;
    // Shows the grid's grouped columns.
    void refresh();
    // The place among the chips for a drop at x.
    int positionAt(int x) const;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DbGrid *m_grid;
    QHBoxLayout *m_layout;
    QLabel *m_caption;
    QList<QLabel *> m_chips;
    QPoint m_pressPos;
};
