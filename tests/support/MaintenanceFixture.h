#pragma once

#include "Connection.h"
#include "Recordset.h"
#include "Session.h"
#include "TestSupport.h"
#include "Transaction.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// A databases folder of its own per case, holding "Zelmar01.mdb" copied from the test's template,
// as the session's company database.
namespace MaintenanceFixture {

inline QString freshFolder(const QString &templatePath)
{
    static int count = 0;
    Connection::closeAll();
    const QString folder = QDir(TestSupport::tempDir()).filePath(QStringLiteral("office%1").arg(++count));
    QDir().mkpath(folder);
    const QString db = QDir(folder).filePath(QStringLiteral("Zelmar01.mdb"));
    QFile::copy(templatePath, db);
    QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    gCaleBazaDate = folder + QLatin1Char('/');
    gNumeBD = QStringLiteral("Zelmar01.mdb");
    gDenumireSocietate = QStringLiteral("SOCIETATE");
    gConnectionString = Connection::makeConnectionString(db);
    // A company with documents from before the redenomination, not converted yet.
    Connection::open(db).execute(QStringLiteral("DELETE FROM KO_VAL WHERE COD = 'ROL'"));
    Connection::closeFile(db);
    return db;
}

// Orders, notes and tariff lines enough to give the file some pages; the count of each comes back
// in the same order through `signature`.
inline void fill(const QString &db, int rows)
{
    const Connection c = Connection::open(db);
    Transaction t(c);
    c.execute(QStringLiteral("INSERT OR IGNORE INTO KO_TER (COD, NUME, TIP) VALUES (1, 'Client', 'C')"));
    for (int i = 0; i < rows; ++i) {
        c.execute(QStringLiteral("INSERT INTO CV_Comanda_Import (ID_Beneficiar, ID_TipMarfa, Nr, DataIntrare, DataValidare, Valoare, "
                                 "Expeditor) VALUES (1, 1, ?, '2005-06-01', '2005-06-01 10:00:00', ?, ?)"),
                  {Value(QString::number(i)), Value(1000.0 + i), Value(QString(200, QLatin1Char('x')))});
    }
    t.commit();
}

// Three posted invoices, numbered 1 to 3, each with a line of 100 and `ledgerLines` ledger lines.
inline void postedInvoices(const QString &db, int ledgerLines)
{
    {
        const Connection c = Connection::open(db);
        Transaction t(c);
        for (int i = 1; i <= 3; ++i) {
            c.execute(QStringLiteral("INSERT INTO CV_Factura_Import (ID_FacturaImport, Nr, Data, DataScadenta, ID_Client) "
                                     "VALUES (?, ?, '2007-06-01', '2007-07-01', 1)"),
                      {Value(i), Value(QString::number(i))});
            c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, Denumire, Cant, Total) VALUES (?, 'Serviciu', 1, 100)"),
                      {Value(i)});
            for (int linie = 1; linie <= ledgerLines; ++linie)
                c.execute(QStringLiteral("INSERT INTO KO_LINII (NDI, NRLINIE, DATAINR, CONT, DEBIT, CREDIT, DOC) "
                                         "VALUES (?, ?, '2007-06-01', '4111', 100, 0, ?)"),
                          {Value(i), Value(linie), Value(QString::number(i))});
        }
        t.commit();
    }
    Connection::closeFile(db);
}

// The structure of a database: each table, index, view and trigger with the SQL that makes it
// (where its pages lie aside), in one order.
inline QStringList structure(const QString &db)
{
    QStringList out;
    {
        const Connection c = Connection::open(db);
        Recordset rows = c.query(QStringLiteral("SELECT type || ' ' || name || ' ON ' || tbl_name || ': ' || IFNULL(sql, '') "
                                                "FROM sqlite_master ORDER BY type, name"));
        for (; !rows.eof(); rows.moveNext())
            out.append(rows.value(0).toString());
    }
    Connection::closeFile(db);
    return out;
}

// What a state of the database is made of: the row counts and sums that any mix of two states
// would change.
inline QString signature(const QString &db)
{
    const Connection c = Connection::open(db);
    const QString s = c.scalar(QStringLiteral(
                              "SELECT (SELECT count(*) || '/' || IFNULL(sum(Valoare), 0) FROM CV_Comanda_Import) || ';' || "
                              "(SELECT count(*) FROM KO_VAL WHERE COD = 'ROL') || ';' || "
                              "(SELECT IFNULL(sum(PretStandard), 0) FROM CV_Tarife_Articole)"))
                          .toString();
    Connection::closeFile(db);
    return s;
}

}
