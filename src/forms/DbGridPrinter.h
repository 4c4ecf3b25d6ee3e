#pragma once

#include <QList>
#include <QString>

class DbGrid;
class QPainter;
class QPrinter;
class QRectF;
class QFont;

// Prints rows of a grid as a table with the grid's page header, page footer and repeated
// column headings (the grid's print settings).
class DbGridPrinter {
public:
    // viewRows in the grid's order; an empty list prints every row.
    static bool print(DbGrid &grid, QPrinter *printer, const QList<int> &viewRows);
    // The text of a page header or footer part list: "\t" splits it into left, centre and right,
    // "\p" is the page number and "\P" the page count.
    static QStringList pageTextParts(const QString &text, int page, int pages);

private:
    static void drawPageText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                             int page, int pages);
};
