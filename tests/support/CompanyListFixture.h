#pragma once

#include "ListaSocietati.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// What the company tests read back: a company's row as a window shows it now, and a file's bytes.
namespace CompanyListFixture {

// The row of that code (any case) in the folder's list as a window shows it now; empty when none.
inline ListaSocietati::Rand shown(const QString &folder, const QString &cod)
{
    for (const ListaSocietati::Rand &r : ListaSocietati::randuri(ListaSocietati::load(folder), folder))
        if (r.cod.toString().compare(cod, Qt::CaseInsensitive) == 0)
            return r;
    return {};
}

// The file's bytes, empty when it cannot be read: a refused step leaves them as they were.
inline QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}
