/*
 * Implements the engine's calls on a table of numbered jobs. jobOpen adds a Job, and the define
 * calls fill its variable and field records. printStart loads the template and makes a
 * ReportBuilder, which print and printFields feed with blocks and rows. printEnd lays the result
 * out into a ReportDocument and then writes it to the PDF path, prints it, or keeps it for
 * previewDisplay until previewDeleteFiles or jobClose drops it. A call on an unknown job returns
 * LL::ErrNoJob, and dialogs and progress go through the optional ReportUi.
 */
#include "HtmlReportEngine.h"

#include "ReportBuilder.h"
#include "ReportDocument.h"
#include "ReportTemplate.h"
#include "ReportUi.h"

#include "MessagePresenter.h"

#include <QFileInfo>

struct HtmlReportEngine::Job {
    ReportRecord variables;
    ReportRecord fields;
    // Where the next variable and field are looked for first.
    qsizetype nextVariable = 0;
    qsizetype nextField = 0;
    int projectType = LL::ProjectList;
    QString file;
    int mode = 0;
    // startCode holds printStart's result and is LL::ErrNoJob until printStart runs; the print
    // calls refuse the job while it is negative.
    int startCode = LL::ErrNoJob;
    std::shared_ptr<const ReportTemplate> tpl;
    std::unique_ptr<ReportBuilder> builder;
    // This is set once print() or printFields() has opened a block since printStart, so that a
    // list printed without print() still gets one block with the current variables.
    bool anyBlock = false;
    // The document is kept after printEnd for previewDisplay; a failed printEnd and
    // previewDeleteFiles drop it.
    std::unique_ptr<ReportDocument> document;
};

namespace {

// Sets a value by name (in any letter case), looking first where next says: a record is defined
// in the same order each time.
void define(ReportRecord &record, const QString &name, const QString &contents, int type, qsizetype &next)
{
    // An index past the end (after the last item of the previous round, or on a cleared record)
    // starts the look from the front.
    if (next >= record.size())
        next = 0;
    // Example: with A, B, C defined and next at 1, defining B again matches at once and moves next
    // to 2, so a record redefined in its usual order costs one comparison per value.
    if (next < record.size() && record[next].name == name) {
        record[next].contents = contents;
        record[next].type = type;
        ++next;
        return;
    }
    // A case-insensitive match replaces the whole item, so the stored name takes this call's
    // letter case.
    for (qsizetype i = 0; i < record.size(); ++i) {
        if (record[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            record[i] = ReportItem{name, contents, type};
            next = i + 1;
            return;
        }
    }
    record.append(ReportItem{name, contents, type});
    next = record.size();
}

}

HtmlReportEngine::HtmlReportEngine(std::shared_ptr<ReportUi> ui) : m_ui(std::move(ui)) {}
HtmlReportEngine::~HtmlReportEngine() = default;

HtmlReportEngine::Job *HtmlReportEngine::find(int job)
{
    const auto it = m_jobs.constFind(job);
    return it == m_jobs.constEnd() ? nullptr : it->get();
}

int HtmlReportEngine::jobOpen(int)
{
    // Ids start at 1 and only increase, so a closed job's id is not handed out again; the language
    // argument is not used.
    const int id = m_nextJob++;
    m_jobs.insert(id, std::make_shared<Job>());
    return id;
}

void HtmlReportEngine::jobClose(int job)
{
    // A percent of -1 hides the progress box, and only a job that exists hides it.
    if (m_ui && find(job))
        m_ui->showProgress(QString(), -1);
    m_jobs.remove(job);
}

void HtmlReportEngine::defineVariableStart(int job)
{
    // The look-ahead index needs no reset, because define moves it to the front once it is past
    // the end of the emptied record.
    if (Job *j = find(job))
        j->variables.clear();
}

void HtmlReportEngine::defineFieldStart(int job)
{
    if (Job *j = find(job))
        j->fields.clear();
}

void HtmlReportEngine::defineVariable(int job, const QString &name, const QString &contents, int type)
{
    if (Job *j = find(job))
        define(j->variables, name, contents, type, j->nextVariable);
}

void HtmlReportEngine::defineField(int job, const QString &name, const QString &contents, int type)
{
    if (Job *j = find(job))
        define(j->fields, name, contents, type, j->nextField);
}

int HtmlReportEngine::selectFileDlgTitle(int job, QWidget *owner, const QString &title, int, QString &path)
{
    if (!find(job))
        return LL::ErrNoJob;
    if (!m_ui)
        return LL::ErrUserAborted;
    return m_ui->selectTemplate(owner, title, path);
}

int HtmlReportEngine::defineLayout(int job, QWidget *owner, const QString &title, int projectType,
                                   const QString &file)
{
    Job *j = find(job);
    if (!j)
        return LL::ErrNoJob;
    if (!m_ui)
        return LL::ErrUserAborted;
    // The designer gets the job's current variables and fields, and its outcome is not passed
    // back.
    m_ui->designTemplate(owner, title, projectType, file, j->variables, j->fields);
    return 0;
}

int HtmlReportEngine::printStart(int job, int projectType, const QString &file, int mode, int)
{
    Job *j = find(job);
    if (!j)
        return LL::ErrNoJob;
    // Each printStart discards the builder, blocks and document of an earlier run of the same job.
    j->projectType = projectType;
    j->file = file;
    j->mode = mode;
    j->builder.reset();
    j->anyBlock = false;
    j->document.reset();
    auto tpl = std::make_shared<ReportTemplate>(ReportTemplate::fromFile(file));
    if (!tpl->isValid()) {
        m_lastError = tpl->error();
        MsgBoxEx(m_lastError, vbOKOnly | vbExclamation);
        // A missing file and an unreadable template are told apart by whether the file exists.
        return j->startCode = QFileInfo::exists(file) ? LL::ErrTemplate : LL::ErrNoProject;
    }
    j->tpl = std::move(tpl);
    j->builder = std::make_unique<ReportBuilder>(j->tpl);
    return j->startCode = 0;
}

int HtmlReportEngine::printOptionsDialog(int job, QWidget *owner, const QString &title)
{
    Job *j = find(job);
    if (!j)
        return LL::ErrNoJob;
    if (j->startCode < 0)
        return j->startCode;
    // With a PDF path set, no printer is chosen and the job goes on.
    if (!m_pdfPath.isEmpty())
        return 0;
    if (!m_ui)
        return LL::ErrUserAborted;
    return m_ui->choosePrinter(owner, title);
}

int HtmlReportEngine::printSetBoxText(int job, const QString &text, int percent)
{
    if (!find(job))
        return LL::ErrNoJob;
    // A false answer from the progress box counts as the user cancelling.
    if (m_ui && !m_ui->showProgress(text, percent))
        return LL::ErrUserAborted;
    return 0;
}

int HtmlReportEngine::print(int job)
{
    Job *j = find(job);
    if (!j || j->startCode < 0)
        return LL::ErrNoJob;
    // Each print() starts a new block (a master record) from the variables defined so far, and
    // closes the block before it.
    j->builder->startBlock(j->variables);
    j->anyBlock = true;
    return 0;
}

int HtmlReportEngine::printFields(int job)
{
    Job *j = find(job);
    if (!j || j->startCode < 0)
        return LL::ErrNoJob;
    // Only list projects take detail rows; other project types accept the fields and ignore them.
    if (j->projectType != LL::ProjectList)
        return 0;
    if (!j->anyBlock) {
        j->builder->startBlock(j->variables);
        j->anyBlock = true;
    }
    // Rendered now and kept as text: the rows are not held until the end.
    return j->builder->addRow(j->fields) ? 0 : LL::ErrNoJob;
}

int HtmlReportEngine::printFieldsEnd(int job)
{
    Job *j = find(job);
    return (!j || j->startCode < 0) ? LL::ErrNoJob : 0;
}

int HtmlReportEngine::printEnd(int job, int)
{
    Job *j = find(job);
    if (!j || j->startCode < 0)
        return LL::ErrNoJob;
    j->document = std::make_unique<ReportDocument>();
    const auto preparing = [this](int pages, int percent) {
        // At least 2 percent, so that the box shows a bar that fills.
        return !m_ui || m_ui->showProgress(QStringLiteral("Pregatire pagina %1").arg(pages + 1), std::max(2, percent));
    };
    // The builder leaves the job here and is destroyed when printEnd returns, which frees what it
    // held for the rows.
    const std::unique_ptr<ReportBuilder> builder = std::move(j->builder);
    if (!builder->finish(*j->document, preparing)) {
        j->document.reset();
        m_lastError = builder->error();
        if (m_ui)
            m_ui->showProgress(QString(), -1);
        // Stopped by the user: nothing is shown, printed or written.
        if (!m_lastError.isEmpty()) {
            MsgBoxEx(m_lastError, vbOKOnly | vbExclamation);
            return LL::ErrNoJob;
        }
        return LL::ErrUserAborted;
    }
    int code = 0;
    if (!m_pdfPath.isEmpty()) {
        // Example: with done 4 and total 10 the box shows "Pagina 5 din 10" at 40 percent; a total
        // of 0 shows 0 percent instead of dividing by zero.
        const auto progress = [this](int done, int total) {
            return !m_ui || m_ui->showProgress(QStringLiteral("Pagina %1 din %2").arg(done + 1).arg(total),
                                               total ? done * 100 / total : 0);
        };
        if (!j->document->writePdf(m_pdfPath, &m_lastError, progress)) {
            // Stopped by the user: nothing was written and there is nothing to say.
            if (!m_lastError.isEmpty())
                MsgBoxEx(m_lastError, vbOKOnly | vbExclamation);
            code = LL::ErrUserAborted;
        }
    } else if (j->mode == LL::PrintNormal) {
        code = m_ui ? m_ui->printDocument(*j->document) : LL::ErrUserAborted;
    }
    if (m_ui)
        m_ui->showProgress(QString(), -1);
    // PDF errors were shown above; this shows an error the document recorded while printing.
    if (code != 0 && m_pdfPath.isEmpty() && !j->document->error().isEmpty()) {
        m_lastError = j->document->error();
        MsgBoxEx(m_lastError, vbOKOnly | vbExclamation);
    }
    return code;
}

int HtmlReportEngine::previewDisplay(int job, const QString &file, const QString &, QWidget *owner)
{
    Job *j = find(job);
    if (!j || !j->document)
        return LL::ErrNoJob;
    // With a PDF path the output was already written by printEnd, and without a ui there is
    // nothing to show; both count as success.
    if (!m_pdfPath.isEmpty() || !m_ui)
        return 0;
    const QString title = QStringLiteral("Vizualizare raport - %1").arg(QFileInfo(file).fileName());
    return m_ui->showPreview(owner, title, *j->document);
}

int HtmlReportEngine::previewDeleteFiles(int job, const QString &, const QString &)
{
    Job *j = find(job);
    if (!j)
        return LL::ErrNoJob;
    // The file and folder arguments are not used, and only the built document is freed.
    j->document.reset();
    return 0;
}
