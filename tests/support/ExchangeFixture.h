/*
 * Builds company databases for the exchange file tests and hashes their tables. company() wipes a
 * folder, copies the shared template into it as "Zelmar" + code + ".mdb" and points the session
 * globals (gCaleBazaDate, gNumeBD, gConnectionString) at the copy. use() points those globals back
 * at an existing connection's file without opening anything, so a test can build two offices and
 * switch between them. partner, account and ledgerLine insert rows with fixed filler columns,
 * office01 combines them into one seeded office, and digest lets a test compare a database's state
 * before and after an import.
 */
#pragma once

#include "Connection.h"
#include "Session.h"
#include "Statement.h"
#include "TemplateDb.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>

// Two offices for the exchange file: each company database is "Zelmar" + its code + ".mdb" in a
// databases folder of its own, copied from one template.
namespace ExchangeFixture {

inline QString templatePath()
{
    // The template is made once per test folder and reused by every company copied from it.
    const QString path = QDir(TestSupport::tempDir()).filePath(QStringLiteral("template.mdb"));
    if (!QFile::exists(path))
        TemplateDb::create(path);
    return path;
}

// A fresh company in folder `folder` of the temporary folder, made the session's database.
inline Connection company(const QString &folder, const QString &code)
{
    // Connections are closed before the folder is removed, so no open connection refers to a file
    // deleted next.
    Connection::closeAll();
    const QString dir = QDir(TestSupport::tempDir()).filePath(folder);
    // Each call starts from an empty folder, so calling it again with the same folder discards the
    // earlier company.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    // For code "01" the file is Zelmar01.mdb inside the folder.
    const QString path = QDir(dir).filePath(QStringLiteral("Zelmar%1.mdb").arg(code));
    QFile::copy(templatePath(), path);
    // Owner read and write are set so the copy can be written whatever permissions the template
    // has.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    gCaleBazaDate = dir + QLatin1Char('/');
    gNumeBD = QFileInfo(path).fileName();
    gConnectionString = Connection::makeConnectionString(path);
    return Connection::openConnectionString(gConnectionString);
}

inline void use(const Connection &c)
{
    gCaleBazaDate = QFileInfo(c.path()).absolutePath() + QLatin1Char('/');
    gNumeBD = QFileInfo(c.path()).fileName();
    gConnectionString = Connection::makeConnectionString(c.path());
}

inline void partner(const Connection &c, qint32 cod, const QString &nume, const QString &oras = QString())
{
    // Every partner is a 'C' type with SOLD 12.5 and PlatesteTVA 1; an empty oras is stored as
    // NULL, not as an empty string.
    c.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME, TIP, ORAS, SOLD, PlatesteTVA) VALUES (?, ?, 'C', ?, 12.5, 1)"),
              {Value(cod), Value(nume), oras.isEmpty() ? Value::null() : Value(oras)});
}

inline void account(const Connection &c, const QString &cont, const QString &titlu, double sold)
{
    // DEBITN and SOLDN both take the given sold; the other columns are fixed.
    c.execute(QStringLiteral("INSERT INTO KO_PC (CONT, TITLU, CREARE, DEBITN, CREDITN, CODBUG, DEBITN_1, CREDITN_1, SOLDN) "
                             "VALUES (?, ?, '2020-01-01', ?, 1, 'B1', 2, 3, ?)"),
              {Value(cont), Value(titlu), Value(sold), Value(sold)});
}

inline void ledgerLine(const Connection &c, qint32 ndi, qint32 nr, const QDate &data, qint32 tert, const QString &codIE = QString())
{
    // Each line is journal 'V', account 4111, debit 119, currency 'LEI' and branch '01'; an empty
    // codIE is stored as NULL.
    c.execute(QStringLiteral("INSERT INTO KO_LINII (NDI, NRLINIE, JURNAL, DATAINR, CONT, EXPL, DEBIT, CREDIT, DOC, COD, TERT, "
                             "COTATVA, TIMP, CodIE, CodSucursala) VALUES (?, ?, 'V', ?, '4111', 'Factura', 119, 0, '12', 'LEI', ?, 19, "
                             "'2026-03-01 10:00:00', ?, '01')"),
              {Value(ndi), Value(nr), Value(data), Value(tert), codIE.isEmpty() ? Value::null() : Value(codIE)});
}

// Office 01 with partners (one nameless), accounts, ledger lines in and out of 2026 (one already
// exported) and a cost centre.
inline Connection office01()
{
    const Connection a = company(QStringLiteral("A"), QStringLiteral("01"));
    partner(a, 1, QStringLiteral("ALFA SRL"));
    partner(a, 2, QStringLiteral("BETA SA"));
    partner(a, 3, QStringLiteral("GAMMA"), QStringLiteral("Cluj"));
    partner(a, 4, QStringLiteral("DELTA"));
    partner(a, 5, QStringLiteral("Epsilon"));
    // Partner 6 is inserted directly so that its NUME is NULL.
    a.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME) VALUES (6, NULL)"));
    account(a, QStringLiteral("4111.1"), QStringLiteral("Clienti"), 100);
    account(a, QStringLiteral("704.1"), QStringLiteral("Venituri"), 50);
    account(a, QStringLiteral("5121.1"), QStringLiteral("Banca"), 7);
    // The dates 2026-01-01 and 2026-12-31 lie on the edges of 2026, while 2025-12-31 and
    // 2027-01-01 lie one day outside it.
    ledgerLine(a, 1, 1, QDate(2026, 1, 1), 1);
    ledgerLine(a, 1, 2, QDate(2026, 1, 15), 1, QStringLiteral("E"));
    ledgerLine(a, 2, 1, QDate(2026, 12, 31), 2);
    ledgerLine(a, 3, 1, QDate(2025, 12, 31), 2);
    ledgerLine(a, 4, 1, QDate(2027, 1, 1), 3);
    a.execute(QStringLiteral("INSERT INTO KO_CC (COD, TITLU, UTILIZABIL) VALUES ('C1', 'Centru 1', 'D')"));
    return a;
}

// A digest of every row of the tables an import may touch, to show that a refused import changed
// nothing at all.
inline QByteArray digest(const Connection &c)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    // The table with spaces and a hyphen in its name is double-quoted so SQL reads it as one
    // identifier.
    for (const char *t : {"KO_TER", "KO_PC", "KO_CC", "\"Terti - Asocieri CS\"", "tmp_Ter", "tmp_PC", "tmp_CC", "tmp_Linii"}) {
        // Ordering by rowid keeps the row order the same between two digests of unchanged data.
        Statement st(c, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QString::fromLatin1(t)));
        // The table name goes into the hash as well, so identical rows in different tables still
        // change the digest.
        h.addData(QByteArray(t));
        while (st.step())
            for (int col = 0; col < st.columnCount(); ++col) {
                const Value v = st.column(col);
                // A NULL is written as "<null>" so it differs from an empty string, and '|' ends
                // each value so "ab","c" hashes differently from "a","bc".
                h.addData((v.isNull() ? QStringLiteral("<null>") : v.toString()).toUtf8() + '|');
            }
    }
    return h.result();
}

}
