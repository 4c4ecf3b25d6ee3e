#include "ComparatieVersiune.h"

#include "Connection.h"
#include "DataError.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Session.h"
#include "Transaction.h"
#include "TvError.h"
#include "clsCompareBD.h"

#include <QApplication>

namespace {

// The busy cursor for the length of the upgrade, restored on every path.
class BusyCursor {
public:
    BusyCursor()
    {
        if (qApp)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (qApp)
            QApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

QString errorLine(const std::exception &e, const QString &tail)
{
    return QStringLiteral("%1 - %2 : %3").arg(ErrorReport::numberOf(e)).arg(ErrorReport::descriptionOf(e), tail);
}

QString databasePath(const QString &fileName)
{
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
        const bool due = Forteaza || versiune.isNull() || versiune.toInt() != RevizieProgram;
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

void ActualizareBD()
{
    try {
        {
            clsCompareBD compare;
            BusyCursor busy;
            compare.ComparaBazeDate();
        }
        ScrieVersiuneBD(gNumeBD);
        MsgBoxEx(QStringLiteral("Actualizarea bazei de date s-a incheiat !"), vbInformation);
    } catch (const std::exception &e) {
        MsgBox(errorLine(e, QStringLiteral("Eroare in actualizarea bazei de date !")), vbCritical, QStringLiteral("ActualizareBD"));
    }
}

void ScrieVersiuneBD(const QString &NumeFisier)
{
    const Connection db = Connection::open(databasePath(NumeFisier));
    Transaction transaction(db);
    const bool namePending = !gDenumireSocietateNoua.isEmpty() && gDenumireSocietateNoua != u"00";
    const int rows = namePending
                         ? db.execute(QStringLiteral("UPDATE KO_INFO SET DENUMIRE = ?, VERSIUNE = ?"),
                                      {gDenumireSocietateNoua, Value::int16(RevizieProgram)})
                         : db.execute(QStringLiteral("UPDATE KO_INFO SET VERSIUNE = ?"), {Value::int16(RevizieProgram)});
    if (rows == 0)
        throw TvError(DataError::NoCurrentRecord, QStringLiteral("Tabela KO_INFO nu are nicio inregistrare"));
    transaction.commit();
    if (namePending)
        gDenumireSocietateNoua = QStringLiteral("00");
}

}
