#pragma once

#include "Connection.h"
#include "Recordset.h"
#include "UpdatableRecordset.h"

#include <QString>

// The company list as the companies window edits it: its rows copied into a scratch database of the
// window's own, so that the grid edits names in place; the shared list changes only through
// ListaSocietati, which compares the rows the window showed.
class GrilaSocietati {
public:
    GrilaSocietati() = default;
    GrilaSocietati(const GrilaSocietati &) = delete;
    GrilaSocietati &operator=(const GrilaSocietati &) = delete;
    ~GrilaSocietati();

    // Makes the scratch database at path (a file of the window's own temporary folder).
    void deschide(const QString &path);
    // Replaces the scratch rows with the list's, in one transaction.
    void arata(const Recordset &lista);
    // The rows as the grid edits them, ordered by code.
    UpdatableRecordset randuri() const;
    bool areCod(const QString &cod) const;
    // Code and name of every row as the grid holds them now.
    Recordset nume() const;

private:
    QString m_path;
    Connection m_cn;
};
