/*
 * Builds and drives the export dialog: a white panel naming what is exported, two date pickers for
 * the interval, a hidden progress bar and the Export and Iesire buttons. Form_Load seeds the dates
 * from the session's interval. cmdExport_Click asks before repeating an interval already exported,
 * then builds the exchange file under a busy cursor, feeding GenerateXML's progress to the bar,
 * and reports success or the error. A successful export leaves the dialog open.
 */
#include "frmExport.h"

#include "BusyCursor.h"
#include "DatePicker.h"
#include "ExchangeProgress.h"
#include "ExportIE.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Session.h"
#include "TvError.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kWhere = QStringLiteral("Form frmExport");

// Shared setup for both interval pickers: day/month/year display and a calendar popup.
QDateEdit *datePicker(QWidget *parent, const QString &name)
{
    auto *d = new DatePicker(parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

}

// The fixed-size hint together with SetFixedSize below keeps the dialog from being resized.
frmExport::frmExport(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Export"));
    setModal(true);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    // Only this panel's palette changes, so the white background stays off the progress bar and
    // buttons outside it.
    QPalette white = frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(white);
    auto *lblTabele = new QLabel(QStringLiteral("Se vor exporta urmatoarele tabele: "), frame);
    QFont bold = lblTabele->font();
    bold.setBold(true);
    lblTabele->setFont(bold);
    auto *lblTerti = new QLabel(QStringLiteral("- TERTI"), frame);
    auto *lblLinii = new QLabel(QStringLiteral("- LINII cu inregistrari cuprinse in in intervalul:"), frame);
    dtDataDeLa = datePicker(frame, QStringLiteral("dtDataDeLa"));
    dtPanaLa = datePicker(frame, QStringLiteral("dtPanaLa"));
    auto *lblDeLa = new QLabel(QStringLiteral("De la"), frame);
    lblDeLa->setBuddy(dtDataDeLa);
    auto *lblLa = new QLabel(QStringLiteral("la"), frame);
    lblLa->setBuddy(dtPanaLa);
    auto *interval = new QHBoxLayout;
    interval->addSpacing(20);
    interval->addWidget(lblDeLa);
    interval->addWidget(dtDataDeLa);
    interval->addSpacing(12);
    interval->addWidget(lblLa);
    interval->addWidget(dtPanaLa);
    interval->addStretch(1);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(lblTabele);
    frameLayout->addWidget(lblTerti);
    frameLayout->addWidget(lblLinii);
    frameLayout->addLayout(interval);

    // Hidden until the first progress report, which ExchangeProgress::show makes visible.
    prgExport = new QProgressBar(this);
    prgExport->setObjectName(QStringLiteral("prgExport"));
    prgExport->setRange(0, 1000);
    prgExport->setTextVisible(false);
    prgExport->setVisible(false);

    cmdExport = new QPushButton(QStringLiteral("Export"), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdExport->setDefault(true);
    cmdIesire = new QPushButton(QStringLiteral("Iesire"), this);
    cmdIesire->setObjectName(QStringLiteral("cmdIesire"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdIesire);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(prgExport);
    layout->addLayout(buttons);
    // SetFixedSize makes the dialog follow its layout's size hint, so showing the progress bar
    // grows it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdExport, &QPushButton::clicked, this, &frmExport::cmdExport_Click);
    connect(cmdIesire, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after the pickers exist, since it writes to them.
    Form_Load();
}

void frmExport::Form_Load()
{
    // An unset session date falls back to today, so the pickers never start on an invalid date.
    dtDataDeLa->setDate(gDataIN.isValid() ? gDataIN : QDate::currentDate());
    dtPanaLa->setDate(gDataSN.isValid() ? gDataSN : QDate::currentDate());
}

void frmExport::cmdExport_Click()
{
    // Names the step reached for ErrorReport; it is updated before each step that can throw.
    int line = 10;
    try {
        const QDate deLa = dtDataDeLa->date();
        const QDate panaLa = dtPanaLa->date();
        // Repeating an interval is allowed, but only after the clerk answers Yes.
        if (ExportIE::ExportatDeja(deLa, panaLa)) {
            line = 20;
            if (MsgBoxEx(QStringLiteral("Ati mai facut export in intervalul: ") + Value(deLa).toDisplayString()
                             + QStringLiteral(" - ") + Value(panaLa).toDisplayString(),
                         vbYesNo)
                != vbYes)
                return;
        }
        line = 30;
        {
            BusyCursor busy;
            // Disabled while the export runs; the failure path and the normal path both re-enable
            // it and hide the bar.
            cmdExport->setEnabled(false);
            // A folder that cannot be made gives the button back as a failed export does.
            try {
                const QString path = ExportIE::FisierExport();
                line = 40;
                const QString codCC = FisierIE::CodSocietate(Module1::getDataSource(gConnectionString));
                line = 50;
                // The callback repaints the bar while GenerateXML works.
                ExportIE::GenerateXML(codCC, deLa, panaLa, qint16(gPlanC), false, path,
                                      [this](int p) { ExchangeProgress::show(prgExport, p); });
            } catch (...) {
                cmdExport->setEnabled(true);
                prgExport->setVisible(false);
                // Rethrown so the outer handler reports it with the current line.
                throw;
            }
            cmdExport->setEnabled(true);
            prgExport->setVisible(false);
        }
        line = 60;
        // Reached only when generation did not throw.
        MsgBoxEx(QStringLiteral("Export cu succes"), vbInformation);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdExport_Click"), kWhere, line);
    }
}
