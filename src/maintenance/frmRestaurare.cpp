/*
 * Builds and drives the restore dialog: it shows the backups folder, lets the clerk pick a backup
 * file, then replaces the session's database with it. cmdOK_Click checks the file against the live
 * database and the program revision, asks any question IntrebareAltaSocietate returns, then
 * restores under a busy cursor, names the file the previous data went to, and reloads the company
 * parameters. A static hook replaces the file dialog, and fileFilter limits the choice to .mdb
 * files whose names contain the database's name.
 */
#include "frmRestaurare.h"

#include "BusyCursor.h"
#include "OpenFileDialog.h"
#include "ComparatieVersiune.h"
#include "DataError.h"
#include "MaintenanceCommands.h"
#include "MessagePresenter.h"
#include "Module1Params.h"
#include "Session.h"
#include "SharedFolder.h"
#include "TvError.h"
#include "basUtilities.h"
#include "basUtilitiesIntretinere.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Restaurare baza de date");

// One hook for every frmRestaurare; empty until setFileDialog sets it.
frmRestaurare::FileDialog &fileDialogHook()
{
    static frmRestaurare::FileDialog hook;
    return hook;
}

// Told in the program's words, as every other window's failure is.
void reportError(const std::exception &e, const QString &procedure, int line)
{
    ErrorReport::report(e, procedure, QStringLiteral("Form frmRestaurare"), line);
}

QLineEdit *lockedBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setMinimumWidth(360);
    return box;
}

}

frmRestaurare::frmRestaurare(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmRestaurare"));
    setWindowTitle(QStringLiteral("Restaurare baza de date ..."));
    setModal(true);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    // The #Frame1 selector keeps the white background and border off the boxes and button inside
    // the frame.
    frame->setStyleSheet(QStringLiteral("#Frame1 { background: white; border: 1px solid palette(mid); }"));

    txtDirector = lockedBox(frame, QStringLiteral("txtDirector"));
    QFont bold = txtDirector->font();
    bold.setBold(true);
    txtDirector->setFont(bold);
    txtSourceSpec1 = lockedBox(frame, QStringLiteral("txtSourceSpec1"));
    cmdGetSourceSpec1 = new QPushButton(QStringLiteral("..."), frame);
    cmdGetSourceSpec1->setObjectName(QStringLiteral("cmdGetSourceSpec1"));
    cmdGetSourceSpec1->setToolTip(QStringLiteral("Alegeti salvarea"));
    auto *grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(QStringLiteral("Director:"), frame), 0, 0);
    grid->addWidget(txtDirector, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Fisier:"), frame), 1, 0);
    grid->addWidget(txtSourceSpec1, 1, 1);
    grid->addWidget(cmdGetSourceSpec1, 1, 2);

    lblProgressMsg = new QLabel(QStringLiteral("Restaurare in curs, va rugam asteptati ......"), this);
    lblProgressMsg->setObjectName(QStringLiteral("lblProgressMsg"));
    lblProgressMsg->hide();

    cmdOK = new QPushButton(QStringLiteral("Ok"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdIesire = new QPushButton(QStringLiteral("Iesire"), this);
    cmdIesire->setObjectName(QStringLiteral("cmdIesire"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdIesire);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(lblProgressMsg);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    cmdGetSourceSpec1->setFocus();
    connect(cmdGetSourceSpec1, &QPushButton::clicked, this, &frmRestaurare::cmdGetSourceSpec1_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmRestaurare::cmdOK_Click);
    connect(cmdIesire, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

void frmRestaurare::setFileDialog(FileDialog dialog)
{
    fileDialogHook() = std::move(dialog);
}

QString frmRestaurare::fileFilter(const QString &numeBD)
{
    QString pattern;
    // qMin keeps chopped from going past a short name; a name of four characters or fewer gives an
    // empty pattern, so any .mdb file matches.
    for (const QChar c : numeBD.chopped(qMin(qsizetype(4), numeBD.size()))) {
        // toLower differing from toUpper picks letters that have two cases; letters without case
        // are copied as they are.
        if (c.isLetter() && c.toLower() != c.toUpper())
            pattern += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c == QLatin1Char(']')
                 || c == QLatin1Char('(') || c == QLatin1Char(')') || c.isSpace())
            pattern += QLatin1Char('?');   // a wildcard's own character, or one the filter cannot carry
        else
            pattern += c;
    }
    return QStringLiteral("[Baza de date].mdb (*%1*.[mM][dD][bB])").arg(pattern);
}

// Centres the dialog on its parent's window each time it is shown; without a parent the default
// position stays.
void frmRestaurare::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
}

void frmRestaurare::Form_Load()
{
    // The filter is fixed for the dialog's lifetime from the session's database name.
    m_filter = fileFilter(gNumeBD);
    txtDirector->setText(QDir::toNativeSeparators(basUtilities::FolderSalvari(gCaleBazaDate)));
}

void frmRestaurare::cmdGetSourceSpec1_Click()
{
    int line = 10;
    try {
        QString start = basUtilities::FolderSalvari(gCaleBazaDate);
        // A missing backups folder is reported and created, and the dialog then opens in the
        // databases folder instead.
        if (!QFileInfo(start).isDir()) {
            line = 20;
            MsgBoxEx(QStringLiteral("Nu exista directorul cu salvarile!"), vbExclamation);
            SharedFolder::makePath(start);
            start = QDir::cleanPath(gCaleBazaDate);
        }
        txtDirector->setText(QDir::toNativeSeparators(start));
        line = 30;
        const FileDialog &hook = fileDialogHook();
        // The newest backup first, whatever the order of the names.
        const QString chosen = hook ? hook(this, kTitle, start, m_filter)
                                    : OpenFileDialog::choose(this, QStringLiteral("cdlg"), kTitle, start, m_filter, basUtilities::SalvareInainte);
        // Cancelling keeps the previous choice.
        if (chosen.isEmpty())
            return;
        line = 40;
        const QFileInfo info(chosen);
        txtSourceSpec1->setText(info.fileName());
        // The full path goes in the Tag property; the box shows only the name, and cmdOK_Click
        // reads the Tag.
        txtSourceSpec1->setProperty("Tag", info.absoluteFilePath());
        txtDirector->setText(QDir::toNativeSeparators(info.absolutePath()));
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("cmdGetSourceSpec1_Click"), line);
    }
}

void frmRestaurare::cmdOK_Click()
{
    int line = 10;
    try {
        // Empty when no backup has been chosen yet.
        const QString path = txtSourceSpec1->property("Tag").toString();
        // Anything that is there goes to the check, which refuses what is not a regular file.
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            MsgBoxEx(QStringLiteral("Fisierul: ") + QDir::toNativeSeparators(path) + QStringLiteral(" nu exista!"), vbExclamation);
            return;
        }
        line = 20;
        const QString live = MaintenanceCommands::caleBazaDate();
        const BllResult check = basUtilities::VerificareRestaurare(path, live, basUtilities::RevizieProgram());
        // The refusal's message and style come from VerificareRestaurare.
        if (!check) {
            MsgBoxEx(check.message, check.style);
            return;
        }
        // Asked before anything is locked.
        line = 25;
        // Starts with ActualizareFisier and no other company; IntrebareAltaSocietate may fill
        // altaSocietate through the pointer.
        basUtilities::OptiuniRestaurare optiuni{basParamSoc::ActualizareFisier, QString()};
        const QString question = basUtilities::IntrebareAltaSocietate(path, live, &optiuni.altaSocietate);
        // vbDefaultButton2 makes No the default, so pressing Enter cancels the restore.
        if (!question.isEmpty() && MsgBoxEx(question, vbYesNo | vbQuestion | vbDefaultButton2, kTitle) != vbYes)
            return;
        line = 30;
        QString saved;
        try {
            BusyCursor busy;
            saved = basUtilities::RestaurareBazaDate(path, gCaleBazaDate, gNumeBD, gDenumireSocietate, basUtilities::RevizieProgram(), optiuni);
        } catch (const TvError &e) {
            // Busy means another window or workstation holds the database; this dialog is left out
            // of the windows to close.
            if (e.number() == DataError::Busy) {
                MsgBoxEx(QStringLiteral("Baza de date este folosita acum de alta fereastra sau de alt utilizator. "
                                        "Inchideti celelalte ferestre si incercati din nou.")
                             + MaintenanceCommands::ferestreDeInchis(this),
                         vbExclamation);
                return;
            }
            // The file changed after the check above, and its copy was refused.
            if (e.number() == basUtilities::kRestaurareRefuzata) {
                MsgBoxEx(e.description(), vbExclamation);
                return;
            }
            throw;
        }
        line = 40;
        MsgBoxEx(QStringLiteral("Restaurare cu succes a bazei de date %1\r\nDatele de dinainte au fost salvate in %2")
                     .arg(gNumeBD, QFileInfo(saved).fileName()));
        // accept comes before InitParaSoc, so a failure there is reported after the dialog has
        // closed.
        accept();
        // The restored file is the session's database now, in the program's structure already:
        // its parameters replace the old ones.
        line = 50;
        Module1::InitParaSoc();
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("cmdOK_Click"), line);
    }
}
