#pragma once

#include "Connection.h"
#include "Session.h"
#include "Statement.h"
#include "TemplateDb.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

// The benchmark's company database: made from the template on the first call, in a folder kept for
// the whole run, and `fill` then writes the rows the benchmark reads. Every call makes it the
// session database, so that a case measures on it whatever case ran before (cases may run in any
// order). Returns its path.
template <typename Fill>
QString benchCompany(Fill fill)
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("Zelmar01.mdb"));
        TemplateDb::create(path);
        gConnectionString = Connection::makeConnectionString(path);
        fill(path);
    }
    gConnectionString = Connection::makeConnectionString(path);
    return path;
}

// Writes one row through an insert prepared once: binds it, steps it, makes the statement ready
// for the next row.
inline void insertRow(Statement &st, const QList<Value> &row)
{
    st.bind(row);
    st.step();
    st.reset();
}
