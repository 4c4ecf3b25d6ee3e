#include "Module1Widgets.h"

#include "GridScaling.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Session.h"
#include "TvError.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>

namespace Module1 {

void LoadDataCombo(QComboBox *combo, const QString &sql, const QString &listField, const QString &boundColumn,
                   const QList<Value> &params)
{
    try {
        if (!combo)
            throw TvError(91, QStringLiteral("Object variable or With block variable not set"));
        Recordset rs = Connection::openConnectionString(gConnectionString).query(sql, params);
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
            throw TvError(91, QStringLiteral("Object variable or With block variable not set"));
        line = 20;
        QHeaderView *header = grid->horizontalHeader();
        QList<double> widths;
        QList<bool> visible;
        for (int c = 0; c < header->count(); ++c) {
            widths.append(sectionWidth(header, c) * TwipsPerPixel);
            visible.append(!grid->isColumnHidden(c));
        }
        line = 80;
        const QList<double> scaled = GridScaling::scaleWidths(grid->width() * TwipsPerPixel, widths, visible);
        line = 120;
        // A hidden section takes its new width too (kept until it is shown).
        for (int c = 0; c < scaled.size(); ++c)
            if (scaled[c] != widths[c])
                header->resizeSection(c, std::max(0, int(std::lround(scaled[c] / TwipsPerPixel))));
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("ScaleGrid"), QStringLiteral("Module Module1"), line);
    }
}

}
