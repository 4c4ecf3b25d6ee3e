#pragma once

#include "ListaSocietati.h"
#include "ReadOnlyDatabase.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

// What the company tests read back: a company's row as a window shows it now, and a file's bytes.
namespace CompanyListFixture {

// A new folder of that name in the test's own, holding the template, company 01's database and the
// list.
inline QString newFolder(const QString &name)
{
    const QString folder = QDir(TestSupport::tempDir()).filePath(name) + "/";
    QDir().mkpath(folder);
    for (const char *file : {"Zelmar.mdb", "Zelmar01.mdb"})
        QFile::copy(TestSupport::binDir() + "/Zelmar.mdb", folder + file);
    ListaSocietati::ensure(folder);
    return folder;
}

// The company name a database holds (KO_INFO).
inline QString infoName(const QString &path)
{
    return ReadOnlyDatabase(path).scalar("SELECT DENUMIRE FROM KO_INFO").toString();
}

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

// What differs between the folder's list and its files: files no listed company owns (beside the
// list and the template) and listed companies without their file.
inline QStringList disagreement(const QString &folder)
{
    const Recordset list = ListaSocietati::load(folder);
    QSet<QString> owned = {"Societat.xml", "Zelmar.mdb"};
    QStringList out;
    for (int r = 0; r < list.recordCount(); ++r) {
        const QString file = list.valueAt(r, list.fieldIndex("NUMEBD")).toString();
        owned.insert(file);
        if (!QFile::exists(QDir(folder).filePath(file)))
            out << "missing " + file;
    }
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot))
        if (!owned.contains(name))
            out << "left " + name;
    return out;
}

}
