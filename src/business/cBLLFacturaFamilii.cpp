#include "cBLLFacturaFamilii.h"

#include "Connection.h"
#include "MessagePresenter.h"
#include "Session.h"
#include "Transaction.h"

namespace {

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

void FillArticoleFixe()
{
    if (!session().query(QStringLiteral("SELECT 1 FROM CV_Factura_Articole_Fixe LIMIT 1")).eof())
        return;
    static const char *const names[] = {"DEPOZITARE", "COMISION", "MANIPULARI", "VALORI PLATITE",
                                        "VALORI PLATITE IN NUME BENEFICIAR", "INTOCMIRE DVI", "ASISTENTA",
                                        "VALORI PLATITE IN VAMA"};
    Transaction tx;
    for (int i = 0; i < 8; ++i)
        tx.connection().execute(QStringLiteral("INSERT INTO CV_Factura_Articole_Fixe (ID_ArticolFixFactura,Denumire) VALUES (?,?)"),
                                {Value(i + 1), Value(QString::fromLatin1(names[i]))});
    tx.commit();
}

Recordset Familii()
{
    return session().query(QStringLiteral("SELECT ID_Familie,Denumire,DenumireFaraTVA FROM CV_Factura_Familii_Articole ORDER BY ID_Familie"));
}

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

BllResult Salveaza(qint32 idFamilie, const QString &denumire, const QString &denumireFaraTva, qint32 *id, bool *saved)
{
    if (saved)
        *saved = false;
    if (blank(denumire))
        return BllResult::refused(QStringLiteral("Va rog introduceti familia!"), vbInformation, QString(), QStringLiteral("txtFamilie"));
    if (blank(denumireFaraTva))
        return BllResult::refused(QStringLiteral("Va rog numele familiei in cazul in care articolele sunt fara TVA !"),
                                  vbInformation, QString(), QStringLiteral("txtFamiliaFaraTVA"));
    Transaction tx;
    const Connection c = tx.connection();
    if (idFamilie != 0) {
        Recordset cur = c.query(QStringLiteral("SELECT Denumire, ifnull(DenumireFaraTVA,'') FROM CV_Factura_Familii_Articole WHERE ID_Familie=?"),
                                {Value(idFamilie)});
        if (cur.eof())
            return BllResult::refused(QStringLiteral("Familia selectata nu mai exista!"), vbExclamation);
        if (cur.value(0).toString().compare(denumire, Qt::CaseInsensitive) == 0
            && cur.value(1).toString().compare(denumireFaraTva, Qt::CaseInsensitive) == 0)
            return BllResult::done();
    }
    // Denumire is NOCASE: a name differing only in letter case is the same family.
    if (!c.query(QStringLiteral("SELECT 1 FROM CV_Factura_Familii_Articole WHERE Denumire=? AND ID_Familie<>?"),
                 {Value(denumire), Value(idFamilie)}).eof())
        return BllResult::refused(QStringLiteral("Familia: ") + denumire + QStringLiteral(" mai exista!"));
    if (idFamilie == 0) {
        c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_Articole (Denumire,DenumireFaraTVA) VALUES (?,?)"),
                  {Value(denumire), Value(denumireFaraTva)});
        idFamilie = static_cast<qint32>(c.lastInsertRowId());
    } else {
        c.execute(QStringLiteral("UPDATE CV_Factura_Familii_Articole SET Denumire=?, DenumireFaraTVA=? WHERE ID_Familie=?"),
                  {Value(denumire), Value(denumireFaraTva), Value(idFamilie)});
    }
    tx.commit();
    if (id)
        *id = idFamilie;
    if (saved)
        *saved = true;
    return BllResult::done();
}

BllResult Sterge(qint32 idFamilie)
{
    if (idFamilie == 0)
        return BllResult::refused(kSelectatiFamilia, vbInformation, QString(), QStringLiteral("lvwFamilii"));
    Transaction tx;
    for (const char *table : {"CV_Factura_Familii_ArticoleFIXE", "CV_Factura_Familii_ArticoleNefixe", "CV_Factura_Familii_Articole"})
        tx.connection().execute(QStringLiteral("DELETE FROM %1 WHERE ID_Familie=?").arg(QLatin1String(table)), {Value(idFamilie)});
    tx.commit();
    return BllResult::done();
}

BllResult Asociaza(qint32 idFamilie, bool fix, const QString &cheie, qint32 *idAsoc)
{
    if (cheie.isEmpty())
        return BllResult::refused(QStringLiteral("Va rog selectati un articol!"), vbInformation, QString(), QStringLiteral("lvwArticole"));
    if (idFamilie == 0)
        return BllResult::refused(kSelectatiFamilia, vbInformation, QString(), QStringLiteral("lvwFamilii"));
    Transaction tx;
    const Connection c = tx.connection();
    // Another window or workstation may have put the item into a family since the list was read.
    const QString deja = fix ? QStringLiteral("SELECT 1 FROM CV_Factura_Familii_ArticoleFIXE WHERE ID_ArticolFix=?")
                             : QStringLiteral("SELECT 1 FROM CV_Factura_Familii_ArticoleNefixe WHERE CODART=?");
    if (!c.query(deja, {fix ? Value(cheie.toInt()) : Value(cheie)}).eof())
        return BllResult::refused(kArticolInFamilie, vbInformation, QString(), QStringLiteral("lvwArticole"));
    if (fix)
        c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_ArticoleFIXE (ID_Familie,ID_ArticolFix) VALUES (?,?)"),
                  {Value(idFamilie), Value(cheie.toInt())});
    else
        c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_ArticoleNefixe (ID_Familie,CODART) VALUES (?,?)"),
                  {Value(idFamilie), Value(cheie)});
    const qint32 id = static_cast<qint32>(c.lastInsertRowId());
    tx.commit();
    if (idAsoc)
        *idAsoc = id;
    return BllResult::done();
}

void Scoate(bool fix, qint32 idAsoc)
{
    session().execute(QStringLiteral("DELETE FROM %1 WHERE ID_Asoc=?")
                          .arg(fix ? QLatin1String("CV_Factura_Familii_ArticoleFIXE") : QLatin1String("CV_Factura_Familii_ArticoleNefixe")),
                      {Value(idAsoc)});
}

}
