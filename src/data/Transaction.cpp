#include "Transaction.h"

#include "ConnectionData.h"
#include "Session.h"

Transaction::Transaction(const Connection &connection) : m_connection(connection)
{
    begin();
}

Transaction::Transaction() : m_connection(Connection::openConnectionString(gConnectionString))
{
    begin();
}

void Transaction::begin()
{
    ConnectionData &cd = m_connection.data();
    const int depth = cd.transactionDepth + 1;
    if (depth == 1)
        m_connection.executeScript(QStringLiteral("BEGIN IMMEDIATE"));
    else
        m_connection.executeScript(QStringLiteral("SAVEPOINT tv_%1").arg(depth));
    cd.transactionDepth = depth;
    m_depth = depth;
    m_active = true;
}

Transaction::~Transaction()
{
    if (m_active) {
        try {
            rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    if (!m_active)
        return;
    ConnectionData &cd = m_connection.data();
    if (m_depth == 1)
        m_connection.executeScript(QStringLiteral("COMMIT"));
    else
        m_connection.executeScript(QStringLiteral("RELEASE tv_%1").arg(m_depth));
    cd.transactionDepth = m_depth - 1;
    m_active = false;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    ConnectionData &cd = m_connection.data();
    m_active = false;
    cd.transactionDepth = m_depth - 1;
    if (m_depth == 1) {
        if (!sqlite3_get_autocommit(cd.db))
            m_connection.executeScript(QStringLiteral("ROLLBACK"));
    } else {
        m_connection.executeScript(QStringLiteral("ROLLBACK TO tv_%1; RELEASE tv_%1").arg(m_depth));
    }
}
