#include "ReportTemplate.h"

#include "FileUtil.h"
#include "ReportContext.h"
#include "ReportEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <kainjow/mustache.hpp>

namespace mstch = kainjow::mustache;

struct ReportTemplate::Parts {
    std::string bodySource;
    mstch::mustache body{std::string()};
    mstch::mustache header{std::string()};
    mstch::mustache footer{std::string()};
};

namespace {

const QRegularExpression::PatternOptions kOpts =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// Takes every match of the element out of text and returns their contents joined.
QString takeElement(QString &text, const QString &tag)
{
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

// The renderer keeps the entry that takes the caller's line buffer to itself; a rendering that must
// know where its first detail row stands in the output reads that buffer, so it calls the entry
// through a member pointer taken where access is not checked (an explicit instantiation).
using RenderEntry = void (mstch::mustache::*)(const mstch::mustache::render_handler &,
                                               mstch::context_internal<std::string> &, bool);
struct RenderEntryTag {
    friend RenderEntry renderEntry(RenderEntryTag);
};
template <RenderEntry Entry>
struct RenderEntryOf {
    friend RenderEntry renderEntry(RenderEntryTag) { return Entry; }
};
template struct RenderEntryOf<&mstch::mustache::render>;

// The output of a rendering watched for where its first detail row stands.
std::string renderWatched(mstch::mustache &part, const ReportRecord &variables, const QList<ReportRecord> &rows,
                          ReportContext::Watch &watch)
{
    ReportContext context(variables, &rows);
    mstch::context_internal<std::string> internal{context};
    std::string out;
    size_t written = 0;
    watch.line = &internal.line_buffer.data;
    watch.written = &written;
    context.setWatch(&watch);
    try {
        (part.*renderEntry(RenderEntryTag{}))([&](const std::string &s) { out += s; written = out.size(); },
                                              internal, true);
    } catch (const ReportContext::Stop &) {
        out += internal.line_buffer.data;
    }
    watch.line = nullptr;
    watch.written = nullptr;
    return out;
}

// The fields the body totals (Suma.X, Numar.X, ...), lower case.
QStringList totalledFields(const std::string &source)
{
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
    t.m_style = takeElement(text, QStringLiteral("style"));
    t.m_landscape = QRegularExpression(
        QStringLiteral("<meta\\s+name\\s*=\\s*\"orientation\"\\s+content\\s*=\\s*\"landscape\""), kOpts)
        .match(text).hasMatch();
    const QRegularExpressionMatch margin = QRegularExpression(
        QStringLiteral("<meta\\s+name\\s*=\\s*\"margin\"\\s+content\\s*=\\s*\"([0-9]+(?:\\.[0-9]+)?)\""), kOpts)
        .match(text);
    if (margin.hasMatch())
        t.m_marginMm = std::min(margin.captured(1).toDouble(), 50.0);
    const QString header = takeElement(text, QStringLiteral("header"));
    const QString footer = takeElement(text, QStringLiteral("footer"));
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
    for (auto *part : {&t.m_parts->body, &t.m_parts->header, &t.m_parts->footer}) {
        if (!part->is_valid()) {
            t.m_error = QString::fromStdString(part->error_message());
            break;
        }
        part->set_custom_escape(escapeValue);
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
    mstch::mustache *body = nullptr;
    ReportRecord variables;
    ReportRecord first;
    bool shown = false;
    qint64 rowStart = 0;
    QHash<QString, ReportContext::Total> totals;
};

ReportTemplate::BodyStream::BodyStream(std::unique_ptr<State> state) : m_state(std::move(state)) {}
ReportTemplate::BodyStream::~BodyStream() = default;

std::unique_ptr<ReportTemplate::BodyStream> ReportTemplate::streamBody(const ReportRecord &variables,
                                                                        const ReportRecord &firstRow) const
{
    if (!isValid())
        return nullptr;
    mstch::mustache &body = m_parts->body;
    ReportContext::Watch one;
    const std::string once = renderWatched(body, variables, {firstRow}, one);
    if (one.groups || one.inRows || one.rowLists > 1 || one.blankLine || (one.rowLists == 1 && one.beforeRows))
        return nullptr;
    auto state = std::make_unique<BodyStream::State>();
    state->body = &body;
    state->variables = variables;
    state->first = firstRow;
    for (const QString &field : totalledFields(m_parts->bodySource))
        state->totals.insert(field, ReportContext::Total());
    QString head;
    if (one.rowLists == 1) {
        if (one.rowStart < 0 || one.rowEnd < one.rowStart || one.lineAtStart != one.lineAtEnd)
            return nullptr;
        // Two rows give the first row's text twice, one after the other, after the same head.
        ReportContext::Watch two;
        const std::string twice = renderWatched(body, variables, {firstRow, firstRow}, two);
        const size_t rowLength = size_t(one.rowEnd - one.rowStart);
        if (two.rowStart != one.rowStart || two.rowEnd != one.rowEnd
            || twice.compare(0, size_t(one.rowEnd), once, 0, size_t(one.rowEnd)) != 0
            || twice.compare(size_t(one.rowEnd), rowLength, once, size_t(one.rowStart), rowLength) != 0)
            return nullptr;
        state->shown = true;
        state->rowStart = one.rowStart;
        head = QString::fromStdString(once.substr(0, size_t(one.rowStart)));
    }
    std::unique_ptr<BodyStream> stream(new BodyStream(std::move(state)));
    stream->m_head = head;
    return stream;
}

QString ReportTemplate::BodyStream::row(const ReportRecord &fields)
{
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
    ReportContext::Watch watch;
    watch.stopAfterRow = true;
    const std::string out = renderWatched(*m_state->body, m_state->variables, {fields}, watch);
    if (watch.rowStart < 0 || watch.rowEnd < watch.rowStart)
        return QString();
    return QString::fromStdString(out.substr(size_t(watch.rowStart), size_t(watch.rowEnd - watch.rowStart)));
}

QString ReportTemplate::BodyStream::tail() const
{
    ReportContext::Watch watch;
    watch.totals = &m_state->totals;
    watch.rowCount = m_rows;
    const std::string out = renderWatched(*m_state->body, m_state->variables, {m_state->first}, watch);
    if (!m_state->shown)
        return QString::fromStdString(out);
    return QString::fromStdString(out.substr(size_t(std::max<qint64>(0, watch.rowEnd))));
}
