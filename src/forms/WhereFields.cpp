/*
 * Keeps the filter control's fields in an ordered list looked up by case-blind name, and works out
 * for each field how its value is edited and what the condition names in its place. item, add,
 * captionIfRaw and remove all find the field through indexOf's linear scan. Because add replaces a
 * field of the same name, a name stays unique as long as fields enter through add.
 */
#include "WhereFields.h"

#include "DataError.h"
#include "DeclType.h"
#include "Module1.h"
#include "TableDefinition.h"
#include "TvError.h"

WhereField::Kind WhereField::kind() const
{
    // A lookup query wins over the column type, so a boolean or number column with lookupSql is
    // still Lookup. Whitespace alone does not count as a query.
    if (!lookupSql.trimmed().isEmpty())
        return Lookup;
    if (type == AdoType::Boolean)
        return Boolean;
    switch (Module1::FieldTypeCategory(type)) {
    case 0: return Number;
    case 2: return Date;
    default: return Text;
    }
}

QString WhereField::expression() const
{
    if (!sqlField.trimmed().isEmpty())
        return QLatin1Char('(') + sqlField + QLatin1Char(')');
    return SqlIdent::quote(name);
}

int WhereFields::indexOf(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

WhereField &WhereFields::item(const QString &name)
{
    const int i = indexOf(name);
    if (i < 0)
        throw TvError(DataError::ItemNotFound, QStringLiteral("Elementul %1 nu exista in colectie").arg(name));
    return m_fields[i];
}

WhereField &WhereFields::add(const WhereField &field)
{
    const int i = indexOf(field.name);
    if (i >= 0) {
        m_fields[i] = field;
        return m_fields[i];
    }
    m_fields.append(field);
    // Only a newly appended field takes its name as caption. A field that replaces another keeps
    // the caption it came with, even an empty one.
    if (m_fields.last().caption.isEmpty())
        m_fields.last().caption = field.name;
    return m_fields.last();
}

void WhereFields::captionIfRaw(const QString &name, const QString &caption)
{
    const int i = indexOf(name);
    if (i >= 0 && m_fields[i].caption == m_fields[i].name)
        m_fields[i].caption = caption;
}

void WhereFields::remove(const QString &name)
{
    const int i = indexOf(name);
    if (i >= 0)
        m_fields.removeAt(i);
}
