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

    // What a reader accepts: a file beyond any bound is refused whole, before it can take the
    // memory or the time its declarations ask for. -1: no bound.
    struct Limits {
        int columns = 255;               // the old database's most fields in one table
        qint64 rows = -1;
        int valueLength = 1024 * 1024;   // characters of one attribute (a value or a name)
        qint64 bytes = -1;               // size of the whole file
        int elementBytes = -1;           // bytes of one element with its attributes
    };

    // Reads a rowset leniently: every z:row is taken, a column absent from a row is Null, a value
    // that does not fit its declared type is kept as text. A file that is not well-formed XML, has
    // no schema or goes beyond the limits throws TvError; nothing else does.
    static Recordset read(QIODevice *device, const Limits &limits);
    static Recordset read(const QString &path, const Limits &limits);
    static Recordset read(QIODevice *device);
    static Recordset read(const QString &path);

    // The namespace URIs of the format.
    static const QString nsSchema;    // s
    static const QString nsDatatype;  // dt
    static const QString nsRowset;    // rs
    static const QString nsRow;       // z
};
