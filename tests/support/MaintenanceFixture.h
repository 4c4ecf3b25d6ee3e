#pragma once

#include "Connection.h"
#include "Session.h"
#include "TestSupport.h"
#include "Transaction.h"

#include <QDir>
#include <QFile>
#include <QString>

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
