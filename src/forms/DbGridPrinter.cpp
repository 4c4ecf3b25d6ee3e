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
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QPageSize>
#include <QPrinter>
#include <QTableView>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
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

// The room a cell takes beside its text: its padding and its rules.
constexpr double kCellPixels = 8.0;
// Laid-out text may come out a little wider than measured here (hinting, rounding of the widths).
constexpr double kSlack = 1.03;
// The smallest text a list is printed in before its columns go on further pages across.
constexpr double kReadablePoints = 7.0;

// A text's width from its characters' advances, each measured once: quick enough for every cell of
// a long list. It picks each column's widest texts, which are then measured whole at the print's size.
class AdvanceTable {
public:
    explicit AdvanceTable(const QFont &font) : m_metrics(font) { m_latin.fill(-1); }
    double of(QChar c)
    {
        if (c.unicode() < m_latin.size()) {
            double &a = m_latin[c.unicode()];
            if (a < 0)
                a = m_metrics.horizontalAdvance(c);
            return a;
        }
        auto it = m_other.constFind(c.unicode());
        if (it == m_other.constEnd())
            it = m_other.insert(c.unicode(), m_metrics.horizontalAdvance(c));
        return *it;
    }
    double width(QStringView text)
    {
        for (const QChar c : text)
            if (c.isSurrogate())
                return m_metrics.horizontalAdvance(text.toString());
        double w = 0;
        for (const QChar c : text)
            w += of(c);
        return w;
    }

private:
    QFontMetricsF m_metrics;
    std::array<double, 0x300> m_latin;   // Latin letters with every diacritic of Romanian
    QHash<char16_t, double> m_other;
};

// A name, an address or a remark: at least two words that begin with a letter. Only such a column
// wraps, and only between its words; numbers, amounts, dates and codes are never broken.
bool isProse(QStringView text)
{
    int words = 0;
    bool atStart = true;
    for (const QChar c : text) {
        if (c.isSpace()) {
            atStart = true;
            continue;
        }
        if (atStart && c.isLetter() && ++words >= 2)
            return true;
        atStart = false;
    }
    return false;
}

// One printed column: what the widths are found from.
struct PrintColumn {
    int column = 0;              // in the grid
    QString caption;
    QString footer;
    bool right = false;
    bool prose = false;
    QString widestText;          // the widest cell as estimated
    QString widestWord;          // the widest word of a cell
    double textEstimate = 0;
    double wordEstimate = 0;
    double screen = 0;           // its width on screen, in pixels
};

// What a column needs at a font: its widest word (the least it may be given) and its widest text
// (all it could use), in pixels with the cell's padding.
struct Need {
    double least = 0;
    double full = 0;
    double wanted = 0;   // full, or its width on screen when wider
};

double widestWord(const QFontMetricsF &metrics, const QString &text)
{
    double w = 0;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
        w = std::max(w, metrics.horizontalAdvance(word));
    return w;
}

std::vector<Need> needsAt(const std::vector<PrintColumn> &columns, const QFont &font, double scale)
{
    const QFontMetricsF plain(font);
    QFont boldFont = font;
    boldFont.setBold(true);
    const QFontMetricsF bold(boldFont);
    std::vector<Need> needs;
    for (const PrintColumn &c : columns) {
        const double text = plain.horizontalAdvance(c.widestText);
        const double word = c.prose ? plain.horizontalAdvance(c.widestWord) : text;
        const double footer = bold.horizontalAdvance(c.footer);
        Need n;
        // A caption breaks only between its words.
        n.least = std::max({word, footer, widestWord(bold, c.caption)}) * kSlack + kCellPixels;
        n.full = std::max({text, footer, bold.horizontalAdvance(c.caption)}) * kSlack + kCellPixels;
        n.wanted = std::max(n.full, c.screen * scale);
        needs.push_back(n);
    }
    return needs;
}

double leastOf(const std::vector<Need> &needs, const std::vector<int> &picked)
{
    double least = 0;
    for (int i : picked)
        least += needs[size_t(i)].least;
    return least;
}

// Widths in pixels for the columns picked from needs, adding up to room. Room left over goes first
// to the columns wider on screen, then to the text that would wrap, the names and remarks; a single
// column wider than the page alone is given the page.
std::vector<double> fit(const std::vector<Need> &needs, const std::vector<int> &picked, double room)
{
    const double least = leastOf(needs, picked);
    double full = 0, wanted = 0;
    for (int i : picked) {
        full += needs[size_t(i)].full;
        wanted += needs[size_t(i)].wanted;
    }
    std::vector<double> widths;
    for (int i : picked) {
        const Need &n = needs[size_t(i)];
        if (least >= room)
            widths.push_back(n.least * room / least);
        else if (wanted <= room)
            widths.push_back(n.wanted * room / wanted);
        else if (full <= room)
            widths.push_back(n.full + (room - full) * (n.wanted - n.full) / (wanted - full));
        else
            widths.push_back(n.least + (room - least) * (n.full - n.least) / (full - least));
    }
    return widths;
}

// The columns of each page across: the key columns at the left of every one, then as many of the
// others, in their order, as fit beside them.
std::vector<std::vector<int>> pagesAcross(const std::vector<Need> &needs, std::vector<int> keys, double room)
{
    double keyRoom = leastOf(needs, keys);
    // Keys that would take half the page leave too little beside them to repeat.
    if (keyRoom > room / 2) {
        keys.clear();
        keyRoom = 0;
    }
    std::vector<std::vector<int>> pages;
    std::vector<int> page = keys;
    double used = keyRoom;
    for (int i = 0; i < int(needs.size()); ++i) {
        if (std::find(keys.begin(), keys.end(), i) != keys.end())
            continue;
        if (page.size() > keys.size() && used + needs[size_t(i)].least > room) {
            pages.push_back(page);
            page = keys;
            used = keyRoom;
        }
        page.push_back(i);
        used += needs[size_t(i)].least;
    }
    if (page.size() > keys.size() || pages.empty())
        pages.push_back(page);
    return pages;
}

// The width of the page's body in the report layer's pixels, as the template's page and margin
// make it.
double bodyWidth(const QPageSize &paper, bool landscape, double marginMm)
{
    const QSizeF inches = paper.size(QPageSize::Inch);
    const double width = (landscape ? std::max(inches.width(), inches.height()) : inches.width()) * ReportDocument::Dpi;
    return width - 2 * std::min(marginMm, 50.0) / 25.4 * ReportDocument::Dpi;
}

// Text is laid out in whole pixels, so the sizes tried are whole pixels too.
QFont atPixels(QFont font, int pixels)
{
    font.setPixelSize(pixels);
    return font;
}

// How the list goes on paper: the text size and the columns of each page across with their widths.
struct Layout {
    QFont font;
    std::vector<std::vector<int>> pages;
    std::vector<std::vector<double>> widths;
};

// The columns whole on one page at the grid's text size if they fit, names and remarks wrapped
// between their words if that makes them fit; else the text smaller, down to a readable size; else
// further pages across, each with the key columns at its left, at the largest size that needs no
// more of them than the smallest does.
Layout layOut(const std::vector<PrintColumn> &columns, const std::vector<int> &keys, const QFont &gridFont, double body)
{
    const QFontInfo shown(gridFont);
    const int base = std::max(1, shown.pixelSize());
    const int smallest = std::min(base, int(std::ceil(kReadablePoints * base / std::max(1.0, shown.pointSizeF()) - 1e-6)));
    std::vector<int> sizes;
    for (int px = base; px >= smallest; --px)
        sizes.push_back(px);

    // Each column's rules take a pixel of the table's width.
    const double room = body - double(columns.size()) - 2;
    std::vector<int> all(columns.size());
    std::iota(all.begin(), all.end(), 0);
    for (int px : sizes) {
        const QFont font = atPixels(gridFont, px);
        const std::vector<Need> needs = needsAt(columns, font, double(px) / base);
        if (leastOf(needs, all) <= room)
            return Layout{font, {all}, {fit(needs, all, room)}};
    }
    Layout best;
    for (auto px = sizes.rbegin(); px != sizes.rend(); ++px) {
        const QFont font = atPixels(gridFont, *px);
        const std::vector<Need> needs = needsAt(columns, font, double(*px) / base);
        std::vector<std::vector<int>> pages = pagesAcross(needs, keys, room);
        if (!best.pages.empty() && pages.size() > best.pages.size())
            break;
        best = Layout{font, std::move(pages), {}};
        best.widths.clear();
        for (const std::vector<int> &page : best.pages) {
            const double pageRoom = body - double(page.size()) - 2;
            best.widths.push_back(fit(needs, page, pageRoom));
        }
    }
    return best;
}

}

bool DbGridPrinter::build(ReportDocument &document, DbGrid &grid, const QList<int> &viewRows, WidgetReportUi *ui,
                          QString *error, const QPageSize &paper)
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
    std::vector<PrintColumn> columns;
    bool footers = false;
    // The columns as the grid shows them, in their order on screen.
    const QHeaderView *header = grid.view()->horizontalHeader();
    for (int v = 0; v < header->count(); ++v)
        if (const int c = header->logicalIndex(v); c >= 0 && c < grid.columnCount() && grid.column(c).visible()) {
            PrintColumn p;
            p.column = c;
            p.caption = grid.column(c).caption();
            p.screen = std::max(1.0, grid.column(c).width()) / 15.0;
            columns.push_back(p);
            footers = footers || !grid.column(c).footerText().isEmpty();
        }
    if (columns.empty())
        return false;
    const int n = int(columns.size());

    // The list is read a row at a time and no row is kept: once for the widths and sums, then into
    // the report once for each page across. "Anulare" stops it between rows.
    int passes = 2;
    const auto reading = [&](int pass, int k) {
        const int percent = 2 + int(98.0 * (pass * qint64(count) + k) / (std::max(1, count) * qint64(passes)));
        return !ui || ui->showProgress(QStringLiteral("In Progres!"), percent);
    };

    // A footer that sums its column states the sum of the rows printed: a print of some rows
    // must not stand them over the total of the whole list.
    const bool someRows = !wholeList && viewRows.size() < listRows;
    std::vector<double> sums(size_t(n), 0.0);
    std::vector<bool> summed(size_t(n), false);
    for (int i = 0; i < n; ++i)
        summed[size_t(i)] = someRows && grid.column(columns[size_t(i)].column).footerIsSum();

    // Each column's widest text and widest word: the grid fitted its columns to its first rows, and
    // a column printed narrower than a later text would break it, a number into another.
    AdvanceTable advances(grid.font());
    for (int k = 0; k < count; ++k) {
        if (!reading(0, k))
            return false;
        const int r = rowAt(k);
        for (int i = 0; i < n; ++i) {
            PrintColumn &p = columns[size_t(i)];
            const Value value = model->value(r, p.column);
            const QString text = grid.column(p.column).format(value);
            if (const double w = advances.width(text); w > p.textEstimate) {
                p.textEstimate = w;
                p.widestText = text;
            }
            if (!p.prose)
                p.prose = isProse(text);
            // Its widest word, in one pass over the text.
            qsizetype start = 0;
            double word = 0;
            for (qsizetype c = 0; c <= text.size(); ++c) {
                if (c < text.size() && text[c] != u' ') {
                    word += text[c].isSurrogate() ? 0 : advances.of(text[c]);
                    continue;
                }
                if (word > p.wordEstimate) {
                    p.wordEstimate = word;
                    p.widestWord = text.mid(start, c - start);
                }
                start = c + 1;
                word = 0;
            }
            if (summed[size_t(i)] && value.isNumeric() && value.kind() != Value::Kind::Bool)
                sums[size_t(i)] += value.toDouble();
        }
    }
    for (int i = 0; i < n; ++i) {
        PrintColumn &p = columns[size_t(i)];
        const DbGridColumn &col = grid.column(p.column);
        if (!summed[size_t(i)]) {
            p.footer = col.footerText();
        } else {
            const double sum = VbMath::roundDecimal(sums[size_t(i)], 8, VbMath::RoundMode::HalfEven);
            p.footer = col.numberFormat().isEmpty() ? VbMath::formatStandard(sum) : col.format(Value(sum));
        }
        const QVariant a = model->data(model->index(count == 0 ? 0 : rowAt(0), p.column), Qt::TextAlignmentRole);
        p.right = a.isValid() && (a.value<Qt::Alignment>() & Qt::AlignRight);
    }

    std::vector<int> keys;
    for (int i = 0; i < n; ++i)
        for (const QString &key : info.keyColumns)
            if (grid.column(columns[size_t(i)].column).dataField().compare(key, Qt::CaseInsensitive) == 0)
                keys.push_back(i);
    if (keys.empty())
        keys.push_back(0);
    const double marginMm = std::max(0.0, info.marginTwips) / 1440.0 * 25.4;
    const Layout layout = layOut(columns, keys, grid.font(), bodyWidth(paper, info.landscape, marginMm));
    const bool across = layout.pages.size() > 1;
    // A column's share of the width of a page across, in percent; "" where the page leaves it out.
    const auto share = [&](size_t part, int i) {
        const std::vector<int> &page = layout.pages[part];
        const auto at = std::find(page.begin(), page.end(), i);
        if (at == page.end())
            return QString();
        const std::vector<double> &widths = layout.widths[part];
        const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
        return QString::number(100.0 * widths[size_t(at - page.begin())] / total, 'f', 2);
    };
    passes = 1 + int(layout.pages.size());

    ReportRecord variables;
    QString source = QStringLiteral("<html><head>");
    if (info.landscape)
        source += QStringLiteral("<meta name=\"orientation\" content=\"landscape\">");
    source += QStringLiteral("<meta name=\"margin\" content=\"%1\">").arg(marginMm, 0, 'f', 2);
    // A number, an amount, a date or a code keeps to one line ("whole"); only names and remarks wrap.
    source += QStringLiteral("<style>table.grid { border-collapse: collapse; } "
                             "table.grid td, table.grid th { border: 0.5px solid black; } "
                             "table.grid td.whole { white-space: nowrap; }</style></head><body>");
    if (!info.pageHeader.isEmpty())
        source += QStringLiteral("<header>%1</header>")
                      .arg(pageLine(info.pageHeader, info.pageHeaderFont, QStringLiteral("Antet"), variables));
    const QString pageFooter = info.pageFooter.isEmpty()
        ? QString() : pageLine(info.pageFooter, info.pageFooterFont, QStringLiteral("Subsol"), variables);

    // On one page across each column's cells stand in the template once, with its share of the page.
    // Over several, each column's cells stand in their place (shown while V<i> is set) and, for a key
    // column, once more at the left (K<i>), where every page across shows it; W<i> is its share of
    // the page being laid out.
    QString heading = QStringLiteral("<tr>");
    QString detail = QStringLiteral("{{#Detalii}}<tr>");
    QString footer = QStringLiteral("<tr>");
    const auto addCell = [&](int i, const QString &shown) {
        const PrintColumn &p = columns[size_t(i)];
        const QString align = p.right ? QStringLiteral("right") : QStringLiteral("left");
        const QString whole = p.prose ? QString() : QStringLiteral(" class=\"whole\"");
        const QString width = across ? QStringLiteral("{{W%1}}").arg(i) : share(0, i);
        const auto when = [&](const QString &cell) {
            return across ? QStringLiteral("{{#%1?}}%2{{/%1?}}").arg(shown, cell) : cell;
        };
        heading += when(QStringLiteral("<th width=\"%1%\" align=\"%2\">{{Titlu%3}}</th>").arg(width, align).arg(i));
        detail += when(QStringLiteral("<td align=\"%1\"%2>{{C%3}}</td>").arg(align, whole).arg(i));
        footer += when(QStringLiteral("<td width=\"%1%\" align=\"%2\" class=\"whole\"><b>{{Total%3}}</b></td>")
                           .arg(width, align).arg(i));
    };
    if (across)
        for (int k : keys)
            addCell(k, QStringLiteral("K%1").arg(k));
    for (int i = 0; i < n; ++i)
        addCell(i, QStringLiteral("V%1").arg(i));
    for (int i = 0; i < n; ++i) {
        addVariable(variables, QStringLiteral("Titlu%1").arg(i), columns[size_t(i)].caption);
        addVariable(variables, QStringLiteral("Total%1").arg(i), columns[size_t(i)].footer);
    }
    heading += QStringLiteral("</tr>");
    footer += QStringLiteral("</tr>");

    // A heading row in <thead> is repeated at the top of every page.
    source += QStringLiteral("<table class=\"grid\" width=\"100%\" border=\"0.5\" cellspacing=\"0\" cellpadding=\"2\" "
                             "style=\"%1\">").arg(fontStyle(layout.font));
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
                                     "cellpadding=\"2\" style=\"%1\">%2</table>").arg(fontStyle(layout.font), footer);
        source += pageFooter + QStringLiteral("</footer>");
    }
    source += QStringLiteral("</body></html>");

    auto tpl = std::make_shared<const ReportTemplate>(ReportTemplate::fromSource(source));
    if (!tpl->isValid())
        return false;
    // Each page across is a block of its own over every row, the rows going into the report's text
    // as they are read; the builder keeps none of them.
    ReportBuilder builder(tpl);
    QStringList names;
    for (int i = 0; i < n; ++i)
        names.append(QStringLiteral("C%1").arg(i));
    for (size_t part = 0; part < layout.pages.size(); ++part) {
        const std::vector<int> &page = layout.pages[part];
        // What the cells ask for first stands first: each row looks its conditions up.
        ReportRecord block;
        if (across) {
            for (int i = 0; i < n; ++i) {
                const bool shown = std::find(page.begin(), page.end(), i) != page.end();
                const bool key = std::find(keys.begin(), keys.end(), i) != keys.end();
                addVariable(block, QStringLiteral("V%1").arg(i), shown && !key ? QStringLiteral("1") : QString());
                addVariable(block, QStringLiteral("K%1").arg(i), shown && key ? QStringLiteral("1") : QString());
            }
            for (int i = 0; i < n; ++i)
                addVariable(block, QStringLiteral("W%1").arg(i), share(part, i));
        }
        block.append(variables);
        builder.startBlock(block);
        for (int k = 0; k < count; ++k) {
            if (!reading(1 + int(part), k))
                return false;
            const int r = rowAt(k);
            ReportRecord record;
            record.reserve(qsizetype(page.size()));
            for (int i : page)
                addVariable(record, names[i], grid.column(columns[size_t(i)].column).format(model->value(r, columns[size_t(i)].column)));
            if (!builder.addRow(record))
                break;
        }
        if (!builder.error().isEmpty())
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
    if (!build(document, grid, viewRows, &ui, &error, printer->pageLayout().pageSize()))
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
