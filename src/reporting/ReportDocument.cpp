#include "ReportDocument.h"

#include "FileUtil.h"

#include "ReportBuilder.h"
#include "ReportFlow.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>

namespace {

constexpr double kGap = 6.0;

std::atomic<int> g_alive{0};
std::atomic<bool> s_estimates{true};
std::atomic<bool> s_numbersInPlace{true};
double s_estimateError = 0;
std::atomic<int> g_peak{0};

double mmToPx(double mm) { return mm / 25.4 * ReportDocument::Dpi; }

// A text document whose images come from the template's folder only: a name is reduced to its bare
// file name and found there whatever its letter case.
class TemplateTextDocument final : public QTextDocument {
public:
    explicit TemplateTextDocument(QString folder) : m_folder(std::move(folder))
    {
        const int alive = ++g_alive;
        int peak = g_peak.load();
        while (alive > peak && !g_peak.compare_exchange_weak(peak, alive)) {
        }
    }
    ~TemplateTextDocument() override { --g_alive; }

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource)
            return QTextDocument::loadResource(type, name);
        if (m_folder.isEmpty())
            return QVariant();
        const QString bare = QFileInfo(name.isLocalFile() ? name.toLocalFile() : name.path()).fileName();
        const QString path = bare.isEmpty() ? QString() : FileUtil::findFile(m_folder, bare);
        QImage image;
        if (path.isEmpty() || !image.load(path))
            return QVariant();
        return image;
    }

private:
    QString m_folder;
};

}

struct ReportDocument::Block {
    ReportRecord variables;
    std::shared_ptr<const ReportFlow> body;
    double headerHeight = 0;
    double footerHeight = 0;
    double bodyHeight = 0;
    // The column widths a table had where it began, for the pages that reopen it.
    std::map<int, QList<QTextLength>> widths;
};

// A band of a page: units [first, end) of its block's body laid out alone (end < 0: the whole
// body), drawn from its top down. Only where the band lies is kept; the page's body is laid out
// again when the page is painted.
struct ReportDocument::Slice {
    int first = 0;
    int end = 0;
    bool paged = false;  // laid out with the document's own page breaks
    double top = 0;      // the band in the laid-out body
    double bottom = 0;
    double at = 0;       // where it stands below the page header
    int next = -1;       // found from row heights: the unit the next page starts with, to prove
};

struct ReportDocument::Page {
    int block = 0;
    std::vector<Slice> slices;
};

struct ReportDocument::LaidOut {
    int block = 0;
    int first = 0;
    int end = 0;
    bool paged = false;
    std::unique_ptr<QTextDocument> doc;
};

// A page header or footer laid out for one block. Its page numbers stand where the html rendered
// with two marker numbers shows them; each page sets its own numbers there instead of laying the
// part out anew from its html.
struct ReportDocument::Part {
    int block = -1;
    double width = 0;
    bool inPlace = false;
    QString html;   // the last page's html, when the numbers are not set in place
    std::unique_ptr<QTextDocument> doc;
    struct Number {
        int start = 0;
        int length = 0;
        bool count = false;   // NrPagini rather than Pagina
        QTextCharFormat format;
    };
    std::vector<Number> numbers;
    int page = -1;
    int pages = -1;
};

// Finds where one block's body breaks into pages: each page's units are laid out alone, from a few
// more units than the page takes (the first that does not fit tells where the page ends). Only the
// breaks are kept, so a report holds no more laid-out pages at its end than at its start.
class ReportDocument::Pager {
public:
    // tick is asked at each page with the units done; false stops the layout.
    Pager(const ReportDocument &owner, int index, Block &block, std::function<bool(int pages, int units)> tick,
          bool estimates = false)
        : m_owner(owner), m_index(index), m_block(block), m_flow(*block.body), m_height(block.bodyHeight),
          m_tick(std::move(tick)), m_estimates(estimates)
    {
    }

    bool stopped() const { return m_stopped; }
    int estimated() const { return m_estimatedPages; }

    // Whether the body laid out for a page found from row heights ends that page where it was found.
    bool proves(const Slice &slice, QTextDocument &body)
    {
        // Rows stack down the page, so where the page ends is told by the rows around the cut alone.
        Chunk chunk = locate(body, slice.first, slice.end, m_height, slice.next - 1);
        if (!chunk.ok)
            return false;
        const int c = fit(chunk, slice.first, slice.end, m_height);
        return c == slice.next && c > slice.first && c < slice.end
            && std::abs(cut(chunk, slice.first, c) - slice.bottom) < 1e-6;
    }

    std::vector<std::vector<Slice>> run()
    {
        const int n = m_flow.size();
        int s = 0;
        double y = 0;
        int guess = 48;
        while (s < n) {
            if (m_tick && !m_tick(int(m_pages.size()), s)) {
                m_stopped = true;
                return {};
            }
            const double avail = m_height - y;
            int e = std::min(n, s + std::max(2, guess));
            Chunk chunk;
            int c = s;
            if (y == 0 && estimate(s, avail, std::max(2, guess), chunk)) {
                e = s + int(chunk.top.size());
                c = fit(chunk, s, e, avail);
                if (c > s && c < e) {
                    Slice slice{s, e, false, 0, cut(chunk, s, c), 0};
                    slice.next = c;
                    m_slices.push_back(slice);
                    guess = nextGuess(chunk, s, c);
                    s = c;
                    ++m_estimatedPages;
                    closePage();
                    continue;
                }
                e = std::min(n, s + std::max(2, guess));
            }
            for (;;) {
                chunk = measure(s, e, avail);
                if (!chunk.ok)
                    return whole();
                c = fit(chunk, s, e, avail);
                if (c < e || e == n)
                    break;
                e = std::min(n, e + std::max(4, (e - s) / 4));
            }
            if (m_estimates)
                learn(chunk, s, e, y == 0);
            if (c > s) {
                const double used = c < e ? cut(chunk, s, c) : chunk.end;
                m_slices.push_back(Slice{s, e, false, 0, used, y});
                keep(s, e, false, std::move(chunk.doc));
                guess = nextGuess(chunk, s, c);
                s = c;
                if (s < n) {
                    closePage();
                    y = 0;
                } else {
                    y += used;
                }
            } else if (y > 0) {
                closePage();
                y = 0;
            } else {
                // Taller than a page by itself: the document's own pagination splits it.
                y = paginate(s, s + 1);
                ++s;
            }
        }
        closePage();
        return std::move(m_pages);
    }

private:
    struct Chunk {
        std::unique_ptr<QTextDocument> doc;
        std::vector<double> top, bottom;   // per unit of the run
        std::vector<std::pair<QTextTable *, int>> rowOf;   // per unit: its table and first row
        double end = 0;
        bool ok = false;
    };

    // What the pages laid out so far showed of the rows of one table whose columns have set widths:
    // each column's font, width and wrapping, and how tall a row stands for the lines its cells
    // take, at the top of a page and below another row.
    struct Column {
        bool known = false;
        QString attributes;
        QFont font;
        double width = 0;
        QTextOption option;
        QHash<QString, int> lines;   // texts told by shaping them
        std::vector<float> advances;  // of the first 256 characters, found as they come
    };
    int m_table = -1;
    bool m_usable = true;
    std::vector<Column> m_columns;
    double m_top = -1;      // where the first row's unit starts on a page (its table reopened)
    double m_offset = -1;   // from there to the first row's cells
    double m_gap = -1;      // from a row's cells' bottom to the next row's cells
    QHash<int, double> m_cell;   // a cell's height by column and lines (column * 256 + lines)

    static bool same(double a, double b) { return std::abs(a - b) < 1e-6; }
    // Keeps value under key, or says that it contradicts what was seen before.
    bool note(QHash<int, double> &table, int key, double value)
    {
        const auto it = table.constFind(key);
        if (it == table.constEnd()) {
            table.insert(key, value);
            return true;
        }
        return same(*it, value);
    }
    bool note(double &seen, double value)
    {
        if (seen < 0)
            seen = value;
        return same(seen, value);
    }

    // The cells of a row that is nothing but plain text cells: their attributes and texts as the
    // document reads them (entities resolved, white space folded). False for anything else.
    static bool cellsOf(QStringView html, QStringList &attributes, QStringList &texts)
    {
        int i = 0;
        const int n = int(html.size());
        const auto skip = [&] { while (i < n && html[i].isSpace()) ++i; };
        const auto take = [&](QLatin1String what) {
            if (html.mid(i, what.size()).compare(what, Qt::CaseInsensitive) != 0)
                return false;
            i += int(what.size());
            return true;
        };
        skip();
        if (!take(QLatin1String("<tr>")))
            return false;
        for (;;) {
            skip();
            if (take(QLatin1String("</tr>")))
                break;
            if (!take(QLatin1String("<td")))
                return false;
            const int close = int(html.indexOf(QLatin1Char('>'), i));
            const int end = int(html.indexOf(QLatin1String("</td>"), close + 1, Qt::CaseInsensitive));
            if (close < 0 || end < 0)
                return false;
            const QStringView text = html.mid(close + 1, end - close - 1);
            if (text.contains(QLatin1Char('<')))
                return false;
            const QString attrs = html.mid(i, close - i).toString();
            if (attrs.contains(QLatin1String("span"), Qt::CaseInsensitive) || attrs.contains(QLatin1Char('/')))
                return false;
            QString plain = text.toString();
            if (plain.contains(QLatin1Char('&'))) {
                plain.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"))
                    .replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&apos;"), QLatin1String("'"));
                if (plain.count(QLatin1Char('&')) != plain.count(QLatin1String("&amp;")))
                    return false;
                plain.replace(QLatin1String("&amp;"), QLatin1String("&"));
            }
            attributes << attrs.simplified();
            texts << plain.simplified();
            i = end + 5;
        }
        skip();
        return i == n;
    }

    // A width no less than the text's in the column's font: the sum of its letters' advances, each
    // with half a dot more for any kerning; past the first 256 characters, none that fits.
    static double widthBound(Column &column, const QString &text)
    {
        if (column.advances.empty())
            column.advances.assign(256, -1.0f);
        double width = 0;
        for (const QChar ch : text) {
            if (ch.unicode() >= column.advances.size())
                return std::numeric_limits<double>::max();
            float &advance = column.advances[ch.unicode()];
            if (advance < 0)
                advance = float(QFontMetricsF(column.font).horizontalAdvance(ch));
            width += double(advance) + 0.5;
        }
        return width;
    }

    // The lines a text takes in its column; -1 when that cannot be told for sure.
    int linesOf(Column &column, const QString &text) const
    {
        if (text.isEmpty())
            return 1;
        // Clearly narrower than the column: one line, told from its letters without shaping it.
        if (widthBound(column, text) < column.width - 1.0)
            return 1;
        // A text seen before (a client's name on each of its invoices) is shaped once.
        if (const auto it = column.lines.constFind(text); it != column.lines.constEnd())
            return *it;
        if (column.lines.size() > 20000)
            column.lines.clear();
        if (QFontMetricsF(column.font).horizontalAdvance(text) < column.width - 1.0) {
            column.lines.insert(text, 1);
            return 1;
        }
        QTextLayout layout(text, column.font);
        layout.setTextOption(column.option);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(column.width);
            // A word wider than the column would widen it on its page.
            if (line.naturalTextWidth() > column.width + 1e-6)
                lines = -1000;
            ++lines;
        }
        layout.endLayout();
        const int result = lines < 0 ? -1 : lines;
        column.lines.insert(text, result);
        return result;
    }

    // A row of the table whose rows are known: whether it is one, and the height of its tallest cell.
    bool tallest(int unit, QStringView html, double &height)
    {
        const ReportFlow::Unit &u = m_flow.units()[size_t(unit)];
        if (u.table != m_table || u.rows != 1 || u.opensTable || u.closesTable)
            return false;
        QStringList attributes, texts;
        if (!cellsOf(html, attributes, texts) || texts.size() != int(m_columns.size()))
            return false;
        height = 0;
        for (int c = 0; c < texts.size(); ++c) {
            Column &column = m_columns[size_t(c)];
            if (!column.known || column.attributes != attributes[c])
                return false;
            const int lines = linesOf(column, texts[c]);
            if (lines < 1 || lines > 250)
                return false;
            const auto it = m_cell.constFind(c * 256 + lines);
            if (it == m_cell.constEnd())
                return false;
            height = std::max(height, *it);
        }
        return true;
    }

    // Learns from a laid-out run [s, ...) what its rows show: each cell's height for its lines, where
    // rows stand. A row that the heights learnt would not place where it stands stops the finding of
    // pages from row heights for this body.
    void learn(const Chunk &chunk, int s, int e, bool atTop)
    {
        if (!m_usable || !chunk.doc)
            return;
        QAbstractTextDocumentLayout *layout = chunk.doc->documentLayout();
        // The last unit laid out closes its table, whose bottom border it takes.
        const int measured = std::min(int(chunk.top.size()), e - s - 1);
        const QString text = m_flow.raw(s, s + measured);
        const qint64 base = m_flow.units()[size_t(s)].start;
        bool previousRow = false;
        for (int k = 0; k < measured && m_usable; ++k) {
            const ReportFlow::Unit &u = m_flow.units()[size_t(s + k)];
            const auto [table, row] = chunk.rowOf[size_t(k)];
            const bool plain = table && u.table >= 0 && u.rows == 1 && !u.opensTable && !u.closesTable;
            if (plain && m_table < 0) {
                const QList<QTextLength> widths = table->format().columnWidthConstraints();
                if (widths.size() != table->columns()
                    || std::any_of(widths.begin(), widths.end(),
                                   [](const QTextLength &w) { return w.type() == QTextLength::VariableLength; })) {
                    m_usable = false;
                    return;
                }
                m_table = u.table;
                m_columns.assign(size_t(table->columns()), Column());
            }
            bool known = plain && u.table == m_table;
            QStringList attributes, texts;
            const QStringView html = QStringView(text).mid(u.start - base, u.end - u.start);
            if (known && (!cellsOf(html, attributes, texts) || texts.size() != table->columns()))
                known = false;
            std::vector<std::pair<int, QRectF>> cells;   // key and rect of each cell
            for (int c = 0; known && c < texts.size(); ++c) {
                const QTextTableCell cell = table->cellAt(row, c);
                const QTextBlock block = chunk.doc->findBlock(cell.firstPosition());
                if (block != chunk.doc->findBlock(cell.lastPosition()) || !block.layout() || block.layout()->lineCount() < 1) {
                    known = false;
                    break;
                }
                Column &column = m_columns[size_t(c)];
                QFont font;
                bool first = true;
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QFont f = it.fragment().charFormat().font().resolve(chunk.doc->defaultFont());
                    if (!first && f != font)
                        known = false;
                    font = f;
                    first = false;
                }
                if (first)
                    font = block.charFormat().font().resolve(chunk.doc->defaultFont());
                if (!known)
                    break;
                const double width = block.layout()->lineAt(0).width();
                if (!column.known) {
                    column = Column{true, attributes[c], font, width, block.layout()->textOption(), {}};
                } else if (column.attributes != attributes[c]) {
                    known = false;
                    break;
                } else if (column.font != font || !same(column.width, width)) {
                    m_usable = false;
                    return;
                }
                const int lines = linesOf(column, texts[c]);
                if (lines < 0) {
                    known = false;
                    break;
                }
                if (lines != block.layout()->lineCount()) {
                    m_usable = false;
                    return;
                }
                cells.emplace_back(c * 256 + lines, layout->blockBoundingRect(block));
            }
            if (known) {
                double top = cells.front().second.top();
                for (const auto &cell : cells)
                    top = std::min(top, cell.second.top());
                for (const auto &cell : cells)
                    m_usable = m_usable && note(m_cell, cell.first, cell.second.bottom() - top);
                if (k == 0 && atTop)
                    m_usable = m_usable && note(m_top, chunk.top[0]) && note(m_offset, top - chunk.top[0]);
                if (k > 0 && previousRow)
                    m_usable = m_usable && note(m_gap, top - chunk.bottom[size_t(k - 1)]);
                // The row stands where the heights learnt put it.
                if (m_usable && (k > 0 || atTop)) {
                    double tallest = 0;
                    for (const auto &cell : cells)
                        tallest = std::max(tallest, m_cell.value(cell.first));
                    m_usable = same(chunk.bottom[size_t(k)], top + tallest) && (k > 0 || same(chunk.top[0], m_top));
                }
            }
            previousRow = known;
        }
    }

    // The tops and bottoms of units from s, found from the heights learnt, up to the first that
    // ends below avail; false when a unit on the way is not a row of a kind already seen.
    bool estimate(int s, double avail, int guess, Chunk &chunk)
    {
        if (!m_estimates || !m_usable || m_table < 0 || m_top < 0 || m_offset < 0 || m_gap < 0)
            return false;
        const int n = m_flow.size();
        const double error = s_estimateError;
        double bottom = 0;
        int k = s;
        while (k < n) {
            const int to = std::min(n, k + guess + 4);
            const QString text = m_flow.raw(k, to);
            const qint64 base = m_flow.units()[size_t(k)].start;
            for (; k < to; ++k) {
                const ReportFlow::Unit &u = m_flow.units()[size_t(k)];
                double height = 0;
                if (!tallest(k, QStringView(text).mid(u.start - base, u.end - u.start), height))
                    return false;
                const bool first = k == s;
                const double top = first ? m_top : bottom + m_gap;
                bottom = (first ? m_top + m_offset : top) + height + error;
                chunk.top.push_back(top);
                chunk.bottom.push_back(bottom);
                if (bottom > avail) {
                    chunk.end = bottom;
                    chunk.ok = true;
                    return true;
                }
            }
        }
        return false;
    }

    // The first pages' bodies stay laid out: a report of a few dozen pages is not laid out twice,
    // and a preview opens on its first page at once.
    void keep(int first, int end, bool paged, std::unique_ptr<QTextDocument> doc)
    {
        auto &kept = m_owner.m_laidOut;
        if (kept.size() < size_t(KeptPages))
            kept.push_back(LaidOut{m_index, first, end, paged, std::move(doc)});
    }

    void closePage()
    {
        m_pages.push_back(std::move(m_slices));
        m_slices.clear();
    }

    // The body as one paginated document: for a flow the cut did not recognise.
    std::vector<std::vector<Slice>> whole()
    {
        m_pages.clear();
        m_slices.clear();
        auto &kept = m_owner.m_laidOut;
        kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const LaidOut &l) { return l.block == m_index; }),
                   kept.end());
        paginate(0, -1);
        closePage();
        return std::move(m_pages);
    }

    // Lays out units [first, end) with the document's own page breaks; every page but the last is
    // closed, and the last stays open with the height it used returned.
    double paginate(int first, int end)
    {
        std::unique_ptr<QTextDocument> doc = m_owner.layoutBody(m_block, first, end, true);
        const double bottom = contentBottom(*doc);
        keep(first, end, true, std::move(doc));
        const int last = std::max(0, int(std::ceil(bottom / m_height)) - 1);
        for (int p = 0; p < last; ++p) {
            m_slices.push_back(Slice{first, end, true, p * m_height, (p + 1) * m_height, 0});
            closePage();
        }
        m_slices.push_back(Slice{first, end, true, last * m_height, std::max(bottom, last * m_height), 0});
        return bottom - last * m_height;
    }

    static double contentBottom(const QTextDocument &doc)
    {
        QAbstractTextDocumentLayout *layout = doc.documentLayout();
        double bottom = 0;
        for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
            const QRectF r = it.currentFrame() ? layout->frameBoundingRect(it.currentFrame())
                                               : layout->blockBoundingRect(it.currentBlock());
            bottom = std::max(bottom, r.bottom());
        }
        return bottom;
    }

    // Units [s, e) laid out unpaginated, with the top and bottom of each up to the first that ends
    // below avail; not ok when the document does not hold the tables and rows the cut expects.
    Chunk measure(int s, int e, double avail)
    {
        std::unique_ptr<QTextDocument> doc = m_owner.layoutBody(m_block, s, e, false);
        Chunk chunk = locate(*doc, s, e, avail);
        chunk.doc = std::move(doc);
        return chunk;
    }

    // Units before from are only counted (their rows found), not measured: they stand at the top.
    Chunk locate(QTextDocument &doc, int s, int e, double avail, int from = 0)
    {
        Chunk chunk;
        QAbstractTextDocumentLayout *layout = doc.documentLayout();
        struct Item {
            QTextFrame *frame;
            QTextBlock block;
        };
        std::vector<Item> items;
        for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it)
            items.push_back(Item{it.currentFrame(), it.currentBlock()});
        const auto rectOf = [&](const Item &item) {
            return item.frame ? layout->frameBoundingRect(item.frame) : layout->blockBoundingRect(item.block);
        };

        const auto &units = m_flow.units();
        size_t k = 0;
        double prev = 0;
        QTextTable *table = nullptr;
        int row = 0;
        for (int u = s; u < e; ++u) {
            const ReportFlow::Unit &unit = units[u];
            double top = 0, bottom = 0;
            if (unit.table < 0) {
                table = nullptr;
                int frames = 0;
                bool any = false;
                for (; k < items.size(); ++k) {
                    if (items[k].frame && frames == unit.frames)
                        break;
                    if (items[k].frame)
                        ++frames;
                    const QRectF r = rectOf(items[k]);
                    top = any ? std::min(top, r.top()) : r.top();
                    bottom = any ? std::max(bottom, r.bottom()) : r.bottom();
                    any = true;
                }
                if (frames != unit.frames)
                    return chunk;
                if (!any)
                    top = bottom = prev;
                top = std::max(top, prev);
                bottom = std::max(bottom, top);
            } else {
                const bool first = !table || u == s || unit.opensTable;
                if (first) {
                    while (k < items.size() && !items[k].frame)
                        ++k;
                    table = k < items.size() ? qobject_cast<QTextTable *>(items[k].frame) : nullptr;
                    if (!table)
                        return chunk;
                    ++k;
                    row = m_flow.tables()[unit.table].headRows;
                    if (unit.opensTable)
                        m_block.widths[unit.table] = table->format().columnWidthConstraints();
                }
                if (row + unit.rows > table->rows())
                    return chunk;
                const QRectF frame = layout->frameBoundingRect(table);
                top = first ? frame.top() : 1e300;
                bottom = -1e300;
                const bool measured = u >= from || unit.opensTable || unit.closesTable;
                if (!measured)
                    top = bottom = prev;
                for (int r = row; measured && r < row + unit.rows; ++r) {
                    for (int col = 0; col < table->columns(); ++col) {
                        const QTextTableCell cell = table->cellAt(r, col);
                        if (cell.row() != r || cell.column() != col)
                            continue;
                        const QTextBlock first = doc.findBlock(cell.firstPosition());
                        const QTextBlock last = doc.findBlock(cell.lastPosition());
                        const QRectF r1 = layout->blockBoundingRect(first);
                        const QRectF r2 = last == first ? r1 : layout->blockBoundingRect(last);
                        top = std::min(top, r1.top());
                        bottom = std::max(bottom, r2.bottom());
                    }
                }
                row += unit.rows;
                const bool lastOfTable = unit.closesTable || u == e - 1;
                if (lastOfTable) {
                    if (row != table->rows())
                        return chunk;
                    bottom = std::max(bottom, frame.bottom());
                }
                top = std::max(top, prev);
                bottom = std::max(bottom, top);
            }
            chunk.top.push_back(top);
            chunk.bottom.push_back(bottom);
            chunk.rowOf.emplace_back(unit.table < 0 ? nullptr : table, row - (unit.table < 0 ? 0 : unit.rows));
            prev = bottom;
            // The units after the first that cannot fit are not needed.
            if (bottom > avail)
                break;
        }
        chunk.end = std::max(prev, contentBottom(doc));
        chunk.ok = true;
        return chunk;
    }

    // Where a page holding units [s, c) of the chunk ends: halfway between unit c-1 and unit c (the
    // borders between two rows meet there), just above it so that unit c is not drawn at all.
    static double cut(const Chunk &chunk, int s, int c)
    {
        const double below = chunk.bottom[c - 1 - s];
        const double next = chunk.top[c - s];
        return std::max(below, (below + next) / 2 - 0.05);
    }

    // How many units from s fit in avail: the end of [s, c) for the largest such c.
    static int fit(const Chunk &chunk, int s, int e, double avail)
    {
        int c = s;
        const int measured = s + int(chunk.top.size());
        while (c < e) {
            if (c + 1 < e && c + 1 >= measured)
                break;
            const double bottom = c + 1 < e ? cut(chunk, s, c + 1) : chunk.end;
            if (bottom > avail)
                break;
            ++c;
        }
        return c;
    }

    // Units to lay out for the next page: as many as fit at the mean height units took here, and
    // two more, so that the first that does not fit is among them.
    int nextGuess(const Chunk &chunk, int s, int c) const
    {
        const int from = c - s > 1 ? 1 : 0;   // the first unit may carry a title or a heading
        const double each = (chunk.bottom[c - 1 - s] - chunk.top[from]) / (c - s - from);
        return each > 0 ? int(m_height / each) + 2 : 48;
    }

    const ReportDocument &m_owner;
    int m_index;
    Block &m_block;
    const ReportFlow &m_flow;
    double m_height;
    std::function<bool(int pages, int units)> m_tick;
    bool m_stopped = false;
    bool m_estimates = false;
    int m_estimatedPages = 0;
    std::vector<Slice> m_slices;
    std::vector<std::vector<Slice>> m_pages;
};

ReportDocument::ReportDocument() : m_template(std::make_shared<ReportTemplate>()) {}
ReportDocument::~ReportDocument() = default;

bool ReportDocument::landscape() const { return m_template->landscape(); }

void ReportDocument::setEstimates(bool on) { s_estimates = on; }
void ReportDocument::setEstimateError(double px) { s_estimateError = px; }
void ReportDocument::setNumbersInPlace(bool on) { s_numbersInPlace = on; }

bool ReportDocument::layoutExactly(const Preparing &preparing) const
{
    // The pages are a cache of the report's layout: laying them out again changes no content.
    auto *self = const_cast<ReportDocument *>(this);
    self->m_exact = true;
    return self->layout(preparing);
}

bool ReportDocument::settle(const Preparing &preparing) const
{
    if (m_estimated == 0)
        return true;
    auto *self = const_cast<ReportDocument *>(this);
    for (int p = 0; p < m_pageCount; ++p) {
        if (preparing && !preparing(p, p * 100 / m_pageCount)) {
            self->m_pages.clear();
            m_laidOut.clear();
            self->m_pageCount = 0;
            self->m_estimated = 0;
            return false;
        }
        Page &page = self->m_pages[size_t(p)];
        for (Slice &slice : page.slices) {
            if (slice.next < 0)
                continue;
            // The first pages stay laid out for the preview to open on; the others are let go.
            std::unique_ptr<QTextDocument> body;
            QTextDocument &laidOut = p < KeptPages ? bodyOf(page.block, slice)
                                                   : *(body = layoutBody(m_blocks[size_t(page.block)], slice.first,
                                                                         slice.end, slice.paged));
            if (!proven(page.block, slice, laidOut))
                return layoutExactly(preparing);
            slice.next = -1;
        }
    }
    self->m_estimated = 0;
    return true;
}

bool ReportDocument::proven(int block, const Slice &slice, QTextDocument &body) const
{
    Pager pager(*this, block, const_cast<Block &>(m_blocks[size_t(block)]), {});
    return pager.proves(slice, body);
}

int ReportDocument::documentsAlive() { return g_alive.load(); }
int ReportDocument::documentsPeak() { return g_peak.load(); }
void ReportDocument::resetDocumentsPeak() { g_peak = g_alive.load(); }

std::unique_ptr<QTextDocument> ReportDocument::makeDocument(const QString &html, double width) const
{
    auto doc = std::make_unique<TemplateTextDocument>(m_template->folder());
    doc->setDocumentMargin(0);
    doc->setDefaultStyleSheet(m_template->styleSheet());
    doc->setTextWidth(width);
    doc->setHtml(html);
    return doc;
}

std::unique_ptr<QTextDocument> ReportDocument::layoutBody(const Block &block, int first, int end, bool paged) const
{
    const ReportFlow &flow = *block.body;
    auto doc = makeDocument(end < 0 ? flow.source() : flow.html(first, end), m_bodyWidth);
    if (paged)
        doc->setPageSize(QSizeF(m_bodyWidth, block.bodyHeight));
    // A table reopened on a later page keeps the column widths it had where it began.
    const ReportFlow::Unit *unit = end > first ? &flow.units()[size_t(first)] : nullptr;
    if (unit && unit->table >= 0 && !unit->opensTable) {
        const auto widths = block.widths.find(unit->table);
        for (auto it = doc->rootFrame()->begin(); widths != block.widths.end() && !it.atEnd(); ++it) {
            auto *table = qobject_cast<QTextTable *>(it.currentFrame());
            if (!table)
                continue;
            QTextTableFormat format = table->format();
            if (widths->second.size() == table->columns() && format.columnWidthConstraints() != widths->second) {
                format.setColumnWidthConstraints(widths->second);
                table->setFormat(format);
            }
            break;
        }
    }
    return doc;
}

QTextDocument &ReportDocument::bodyOf(int block, const Slice &slice) const
{
    const auto same = [&](const LaidOut &l) {
        return l.block == block && l.first == slice.first && l.end == slice.end && l.paged == slice.paged;
    };
    const auto it = std::find_if(m_laidOut.begin(), m_laidOut.end(), same);
    if (it != m_laidOut.end()) {
        std::rotate(m_laidOut.begin(), it, it + 1);
    } else {
        if (m_laidOut.size() >= size_t(KeptPages))
            m_laidOut.pop_back();
        m_laidOut.insert(m_laidOut.begin(),
                         LaidOut{block, slice.first, slice.end, slice.paged,
                                 layoutBody(m_blocks[size_t(block)], slice.first, slice.end, slice.paged)});
    }
    return *m_laidOut.front().doc;
}

namespace {

// Numbers no page shows, whose digits appear nowhere else in a part.
constexpr int kPageMark = 918273;
constexpr int kCountMark = 917364;

}

QTextDocument &ReportDocument::partDocument(int part, int block, int number) const
{
    const auto render = [&](int page, int pages) {
        const ReportRecord &variables = m_blocks[size_t(block)].variables;
        return part == 0 ? m_template->renderPageHeader(variables, page, pages)
                         : m_template->renderPageFooter(variables, page, pages);
    };
    std::unique_ptr<Part> &p = m_part[part];
    if (!p || p->block != block || p->width != m_bodyWidth) {
        p = std::make_unique<Part>();
        p->block = block;
        p->width = m_bodyWidth;
        const QString marked = render(kPageMark, kCountMark);
        const QString page = QString::number(kPageMark), count = QString::number(kCountMark);
        const auto numbered = [&](int n, int of) {
            return QString(marked).replace(page, QString::number(n)).replace(count, QString::number(of));
        };
        // The numbers are set in place only where the html shows them as plain digits and nothing
        // else in it depends on them.
        p->inPlace = s_numbersInPlace && render(7, 12345) == numbered(7, 12345) && render(12345, 12345) == numbered(12345, 12345);
        if (p->inPlace) {
            p->doc = makeDocument(marked, m_bodyWidth);
            for (const auto &[mark, isCount] : {std::pair{page, false}, std::pair{count, true}}) {
                for (QTextCursor found = p->doc->find(mark); !found.isNull(); found = p->doc->find(mark, found)) {
                    QTextCursor at(p->doc.get());
                    at.setPosition(found.selectionStart() + 1);
                    p->numbers.push_back(Part::Number{found.selectionStart(), int(mark.size()), isCount, at.charFormat()});
                }
            }
            std::sort(p->numbers.begin(), p->numbers.end(),
                      [](const Part::Number &a, const Part::Number &b) { return a.start < b.start; });
            // A number the text does not show (in an attribute, say) is left to the html.
            if (p->numbers.size() != size_t(marked.count(page) + marked.count(count))) {
                p->inPlace = false;
                p->doc.reset();
                p->numbers.clear();
            }
        }
    }
    if (!p->inPlace) {
        const QString html = render(number, m_pageCount);
        if (!p->doc || p->html != html) {
            p->doc = makeDocument(html, m_bodyWidth);
            p->html = html;
        }
        return *p->doc;
    }
    if (p->page != number || p->pages != m_pageCount) {
        // From the last number back, so that the places of those before it stay as they are.
        std::vector<int> before(p->numbers.size());
        for (size_t i = p->numbers.size(); i-- > 0;) {
            Part::Number &n = p->numbers[i];
            const QString shown = QString::number(n.count ? m_pageCount : number);
            before[i] = n.length;
            QTextCursor cursor(p->doc.get());
            cursor.setPosition(n.start);
            cursor.setPosition(n.start + n.length, QTextCursor::KeepAnchor);
            if (cursor.selectedText() != shown)
                cursor.insertText(shown, n.format);
            n.length = int(shown.size());
        }
        int shift = 0;
        for (size_t i = 0; i < p->numbers.size(); ++i) {
            p->numbers[i].start += shift;
            shift += p->numbers[i].length - before[i];
        }
        p->page = number;
        p->pages = m_pageCount;
    }
    return *p->doc;
}

void ReportDocument::build(ReportTemplate tpl, QList<ReportBlock> blocks)
{
    ReportBuilder builder(std::make_shared<const ReportTemplate>(std::move(tpl)));
    qsizetype given = 0;
    for (const ReportBlock &source : std::as_const(blocks))
        given += source.rows.size();
    const ReportBuilder::HeldRows held(given);
    for (ReportBlock &source : blocks) {
        builder.startBlock(source.variables);
        // Each row leaves once it is in the body's text; a long report does not keep them twice.
        const QList<ReportRecord> rows = std::exchange(source.rows, {});
        for (const ReportRecord &row : rows)
            builder.addRow(row);
    }
    blocks.clear();
    builder.finish(*this);
}

bool ReportDocument::build(std::shared_ptr<const ReportTemplate> tpl, std::vector<Body> bodies,
                           const Preparing &preparing)
{
    m_template = std::move(tpl);
    m_blocks.clear();
    m_blocks.reserve(bodies.size());
    for (Body &body : bodies) {
        Block block;
        block.variables = std::move(body.variables);
        block.body = std::move(body.flow);
        m_blocks.push_back(std::move(block));
    }
    return layout(preparing);
}

void ReportDocument::setPaper(const QPageSize &paper)
{
    if (!paper.isValid() || paper.isEquivalentTo(m_paper))
        return;
    m_paper = paper;
    layout();
}

bool ReportDocument::layout(const Preparing &preparing)
{
    m_pages.clear();
    m_estimated = 0;
    m_wrong = false;
    m_laidOut.clear();
    for (auto &part : m_part)
        part.reset();
    const QSizeF paper = m_paper.size(QPageSize::Inch) * Dpi;
    m_pageSize = m_template->landscape() ? paper.transposed() : paper;
    const double margin = mmToPx(m_template->marginMm());
    m_bodyWidth = m_pageSize.width() - 2 * margin;
    const double height = m_pageSize.height() - 2 * margin;

    qint64 units = 0;
    for (const Block &block : m_blocks)
        units += block.body->size();
    qint64 before = 0;
    for (size_t index = 0; index < m_blocks.size(); ++index) {
        Block &block = m_blocks[index];
        // The page number is at most a few digits wide; measure with a wide one.
        const auto header = makeDocument(m_template->renderPageHeader(block.variables, 888, 888), m_bodyWidth);
        const auto footer = makeDocument(m_template->renderPageFooter(block.variables, 888, 888), m_bodyWidth);
        block.headerHeight = header->isEmpty() ? 0 : header->size().height() + kGap;
        block.footerHeight = footer->isEmpty() ? 0 : footer->size().height() + kGap;
        block.bodyHeight = std::max(height - block.headerHeight - block.footerHeight, height / 4);
        block.widths.clear();
        std::function<bool(int, int)> tick;
        if (preparing) {
            tick = [&](int pages, int done) {
                return preparing(int(m_pages.size()) + pages,
                                 units ? int((before + done) * 100 / units) : 0);
            };
        }
        Pager pager(*this, int(index), block, tick, !m_exact && s_estimates);
        for (auto &slices : pager.run())
            m_pages.push_back(Page{int(index), std::move(slices)});
        m_estimated += pager.estimated();
        if (pager.stopped() || !block.body->error().isEmpty()) {
            m_pages.clear();
            m_laidOut.clear();
            m_pageCount = 0;
            return false;
        }
        before += block.body->size();
    }
    m_pageCount = int(m_pages.size());
    return true;
}

void ReportDocument::paintPage(QPainter &painter, int page) const
{
    if (page < 0 || page >= m_pageCount)
        return;
    const Page &p = m_pages[size_t(page)];
    const Block &b = m_blocks[size_t(p.block)];
    const double margin = mmToPx(m_template->marginMm());
    const double width = m_bodyWidth;
    const int number = page + 1;

    // Only the transform is set and put back: a saved and restored painter writes its whole state
    // to a PDF again, three times a page.
    const QTransform transform = painter.transform();
    painter.translate(margin, margin);
    drawPart(painter, partDocument(0, p.block, number), QRectF(0, 0, width, b.headerHeight));

    for (const Slice &slice : p.slices) {
        const double height = slice.bottom - slice.top;
        QTextDocument &body = bodyOf(p.block, slice);
        if (slice.next >= 0 && !proven(p.block, slice, body))
            m_wrong = true;
        const QTransform page = painter.transform();
        painter.translate(0, b.headerHeight + slice.at - slice.top);
        // The band is clipped: the rows laid out below the page's cut are not drawn.
        body.drawContents(&painter, QRectF(0, slice.top, width, height));
        painter.setTransform(page);
    }

    const double footerTop = m_pageSize.height() - 2 * margin - b.footerHeight + kGap;
    painter.translate(0, footerTop);
    drawPart(painter, partDocument(1, p.block, number), QRectF(0, 0, width, b.footerHeight));
    painter.setTransform(transform);
}

void ReportDocument::drawPart(QPainter &painter, QTextDocument &part, const QRectF &rect)
{
    // A header or footer is laid out within its own height: nothing of it needs clipping.
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = rect;
    part.documentLayout()->draw(&painter, context);
}

QImage ReportDocument::pageImage(int page, double zoom) const
{
    QImage image = paintedPage(page, zoom);
    if (m_wrong) {
        // A page found from row heights was not as found: every page is laid out again.
        layoutExactly();
        image = paintedPage(page, zoom);
    }
    return image;
}

QImage ReportDocument::paintedPage(int page, double zoom) const
{
    const QSize size = (m_pageSize * zoom).toSize();
    QImage image(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(zoom, zoom);
    paintPage(painter, page);
    return image;
}

QString ReportDocument::error() const
{
    for (const Block &block : m_blocks)
        if (block.body && !block.body->error().isEmpty())
            return block.body->error();
    return QString();
}

bool ReportDocument::print(QPagedPaintDevice &device, const ReportPrintOptions &options) const
{
    if (options.paper.isValid() && !options.paper.isEquivalentTo(m_paper)) {
        // Laid out again for the paper, the pages laid out for the screen are let go first.
        m_laidOut.clear();
        ReportDocument other;
        other.m_template = m_template;
        for (const Block &block : m_blocks)
            other.m_blocks.push_back(Block{block.variables, block.body, 0, 0, 0, {}});
        other.m_paper = options.paper;
        if (!other.layout(options.preparing)) {
            if (auto *printer = dynamic_cast<QPrinter *>(&device))
                printer->abort();
            return false;
        }
        if (other.printPages(device, options))
            return true;
        if (!other.m_wrong || !error().isEmpty())
            return false;
        other.layoutExactly();
        return other.printPages(device, options);
    }
    if (printPages(device, options))
        return true;
    if (!m_wrong || !error().isEmpty())
        return false;
    layoutExactly();
    return printPages(device, options);
}

bool ReportDocument::printPages(QPagedPaintDevice &device, const ReportPrintOptions &options) const
{
    device.setPageLayout(QPageLayout(m_paper, landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    const int first = std::max(1, options.fromPage) - 1;
    const int last = options.toPage > 0 ? std::min(options.toPage, m_pageCount) - 1 : m_pageCount - 1;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRect paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    const double scale = paper.width() / m_pageSize.width();
    // A printer drops the pages it was given; a printer's file is not left half written; any other
    // file is left to its writer.
    const auto dropPrinted = [&] {
        auto *printer = dynamic_cast<QPrinter *>(&device);
        if (printer)
            printer->abort();
        painter.end();
        if (printer && printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
            QFile::remove(printer->outputFileName());
        return false;
    };
    bool firstPage = true;
    const int copies = std::max(1, options.copies);
    const int total = copies * std::max(0, last - first + 1);
    int done = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (int i = first; i <= last; ++i) {
            if (options.progress && !options.progress(done++, total))
                return dropPrinted();
            if (!firstPage)
                device.newPage();
            firstPage = false;
            const QTransform transform = painter.transform();
            painter.scale(scale, scale);
            paintPage(painter, i);
            painter.setTransform(transform);
            // A page drawn from text that could not be read back: nothing is printed.
            if (!error().isEmpty())
                return dropPrinted();
            if (m_wrong) {
                // Its pages are not as counted: the caller lays them out again and starts anew.
                if (auto *printer = dynamic_cast<QPrinter *>(&device))
                    printer->abort();
                painter.end();
                return false;
            }
        }
    }
    return painter.end();
}

bool ReportDocument::writePdf(const QString &path, QString *error,
                              const std::function<bool(int done, int total)> &progress) const
{
    const bool written = writePdfOnce(path, error, progress);
    if (!m_wrong || !this->error().isEmpty())
        return written;
    // A page was not as found: laid out again whole, the file is written anew.
    layoutExactly();
    return writePdfOnce(path, error, progress);
}

bool ReportDocument::writePdfOnce(const QString &path, QString *error,
                                  const std::function<bool(int done, int total)> &progress) const
{
    // Written beside the file and put in its place only when whole.
    QSaveFile file(path);
    bool stopped = false;
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Tolvanix"));
        writer.setResolution(300);
        ReportPrintOptions options{1, 0, 1, m_paper, {}};
        if (progress)
            options.progress = [&](int done, int total) { return !(stopped = !progress(done, total)); };
        written = print(writer, options);
    }
    if (written && file.commit())
        return true;
    file.cancelWriting();
    if (error)
        *error = stopped                         ? QString()
            : !this->error().isEmpty() ? this->error()
                                       : QStringLiteral("Fisierul %1 nu poate fi scris").arg(path);
    return false;
}
