/*
 * Keeps a copy of the company list in a scratch database file. deschide creates the file and its
 * Societat table, arata refills that table from a Recordset in one transaction, and randuri,
 * areCod and nume read it back. deschide must run first, because the other methods use the
 * connection it opens. The destructor drops the connection before closing the file.
 */
#include "GrilaSocietati.h"

#include "FileUtil.h"
#include "Transaction.h"
#include "TvError.h"

#include <QFile>

GrilaSocietati::~GrilaSocietati()
{
    m_cn = Connection();
    if (!m_path.isEmpty())
        Connection::closeFile(m_path);
}

void GrilaSocietati::deschide(const QString &path)
{
    QFile scratch(path);
    // Opening the file for writing empties any earlier file at path, so the table is created in an
    // empty file. If the open fails, the error is thrown as TvError 75 with the file's error text.
    if (!scratch.open(QIODevice::WriteOnly))
        throw TvError(75, FileUtil::errorText(scratch));
    scratch.close();
    m_path = path;
    m_cn = Connection::open(path);
    m_cn.executeScript(QStringLiteral("CREATE TABLE Societat (COD TEXT(2) COLLATE NOCASE, DENUMIRE TEXT(50), NUMEBD TEXT(15));"));
}

void GrilaSocietati::arata(const Recordset &lista)
{
    Transaction transaction(m_cn);
    m_cn.execute(QStringLiteral("DELETE FROM Societat"));
    const int cod = lista.fieldIndex(QStringLiteral("COD"));
    const int den = lista.fieldIndex(QStringLiteral("DENUMIRE"));
    const int bd = lista.fieldIndex(QStringLiteral("NUMEBD"));
    for (int r = 0; r < lista.recordCount(); ++r)
        m_cn.execute(QStringLiteral("INSERT INTO Societat (COD, DENUMIRE, NUMEBD) VALUES (?, ?, ?)"),
                     {lista.valueAt(r, cod), lista.valueAt(r, den), lista.valueAt(r, bd)});
    transaction.commit();
}

UpdatableRecordset GrilaSocietati::randuri() const
{
    return m_cn.queryUpdatable(QStringLiteral("SELECT rowid, COD, DENUMIRE, NUMEBD FROM Societat ORDER BY COD"));
}

bool GrilaSocietati::areCod(const QString &cod) const
{
    return m_cn.scalar(QStringLiteral("SELECT COUNT(*) FROM Societat WHERE COD = ?"), {Value(cod.toUpper())}).toInt() > 0;
}

Recordset GrilaSocietati::nume() const
{
    return m_cn.query(QStringLiteral("SELECT COD, DENUMIRE FROM Societat"));
}
