#include "Transaction.h"

#include "ConnectionData.h"
#include "DataError.h"
#include "Session.h"
#include "TvError.h"

#include <atomic>

Transaction::Transaction(const Connection &connection) : m_connection(connection)
{
    begin();
}

Transaction::Transaction() : m_connection(Connection::openConnectionString(gConnectionString))
{
    begin();
}

namespace {

std::atomic<int> gOpenInProcess{0};
thread_local int tOpenOnThread = 0;

// An outermost transaction begins (+1) or ends (-1).
void count(int change)
{
    gOpenInProcess += change;
    tOpenOnThread += change;
}

QString savepoint(const char *verb, int depth)
{
    return QLatin1String(verb) + QStringLiteral(" tv_") + QString::number(depth);
}

TvError replacedMeanwhile(const ConnectionData &cd)
{
    return TvError(DataError::CantOpen,
                   QStringLiteral("Baza de date a fost inlocuita pe disc in timpul operatiei; "
                                  "modificarea nu a fost scrisa. Inchideti fereastra si deschideti-o din nou: %1")
                       .arg(cd.path));
}

}

void Transaction::begin()
{
    ConnectionData &cd = m_connection.data();
    const int depth = cd.transactionDepth + 1;
    if (depth == 1) {
        // The file is checked once per transaction: before it, so a replaced file is opened anew,
        // and again once its lock is held, for a file replaced in between.
        cd.reopenIfReplaced();
        cd.run(QStringLiteral("BEGIN IMMEDIATE"));
        if (cd.fileReplaced()) {
            cd.run(QStringLiteral("ROLLBACK"));
            cd.reopenIfReplaced();
            cd.run(QStringLiteral("BEGIN IMMEDIATE"));
        }
        // Under the lock no restore can come in before the commit.
        try {
            cd.checkIdentity();
        } catch (...) {
            cd.run(QStringLiteral("ROLLBACK"));
            throw;
        }
        count(+1);
    } else {
        cd.run(savepoint("SAVEPOINT", depth));
    }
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
    if (m_depth == 1) {
        // Never committed into a file that is no longer the company's.
        if (cd.fileReplaced()) {
            rollback();
            throw replacedMeanwhile(cd);
        }
        cd.run(QStringLiteral("COMMIT"));
        count(-1);
    } else {
        cd.run(savepoint("RELEASE", m_depth));
    }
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
        count(-1);
        if (!sqlite3_get_autocommit(cd.db))
            cd.run(QStringLiteral("ROLLBACK"));
    } else {
        cd.run(savepoint("ROLLBACK TO", m_depth));
        cd.run(savepoint("RELEASE", m_depth));
    }
}

int Transaction::openInProcess()
{
    return gOpenInProcess;
}

bool Transaction::openOnThisThread()
{
    return tOpenOnThread > 0;
}
