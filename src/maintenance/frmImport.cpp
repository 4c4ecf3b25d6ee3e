/*
 * Builds and drives the import dialog in two steps. Choosing a file loads it at once with
 * ImportIE::Incarca into m_continut and shows its company code and interval in read-only boxes;
 * the full path is kept in txtFileName's Tag property. Import then merges m_continut with
 * ImportIE::Importa under a busy cursor, shows any refusal message, and closes the dialog only on
 * success. A static hook can replace the file dialog, so tests run without one.
 */
#include "frmImport.h"

#include "BusyCursor.h"
#include "ExchangeProgress.h"
#include "ImportIE.h"
#include "MessagePresenter.h"
#include "Session.h"
#include "TvError.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kWhere = QStringLiteral("Form frmImport");

// Function-local static: one hook for every frmImport, created on first use and empty until
// setFileDialog sets it.
frmImport::FileDialog &fileDialogHook()
{
    static frmImport::FileDialog hook;
    return hook;
}

// Returns the chosen file's path, or an empty string when the clerk cancels.
QString realFileDialog(QWidget *parent, const QString &folder, const QString &filter)
{
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setObjectName(QStringLiteral("cdlg"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile lets the dialog return only a file that exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog applies the filter's character classes on every platform.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);   // the one entry reads "XML"
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

QLineEdit *lockedBox(QWidget *parent, const QString &name, int chars)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setReadOnly(true);
    // Width of `chars` zero digits plus a 12-pixel margin, such as 28 digits for the file name
    // box.
    t->setMinimumWidth(t->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 12);
    return t;
}

}

void frmImport::setFileDialog(FileDialog dialog)
{
    // Moving an empty function in clears the hook, so cmdSelFile_Click goes back to the real
    // dialog.
    fileDialogHook() = std::move(dialog);
}

frmImport::frmImport(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import"));
    setModal(true);

    auto *frame = new QGroupBox(QStringLiteral("Import "), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *lblFisier = new QLabel(QStringLiteral("Fisier"), frame);
    txtFileName = lockedBox(frame, QStringLiteral("txtFileName"), 28);
    cmdSelFile = new QPushButton(QStringLiteral("..."), frame);
    cmdSelFile->setObjectName(QStringLiteral("cmdSelFile"));
    cmdSelFile->setFixedWidth(cmdSelFile->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    auto *fisier = new QHBoxLayout;
    fisier->addWidget(lblFisier);
    fisier->addWidget(txtFileName, 1);
    fisier->addWidget(cmdSelFile);

    auto *inner = new QGroupBox(frame);
    inner->setObjectName(QStringLiteral("Frame2"));
    txtCodSocietate = lockedBox(inner, QStringLiteral("txtCodSocietate"), 4);
    txtDeLa = lockedBox(inner, QStringLiteral("txtDeLa"), 10);
    txtPanaLa = lockedBox(inner, QStringLiteral("txtPanaLa"), 10);
    auto *grid = new QGridLayout(inner);
    grid->addWidget(new QLabel(QStringLiteral("Cod Societate"), inner), 0, 0);
    grid->addWidget(txtCodSocietate, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Data de la"), inner), 1, 0);
    grid->addWidget(txtDeLa, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("pana la"), inner), 1, 2);
    grid->addWidget(txtPanaLa, 1, 3);
    grid->setColumnStretch(4, 1);

    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addLayout(fisier);
    frameLayout->addWidget(inner);

    prgImport = new QProgressBar(this);
    prgImport->setObjectName(QStringLiteral("prgImport"));
    prgImport->setRange(0, 1000);
    prgImport->setTextVisible(false);
    prgImport->setVisible(false);

    cmdImport = new QPushButton(QStringLiteral("Import"), this);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdIesire = new QPushButton(QStringLiteral("Iesire"), this);
    cmdIesire->setObjectName(QStringLiteral("cmdIesire"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdImport);
    buttons->addWidget(cmdIesire);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(prgImport);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdSelFile, &QPushButton::clicked, this, &frmImport::cmdSelFile_Click);
    connect(cmdImport, &QPushButton::clicked, this, &frmImport::cmdImport_Click);
    connect(cmdIesire, &QPushButton::clicked, this, &QDialog::reject);
}

// Clears every field shown from a file and the loaded content, so nothing of an earlier file
// survives a new choice or a failed load.
void frmImport::golesteAntet()
{
    txtFileName->clear();
    txtFileName->setProperty("Tag", QString());
    txtCodSocietate->clear();
    txtDeLa->clear();
    txtPanaLa->clear();
    m_continut = {};
}

void frmImport::cmdSelFile_Click()
{
    int line = 10;
    try {
        // The dialog starts in the Export folder beside the databases.
        const QString folder = QDir(gCaleBazaDate).filePath(QStringLiteral("Export"));
        // The bracket classes let the extension match in either case, such as .xml or .XML.
        const QString filter = QStringLiteral("XML (Export*.[Xx][Mm][Ll])");
        const QString path = fileDialogHook() ? fileDialogHook()(this, folder, filter) : realFileDialog(this, folder, filter);
        // Cancelling leaves the previous file and its loaded content untouched.
        if (path.isEmpty())
            return;
        line = 20;
        // Cleared before loading so a failed load cannot pair the old file's content with the new
        // name.
        golesteAntet();
        txtFileName->setText(QFileInfo(path).fileName());
        txtFileName->setProperty("Tag", path);
        line = 30;
        try {
            BusyCursor busy;
            m_continut = ImportIE::Incarca(path, [this](int p) { ExchangeProgress::show(prgImport, p); });
            prgImport->setVisible(false);
        } catch (const TvError &e) {
            prgImport->setVisible(false);
            // Clearing again removes the new file name, so Import then asks for a file.
            golesteAntet();
            MsgBox(QStringLiteral("Nu am putut incarca XML\n") + e.description());
            return;
        }
        line = 40;
        txtCodSocietate->setText(m_continut.antet.CodCC);
        txtDeLa->setText(Value(m_continut.antet.DataInceput).toDisplayString());
        txtPanaLa->setText(Value(m_continut.antet.DataSfarsit).toDisplayString());
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdSelFile_Click"), kWhere, line);
    }
}

void frmImport::cmdImport_Click()
{
    int line = 10;
    try {
        // An empty name box means no file has been chosen or the last load failed.
        if (txtFileName->text().isEmpty()) {
            MsgBox(QStringLiteral("Selectati fisierul pentru import"), vbExclamation);
            return;
        }
        line = 20;
        BllResult result;
        {
            BusyCursor busy;
            cmdImport->setEnabled(false);
            try {
                // Progress is shown on the same bar as the load.
                result = ImportIE::Importa(m_continut, [this](int p) { ExchangeProgress::show(prgImport, p); });
            } catch (...) {
                cmdImport->setEnabled(true);
                prgImport->setVisible(false);
                throw;
            }
            cmdImport->setEnabled(true);
            prgImport->setVisible(false);
        }
        line = 30;
        // A refused import keeps the dialog open, with the message and style Importa chose.
        if (!result) {
            MsgBoxEx(result.message, result.style);
            return;
        }
        MsgBoxEx(QStringLiteral("Import cu succes"), vbInformation);
        // Only a successful import closes the dialog, as accepted.
        accept();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdImport_Click"), kWhere, line);
    }
}
