#pragma once

#include <QString>
#include <vector>

// The rendered body of a report cut where a page may begin: between the rows of a table that stands
// at the top of the body, and around such tables. A run of units laid out alone shows what that part
// of the whole body shows; a run that starts inside a table reopens it with its opening tag and its
// <thead>, so the heading rows stand at the top of the page again.
class ReportFlow {
public:
    struct Table {
        QString openTag;   // "<table ...>"
        QString head;      // "<thead>...</thead>", or ""
        int headRows = 0;
    };
    // A stretch of the html: some rows of one table, or the text between tables.
    struct Unit {
        int start = 0;
        int end = 0;
        int table = -1;           // the table whose rows it holds; -1 for text
        int rows = 0;             // rows of that table (several where a cell spans rows)
        bool opensTable = false;
        bool closesTable = false;
        int frames = 0;           // text: the tables it holds whole
    };

    explicit ReportFlow(const QString &html);

    const std::vector<Unit> &units() const { return m_units; }
    const std::vector<Table> &tables() const { return m_tables; }
    int size() const { return int(m_units.size()); }
    // The whole html the flow was cut from.
    const QString &source() const { return m_html; }

    // The html of units [first, last), with the table of the first unit reopened and the table of
    // the last one closed.
    QString html(int first, int last) const;

private:
    QString m_html;
    std::vector<Unit> m_units;
    std::vector<Table> m_tables;
};
