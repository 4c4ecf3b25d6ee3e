#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

// The look of a heading or of a row; unset parts keep the grid's own look.
struct DbGridStyle {
    QFont font;
    bool hasFont = false;
    QColor foreColor;
    QColor backColor;
    void setFont(const QFont &f) { font = f; hasFont = true; }
};

// A data error of the grid. dataError is the grid's code (DbGridError::RowNotWritten when the
// database refused the row, TypeMismatch when a typed value does not fit its column); number and
// description come from the failure. A handler that sets response to 0 suppresses the grid's
// own message.
struct DbGridError {
    enum : int { RowNotWritten = -3701, TypeMismatch = -3700 };
    int dataError = 0;
    long number = 0;
    QString description;
    int response = 1;
};

// What a print of the grid's rows carries besides the rows. In the page header and footer "\t"
// moves to the next part of the line (left, centre, right), "\p" is the page number and "\P"
// the page count.
struct DbGridPrintInfo {
    QString pageHeader;
    QFont pageHeaderFont;
    QString pageFooter;
    QFont pageFooterFont;
    bool repeatColumnHeaders = true;
    bool repeatColumnFooters = false;
    bool landscape = false;
    double marginTwips = 567;
    // Data fields of the columns that name a row (a number, a name): when the columns need more
    // than one page across, these stand at the left of every one of them. None: the first column.
    QStringList keyColumns;
};
