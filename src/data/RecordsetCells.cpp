/*
 * Stores a recordset's cells compactly, each as a kind byte plus a 64-bit word, with rows grouped
 * into blocks of 2^m_blockShift rows. setColumns must come before appendRow, and a row must be
 * appended before its cells are put. set sorts each Value by kind. Numbers, dates and date-times
 * are packed into the word. Text and bytes are copied into an arena with a 4-byte length prefix,
 * and the word holds a pointer to that copy. Anything that cannot be packed is boxed: its cell
 * carries the Boxed flag and the Value itself lives in m_boxed. get reverses the packing.
 */
#include "RecordsetCells.h"

#include <QTime>
#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr size_t kArenaBlock = 64 * 1024;
constexpr size_t kArenaFirst = 1024;

}

// Picks the largest block shift from 6 to 12 whose block of words stays within 64 KiB. With 10
// columns, shift 8 gives 512×10×8 = 40960 bytes, which is within 64 KiB, so the shift grows to 9;
// at 9, the next step would give 81920 bytes, so it stops with 512 rows per block.
void RecordsetCells::setColumns(int columns)
{
    m_columns = columns;
    // Blocks under the size the C library maps apart, so a reload reuses the freed heap.
    m_blockShift = 6;
    while (m_blockShift < 12 && (size_t(2) << m_blockShift) * size_t(std::max(1, columns)) * sizeof(quint64) <= 64 * 1024)
        ++m_blockShift;
}

int RecordsetCells::appendRow()
{
    // A row's block is its number shifted right by the block shift, so a new block starts exactly
    // when the last one is full.
    const size_t b = size_t(m_rows) >> m_blockShift;
    if (b == m_blocks.size()) {
        m_blocks.emplace_back();
        // Past the first block the list is long: take a whole block at once.
        if (b > 0) {
            m_blocks.back().words.reserve((size_t(1) << m_blockShift) * size_t(m_columns));
            m_blocks.back().kinds.reserve((size_t(1) << m_blockShift) * size_t(m_columns));
        }
    }
    Block &blk = m_blocks[b];
    // A new row's cells start as Empty with a zero word.
    blk.words.resize(blk.words.size() + size_t(m_columns), 0);
    blk.kinds.resize(blk.kinds.size() + size_t(m_columns), quint8(Value::Kind::Empty));
    return m_rows++;
}

void RecordsetCells::put(int row, int column, quint8 kind, quint64 word)
{
    Block &b = block(row);
    const size_t i = at(row, column);
    // A boxed cell that is overwritten drops its map entry, so m_boxed holds only cells still
    // flagged Boxed.
    if (b.kinds[i] & Boxed)
        m_boxed.erase(cellKey(row, column));
    b.kinds[i] = kind;
    b.words[i] = word;
}

void RecordsetCells::box(int row, int column, const Value &value)
{
    put(row, column, quint8(value.kind()) | Boxed, 0);
    m_boxed[cellKey(row, column)] = value;
}

const char *RecordsetCells::store(const char *data, qsizetype size)
{
    const size_t need = sizeof(quint32) + size_t(size);
    char *p = nullptr;
    // Texts over a quarter block (16 KiB) get their own allocation.
    if (need > kArenaBlock / 4) {
        // A long text has a block of its own; the current block goes on being filled.
        auto own = std::make_unique_for_overwrite<char[]>(need);
        p = own.get();
        // Inserted before the last block so that back() stays the partly filled block that later
        // small texts go into.
        m_arena.insert(m_arena.end() - (m_arena.empty() ? 0 : 1), std::move(own));
    } else {
        if (m_arenaSize == 0 || m_arenaUsed + need > m_arenaSize) {
            // Block sizes double from 1 KiB up to 64 KiB; whatever is left in the old block is not
            // used again.
            m_arenaSize = m_arenaSize == 0 ? kArenaFirst : std::min(kArenaBlock, m_arenaSize * 2);
            m_arena.push_back(std::make_unique_for_overwrite<char[]>(m_arenaSize));
            m_arenaUsed = 0;
        }
        p = m_arena.back().get() + m_arenaUsed;
        m_arenaUsed += need;
    }
    const quint32 length = quint32(size);
    std::memcpy(p, &length, sizeof length);
    std::memcpy(p + sizeof length, data, size_t(size));
    return p;
}

void RecordsetCells::putInt(int row, int column, int v, bool int16)
{
    // The int keeps its 32 bits zero-extended, and get sign-extends them back, so -1 is stored as
    // 0xffffffff and read back as -1.
    put(row, column, quint8(Value::Kind::Int) | (int16 ? Int16Flag : 0), quint64(quint32(v)));
}

void RecordsetCells::putDouble(int row, int column, double v)
{
    put(row, column, quint8(Value::Kind::Double), std::bit_cast<quint64>(v));
}

void RecordsetCells::putDate(int row, int column, const QDate &v)
{
    if (!v.isValid())
        putNull(row, column);
    else
        put(row, column, quint8(Value::Kind::Date), quint64(v.toJulianDay()));
}

void RecordsetCells::putDateTime(int row, int column, const QDateTime &v)
{
    if (!v.isValid()) {
        putNull(row, column);
        return;
    }
    const qint64 day = v.date().toJulianDay();
    // The packed form has no time spec and only 32 bits for the day, so a non-local or
    // out-of-range date-time is boxed instead.
    if (v.timeSpec() != Qt::LocalTime || day < INT_MIN || day > INT_MAX) {
        box(row, column, Value(v));
        return;
    }
    // The Julian day goes in the high 32 bits and the milliseconds of the day in the low 32 bits.
    put(row, column, quint8(Value::Kind::DateTime),
        (quint64(quint32(qint32(day))) << 32) | quint32(v.time().msecsSinceStartOfDay()));
}

void RecordsetCells::putDateTime(int row, int column, const QDate &date, const QTime &time)
{
    const qint64 day = date.toJulianDay();
    // Invalid or out-of-range parts go through the QDateTime overload, which stores them as null
    // or boxes them.
    if (!date.isValid() || !time.isValid() || day < INT_MIN || day > INT_MAX) {
        putDateTime(row, column, QDateTime(date, time));
        return;
    }
    put(row, column, quint8(Value::Kind::DateTime), (quint64(quint32(qint32(day))) << 32) | quint32(time.msecsSinceStartOfDay()));
}

void RecordsetCells::putText(int row, int column, const char *utf8, qsizetype size, bool bytes)
{
    const quint8 kind = quint8(bytes ? Value::Kind::Bytes : Value::Kind::String);
    // A zero-length text has word 0; the NullText flag records a null pointer, so get can tell a
    // null value from an empty one.
    if (size == 0)
        put(row, column, kind | (utf8 ? 0 : NullText), 0);
    else if (quint64(size) > 0xffffffffu)
        box(row, column, bytes ? Value(QByteArray(utf8, size)) : Value(QString::fromUtf8(utf8, size)));
    else
        put(row, column, kind, quint64(reinterpret_cast<quintptr>(store(utf8, size))));
}

void RecordsetCells::set(int row, int column, const Value &value)
{
    const QVariant &raw = value.raw();
    switch (value.kind()) {
    case Value::Kind::Empty: put(row, column, quint8(Value::Kind::Empty), 0); return;
    case Value::Kind::Null: putNull(row, column); return;
    case Value::Kind::Bool: putBool(row, column, raw.toBool()); return;
    case Value::Kind::Int: putInt(row, column, raw.toInt(), value.isInt16()); return;
    case Value::Kind::Long: putLong(row, column, raw.toLongLong()); return;
    case Value::Kind::Double: putDouble(row, column, raw.toDouble()); return;
    case Value::Kind::Currency: putCurrency(row, column, raw.value<Currency>()); return;
    case Value::Kind::Date: putDate(row, column, raw.toDate()); return;
    case Value::Kind::DateTime: putDateTime(row, column, raw.toDateTime()); return;
    case Value::Kind::String: {
        const QString s = raw.toString();
        // A string that is not valid UTF-16 is boxed, since it would not survive the round trip
        // through UTF-8.
        if (s.isNull()) {
            put(row, column, quint8(Value::Kind::String) | NullText, 0);
        } else if (!s.isValidUtf16()) {
            box(row, column, value);
        } else {
            const QByteArray utf8 = s.toUtf8();
            putText(row, column, utf8.constData(), utf8.size());
        }
        return;
    }
    case Value::Kind::Bytes: {
        const QByteArray b = raw.toByteArray();
        if (b.isNull())
            put(row, column, quint8(Value::Kind::Bytes) | NullText, 0);
        else
            putText(row, column, b.constData(), b.size(), true);
        return;
    }
    }
    // Kinds not handled above are boxed.
    box(row, column, value);
}

Value RecordsetCells::get(int row, int column) const
{
    const Block &b = block(row);
    const size_t i = at(row, column);
    const quint8 kind = b.kinds[i];
    const quint64 w = b.words[i];
    // A boxed cell is read back from the map; at() throws if the entry is absent.
    if (kind & Boxed)
        return m_boxed.at(cellKey(row, column));
    switch (Value::Kind(kind & KindMask)) {
    case Value::Kind::Empty: return Value();
    case Value::Kind::Null: return Value::null();
    case Value::Kind::Bool: return Value(w != 0);
    case Value::Kind::Int: {
        const int v = int(qint32(quint32(w)));
        return kind & Int16Flag ? Value::int16(qint16(v)) : Value(v);
    }
    case Value::Kind::Long: return Value(qint64(w));
    case Value::Kind::Double: return Value(std::bit_cast<double>(w));
    case Value::Kind::Currency: return Value(Currency::fromRaw(qint64(w)));
    case Value::Kind::Date: return Value(QDate::fromJulianDay(qint64(w)));
    case Value::Kind::DateTime:
        return Value(QDateTime(QDate::fromJulianDay(qint32(quint32(w >> 32))),
                               QTime::fromMSecsSinceStartOfDay(int(quint32(w)))));
    case Value::Kind::String:
    case Value::Kind::Bytes: {
        const bool bytes = Value::Kind(kind & KindMask) == Value::Kind::Bytes;
        // Word 0 means no arena copy: a null value with NullText, an empty one without it.
        if (w == 0) {
            if (kind & NullText)
                return bytes ? Value(QByteArray()) : Value(QString());
            return bytes ? Value(QByteArray("")) : Value(QString::fromUtf8("", 0));
        }
        const char *p = reinterpret_cast<const char *>(quintptr(w));
        quint32 length = 0;
        // The prefix can sit at any alignment in the arena, so it is read with memcpy.
        std::memcpy(&length, p, sizeof length);
        if (bytes)
            return Value(QByteArray(p + sizeof length, qsizetype(length)));
        return Value(QString::fromUtf8(p + sizeof length, qsizetype(length)));
    }
    }
    // A kind outside the switch reads back as Empty.
    return Value();
}
