#pragma once

#include "Connection.h"
#include "Session.h"
#include "TemplateDb.h"

#include <QString>
#include <QTemporaryDir>

// The benchmark's company database: made from the template on the first call, in a folder kept for
// the whole run, as the session database; `fill` then writes the rows the benchmark reads. Returns
// its path.
template <typename Fill>
QString benchCompany(Fill fill)
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    path = dir.filePath(QStringLiteral("Zelmar01.mdb"));
    TemplateDb::create(path);
    gConnectionString = Connection::makeConnectionString(path);
    fill(path);
    return path;
}
