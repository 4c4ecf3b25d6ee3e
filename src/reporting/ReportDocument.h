#pragma once

#include "ReportData.h"
#include "ReportTemplate.h"

#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QImage;
class QPainter;
class QRectF;
class QPagedPaintDevice;
class QTextDocument;

// What a print of a report takes from the print dialog: the pages (1-based, 0 = to the end), the
// number of copies (collated) and the paper, on which the pages are laid out again.
struct ReportPrintOptions {
    int fromPage = 1;
    int toPage = 0;
    int copies = 1;
    QPageSize paper = QPageSize(QPageSize::A4);
    // Asked before each page with the pages done and the pages to print; false stops the print.
    std::function<bool(int done, int total)> progress;
    // Asked while the report is laid out again for another paper, with the pages found so far and
    // the percent done; false stops the print.
    std::function<bool(int pages, int percent)> preparing;
};

class ReportFlow;

// A rendered report: each block of the job flows over its own pages, with the page header and
// footer drawn on each page. Pages are laid out at 96 dots per inch and scaled to the device.
// Each page is laid out from its own rows only (see ReportFlow), so a page costs the same in a
// report of ten pages as in one of thousands; a row moves whole to the next page. The document
// keeps where each page breaks and lays a page out again when it is painted, keeping only the
// last few: a year's report holds no more laid-out pages than a week's.
class ReportDocument {
public:
    static constexpr double Dpi = 96.0;
    // The most pages whose bodies stay laid out: a shorter report is laid out once; a longer one
    // keeps its first pages, then the last ones painted or shown.
    static constexpr int KeptPages = 32;

    ReportDocument();
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    using Preparing = std::function<bool(int pages, int percent)>;
    // One block's rendered body (see ReportBuilder) with the variables of its page header and footer.
    struct Body {
        ReportRecord variables;
        std::shared_ptr<const ReportFlow> flow;
    };

    // Lays out the blocks with the template on the paper (A4 unless set); a label project starts
    // each block on a new page as well, but prints no detail rows.
    void build(ReportTemplate tpl, QList<ReportBlock> blocks);
    // Lays out bodies already rendered; false, with no pages, when preparing stopped it.
    bool build(std::shared_ptr<const ReportTemplate> tpl, std::vector<Body> bodies, const Preparing &preparing = {});
    void setPaper(const QPageSize &paper);

    // Why the report's text could not be read back from its scratch file; "" while it could. A
    // report that meets it lays out, prints and writes nothing.
    QString error() const;

    int pageCount() const { return m_pageCount; }
    QSizeF pageSize() const { return m_pageSize; }
    bool landscape() const;

    // Paints one page (0-based) with the painter in page coordinates at 96 dots per inch.
    void paintPage(QPainter &painter, int page) const;
    // The page drawn on a white image, zoom 1 being 96 dots per inch.
    QImage pageImage(int page, double zoom) const;
    // Prints the chosen pages on the device (a printer or a PDF writer), scaled to its resolution;
    // a paper other than the layout's lays the report out again for it.
    bool print(QPagedPaintDevice &device, const ReportPrintOptions &options = {}) const;
    // Writes the whole report to a PDF file at path, or nothing: a file already there stays as it
    // was when the writing fails or progress stops it (then error stays empty).
    bool writePdf(const QString &path, QString *error = nullptr,
                  const std::function<bool(int done, int total)> &progress = {}) const;

    // Pages whose breaks were found from the heights rows were seen to take, without laying them
    // out; each is proven when it is painted, and the report is laid out again whole at the first
    // one that is not as found.
    int estimatedPages() const { return m_estimated; }
    // Proves every page found from row heights before its count is shown (a preview, a footer's
    // "NrPagini"), laying the report out again whole at the first one that is not as found; false,
    // with no pages, when preparing stopped it.
    bool settle(const Preparing &preparing = {}) const;
    // Whether pages may be found so (true unless set); and, for tests, an error added to every
    // height so found, which painting must catch.
    static void setEstimates(bool on);
    static void setEstimateError(double px);
    // Whether headers and footers take their page numbers in place (true unless set), for tests.
    static void setNumbersInPlace(bool on);

    // The laid-out documents alive in the report layer, and the most that were alive at once since
    // resetDocumentsPeak(): what a report holds does not grow with its pages.
    static int documentsAlive();
    static int documentsPeak();
    static void resetDocumentsPeak();

private:
    struct Block;
    struct Slice;
    struct Page;
    struct LaidOut;
    class Pager;
    bool layout(const Preparing &preparing = {});
    // Every page laid out to find its breaks, after a page found from row heights proved wrong.
    bool layoutExactly(const Preparing &preparing = {}) const;
    // A page found from row heights, checked against its laid-out body; false when it differs.
    bool proven(int block, const Slice &slice, QTextDocument &body) const;
    bool printPages(QPagedPaintDevice &device, const ReportPrintOptions &options) const;
    bool writePdfOnce(const QString &path, QString *error, const std::function<bool(int, int)> &progress) const;
    QImage paintedPage(int page, double zoom) const;
    static void drawPart(QPainter &painter, QTextDocument &part, const QRectF &rect);
    std::unique_ptr<QTextDocument> makeDocument(const QString &html, double width) const;
    // Units [first, end) of the block's body (end < 0: all of it) laid out as its pages show them.
    std::unique_ptr<QTextDocument> layoutBody(const Block &block, int first, int end, bool paged) const;
    // The laid-out body of a page's band, from the few kept or laid out anew.
    QTextDocument &bodyOf(int block, const Slice &slice) const;
    // The header (part 0) or footer (1) of a block's page, laid out once per block: where its html
    // differs from page to page only in the page numbers, they are set into the laid-out document.
    QTextDocument &partDocument(int part, int block, int number) const;

    std::shared_ptr<const ReportTemplate> m_template;
    QPageSize m_paper = QPageSize(QPageSize::A4);
    std::vector<Block> m_blocks;
    std::vector<Page> m_pages;
    QSizeF m_pageSize;
    double m_bodyWidth = 0;
    int m_pageCount = 0;
    int m_estimated = 0;
    bool m_exact = false;
    mutable bool m_wrong = false;   // a page found from row heights proved wrong
    mutable std::vector<LaidOut> m_laidOut;   // newest first
    struct Part;
    mutable std::unique_ptr<Part> m_part[2];
};
