/*
 * Keeps the extra variables or fields in a list searched linearly by name, ignoring case. Add,
 * Item by name and Remove therefore take time in proportion to the count. Failures throw TvError
 * with the codes of the enum below.
 */
#include "clsFieldVarCollection.h"

#include "TvError.h"

namespace {
enum : long { InvalidArgument = 5, SubscriptOutOfRange = 9, DuplicateKey = 457 };
}

int clsFieldVarCollection::indexOf(const QString &nume) const
{
    // The first match is returned, and Add refuses a second entry, so "Total" and "TOTAL" can
    // never both be present.
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].Nume.compare(nume, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void clsFieldVarCollection::Add(const clsFieldVarDescription &item)
{
    // A duplicate throws before anything is appended, so the collection is left unchanged.
    if (Contains(item.Nume))
        throw TvError(DuplicateKey, QStringLiteral("Cheia este deja a altui element din colectie"));
    m_items.append(item);
}

void clsFieldVarCollection::Add(const QString &nume, int tip, const Value &valoare, bool valueIsInChild)
{
    Add(clsFieldVarDescription{nume, tip, valoare, valueIsInChild});
}

const clsFieldVarDescription &clsFieldVarCollection::Item(int index) const
{
    if (index < 0 || index >= m_items.size())
        throw TvError(SubscriptOutOfRange, QStringLiteral("Indice in afara limitelor"));
    return m_items[index];
}

const clsFieldVarDescription &clsFieldVarCollection::Item(const QString &nume) const
{
    const int i = indexOf(nume);
    if (i < 0)
        throw TvError(InvalidArgument, QStringLiteral("Apel sau argument nepermis"));
    return m_items[i];
}

void clsFieldVarCollection::Remove(const QString &nume)
{
    const int i = indexOf(nume);
    if (i < 0)
        throw TvError(InvalidArgument, QStringLiteral("Apel sau argument nepermis"));
    // Later items shift down by one, so numeric indexes taken before a Remove no longer point at
    // the same items.
    m_items.removeAt(i);
}
