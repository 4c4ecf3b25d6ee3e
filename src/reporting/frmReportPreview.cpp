/*
 * Shows a ReportDocument one page at a time as an image in a scroll area, with buttons and keys
 * for page navigation, a zoom list, printing and saving as PDF. showPage and setZoom clamp their
 * argument and call render, which redraws the page and enables the navigation buttons from the
 * page count. The dialog keeps only a reference to the document, so the document must outlive it.
 * Printing and PDF export run with a WidgetReportUi progress box whose cancel stops the job. The
 * PDF save dialog can be swapped through setSaveDialog.
 */
#include "frmReportPreview.h"

#include "ReportDocument.h"
#include "ScreenFit.h"
#include "WidgetReportUi.h"

#include "MessagePresenter.h"

#include <algorithm>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Function-local static, created on first use and empty by default; empty means Qt's own save
// dialog is used.
frmReportPreview::SaveDialog &saveDialogHook()
{
    static frmReportPreview::SaveDialog hook;
    return hook;
}

QToolButton *navButton(QWidget *parent, const QString &name, const QString &text, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

}

frmReportPreview::frmReportPreview(const ReportDocument &document, const QString &title, QWidget *parent)
    : QDialog(parent), m_document(document)
{
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    cmdPrima = navButton(this, QStringLiteral("cmdPrima"), QStringLiteral("|<"), QStringLiteral("Prima pagina"));
    cmdInapoi = navButton(this, QStringLiteral("cmdInapoi"), QStringLiteral("<"), QStringLiteral("Pagina anterioara"));
    cmdInainte = navButton(this, QStringLiteral("cmdInainte"), QStringLiteral(">"), QStringLiteral("Pagina urmatoare"));
    cmdUltima = navButton(this, QStringLiteral("cmdUltima"), QStringLiteral(">|"), QStringLiteral("Ultima pagina"));
    lblPagina = new QLabel(this);
    lblPagina->setObjectName(QStringLiteral("lblPagina"));
    cboZoom = new QComboBox(this);
    cboZoom->setObjectName(QStringLiteral("cboZoom"));
    // Each zoom entry stores its factor as item data (125% becomes 1.25). Index 2 is 100%,
    // matching m_zoom's default, and it is set before the signal is connected, so it triggers no
    // render.
    for (int percent : {50, 75, 100, 125, 150, 200})
        cboZoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    cboZoom->setCurrentIndex(2);
    auto *cmdTiparire = new QPushButton(QStringLiteral("&Tiparire"), this);
    cmdTiparire->setObjectName(QStringLiteral("cmdTiparire"));
    auto *cmdPdf = new QPushButton(QStringLiteral("Salvare &PDF"), this);
    cmdPdf->setObjectName(QStringLiteral("cmdPdf"));
    auto *cmdIesire = new QPushButton(QStringLiteral("&Iesire"), this);
    cmdIesire->setObjectName(QStringLiteral("cmdIesire"));

    auto *bar = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(cmdPrima), static_cast<QWidget *>(cmdInapoi),
                       static_cast<QWidget *>(lblPagina), static_cast<QWidget *>(cmdInainte),
                       static_cast<QWidget *>(cmdUltima), static_cast<QWidget *>(cboZoom)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(cmdTiparire);
    bar->addWidget(cmdPdf);
    bar->addWidget(cmdIesire);

    m_pageView = new QLabel;
    m_pageView->setObjectName(QStringLiteral("pageView"));
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_pageView);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(cmdPrima, &QToolButton::clicked, this, [this] { showPage(0); });
    // Stepping below the first page or past the last one is stopped by the clamp in showPage.
    connect(cmdInapoi, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(cmdInainte, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    // With no pages this asks for page -1, which showPage clamps to 0.
    connect(cmdUltima, &QToolButton::clicked, this, [this] { showPage(m_document.pageCount() - 1); });
    // Choosing an entry sets that exact factor. The + and - keys step the zoom without changing
    // the combo's selection.
    connect(cboZoom, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(cboZoom->itemData(i).toDouble()); });
    connect(cmdTiparire, &QPushButton::clicked, this, &frmReportPreview::printReport);
    connect(cmdPdf, &QPushButton::clicked, this, &frmReportPreview::savePdf);
    connect(cmdIesire, &QPushButton::clicked, this, &QDialog::accept);

    // Wide enough for the whole page at 100 %, a landscape one included, as the screen allows.
    resize(ScreenFit::bounded(this, QSize(std::max(900, int(m_document.pageSize().width()) + 120), 1000)));
    m_document.settle();
    render();
}

void frmReportPreview::showPage(int page)
{
    // The page is clamped to 0..pageCount-1. The max(0, …) keeps the upper bound at 0 for an empty
    // document, because std::clamp needs low ≤ high. Example with 5 pages: 7 gives 4 and -1 gives
    // 0.
    m_page = std::clamp(page, 0, std::max(0, m_document.pageCount() - 1));
    render();
}

void frmReportPreview::setZoom(double zoom)
{
    // Limited to 0.25..4.0. Starting at 1.0, each + multiplies by 1.25, so the seventh press
    // (about 4.77) is held at 4.0.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    render();
}

void frmReportPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: showPage(m_page + 1); return;
    case Qt::Key_PageUp: showPage(m_page - 1); return;
    case Qt::Key_Home: showPage(0); return;
    case Qt::Key_End: showPage(m_document.pageCount() - 1); return;
    case Qt::Key_Plus: setZoom(m_zoom * 1.25); return;
    case Qt::Key_Minus: setZoom(m_zoom / 1.25); return;
    // Any other key goes to QDialog, so Esc still closes the preview.
    default: QDialog::keyPressEvent(event);
    }
}

void frmReportPreview::render()
{
    const double ratio = devicePixelRatioF();
    // The page is drawn at zoom times the screen's pixel ratio, and the image is then tagged with
    // that ratio. On a 2x screen at 100% this gives twice the pixels at the same on-screen size.
    QImage image = m_document.pageImage(m_page, m_zoom * ratio);
    const int pages = m_document.pageCount();
    // An empty document reads "Pagina 0 din 0" rather than "1 din 0".
    lblPagina->setText(QStringLiteral("Pagina %1 din %2").arg(pages ? m_page + 1 : 0).arg(pages));
    cmdPrima->setEnabled(m_page > 0);
    cmdInapoi->setEnabled(m_page > 0);
    cmdInainte->setEnabled(m_page + 1 < pages);
    cmdUltima->setEnabled(m_page + 1 < pages);
    image.setDevicePixelRatio(ratio);
    m_pageView->setPixmap(QPixmap::fromImage(image));
    m_pageView->resize(m_pageView->sizeHint());
}

void frmReportPreview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Tiparire raport"));
    // A cancelled print dialog ends here and nothing is printed.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A long report takes a while: the box shows how far it is and "Anulare" stops it, the
    // printer dropping what it was given.
    WidgetReportUi progress;
    ReportPrintOptions options = WidgetReportUi::printOptions(printer);
    bool stopped = false;
    // The progress box is given the options and the stopped flag, so a cancel in the box reaches
    // the print job.
    progress.followProgress(options, stopped);
    const bool printed = m_document.print(printer, options);
    progress.showProgress(QString(), -1);
    // A job stopped by the user raises no message. Otherwise the document's own error text is
    // shown, or a generic one when it has none.
    if (!printed && !stopped)
        MsgBox(m_document.error().isEmpty() ? QStringLiteral("Raportul nu a putut fi tiparit.") : m_document.error(),
               vbExclamation);
}

void frmReportPreview::setSaveDialog(SaveDialog dialog)
{
    saveDialogHook() = std::move(dialog);
}

void frmReportPreview::savePdf()
{
    const QString title = QStringLiteral("Salvare PDF");
    const QString filter = QStringLiteral("Documente PDF (*.pdf)");
    const SaveDialog &hook = saveDialogHook();
    // A hook that has been set replaces Qt's dialog; an empty path from either means the save was
    // cancelled.
    const QString path = hook ? hook(this, title, filter) : QFileDialog::getSaveFileName(this, title, QString(), filter);
    if (path.isEmpty())
        return;
    // Written whole or not at all: "Anulare" leaves no file, and a file already there as it was.
    WidgetReportUi progress;
    // Default options that are used only to carry the progress callback, which followProgress
    // connects to the box before it goes to writePdf.
    ReportPrintOptions options;
    bool stopped = false;
    progress.followProgress(options, stopped);
    QString error;
    const bool written = m_document.writePdf(path, &error, options.progress);
    progress.showProgress(QString(), -1);
    // A save stopped through the box raises no message; any other failure shows writePdf's error
    // text.
    if (!written && !stopped)
        MsgBox(error, vbExclamation);
}
