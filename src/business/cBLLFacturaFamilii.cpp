/*
 * Reads and edits invoice article families. A family is a row with two names, one with VAT and one
 * without, plus its associations to fixed invoice items and to stock articles, held in two tables.
 * FamilieStocata builds a FamilieAratata of what a window shows. Each write except Scoate takes
 * that copy back and, inside its transaction, checks through caAratata that the stored family
 * still matches it; otherwise it refuses with refuzModificata. Associations are identified across
 * both tables by ID_Asoc prefixed with K for fixed items and N for stock articles.
 */
#include "cBLLFacturaFamilii.h"

#include "Connection.h"
#include "MessagePresenter.h"
#include "Session.h"
#include "Transaction.h"

namespace {

// Opens a new connection from the global connection string on each call; the reads outside
// transactions use it.
Connection session()
{
    return Connection::openConnectionString(gConnectionString);
}

bool blank(const QString &s)
{
    return s.trimmed().isEmpty();
}

}

namespace cBLLFacturaFamilii {

const QString kSelectatiFamilia = QStringLiteral("Va rog selectati familia de articole");
const QString kArticolInFamilie = QStringLiteral("Articolul este deja intr-o familie");

// The refusal each write returns when the stored family no longer matches what the window was
// given.
QString refuzModificata()
{
    return QStringLiteral("Familia a fost modificata sau stearsa la alta statie de lucru dupa ce ati citit-o; nu s-a "
                          "scris nimic. Fereastra arata acum ce este memorat.");
}

namespace {

// Inside a write's transaction: whether the family is stored with the names shown (and, when
// cuArticole, with exactly the items shown).
bool caAratata(const Connection &c, const FamilieAratata &f, bool cuArticole)
{
    // A Null DenumireFaraTVA reads as '', so it matches an empty shown name; a family that is not
    // stored fails at once.
    const Recordset cur = c.query(QStringLiteral("SELECT Denumire, ifnull(DenumireFaraTVA,'') FROM CV_Factura_Familii_Articole WHERE ID_Familie=?"),
                                  {Value(f.id)});
    if (cur.eof() || cur.value(0).toString() != f.denumire || cur.value(1).toString() != f.denumireFaraTva)
        return false;
    if (!cuArticole)
        return true;
    // Keys are gathered from both association tables. The K (fixed) or N (stock) prefix is needed
    // because the two tables' ID_Asoc values can coincide, e.g. K5 and N5 are different rows.
    QStringList stocate;
    for (Recordset rs = c.query(QStringLiteral("SELECT 'K' || ID_Asoc FROM CV_Factura_Familii_ArticoleFIXE WHERE ID_Familie=?"
                                               " UNION ALL SELECT 'N' || ID_Asoc FROM CV_Factura_Familii_ArticoleNefixe WHERE ID_Familie=?"),
                                {Value(f.id), Value(f.id)});
         !rs.eof(); rs.moveNext())
        stocate.append(rs.value(0).toString());
    QStringList aratate = f.asocieri;
    // Sorting makes the comparison ignore order; a missing, extra or replaced association still
    // makes it false.
    stocate.sort();
    aratate.sort();
    return stocate == aratate;
}

}

Recordset Familii()
{
    return session().query(QStringLiteral("SELECT ID_Familie,Denumire,DenumireFaraTVA FROM CV_Factura_Familii_Articole ORDER BY ID_Familie"));
}

// Cheie is cast to text in the fixed half, so both halves share one column type; IsFIX 'True' or
// 'False' tells the caller which table a key belongs to.
Recordset ArticoleNeasociate()
{
    return session().query(QStringLiteral(
        "SELECT 'True' AS IsFIX, CAST(F.ID_ArticolFixFactura AS TEXT) AS Cheie, F.Denumire AS ARTICOL"
        " FROM CV_Factura_Articole_Fixe F LEFT JOIN CV_Factura_Familii_ArticoleFIXE A ON F.ID_ArticolFixFactura=A.ID_ArticolFix"
        " WHERE A.ID_ArticolFix IS NULL"
        " UNION ALL "
        "SELECT 'False', G.CODART, G.DENART"
        " FROM G_ARTMAG G LEFT JOIN CV_Factura_Familii_ArticoleNefixe N ON G.CODART=N.CODART"
        " WHERE N.CODART IS NULL"));
}

// Column order (ID_Asoc, IsFix, ARTICOL, ID_Articol) is what FamilieStocata reads by position.
Recordset ArticoleFamilie(qint32 idFamilie)
{
    return session().query(QStringLiteral(
        "SELECT A.ID_Asoc, 'True' AS IsFix, F.Denumire AS ARTICOL, CAST(A.ID_ArticolFix AS TEXT) AS ID_Articol"
        " FROM CV_Factura_Articole_Fixe F INNER JOIN CV_Factura_Familii_ArticoleFIXE A ON F.ID_ArticolFixFactura=A.ID_ArticolFix"
        " WHERE A.ID_Familie=?"
        " UNION ALL "
        "SELECT N.ID_Asoc, 'False', G.DENART, N.CODART"
        " FROM CV_Factura_Familii_ArticoleNefixe N INNER JOIN G_ARTMAG G ON N.CODART=G.CODART"
        " WHERE N.ID_Familie=?"),
        {Value(idFamilie), Value(idFamilie)});
}

// A family that is not stored is returned as a default-constructed FamilieAratata, with no field
// set here.
FamilieAratata FamilieStocata(qint32 idFamilie)
{
    FamilieAratata f;
    const Recordset cur = session().query(
        QStringLiteral("SELECT Denumire, ifnull(DenumireFaraTVA,'') FROM CV_Factura_Familii_Articole WHERE ID_Familie=?"), {Value(idFamilie)});
    if (cur.eof())
        return f;
    f.id = idFamilie;
    f.denumire = cur.value(0).toString();
    f.denumireFaraTva = cur.value(1).toString();
    // Uses the same K/N prefixing as caAratata, so this copy compares equal until the family
    // changes.
    for (Recordset rs = ArticoleFamilie(idFamilie); !rs.eof(); rs.moveNext())
        f.asocieri.append((rs.value(1).toString() == QLatin1String("True") ? QStringLiteral("K") : QStringLiteral("N")) + rs.value(0).toString());
    return f;
}

BllResult Salveaza(const FamilieAratata &aratata, const QString &denumire, const QString &denumireFaraTva, qint32 *id, bool *saved)
{
    qint32 idFamilie = aratata.id;
    // *saved is set false up front, so every refusal and the no-change path leave it false.
    if (saved)
        *saved = false;
    if (blank(denumire))
        return BllResult::refused(QStringLiteral("Va rog introduceti familia!"), vbInformation, QString(), QStringLiteral("txtFamilie"));
    if (blank(denumireFaraTva))
        return BllResult::refused(QStringLiteral("Va rog numele familiei in cazul in care articolele sunt fara TVA !"),
                                  vbInformation, QString(), QStringLiteral("txtFamiliaFaraTVA"));
    Transaction tx;
    const Connection c = tx.connection();
    // For an existing family, the stored names must still be the shown ones before anything else
    // is checked.
    if (idFamilie != 0) {
        if (!caAratata(c, aratata, false))
            return BllResult::refused(refuzModificata(), vbExclamation);
        // New names equal to the shown ones, ignoring case, count as no change. The function
        // returns done without writing, with *saved false and *id untouched.
        if (aratata.denumire.compare(denumire, Qt::CaseInsensitive) == 0
            && aratata.denumireFaraTva.compare(denumireFaraTva, Qt::CaseInsensitive) == 0)
            return BllResult::done();
    }
    // Denumire is NOCASE: a name differing only in letter case is the same family.
    if (!c.query(QStringLiteral("SELECT 1 FROM CV_Factura_Familii_Articole WHERE Denumire=? AND ID_Familie<>?"),
                 {Value(denumire), Value(idFamilie)}).eof())
        return BllResult::refused(QStringLiteral("Familia: ") + denumire + QStringLiteral(" mai exista!"));
    if (idFamilie == 0) {
        c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_Articole (Denumire,DenumireFaraTVA) VALUES (?,?)"),
                  {Value(denumire), Value(denumireFaraTva)});
        // The key of the new family row, read on the same connection before the commit.
        idFamilie = static_cast<qint32>(c.lastInsertRowId());
    } else {
        c.execute(QStringLiteral("UPDATE CV_Factura_Familii_Articole SET Denumire=?, DenumireFaraTVA=? WHERE ID_Familie=?"),
                  {Value(denumire), Value(denumireFaraTva), Value(idFamilie)});
    }
    tx.commit();
    // *id and *saved are written only after the commit.
    if (id)
        *id = idFamilie;
    if (saved)
        *saved = true;
    return BllResult::done();
}

BllResult Sterge(const FamilieAratata &aratata)
{
    const qint32 idFamilie = aratata.id;
    if (idFamilie == 0)
        return BllResult::refused(kSelectatiFamilia, vbInformation, QString(), QStringLiteral("lvwFamilii"));
    Transaction tx;
    // Deletion also checks the associations (cuArticole true), so it never drops items the user
    // did not see in the family.
    if (!caAratata(tx.connection(), aratata, true))
        return BllResult::refused(refuzModificata(), vbExclamation);
    // The association rows go before the family row they point to.
    for (const char *table : {"CV_Factura_Familii_ArticoleFIXE", "CV_Factura_Familii_ArticoleNefixe", "CV_Factura_Familii_Articole"})
        tx.connection().execute(QStringLiteral("DELETE FROM %1 WHERE ID_Familie=?").arg(QLatin1String(table)), {Value(idFamilie)});
    tx.commit();
    return BllResult::done();
}

BllResult Asociaza(const FamilieAratata &aratata, bool fix, const QString &cheie, qint32 *idAsoc)
{
    const qint32 idFamilie = aratata.id;
    // A missing item is refused before a missing family, each focusing its own list.
    if (cheie.isEmpty())
        return BllResult::refused(QStringLiteral("Va rog selectati un articol!"), vbInformation, QString(), QStringLiteral("lvwArticole"));
    if (idFamilie == 0)
        return BllResult::refused(kSelectatiFamilia, vbInformation, QString(), QStringLiteral("lvwFamilii"));
    Transaction tx;
    const Connection c = tx.connection();
    // Only the names are checked here; the family's item list may differ from the one shown.
    if (!caAratata(c, aratata, false))
        return BllResult::refused(refuzModificata(), vbExclamation);
    // Another window or workstation may have put the item into a family since the list was read.
    const QString deja = fix ? QStringLiteral("SELECT 1 FROM CV_Factura_Familii_ArticoleFIXE WHERE ID_ArticolFix=?")
                             : QStringLiteral("SELECT 1 FROM CV_Factura_Familii_ArticoleNefixe WHERE CODART=?");
    // Fixed keys are integers and stock article codes are text. An item already in any family, not
    // only this one, is refused.
    if (!c.query(deja, {fix ? Value(cheie.toInt()) : Value(cheie)}).eof())
        return BllResult::refused(kArticolInFamilie, vbInformation, QString(), QStringLiteral("lvwArticole"));
    if (fix)
        c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_ArticoleFIXE (ID_Familie,ID_ArticolFix) VALUES (?,?)"),
                  {Value(idFamilie), Value(cheie.toInt())});
    else
        c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_ArticoleNefixe (ID_Familie,CODART) VALUES (?,?)"),
                  {Value(idFamilie), Value(cheie)});
    // The association's key, read from the insert just executed, before the commit.
    const qint32 id = static_cast<qint32>(c.lastInsertRowId());
    tx.commit();
    if (idAsoc)
        *idAsoc = id;
    return BllResult::done();
}

// Scoate takes no copy to check. The family id in the WHERE keeps another family's association
// from being removed, and a delete that touches no row is refused as a change made elsewhere.
BllResult Scoate(qint32 idFamilie, bool fix, qint32 idAsoc)
{
    const QString tabel = fix ? QStringLiteral("CV_Factura_Familii_ArticoleFIXE") : QStringLiteral("CV_Factura_Familii_ArticoleNefixe");
    Transaction tx;
    if (tx.connection().execute(QStringLiteral("DELETE FROM %1 WHERE ID_Asoc=? AND ID_Familie=?").arg(tabel), {Value(idAsoc), Value(idFamilie)}) == 0)
        return BllResult::refused(refuzModificata(), vbExclamation);
    tx.commit();
    return BllResult::done();
}

}
