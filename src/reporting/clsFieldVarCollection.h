#pragma once

#include "clsFieldVarDescription.h"

#include <QList>

// The extra variables or fields of a report, in order of addition, keyed by name without regard
// to case; a second entry with the same name is refused (TvError 457).
class clsFieldVarCollection {
public:
    void Add(const clsFieldVarDescription &item);
    void Add(const QString &nume, int tip, const Value &valoare, bool valueIsInChild = false);
    int Count() const { return m_items.size(); }
    bool Contains(const QString &nume) const { return indexOf(nume) >= 0; }
    const clsFieldVarDescription &Item(int index) const;     // 0-based; TvError 9 out of range
    const clsFieldVarDescription &Item(const QString &nume) const;   // TvError 5 when absent
    void Remove(const QString &nume);                          // TvError 5 when absent
    void Clear() { m_items.clear(); }

    QList<clsFieldVarDescription>::const_iterator begin() const { return m_items.cbegin(); }
    QList<clsFieldVarDescription>::const_iterator end() const { return m_items.cend(); }

private:
    int indexOf(const QString &nume) const;
    QList<clsFieldVarDescription> m_items;
};
