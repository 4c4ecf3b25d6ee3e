/*
 * Runs the maintenance commands on the session's company database: backup, compaction and
 * redenomination. Each sets a busy cursor, calls the basUtilities or Module1 routine, drops the
 * cursor before any message, and reports the outcome or error itself. Denominare depends on
 * Salvare, so a failed database backup stops the conversion. ferestreDeInchis and caleBazaDate
 * give the open-windows hint and the database path used here and by the restore window.
 */
#include "MaintenanceCommands.h"

#include "BusyCursor.h"
#include "Clock.h"
#include "DataError.h"
#include "FileUtil.h"
#include "MessagePresenter.h"
#include "Module1Denominare.h"
#include "OpenWindows.h"
#include "Session.h"
#include "TvError.h"
#include "basUtilities.h"
#include "basUtilitiesIntretinere.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace MaintenanceCommands {

namespace {

const QString kAlreadyDone = QStringLiteral(" Convertirea bazei de date a fost deja facuta.");

}

// Empty when no other window is open, so callers can append it unconditionally.
QString ferestreDeInchis(const QWidget *except)
{
    const QString open = OpenWindows::captions(except);
    if (open.isEmpty())
        return QString();
    return QStringLiteral(" Inchideti mai intai ferestrele: ") + open + QLatin1Char('.');
}

QString caleBazaDate()
{
    // When the search finds nothing, the expected path inside gCaleBazaDate is returned instead.
    const QString found = FileUtil::findFile(gCaleBazaDate, gNumeBD);
    return found.isEmpty() ? QDir(gCaleBazaDate).filePath(gNumeBD) : found;
}

bool Salvare()
{
    // Kept in an optional so the busy cursor can be dropped before any message box, on every path.
    std::optional<BusyCursor> busy(std::in_place);
    QString salvare;
    try {
        salvare = basUtilities::SalvareBazaDate(gCaleBazaDate, gNumeBD, gDenumireSocietate);
    } catch (const std::exception &e) {
        busy.reset();
        CursorForMessage normal;
        MsgBox(ErrorReport::shortText(e), vbOKOnly, QStringLiteral("Salvare"));
        return false;
    }
    busy.reset();
    {
        CursorForMessage normal;
        // Named as written: a second backup of the same minute is "..._2.mdb".
        MsgBoxEx(QStringLiteral("Salvare cu succes a bazei de date ") + gNumeBD + QStringLiteral(" in ") + QFileInfo(salvare).fileName(),
                 vbInformation);
    }
    // A template backup failure is reported but still returns true: the result tells only whether
    // the database copy exists, which Denominare relies on.
    QString sabloane;
    try {
        sabloane = basUtilities::SalvareSabloane(basUtilities::programFolder(), gCaleBazaDate);
    } catch (const std::exception &e) {
        CursorForMessage normal;
        MsgBox(ErrorReport::shortText(e), vbOKOnly, QStringLiteral("Salvare"));
        return true;
    }
    CursorForMessage normal;
    // Where they went instead of the program's folder is told the first time of the run.
    static bool spusUndeSunt = false;
    const QString inProgram = QDir(basUtilities::FolderSalvari(basUtilities::programFolder())).filePath(QStringLiteral("lst"));
    // Both paths are cleaned before comparing, so separators or dots do not make the same folder
    // look different; once told, later backups get the short message.
    if (QDir::cleanPath(sabloane) != QDir::cleanPath(inProgram) && !spusUndeSunt) {
        spusUndeSunt = true;
        MsgBoxEx(QStringLiteral("Salvare cu succes a fisierelor proiect pentru listari in %1:\r\ndosarul programului %2 nu "
                                "poate fi scris de utilizatorul cu care ati intrat in calculator,\r\nasa ca ele se pastreaza "
                                "langa salvarile bazelor de date.")
                     .arg(QDir::toNativeSeparators(sabloane), QDir::toNativeSeparators(basUtilities::programFolder())),
                 vbInformation);
        return true;
    }
    MsgBoxEx(QStringLiteral("Salvare cu succes a fisierelor proiect pentru listari !"), vbInformation);
    return true;
}

void Compactare()
{
    std::optional<BusyCursor> busy(std::in_place);
    try {
        basUtilities::CompactareBazaDate(caleBazaDate());
        busy.reset();
        MsgBoxEx(QStringLiteral("Compactarea bazei de date ") + gNumeBD + QStringLiteral(" s-a realizat cu succes !"), vbInformation);
    } catch (const std::exception &e) {
        busy.reset();
        // A busy database gets the close-windows hint instead of an error report.
        if (ErrorReport::numberOf(e) == DataError::Busy)
            MsgBoxEx(QStringLiteral("Operatia de compactare trebuie sa fie prima operatie solicitata programului.") + ferestreDeInchis(),
                     vbInformation);
        else
            ErrorReport::report(e, QStringLiteral("Compactare"), QStringLiteral("Module basUtilities"), 30);
    }
}

void Denominare()
{
    // Names the step reached; it goes to the error report if the conversion throws.
    int line = 10;
    // A mark that cannot be read is no proof that the database is unconverted: stop.
    const std::optional<bool> convertita = Module1::StareROL();
    if (!convertita)
        return;
    if (*convertita) {
        MsgBoxEx(kAlreadyDone);
        return;
    }
    line = 20;
    // Before that date the clerk may still go on by answering Yes; from it on only the
    // irreversibility question is asked.
    if (Clock::today() < QDate(2005, 7, 1)
        && MsgBoxEx(QStringLiteral(" Convertirea bazei de date trebuie facuta incepand cu 01.07.2005"), vbYesNo | vbQuestion,
                    QStringLiteral("Confirmati, va rog."))
               != vbYes)
        return;
    if (MsgBoxEx(QStringLiteral(" Documentele cu data inregistrarii pana la 30.06.2005 vor fi convertite ireversibil in LEI NOI."),
                 vbYesNo | vbQuestion, QStringLiteral("Confirmati, va rog denominarea"))
        != vbYes)
        return;
    std::optional<BusyCursor> busy(std::in_place);
    line = 30;
    // The backup is the only way back from the conversion: without it nothing is converted.
    if (!Salvare())
        return;
    try {
        line = 40;
        const bool done = Module1::ConversieLeiNoi();
        busy.reset();
        // ConversieLeiNoi returning false is reported as already converted.
        MsgBoxEx(done ? QStringLiteral("Baza de date a fost convertita in LEI NOI") : kAlreadyDone);
    } catch (const std::exception &e) {
        busy.reset();
        ErrorReport::report(e, QStringLiteral("Denominare"), QStringLiteral("Module Module1"), line);
    }
}

}
