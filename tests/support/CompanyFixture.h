#pragma once

#include "Connection.h"
#include "Session.h"
#include "TemplateDb.h"
#include "TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>

// A fresh company database per test case, copied from one template made at the start, as the
// session database (gConnectionString).
class CompanyFixture {
public:
    // What a test's initTestCase() does first: its own folder (TestSupport::isolate()), then the
    // template.
    void prepare()
    {
        TestSupport::isolate();
        makeTemplate();
    }

    void makeTemplate()
    {
        m_template = QDir(TestSupport::tempDir()).filePath(QStringLiteral("template.mdb"));
        if (!QFile::exists(m_template))
            TemplateDb::create(m_template);
    }

    // A new copy as the session database; returns a connection on it.
    Connection fresh()
    {
        Connection::closeAll();
        const QString path = QDir(TestSupport::tempDir()).filePath(QStringLiteral("case%1.mdb").arg(++m_count));
        QFile::remove(path);
        QFile::copy(m_template, path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        gConnectionString = Connection::makeConnectionString(path);
        return Connection::openConnectionString(gConnectionString);
    }

    // A new copy whose financial year N and data-entry period are both from..to (N+1 follows
    // it), in KO_PAR and in the session, as a login would load them. The template's are Null, so
    // without this every date but today lies outside the period.
    Connection freshInPeriod(const QDate &from = QDate(2026, 1, 1), const QDate &to = QDate(2026, 12, 31))
    {
        Connection c = fresh();
        setPeriod(c, from, to);
        return c;
    }

    static void setPeriod(const Connection &c, const QDate &from, const QDate &to)
    {
        c.execute(QStringLiteral("UPDATE KO_PAR SET DataIN = ?, DataSN = ?, DATAIN1 = ?, DATASN1 = ?, DataIC = ?, DataSC = ?"),
                  {Value(from), Value(to), Value(to.addDays(1)), Value(to.addDays(365)), Value(from), Value(to)});
        gDataIN = from;
        gDataSN = to;
        gDataIC = from.startOfDay();
        gDataSC = to.startOfDay();
    }

private:
    QString m_template;
    int m_count = 0;
};
