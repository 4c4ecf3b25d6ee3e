/*
 * Answers a mustache renderer's lookups from report records. m_frames maps each pushed Data that
 * stands for a record to its ReportRecord and, for the root or a group, to its rows. The lists for
 * Detalii and Grupuri are built once per row set and kept in deques, so their addresses hold. get
 * parses a name and sends it to groups, to totals, or to a plain lookup from the innermost frame
 * outward; a value it returns lives until the frame it was read in is popped. With a Watch set,
 * push, pop and the lookups note where totals and row lists are read, and totals given in the
 * Watch answer in place of rows.
 */
#include "ReportContext.h"

#include "ReportEngine.h"
#include "ReportFormat.h"

#include <algorithm>
#include <unordered_map>

namespace {

const ReportItem *itemOf(const ReportRecord &record, const QString &name)
{
    // Mostly written as it was defined; letters of another case match only at the same length.
    for (const ReportItem &item : record)
        if (item.name == name)
            return &item;
    for (const ReportItem &item : record)
        if (item.name.size() == name.size() && item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

// A placeholder's name taken apart: "Suma.Valoare:Standard", "Inchis?", "Data:Short Date".
struct Name {
    QString path;     // before the colon
    QString format;   // after it
    QString head;     // before the first dot of the path, "" without one
    QString field;    // after it
    QString bare;     // the path without a closing '?'
    bool condition = false;
};

// Each name is taken apart once: a row renders the same names as the row before it.
const Name &nameOf(const std::string &name)
{
    // The cache is per thread and is cleared whole past 10000 names, so many distinct names cannot
    // grow it without bound.
    thread_local std::unordered_map<std::string, Name> names;
    if (const auto it = names.find(name); it != names.end())
        return it->second;
    if (names.size() > 10000)
        names.clear();
    Name n;
    const QString full = QString::fromStdString(name).trimmed();
    const int colon = int(full.indexOf(QLatin1Char(':')));
    // Example: "Data:Short Date" gives path "Data" and format "Short Date";
    // "Suma.Valoare:Standard" gives head "Suma" and field "Valoare".
    n.path = (colon < 0 ? full : full.left(colon)).trimmed();
    n.format = colon < 0 ? QString() : full.mid(colon + 1).trimmed();
    const int dot = int(n.path.indexOf(QLatin1Char('.')));
    // A name that starts with a dot gets no head and is looked up whole.
    if (dot > 0) {
        n.head = n.path.left(dot);
        n.field = n.path.mid(dot + 1);
    }
    n.condition = n.path.endsWith(QLatin1Char('?'));
    n.bare = n.condition ? n.path.chopped(1) : n.path;
    return names.emplace(name, std::move(n)).first->second;
}

bool truthOf(const ReportItem &item)
{
    // A boolean is true only as the exact text "True"; a value of any other type is true when not
    // blank, so a text "0" counts as true.
    if (item.type == LL::TypeBoolean)
        return item.contents == QLatin1String("True");
    return !item.contents.trimmed().isEmpty();
}

bool is(const QString &text, const char *name)
{
    return text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QString key(const void *frame, const QString &what)
{
    // The row list's address makes the key, so each row set caches its own lists; the name is
    // lowered so that Detalii and detalii share one list.
    return QString::number(reinterpret_cast<quintptr>(frame), 16) + QLatin1Char('/') + what.toLower();
}

}

void ReportContext::Total::add(const QString &contents)
{
    // Blank values are not counted at all; other values count toward Numar even when they do not
    // read as numbers.
    if (contents.trimmed().isEmpty())
        return;
    ++filled;
    double x = 0;
    if (!ReportFormat::readNumber(contents, &x))
        return;
    // The first number sets both least and greatest.
    least = numbers == 0 ? x : std::min(least, x);
    greatest = numbers == 0 ? x : std::max(greatest, x);
    sum += x;
    ++numbers;
    // Amounts are also added exactly: a double keeps 15 digits, a total of the money range 19.
    qint64 raw = 0;
    // Once one number fails to read as an amount or the exact sum would overflow, amounts stays
    // false and text falls back to the double sum.
    amounts = amounts && ReportFormat::readAmount(contents, &raw) && !__builtin_add_overflow(amount, raw, &amount);
}

QString ReportContext::Total::text(const QString &function, const QString &format) const
{
    // Example: the values "10", "" and "5" give Numar 2, Suma 15, Min 5, Max 10 and Medie 7.5.
    if (is(function, "Numar"))
        return ReportFormat::formatNumber(filled, format);
    if (is(function, "Min"))
        return ReportFormat::formatNumber(least, format);
    if (is(function, "Max"))
        return ReportFormat::formatNumber(greatest, format);
    if (is(function, "Medie"))
        return ReportFormat::formatNumber(numbers ? sum / numbers : 0, format);
    // Suma, and any function name not matched above, gives the sum.
    return amounts ? ReportFormat::formatAmount(amount, format) : ReportFormat::formatNumber(sum, format);
}

ReportContext::ReportContext(const ReportRecord &root, const QList<ReportRecord> *rows)
    : m_root(Data::type::object)
{
    // m_root is an empty object that only stands for root in m_frames; its values are read from
    // root through that frame.
    m_frames.insert(&m_root, Frame{&root, rows});
    push(&m_root);
}

void ReportContext::watchTotals() const
{
    // Reads are noted only in a pass without given totals, and reads after the first row are not
    // noted.
    if (!m_watch || m_watch->totals)
        return;
    if (m_rowDepth > 0)
        m_watch->inRows = true;
    else if (!m_rowDone)
        m_watch->beforeRows = true;
}

void ReportContext::push(const Data *data)
{
    // Only the first item of the root's row list is tracked, and its depth is the stack size after
    // this push.
    if (m_watch && m_rootRows && m_rowDepth == 0 && !m_rowDone && !m_rootRows->list_value().empty()
        && data == &m_rootRows->list_value().front()) {
        m_rowDepth = m_stack.size() + 1;
    }
    m_stack.push_back(data);
    m_marks.push_back(m_values.size());
}

void ReportContext::pop()
{
    // Leaving the first row's frame marks the rows done, so later reads count as after the rows.
    if (m_watch && m_rowDepth == m_stack.size()) {
        m_rowDepth = 0;
        m_rowDone = true;
    }
    m_stack.pop_back();
    // The values read inside the frame were rendered: a report of many rows does not keep one
    // for each of its cells.
    while (m_values.size() > m_marks.back())
        m_values.pop_back();
    m_marks.pop_back();
}

const ReportContext::Frame *ReportContext::frameOf(const Data *data) const
{
    const auto it = m_frames.constFind(data);
    return it == m_frames.constEnd() ? nullptr : &it.value();
}

const ReportContext::Data *ReportContext::keep(Data data) const
{
    // A deque keeps its elements' addresses when more are added, so the returned pointer and the
    // frames keyed by it stay valid.
    m_owned.push_back(std::move(data));
    return &m_owned.back();
}

const ReportContext::Data *ReportContext::value(Data data) const
{
    m_values.push_back(std::move(data));
    return &m_values.back();
}

const ReportContext::Data *ReportContext::get(const std::string &name) const
{
    if (name == ".")
        return m_stack.back();
    const Name &n = nameOf(name);
    if (!n.head.isEmpty()) {
        const QString &head = n.head;
        const QString &field = n.field;
        if (is(head, "Grupuri")) {
            if (m_watch)
                m_watch->groups = true;
            // The nearest frame with rows is grouped, so Grupuri inside a group splits that
            // group's rows.
            for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
                if (const Frame *f = frameOf(*it); f && f->rows)
                    return groups(*f, field);
            return nullptr;
        }
        if (is(head, "Suma") || is(head, "Numar") || is(head, "Min") || is(head, "Max") || is(head, "Medie"))
            return aggregate(head, field, n.format);
    }
    // Other dotted names, such as one whose head is no total, are looked up whole.
    return find(n.bare, n.condition, n.format);
}

const ReportContext::Data *ReportContext::find(const QString &bare, bool condition, const QString &format) const
{
    // The innermost frame comes first, so a row's value hides a variable of the same name in the
    // record above it.
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        const Frame *f = frameOf(*it);
        // Data that is no record, such as a value or a list, has no frame and is skipped.
        if (!f)
            continue;
        if (f->rows && is(bare, "Detalii")) {
            if (condition) {
                watchTotals();
                // With a row count given, Detalii? answers from it, since rows rendered in pieces
                // are not held.
                if (m_watch && m_watch->rowCount >= 0)
                    return value(Data(m_watch->rowCount > 0));
            }
            return condition ? value(Data(!f->rows->isEmpty())) : rowsList(*f);
        }
        if (const ReportItem *item = itemOf(*f->record, bare)) {
            if (condition)
                return value(Data(truthOf(*item)));
            return value(Data(ReportFormat::apply(item->contents, format).toStdString()));
        }
    }
    return nullptr;
}

const ReportContext::Data *ReportContext::rowsList(Frame frame) const
{
    // The root's rows are recognised by their pointer.
    const bool root = m_frames.value(&m_root).rows == frame.rows;
    if (m_watch && root) {
        ++m_watch->rowLists;
        if (m_rowDepth > 0)
            m_watch->inRows = true;
    }
    const QString k = key(frame.rows, QStringLiteral("Detalii"));
    if (const Data *cached = m_lists.value(k))
        return cached;
    // The list's items are empty objects; each one's values come from the row it is mapped to.
    Data list(Data::type::list);
    for (int i = 0; i < frame.rows->size(); ++i)
        list.push_back(Data(Data::type::object));
    const Data *kept = keep(std::move(list));
    int i = 0;
    for (const Data &item : kept->list_value())
        m_frames.insert(&item, Frame{&frame.rows->at(i++), nullptr});
    m_lists.insert(k, kept);
    // This is remembered so that push can recognise the first root row.
    if (root)
        m_rootRows = kept;
    return kept;
}

// Consecutive rows with the same value of field form a group; the group answers the values of its
// first row, its rows as Detalii, and totals over them.
const ReportContext::Data *ReportContext::groups(Frame frame, const QString &field) const
{
    const QString k = key(frame.rows, QStringLiteral("Grupuri.") + field);
    if (const Data *cached = m_lists.value(k))
        return cached;
    std::vector<std::pair<int, int>> spans;
    QString last;
    for (int i = 0; i < frame.rows->size(); ++i) {
        const ReportItem *item = itemOf(frame.rows->at(i), field);
        const QString value = item ? item->contents : QString();
        // Example: the values A, A, B, A give spans (0,2), (2,1) and (3,1), that is three groups,
        // because only neighbouring rows join; a row without the field groups under the empty
        // value.
        if (spans.empty() || value != last)
            spans.emplace_back(i, 0);
        ++spans.back().second;
        last = value;
    }
    Data list(Data::type::list);
    for (std::size_t g = 0; g < spans.size(); ++g)
        list.push_back(Data(Data::type::object));
    const Data *kept = keep(std::move(list));
    std::size_t g = 0;
    for (const Data &item : kept->list_value()) {
        const auto [first, count] = spans[g++];
        // The first row and the group's rows are copied into deques whose elements keep their
        // addresses, since the frames point at them.
        m_records.push_back(frame.rows->at(first));
        m_rowSets.push_back(frame.rows->mid(first, count));
        m_frames.insert(&item, Frame{&m_records.back(), &m_rowSets.back()});
    }
    m_lists.insert(k, kept);
    return kept;
}

// A total over the rows of the nearest group (or of the whole record): the sum, count, least,
// greatest or mean of the field's numbers; rows whose field is empty are left out.
const ReportContext::Data *ReportContext::aggregate(const QString &function, const QString &field,
                                                     const QString &format) const
{
    const QList<ReportRecord> *rows = nullptr;
    // The rows are those of the nearest frame that has rows.
    for (auto it = m_stack.rbegin(); it != m_stack.rend() && !rows; ++it)
        if (const Frame *f = frameOf(*it))
            rows = f->rows;
    watchTotals();
    if (m_watch && m_watch->totals) {
        // Given totals are keyed by lower-case field name; a field not among them is marked
        // unforeseen and renders empty.
        const auto it = m_watch->totals->constFind(field.toLower());
        if (it == m_watch->totals->constEnd()) {
            m_watch->unforeseen = true;
            return value(Data(std::string()));
        }
        return value(Data(it->text(function, format).toStdString()));
    }
    Total total;
    // Without rows, the total is the one of no rows.
    if (rows)
        for (const ReportRecord &row : *rows)
            if (const ReportItem *item = itemOf(row, field))
                total.add(item->contents);
    return value(Data(total.text(function, format).toStdString()));
}
