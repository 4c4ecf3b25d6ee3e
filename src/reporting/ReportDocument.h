#pragma once

#include "ReportData.h"
#include "ReportTemplate.h"

#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QImage;
class QPainter;
class QPagedPaintDevice;
class QTextDocument;

// A rendered report: each block of the job flows over its own pages, with the page header and
// footer drawn on each page. Pages are laid out at 96 dots per inch and scaled to the device.
class ReportDocument {
public:
    static constexpr double Dpi = 96.0;

    ReportDocument();
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    // Lays out the blocks with the template; a label project starts each block on a new page as
    // well, but prints no detail rows.
    void build(ReportTemplate tpl, const QList<ReportBlock> &blocks);

    int pageCount() const { return m_pageCount; }
    QSizeF pageSize() const { return m_pageSize; }
    bool landscape() const;

    // Paints one page (0-based) with the painter in page coordinates at 96 dots per inch.
    void paintPage(QPainter &painter, int page) const;
    // The page drawn on a white image, zoom 1 being 96 dots per inch.
    QImage pageImage(int page, double zoom) const;
    // Prints every page on the device (a printer or a PDF writer), scaled to its resolution.
    bool print(QPagedPaintDevice &device) const;
    // Writes the whole report to a PDF file at path.
    bool writePdf(const QString &path, QString *error = nullptr) const;

private:
    struct Block;
    const Block *blockOf(int page, int *pageInBlock) const;

    ReportTemplate m_template;
    std::vector<std::unique_ptr<Block>> m_blocks;
    QSizeF m_pageSize;
    int m_pageCount = 0;
};
