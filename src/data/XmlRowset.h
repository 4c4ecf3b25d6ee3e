#pragma once

#include "Recordset.h"

#include <QString>
#include <QXmlStreamReader>
#include <functional>

class QIODevice;
class QXmlStreamWriter;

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
    // Writes the rowset as one element (its root "xml", which declares the namespaces) at the
    // writer's position, so that a larger document can hold several rowsets.
    static void write(const Recordset &recordset, QXmlStreamWriter &writer, const QString &baseTable = QString());

    // What a reader accepts: a file beyond any bound is refused whole, before it can take the
    // memory or the time its declarations ask for. -1: no bound.
    struct Limits {
        int columns = 255;               // the old database's most fields in one table
        qint64 rows = -1;
        int valueLength = 1024 * 1024;   // characters of one attribute (a value or a name)
        qint64 bytes = -1;               // size of the whole file
        int elementBytes = -1;           // bytes of one element with its attributes
    };

    // Writes the result of a query as one rowset element, straight from the database row by row,
    // without holding the rows: the same schema and values as a recordset of that query. The
    // schema goes through the writer; the rows' text (UTF-8) goes to rowsOut in pieces, which
    // must put it after everything the writer has written so far.
    static void write(const Connection &connection, const QString &sql, const QList<Value> &params,
                      QXmlStreamWriter &writer, const std::function<void(const QByteArray &rows)> &rowsOut,
                      const std::function<void(int rows)> &progress = {});

    // A pull reader over a whole document that keeps the bounds: the parser is fed in chunks, and
    // each chunk is measured (size of the file, bytes of one element or text) before the parser
    // holds it. A DTD or an entity reference is refused: nothing outside the file is ever read.
    // Every failure (not well-formed, cut short, beyond a bound) throws TvError.
    class Reader {
    public:
        Reader(QIODevice *device, const Limits &limits);
        QXmlStreamReader::TokenType readNext();
        // Reads on to the end element of the element just started.
        void skipCurrentElement();
        // Reads on to the next start element below the current one; false at its end element.
        bool readNextStartElement();
        QXmlStreamReader &xml() { return m_xml; }
        const Limits &limits() const { return m_limits; }
        // Hears the bytes read so far each time the parser is fed.
        void setProgress(std::function<void(qint64 bytes)> progress) { m_progress = std::move(progress); }

    private:
        void feed();
        QIODevice *m_device;
        Limits m_limits;
        QXmlStreamReader m_xml;
        std::function<void(qint64)> m_progress;
        qint64 m_bytes = 0;
        qint64 m_sinceElement = 0;
        bool m_atEof = false;
        int m_depth = 0;
        bool m_rootClosed = false;
    };

    // Reads the rowset whose root element the reader has just started, up to its end element.
    static Recordset read(Reader &reader);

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
