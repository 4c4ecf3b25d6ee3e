#pragma once

#include <QList>
#include <QPageSize>
#include <QString>

class DbGrid;
class QPrinter;
class ReportDocument;
class WidgetReportUi;

// Prints rows of a grid through the report layer: a table with the grid's page header, page footer
// and repeated column headings (the grid's print settings). print and writePdf show the reports'
// progress box, whose "Anulare" stops them with nothing printed or written.
class DbGridPrinter {
public:
    // viewRows in the grid's order; an empty list prints every row.
    static bool print(DbGrid &grid, QPrinter *printer, const QList<int> &viewRows);
    static bool writePdf(DbGrid &grid, const QString &path, const QList<int> &viewRows);
    // Lays the rows out as a report for the paper, reading them a row at a time and keeping none;
    // false when the grid shows no column, "Anulare" in ui's progress box stopped it, or the
    // report's text could not be kept (error then says why). A number, amount, date or code is never
    // broken inside: names and remarks wrap between their words, then the text gets smaller down
    // to a readable size, then the columns left over go on further pages across.
    static bool build(ReportDocument &document, DbGrid &grid, const QList<int> &viewRows, WidgetReportUi *ui = nullptr,
                      QString *error = nullptr, const QPageSize &paper = QPageSize(QPageSize::A4));
};
