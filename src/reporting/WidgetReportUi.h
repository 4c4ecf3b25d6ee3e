#pragma once

#include "ReportDocument.h"
#include "ReportUi.h"

#include <QElapsedTimer>
#include <functional>
#include <memory>

class QPrinter;
class QProgressDialog;

// The engine's dialogs as windows: file dialog, designer, print dialog, preview and progress box.
class WidgetReportUi final : public ReportUi {
public:
    WidgetReportUi();
    ~WidgetReportUi() override;

    int selectTemplate(QWidget *owner, const QString &title, QString &path) override;
    void designTemplate(QWidget *owner, const QString &title, int projectType, const QString &path,
                        const ReportRecord &variables, const ReportRecord &fields) override;
    int choosePrinter(QWidget *owner, const QString &title) override;
    int printDocument(const ReportDocument &document) override;
    int showPreview(QWidget *owner, const QString &title, const ReportDocument &document) override;
    bool showProgress(const QString &text, int percent) override;

    // The pages, copies and paper the user chose in the print dialog; the printer is left to print
    // one copy, as the copies are printed by the report.
    static ReportPrintOptions printOptions(QPrinter &printer);
    // Shows the progress of a print or a PDF in the box, whose "Anulare" stops it (stopped then
    // turns true); the box goes away with this object or showProgress("").
    void followProgress(ReportPrintOptions &options, bool &stopped);

    // Told every text the progress box is given, with the box, whether or not the box is redrawn
    // for it (a fast stage may pass between two redraws); tests follow the stages and press
    // "Anulare" from here. An empty function stops telling.
    using ProgressObserver = std::function<void(const QString &text, QProgressDialog &box)>;
    static void setProgressObserver(ProgressObserver observer);

private:
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QProgressDialog> m_progress;
    QElapsedTimer m_shown;
};
