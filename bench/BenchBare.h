#pragma once

#include "Value.h"

#include <QByteArray>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

// The baseline's statements, prepared on its bare connection and finalized together (before the
// connection is closed, or at the end of their scope).
struct BareStatements {
    sqlite3 *db = nullptr;
    std::vector<sqlite3_stmt *> all;

    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            std::abort();
        all.push_back(st);
        return st;
    }
    void finalizeAll()
    {
        for (sqlite3_stmt *st : all)
            sqlite3_finalize(st);
        all.clear();
    }
    ~BareStatements() { finalizeAll(); }
};

// Steps a query to its end and reads every column of every row by its storage class, keeping
// nothing (the floor any reader of the rows stands on); resets it and returns the rows.
inline int stepAllBare(sqlite3_stmt *st)
{
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
            case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(st, c)); break;
            default: break;
            }
        }
    }
    sqlite3_reset(st);
    return rows;
}

// Binds a value as the program's statements bind it: Null, integer, real or UTF-8 text.
inline void bindValue(sqlite3_stmt *st, int index, const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Null: case Value::Kind::Empty: sqlite3_bind_null(st, index); break;
    case Value::Kind::Bool: case Value::Kind::Int: case Value::Kind::Long: sqlite3_bind_int64(st, index, v.toLongLong()); break;
    case Value::Kind::Double: case Value::Kind::Currency: sqlite3_bind_double(st, index, v.toDouble()); break;
    default: {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}
