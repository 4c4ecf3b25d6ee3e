#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

class QTemporaryFile;

// The text of report bodies as it is rendered: in memory while it is short, then in a scratch file
// beside it, so that a report of a year of rows does not hold its text. Several bodies append to one.
class ReportText {
public:
    // Text beyond this many characters goes to the scratch file (a million unless set).
    static qint64 memoryLimit();
    static void setMemoryLimit(qint64 characters);

    ReportText();
    // A text held whole in memory.
    explicit ReportText(const QString &whole);
    ~ReportText();
    ReportText(const ReportText &) = delete;
    ReportText &operator=(const ReportText &) = delete;

    qint64 size() const { return m_size; }
    // False when the scratch file cannot be written; error() tells why.
    bool append(QStringView text);
    // "" when the scratch file cannot be read back; error() then tells why, and stays.
    QString mid(qint64 start, qint64 length) const;
    QString error() const { return m_error; }
    // Characters that sit in memory now.
    qint64 inMemory() const { return m_memory.size(); }

private:
    QString m_memory;
    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_size = 0;
    mutable QString m_error;
    bool m_whole = false;
};

// The rendered body of a report cut where a page may begin: between the rows of a table that stands
// at the top of the body, and around such tables. A run of units laid out alone shows what that part
// of the whole body shows; a run that starts inside a table reopens it with its opening tag and its
// <thead>, so the heading rows stand at the top of the page again. The text may come in pieces (a
// row at a time): it is cut as it comes, and what is kept of it is where each unit lies.
class ReportFlow {
public:
    struct Table {
        QString openTag;   // "<table ...>"
        QString head;      // "<thead>...</thead>", or ""
        int headRows = 0;
    };
    // A stretch of the html: some rows of one table, or the text between tables.
    struct Unit {
        qint64 start = 0;
        qint64 end = 0;
        int table = -1;           // the table whose rows it holds; -1 for text
        int rows = 0;             // rows of that table (several where a cell spans rows)
        int frames = 0;           // text: the tables it holds whole
        bool opensTable = false;
        bool closesTable = false;
    };

    // The whole html at once.
    explicit ReportFlow(const QString &html);
    // An empty flow whose text is appended to text (from its current end) by append().
    explicit ReportFlow(std::shared_ptr<ReportText> text);
    ~ReportFlow();
    ReportFlow(ReportFlow &&) noexcept;
    ReportFlow &operator=(ReportFlow &&) noexcept;

    // Adds html to the end of the flow; false when its text could not be kept.
    bool append(QStringView html);
    // Cuts what is left once the last piece has come.
    void finish();

    // Why the text could not be kept or read back; "" while it could.
    QString error() const { return m_text->error(); }

    const std::vector<Unit> &units() const { return m_units; }
    const std::vector<Table> &tables() const { return m_tables; }
    int size() const { return int(m_units.size()); }
    // The whole html the flow was cut from.
    QString source() const;
    qint64 length() const { return m_length; }

    // The html of units [first, last), with the table of the first unit reopened and the table of
    // the last one closed.
    QString html(int first, int last) const;
    // The text of units [first, last) as it stands in the body.
    QString raw(int first, int last) const;

private:
    struct Scan;
    void scan(QString buffer, qint64 base, bool last);
    void addText(qint64 end);
    void closeTable(qint64 closeEnd, bool closed);
    QString text(qint64 start, qint64 end) const;

    std::shared_ptr<ReportText> m_text;
    qint64 m_base = 0;     // where the flow starts in m_text
    qint64 m_length = 0;
    std::vector<Unit> m_units;
    std::vector<Table> m_tables;
    std::unique_ptr<Scan> m_scan;
};
