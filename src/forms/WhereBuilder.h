#pragma once

#include "Connection.h"
#include "Value.h"
#include "WhereFields.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class DbGrid;
class QComboBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// A condition with its values apart: sql has a '?' for every value, in order.
struct BoundWhere {
    QString sql;
    QList<Value> params;
    bool isEmpty() const { return sql.isEmpty(); }
};

// The filter control of the list windows: the user composes rows of field, operator and value
// joined by "SI" (AND) or "SAU" (OR) over the columns of a base query. The condition comes out
// with its values bound (whereClause); getWhere gives the same condition with the values written
// as literals, for display only.
class WhereBuilder : public QWidget {
    Q_OBJECT
public:
    enum Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, StartsWith, Contains, EndsWith, IsEmpty, IsNotEmpty };

    explicit WhereBuilder(QWidget *parent = nullptr);

    void setConnection(const Connection &connection) { m_connection = connection; }
    Connection connection() const { return m_connection; }
    // The query whose columns become the fields ("SELECT ... LIMIT 1" or the list query).
    void setBaseSql(const QString &sql) { m_baseSql = sql; }
    QString baseSql() const { return m_baseSql; }
    // One field per column of the base query, named and captioned by the column.
    void loadFields();
    WhereFields &fields() { return m_fields; }
    // The type (old field-type code) of a column of the base query. A computed column has no
    // declared type, and an empty base query has no value to take one from, so without this a
    // date or number column is offered as text. Kept across loadFields.
    void setFieldType(const QString &name, int adoType);
    // The width of every row's field list, in twips; 0 leaves it to the layout.
    void setFieldListWidth(int twips);
    int fieldListWidth() const { return m_fieldListWidth; }
    // Shows the fields after the window's changes (captions, expressions, lookups, removals).
    void refresh();
    // The list whose rows the filter selects. A field the window left captioned by its column's
    // name is offered by that column's caption in the list, or, for a column the list does not
    // caption, by the name made readable ("DataScadenta" as "Data Scadenta").
    void setCaptionGrid(DbGrid *grid) { m_captionGrid = grid; }
    // The text a field is offered by.
    QString shownCaption(const WhereField &field) const;

    // The condition without "WHERE", values bound; empty when the user set no criterion. A value
    // that does not fit its field (text typed for a number) throws TvError 13 with the message
    // for the user: checkCriteria() shows it first.
    BoundWhere whereClause() const;
    // The same condition with quoted literals, for display; "" when no criterion is set.
    QString getWhere() const;
    // Shows the message of the first value that does not fit its field and puts the focus on it;
    // true when every value fits.
    bool checkCriteria();

    // Adds a criterion row as the "Adauga" button does; returns its index.
    int addCriterion();
    void removeCriterion(int index);
    void clearCriteria();
    int criterionCount() const { return int(m_rows.size()); }
    // The row's widgets (object names cboSiSau<i>, cboCamp<i>, cboOperator<i>, valoare<i>).
    QComboBox *joinBox(int index) const;
    QComboBox *fieldBox(int index) const;
    QComboBox *operatorBox(int index) const;
    QWidget *valueEditor(int index) const;

signals:
    void criteriaChanged();

private:
    struct Row {
        QWidget *box = nullptr;
        QComboBox *join = nullptr;
        QComboBox *field = nullptr;
        QComboBox *op = nullptr;
        QWidget *value = nullptr;
        QToolButton *remove = nullptr;
    };
    struct Part {
        QString sql;
        QString display;
        QList<Value> params;
    };
    void fillFieldBox(Row &row, const QString &keepName);
    void sizeFieldBox(QComboBox *box) const;
    void fieldChosen(QWidget *box);
    void renumber();
    bool buildPart(const Row &row, Part *part) const;
    int rowIndexOf(QWidget *box) const;
    static QString literal(const Value &v);

    Connection m_connection;
    QString m_baseSql;
    WhereFields m_fields;
    QHash<QString, int> m_declaredTypes;   // lower-case column name -> type
    int m_fieldListWidth = 0;
    QPointer<DbGrid> m_captionGrid;
    QList<Row> m_rows;
    QVBoxLayout *m_rowsLayout;
    QPushButton *m_add;
};
