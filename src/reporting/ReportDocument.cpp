#include "ReportDocument.h"

#include "FileUtil.h"

#include "ReportBuilder.h"
#include "ReportFlow.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

namespace {

constexpr double kGap = 6.0;

std::atomic<int> g_alive{0};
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

// Finds where one block's body breaks into pages: each page's units are laid out alone, from a few
// more units than the page takes (the first that does not fit tells where the page ends). Only the
// breaks are kept, so a report holds no more laid-out pages at its end than at its start.
class ReportDocument::Pager {
public:
    // tick is asked at each page with the units done; false stops the layout.
    Pager(const ReportDocument &owner, int index, Block &block, std::function<bool(int pages, int units)> tick)
        : m_owner(owner), m_index(index), m_block(block), m_flow(*block.body), m_height(block.bodyHeight),
          m_tick(std::move(tick))
    {
    }

    bool stopped() const { return m_stopped; }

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
            for (;;) {
                chunk = measure(s, e, avail);
                if (!chunk.ok)
                    return whole();
                c = fit(chunk, s, e, avail);
                if (c < e || e == n)
                    break;
                e = std::min(n, e + std::max(4, (e - s) / 4));
            }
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
        double end = 0;
        bool ok = false;
    };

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
        Chunk chunk;
        chunk.doc = m_owner.layoutBody(m_block, s, e, false);
        QTextDocument &doc = *chunk.doc;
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
                for (int r = row; r < row + unit.rows; ++r) {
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
    std::vector<Slice> m_slices;
    std::vector<std::vector<Slice>> m_pages;
};

ReportDocument::ReportDocument() : m_template(std::make_shared<ReportTemplate>()) {}
ReportDocument::~ReportDocument() = default;

bool ReportDocument::landscape() const { return m_template->landscape(); }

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

QTextDocument &ReportDocument::partDocument(int part, const QString &html, double width) const
{
    if (!m_partDoc[part] || m_partHtml[part] != html || m_partDoc[part]->textWidth() != width) {
        m_partDoc[part] = makeDocument(html, width);
        m_partHtml[part] = html;
    }
    return *m_partDoc[part];
}

void ReportDocument::build(ReportTemplate tpl, QList<ReportBlock> blocks)
{
    ReportBuilder builder(std::make_shared<const ReportTemplate>(std::move(tpl)));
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
    m_laidOut.clear();
    for (auto &doc : m_partDoc)
        doc.reset();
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
        Pager pager(*this, int(index), block, tick);
        for (auto &slices : pager.run())
            m_pages.push_back(Page{int(index), std::move(slices)});
        if (pager.stopped()) {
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

    painter.save();
    painter.translate(margin, margin);
    partDocument(0, m_template->renderPageHeader(b.variables, number, m_pageCount), width)
        .drawContents(&painter, QRectF(0, 0, width, b.headerHeight));

    for (const Slice &slice : p.slices) {
        const double height = slice.bottom - slice.top;
        painter.save();
        painter.translate(0, b.headerHeight + slice.at - slice.top);
        bodyOf(p.block, slice).drawContents(&painter, QRectF(0, slice.top, width, height));
        painter.restore();
    }

    const double footerTop = m_pageSize.height() - 2 * margin - b.footerHeight + kGap;
    painter.translate(0, footerTop);
    partDocument(1, m_template->renderPageFooter(b.variables, number, m_pageCount), width)
        .drawContents(&painter, QRectF(0, 0, width, b.footerHeight));
    painter.restore();
}

QImage ReportDocument::pageImage(int page, double zoom) const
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
        return other.printPages(device, options);
    }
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
    bool firstPage = true;
    const int copies = std::max(1, options.copies);
    const int total = copies * std::max(0, last - first + 1);
    int done = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (int i = first; i <= last; ++i) {
            if (options.progress && !options.progress(done++, total)) {
                // A printer drops the pages it was given; a printer's file is not left half written;
                // any other file is left to its writer.
                auto *printer = dynamic_cast<QPrinter *>(&device);
                if (printer)
                    printer->abort();
                painter.end();
                if (printer && printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
                    QFile::remove(printer->outputFileName());
                return false;
            }
            if (!firstPage)
                device.newPage();
            firstPage = false;
            painter.save();
            painter.scale(scale, scale);
            paintPage(painter, i);
            painter.restore();
        }
    }
    return painter.end();
}

bool ReportDocument::writePdf(const QString &path, QString *error,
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
        *error = stopped ? QString() : QStringLiteral("Fisierul %1 nu poate fi scris").arg(path);
    return false;
}
