#pragma once

#include "Recordset.h"
#include "Value.h"

#include <QObject>
#include <QString>

class QComboBox;
class QWidget;

// A two-column pick list (a name shown, a code kept) that a grid column shows over its cell
// while it is edited. The cell receives the name; rowPicked carries both.
class DbDropDown : public QObject {
    Q_OBJECT
public:
    explicit DbDropDown(QObject *parent = nullptr);

    // Rows of a query; listField is shown and written into the cell, boundColumn is the code.
    void setRecordset(const Recordset &rows, const QString &listField, const QString &boundColumn);
    const Recordset &recordset() const { return m_rows; }
    QString listField() const { return m_listField; }
    QString boundColumn() const { return m_boundColumn; }

    // The editor the grid shows over a cell: a list of both columns, headed "Denumire" and "Cod".
    QComboBox *createEditor(QWidget *parent) const;
    // The name and code of the editor's chosen row.
    Value pickedName(const QComboBox *editor) const;
    Value pickedCode(const QComboBox *editor) const;

signals:
    void rowPicked(const Value &code, const Value &name);

private:
    Recordset m_rows;
    QString m_listField;
    QString m_boundColumn;
};
