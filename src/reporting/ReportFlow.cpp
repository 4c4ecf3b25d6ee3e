#include "ReportFlow.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

struct Tag {
    int start = 0;
    int end = 0;   // just after '>'
    QString name;  // lower case
    bool closing = false;
};

// The next tag at or after pos (comments skipped); false at the end of the text.
bool nextTag(const QString &s, int pos, Tag &tag)
{
    const int n = int(s.size());
    while (true) {
        const int lt = int(s.indexOf(QLatin1Char('<'), pos));
        if (lt < 0)
            return false;
        if (QStringView(s).mid(lt, 4) == QLatin1String("<!--")) {
            const int close = int(s.indexOf(QLatin1String("-->"), lt + 4));
            if (close < 0)
                return false;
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
        if (j == i) {
            pos = lt + 1;
            continue;
        }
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
        if (k >= n)
            return false;
        tag.start = lt;
        tag.end = k + 1;
        tag.name = s.mid(i, j - i).toLower();
        tag.closing = closing;
        return true;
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

struct TableScan {
    int end = 0;
    int closeStart = 0;
    int headStart = -1;
    int headEnd = -1;
    int headRows = 0;
    std::vector<int> rowStarts;
    std::vector<int> rowSpans;   // the most rows a cell of the row spans
    bool splittable = true;
};

TableScan scanTable(const QString &s, const Tag &open)
{
    static const QRegularExpression rowspan(QStringLiteral("rowspan\\s*=\\s*[\"']?([0-9]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    TableScan scan;
    int depth = 1;
    bool inHead = false;
    bool closed = false;
    Tag t;
    int at = open.end;
    while (nextTag(s, at, t)) {
        at = t.end;
        if (t.name == QLatin1String("table")) {
            depth += t.closing ? -1 : 1;
            if (depth == 0) {
                scan.closeStart = t.start;
                scan.end = t.end;
                closed = true;
                break;
            }
            continue;
        }
        if (depth != 1)
            continue;
        if (t.name == QLatin1String("thead")) {
            if (!t.closing) {
                // Heading rows after body rows would not be repeated: such a table stays whole.
                if (!scan.rowStarts.empty() || scan.headStart >= 0)
                    scan.splittable = false;
                scan.headStart = t.start;
                inHead = true;
            } else {
                scan.headEnd = t.end;
                inHead = false;
            }
        } else if (t.name == QLatin1String("tr") && !t.closing) {
            if (inHead) {
                ++scan.headRows;
            } else {
                scan.rowStarts.push_back(t.start);
                scan.rowSpans.push_back(1);
            }
        } else if ((t.name == QLatin1String("td") || t.name == QLatin1String("th")) && !t.closing && !inHead
                   && !scan.rowStarts.empty()) {
            const QRegularExpressionMatch m = rowspan.match(QStringView(s).mid(t.start, t.end - t.start));
            if (m.hasMatch())
                scan.rowSpans.back() = std::max(scan.rowSpans.back(), m.captured(1).toInt());
        }
    }
    if (!closed) {
        scan.end = int(s.size());
        scan.splittable = false;
    }
    if (scan.rowStarts.empty() || (scan.headStart >= 0 && scan.headEnd < 0))
        scan.splittable = false;
    return scan;
}

}

ReportFlow::ReportFlow(const QString &html) : m_html(html)
{
    int pos = 0;       // where the text not yet given to a unit starts
    int wrappers = 0;
    int frames = 0;    // tables kept whole in that text
    const auto addText = [&](int end) {
        if (end <= pos)
            return;
        // White space between tables joins the unit before it.
        if (frames == 0 && QStringView(m_html).mid(pos, end - pos).trimmed().isEmpty() && !m_units.empty()) {
            m_units.back().end = end;
        } else {
            Unit u;
            u.start = pos;
            u.end = end;
            u.frames = frames;
            m_units.push_back(u);
        }
        pos = end;
        frames = 0;
    };

    Tag tag;
    int at = 0;
    while (nextTag(m_html, at, tag)) {
        at = tag.end;
        if (isWrapper(tag.name)) {
            wrappers = std::max(0, wrappers + (tag.closing ? -1 : 1));
            continue;
        }
        if (tag.name != QLatin1String("table") || tag.closing)
            continue;
        const TableScan scan = scanTable(m_html, tag);
        at = scan.end;
        if (wrappers > 0 || !scan.splittable) {
            ++frames;
            continue;
        }
        addText(tag.start);

        const int index = int(m_tables.size());
        Table table;
        table.openTag = m_html.mid(tag.start, tag.end - tag.start);
        if (scan.headStart >= 0)
            table.head = m_html.mid(scan.headStart, scan.headEnd - scan.headStart);
        table.headRows = scan.headRows;
        m_tables.push_back(table);

        // Rows that a cell spans stay together.
        const int rows = int(scan.rowStarts.size());
        for (int r = 0; r < rows;) {
            int last = r + scan.rowSpans[r] - 1;
            for (int k = r + 1; k <= std::min(last, rows - 1); ++k)
                last = std::max(last, k + scan.rowSpans[k] - 1);
            last = std::min(last, rows - 1);
            Unit u;
            u.table = index;
            u.rows = last - r + 1;
            u.opensTable = r == 0;
            u.closesTable = last == rows - 1;
            u.start = u.opensTable ? tag.start : scan.rowStarts[r];
            u.end = u.closesTable ? scan.end : scan.rowStarts[last + 1];
            m_units.push_back(u);
            r = last + 1;
        }
        pos = scan.end;
    }
    addText(int(m_html.size()));
}

QString ReportFlow::html(int first, int last) const
{
    if (first >= last)
        return QString();
    const Unit &head = m_units[first];
    const Unit &tail = m_units[last - 1];
    QString out;
    out.reserve(tail.end - head.start + 512);
    if (head.table >= 0 && !head.opensTable)
        out += m_tables[head.table].openTag + m_tables[head.table].head;
    out += QStringView(m_html).mid(head.start, tail.end - head.start);
    if (tail.table >= 0 && !tail.closesTable)
        out += QStringLiteral("</table>");
    return out;
}
