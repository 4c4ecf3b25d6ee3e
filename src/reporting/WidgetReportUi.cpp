#include "WidgetReportUi.h"

#include "ReportDocument.h"
#include "ReportEngine.h"
#include "frmReportDesigner.h"
#include "frmReportPreview.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

WidgetReportUi::WidgetReportUi() = default;
WidgetReportUi::~WidgetReportUi() = default;

int WidgetReportUi::selectTemplate(QWidget *owner, const QString &title, QString &path)
{
    const QString chosen = QFileDialog::getOpenFileName(owner, title, path,
                                                        QStringLiteral("Sabloane raport (*.lst *.lbl);;Toate fisierele (*)"));
    if (chosen.isEmpty())
        return LL::ErrUserAborted;
    path = chosen;
    return 0;
}

void WidgetReportUi::designTemplate(QWidget *owner, const QString &title, int projectType, const QString &path,
                                    const ReportRecord &variables, const ReportRecord &fields)
{
    frmReportDesigner designer(title, projectType, path, variables, fields, owner);
    designer.exec();
}

int WidgetReportUi::choosePrinter(QWidget *owner, const QString &title)
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(m_printer.get(), owner);
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted ? 0 : LL::ErrUserAborted;
}

ReportPrintOptions WidgetReportUi::printOptions(QPrinter &printer)
{
    ReportPrintOptions options;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        options.fromPage = printer.fromPage();
        options.toPage = printer.toPage();
    }
    // The copies are printed here, collated, so that a driver without copies prints them too.
    options.copies = std::max(1, printer.copyCount());
    printer.setCopyCount(1);
    options.paper = printer.pageLayout().pageSize();
    return options;
}

int WidgetReportUi::printDocument(const ReportDocument &document)
{
    if (!m_printer)
        return LL::ErrUserAborted;
    return document.print(*m_printer, printOptions(*m_printer)) ? 0 : LL::ErrNoJob;
}

int WidgetReportUi::showPreview(QWidget *owner, const QString &title, const ReportDocument &document)
{
    frmReportPreview preview(document, title, owner);
    preview.exec();
    return 0;
}

void WidgetReportUi::showProgress(const QString &text, int percent)
{
    if (text.isEmpty()) {
        m_progress.reset();
        return;
    }
    if (!m_progress) {
        m_progress = std::make_unique<QProgressDialog>(text, QString(), 0, 100);
        m_progress->setWindowTitle(QStringLiteral("Raport"));
        m_progress->setCancelButton(nullptr);
        m_progress->setMinimumDuration(0);
        m_progress->setWindowModality(Qt::ApplicationModal);
    }
    m_progress->setLabelText(text);
    m_progress->setValue(std::clamp(percent, 0, 100));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
