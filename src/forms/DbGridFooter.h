#pragma once

#include <QWidget>

class DbGrid;
class QFontMetrics;
class QTableView;

// The column footers under a DbGrid's rows: each column's footer text (a text the window sets, or
// the column's total), kept under its column as columns are resized, moved and scrolled.
class DbGridFooter : public QWidget {
    Q_OBJECT
public:
    DbGridFooter(DbGrid *grid, QTableView *view);
    // The text shown under the column.
    QString text(int column) const;
    // What of it fits the column as it is now wide: a number whole or only the mark (an ellipsis; the
    // whole in the tooltip), a text cut at its end behind the mark.
    QString shownText(int column) const;
    static QString shown(const QString &text, const QFontMetrics &metrics, int width);
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    DbGrid *m_grid;
    QTableView *m_view;
};
