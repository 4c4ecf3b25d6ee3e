#pragma once

#include <QList>
#include <QString>

// A field of the filter control: a column of the base query, how it is shown and what the
// condition names in its place.
struct WhereField {
    enum Kind { Text, Number, Date, Boolean, Lookup };
    QString name;        // the column of the base query
    QString caption;     // shown to the user
    QString sqlField;    // an expression written into the condition in place of the column
    QString lookupSql;   // two columns, code and name: the user picks a name, the code is compared
    bool lookupOption = false;
    int type = 202;      // the column's old field-type code
    Kind kind() const;
    // The text that the condition names: sqlField, or the quoted column name.
    QString expression() const;
};

// The filter control's fields, in the order in which they are offered; names compare case-blind.
class WhereFields {
public:
    int count() const { return int(m_fields.size()); }
    WhereField &at(int index) { return m_fields[index]; }
    const WhereField &at(int index) const { return m_fields[index]; }
    // TvError 3265 when there is no field of that name.
    WhereField &item(const QString &name);
    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    int indexOf(const QString &name) const;
    // A field is added last; one of the same name is replaced in its place.
    WhereField &add(const WhereField &field);
    void remove(const QString &name);
    void clear() { m_fields.clear(); }
    // A field still shown by its column's name takes this caption; one captioned already, or
    // missing, is left as it is.
    void captionIfRaw(const QString &name, const QString &caption);

private:
    QList<WhereField> m_fields;
};
