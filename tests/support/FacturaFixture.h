#pragma once

#include "Connection.h"
#include "OrderFixture.h"
#include "Session.h"
#include "Value.h"
#include "cBLLFacturaImport.h"

#include <QDate>
#include <QString>

// A company ready to invoice: its accounts, journal and line texts in KO_PAR and in the session,
// the fixed articles' revenue accounts, a family of service articles and a client with a tariff
// whose commission (fixed item 2) is 5 %; notes are written straight into the tables.
namespace FacturaFixture {

inline const QDate kData(2026, 3, 10);

// The session values a login would load from the parameters written here.
inline void sesiune(const Connection &c)
{
    gUserName = QStringLiteral("ION");
    gNumeBD = QStringLiteral("Zelmar07.mdb");
    gContClient = QStringLiteral("4111");
    gTVAVanzare = QStringLiteral("4427");
    gContPlataBeneficiar = QStringLiteral("462");
    gStornareNegru = false;
    gDenDepozitare = QStringLiteral("Depozitare");
    gDenComision = QStringLiteral("Comision vamal");
    gDenManipulare = QStringLiteral("Manipulare");
    gDenAsistenta = QStringLiteral("Asistenta");
    gDenManipAnterioare = QStringLiteral("Manipulari anterioare");
    gDenIntocmireDVI = QStringLiteral("Intocmire DVI");
    gDataIC = QDate(2026, 1, 1).startOfDay();
    gDataSC = QDate(2026, 12, 31).startOfDay();
    gInchideri = c.query(QStringLiteral("SELECT * FROM KO_INCHIDERI"));
}

// The company: parameters, fixed-article accounts 7041..7048, family 1 (revenue 704, journal JV)
// with the articles A1, A2 and the VAT-free B0, the client 10 and the tariff 1.
inline void societate(const Connection &c)
{
    c.execute(QStringLiteral("UPDATE KO_PAR SET Client = '4111', TVAVanzare = '4427', ContPlataBeneficiar = '462', "
                             "JURFACCLI = 'VZ', StornareNegru = 0"));
    for (int id : {1, 2, 3, 5, 6, 7, 8})
        c.execute(QStringLiteral("INSERT INTO CV_ArticoleFixeConturi (ID_ArticolFix, Denumire, Cont) VALUES (?, 'F', ?) "
                                 "ON CONFLICT (ID_ArticolFix) DO UPDATE SET Cont = excluded.Cont"),
                  {Value(id), Value(QStringLiteral("704%1").arg(id))});
    c.execute(QStringLiteral("INSERT INTO G_FAMART (COD, DENUMIRE, CONTVEN, CODJURNAL) VALUES (1, 'Servicii', '704', 'JV')"));
    c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, DenArt, FAMART, CotaTVA) VALUES ('A1', 'Expertiza', 1, 19), "
                             "('A2', 'Fotocopii', 1, 19), ('B0', 'Taxa scutita', 1, 0)"));
    OrderFixture::parties(c);
    OrderFixture::tarif(c, {OrderFixture::Item{}, OrderFixture::Item{}, OrderFixture::Item{0, 5, 0, false}}, 1);
    sesiune(c);
}

// A note's amounts; amounts flagged are in the note's currency.
struct Nota {
    double depozitare = 0, comision = 0, manipulare = 0, asistenta = 0;
    bool hdDepozitare = false, hdComision = false, hdManipulare = false;
    bool hdAsistenta = true;                     // the assistance in the note's currency, as older notes have it
    Value deviza = Value::null();
    Value intermediar = Value::null();          // the order's ValoareIntermediar
    Value devizaIntermediar = Value::null();
    bool intermediarCuTVA = false;               // the order comes from a request whose intermediary pays VAT
    QList<std::pair<double, int>> dvi;           // Valoare, NrArticole (lei)
    struct Articol {
        QString cod, nume;
        double total = 0;
        bool hd = false;
    };
    QList<Articol> articole;
};

// Writes an order and its note for client 10 under tariff 1; returns the note's key.
inline qint32 nota(const Connection &c, const Nota &n)
{
    OrderFixture::Comanda o;
    o.valoareIntermediar = n.intermediar;
    o.devizaIntermediar = n.devizaIntermediar;
    if (n.intermediarCuTVA) {
        o.cerere = Value(OrderFixture::cerere(c, QStringLiteral("CT"), 1));
        c.execute(QStringLiteral("UPDATE CV_Cerere_Transfer SET ID_Intermediar = 20 WHERE ID_CerereTransferAntet = "
                                 "(SELECT ID_CTAntet FROM CV_Cerere_Transfer_Detalii WHERE ID_CerereTransfer = ?)"),
                  {o.cerere});
        c.execute(QStringLiteral("UPDATE KO_TER SET PlatesteTVA = 1 WHERE COD = 20"));
    }
    const qint32 comanda = OrderFixture::comanda(c, o);
    c.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie (Nr, Data, ID_Comanda, ID_Beneficiar, ID_Tarif, ID_Deviza, Depozitare, "
                             "Comision, Manipulare, Asistenta, HDDepozitare, HDComision, HDManipulare, HDAsistenta) "
                             "VALUES ('N', '2026-03-05', ?, 10, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {Value(comanda), n.deviza, Value(n.depozitare), Value(n.comision), Value(n.manipulare), Value(n.asistenta),
               Value(n.hdDepozitare), Value(n.hdComision), Value(n.hdManipulare), Value(n.hdAsistenta)});
    const qint32 key = qint32(c.lastInsertRowId());
    for (const auto &[valoare, nr] : n.dvi)
        c.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie_DVI (ID_NotaCalculatie, Valoare, NrArticole, Total) VALUES (?, ?, ?, ?)"),
                  {Value(key), Value(valoare), Value(nr), Value(valoare * nr)});
    for (const Nota::Articol &a : n.articole)
        c.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie_Articole (ID_NotaCalculatie, ID_Articol, Articol, Pret, PretTotal, "
                                 "HDDeviza) VALUES (?, ?, ?, ?, ?, ?)"),
                  {Value(key), Value(a.cod), Value(a.nume), Value(a.total), Value(a.total), Value(a.hd)});
    return key;
}

// A new invoice of client 10 held by f: number nr, dated kData, VAT 19 %, Import, in lei.
inline bool factura(cBLLFacturaImport &f, const QString &nr, quint8 cota = 19)
{
    f.Reset();
    f.setNr(nr);
    f.setData(kData);
    f.setDataScadenta(kData.addMonths(1));
    f.setID_Client(10);
    f.setID_Tarif(1);
    f.setCotaTVA(cota);
    f.setIsImport(true);
    f.setIsStorno(false);
    f.setObservatii(QStringLiteral("Import martie"));
    return f.Add();
}

// A new invoice as factura makes it, in EUR at the rate (Null: none), Import or Export/Transport,
// VAT 0.
inline bool facturaInValuta(cBLLFacturaImport &f, const QString &nr, bool import, const Value &curs)
{
    if (!factura(f, nr, 0))
        return false;
    f.setIsImport(import);
    f.setID_Deviza(QStringLiteral("EUR"));
    f.setCurs(curs);
    return f.Update();
}

// n copies of the invoice `key` written straight into the tables, numbered "C-1".."C-n", a day
// apart before it, the k-th with every line amount times k (a long list whose totals differ).
inline void copii(const Connection &c, qint32 key, int n)
{
    const qint64 first = c.scalar(QStringLiteral("SELECT COALESCE(MAX(ID_FacturaImport), 0) FROM CV_Factura_Import")).toLongLong();
    const QString copies = QStringLiteral("WITH RECURSIVE i(k, id) AS (SELECT 1, ?1 + 1 UNION ALL SELECT k + 1, id + 1 FROM i "
                                          "WHERE k < ?2) ");
    c.execute(copies + QStringLiteral(
                  "INSERT INTO CV_Factura_Import (ID_FacturaImport, Nr, Data, DataScadenta, ID_Client, ID_Deviza, Curs, CotaTVA, "
                  "IsImport, IsTAROM, IsStorno, Observatii, Explicatie, InLei, ID_Tarif, UserName) "
                  "SELECT i.id, 'C-' || i.k, date(f.Data, '-' || i.k || ' days'), f.DataScadenta, f.ID_Client, f.ID_Deviza, "
                  "f.Curs, f.CotaTVA, f.IsImport, f.IsTAROM, f.IsStorno, f.Observatii, f.Explicatie, f.InLei, f.ID_Tarif, "
                  "f.UserName FROM CV_Factura_Import f, i WHERE f.ID_FacturaImport = ?3"),
              {Value(first), Value(n), Value(key)});
    c.execute(copies + QStringLiteral(
                  "INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol, Denumire, Cant, PretValutaFT, PretFT, "
                  "PretTFT, TVA, Explicatie) SELECT i.id, x.ID_Articol, x.Denumire, x.Cant, x.PretValutaFT * i.k, x.PretFT * i.k, "
                  "x.PretTFT * i.k, x.TVA * i.k, x.Explicatie FROM CV_Factura_Import_Detalii_FIX x, i "
                  "WHERE x.ID_FacturaImport = ?3"),
              {Value(first), Value(n), Value(key)});
    c.execute(copies + QStringLiteral(
                  "INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretValutaFT, PretFT, "
                  "PretTFT, TVA, Modificabil, Total, Explicatie) SELECT i.id, d.ID_Articol, d.Denumire, d.Cant, "
                  "d.PretValutaFT * i.k, d.PretFT * i.k, d.PretTFT * i.k, d.TVA * i.k, d.Modificabil, d.Total * i.k, "
                  "d.Explicatie FROM CV_Factura_Import_Detalii d, i WHERE d.ID_FacturaImport = ?3"),
              {Value(first), Value(n), Value(key)});
}

}
