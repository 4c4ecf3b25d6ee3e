#pragma once

#include "Connection.h"

#include <QString>

// A scoped transaction: begins on construction, rolls back on destruction unless commit() was
// called. The outermost guard on a connection opens a write transaction at once (BEGIN IMMEDIATE,
// so a busy database is met before any change, after the busy timeout, as TvError 5); a guard
// made while another is open on the same connection is a savepoint inside it: its rollback undoes
// only its own work, its commit leaves the result to the outer guard. Helpers that run on the same
// connection (ExecutaSQL, recordset updates) join the open transaction.
class Transaction {
public:
    explicit Transaction(const Connection &connection);
    // On the session's database (gConnectionString).
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool isActive() const { return m_active; }
    bool isNested() const { return m_depth > 1; }
    Connection connection() const { return m_connection; }

    // Outermost transactions open now in this process, on any connection of any thread: a message
    // box shown while one is open would keep other workstations waiting for its lock.
    static int openInProcess();
    // A transaction is open on a connection of this thread. The data layer's helpers that report
    // their own failures (getDisconectedRecordset, MaximCod, ...) then throw them on instead, so
    // the transaction's owner rolls back before anything is shown.
    static bool openOnThisThread();

private:
    void begin();
    Connection m_connection;
    int m_depth = 0;
    bool m_active = false;
};
