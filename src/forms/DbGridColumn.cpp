/*
 * Holds one grid column's display settings and turns that column's values into shown text. Each
 * setter that changes how the column looks calls the grid's columnChanged or footersChanged, so
 * the grid decides when to apply the change. value and setValue read and write the cell of this
 * column in the grid's current row.
 */
#include "DbGridColumn.h"

#include "DbGrid.h"
#include "DeclType.h"
#include "Rounding.h"

#include <QTableView>

DbGridColumn::DbGridColumn(DbGrid *grid, int index, const QString &dataField)
    : m_grid(grid), m_index(index), m_dataField(dataField), m_caption(dataField)
{
}

// Copies every setting except the grid, the index and the field name, so the column keeps its own
// place and field.
void DbGridColumn::copySettings(const DbGridColumn &o)
{
    m_caption = o.m_caption;
    m_numberFormat = o.m_numberFormat;
    m_visible = o.m_visible;
    m_width = o.m_width;
    m_locked = o.m_locked;
    m_backColor = o.m_backColor;
    m_footerText = o.m_footerText;
    m_footerTotal = o.m_footerTotal;
    m_moneyRange = o.m_moneyRange;
    m_userWidth = o.m_userWidth;
    m_dropDown = o.m_dropDown;
}

void DbGridColumn::setCaption(const QString &caption)
{
    m_caption = caption;
    m_grid->columnChanged(m_index);
}

void DbGridColumn::setNumberFormat(const QString &format)
{
    m_numberFormat = format;
    m_grid->columnChanged(m_index);
}

void DbGridColumn::setVisible(bool visible)
{
    m_visible = visible;
    m_grid->columnChanged(m_index);
}

double DbGridColumn::width() const
{
    // A negative m_width means no width was set, so the view's pixel width is turned into twips at
    // 15 a pixel: 80 px gives 1200.
    if (m_width >= 0)
        return m_width;
    return m_grid->view()->columnWidth(m_index) * 15.0;
}

void DbGridColumn::setWidth(double twips)
{
    // A negative width becomes 0, which counts as a set width from then on.
    m_width = twips < 0 ? 0 : twips;
    m_grid->columnChanged(m_index);
}

void DbGridColumn::setLocked(bool locked)
{
    m_locked = locked;
}

void DbGridColumn::setBackColor(const QColor &color)
{
    m_backColor = color;
    m_grid->columnChanged(m_index);
}

QString DbGridColumn::footerText() const
{
    // With a total on, the footer shows the column total in the column's format; if that format
    // gives nothing, a formatted zero is shown instead.
    if (!m_footerTotal)
        return m_footerText;
    const QString text = format(Value(m_grid->columnTotal(m_index)));
    return text.isEmpty() ? format(Value(0.0)) : text;
}

void DbGridColumn::setFooterText(const QString &text)
{
    m_footerText = text;
    m_grid->footersChanged();
}

void DbGridColumn::setFooterTotal(bool on)
{
    m_footerTotal = on;
    m_grid->footersChanged();
}

Value DbGridColumn::value() const
{
    return m_grid->cellValue(m_index);
}

void DbGridColumn::setValue(const Value &value)
{
    m_grid->setCellValue(m_index, value);
}

QString DbGridColumn::text() const
{
    return format(value());
}

QString DbGridColumn::format(const Value &value) const
{
    if (value.isNull() || value.isEmpty())
        return QString();
    // A stored amount the money type cannot hold could not be read: it shows as nothing.
    if (value.isMoneyOutOfRange()) {
        const Recordset &rs = m_grid->recordset();
        // The index check skips columns past the recordset's fields.
        if (m_index < rs.fieldCount() && rs.field(m_index).type == AdoType::Currency)
            return QString();
    }
    // Bool values skip the number format. "Standard" and "Fixed" match in any letter case, and any
    // other format text is used as a pattern.
    if (!m_numberFormat.isEmpty() && value.isNumeric() && value.kind() != Value::Kind::Bool) {
        const double x = value.toDouble();
        if (m_numberFormat.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0)
            return VbMath::formatStandard(x);
        if (m_numberFormat.compare(QLatin1String("Fixed"), Qt::CaseInsensitive) == 0)
            return VbMath::formatFixed(x);
        return VbMath::formatPattern(x, m_numberFormat);
    }
    return value.toDisplayString();
}
