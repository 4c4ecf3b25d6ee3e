#pragma once

// The error numbers that the data layer puts in its TvError. An error of SQLite itself carries
// SQLite's primary result code (1 SQL error, 5 busy, 14 cannot open, 19 constraint, ...) and
// SQLite's own message; errors found by the data layer carry the old runtime's numbers below.
namespace DataError {
enum : long {
    Busy = 5,                 // SQLITE_BUSY: another workstation kept the database locked too long
    Constraint = 19,          // SQLITE_CONSTRAINT: a unique index, NOT NULL or CHECK refused the row
    CantOpen = 14,            // SQLITE_CANTOPEN
    Overflow = 6,
    DivisionByZero = 11,
    TypeMismatch = 13,
    ObjectNotSet = 91,        // use of a "none" recordset or a closed connection
    InvalidUseOfNull = 94,
    UpdateConflict = 3197,    // the row was changed or deleted by someone else since it was read
    NoCurrentRecord = 3021,   // BOF or EOF, or the current row was deleted
    NotSupported = 3251,      // e.g. writing through a recordset without a key
    WriteRefused = 3027,      // a record's rule refused a row's write (read-only for this user)
    ItemNotFound = 3265,      // no field of that name or index
    OutOfRange = 3001,        // a position or argument out of range
    DiskFull = 61             // the disk, or a key counter at its end (SQLITE_FULL)
};

// The number an error of SQLite is told by: its primary result code, except where that code is one
// of the numbers above with another meaning, which a caller would take it for: a table locked
// (SQLITE_LOCKED, 6, not Overflow) is Busy, a full database (SQLITE_FULL, 13, not TypeMismatch)
// is DiskFull.
constexpr long ofSqlite(int resultCode)
{
    switch (resultCode & 0xff) {
    case 6: return Busy;
    case 13: return DiskFull;
    default: return resultCode & 0xff;
    }
}
}
