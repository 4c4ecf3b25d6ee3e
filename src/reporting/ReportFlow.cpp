/*
 * Cuts a report body's HTML, as it streams in, into units that a page can take whole: stretches of
 * text, and the rows of each top-level table grouped so that rows joined by a rowspan stay
 * together. ReportText stores the characters in memory up to a shared limit, then in a temporary
 * file as UTF-16, so a character's place in the text is its place in the file. ReportFlow keeps a
 * Scan while pieces arrive through append(), carrying a tag cut at a piece's end into the next
 * piece; finish() closes the last stretch and drops the Scan. Units hold offsets from the flow's
 * base, and html() rebuilds a range of them, reopening a split table with its opening tag and
 * heading and closing it after.
 */
#include "ReportFlow.h"

#include "FileUtil.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>

namespace {

struct Tag {
    int start = 0;
    int end = 0;   // just after '>'
    QString name;  // lower case
    bool closing = false;
};

enum class Found { Tag, None, Open };

// The next tag at or after pos (comments skipped). None: no tag is left in the text; Open: a tag or
// comment starts at tag.start but does not close in the text.
Found nextTag(QStringView s, int pos, Tag &tag)
{
    const int n = int(s.size());
    while (true) {
        const int lt = int(s.indexOf(QLatin1Char('<'), pos));
        if (lt < 0)
            return Found::None;
        // A comment, or a piece end that could still become "<!--" (such as a lone "<!"), is
        // skipped to its "-->"; with none it is Open, so a streamed piece can wait for the rest.
        if (s.mid(lt, 4) == QLatin1String("<!--") || (n - lt < 4 && QStringView(u"<!--").startsWith(s.mid(lt)))) {
            const int close = int(s.indexOf(QLatin1String("-->"), lt + 4));
            if (close < 0) {
                tag.start = lt;
                return Found::Open;
            }
            pos = close + 3;
            continue;
        }
        int i = lt + 1;
        const bool closing = i < n && s[i] == QLatin1Char('/');
        if (closing)
            ++i;
        int j = i;
        while (j < n && s[j].isLetterOrNumber())
            ++j;
        // The name runs to the end of the text, so the tag may go on in the next piece.
        if (j == n) {
            tag.start = lt;
            return Found::Open;
        }
        // A '<' with no letter or digit after it (as in "a < b" or "<!DOCTYPE") is not a tag; the
        // search goes on after it.
        if (j == i) {
            pos = lt + 1;
            continue;
        }
        // A '>' inside a quoted attribute value does not end the tag, so title="a>b" is read
        // whole.
        QChar quote;
        int k = j;
        for (; k < n; ++k) {
            const QChar c = s[k];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
        }
        if (k >= n) {
            tag.start = lt;
            return Found::Open;
        }
        tag.start = lt;
        tag.end = k + 1;
        // Example: in "x<TD rowspan=2>" from pos 0, start is 1, end is 15 and name is "td".
        tag.name = s.mid(i, j - i).toString().toLower();
        tag.closing = closing;
        return Found::Tag;
    }
}

// Elements that may wrap a table; a table inside one is left whole, since a page could not reopen it.
bool isWrapper(const QString &name)
{
    static const QStringList names{
        QStringLiteral("div"), QStringLiteral("center"), QStringLiteral("blockquote"), QStringLiteral("ul"),
        QStringLiteral("ol"), QStringLiteral("dl"), QStringLiteral("font"), QStringLiteral("span"),
        QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("i"), QStringLiteral("u"),
        QStringLiteral("em"), QStringLiteral("strong"), QStringLiteral("small"), QStringLiteral("big"),
        QStringLiteral("pre"), QStringLiteral("form")};
    return names.contains(name);
}

bool isBlank(QStringView s)
{
    return s.trimmed().isEmpty();
}

}

namespace {
// Characters a ReportText keeps in memory before moving to a temporary file; one atomic value
// shared by every text.
std::atomic<qint64> g_memoryLimit{1 << 20};
}

qint64 ReportText::memoryLimit() { return g_memoryLimit.load(); }
void ReportText::setMemoryLimit(qint64 characters) { g_memoryLimit = characters; }

ReportText::ReportText() = default;
// A text made whole from a string stays in memory whatever its size, since append never spills it.
ReportText::ReportText(const QString &whole) : m_memory(whole), m_size(whole.size()), m_whole(true) {}
ReportText::~ReportText() = default;

bool ReportText::append(QStringView text)
{
    // Once an error is set, every later append fails.
    if (!m_error.isEmpty())
        return false;
    // Example: with the limit at 1,048,576 and 1,000,000 characters held, a piece of 48,576 stays
    // in memory and one of 48,577 moves the text to a file.
    if (!m_file && (m_whole || m_memory.size() + text.size() <= memoryLimit())) {
        m_memory += text;
        m_size += text.size();
        return true;
    }
    if (!m_file) {
        // Kept as UTF-16, so that a character's place in the text is its place in the file.
        m_file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("tolvanix-raport-XXXXXX")));
        // A failure here keeps the reason and returns before m_size grows.
        if (!m_file->open()) {
            m_error = FileUtil::errorText(*m_file);
            return false;
        }
        if (m_file->write(reinterpret_cast<const char *>(m_memory.constData()), m_memory.size() * 2)
            != m_memory.size() * 2) {
            m_error = FileUtil::errorText(*m_file);
            return false;
        }
        // The held text now lives only in the file; m_size still counts it.
        m_memory = QString();
    }
    const qint64 bytes = text.size() * 2;
    // Reads in mid() move the file position, so a write first goes back to the end of the text,
    // byte m_size * 2.
    if (m_file->pos() != m_size * 2)
        m_file->seek(m_size * 2);
    if (m_file->write(reinterpret_cast<const char *>(text.data()), bytes) != bytes) {
        m_error = FileUtil::errorText(*m_file);
        return false;
    }
    m_size += text.size();
    return true;
}

QString ReportText::mid(qint64 start, qint64 length) const
{
    // Out-of-range requests are clamped: mid(-5, 10) on a text of 4 gives its 4 characters.
    start = std::clamp<qint64>(start, 0, m_size);
    length = std::clamp<qint64>(length, 0, m_size - start);
    if (!m_file)
        return m_memory.mid(start, length);
    QString out(length, Qt::Uninitialized);
    // Bytes written by append may still be buffered; flushing lets the read see them.
    m_file->flush();
    if (!m_file->seek(start * 2) || m_file->read(reinterpret_cast<char *>(out.data()), length * 2) != length * 2) {
        // Rows read back blank would print as if there were none: the report stops and says why.
        if (m_error.isEmpty()) {
            // With no device error the read came up short, so the message says the file got
            // shorter; only the first failure is kept.
            const QString why = m_file->error() == QFileDevice::NoError ? QStringLiteral("fisierul s-a scurtat")
                                                                       : FileUtil::errorText(*m_file);
            m_error = QStringLiteral("Fisierul de lucru al raportului nu poate fi citit: %1").arg(why);
        }
        return QString();
    }
    return out;
}

// Where the cut stands while text comes: the text not yet given to a unit and, inside a table at the
// top of the body, what was read of it so far.
struct ReportFlow::Scan {
    QString carry;      // a tag or comment whose end has not come yet
    qint64 carryAt = 0;
    qint64 pos = 0;     // where the text not yet given to a unit starts
    int wrappers = 0;
    int frames = 0;     // tables kept whole in that text
    bool blank = true;  // that text is white space only
    bool stopped = false;   // a tag never closed: the rest is text

    // The fields below describe the table being read, from its opening tag.
    bool inTable = false;
    bool framed = false;
    qint64 tableStart = 0;
    QString openTag;
    // Nesting of table tags; rows, cells and heading count only at depth 1.
    int depth = 0;
    bool inHead = false;
    qint64 headStart = -1;
    qint64 headEnd = -1;
    int headRows = 0;
    std::vector<qint64> rowStarts;
    std::vector<int> rowSpans;   // the most rows a cell of the row spans
    // Cleared when the table cannot be cut into rows: a heading after rows, a heading never
    // closed, no body rows or no closing tag.
    bool splittable = true;
};

ReportFlow::ReportFlow(const QString &html)
    : m_text(std::make_shared<ReportText>(html)), m_length(html.size()), m_scan(std::make_unique<Scan>())
{
    // A whole string is scanned at once as the last piece, so the flow is complete on return.
    scan(html, 0, true);
    finish();
}

ReportFlow::ReportFlow(std::shared_ptr<ReportText> text)
    : m_text(std::move(text)), m_base(m_text->size()), m_scan(std::make_unique<Scan>())
{
    // The flow covers only text appended from now on; unit offsets count from m_base.
    m_scan->pos = m_base;
}

ReportFlow::~ReportFlow() = default;
ReportFlow::ReportFlow(ReportFlow &&) noexcept = default;
ReportFlow &ReportFlow::operator=(ReportFlow &&) noexcept = default;

bool ReportFlow::append(QStringView html)
{
    // A text that could not store the piece leaves the flow unchanged.
    if (!m_text->append(html))
        return false;
    m_length += html.size();
    Scan &sc = *m_scan;
    if (sc.carry.isEmpty()) {
        // The piece's first character stands where the text ended before it.
        scan(html.toString(), m_base + m_length - html.size(), false);
    } else {
        // A tag cut at the last piece's end is scanned again with this piece, from where it began.
        QString buffer = std::move(sc.carry);
        sc.carry.clear();
        buffer += html;
        scan(std::move(buffer), sc.carryAt, false);
    }
    return true;
}

void ReportFlow::finish()
{
    // A second call finds the Scan gone and does nothing.
    if (!m_scan)
        return;
    Scan &sc = *m_scan;
    if (!sc.carry.isEmpty()) {
        QString buffer = std::move(sc.carry);
        sc.carry.clear();
        scan(std::move(buffer), sc.carryAt, true);
    }
    // A table whose closing tag never came stays whole, as a frame in the last stretch.
    if (sc.inTable)
        closeTable(m_base + m_length, false);
    // The text after the last unit becomes a unit, or joins the last one when blank.
    addText(m_base + m_length);
    m_scan.reset();
}

QString ReportFlow::text(qint64 start, qint64 end) const
{
    return m_text->mid(start, end - start);
}

void ReportFlow::addText(qint64 end)
{
    Scan &sc = *m_scan;
    // Nothing new since the last unit: no empty unit is made.
    if (end <= sc.pos)
        return;
    // White space between tables joins the unit before it.
    if (sc.frames == 0 && sc.blank && !m_units.empty()) {
        // Example: blank lines between two split tables make no unit of their own; they extend the
        // first table's last row unit.
        m_units.back().end = end - m_base;
    } else {
        Unit u;
        u.start = sc.pos - m_base;
        u.end = end - m_base;
        u.frames = sc.frames;
        m_units.push_back(u);
    }
    sc.pos = end;
    sc.frames = 0;
    sc.blank = true;
}

// The table being read closes at closeEnd (or the text ends without closing it).
void ReportFlow::closeTable(qint64 closeEnd, bool closed)
{
    Scan &sc = *m_scan;
    sc.inTable = false;
    if (!closed)
        sc.splittable = false;
    // A table with no body rows, or whose <thead> opened and never closed, cannot be reopened on a
    // later page.
    if (sc.rowStarts.empty() || (sc.headStart >= 0 && sc.headEnd < 0))
        sc.splittable = false;
    // A table kept whole stays in the pending stretch as one more frame and makes it non-blank, so
    // it is never merged away.
    if (sc.framed || !sc.splittable) {
        ++sc.frames;
        sc.blank = false;
    } else {
        // Text before the table becomes its own unit, so the first row unit starts at the <table>
        // tag.
        addText(sc.tableStart);
        const int index = int(m_tables.size());
        Table table;
        table.openTag = sc.openTag;
        // The heading is copied out now, to be set again before rows on later pages.
        if (sc.headStart >= 0)
            table.head = text(sc.headStart, sc.headEnd);
        table.headRows = sc.headRows;
        m_tables.push_back(table);

        // Rows that a cell spans stay together.
        const int rows = int(sc.rowStarts.size());
        // Rows are grouped by their widest rowspan, widened while a row inside reaches further:
        // spans 1,3,1,1,2 give groups {0}, {1,2,3} and {4}, the last span clipped at the table's
        // end.
        for (int r = 0; r < rows;) {
            int last = r + sc.rowSpans[r] - 1;
            for (int k = r + 1; k <= std::min(last, rows - 1); ++k)
                last = std::max(last, k + sc.rowSpans[k] - 1);
            last = std::min(last, rows - 1);
            Unit u;
            u.table = index;
            u.rows = last - r + 1;
            u.opensTable = r == 0;
            u.closesTable = last == rows - 1;
            // The first group takes the opening tag and heading and the last the closing tag, so
            // the units in order cover the table exactly.
            u.start = (u.opensTable ? sc.tableStart : sc.rowStarts[r]) - m_base;
            u.end = (u.closesTable ? closeEnd : sc.rowStarts[last + 1]) - m_base;
            m_units.push_back(u);
            r = last + 1;
        }
        sc.pos = closeEnd;
        sc.blank = true;
    }
    sc.openTag.clear();
    sc.rowStarts = {};
    sc.rowSpans = {};
}

// Cuts buffer, whose first character stands at base in the text; a tag or comment left open at its
// end waits for the next piece, unless this is the last.
void ReportFlow::scan(QString buffer, qint64 base, bool last)
{
    static const QRegularExpression rowspan(QStringLiteral("rowspan\\s*=\\s*[\"']?([0-9]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    Scan &sc = *m_scan;
    const QStringView s(buffer);
    // After a tag that never closed in the last piece, the rest is plain text; only its blankness
    // counts.
    if (sc.stopped) {
        if (!sc.inTable && !isBlank(s))
            sc.blank = false;
        return;
    }
    Tag t;
    int at = 0;
    while (true) {
        const Found found = nextTag(s, at, t);
        if (found != Found::Tag) {
            // A tag cut off by the piece's end: the text before it is weighed, and from the tag on
            // is kept as carry.
            if (found == Found::Open && !last) {
                if (!sc.inTable && !isBlank(s.mid(at, t.start - at)))
                    sc.blank = false;
                sc.carry = buffer.mid(t.start);
                sc.carryAt = base + t.start;
                return;
            }
            // In the last piece an unclosed tag is text, and scanning stops for good.
            if (found == Found::Open)
                sc.stopped = true;
            if (!sc.inTable && !isBlank(s.mid(at)))
                sc.blank = false;
            return;
        }
        const qint64 start = base + t.start;
        const qint64 end = base + t.end;
        if (!sc.inTable) {
            if (!isBlank(s.mid(at, t.start - at)))
                sc.blank = false;
            at = t.end;
            // Any tag but an opening table, a stray </table> too, makes the stretch non-blank.
            if (t.name != QLatin1String("table") || t.closing) {
                if (isWrapper(t.name))
                    sc.wrappers = std::max(0, sc.wrappers + (t.closing ? -1 : 1));
                sc.blank = false;
                continue;
            }
            sc.inTable = true;
            // A table inside an open wrapper is framed and kept whole.
            sc.framed = sc.wrappers > 0;
            sc.tableStart = start;
            sc.openTag = s.mid(t.start, t.end - t.start).toString();
            sc.depth = 1;
            sc.inHead = false;
            sc.headStart = sc.headEnd = -1;
            sc.headRows = 0;
            sc.splittable = true;
            continue;
        }
        at = t.end;
        // Nested tables only change the depth; the table ends when depth returns to 0, just after
        // its </table>.
        if (t.name == QLatin1String("table")) {
            sc.depth += t.closing ? -1 : 1;
            if (sc.depth == 0)
                closeTable(end, true);
            continue;
        }
        if (sc.depth != 1)
            continue;
        if (t.name == QLatin1String("thead")) {
            if (!t.closing) {
                // Heading rows after body rows would not be repeated: such a table stays whole.
                if (!sc.rowStarts.empty() || sc.headStart >= 0)
                    sc.splittable = false;
                sc.headStart = start;
                sc.inHead = true;
            } else {
                sc.headEnd = end;
                sc.inHead = false;
            }
        } else if (t.name == QLatin1String("tr") && !t.closing) {
            // Heading rows are only counted; each body row records where its <tr> starts, with
            // span 1 until a cell says more.
            if (sc.inHead) {
                ++sc.headRows;
            } else {
                sc.rowStarts.push_back(start);
                sc.rowSpans.push_back(1);
            }
        } else if ((t.name == QLatin1String("td") || t.name == QLatin1String("th")) && !t.closing && !sc.inHead
                   && !sc.rowStarts.empty()) {
            // Only body cells count; a cell's rowspan raises its row's span to the largest seen.
            const QRegularExpressionMatch m = rowspan.match(s.mid(t.start, t.end - t.start));
            if (m.hasMatch())
                sc.rowSpans.back() = std::max(sc.rowSpans.back(), m.captured(1).toInt());
        }
    }
}

QString ReportFlow::source() const
{
    return text(m_base, m_base + m_length);
}

QString ReportFlow::html(int first, int last) const
{
    // An empty or reversed range gives an empty string.
    if (first >= last)
        return QString();
    const Unit &head = m_units[first];
    const Unit &tail = m_units[last - 1];
    QString out;
    out.reserve(int(tail.end - head.start) + 512);
    // A range starting inside a split table reopens it with the kept opening tag and heading, so a
    // page shows the heading again.
    if (head.table >= 0 && !head.opensTable)
        out += m_tables[head.table].openTag + m_tables[head.table].head;
    out += text(m_base + head.start, m_base + tail.end);
    // A range ending before the table's last row closes the table itself.
    if (tail.table >= 0 && !tail.closesTable)
        out += QStringLiteral("</table>");
    return out;
}

QString ReportFlow::raw(int first, int last) const
{
    if (first >= last)
        return QString();
    // Unlike html(), the units' text as it stands, with no table reopened or closed.
    return text(m_base + m_units[size_t(first)].start, m_base + m_units[size_t(last - 1)].end);
}
