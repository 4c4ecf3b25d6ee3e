#pragma once

#include <QList>
#include <QString>

class DbGrid;
class QPrinter;
class ReportDocument;

// Prints rows of a grid through the report layer: a table with the grid's page header, page footer
// and repeated column headings (the grid's print settings).
class DbGridPrinter {
public:
    // viewRows in the grid's order; an empty list prints every row.
    static bool print(DbGrid &grid, QPrinter *printer, const QList<int> &viewRows);
    static bool writePdf(DbGrid &grid, const QString &path, const QList<int> &viewRows);
    // Lays the rows out as a report; false when the grid shows no column.
    static bool build(ReportDocument &document, DbGrid &grid, const QList<int> &viewRows);
};
