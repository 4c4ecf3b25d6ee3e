#include "ReportTemplate.h"

#include "ReportEngine.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <kainjow/mustache.hpp>

namespace mstch = kainjow::mustache;

namespace {
constexpr int kBooleanType = LL::TypeBoolean;
}

struct ReportTemplate::Parts {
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

mstch::data toData(const ReportRecord &record)
{
    mstch::data d{mstch::data::type::object};
    for (const ReportItem &item : record) {
        d.set(item.name.toStdString(), item.contents.toStdString());
        // A Boolean also answers "name?" as a condition for {{#name?}} and {{^name?}}.
        if (item.type == kBooleanType)
            d.set(item.name.toStdString() + '?', mstch::data(item.contents == QLatin1String("True")));
    }
    return d;
}

QString renderPart(mstch::mustache &part, const mstch::data &data)
{
    return QString::fromStdString(part.render(data));
}

}

ReportTemplate::ReportTemplate() : m_parts(std::make_unique<Parts>()) {}
ReportTemplate::~ReportTemplate() = default;
ReportTemplate::ReportTemplate(ReportTemplate &&) noexcept = default;
ReportTemplate &ReportTemplate::operator=(ReportTemplate &&) noexcept = default;

ReportTemplate ReportTemplate::fromSource(const QString &source)
{
    ReportTemplate t;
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

    t.m_parts->body = mstch::mustache(text.toStdString());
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
    if (!f.open(QIODevice::ReadOnly)) {
        ReportTemplate t;
        t.m_error = QStringLiteral("Sablonul %1 nu poate fi citit: %2").arg(path, f.errorString());
        return t;
    }
    return fromSource(QString::fromUtf8(f.readAll()));
}

QString ReportTemplate::renderBody(const ReportBlock &block) const
{
    if (!isValid())
        return QString();
    mstch::data data = toData(block.variables);
    mstch::data rows{mstch::data::type::list};
    for (const ReportRecord &row : block.rows)
        rows.push_back(toData(row));
    data.set(detailSection().toStdString(), rows);
    return renderPart(m_parts->body, data);
}

QString ReportTemplate::renderPageHeader(const ReportRecord &variables, int page, int pages) const
{
    if (!isValid())
        return QString();
    mstch::data data = toData(variables);
    data.set("Pagina", std::to_string(page));
    data.set("NrPagini", std::to_string(pages));
    return renderPart(m_parts->header, data);
}

QString ReportTemplate::renderPageFooter(const ReportRecord &variables, int page, int pages) const
{
    if (!isValid())
        return QString();
    mstch::data data = toData(variables);
    data.set("Pagina", std::to_string(page));
    data.set("NrPagini", std::to_string(pages));
    return renderPart(m_parts->footer, data);
}
