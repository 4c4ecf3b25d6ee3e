#pragma once

#include "Connection.h"
#include "Session.h"
#include "Value.h"
#include "cBLLArticole.h"
#include "cBLLTarif.h"
#include "cBLLTerti.h"

#include <QDate>
#include <QString>

// Master data as two workstations find it on one company file: partners 21 and 22 ("TERT B1",
// the highest code), families 3 and 4 (the highest), article A1 of family 4 at 19 % VAT, the
// two discount tiers of family 4, and a public tariff with lei prices on its lines.
namespace NomenclatorFixture {

inline void terti(const Connection &c)
{
    c.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME, TIP, CT, REPREZ, PlatesteTVA) VALUES"
                             " (21, 'TERT A', 'C', 'RO', 'ANA', 1), (22, 'TERT B1', 'C', 'RO', 'ION', 1)"));
}

inline void familii(const Connection &c)
{
    c.execute(QStringLiteral("INSERT INTO G_FAMART (COD, DENUMIRE) VALUES (3, 'Servicii'), (4, 'Manipulari')"));
}

inline void articol(const Connection &c, const QString &cod = QStringLiteral("A1"), const QString &nume = QStringLiteral("Descarcare"))
{
    c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DENART, FAMART, UM, COTATVA, COST, PRETVFT, PRETVTTI)"
                             " VALUES (?, ?, 4, 'BUC', 19, 100, 120, 142.8)"),
              {Value(cod), Value(nume)});
}

inline void trepteFamilie(const Connection &c, qint32 familie = 4)
{
    c.execute(QStringLiteral("INSERT INTO \"Familii Articole - Discounturi\" (CODFamilie, CantMin, CantMax, Discount)"
                             " VALUES (?, 1, 10, 5), (?, 11, 20, 7)"),
              {Value(familie), Value(familie)});
}

// A company whose amounts are still in old lei: the redenomination is yet to be made.
inline void inainteDeDenominare(const Connection &c)
{
    c.execute(QStringLiteral("DELETE FROM KO_VAL WHERE COD = 'ROL'"));
}

// A public tariff saved as the window saves it, its lines of articles and fixed items priced in
// lei; its key.
inline qint32 tarif(const Connection &c, const QString &nume = QStringLiteral("Aerian"))
{
    cBLLTarif t;
    t.setObservatii(nume);
    t.setDataInceput(QDate(2005, 1, 1));
    t.setIsPublic(true);
    t.setUserName(gUserName);
    if (!t.Add())
        qFatal("tariff not added");
    c.execute(QStringLiteral("UPDATE CV_Tarife_Articole SET Tarif = 25000, PretStandard = 50000 WHERE ID_Tarif = ?"), {Value(t.ID())});
    c.execute(QStringLiteral("UPDATE CV_Tarife_Articole_Fixe SET Tarif = 15000, PretStandard = 30000 WHERE ID_Tarif = ?"),
              {Value(t.ID())});
    return t.ID();
}

// The row of the list whose key column holds the code; -1 when none.
inline int randul(const Recordset &lista, const QString &coloana, const Value &cod)
{
    for (int r = 0; r < lista.recordCount(); ++r)
        if (lista.valueAt(r, lista.fieldIndex(coloana)) == cod)
            return r;
    return -1;
}

// What another workstation does: deletes the partner as its list shows it and adds one named
// `nume`, which takes the highest code again; the new partner's code (0 when either was refused).
inline qint32 tertStersSiCodulRefolosit(qint32 cod, const QString &nume)
{
    const Recordset lista = cBLLTerti::Lista();
    if (!cBLLTerti::Sterge(cod, lista, randul(lista, QStringLiteral("COD"), Value(cod))).ok)
        return 0;
    TertDetaliu t;
    t.Campuri[1] = nume;
    t.Campuri[2] = QStringLiteral("C");
    qint32 nou = 0;
    return cBLLTerti::Adauga(t, &nou).ok ? nou : 0;
}

// What another workstation does: deletes the article as its list shows it and adds another one
// under its code; false when either was refused.
inline bool articolStersSiCodulRefolosit(const QString &cod, const QString &nume, const QString &familie, const QString &cotaTva)
{
    const Recordset lista = cBLLArticole::Lista(cBLLArticole::Cautare(QString(), QString()));
    if (!cBLLArticole::StergeArticol(cod, lista, randul(lista, QStringLiteral("CODART"), Value(cod))).ok)
        return false;
    ArticolDetaliu b;
    b.CODART = cod;
    b.DENART = nume;
    b.FAMART = familie;
    b.UM = QStringLiteral("BUC");
    b.COTATVA = cotaTva;
    return cBLLArticole::AdaugaArticol(b).ok;
}

// Every row of the master-data tables, in key order, as one text: equal before and after a
// write that wrote nothing.
inline QString continut(const Connection &c)
{
    QString out;
    for (const char *sql : {"SELECT * FROM KO_TER ORDER BY COD", "SELECT * FROM G_ARTMAG ORDER BY CODART",
                            "SELECT * FROM G_FAMART ORDER BY COD",
                            "SELECT * FROM \"Familii Articole - Discounturi\" ORDER BY ID_Discount",
                            "SELECT * FROM \"Articole - Discounturi\" ORDER BY ID_Discount",
                            "SELECT * FROM CV_TARIF ORDER BY ID_Tarif", "SELECT * FROM CV_Tarife_Articole ORDER BY ID_Asociere",
                            "SELECT * FROM CV_Tarife_Articole_Fixe ORDER BY ID_Asociere"}) {
        const Recordset rs = c.query(QString::fromLatin1(sql));
        for (int r = 0; r < rs.recordCount(); ++r) {
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const Value v = rs.valueAt(r, i);
                out += v.isNull() ? QStringLiteral("<null>") : v.toDisplayString();
                out += QLatin1Char('|');
            }
            out += QLatin1Char('\n');
        }
        out += QStringLiteral("--\n");
    }
    return out;
}

}
