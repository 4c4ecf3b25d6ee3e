#pragma once

struct sqlite3;

// The SQL functions the old dialect had and SQLite lacks, registered on every connection:
//   ROUND(x[, n])      halves to even on the decimal value (replaces SQLite's own ROUND)
//   INT(x)             floor;  FIX(x) towards zero
//   ISNUMERIC(x)       1/0 with the old runtime's rules for text
//   ADDMONTHS(d, n)    also DATEADDM: ISO date (or date-time) plus n months, end of month clamped
//   UCASE(s), LCASE(s) and UPPER(s), LOWER(s): Unicode upper and lower case
//   NZ(x, d)           d when x is NULL
//   MONEYSUM(x)        aggregate: a money sum exact at four decimals (each value rounded to
//                      ten-thousandths, added as whole numbers); NULL without values, an error
//                      beyond the money range
// and the collation UNICODE_NOCASE (Unicode case-blind). The schema never needs them: the
// template opens in the plain sqlite3 shell.
namespace SqlFunctions {
void registerAll(sqlite3 *db);
// A double-quoted word is always a name, never a text: an unknown name is an error instead of a
// string that compares equal to itself.
void disableQuotedStrings(sqlite3 *db);
}
