#pragma once

#include "Recordset.h"

#include <QString>

class QIODevice;

// A recordset saved as XML in the rowset format the company list and the exchange file use: an
// s:Schema describing the columns (type, length, base table and column) and rs:data with one z:row
// per row, each non-Null value an attribute.
class XmlRowset {
public:
    // Writes the rows in view (the current filter and sort) with their fields. baseTable names
    // the base table of every column; when empty each field's own table is written.
    static void write(const Recordset &recordset, QIODevice *device, const QString &baseTable = QString());
    // Writes the whole file through QSaveFile, so a failure leaves the previous file as it was.
    // Throws TvError when the file cannot be written.
    static void write(const Recordset &recordset, const QString &path, const QString &baseTable = QString());

    // Reads a rowset leniently: every z:row is taken, a column absent from a row is Null, a value
    // that does not fit its declared type is kept as text. A file that is not well-formed XML or
    // has no schema throws TvError; nothing else does.
    static Recordset read(QIODevice *device);
    static Recordset read(const QString &path);

    // The namespace URIs of the format.
    static const QString nsSchema;    // s
    static const QString nsDatatype;  // dt
    static const QString nsRowset;    // rs
    static const QString nsRow;       // z
};
