/*
 * Reads and writes the partner table KO_TER for the partners window. Adauga picks a new COD inside
 * the insert's transaction and keeps it above any code that other tables still reference. Salveaza
 * and Sterge first check, in their own transaction, that the stored partner still matches the list
 * row the window showed. valori builds the shared column and value lists from a TertDetaliu,
 * turning empty boxes into Null. CalculSolduri recomputes every SOLD from the ledger lines.
 */
#include "cBLLTerti.h"

#include "Connection.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Lookups.h"
#include "Rounding.h"
#include "Session.h"
#include "Transaction.h"
#include "cBLLBase.h"

namespace {

const QString kTabel = QStringLiteral("KO_TER");
// The highest partner code named outside KO_TER's own codes.
const QString kCodNumit = QStringLiteral(
    "SELECT MAX(c) FROM (SELECT MAX(ID_Beneficiar) AS c FROM CV_Comanda_Import"
    " UNION ALL SELECT MAX(ID_Beneficiar) FROM CV_Nota_Calculatie"
    " UNION ALL SELECT MAX(ID_Beneficiar) FROM CV_Cerere_Transfer_Detalii"
    " UNION ALL SELECT MAX(ID_Client) FROM CV_Factura_Import"
    " UNION ALL SELECT MAX(TERT) FROM KO_LINII"
    " UNION ALL SELECT MAX(ID_Angajator) FROM KO_TER"
    " UNION ALL SELECT MAX(ID_TertSucursala) FROM \"Terti - Asocieri CS\""
    " UNION ALL SELECT MAX(ID_TertCentru) FROM \"Terti - Asocieri CS\")");
const QString kTitluNume = QStringLiteral("Va rugam introduceti numele societatii ! Salvarea nu se poate efectua !");

Value textOrNull(const QString &text)
{
    // Only an exactly empty text becomes Null; a text of spaces is stored as it is.
    return text.isEmpty() ? Value::null() : Value(text);
}

// The auxiliary code as a number; Null when empty; false when it is not a number.
bool codVechi(const QString &text, Value *out)
{
    // Spaces around the number are ignored; when parsing fails, out is left untouched and the
    // caller refuses.
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *out = Value::null();
        return true;
    }
    double d = 0;
    if (!VbMath::parseLocaleNumber(t, &d))
        return false;
    *out = Value(d);
    return true;
}

BllResult codVechiRefuzat()
{
    // The last argument names the box the window should focus for correction.
    return BllResult::refused(QStringLiteral("Trebuie sa precizati o valoare numerica!"), vbExclamation,
                              QStringLiteral("Atentie"), QStringLiteral("txtCodTertAuxiliar"));
}

// Columns and values that an add and a save write from the detail.
void valori(const TertDetaliu &t, const Value &codVechi, QStringList &columns, QList<Value> &values)
{
    const QStringList &campuri = cBLLTerti::Campuri();
    // Starts at 1 so COD (field 0) is never written; Adauga adds it itself and Salveaza uses it
    // only in the WHERE.
    for (int i = 1; i < 18; ++i) {
        columns.append(campuri.at(i));
        values.append(textOrNull(t.Campuri[size_t(i)]));
    }
    columns << QStringLiteral("CodTert") << QStringLiteral("RegCom") << QStringLiteral("Judet") << QStringLiteral("CT")
            << QStringLiteral("CodVechi") << QStringLiteral("PlatesteTVA");
    values << Value(t.CodTert) << Value(t.RegCom) << Value(t.Judet)
           << Value(t.CT.trimmed().isEmpty() ? QStringLiteral("RO") : t.CT) << codVechi << Value(t.PlatesteTVA);
    // ID_Tarif is written only when a tariff was picked, so a save without one keeps the stored
    // tariff.
    if (!t.ID_Tarif.isNull() && !t.ID_Tarif.isEmpty()) {
        columns.append(QStringLiteral("ID_Tarif"));
        values.append(Value(t.ID_Tarif.toInt()));
    }
}

}

namespace cBLLTerti {

const QStringList &Campuri()
{
    // Built once on first use; the order matches TertDetaliu::Campuri.
    static const QStringList names = {
        QStringLiteral("COD"), QStringLiteral("NUME"), QStringLiteral("TIP"), QStringLiteral("CODFISCAL"),
        QStringLiteral("AD"), QStringLiteral("CP"), QStringLiteral("ORAS"), QStringLiteral("TARA"),
        QStringLiteral("REPREZ"), QStringLiteral("TELEFON"), QStringLiteral("FAX"), QStringLiteral("EMAIL"),
        QStringLiteral("ADL"), QStringLiteral("CPL"), QStringLiteral("ORASL"), QStringLiteral("TARAL"),
        QStringLiteral("BANCA"), QStringLiteral("CONTBANCAR")};
    return names;
}

QString ListQuery()
{
    // Ends with a space, so Lista can append its clauses directly.
    return QStringLiteral("SELECT ID_Tarif, COD, NUME, TIP, CodTert, CodVechi, CT, CODFISCAL, Judet, RegCom, AD, CP, ORAS,"
                          " TARA, REPREZ, TELEFON, FAX, EMAIL, ADL, CPL, ORASL, TARAL, BANCA, CONTBANCAR, SOLD, PlatesteTVA"
                          " FROM KO_TER ");
}

bool TarifImplicit(const Value &cod, Value *idTarif)
{
    const Recordset rs = Connection::openConnectionString(gConnectionString)
                             .query(QStringLiteral("SELECT ID_Tarif FROM KO_TER WHERE COD = ?"), {cod});
    // No row means no such partner; a partner with no tariff still returns true, with Null.
    if (rs.recordCount() == 0)
        return false;
    *idTarif = rs.valueAt(0, 0);
    return true;
}

Recordset Lista(const QString &where, const QList<Value> &params)
{
    QString sql = ListQuery();
    // The condition text is appended as given and its values are bound from params; a blank
    // condition lists every partner.
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" Where ") + where;
    sql += QStringLiteral(" Order By Nume");
    return Connection::openConnectionString(gConnectionString).query(sql, params);
}

BllResult Adauga(const TertDetaliu &tert, qint32 *cod)
{
    // Field 1 is NUME, checked after trimming, so a name made only of spaces is refused.
    if (tert.Campuri[1].trimmed().isEmpty())
        return BllResult::refused(kTitluNume, vbCritical, QString(), QStringLiteral("txtFields1"));
    Value vechi;
    // Checked before the transaction opens, so a bad code costs no lock.
    if (!codVechi(tert.CodVechi, &vechi))
        return codVechiRefuzat();
    Transaction tx;
    // Read inside the transaction: another workstation numbering partners waits for our commit.
    const std::optional<qint32> maxim = Module1::MaximCod(QStringLiteral("ko_ter"));
    // No code, or a non-positive one, refuses with an empty message.
    if (!maxim || *maxim <= 0)
        return BllResult::refused(QString());
    // The code of a deleted partner that a document, a ledger line or another partner still names
    // is never given to a new one: that document would name the new partner.
    const Value numit = tx.connection().scalar(kCodNumit);
    // The candidate is kept unless a referenced code reaches it. With maxim 120 and highest
    // referenced 119 the result is 120; with a highest referenced 120 it is 121, passed through
    // fitKey.
    const qint32 next = numit.isNull() || numit.toLongLong() < *maxim ? *maxim : cBLLBase::fitKey(numit.toLongLong() + 1);
    QStringList columns{QStringLiteral("COD")};
    QList<Value> values{Value(next)};
    valori(tert, vechi, columns, values);
    QStringList marks;
    // One placeholder per column, matching the order of values.
    for (int i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    tx.connection().execute(QStringLiteral("INSERT INTO KO_TER (%1) VALUES (%2)")
                                .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                            values);
    tx.commit();
    // The code is passed back only after the commit, and only when the caller asked for it.
    if (cod)
        *cod = next;
    return BllResult::done();
}

BllResult Salveaza(qint32 cod, const TertDetaliu &tert, const Recordset &lista, int rand)
{
    Value vechi;
    if (!codVechi(tert.CodVechi, &vechi))
        return codVechiRefuzat();
    QStringList columns;
    QList<Value> values;
    valori(tert, vechi, columns, values);
    QStringList sets;
    for (const QString &c : columns)
        sets.append(c + QStringLiteral("=?"));
    // Appended last to fill the WHERE COD=? placeholder, which follows all the SET placeholders.
    values.append(Value(cod));
    Transaction tx;
    // The comparison runs inside the transaction, so no other save can land between it and the
    // update.
    if (!cBLLBase::randCaAfisat(tx.connection(), kTabel, QStringLiteral("COD"), Value(cod), lista, rand))
        return BllResult::refused(QStringLiteral("Tertul cu codul %1 a fost modificat sau sters la alta statie de lucru ! "
                                                 "Modificarile nu au fost salvate.").arg(cod),
                                  vbExclamation);
    tx.connection().execute(QStringLiteral("UPDATE KO_TER SET %1 WHERE COD=?").arg(sets.join(QLatin1Char(','))), values);
    tx.commit();
    return BllResult::done();
}

BllResult Sterge(qint32 cod, const Recordset &lista, int rand)
{
    Transaction tx;
    if (!cBLLBase::randCaAfisat(tx.connection(), kTabel, QStringLiteral("COD"), Value(cod), lista, rand))
        return BllResult::refused(QStringLiteral("Tertul cu codul %1 a fost modificat sau sters la alta statie de lucru ! "
                                                 "Nu a fost sters.").arg(cod),
                                  vbExclamation);
    // Checked after the as-shown test; a partner found on ledger lines is refused before any
    // delete.
    switch (Module1::Exista(QString::number(cod), QStringLiteral("TertiLinii"))) {
    case Module1::Existence::Present:
        return BllResult::refused(QStringLiteral("Societatea nu se poate sterge deoarece este utilizata in Inregistrari !"),
                                  vbCritical);
    case Module1::Existence::Failed:
        // The test could not be made: deleting a partner that may be in use is never guessed.
        return BllResult::refused(QString());
    case Module1::Existence::Absent:
        break;
    }
    tx.connection().execute(QStringLiteral("DELETE FROM KO_TER WHERE COD=?"), {Value(cod)});
    tx.commit();
    return BllResult::done();
}

void CalculSolduri()
{
    Transaction tx;
    const Connection c = tx.connection();
    // One balance per partner over all its class-4 accounts; the sum is rounded to the currency's
    // four decimals so that float noise of the addition never shows.
    c.execute(QStringLiteral("UPDATE KO_TER SET SOLD = 0 WHERE SOLD IS NULL OR SOLD <> 0"));
    // TOTAL yields 0 rather than Null for empty amounts. Only accounts whose code starts with 4
    // count, and lines without a partner are left out.
    c.execute(QStringLiteral(
        "UPDATE KO_TER SET SOLD = s.SOLD FROM ("
        " SELECT TERT, ROUND(TOTAL(DEBIT) - TOTAL(CREDIT), 4) AS SOLD FROM KO_LINII"
        " WHERE TERT IS NOT NULL AND substr(CONT, 1, 1) = '4' GROUP BY TERT) AS s"
        " WHERE KO_TER.COD = s.TERT"));
    tx.commit();
}

}
