/*
 * Loads a report template from HTML. The style, orientation and margin metas and the header and
 * footer elements are taken out, and what stays of the body is compiled as a mustache template, as
 * are the header and footer. When the body's detail section can be cut out cleanly, three more
 * templates are compiled: the text before the rows, one row, and the text after. streamBody then
 * offers a BodyStream that renders rows one at a time and keeps running totals. It gives one only
 * after checking, with the first row, that head, rows and tail put together render exactly as the
 * whole body does for one and for two rows; otherwise it returns null and renderBody remains.
 */
#include "ReportTemplate.h"

#include "FileUtil.h"
#include "ReportContext.h"
#include "ReportEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

#include <kainjow/mustache.hpp>

namespace mstch = kainjow::mustache;

// bodySource is kept beside the compiled body because splitBody and totalledFields read the source
// again.
struct ReportTemplate::Parts {
    std::string bodySource;
    mstch::mustache body{std::string()};
    mstch::mustache header{std::string()};
    mstch::mustache footer{std::string()};
    // The body cut around its detail rows (see splitBody); null when it cannot be.
    struct Pieces {
        mstch::mustache head{std::string()};
        mstch::mustache row{std::string()};
        mstch::mustache tail{std::string()};
    };
    std::unique_ptr<Pieces> pieces;
};

namespace {

// Tags and element names match in any case, and '.' spans line breaks, so elements over several
// lines are taken whole.
const QRegularExpression::PatternOptions kOpts =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// Takes every match of the element out of text and returns their contents joined.
QString takeElement(QString &text, const QString &tag)
{
    // The lazy match ends at the first closing tag of the name. Capture 2 is the content, so the
    // element's attributes are dropped.
    const QRegularExpression re(QStringLiteral("<%1(\\s[^>]*)?>(.*?)</%1\\s*>").arg(tag), kOpts);
    QString taken;
    auto it = re.globalMatch(text);
    while (it.hasNext())
        taken += it.next().captured(2);
    text.remove(re);
    return taken;
}

// Values are escaped for HTML, and their line breaks kept.
std::string escapeValue(const std::string &s)
{
    // The library escape runs first, so the <br/> added after it stays markup. "\r\n" becomes one
    // <br/> because every '\r' is dropped.
    std::string out = mstch::html_escape<std::string>(s);
    std::string withBreaks;
    withBreaks.reserve(out.size());
    for (char c : out) {
        if (c == '\n')
            withBreaks += "<br/>";
        else if (c != '\r')
            withBreaks += c;
    }
    return withBreaks;
}

QString renderPart(mstch::mustache &part, const ReportRecord &variables, const QList<ReportRecord> *rows)
{
    ReportContext context(variables, rows);
    return QString::fromStdString(part.render(context));
}

// A tag of a template's source: where it stands, its kind ('#', '^', '/', ... or 0 for a value) and
// its name.
struct Tag {
    size_t begin = 0;
    size_t end = 0;
    char kind = 0;
    std::string name;
};

std::string trimmed(const std::string &s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The tags of source in their order; false for a source that changes its delimiters or leaves a
// tag open (the renderer then answers for it).
bool tagsOf(const std::string &source, std::vector<Tag> &tags)
{
    // Each search resumes after the tag just read. A triple tag keeps kind 0 like a value. For
    // other tags, the first non-blank character after the braces, if it is one of #^/=!>&, becomes
    // the kind: "{{ # Rows }}" gives kind '#' and name "Rows".
    for (size_t at = source.find("{{"); at != std::string::npos; at = source.find("{{", at)) {
        const bool triple = source.compare(at, 3, "{{{") == 0;
        const size_t close = source.find(triple ? "}}}" : "}}", at + 2);
        if (close == std::string::npos)
            return false;
        Tag tag;
        tag.begin = at;
        tag.end = close + (triple ? 3 : 2);
        std::string inner = trimmed(source.substr(at + (triple ? 3 : 2), close - at - (triple ? 3 : 2)));
        if (!triple && !inner.empty() && std::strchr("#^/=!>&", inner[0])) {
            tag.kind = inner[0];
            inner = trimmed(inner.substr(1));
        }
        // After a delimiter change, later tags would not start with "{{", so the whole source is
        // refused.
        if (tag.kind == '=')
            return false;
        tag.name = inner;
        tags.push_back(tag);
        at = tag.end;
    }
    return true;
}

bool isNewline(char c) { return c == '\n' || c == '\r'; }

// The renderer's blank: only spaces and tabs.
bool blank(const std::string &s, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (s[i] != ' ' && s[i] != '\t')
            return false;
    return true;
}

size_t lineStart(const std::string &s, size_t at)
{
    while (at > 0 && !isNewline(s[at - 1]))
        --at;
    return at;
}

size_t lineEnd(const std::string &s, size_t at)
{
    while (at < s.size() && !isNewline(s[at]))
        ++at;
    return at;
}

size_t afterNewline(const std::string &s, size_t at)
{
    if (at >= s.size())
        return at;
    // Steps over one line break, counting "\r\n" as one; at the end of s it stays put.
    return at + (s.compare(at, 2, "\r\n") == 0 ? 2 : 1);
}

// Whether a piece of one line shows text whatever the data: a character other than a blank outside
// its tags and outside the sections it opens. The renderer drops a line holding a section tag when
// it comes out blank; a line that always shows text is never dropped, cut in pieces or whole.
bool showsText(const std::string &s, size_t from, size_t to)
{
    std::vector<Tag> tags;
    const std::string part = s.substr(from, to - from);
    if (!tagsOf(part, tags))
        return false;
    // depth counts sections opened inside the piece, and text is looked for only at depth 0 or
    // below (below for a piece that starts inside a section). "<td>{{#A}}" shows text through
    // "<td>", while "{{#A}}x{{/A}}" does not, since x sits inside A. A piece whose tags cannot be
    // read counts as showing none, which makes splitBody refuse.
    int depth = 0;
    size_t at = 0;
    for (size_t t = 0; t <= tags.size(); ++t) {
        const size_t until = t < tags.size() ? tags[t].begin : part.size();
        if (depth <= 0 && !blank(part, at, until))
            return true;
        if (t < tags.size()) {
            depth += tags[t].kind == '#' || tags[t].kind == '^' ? 1 : tags[t].kind == '/' ? -1 : 0;
            at = tags[t].end;
        }
    }
    return false;
}

// Cuts a body's source around its detail section into three templates: the text before the rows,
// one row (the section itself, so that a row is rendered as the whole body renders each of its
// rows) and the text after them. The sections around the rows are closed at the end of the first
// piece and opened again in the others. A section tag alone on its line takes its line away, so
// such a line goes with neither neighbour. False when the body has no detail section or its pieces
// could render a row's line otherwise than the whole body does.
bool splitBody(const std::string &s, std::string &head, std::string &row, std::string &tail)
{
    std::vector<Tag> tags;
    if (!tagsOf(s, tags))
        return false;
    std::vector<const Tag *> open;
    size_t o = 0;
    // open keeps the sections still open where the detail section begins, innermost last. A
    // closing tag with none open is ignored, and the detail name is matched ignoring case and only
    // on '#' tags.
    for (; o < tags.size(); ++o) {
        const Tag &t = tags[o];
        if (t.kind == '#' && QString::fromStdString(t.name).compare(ReportTemplate::detailSection(), Qt::CaseInsensitive) == 0)
            break;
        if (t.kind == '#' || t.kind == '^')
            open.push_back(&t);
        else if (t.kind == '/' && !open.empty())
            open.pop_back();
    }
    if (o == tags.size())
        return false;
    size_t c = o + 1;
    // The detail section ends at the first '/' met at depth 0 after it. Its name must equal the
    // opening name exactly, case included, or the split is refused.
    for (int depth = 0; c < tags.size(); ++c) {
        if (tags[c].kind == '#' || tags[c].kind == '^')
            ++depth;
        else if (tags[c].kind == '/' && depth-- == 0)
            break;
    }
    if (c == tags.size() || tags[c].name != tags[o].name)
        return false;
    const Tag &opening = tags[o];
    const Tag &closing = tags[c];

    const auto alone = [&](const Tag &t) {
        return blank(s, lineStart(s, t.begin), t.begin) && blank(s, t.end, lineEnd(s, t.end));
    };
    const bool openAlone = alone(opening);
    const bool closeAlone = alone(closing);
    // These mark where the first line inside the section ends and where the last one starts, both
    // kept within the section. For "{{#R}}<tr>\n<td>{{x}}</td>\n</tr>{{/R}}", the first inner line
    // is "<tr>" and the last is "</tr>".
    const size_t innerFirstEnd = std::min(lineEnd(s, opening.end), closing.begin);
    const size_t innerLastStart = std::max(lineStart(s, closing.begin), opening.end);
    // A line cut between two pieces must show text on both sides of the cut.
    if (!openAlone && !(showsText(s, lineStart(s, opening.begin), opening.begin) && showsText(s, opening.end, innerFirstEnd)))
        return false;
    if (!closeAlone && !(showsText(s, innerLastStart, closing.begin) && showsText(s, closing.end, lineEnd(s, closing.end))))
        return false;
    // So must the line where one row ends and the next begins.
    if (!blank(s, innerLastStart, closing.begin) && !(showsText(s, innerLastStart, closing.begin) && showsText(s, opening.end, innerFirstEnd)))
        return false;

    // openers reopen the enclosing sections in order and closers shut them innermost first, so
    // each piece is a balanced template on its own.
    std::string openers, closers;
    for (const Tag *t : open) {
        openers += s.substr(t->begin, t->end - t->begin);
        closers.insert(0, "{{/" + t->name + "}}");
    }
    // A tag alone on its line is cut with its line. head stops at that line's start and tail
    // resumes after its line break, as the renderer drops such a line.
    head = s.substr(0, openAlone ? lineStart(s, opening.begin) : opening.begin) + closers;
    row = openers + s.substr(opening.begin, closing.end - opening.begin) + closers;
    tail = openers + s.substr(closeAlone ? afterNewline(s, lineEnd(s, closing.end)) : closing.end);
    return true;
}

std::string renderWatched(mstch::mustache &part, const ReportRecord &variables, const QList<ReportRecord> &rows,
                          ReportContext::Watch *watch)
{
    ReportContext context(variables, &rows);
    context.setWatch(watch);
    return part.render(context);
}

// The fields the body totals (Suma.X, Numar.X, ...), lower case.
QStringList totalledFields(const std::string &source)
{
    // Leading #, ^, /, & and { are stripped, so "{{{Suma.Valoare}}}" and "{{#Numar.Cod}}" count
    // too. The part before a colon is the path, and what follows its first dot is the field:
    // "{{Suma.Valoare:Standard}}" gives "valoare". Each field is listed once.
    static const QRegularExpression tag(QStringLiteral("\\{\\{(.*?)\\}\\}"), QRegularExpression::DotMatchesEverythingOption);
    QStringList fields;
    auto it = tag.globalMatch(QString::fromStdString(source));
    while (it.hasNext()) {
        QString inner = it.next().captured(1).trimmed();
        while (!inner.isEmpty() && QStringLiteral("#^/&{").contains(inner[0]))
            inner = inner.mid(1).trimmed();
        const int colon = inner.indexOf(QLatin1Char(':'));
        const QString path = (colon < 0 ? inner : inner.left(colon)).trimmed();
        const int dot = path.indexOf(QLatin1Char('.'));
        if (dot <= 0)
            continue;
        const QString head = path.left(dot);
        for (const char *function : {"Suma", "Numar", "Min", "Max", "Medie"}) {
            if (head.compare(QLatin1String(function), Qt::CaseInsensitive) == 0) {
                const QString field = path.mid(dot + 1).toLower();
                if (!fields.contains(field))
                    fields << field;
            }
        }
    }
    return fields;
}

ReportRecord withPage(ReportRecord variables, int page, int pages)
{
    // Prepended in this order, so Pagina comes first, then NrPagini, then the block's own
    // variables.
    variables.prepend(ReportItem{QStringLiteral("NrPagini"), QString::number(pages), LL::TypeNumeric});
    variables.prepend(ReportItem{QStringLiteral("Pagina"), QString::number(page), LL::TypeNumeric});
    return variables;
}

}

ReportTemplate::ReportTemplate() : m_parts(std::make_unique<Parts>()) {}
ReportTemplate::~ReportTemplate() = default;
ReportTemplate::ReportTemplate(ReportTemplate &&) noexcept = default;
ReportTemplate &ReportTemplate::operator=(ReportTemplate &&) noexcept = default;

ReportTemplate ReportTemplate::fromSource(const QString &source, const QString &folder)
{
    ReportTemplate t;
    t.m_folder = folder;
    QString text = source;
    // Every style element's content is joined and removed before the body is looked for, so none
    // of it reaches the rendered body.
    t.m_style = takeElement(text, QStringLiteral("style"));
    t.m_landscape = QRegularExpression(
        QStringLiteral("<meta\\s+name\\s*=\\s*\"orientation\"\\s+content\\s*=\\s*\"landscape\""), kOpts)
        .match(text).hasMatch();
    const QRegularExpressionMatch margin = QRegularExpression(
        QStringLiteral("<meta\\s+name\\s*=\\s*\"margin\"\\s+content\\s*=\\s*\"([0-9]+(?:\\.[0-9]+)?)\""), kOpts)
        .match(text);
    // The margin content must be a plain decimal such as "12.5"; anything above 50 becomes 50.
    if (margin.hasMatch())
        t.m_marginMm = std::min(margin.captured(1).toDouble(), 50.0);
    const QString header = takeElement(text, QStringLiteral("header"));
    const QString footer = takeElement(text, QStringLiteral("footer"));
    // The greedy match reaches the last </body>. Without a body element, the head element and the
    // html tags are stripped, and the rest is the body.
    const QRegularExpressionMatch body =
        QRegularExpression(QStringLiteral("<body(\\s[^>]*)?>(.*)</body\\s*>"), kOpts).match(text);
    if (body.hasMatch()) {
        text = body.captured(2);
    } else {
        takeElement(text, QStringLiteral("head"));
        text.remove(QRegularExpression(QStringLiteral("</?html(\\s[^>]*)?>"), kOpts));
    }

    t.m_parts->bodySource = text.toStdString();
    t.m_parts->body = mstch::mustache(t.m_parts->bodySource);
    t.m_parts->header = mstch::mustache(header.toStdString());
    t.m_parts->footer = mstch::mustache(footer.toStdString());
    // The first part that fails to compile sets m_error and ends the loop, so the parts after it
    // are left without escapeValue.
    for (auto *part : {&t.m_parts->body, &t.m_parts->header, &t.m_parts->footer}) {
        if (!part->is_valid()) {
            t.m_error = QString::fromStdString(part->error_message());
            break;
        }
        part->set_custom_escape(escapeValue);
    }
    std::string head, row, tail;
    // Pieces are built only for a template without errors. If any piece fails to compile, pieces
    // stays null and streamBody never gives a stream.
    if (t.m_error.isEmpty() && splitBody(t.m_parts->bodySource, head, row, tail)) {
        auto pieces = std::make_unique<Parts::Pieces>();
        pieces->head = mstch::mustache(head);
        pieces->row = mstch::mustache(row);
        pieces->tail = mstch::mustache(tail);
        bool valid = true;
        for (auto *part : {&pieces->head, &pieces->row, &pieces->tail}) {
            valid = valid && part->is_valid();
            part->set_custom_escape(escapeValue);
        }
        if (valid)
            t.m_parts->pieces = std::move(pieces);
    }
    return t;
}

ReportTemplate ReportTemplate::fromFile(const QString &path)
{
    QFile f(path);
    if (!f.exists()) {
        ReportTemplate t;
        t.m_error = QStringLiteral("Sablonul de raport \"%1\" nu exista.").arg(QDir::toNativeSeparators(path));
        return t;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        ReportTemplate t;
        t.m_error = QStringLiteral("Sablonul de raport \"%1\" nu poate fi citit: %2")
                        .arg(QDir::toNativeSeparators(path), FileUtil::errorText(f));
        return t;
    }
    ReportTemplate t = fromSource(QString::fromUtf8(f.readAll()), QFileInfo(path).absolutePath());
    if (!t.isValid())
        t.m_error = QStringLiteral("Sablonul de raport \"%1\" este gresit: %2")
                        .arg(QDir::toNativeSeparators(path), t.m_error);
    return t;
}

QString ReportTemplate::renderBody(const ReportBlock &block) const
{
    if (!isValid())
        return QString();
    return renderPart(m_parts->body, block.variables, &block.rows);
}

QString ReportTemplate::renderPageHeader(const ReportRecord &variables, int page, int pages) const
{
    if (!isValid())
        return QString();
    return renderPart(m_parts->header, withPage(variables, page, pages), nullptr);
}

QString ReportTemplate::renderPageFooter(const ReportRecord &variables, int page, int pages) const
{
    if (!isValid())
        return QString();
    return renderPart(m_parts->footer, withPage(variables, page, pages), nullptr);
}

struct ReportTemplate::BodyStream::State {
    Parts::Pieces *pieces = nullptr;
    ReportRecord variables;
    bool shown = false;
    QHash<QString, ReportContext::Total> totals;
};

ReportTemplate::BodyStream::BodyStream(std::unique_ptr<State> state) : m_state(std::move(state)) {}
ReportTemplate::BodyStream::~BodyStream() = default;

std::unique_ptr<ReportTemplate::BodyStream> ReportTemplate::streamBody(const ReportRecord &variables,
                                                                        const ReportRecord &firstRow) const
{
    if (!isValid() || !m_parts->pieces)
        return nullptr;
    Parts::Pieces &pieces = *m_parts->pieces;
    const QList<ReportRecord> one{firstRow};
    ReportContext::Watch before, inside;
    const std::string head = renderWatched(pieces.head, variables, one, &before);
    const std::string row = renderWatched(pieces.row, variables, one, &inside);
    // The Watch values record what each piece reads. No stream is given when the head touches
    // groups, beforeRows or any row list, or when the row piece touches groups, inRows or more
    // than one row list.
    if (before.groups || before.beforeRows || before.rowLists > 0 || inside.groups || inside.inRows || inside.rowLists > 1)
        return nullptr;

    auto state = std::make_unique<BodyStream::State>();
    state->pieces = &pieces;
    state->variables = variables;
    // When the row piece lists the rows exactly once, each row is rendered; otherwise row() only
    // counts and totals.
    state->shown = inside.rowLists == 1;
    std::unique_ptr<BodyStream> stream(new BodyStream(std::move(state)));
    stream->m_head = QString::fromStdString(head);

    // The pieces put together must give what the whole body gives, for one row and for two.
    const auto totalsOf = [&](int rows) {
        QHash<QString, ReportContext::Total> totals;
        for (const QString &field : totalledFields(m_parts->bodySource)) {
            ReportContext::Total &total = totals[field];
            for (const ReportItem &item : firstRow) {
                if (item.name.compare(field, Qt::CaseInsensitive) == 0) {
                    for (int i = 0; i < rows; ++i)
                        total.add(item.contents);
                    break;
                }
            }
        }
        return totals;
    };
    for (int rows = 1; rows <= 2; ++rows) {
        ReportContext::Watch after;
        // Totals come from firstRow alone, added rows times per totalled field. With Suma.Valoare
        // and rows 2, the first row's Valoare is added twice, as the whole body would total two
        // copies of it. Two rows also test how one row joins the next.
        const auto totals = totalsOf(rows);
        after.totals = &totals;
        after.rowCount = rows;
        const std::string end = renderWatched(pieces.tail, variables, one, &after);
        if (after.groups || after.rowLists > 0 || after.unforeseen)
            return nullptr;
        const std::string rowsText = stream->m_state->shown ? (rows == 1 ? row : row + row) : std::string();
        QList<ReportRecord> all;
        for (int i = 0; i < rows; ++i)
            all.append(firstRow);
        if (head + rowsText + end != renderWatched(m_parts->body, variables, all, nullptr))
            return nullptr;
    }
    // totalsOf(0) leaves one empty total per field, to be filled by row().
    stream->m_state->totals = totalsOf(0);
    return stream;
}

QString ReportTemplate::BodyStream::row(const ReportRecord &fields)
{
    // Each call adds to every total the first field whose name matches it, ignoring case; a total
    // with no matching field in the row gets nothing.
    ++m_rows;
    for (auto it = m_state->totals.begin(); it != m_state->totals.end(); ++it) {
        for (const ReportItem &item : fields) {
            if (item.name.compare(it.key(), Qt::CaseInsensitive) == 0) {
                it->add(item.contents);
                break;
            }
        }
    }
    if (!m_state->shown)
        return QString();
    return QString::fromStdString(renderWatched(m_state->pieces->row, m_state->variables, {fields}, nullptr));
}

QString ReportTemplate::BodyStream::tail() const
{
    // The tail sees the totals and the count gathered by row() so far, so it belongs after the
    // last row.
    ReportContext::Watch watch;
    watch.totals = &m_state->totals;
    watch.rowCount = m_rows;
    return QString::fromStdString(renderWatched(m_state->pieces->tail, m_state->variables, {}, &watch));
}
