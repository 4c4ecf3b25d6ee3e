#pragma once

#include "CompanyFixture.h"
#include "Connection.h"
#include "Session.h"
#include "Value.h"

#include <QDate>
#include <QString>

// Rows that orders and notes stand on: partners, kinds of goods, transfer requests, orders and
// tariffs with their fixed items, written straight into a fixture company database.
namespace OrderFixture {

inline void partner(const Connection &c, qint32 cod, const QString &nume)
{
    c.execute(QStringLiteral("INSERT INTO KO_TER (COD, NUME, TIP, CODFISCAL, TELEFON) VALUES (?, ?, 'C', 'RO123', '021555')"),
              {Value(cod), Value(nume)});
}

inline qint32 tipMarfa(const Connection &c, const QString &denumire)
{
    c.execute(QStringLiteral("INSERT INTO CV_TipMarfa (Denumire) VALUES (?)"), {Value(denumire)});
    return qint32(c.lastInsertRowId());
}

// The client 10, the agent 20 and the kind of goods 1 that most orders name.
inline void parties(const Connection &c, const QString &client = QStringLiteral("Client SA"),
                    const QString &agent = QStringLiteral("Agent SRL"))
{
    partner(c, 10, client);
    partner(c, 20, agent);
    tipMarfa(c, QStringLiteral("Textile"));
}

// A fresh company as the session database, with the parties above and the clerk "ION" at work.
inline Connection company(CompanyFixture &fixture, const QString &client = QStringLiteral("Client SA"),
                          const QString &agent = QStringLiteral("Agent SRL"))
{
    Connection c = fixture.fresh();
    parties(c, client, agent);
    gUserName = QStringLiteral("ION");
    return c;
}

// The currencies the windows' pick lists offer beside the company's own.
inline void valute(const Connection &c)
{
    c.execute(QStringLiteral("INSERT OR IGNORE INTO KO_VAL (COD, TITLU) VALUES ('EUR', 'Euro'), ('USD', 'Dolar')"));
}

// Besides those, two currencies whose codes start as EUR does: a code searched by its first
// letter alone finds another.
inline void valuteCuAceeasiInitiala(const Connection &c)
{
    valute(c);
    c.execute(QStringLiteral("INSERT OR IGNORE INTO KO_VAL (COD, TITLU) VALUES ('ECU', 'Ecu'), ('ESP', 'Peseta')"));
}

// A transfer request with `lines` consignment lines; returns the key of its first line (the others
// follow in order of entry).
inline qint32 cerere(const Connection &c, const QString &nr, int lines)
{
    c.execute(QStringLiteral("INSERT INTO CV_Cerere_Transfer (Nr, Data) VALUES (?, '2026-03-01')"), {Value(nr)});
    const qint64 antet = c.lastInsertRowId();
    qint32 first = 0;
    for (int i = 0; i < lines; ++i) {
        c.execute(QStringLiteral("INSERT INTO CV_Cerere_Transfer_Detalii (ID_CTAntet, NrDocTransport, ValoareIntermediar, "
                                 "ID_DevizaIntermediar) VALUES (?, ?, 999, 'USD')"),
                  {Value(antet), Value(QStringLiteral("AWB-%1").arg(i + 1))});
        if (i == 0)
            first = qint32(c.lastInsertRowId());
    }
    return first;
}

struct Comanda {
    qint32 beneficiar = 10;
    qint32 tipMarfa = 1;
    qint32 agentIntermediar = 20;
    Value cerere = Value::null();
    QString nr = QStringLiteral("1");
    QDate dataIntrare = QDate(2026, 3, 2);
    QString agent = QStringLiteral("ION");
    float greutate = 100;
    Value nrDVI = Value(QStringLiteral("DVI-1"));
    Value dataDVI = Value(QDate(2026, 3, 3));
    Value valoareIntermediar = Value(250.5);
    Value devizaIntermediar = Value::null();
};

inline qint32 comanda(const Connection &c, const Comanda &o)
{
    c.execute(QStringLiteral("INSERT INTO CV_Comanda_Import (ID_Beneficiar, ID_CerereTransfer, ID_TipMarfa, ID_Agent, "
                             "ID_Deviza, Nr, DataIntrare, Agent, IntrareDirecta, Expeditor, NrColete, Greutate, Valoare, "
                             "NrDVI, DataDVI, UserName, DataValidare, ValoareIntermediar, ID_DevizaIntermediar) "
                             "VALUES (?, ?, ?, ?, 'EUR', ?, ?, ?, 1, 'Expeditor SRL', 3, ?, 5000, ?, ?, ?, "
                             "'2026-03-02 10:00:00', ?, ?)"),
              {Value(o.beneficiar), o.cerere, Value(o.tipMarfa), Value(o.agentIntermediar), Value(o.nr),
               Value(o.dataIntrare), Value(o.agent), Value(double(o.greutate)), o.nrDVI, o.dataDVI, Value(o.agent),
               o.valoareIntermediar, o.devizaIntermediar});
    return qint32(c.lastInsertRowId());
}

inline qint32 nota(const Connection &c, qint32 comanda)
{
    c.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie (Nr, Data, ID_Comanda, ID_Beneficiar, ID_Tarif) "
                             "VALUES ('1', '2026-03-05', ?, 10, 1)"),
              {Value(comanda)});
    return qint32(c.lastInsertRowId());
}

inline void factura(const Connection &c, qint32 nota, const QString &nr)
{
    c.execute(QStringLiteral("INSERT INTO CV_Factura_Import (Nr, Data, DataScadenta) VALUES (?, '2026-03-10', '2026-04-10')"),
              {Value(nr)});
    c.execute(QStringLiteral("INSERT INTO CV_Factura_Note_Calculatie (ID_Factura, ID_NotaCalculatie) VALUES (?, ?)"),
              {Value(c.lastInsertRowId()), Value(nota)});
}

// One fixed item of a tariff: Tarif, CantMax, PretStandard, InValuta.
struct Item {
    double tarif = 0;
    double cantMax = 0;
    double pretStandard = 0;
    bool inValuta = false;
};

// A tariff with the seven fixed items (the missing ones zero); returns its key.
inline qint32 tarif(const Connection &c, const QList<Item> &items, qint32 id = 0)
{
    if (id)
        c.execute(QStringLiteral("INSERT INTO CV_TARIF (ID_Tarif, Observatii, IsPublic) VALUES (?, 'T', 1)"), {Value(id)});
    else
        c.execute(QStringLiteral("INSERT INTO CV_TARIF (Observatii, IsPublic) VALUES ('T', 1)"));
    const qint32 key = qint32(c.lastInsertRowId());
    for (int i = 0; i < 7; ++i) {
        const Item it = i < items.size() ? items[i] : Item{};
        c.execute(QStringLiteral("INSERT INTO CV_Tarife_Articole_Fixe (ID_ArticolFix, Denumire, ID_Tarif, Tarif, CantMax, "
                                 "PretStandard, InValuta) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {Value(i), Value(QStringLiteral("Item %1").arg(i)), Value(key), Value(it.tarif), Value(it.cantMax),
                   Value(it.pretStandard), Value(it.inValuta)});
    }
    return key;
}

}
