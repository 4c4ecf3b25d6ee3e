/*
 * Implements the engine's dialogs with Qt widgets. A file dialog picks the template, the designer
 * and preview forms run modally, and a print dialog keeps its printer for the print that follows.
 * One progress box serves printing, preview preparation and the engine. choosePrinter must run
 * before printDocument, which otherwise returns LL::ErrUserAborted without printing. printDocument
 * and showPreview send their page counts through showProgress. showProgress creates the box on
 * first use, redraws it at most every 100 ms, turns a click on Anulare into false, and destroys
 * the box when given an empty text.
 */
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

namespace {

// One observer for the whole process, shared by every WidgetReportUi and built on first use as a
// function-local static.
WidgetReportUi::ProgressObserver &progressObserver()
{
    static WidgetReportUi::ProgressObserver observer;
    return observer;
}

}

WidgetReportUi::WidgetReportUi() = default;
WidgetReportUi::~WidgetReportUi() = default;

void WidgetReportUi::setProgressObserver(ProgressObserver observer)
{
    progressObserver() = std::move(observer);
}

int WidgetReportUi::selectTemplate(QWidget *owner, const QString &title, QString &path)
{
    // An empty result means the dialog closed without a file; path then keeps the proposal
    // unchanged.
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
    // The printer is made once and kept, so the range, copies and paper chosen in the dialog are
    // still there when printDocument reads them.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(m_printer.get(), owner);
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted ? 0 : LL::ErrUserAborted;
}

ReportPrintOptions WidgetReportUi::printOptions(QPrinter &printer)
{
    ReportPrintOptions options;
    // Only an explicit range whose first page is above 0 limits the pages; otherwise options keeps
    // its default range.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        options.fromPage = printer.fromPage();
        options.toPage = printer.toPage();
    }
    // The copies are printed here, collated, so that a driver without copies prints them too.
    options.copies = std::max(1, printer.copyCount());
    // After this the printer holds one copy, so a second call on the same printer reads copies as
    // 1.
    printer.setCopyCount(1);
    options.paper = printer.pageLayout().pageSize();
    return options;
}

int WidgetReportUi::printDocument(const ReportDocument &document)
{
    // Without an earlier choosePrinter there is no printer, and the call counts as cancelled.
    if (!m_printer)
        return LL::ErrUserAborted;
    ReportPrintOptions options = printOptions(*m_printer);
    bool stopped = false;
    followProgress(options, stopped);
    if (document.print(*m_printer, options))
        return 0;
    // A failed print counts as a cancel only when Anulare set stopped during it; any other failure
    // gives LL::ErrNoJob.
    return stopped ? LL::ErrUserAborted : LL::ErrNoJob;
}

void WidgetReportUi::followProgress(ReportPrintOptions &options, bool &stopped)
{
    // Both callbacks hold stopped by reference, so the caller's variable must outlive the print
    // that calls them. Each returns false to stop and records that in stopped. Example: done 0 of
    // 50 gives "Pagina 1 din 50" at 0%, raised to 2; done 25 of 50 gives 50%; a total of 0 gives
    // 2.
    options.progress = [this, &stopped](int done, int total) {
        // At least 2 percent, so that the box shows a bar that fills.
        return !(stopped = !showProgress(QStringLiteral("Pagina %1 din %2").arg(done + 1).arg(total),
                                         std::max(2, total ? done * 100 / total : 0)));
    };
    options.preparing = [this, &stopped](int pages, int percent) {
        return !(stopped = !showProgress(QStringLiteral("Pregatire pagina %1").arg(pages + 1), std::max(2, percent)));
    };
}

int WidgetReportUi::showPreview(QWidget *owner, const QString &title, const ReportDocument &document)
{
    // The count the preview and the footers show is the true one: every page is proven first.
    const bool settled = document.settle([this](int pages, int percent) {
        return showProgress(QStringLiteral("Pregatire pagina %1").arg(pages + 1), std::max(2, percent));
    });
    // The box is removed whether or not preparation finished, before the preview opens or the
    // cancel is returned.
    showProgress(QString(), -1);
    if (!settled)
        return LL::ErrUserAborted;
    frmReportPreview preview(document, title, owner);
    preview.exec();
    return 0;
}

bool WidgetReportUi::showProgress(const QString &text, int percent)
{
    if (text.isEmpty()) {
        m_progress.reset();
        return true;
    }
    if (!m_progress) {
        // A minimum duration of 0 shows the box at once. With auto reset and auto close off,
        // reaching 100 neither hides the box nor clears a cancel, so wasCanceled stays true until
        // the box is destroyed.
        m_progress = std::make_unique<QProgressDialog>(text, QStringLiteral("Anulare"), 0, 100);
        m_progress->setWindowTitle(QStringLiteral("Raport"));
        m_progress->setMinimumDuration(0);
        m_progress->setAutoReset(false);
        m_progress->setAutoClose(false);
        m_progress->setWindowModality(Qt::ApplicationModal);
        // An invalid timer makes the first call on a new box draw it at once.
        m_shown.invalidate();
    }
    if (m_progress->wasCanceled())
        return false;
    // A report of many rows asks here for each of them: the box is redrawn, and the click on
    // "Anulare" read, a few times a second.
    if (m_shown.isValid() && !m_shown.hasExpired(100)) {
        // Within 100 ms of the last redraw, neither the label nor the value changes and no events
        // are processed; the observer still hears the text and may press Anulare.
        if (const ProgressObserver &observer = progressObserver()) {
            observer(text, *m_progress);
            return !m_progress->wasCanceled();
        }
        return true;
    }
    m_shown.start();
    m_progress->setLabelText(text);
    // The rows come without a count: the bar then only shows that the work goes on.
    if (percent <= 1) {
        // Example: a percent of 1 gives the busy bar with range 0..0, 2 gives a bar 2% full, and
        // 150 is clamped to 100.
        m_progress->setRange(0, 0);
        m_progress->setValue(0);
    } else {
        m_progress->setRange(0, 100);
        m_progress->setValue(std::clamp(percent, 0, 100));
    }
    // Processing events here paints the box and delivers a click on Anulare, which wasCanceled
    // reads just after.
    QApplication::processEvents();
    if (const ProgressObserver &observer = progressObserver())
        observer(text, *m_progress);
    return !m_progress->wasCanceled();
}
