#include "DbGridPrinter.h"

#include "DbGrid.h"
#include "RecordsetModel.h"
#include "MessagePresenter.h"
#include "ReportBuilder.h"
#include "ReportDocument.h"
#include "ReportEngine.h"
#include "ReportTemplate.h"
#include "Rounding.h"
#include "WidgetReportUi.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPrinter>
#include <QTableView>

#include <vector>

namespace {

void addVariable(ReportRecord &record, const QString &name, const QString &contents)
{
    record.append(ReportItem{name, contents, LL::TypeText});
}

// CSS for a font; the family keeps only characters that cannot end the style or open a placeholder.
QString fontStyle(const QFont &font)
{
    QString family;
    for (QChar c : font.family())
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            family += c;
    QString style;
    if (!family.isEmpty())
        style += QStringLiteral("font-family:'%1';").arg(family);
    if (font.pointSizeF() > 0)
        style += QStringLiteral("font-size:%1pt;").arg(font.pointSizeF());
    else if (font.pixelSize() > 0)
        style += QStringLiteral("font-size:%1px;").arg(font.pixelSize());
    style += font.bold() ? QStringLiteral("font-weight:bold;") : QStringLiteral("font-weight:normal;");
    if (font.italic())
        style += QStringLiteral("font-style:italic;");
    return style;
}

// A page header or footer line: "\t" moves to the next part (left, centre, right; more parts join
// the right one), "\p" is the page number and "\P" the page count. The typed text goes into
// variables named prefix0, prefix1..., so that it is escaped and never read as a placeholder.
QString pageLine(const QString &text, const QFont &font, const QString &prefix, ReportRecord &variables)
{
    QString t = text;
    t.replace(QLatin1String("\\t"), QStringLiteral("\t"));
    QStringList parts = t.split(QLatin1Char('\t'));
    while (parts.size() > 3)
        parts[2] += QLatin1Char(' ') + parts.takeAt(3);
    while (parts.size() < 3)
        parts.append(QString());

    static const char *const aligns[3] = {"left", "center", "right"};
    const QString style = fontStyle(font);
    QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>");
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        QString cell;
        const QString &part = parts[i];
        QString literal;
        auto flush = [&] {
            if (literal.isEmpty())
                return;
            const QString name = prefix + QString::number(n++);
            addVariable(variables, name, literal);
            cell += QStringLiteral("{{%1}}").arg(name);
            literal.clear();
        };
        for (int k = 0; k < part.size(); ++k) {
            if (part[k] == QLatin1Char('\\') && k + 1 < part.size()
                && (part[k + 1] == QLatin1Char('p') || part[k + 1] == QLatin1Char('P'))) {
                flush();
                cell += part[k + 1] == QLatin1Char('p') ? QStringLiteral("{{Pagina}}") : QStringLiteral("{{NrPagini}}");
                ++k;
            } else {
                literal += part[k];
            }
        }
        flush();
        html += QStringLiteral("<td width=\"33%\" align=\"%1\" style=\"%2\">%3</td>")
                    .arg(QLatin1String(aligns[i]), style, cell);
    }
    return html + QStringLiteral("</tr></table>");
}

}

bool DbGridPrinter::build(ReportDocument &document, DbGrid &grid, const QList<int> &viewRows, WidgetReportUi *ui,
                          QString *error)
{
    const DbGridPrintInfo &info = grid.printInfo();
    RecordsetModel *model = grid.recordsetModel();
    // Nothing selected prints the whole list, every row of it, as its footers sum it.
    const int listRows = model->recordset().isNone() ? 0 : model->recordset().recordCount();
    const bool wholeList = viewRows.isEmpty();
    const int count = wholeList ? listRows : int(viewRows.size());
    const auto rowAt = [&](int k) { return wholeList ? k : viewRows[k]; };
    if (wholeList)
        model->ensureFetched(listRows - 1);
    QList<int> cols;
    bool footers = false;
    // The columns as the grid shows them, in their order on screen.
    const QHeaderView *header = grid.view()->horizontalHeader();
    for (int v = 0; v < header->count(); ++v)
        if (const int c = header->logicalIndex(v); c >= 0 && c < grid.columnCount() && grid.column(c).visible()) {
            cols.append(c);
            footers = footers || !grid.column(c).footerText().isEmpty();
        }
    if (cols.isEmpty())
        return false;

    // The list is read twice, a row at a time, and no row is kept: once for the widths and sums,
    // then into the report. "Anulare" stops it between rows.
    const auto reading = [&](int pass, int k) {
        const int percent = 2 + int(49.0 * (pass * qint64(count) + k) / std::max(1, count));
        return !ui || ui->showProgress(QStringLiteral("In Progres!"), percent);
    };

    // A footer that sums its column states the sum of the rows printed: a print of some rows
    // must not stand them over the total of the whole list.
    const bool someRows = !wholeList && viewRows.size() < listRows;
    std::vector<double> sums(size_t(cols.size()), 0.0);
    std::vector<bool> summed(size_t(cols.size()), false);
    for (int i = 0; i < cols.size(); ++i)
        summed[size_t(i)] = someRows && grid.column(cols[i]).footerIsSum();

    // Each column's longest texts: the grid fitted its columns to its first rows, and a column
    // printed narrower than a later text breaks it, a number into another.
    std::vector<qsizetype> longest(size_t(cols.size()), 0);
    std::vector<QStringList> widest(size_t(cols.size()));
    for (int k = 0; k < count; ++k) {
        if (!reading(0, k))
            return false;
        const int r = rowAt(k);
        for (int i = 0; i < cols.size(); ++i) {
            const Value value = model->value(r, cols[i]);
            const QString text = grid.column(cols[i]).format(value);
            if (text.size() > longest[size_t(i)]) {
                longest[size_t(i)] = text.size();
                widest[size_t(i)] = QStringList{text};
            } else if (text.size() == longest[size_t(i)] && widest[size_t(i)].size() < 8) {
                widest[size_t(i)].append(text);
            }
            if (summed[size_t(i)] && value.isNumeric() && value.kind() != Value::Kind::Bool)
                sums[size_t(i)] += value.toDouble();
        }
    }
    const auto footerOf = [&](int i) {
        const DbGridColumn &col = grid.column(cols[i]);
        if (!summed[size_t(i)])
            return col.footerText();
        const double sum = VbMath::roundDecimal(sums[size_t(i)], 8, VbMath::RoundMode::HalfEven);
        return col.numberFormat().isEmpty() ? VbMath::formatStandard(sum) : col.format(Value(sum));
    };

    // Each column's share of the page: its width on screen, or its widest text or footer when
    // wider (in twips, as the columns' widths; the cell's padding and rule beside the text).
    QStringList footerTexts;
    QList<double> widths;
    double total = 0;
    {
        const QFontMetricsF plain(grid.font());
        QFont boldFont = grid.font();
        boldFont.setBold(true);
        const QFontMetricsF bold(boldFont);
        constexpr double kTwips = 15.0, kCellPixels = 8.0;
        for (int i = 0; i < cols.size(); ++i) {
            const DbGridColumn &col = grid.column(cols[i]);
            footerTexts.append(footerOf(i));
            double w = std::max(1.0, col.width());
            for (const QString &text : std::as_const(widest[size_t(i)]))
                w = std::max(w, (plain.horizontalAdvance(text) + kCellPixels) * kTwips);
            if (footers)
                w = std::max(w, (bold.horizontalAdvance(footerTexts.last()) + kCellPixels) * kTwips);
            // A caption breaks only between its words: the column is as wide as its widest word.
            for (const QString &word : col.caption().split(u' ', Qt::SkipEmptyParts))
                w = std::max(w, (bold.horizontalAdvance(word) + kCellPixels) * kTwips);
            widths.append(w);
            total += w;
        }
    }

    ReportRecord variables;
    QString source = QStringLiteral("<html><head>");
    if (info.landscape)
        source += QStringLiteral("<meta name=\"orientation\" content=\"landscape\">");
    source += QStringLiteral("<meta name=\"margin\" content=\"%1\">")
                  .arg(std::max(0.0, info.marginTwips) / 1440.0 * 25.4, 0, 'f', 2);
    source += QStringLiteral("<style>table.grid { border-collapse: collapse; } "
                             "table.grid td, table.grid th { border: 0.5px solid black; }</style></head><body>");
    if (!info.pageHeader.isEmpty())
        source += QStringLiteral("<header>%1</header>")
                      .arg(pageLine(info.pageHeader, info.pageHeaderFont, QStringLiteral("Antet"), variables));
    const QString pageFooter = info.pageFooter.isEmpty()
        ? QString() : pageLine(info.pageFooter, info.pageFooterFont, QStringLiteral("Subsol"), variables);

    QStringList aligns;
    for (int c : cols) {
        const QVariant a = model->data(model->index(count == 0 ? 0 : rowAt(0), c), Qt::TextAlignmentRole);
        aligns.append(a.isValid() && (a.value<Qt::Alignment>() & Qt::AlignRight) ? QStringLiteral("right")
                                                                                  : QStringLiteral("left"));
    }
    // A heading row in <thead> is repeated at the top of every page.
    source += QStringLiteral("<table class=\"grid\" width=\"100%\" border=\"0.5\" cellspacing=\"0\" cellpadding=\"2\" "
                             "style=\"%1\">").arg(fontStyle(grid.font()));
    QString heading = QStringLiteral("<tr>");
    QString detail = QStringLiteral("{{#Detalii}}<tr>");
    QString footer = QStringLiteral("<tr>");
    for (int i = 0; i < cols.size(); ++i) {
        const DbGridColumn &col = grid.column(cols[i]);
        const QString width = QString::number(100.0 * widths[i] / total, 'f', 2);
        addVariable(variables, QStringLiteral("Titlu%1").arg(i), col.caption());
        addVariable(variables, QStringLiteral("Total%1").arg(i), footerTexts[i]);
        heading += QStringLiteral("<th width=\"%1%\" align=\"%2\">{{Titlu%3}}</th>").arg(width, aligns[i]).arg(i);
        detail += QStringLiteral("<td align=\"%1\">{{C%2}}</td>").arg(aligns[i]).arg(i);
        footer += QStringLiteral("<td width=\"%1%\" align=\"%2\"><b>{{Total%3}}</b></td>").arg(width, aligns[i]).arg(i);
    }
    heading += QStringLiteral("</tr>");
    footer += QStringLiteral("</tr>");
    source += info.repeatColumnHeaders ? QStringLiteral("<thead>%1</thead>").arg(heading) : heading;
    source += detail + QStringLiteral("</tr>{{/Detalii}}");
    // Repeated footers stand at the foot of every page, in a table of the same column widths.
    const bool footerOnEveryPage = footers && info.repeatColumnFooters;
    if (footers && !footerOnEveryPage)
        source += footer;
    source += QStringLiteral("</table>");
    if (footerOnEveryPage || !pageFooter.isEmpty()) {
        source += QStringLiteral("<footer>");
        if (footerOnEveryPage)
            source += QStringLiteral("<table class=\"grid\" width=\"100%\" border=\"0.5\" cellspacing=\"0\" "
                                     "cellpadding=\"2\" style=\"%1\">%2</table>").arg(fontStyle(grid.font()), footer);
        source += pageFooter + QStringLiteral("</footer>");
    }
    source += QStringLiteral("</body></html>");

    auto tpl = std::make_shared<const ReportTemplate>(ReportTemplate::fromSource(source));
    if (!tpl->isValid())
        return false;
    // Each row goes into the report's text as it is read; the builder keeps none of them.
    ReportBuilder builder(tpl);
    builder.startBlock(variables);
    QStringList names;
    for (int i = 0; i < cols.size(); ++i)
        names.append(QStringLiteral("C%1").arg(i));
    for (int k = 0; k < count; ++k) {
        if (!reading(1, k))
            return false;
        const int r = rowAt(k);
        ReportRecord record;
        record.reserve(cols.size());
        for (int i = 0; i < cols.size(); ++i)
            addVariable(record, names[i], grid.column(cols[i]).format(model->value(r, cols[i])));
        if (!builder.addRow(record))
            break;
    }
    ReportPrintOptions options;
    bool stopped = false;
    if (ui)
        ui->followProgress(options, stopped);
    if (!builder.finish(document, options.preparing)) {
        if (error)
            *error = builder.error();
        return false;
    }
    return document.pageCount() > 0;
}

namespace {

// Shows why a print or a PDF failed once its progress box is gone; a stop asked for says nothing.
bool failed(WidgetReportUi &ui, const QString &error)
{
    ui.showProgress(QString(), -1);
    if (!error.isEmpty())
        MsgBoxEx(error, vbOKOnly | vbExclamation);
    return false;
}

}

bool DbGridPrinter::print(DbGrid &grid, QPrinter *printer, const QList<int> &viewRows)
{
    if (!printer)
        return false;
    WidgetReportUi ui;
    ReportDocument document;
    QString error;
    if (!build(document, grid, viewRows, &ui, &error))
        return failed(ui, error);
    ReportPrintOptions options = WidgetReportUi::printOptions(*printer);
    bool stopped = false;
    ui.followProgress(options, stopped);
    const bool printed = document.print(*printer, options);
    if (!printed && !stopped)
        return failed(ui, document.error());
    ui.showProgress(QString(), -1);
    return printed;
}

bool DbGridPrinter::writePdf(DbGrid &grid, const QString &path, const QList<int> &viewRows)
{
    WidgetReportUi ui;
    ReportDocument document;
    QString error;
    if (!build(document, grid, viewRows, &ui, &error))
        return failed(ui, error);
    ReportPrintOptions options;
    bool stopped = false;
    ui.followProgress(options, stopped);
    // Written whole or not at all: a file already there stays as it was when this fails or stops.
    if (!document.writePdf(path, &error, options.progress))
        return failed(ui, error);
    ui.showProgress(QString(), -1);
    return true;
}
