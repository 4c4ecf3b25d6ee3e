/*
 * Compares the structure version stored in the session's database with the program's revision and,
 * once the user agrees, upgrades that database through clsCompareBD. ActualizareFisier does the
 * same to another file without asking. ComparatieVersiune and ActualizareBD catch their own
 * failures and show them in a message box whose text errorLine builds. ActualizareFisier lets its
 * failures reach the caller.
 */
#include "ComparatieVersiune.h"

#include "BusyCursor.h"
#include "basUtilities.h"

#include "Connection.h"
#include "DataError.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Session.h"
#include "Transaction.h"
#include "TvError.h"
#include "TemplateDb.h"
#include "clsCompareBD.h"

#include <QApplication>

namespace {

QString errorLine(const std::exception &e, const QString &tail)
{
    return QStringLiteral("%1 - %2 : %3").arg(ErrorReport::numberOf(e)).arg(ErrorReport::descriptionOf(e), tail);
}

QString databasePath(const QString &fileName)
{
    // A separator is added only when the folder is not empty and does not already end in one; for
    // example, "/data" and "T.db" give "/data/T.db", and "/data/" and "T.db" give the same path.
    if (gCaleBazaDate.isEmpty() || gCaleBazaDate.endsWith(u'/') || gCaleBazaDate.endsWith(u'\\'))
        return gCaleBazaDate + fileName;
    return gCaleBazaDate + u'/' + fileName;
}

}

namespace basParamSoc {

void ComparatieVersiune(const bool &Forteaza)
{
    UpdatableRecordset rs;
    try {
        rs = Module1::GetSetInregistrari(QStringLiteral("Select VERSIUNE from ko_info"));
        const Value versiune = rs.value(0);
        // Example: with Forteaza false, a stored VERSIUNE of 5 and a revision of 6 make the
        // upgrade due. A Null VERSIUNE makes it due whatever the revision is.
        const bool due = Forteaza || versiune.isNull() || versiune.toInt() != basUtilities::RevizieProgram();
        if (due) {
            Module1::ir(rs);
            const int answer = MsgBoxEx(QStringLiteral("Structura bazei de date ") + gNumeBD
                                            + QStringLiteral(" trebuie actualizata !\r\n Doriti sa efectuati actualizarea acum ?"),
                                        vbYesNo | vbQuestion, QStringLiteral("Actualizare baza de date"));
            if (answer == vbYes)
                ActualizareBD();
        }
        Module1::ir(rs);
    } catch (const std::exception &e) {
        MsgBox(errorLine(e, QStringLiteral("ComparatieVersiune")), vbCritical, QStringLiteral("Verificat Versiune"));
    }
}

void ActualizareFisier(const QString &path)
{
    clsCompareBD compare(path, databasePath(TemplateDb::fileName()));
    compare.setRefuseUnconverted(true);
    compare.ComparaBazeDate();
    {
        const Connection copy = Connection::open(path);
        copy.execute(QStringLiteral("UPDATE KO_INFO SET VERSIUNE = ?"), {Value::int16(basUtilities::RevizieProgram())});
    }
    Connection::closeFile(path);
}

void ActualizareBD()
{
    try {
        {
            // The block ends the comparer and the BusyCursor before the info update runs and
            // before the closing message is shown.
            clsCompareBD compare;
            BusyCursor busy;
            compare.ComparaBazeDate();
        }
        basUtilities::ActualizareInfoBD(gNumeBD);
        MsgBoxEx(QStringLiteral("Actualizarea bazei de date s-a incheiat !"), vbInformation);
    } catch (const std::exception &e) {
        MsgBox(errorLine(e, QStringLiteral("Eroare in actualizarea bazei de date !")), vbCritical, QStringLiteral("ActualizareBD"));
    }
}


}
