/*
 * Business rules for the article families in G_FAMART: reading the list, one family, and the
 * revenue accounts and sales journals offered for it, then adding, updating and deleting a family.
 * Each function opens its own connection from gConnectionString. Writes run in a Transaction and
 * return a BllResult, which is either done or carries a refusal message, a message style and, for
 * a blank name, the control to focus. Updates and deletes first check through
 * cBLLBase::randCaAfisat that the stored row still matches the row the caller showed.
 */
#include "cBLLFamArticole.h"

#include "Connection.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Lookups.h"
#include "Session.h"
#include "Transaction.h"
#include "cBLLBase.h"
#include "TvError.h"

namespace {

const QString kTabel = QStringLiteral("G_FAMART");
const QString kFaraNume = QStringLiteral("Va rugam introduceti denumirea pentru familia de articole !");

// Empty text becomes Null, so a cleared account or journal is stored as Null rather than as an
// empty string; text made only of blanks is not empty and is stored as given.
Value textOrNull(const QString &text)
{
    return text.isEmpty() ? Value::null() : Value(text);
}

// Opens a fresh connection on every call; each read function uses it for a single query.
Connection session()
{
    return Connection::openConnectionString(gConnectionString);
}

}

namespace cBLLFamArticole {

Recordset Lista()
{
    return session().query(QStringLiteral("SELECT * FROM G_FAMART"));
}

Recordset Familie(qint32 cod)
{
    return session().query(QStringLiteral("SELECT * FROM G_FAMART WHERE COD = ?"), {Value(cod)});
}

Recordset ConturiVenit()
{
    // Offers accounts whose code starts with the digits of gVenit, matched through the LIKE
    // pattern that Module1::LikeBeginsWith builds (with a backslash escape), plus every account
    // starting with 4. The second column joins the code and the title, so a Null title gives
    // "code-".
    return session().query(QStringLiteral("SELECT CONT, CONT || '-' || ifnull(TITLU, '') AS CONT_TITLU FROM KO_PC"
                                          " WHERE CONT LIKE ? ESCAPE '\\' OR CONT LIKE '4%' ORDER BY CONT"),
                           {Value(Module1::LikeBeginsWith(QString::number(gVenit)))});
}

Recordset Jurnale()
{
    return session().query(QStringLiteral("SELECT COD, COD || '-' || ifnull(TITLU, '') AS JURNAL_TITLU FROM KO_JUR"
                                          " WHERE TIP = 'V' ORDER BY COD"));
}

BllResult Adauga(const QString &denumire, const QString &contVen, const QString &codJurnal, qint32 *cod)
{
    // Only a name that trims to nothing counts as blank; the refusal names txtDenumire as the
    // control to focus.
    if (denumire.trimmed().isEmpty())
        return BllResult::refused(kFaraNume, vbCritical, QString(), QStringLiteral("txtDenumire"));
    Transaction tx;
    // The new code comes from Module1::MaximCod; a missing or non-positive result refuses with an
    // empty message and nothing is inserted.
    const std::optional<qint32> next = Module1::MaximCod(QStringLiteral("G_FAMART"));
    if (!next || *next <= 0)
        return BllResult::refused(QString());
    tx.connection().execute(QStringLiteral("INSERT INTO G_FAMART (COD, DENUMIRE, CONTVEN, CODJURNAL) VALUES (?,?,?,?)"),
                            {Value(*next), Value(denumire.trimmed()), textOrNull(contVen), textOrNull(codJurnal)});
    tx.commit();
    // The out code is optional and is written only after the commit has succeeded.
    if (cod)
        *cod = *next;
    return BllResult::done();
}

BllResult Modifica(qint32 cod, const QString &denumire, const QString &contVen, const QString &codJurnal,
                   const Recordset &afisata)
{
    // The blank test trims, but the name written below is the one passed in, untrimmed.
    if (denumire.trimmed().isEmpty())
        return BllResult::refused(kFaraNume, vbCritical, QString(), QStringLiteral("txtDenumire"));
    Transaction tx;
    // A recordset read by Familie holds one record, so row 0 is compared; any other recordset
    // passes -1 to randCaAfisat.
    if (!cBLLBase::randCaAfisat(tx.connection(), kTabel, QStringLiteral("COD"), Value(cod), afisata, afisata.recordCount() == 1 ? 0 : -1))
        return BllResult::refused(QStringLiteral("Familia de articole cu codul %1 a fost modificata sau stearsa la alta statie de "
                                                 "lucru ! Modificarile nu au fost salvate.").arg(cod),
                                  vbExclamation);
    tx.connection().execute(QStringLiteral("UPDATE G_FAMART SET DENUMIRE=?, CONTVEN=?, CODJURNAL=? WHERE COD=?"),
                            {Value(denumire), textOrNull(contVen), textOrNull(codJurnal), Value(cod)});
    tx.commit();
    return BllResult::done();
}

BllResult Sterge(qint32 cod, const Recordset &lista, int rand)
{
    try {
        Transaction tx;
        // `rand` is the list row the user acted on; the check runs inside the same transaction as
        // the delete.
        if (!cBLLBase::randCaAfisat(tx.connection(), kTabel, QStringLiteral("COD"), Value(cod), lista, rand))
            return BllResult::refused(QStringLiteral("Familia de articole cu codul %1 a fost modificata sau stearsa la alta statie de "
                                                     "lucru ! Nu a fost stearsa.").arg(cod),
                                      vbExclamation);
        tx.connection().execute(QStringLiteral("DELETE FROM G_FAMART WHERE COD=?"), {Value(cod)});
        tx.commit();
    } catch (const std::exception &e) {
        // Any exception raised inside the try, from the check or from the delete, ends up as this
        // refusal, prefixed with the error's number.
        return BllResult::refused(QString::number(ErrorReport::numberOf(e))
                                  + QStringLiteral(" - Familia de articole a fost utilizata in documente.Operatia nu se poate efectua"));
    }
    return BllResult::done();
}

}
