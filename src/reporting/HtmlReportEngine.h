#pragma once

#include "ReportData.h"
#include "ReportEngine.h"

#include <QHash>
#include <QString>
#include <memory>

class ReportDocument;
class ReportUi;

// The report engine of the program: HTML templates with mustache placeholders, laid out with
// QTextDocument, shown in a preview, printed, or written to a PDF file.
class HtmlReportEngine final : public ReportEngine {
public:
    // ui may be null: then every dialog counts as cancelled and nothing is shown.
    explicit HtmlReportEngine(std::shared_ptr<ReportUi> ui = nullptr);
    ~HtmlReportEngine() override;

    // Writes every job's output to this PDF file, without dialogs, instead of the preview or printer.
    void setPdfOutput(const QString &path) { m_pdfPath = path; }
    // The error of the last job that failed to start or to write its output.
    QString lastError() const { return m_lastError; }

    int jobOpen(int language) override;
    void jobClose(int job) override;
    void defineVariableStart(int job) override;
    void defineFieldStart(int job) override;
    void defineVariable(int job, const QString &name, const QString &contents, int type) override;
    void defineField(int job, const QString &name, const QString &contents, int type) override;
    int selectFileDlgTitle(int job, QWidget *owner, const QString &title, int projectType,
                           QString &path) override;
    int defineLayout(int job, QWidget *owner, const QString &title, int projectType,
                     const QString &file) override;
    int printStart(int job, int projectType, const QString &file, int mode, int boxType) override;
    int printOptionsDialog(int job, QWidget *owner, const QString &title) override;
    int printSetBoxText(int job, const QString &text, int percent) override;
    int print(int job) override;
    int printFields(int job) override;
    int printFieldsEnd(int job) override;
    int printEnd(int job, int pages) override;
    int previewDisplay(int job, const QString &file, const QString &folder, QWidget *owner) override;
    int previewDeleteFiles(int job, const QString &file, const QString &folder) override;

private:
    struct Job;
    Job *find(int job);

    std::shared_ptr<ReportUi> m_ui;
    QHash<int, std::shared_ptr<Job>> m_jobs;
    int m_nextJob = 1;
    QString m_pdfPath;
    QString m_lastError;
};
