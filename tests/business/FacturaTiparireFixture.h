#pragma once

#include "FacturaFixture.h"

// An invoice to print, on the company of FacturaFixture: two print families and lines that
// meet every grouping rule. Printed it reads (article lines first):
//   1 Expertize        "CT 5"  200,00  38,00   (A1, family 2)
//   2 Fotocopii        -        10,00   1,90   (A2, no family: its own text)
//   3 Servicii vamale  "CT 5"  150,00  28,50   (fixed 1 and 2 summed)
//   4 Servicii vamale scutite "CT 5"  30,00  0,00   (fixed 2 without VAT)
//   5 Manipulare       -        20,00   3,80   (fixed 3, no family)
// The line of the unknown article ZZ is not printed. Totals: 410,00 + 72,20 = 482,20.
namespace FacturaTiparireFixture {

inline void familii(const Connection &c)
{
    c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_Articole (ID_Familie, Denumire, DenumireFaraTVA) VALUES "
                             "(1, 'Servicii vamale', 'Servicii vamale scutite'), (2, 'Expertize', 'Expertize scutite')"));
    c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_ArticoleFIXE (ID_Familie, ID_ArticolFix) VALUES (1, 1), (1, 2)"));
    c.execute(QStringLiteral("INSERT INTO CV_Factura_Familii_ArticoleNefixe (ID_Familie, CODART) VALUES (2, 'A1')"));
}

inline void identitati(const Connection &c)
{
    c.execute(QStringLiteral("UPDATE KO_INFO SET DENUMIRE = 'Vamis Broker SRL', CODFISCAL = 'RO1234567', NREGCOM = 'J40/1/2001', "
                             "BANCA = 'Banca Tiriac', CONTBANCAR = 'RO49AAAA1B31007593840000', STRADA1 = 'Vamii', NR1 = '7', "
                             "ORAS1 = 'Bucuresti', SECTOR1 = '1'"));
    c.execute(QStringLiteral("UPDATE KO_TER SET CODFISCAL = 'RO7654321', AD = 'Str. Portului 3', ORAS = 'Constanta', "
                             "JUDET = 'CT', RegCom = 'J13/9/1999', NUMEDELEGAT = 'Pop Dan', ACTIDENT = 'CT 123456' WHERE COD = 10"));
}

inline void fix(const Connection &c, qint32 id, int articol, const QString &den, const Value &expl, double val, double tva)
{
    c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                             "PretTFT, TVA, Explicatie) VALUES (?, ?, ?, 1, ?, ?, ?, ?)"),
              {Value(id), Value(articol), Value(den), Value(val), Value(val), Value(tva), expl});
}

inline void articol(const Connection &c, qint32 id, const QString &cod, const QString &den, const Value &expl, double val,
                    double tva)
{
    c.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                             "PretTFT, TVA, Modificabil, Total, Explicatie) VALUES (?, ?, ?, 1, ?, ?, ?, 1, ?, ?)"),
              {Value(id), Value(cod), Value(den), Value(val), Value(val), Value(tva), Value(val + tva), expl});
}

// The lines above on the invoice id.
inline void linii(const Connection &c, qint32 id)
{
    const Value ct5(QStringLiteral("CT 5"));
    articol(c, id, QStringLiteral("A1"), QStringLiteral("Expertiza"), ct5, 200, 38);
    articol(c, id, QStringLiteral("ZZ"), QStringLiteral("Articol sters"), Value::null(), 999, 0);
    articol(c, id, QStringLiteral("A2"), QStringLiteral("Fotocopii"), Value::null(), 10, 1.9);
    fix(c, id, 1, QStringLiteral("Depozitare"), ct5, 100, 19);
    fix(c, id, 2, QStringLiteral("Comision vamal"), ct5, 50, 9.5);
    fix(c, id, 2, QStringLiteral("Comision vamal"), ct5, 30, 0);
    fix(c, id, 3, QStringLiteral("Manipulare"), Value::null(), 20, 3.8);
}

// A stored invoice F-100 of client 10 in EUR at 4,9765 with the lines above; returns its key.
inline qint32 factura(const Connection &c)
{
    familii(c);
    identitati(c);
    cBLLFacturaImport f;
    if (!FacturaFixture::factura(f, QStringLiteral("F-100")))
        return 0;
    c.execute(QStringLiteral("UPDATE CV_Factura_Import SET ID_Deviza = 'EUR', Curs = 4.9765 WHERE ID_FacturaImport = ?"),
              {Value(f.Pk())});
    linii(c, f.Pk());
    return f.Pk();
}

// A storno invoice S-100 of the invoice id with a copy of its lines, as the storno stores them.
inline qint32 storno(const Connection &c, qint32 id)
{
    c.execute(QStringLiteral("INSERT INTO CV_Factura_Import (Nr, Data, DataScadenta, ID_Client, ID_Deviza, Curs, CotaTVA, IsImport, "
                             "IsStorno, ID_Tarif) SELECT 'S-100', '2026-03-20', '2026-04-20', ID_Client, ID_Deviza, Curs, CotaTVA, "
                             "IsImport, 1, ID_Tarif FROM CV_Factura_Import WHERE ID_FacturaImport = ?"),
              {Value(id)});
    const qint32 s = qint32(c.lastInsertRowId());
    linii(c, s);
    c.execute(QStringLiteral("INSERT INTO CV_Factura_Storno (ID_Factura, ID_FacturaStorno) VALUES (?, ?)"), {Value(id), Value(s)});
    return s;
}

}
