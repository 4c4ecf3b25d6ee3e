#pragma once

#include "Value.h"

#include <QByteArray>
#include <memory>
#include <unordered_map>
#include <vector>

// The cells of a recordset, held compact: a kind byte and eight bytes a cell (a number, a date or
// where its text lies), texts and bytes as UTF-8 in an arena freed in a few blocks. Rows sit in
// blocks of some 64 KiB, so adding rows moves none and the blocks stay in the heap's reach. A value that does not fit (a
// date-time not in local time, text that is not valid UTF-16) is kept aside as it is.
// Reading a cell makes a Value; the Value always equals, kind for kind, the one that was stored.
class RecordsetCells {
public:
    void setColumns(int columns);
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    // Adds a row of Empty cells; returns its index.
    int appendRow();

    Value get(int row, int column) const;
    void set(int row, int column, const Value &value);

    // The loader's way in: the current row's cells, straight from the statement.
    void putNull(int row, int column) { put(row, column, quint8(Value::Kind::Null), 0); }
    void putBool(int row, int column, bool v) { put(row, column, quint8(Value::Kind::Bool), v ? 1 : 0); }
    void putInt(int row, int column, int v, bool int16 = false);
    void putLong(int row, int column, qint64 v) { put(row, column, quint8(Value::Kind::Long), quint64(v)); }
    void putDouble(int row, int column, double v);
    void putCurrency(int row, int column, Currency v) { put(row, column, quint8(Value::Kind::Currency), quint64(v.raw())); }
    void putDate(int row, int column, const QDate &v);
    void putDateTime(int row, int column, const QDateTime &v);
    // Local wall-clock parts, as the loader reads them.
    void putDateTime(int row, int column, const QDate &date, const QTime &time);
    // A null pointer with no bytes is the null QString or QByteArray.
    void putText(int row, int column, const char *utf8, qsizetype size, bool bytes = false);

private:
    enum : quint8 { KindMask = 0x0f, Int16Flag = 0x10, Boxed = 0x20, NullText = 0x40 };
    struct Block {
        std::vector<quint64> words;
        std::vector<quint8> kinds;
    };
    size_t at(int row, int column) const { return size_t(row & ((1 << m_blockShift) - 1)) * size_t(m_columns) + size_t(column); }
    const Block &block(int row) const { return m_blocks[size_t(row) >> m_blockShift]; }
    Block &block(int row) { return m_blocks[size_t(row) >> m_blockShift]; }
    void put(int row, int column, quint8 kind, quint64 word);
    void box(int row, int column, const Value &value);
    const char *store(const char *data, qsizetype size);
    quint64 cellKey(int row, int column) const { return quint64(row) * quint64(m_columns) + quint64(column); }

    int m_columns = 0;
    int m_rows = 0;
    int m_blockShift = 10;
    std::vector<Block> m_blocks;
    // The arena: each text is a 4-byte length and its bytes; blocks grow up to 64 KiB, a text
    // longer than that gets a block of its own.
    std::vector<std::unique_ptr<char[]>> m_arena;
    size_t m_arenaUsed = 0;
    size_t m_arenaSize = 0;
    std::unordered_map<quint64, Value> m_boxed;
};
