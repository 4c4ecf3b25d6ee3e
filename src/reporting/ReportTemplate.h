#pragma once

#include "ReportData.h"

#include <QString>
#include <memory>

// A report template: HTML with mustache placeholders (the syntax is described in lst/README.md).
// <header> and <footer> hold the page header and footer (with {{Pagina}} and {{NrPagini}}), the rest
// of <body> is the flow of one master record, in which {{#Detalii}}...{{/Detalii}} repeats per detail
// row; <style> applies to all three parts. Images are read from the template's folder.
class ReportTemplate {
public:
    ReportTemplate();
    ~ReportTemplate();
    ReportTemplate(ReportTemplate &&) noexcept;
    ReportTemplate &operator=(ReportTemplate &&) noexcept;

    // folder is where the template's images are read from.
    static ReportTemplate fromSource(const QString &source, const QString &folder = QString());
    // Reads a template file; a missing, unreadable or broken file gives an invalid template whose
    // error names the file.
    static ReportTemplate fromFile(const QString &path);

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString styleSheet() const { return m_style; }
    bool landscape() const { return m_landscape; }
    double marginMm() const { return m_marginMm; }
    // The folder of the template file; "" for a template made from text.
    QString folder() const { return m_folder; }

    // The HTML of each part for the given data; page and pages fill {{Pagina}} and {{NrPagini}}.
    QString renderBody(const ReportBlock &block) const;
    QString renderPageHeader(const ReportRecord &variables, int page, int pages) const;
    QString renderPageFooter(const ReportRecord &variables, int page, int pages) const;

    class BodyStream;
    // The body rendered a detail row at a time, starting with the first row; null when the body
    // needs every row at once: groups, a total or Detalii? read before or inside the rows, the rows
    // listed twice, or their section standing where its lines could be dropped as blank.
    std::unique_ptr<BodyStream> streamBody(const ReportRecord &variables, const ReportRecord &firstRow) const;

    // Name of the section repeated per detail row.
    static QString detailSection() { return QStringLiteral("Detalii"); }

private:
    friend class BodyStream;
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    QString m_error;
    QString m_style;
    bool m_landscape = false;
    double m_marginMm = 12.0;
    QString m_folder;
};

// A body rendered as its detail rows come, keeping none of them: the text before the rows, each
// row's text, and the rest with the totals added up over every row. The pieces put together are the
// text renderBody gives for the same rows.
class ReportTemplate::BodyStream {
public:
    ~BodyStream();
    // The text before the first row.
    const QString &head() const { return m_head; }
    // One more row's text ("" when the body does not show its rows); its values go into the totals.
    QString row(const ReportRecord &fields);
    // The text after the last row.
    QString tail() const;
    int rows() const { return m_rows; }

private:
    friend class ReportTemplate;
    struct State;
    explicit BodyStream(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
    QString m_head;
    int m_rows = 0;
};
