#pragma once

#include "BllResult.h"
#include "Recordset.h"
#include "Value.h"
#include "cBLLBase.h"

#include <QList>
#include <QString>

// The detail of one article as the articles window holds it: the texts of its boxes, the hidden
// ones included. A default-made detail is the empty detail of a new article.
struct ArticolDetaliu {
    QString CODART;
    QString CODPRODFUR;
    QString DENART;
    QString FAMART;
    QString CODDEVIZAVANZ;
    QString UM;
    QString CODFURNIZO;
    QString COTATVA;
    QString COST;
    QString ADAOS;
    QString PRETVFT;
    QString PRETVTTI;
    QString STOC;
    QString PRETDEVIZAVANZ = QStringLiteral("0");
    bool FARASTOC = false;
    QString PROVENIENTA = QStringLiteral("M");
    QString DenAltaLimba;
    QString Tarif1 = QStringLiteral("0");
    QString Tarif2 = QStringLiteral("0");
    QString Tarif3 = QStringLiteral("0");
    // The article's stored row the detail was read from (none for a new article): a save writes
    // only over the article as it still is.
    Recordset Afisat;
};

// The search of the articles list: the query and its bound values.
struct ArticoleQuery {
    QString sql;
    QList<Value> params;
};

// One billable article of G_ARTMAG: its columns as properties, read by code. The articles window
// adds, saves and deletes through the static operations, which check the detail and answer with
// the message to show.
class cBLLArticole : public cBLLBase {
public:
    cBLLArticole();
    cBLLArticole(const cBLLArticole &) = delete;
    cBLLArticole &operator=(const cBLLArticole &) = delete;

    QString Pk() const { return m_pk; }
    QString PkName() const { return QStringLiteral("CodArt"); }
    // Reads the article (the code bound); an unknown code changes nothing.
    void GetArticol(const QString &code);
    // The current row into the properties; a failure is reported and stops the copy there.
    void Recordset2Prop(const Recordset &recordset);

    Value Tarif1 = Value::null();
    Value Tarif2 = Value::null();
    Value Tarif3 = Value::null();
    QString CODMagazie, CodFurnizo, Provenienta, CodDeviza, ContC, ContV, ContChelt, UM, DenArt, CodProdFur,
        CODDEVIZAVANZ, DenAltaLimba;
    qint32 Pachet = 0;
    qint32 CotaTVA = 0;
    qint32 FAMART = 0;
    qint32 PRETDEVIZAVANZ = 0;
    bool CalculFT = false, FixPV = false, FixPVDev = false, FaraStoc = false;
    double COST = 0, CostDev = 0, Adaos = 0, AdaosDEV = 0, PretVFT = 0, PretVFTDev = 0, PretVTTI = 0, CursAcciza = 0,
           STOC = 0, StocMinim = 0, StocMaxim = 0, Greutate = 0;

    // The list: every article by name for an empty text; else those whose name ("Denumire 1"),
    // second name ("Denumire 2") or code (any other column) begins with the text, % and _ taken
    // as themselves.
    static ArticoleQuery Cautare(const QString &coloana, const QString &text);
    static Recordset Lista(const ArticoleQuery &query);

    // The detail of the article, every field taken from its row (nothing kept from another
    // article); *found false when there is no such article.
    static ArticolDetaliu Detaliu(const QString &cod, bool *found);

    // The checks before an add, in order; a duplicate code also asks the window to empty the box
    // (field "txtCamp0" with style 16 and the duplicate text).
    static BllResult ValidareArticol(const ArticolDetaliu &d);
    // The checks before a save.
    static BllResult ValidareArticol2(const ArticolDetaliu &d);
    // The refusal of a VAT rate, as typed or saved: a percent from 0 to 100; "" when it passes.
    static QString RefuzCotaTVA(double procent);
    // Checks and inserts the article and gives every tariff, closed ones included, a zero line
    // for each article it lacks, all in one transaction.
    static BllResult AdaugaArticol(const ArticolDetaliu &d);
    // Recomputes the hidden prices (as leaving the price box does), checks and writes the article
    // whose code is d.CODART; the code never changes. Refused, with nothing written, when the
    // stored article is no longer the row d was read from (d.Afisat: saved or deleted elsewhere,
    // or another article under its code); a save done leaves d.Afisat the row as now stored.
    static BllResult SalveazaArticol(ArticolDetaliu &d);
    // The delete guard: refused while document lines, calculation notes, invoices or a priced
    // tariff line use the article.
    static BllResult VerificaStergere(const QString &cod);
    // Deletes the article (the guard again, in the same transaction); its zero tariff lines stay.
    // Only the article as the list's row `rand` shows it: one saved or deleted elsewhere since is
    // refused.
    static BllResult StergeArticol(const QString &cod, const Recordset &lista, int rand);
    // The margin and the price with VAT from the price without VAT (box 10) or the price without
    // VAT from the price with VAT (box 11), as two-decimal texts.
    static void CalculPreturi(ArticolDetaliu &d, int box);

private:
    QString m_pk;
};
