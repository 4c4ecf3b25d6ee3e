#pragma once

#include "DbDropDown.h"
#include "Value.h"

#include <QColor>
#include <QPointer>
#include <QString>

class DbGrid;

// The number formats of a price (a unit price or a rate), which keep every decimal money holds
// (four): "Standard" would show 1,2345 as 1,23. A tariff's rate keeps three decimals at least.
inline constexpr const char *kFormatPret = "#,##0.00##";
inline constexpr const char *kFormatTarif = "#,##0.000#";

// One column of a DbGrid, bound to the field of the same index in the grid's recordset.
// Its settings stay with its field name when the grid is bound again.
class DbGridColumn {
public:
    int index() const { return m_index; }
    QString dataField() const { return m_dataField; }

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // "Standard", "Fixed" or a pattern such as "#,###0.000"; "" shows numbers as they are.
    QString numberFormat() const { return m_numberFormat; }
    void setNumberFormat(const QString &format);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    // In twips (15 to a pixel).
    double width() const;
    void setWidth(double twips);
    // A locked column refuses typing; a value set from code still goes in.
    bool locked() const { return m_locked; }
    void setLocked(bool locked);
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor &color);
    // The footer: the text the window sets, or with footerTotal on, the sum of the column over the
    // grid's rows in the column's format, which follows every edit, addition and deletion.
    QString footerText() const;
    void setFooterText(const QString &text);
    bool footerTotal() const { return m_footerTotal; }
    void setFooterTotal(bool on);
    // A footer the window computed as the sum of the column over the grid's rows: a print of
    // some rows sums those rows instead. setFooterText makes the footer a plain text again.
    void setFooterSum(const QString &text);
    bool footerIsSum() const { return m_footerTotal || m_footerSum; }
    // A number column that holds money, or a quantity that multiplies it: a typed number the
    // money type cannot hold is refused as in a currency column.
    bool moneyRange() const { return m_moneyRange; }
    void setMoneyRange(bool on) { m_moneyRange = on; }
    // A two-column drop-down shown over the cell when it is edited (not owned).
    DbDropDown *dropDown() const { return m_dropDown; }
    void setDropDown(DbDropDown *dropDown) { m_dropDown = dropDown; }

    // The value in the current row; while an edit of this cell is being checked, the new value.
    Value value() const;
    // Sets the value in the current row from code (locked or not); the row is written when the
    // user leaves it or at DbGrid::updateRow(). Set while the cell's typed value is being checked
    // (beforeColUpdate), it also replaces the text in the cell's editor.
    void setValue(const Value &value);
    // The cell text of the current row as shown.
    QString text() const;
    // The text of a value in this column's number format and the locale.
    QString format(const Value &value) const;

private:
    friend class DbGrid;
    DbGridColumn(DbGrid *grid, int index, const QString &dataField);
    void copySettings(const DbGridColumn &other);

    DbGrid *m_grid;
    int m_index;
    QString m_dataField;
    QString m_caption;
    QString m_numberFormat;
    bool m_visible = true;
    double m_width = -1;
    bool m_locked = false;
    QColor m_backColor;
    QString m_footerText;
    bool m_footerTotal = false;
    bool m_footerSum = false;
    bool m_moneyRange = false;
    bool m_userWidth = false;   // the user resized it: a reload no longer fits it to its contents
    QPointer<DbDropDown> m_dropDown;
};
