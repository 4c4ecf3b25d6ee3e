#include "ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

namespace {

constexpr double kGap = 6.0;

double mmToPx(double mm) { return mm / 25.4 * ReportDocument::Dpi; }

std::unique_ptr<QTextDocument> makeDocument(const QString &style, const QString &html, double width)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    doc->setDefaultStyleSheet(style);
    doc->setHtml(html);
    doc->setTextWidth(width);
    return doc;
}

}

struct ReportDocument::Block {
    ReportRecord variables;
    std::unique_ptr<QTextDocument> body;
    double headerHeight = 0;
    double footerHeight = 0;
    int firstPage = 0;
    int pages = 1;
};

ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;

bool ReportDocument::landscape() const { return m_template.landscape(); }

void ReportDocument::build(ReportTemplate tpl, const QList<ReportBlock> &blocks)
{
    m_template = std::move(tpl);
    m_blocks.clear();
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Inch) * Dpi;
    m_pageSize = m_template.landscape() ? a4.transposed() : a4;
    const double margin = mmToPx(m_template.marginMm());
    const double width = m_pageSize.width() - 2 * margin;
    const double height = m_pageSize.height() - 2 * margin;

    m_pageCount = 0;
    for (const ReportBlock &source : blocks) {
        auto block = std::make_unique<Block>();
        block->variables = source.variables;
        // The page number is at most a few digits wide; measure with a wide one.
        const QString style = m_template.styleSheet();
        const auto header = makeDocument(style, m_template.renderPageHeader(source.variables, 888, 888), width);
        const auto footer = makeDocument(style, m_template.renderPageFooter(source.variables, 888, 888), width);
        block->headerHeight = header->isEmpty() ? 0 : header->size().height() + kGap;
        block->footerHeight = footer->isEmpty() ? 0 : footer->size().height() + kGap;
        const double bodyHeight = std::max(height - block->headerHeight - block->footerHeight, height / 4);
        block->body = makeDocument(style, m_template.renderBody(source), width);
        block->body->setPageSize(QSizeF(width, bodyHeight));
        block->firstPage = m_pageCount;
        block->pages = std::max(1, block->body->pageCount());
        m_pageCount += block->pages;
        m_blocks.push_back(std::move(block));
    }
}

const ReportDocument::Block *ReportDocument::blockOf(int page, int *pageInBlock) const
{
    for (const auto &b : m_blocks) {
        if (page >= b->firstPage && page < b->firstPage + b->pages) {
            *pageInBlock = page - b->firstPage;
            return b.get();
        }
    }
    return nullptr;
}

void ReportDocument::paintPage(QPainter &painter, int page) const
{
    int inBlock = 0;
    const Block *b = blockOf(page, &inBlock);
    if (!b)
        return;
    const double margin = mmToPx(m_template.marginMm());
    const double width = m_pageSize.width() - 2 * margin;
    const QString style = m_template.styleSheet();
    const int number = page + 1;

    painter.save();
    painter.translate(margin, margin);
    const auto header = makeDocument(style, m_template.renderPageHeader(b->variables, number, m_pageCount), width);
    header->drawContents(&painter, QRectF(0, 0, width, b->headerHeight));

    const QSizeF bodyPage = b->body->pageSize();
    painter.save();
    painter.translate(0, b->headerHeight);
    painter.setClipRect(QRectF(0, 0, bodyPage.width(), bodyPage.height()));
    painter.translate(0, -inBlock * bodyPage.height());
    b->body->drawContents(&painter, QRectF(0, inBlock * bodyPage.height(), bodyPage.width(), bodyPage.height()));
    painter.restore();

    const auto footer = makeDocument(style, m_template.renderPageFooter(b->variables, number, m_pageCount), width);
    const double footerTop = m_pageSize.height() - 2 * margin - b->footerHeight + kGap;
    painter.translate(0, footerTop);
    footer->drawContents(&painter, QRectF(0, 0, width, b->footerHeight));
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

bool ReportDocument::print(QPagedPaintDevice &device) const
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRect paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    const double scale = paper.width() / m_pageSize.width();
    for (int i = 0; i < m_pageCount; ++i) {
        if (i > 0)
            device.newPage();
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, i);
        painter.restore();
    }
    return painter.end();
}

bool ReportDocument::writePdf(const QString &path, QString *error) const
{
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Tolvanix"));
    writer.setResolution(300);
    if (!print(writer)) {
        if (error)
            *error = QStringLiteral("Fisierul %1 nu poate fi scris").arg(path);
        return false;
    }
    return true;
}
