#include "ReportDocument.h"

#include "FileUtil.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

namespace {

constexpr double kGap = 6.0;

double mmToPx(double mm) { return mm / 25.4 * ReportDocument::Dpi; }

// A text document whose images come from the template's folder only: a name is reduced to its bare
// file name and found there whatever its letter case.
class TemplateTextDocument final : public QTextDocument {
public:
    explicit TemplateTextDocument(QString folder) : m_folder(std::move(folder)) {}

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
    std::unique_ptr<QTextDocument> body;
    double headerHeight = 0;
    double footerHeight = 0;
    int firstPage = 0;
    int pages = 1;
};

ReportDocument::ReportDocument() : m_template(std::make_shared<ReportTemplate>()) {}
ReportDocument::~ReportDocument() = default;

bool ReportDocument::landscape() const { return m_template->landscape(); }

std::unique_ptr<QTextDocument> ReportDocument::makeDocument(const QString &html, double width) const
{
    auto doc = std::make_unique<TemplateTextDocument>(m_template->folder());
    doc->setDocumentMargin(0);
    doc->setDefaultStyleSheet(m_template->styleSheet());
    doc->setHtml(html);
    doc->setTextWidth(width);
    return doc;
}

void ReportDocument::build(ReportTemplate tpl, const QList<ReportBlock> &blocks)
{
    m_template = std::make_shared<const ReportTemplate>(std::move(tpl));
    m_sources = blocks;
    layout();
}

void ReportDocument::setPaper(const QPageSize &paper)
{
    if (!paper.isValid() || paper.isEquivalentTo(m_paper))
        return;
    m_paper = paper;
    layout();
}

void ReportDocument::layout()
{
    m_blocks.clear();
    const QSizeF paper = m_paper.size(QPageSize::Inch) * Dpi;
    m_pageSize = m_template->landscape() ? paper.transposed() : paper;
    const double margin = mmToPx(m_template->marginMm());
    const double width = m_pageSize.width() - 2 * margin;
    const double height = m_pageSize.height() - 2 * margin;

    m_pageCount = 0;
    for (const ReportBlock &source : std::as_const(m_sources)) {
        auto block = std::make_unique<Block>();
        block->variables = source.variables;
        // The page number is at most a few digits wide; measure with a wide one.
        const auto header = makeDocument(m_template->renderPageHeader(source.variables, 888, 888), width);
        const auto footer = makeDocument(m_template->renderPageFooter(source.variables, 888, 888), width);
        block->headerHeight = header->isEmpty() ? 0 : header->size().height() + kGap;
        block->footerHeight = footer->isEmpty() ? 0 : footer->size().height() + kGap;
        const double bodyHeight = std::max(height - block->headerHeight - block->footerHeight, height / 4);
        block->body = makeDocument(m_template->renderBody(source), width);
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
    const double margin = mmToPx(m_template->marginMm());
    const double width = m_pageSize.width() - 2 * margin;
    const int number = page + 1;

    painter.save();
    painter.translate(margin, margin);
    const auto header = makeDocument(m_template->renderPageHeader(b->variables, number, m_pageCount), width);
    header->drawContents(&painter, QRectF(0, 0, width, b->headerHeight));

    const QSizeF bodyPage = b->body->pageSize();
    painter.save();
    painter.translate(0, b->headerHeight);
    painter.setClipRect(QRectF(0, 0, bodyPage.width(), bodyPage.height()));
    painter.translate(0, -inBlock * bodyPage.height());
    b->body->drawContents(&painter, QRectF(0, inBlock * bodyPage.height(), bodyPage.width(), bodyPage.height()));
    painter.restore();

    const auto footer = makeDocument(m_template->renderPageFooter(b->variables, number, m_pageCount), width);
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

bool ReportDocument::print(QPagedPaintDevice &device, const ReportPrintOptions &options) const
{
    if (options.paper.isValid() && !options.paper.isEquivalentTo(m_paper)) {
        ReportDocument other;
        other.m_template = m_template;
        other.m_sources = m_sources;
        other.m_paper = options.paper;
        other.layout();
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
                // A printer drops the pages it was given; a file is left to its writer.
                if (auto *printer = dynamic_cast<QPrinter *>(&device))
                    printer->abort();
                painter.end();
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
