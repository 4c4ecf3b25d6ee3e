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
