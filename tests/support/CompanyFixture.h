#pragma once

#include "Connection.h"
#include "Session.h"
#include "TemplateDb.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QString>

// A fresh company database per test case, copied from one template made at the start, as the
// session database (gConnectionString).
class CompanyFixture {
public:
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

private:
    QString m_template;
    int m_count = 0;
};
