#include "Module1Widgets.h"

#include "GridScaling.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Session.h"
#include "TvError.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QSignalBlocker>
#include <QTableView>

namespace Module1 {

void LoadDataCombo(QComboBox *combo, const QString &sql, const QString &listField, const QString &boundColumn,
                   const QList<Value> &params)
{
    LoadDataCombo(combo, [&] { return Connection::openConnectionString(gConnectionString).query(sql, params); },
                  listField, boundColumn);
}

void LoadDataCombo(QComboBox *combo, const std::function<Recordset()> &rows, const QString &listField,
                   const QString &boundColumn)
{
    try {
        if (!combo)
            throw TvError(91, QStringLiteral("Obiectul nu este pregatit (nu a fost initializat)"));
        Recordset rs = rows();
        const int shown = rs.fieldIndex(listField);
        const int bound = rs.fieldIndex(boundColumn);
        if (shown < 0)
            rs.field(listField);
        if (bound < 0)
            rs.field(boundColumn);
        combo->clear();
        for (int row = 0; row < rs.recordCount(); ++row) {
            const Value text = rs.valueAt(row, shown);
            combo->addItem(text.isNull() ? QString() : text.toDisplayString(), QVariant::fromValue(rs.valueAt(row, bound)));
        }
        combo->setCurrentIndex(-1);
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::shortText(e), vbCritical,
               QStringLiteral("LoadDataCombo"));
    }
}

Value comboBoundValue(const QComboBox *combo)
{
    if (!combo || combo->currentIndex() < 0)
        return Value::null();
    const QVariant v = combo->currentData();
    return v.metaType() == QMetaType::fromType<Value>() ? v.value<Value>() : Value::fromVariant(v);
}

bool setComboBoundValue(QComboBox *combo, const Value &value)
{
    if (!combo)
        return false;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant v = combo->itemData(i);
        const Value item = v.metaType() == QMetaType::fromType<Value>() ? v.value<Value>() : Value::fromVariant(v);
        if (!value.isNull() && !value.isEmpty() && Value::compare(item, value) == 0) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    combo->setCurrentIndex(-1);
    return false;
}

namespace {

// The width a section has, or will have again once shown (a hidden one reads 0).
int sectionWidth(QHeaderView *header, int section)
{
    if (!header->isSectionHidden(section))
        return header->sectionSize(section);
    const QSignalBlocker quiet(header);
    header->showSection(section);
    const int width = header->sectionSize(section);
    header->hideSection(section);
    return width;
}

}

void ScaleGrid(QTableView *grid)
{
    constexpr double TwipsPerPixel = 15.0;
    int line = 10;
    try {
        if (!grid)
            throw TvError(91, QStringLiteral("Obiectul nu este pregatit (nu a fost initializat)"));
        line = 20;
        QHeaderView *header = grid->horizontalHeader();
        QList<double> widths;
        QList<bool> visible;
        for (int c = 0; c < header->count(); ++c) {
            widths.append(sectionWidth(header, c) * TwipsPerPixel);
            visible.append(!grid->isColumnHidden(c));
        }
        line = 80;
        // The 22 pixels the scaling leaves over stand for the record selectors and the scroll bar;
        // here those already lie outside the viewport, so the columns fill it exactly. Rows that
        // overflow a viewport whose scroll bar is not shown yet are given its room now.
        int available = grid->viewport()->width();
        const QScrollBar *bar = grid->verticalScrollBar();
        if (!bar->isVisible() && grid->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
            && grid->verticalHeader()->length() > grid->viewport()->height())
            available -= grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
        const QList<double> scaled = GridScaling::scaleWidths((available + 22) * TwipsPerPixel, widths, visible);
        line = 120;
        // A hidden section takes its new width too (kept until it is shown). Whole pixels: the
        // last visible column takes what rounding the others left over, so that the columns
        // neither fall short of the viewport nor pass it by a pixel (a needless scroll bar).
        QList<int> pixels;
        int used = 0, last = -1;
        for (int c = 0; c < scaled.size(); ++c) {
            pixels.append(std::max(0, int(std::lround(scaled[c] / TwipsPerPixel))));
            if (visible[c]) {
                used += pixels[c];
                last = c;
            }
        }
        if (last >= 0)
            pixels[last] = std::max(0, pixels[last] + available - used);
        for (int c = 0; c < scaled.size(); ++c)
            if (scaled[c] != widths[c] || c == last)
                header->resizeSection(c, pixels[c]);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("ScaleGrid"), QStringLiteral("Module Module1"), line);
    }
}

}
