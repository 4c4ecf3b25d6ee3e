#pragma once

#include "Value.h"
#include "cInvalidFields.h"

#include <QList>
#include <QString>

class QTableView;

// Finds which values of a grid row are missing: the rules come from the definition of the
// columns of SQLTable in the company database (required, allows an empty text), the values from
// the grid's current row; ErrMessage joins the captions of the broken rules.
class cValidate {
public:
    // What the validation reads of one grid column: the column it is bound to, its value at the
    // current row and whether it is shown.
    struct GridColumn {
        QString dataField;
        Value value;
        bool visible = true;
    };

    QString SQLTable() const { return m_sqlTable; }
    void setSQLTable(const QString &sql) { m_sqlTable = sql; }

    // Builds the rules from SQLTable's columns in the database gCaleBazaDate + gNumeBD and fills
    // them with the grid's values. Returns false, after reporting through MsgBoxEx, when the
    // validation could not be made (the database cannot be opened, the query fails, a rule
    // cannot be built); ErrMessage is then not empty, so the caller stops.
    bool ValidateGrid(const QList<GridColumn> &oDataGrid);
    // The same for a table view over a RecordsetModel (through proxy models too): each model
    // column's field, its value at the view's current row (Null without one), shown unless hidden.
    bool ValidateGrid(const QTableView *oDataGrid);
    static QList<GridColumn> gridColumns(const QTableView *view);

    // The rules; empty until ValidateGrid fills them. The window may adjust captions and
    // ShowInErrMessage before reading ErrMessage.
    cInvalidFields &Fields() { return m_fields; }
    const cInvalidFields &Fields() const { return m_fields; }

    // "Nr. Col., Kg.": the captions of the broken rules that may be shown, in rule order; "" when
    // every such rule holds. After a validation that could not be made, a text saying so.
    QString ErrMessage() const;
    // Whether the last ValidateGrid could not be made.
    bool failed() const { return m_failed; }

    // The text ErrMessage gives after a validation that could not be made.
    static QString failureText();

private:
    struct ColumnRule {
        QString name;
        bool required = false;
        bool allowZeroLength = false;
    };
    QList<ColumnRule> readColumnRules() const;
    bool GetFieldsFromRecordset(const QList<ColumnRule> &columns);

    QString m_sqlTable;
    cInvalidFields m_fields;
    bool m_failed = false;
};
