#pragma once

#include "cInvalidField.h"

#include <QHash>
#include <QList>
#include <QString>

// The rules of a validation, in order of addition, keyed by their Name without regard to case.
// References returned by Item stay valid until the next Add.
class cInvalidFields {
public:
    int Count() const { return int(m_items.size()); }
    // By position, 1 to Count (TvError 9 outside), or by key (TvError 5 when absent).
    cInvalidField &Item(int position);
    const cInvalidField &Item(int position) const;
    cInvalidField &Item(const QString &key);
    const cInvalidField &Item(const QString &key) const;
    // Adds the rule under its Name; a second rule with the same key is refused (TvError 457).
    void Add(const cInvalidField &field);
    // True when some rule's DataField equals the name without regard to case.
    bool IsField(const QString &name) const;
    bool contains(const QString &key) const { return m_keys.contains(key.toLower()); }

private:
    int indexOfKey(const QString &key) const;
    QList<cInvalidField> m_items;
    QHash<QString, int> m_keys;
};
