#include "DbGridPrinter.h"

#include "DbGrid.h"
#include "RecordsetModel.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

QStringList DbGridPrinter::pageTextParts(const QString &text, int page, int pages)
{
    QString t = text;
    t.replace(QLatin1String("\\t"), QStringLiteral("\t"));
    t.replace(QLatin1String("\\p"), QString::number(page));
    t.replace(QLatin1String("\\P"), QString::number(pages));
    QStringList parts = t.split(QLatin1Char('\t'));
    while (parts.size() > 3)
        parts[2] += QLatin1Char(' ') + parts.takeAt(3);
    return parts;
}

void DbGridPrinter::drawPageText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                                 int page, int pages)
{
    if (text.isEmpty())
        return;
    painter.save();
    painter.setFont(font);
    const QStringList parts = pageTextParts(text, page, pages);
    const Qt::Alignment aligns[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < parts.size(); ++i)
        painter.drawText(rect, int(aligns[i] | Qt::AlignVCenter), parts[i]);
    painter.restore();
}

bool DbGridPrinter::print(DbGrid &grid, QPrinter *printer, const QList<int> &viewRows)
{
    const DbGridPrintInfo &info = grid.printInfo();
    printer->setPageOrientation(info.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const double marginMm = info.marginTwips / 1440.0 * 25.4;
    printer->setPageMargins(QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter);

    QList<int> rows = viewRows;
    if (rows.isEmpty()) {
        RecordsetModel *m = grid.recordsetModel();
        m->ensureFetched(grid.rowCount() - 1);
        for (int r = 0; r < grid.rowCount(); ++r)
            rows.append(r);
    }
    QList<int> cols;
    bool footers = false;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.column(c).visible()) {
            cols.append(c);
            footers = footers || !grid.column(c).footerText().isEmpty();
        }
    if (cols.isEmpty())
        return false;

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(printer);
    doc.setDefaultFont(grid.font());
    doc.setDocumentMargin(0);
    QTextCursor cursor(&doc);
    QTextTableFormat tf;
    tf.setHeaderRowCount(info.repeatColumnHeaders ? 1 : 0);
    tf.setCellPadding(2);
    tf.setCellSpacing(0);
    tf.setBorder(0.5);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderCollapse(true);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QList<QTextLength> widths;
    double total = 0;
    for (int c : cols)
        total += std::max(1.0, grid.column(c).width());
    for (int c : cols)
        widths.append(QTextLength(QTextLength::PercentageLength, 100.0 * std::max(1.0, grid.column(c).width()) / total));
    tf.setColumnWidthConstraints(widths);
    const int tableRows = int(rows.size()) + 1 + (footers ? 1 : 0);
    QTextTable *table = cursor.insertTable(tableRows, int(cols.size()), tf);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (int i = 0; i < cols.size(); ++i)
        table->cellAt(0, i).firstCursorPosition().insertText(grid.column(cols[i]).caption(), bold);
    RecordsetModel *model = grid.recordsetModel();
    for (int r = 0; r < rows.size(); ++r)
        for (int i = 0; i < cols.size(); ++i) {
            const DbGridColumn &col = grid.column(cols[i]);
            table->cellAt(r + 1, i).firstCursorPosition().insertText(col.format(model->value(rows[r], cols[i])));
        }
    if (footers)
        for (int i = 0; i < cols.size(); ++i)
            table->cellAt(tableRows - 1, i).firstCursorPosition().insertText(grid.column(cols[i]).footerText(), bold);

    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QFont headerFont(info.pageHeaderFont, printer);
    const QFont footerFont(info.pageFooterFont, printer);
    const double headerH = info.pageHeader.isEmpty() ? 0 : QFontMetricsF(headerFont).height() * 2;
    const double footerH = info.pageFooter.isEmpty() ? 0 : QFontMetricsF(footerFont).height() * 2;
    const QSizeF body(page.width(), page.height() - headerH - footerH);
    if (body.height() <= 0)
        return false;
    doc.setPageSize(body);
    const int pages = doc.pageCount();

    QPainter painter;
    if (!painter.begin(printer))
        return false;
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer->newPage();
        drawPageText(painter, QRectF(0, 0, page.width(), headerH), info.pageHeader, headerFont, p + 1, pages);
        painter.save();
        painter.translate(0, headerH - p * body.height());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, p * body.height(), body.width(), body.height());
        painter.setClipRect(ctx.clip);
        doc.documentLayout()->draw(&painter, ctx);
        painter.restore();
        drawPageText(painter, QRectF(0, page.height() - footerH, page.width(), footerH), info.pageFooter,
                     footerFont, p + 1, pages);
    }
    painter.end();
    return true;
}
