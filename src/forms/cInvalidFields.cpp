/*
 * Keeps the rules in a list plus a hash from the lower-cased Name to the list index, so lookups by
 * 1-based position and by key reach the same element.
 */
#include "cInvalidFields.h"

#include "TvError.h"

cInvalidField &cInvalidFields::Item(int position)
{
    if (position < 1 || position > Count())
        throw TvError(9, QStringLiteral("Indice in afara limitelor"));
    return m_items[position - 1];
}

const cInvalidField &cInvalidFields::Item(int position) const
{
    // Reuses the checked non-const lookup, which changes nothing.
    return const_cast<cInvalidFields *>(this)->Item(position);
}

cInvalidField &cInvalidFields::Item(const QString &key)
{
    return m_items[indexOfKey(key)];
}

const cInvalidField &cInvalidFields::Item(const QString &key) const
{
    return m_items[indexOfKey(key)];
}

void cInvalidFields::Add(const cInvalidField &field)
{
    const QString key = field.Name().toLower();
    if (m_keys.contains(key))
        throw TvError(457, QStringLiteral("Cheia este deja a altui element din colectie"));
    // The index is the list size before the append, which is the slot the new rule takes.
    m_keys.insert(key, int(m_items.size()));
    m_items.append(field);
}

bool cInvalidFields::IsField(const QString &name) const
{
    for (const cInvalidField &f : m_items) {
        if (f.DataField().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int cInvalidFields::indexOfKey(const QString &key) const
{
    const auto it = m_keys.constFind(key.toLower());
    if (it == m_keys.constEnd())
        throw TvError(5, QStringLiteral("Apel sau argument nepermis"));
    return *it;
}
