/*
 * Reads, lists, checks, prices, saves and deletes the articles of G_ARTMAG. Detaliu fills an
 * ArticolDetaliu with the boxes' texts and keeps the whole stored row in Afisat. SalveazaArticol
 * writes the boxes back only while the stored row still equals Afisat, then puts the newly stored
 * row there, so the next save compares against what it wrote. Adding, saving and deleting run in a
 * Transaction. Reads for the list, the detail and the delete checks each open their own connection
 * through session().
 */
#include "cBLLArticole.h"

#include "Connection.h"
#include "ExactDecimal.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Lookups.h"
#include "Rounding.h"
#include "Session.h"
#include "Transaction.h"
#include "TvError.h"
#include "cBLLTarif.h"

#include <cmath>

namespace {

// The place name given to ErrorReport::report when Recordset2Prop cannot copy a row.
const QString kWhere = QStringLiteral("Class cBLLArticole");
// Appended to the tag of the empty box, e.g. "Denumire" gives "Denumire trebuie completat pentru a
// se putea adauga articolul !".
const QString kAdauga = QStringLiteral(" trebuie completat pentru a se putea adauga articolul !");
const QString kModifica = QStringLiteral(" trebuie completat pentru a se putea modifica articolul !");
const QString kCotaTva = QStringLiteral("Va rugam introduceti o valoare numerica pentru Cota TVA !");
// The refusal VerificaStergere gives when any document line names the article.
const QString kInDocumente = QStringLiteral("Articolul este inregistrat in documente.Operatia nu se poate efectua");

// Each call opens a new Connection from gConnectionString and keeps no state between calls.
Connection session()
{
    return Connection::openConnectionString(gConnectionString);
}

// True only for text that is not blank and parses as a number in the locale. *out is written only
// on success, so a caller's 0 stays when the text is refused.
bool numeric(const QString &text, double *out = nullptr)
{
    double d = 0;
    const bool ok = !text.trimmed().isEmpty() && VbMath::parseLocaleNumber(text.trimmed(), &d);
    if (ok && out)
        *out = d;
    return ok;
}

// A box written into a numeric column: parsed in the locale, empty as Null.
Value numberOrNull(const QString &text)
{
    // Blank text is Null; text that does not parse throws TvError 13 naming the text, which stops
    // the insert or update being built.
    double d = 0;
    if (text.trimmed().isEmpty())
        return Value::null();
    if (!VbMath::parseLocaleNumber(text.trimmed(), &d))
        throw TvError(13, QStringLiteral("Valoare de alt tip decat cel cerut: %1").arg(text));
    return Value(d);
}

// An amount as the save writes it: two decimals, as the box shows it.
Value amountOrNull(const QString &text)
{
    // Half away from zero to two decimals, e.g. 12.345 is written as 12.35 and -12.345 as -12.35.
    const Value v = numberOrNull(text);
    return v.isNull() ? v : Value(VbMath::roundDecimal(v.toDouble(), 2, VbMath::RoundMode::HalfAwayFromZero));
}

// A box written into a whole-number column: rounded once, here, halves to even (19,5 -> 20,
// 20,5 -> 20), so the column holds what the record reads back.
Value wholeOrNull(const QString &text)
{
    const Value v = numberOrNull(text);
    return v.isNull() ? v : Value(qint64(VbMath::CLng(v.toDouble())));
}

// The sale price in currency as its long-integer column holds it; "" when it fits.
QString refuzPretValuta(double pret)
{
    // The negated test also refuses NaN. 2147483647.4 passes and rounds to the long column's
    // largest value; 2147483647.5 is refused, since rounding would go past it.
    if (!(std::fabs(pret) < 2147483647.5))
        return QStringLiteral("Pretul vanzare valuta este prea mare !");
    return QString();
}

// Only an empty string becomes Null, not one of spaces, so callers that want blanks as Null trim
// first, as AdaugaArticol does for the codes.
Value textOrNull(const QString &text)
{
    return text.isEmpty() ? Value::null() : Value(text);
}

// Null shows as an empty box, any other value in the standard two-decimal format.
QString twoDecimals(const Value &v)
{
    return v.isNull() ? QString() : VbMath::formatStandard(v.toDouble());
}

// Null shows as an empty box, any other value as its display text.
QString plain(const Value &v)
{
    return v.isNull() ? QString() : v.toDisplayString();
}

// One required box: the text to test, the tag named in the refusal and the field name handed back
// with it.
struct Required {
    const QString *text;
    const char *tag;
    const char *field;
};

// The table randCaAfisat reads when it compares a stored row with the displayed one.
const QString kTabel = QStringLiteral("G_ARTMAG");
// The whole row: a save compares every column of it with the stored one.
const QString kDetaliuSql = QStringLiteral("SELECT * FROM G_ARTMAG WHERE CODART = ?");

}

// Pk reads and writes m_pk, and Null sets it empty. Each bindMember ties a public member to the
// property of the same name, which copyFromRecordset fills from a row.
cBLLArticole::cBLLArticole() : cBLLBase(QStringLiteral("CodArt"), QStringLiteral("Pk"))
{
    defineProperty(QStringLiteral("Pk"), [this] { return Value(m_pk); },
                   [this](const Value &v) { m_pk = v.isNull() ? QString() : v.toString(); });
    bindMember(QStringLiteral("Tarif1"), Tarif1);
    bindMember(QStringLiteral("CODMagazie"), CODMagazie);
    bindMember(QStringLiteral("CodFurnizo"), CodFurnizo);
    bindMember(QStringLiteral("Provenienta"), Provenienta);
    bindMember(QStringLiteral("Pachet"), Pachet);
    bindMember(QStringLiteral("CalculFT"), CalculFT);
    bindMember(QStringLiteral("FixPV"), FixPV);
    bindMember(QStringLiteral("FixPVDev"), FixPVDev);
    bindMember(QStringLiteral("CodDeviza"), CodDeviza);
    bindMember(QStringLiteral("COST"), COST);
    bindMember(QStringLiteral("CostDev"), CostDev);
    bindMember(QStringLiteral("Adaos"), Adaos);
    bindMember(QStringLiteral("AdaosDEV"), AdaosDEV);
    bindMember(QStringLiteral("PretVFT"), PretVFT);
    bindMember(QStringLiteral("PretVFTDev"), PretVFTDev);
    bindMember(QStringLiteral("PretVTTI"), PretVTTI);
    bindMember(QStringLiteral("CursAcciza"), CursAcciza);
    bindMember(QStringLiteral("STOC"), STOC);
    bindMember(QStringLiteral("StocMinim"), StocMinim);
    bindMember(QStringLiteral("StocMaxim"), StocMaxim);
    bindMember(QStringLiteral("ContC"), ContC);
    bindMember(QStringLiteral("ContV"), ContV);
    bindMember(QStringLiteral("ContChelt"), ContChelt);
    bindMember(QStringLiteral("UM"), UM);
    bindMember(QStringLiteral("Greutate"), Greutate);
    bindMember(QStringLiteral("DenArt"), DenArt);
    bindMember(QStringLiteral("CotaTVA"), CotaTVA);
    bindMember(QStringLiteral("FAMART"), FAMART);
    bindMember(QStringLiteral("CodProdFur"), CodProdFur);
    bindMember(QStringLiteral("FaraStoc"), FaraStoc);
    bindMember(QStringLiteral("PRETDEVIZAVANZ"), PRETDEVIZAVANZ);
    bindMember(QStringLiteral("CODDEVIZAVANZ"), CODDEVIZAVANZ);
    bindMember(QStringLiteral("DenAltaLimba"), DenAltaLimba);
    bindMember(QStringLiteral("Tarif2"), Tarif2);
    bindMember(QStringLiteral("Tarif3"), Tarif3);
}

void cBLLArticole::GetArticol(const QString &code)
{
    // The code is passed as a parameter, never spliced into the SQL.
    const Recordset rs = Module1::getDisconectedRecordset(QStringLiteral("SELECT * FROM G_ArtMag WHERE CodArt = ?"),
                                                          {Value(code)});
    Recordset2Prop(rs);
}

// An error while copying is reported, not thrown, so the caller goes on with whatever members were
// copied before it.
void cBLLArticole::Recordset2Prop(const Recordset &recordset)
{
    try {
        copyFromRecordset(recordset);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Recordset2Prop"), kWhere, 0);
    }
}

// Blank text lists every article by name with no parameters. Otherwise "Denumire 1" searches
// DENART, "Denumire 2" DenAltaLimba and any other choice CODART. Only that column name, from this
// fixed set, enters the SQL; the typed text goes in as the LIKE parameter.
ArticoleQuery cBLLArticole::Cautare(const QString &coloana, const QString &text)
{
    // The columns in the order the list shows them.
    const QString select = QStringLiteral(
        "SELECT CODART, DENART, DenAltaLimba, PROVENIENTA, CODPRODFUR, CODFURNIZO, CodDeviza, COST, CODDEVIZAVANZ,"
        " PRETDEVIZAVANZ, CostDev, ADAOS, AdaosDEV, PRETVFT, PretVFTDev, PRETVTTI, STOC, ContC, ContV, ContChelt, UM,"
        " COTATVA, Greutate, FAMART, FARASTOC FROM G_ARTMAG");
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {select + QStringLiteral(" ORDER BY DENART"), {}};
    QString column = QStringLiteral("CODART");
    if (coloana == QLatin1String("Denumire 1"))
        column = QStringLiteral("DENART");
    else if (coloana == QLatin1String("Denumire 2"))
        column = QStringLiteral("DenAltaLimba");
    return {select + QStringLiteral(" WHERE %1 ORDER BY %2").arg(Module1::LikeNoCase(column), column),
            {Value(Module1::LikeBeginsWith(t))}};
}

Recordset cBLLArticole::Lista(const ArticoleQuery &query)
{
    // Runs the SQL and parameters that Cautare built, on a fresh connection.
    return session().query(query.sql, query.params);
}

// With no row, *found is false and every box is empty. Null numbers show empty, except
// PRETDEVIZAVANZ, which shows "0", and the tariffs, which show Nz's value.
ArticolDetaliu cBLLArticole::Detaliu(const QString &cod, bool *found)
{
    ArticolDetaliu d;
    Recordset rs = session().query(kDetaliuSql, {Value(cod)});
    if (found)
        *found = !rs.eof();
    if (rs.eof())
        return d;
    auto v = [&rs](const char *column) { return rs.value(QString::fromLatin1(column)); };
    d.CODART = plain(v("CODART"));
    d.CODPRODFUR = plain(v("CODPRODFUR"));
    d.DENART = plain(v("DENART"));
    d.FAMART = plain(v("FAMART"));
    d.CODDEVIZAVANZ = plain(v("CODDEVIZAVANZ"));
    d.UM = plain(v("UM"));
    d.CODFURNIZO = plain(v("CODFURNIZO"));
    d.COTATVA = twoDecimals(v("COTATVA"));
    d.COST = twoDecimals(v("COST"));
    d.ADAOS = twoDecimals(v("ADAOS"));
    d.PRETVFT = twoDecimals(v("PRETVFT"));
    d.PRETVTTI = twoDecimals(v("PRETVTTI"));
    d.STOC = plain(v("STOC"));
    // Null reads as false.
    d.FARASTOC = !v("FARASTOC").isNull() && v("FARASTOC").toBool();
    d.PRETDEVIZAVANZ = v("PRETDEVIZAVANZ").isNull() ? QStringLiteral("0") : twoDecimals(v("PRETDEVIZAVANZ"));
    d.PROVENIENTA = plain(v("PROVENIENTA"));
    d.DenAltaLimba = plain(v("DenAltaLimba"));
    d.Tarif1 = Nz(v("Tarif1")).toDisplayString();
    d.Tarif2 = Nz(v("Tarif2")).toDisplayString();
    d.Tarif3 = Nz(v("Tarif3")).toDisplayString();
    // Kept for SalveazaArticol, which refuses to save if the stored row no longer equals this one.
    d.Afisat = rs;
    return d;
}

// Checks in this order and returns the first refusal: code, required boxes (UM is not required for
// an article without stock), TVA numeric, TVA range, currency price, then the code's existence. A
// currency price that is blank or does not parse is not refused here; the insert writes 0 when it
// is blank.
BllResult cBLLArticole::ValidareArticol(const ArticolDetaliu &d)
{
    if (d.CODART.trimmed().isEmpty())
        return BllResult::refused(QStringLiteral("Cod articol") + kAdauga, vbCritical, QString(), QStringLiteral("txtCamp0"));
    const Required required[] = {{&d.DENART, "Denumire", "txtCamp2"},
                                 {&d.FAMART, "Famile articole", "DataCombo2"},
                                 {&d.UM, "Unitate de masura", "txtCamp5"},
                                 {&d.COTATVA, "Cota TVA", "txtCamp7"}};
    for (const Required &r : required) {
        if (d.FARASTOC && QLatin1String(r.tag) == QLatin1String("Unitate de masura"))
            continue;
        if (r.text->trimmed().isEmpty())
            return BllResult::refused(QLatin1String(r.tag) + kAdauga, vbCritical, QString(), QLatin1String(r.field));
    }
    double tva = 0;
    if (!numeric(d.COTATVA, &tva))
        return BllResult::refused(kCotaTva, vbCritical, QString(), QStringLiteral("txtCamp7"));
    if (const QString refuz = RefuzCotaTVA(tva); !refuz.isEmpty())
        return BllResult::refused(refuz, vbCritical, QString(), QStringLiteral("txtCamp7"));
    double pret = 0;
    if (numeric(d.PRETDEVIZAVANZ, &pret) && !refuzPretValuta(pret).isEmpty())
        return BllResult::refused(refuzPretValuta(pret), vbCritical);
    switch (Module1::Exista(d.CODART.trimmed(), QStringLiteral("CODARTICOL"))) {
    case Module1::Existence::Present:
        return BllResult::refused(QStringLiteral("Articolul cu codul ") + d.CODART
                                      + QStringLiteral(" exista deja ! Articolul nu se poate adauga !"),
                                  vbCritical, QString(), QStringLiteral("txtCamp0"));
    case Module1::Existence::Failed:
        // The lookup failed: the refusal carries an empty text and only the code's box.
        return BllResult::refused(QString(), 0, QString(), QStringLiteral("txtCamp0"));
    case Module1::Existence::Absent:
        break;
    }
    return BllResult::done();
}

// The negated test also refuses NaN. 0 and 100 pass, 100.01 is refused.
QString cBLLArticole::RefuzCotaTVA(double procent)
{
    if (!(procent >= 0 && procent <= 100))
        return QStringLiteral("Cota TVA trebuie sa fie intre 0 si 100 !");
    return QString();
}

// Checks for a modification. Here a blank currency price is refused as not numeric. A currency
// code is asked for only when that price is not 0.
BllResult cBLLArticole::ValidareArticol2(const ArticolDetaliu &d)
{
    const Required required[] = {{&d.DENART, "Denumire", "txtCamp2"},
                                 {&d.UM, "Unitate de masura", "txtCamp5"},
                                 {&d.COTATVA, "Cota TVA", "txtCamp7"}};
    for (const Required &r : required)
        if (r.text->trimmed().isEmpty())
            return BllResult::refused(QLatin1String(r.tag) + kModifica, vbCritical, QString(), QLatin1String(r.field));
    double pret = 0;
    if (!numeric(d.PRETDEVIZAVANZ, &pret))
        return BllResult::refused(QStringLiteral("Va rugam introduceti o valoare numerica pentru Pretul vanzare valuta !"),
                                  vbCritical);
    if (!refuzPretValuta(pret).isEmpty())
        return BllResult::refused(refuzPretValuta(pret), vbCritical);
    double tva = 0;
    if (!numeric(d.COTATVA, &tva))
        return BllResult::refused(kCotaTva, vbCritical, QString(), QStringLiteral("txtCamp7"));
    if (const QString refuz = RefuzCotaTVA(tva); !refuz.isEmpty())
        return BllResult::refused(refuz, vbCritical, QString(), QStringLiteral("txtCamp7"));
    if (pret != 0 && d.CODDEVIZAVANZ.trimmed().isEmpty())
        return BllResult::refused(QStringLiteral("Va rugam alegeti codul valutei !"), vbCritical);
    return BllResult::done();
}

BllResult cBLLArticole::AdaugaArticol(const ArticolDetaliu &d)
{
    // A refused validation returns before commit, so nothing is written.
    Transaction tx;
    const BllResult checked = ValidareArticol(d);
    if (!checked)
        return checked;
    const Connection c = tx.connection();
    c.execute(QStringLiteral("INSERT INTO G_ARTMAG (CODART, CODPRODFUR, DENART, FAMART, CODDEVIZAVANZ, UM, CODFURNIZO,"
                             " COTATVA, FARASTOC, PRETDEVIZAVANZ, PROVENIENTA, DenAltaLimba, Tarif1, Tarif2, Tarif3)"
                             " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
              {Value(d.CODART.trimmed()), textOrNull(d.CODPRODFUR.trimmed()), Value(d.DENART.trimmed()),
               Value(numberOrNull(d.FAMART).toInt()), textOrNull(d.CODDEVIZAVANZ.trimmed()), textOrNull(d.UM.trimmed()),
               textOrNull(d.CODFURNIZO.trimmed()), wholeOrNull(d.COTATVA), Value(d.FARASTOC),
               wholeOrNull(d.PRETDEVIZAVANZ.trimmed().isEmpty() ? QStringLiteral("0") : d.PRETDEVIZAVANZ),
               textOrNull(d.PROVENIENTA), textOrNull(d.DenAltaLimba), Nz(numberOrNull(d.Tarif1)),
               Nz(numberOrNull(d.Tarif2)), Nz(numberOrNull(d.Tarif3))});
    // Every tariff, closed ones included, gets its zero line in this same transaction.
    cBLLTarif::SincronizareTarife();
    tx.commit();
    return BllResult::done();
}

// Box 10 means PRETVFT was typed, so PRETVTTI is worked from it; box 11 the reverse. Any other box
// changes nothing. With COTATVA 19, PRETVFT 100 gives PRETVTTI 100*119/100 = 119.00; PRETVTTI 119
// gives PRETVFT 119*100/119 = 100.00. Boxes that are blank or do not parse count as 0.
void cBLLArticole::CalculPreturi(ArticolDetaliu &d, int box)
{
    if (box != 10 && box != 11)
        return;
    auto num = [](const QString &t) {
        double x = 0;
        return t.trimmed().isEmpty() || !VbMath::parseLocaleNumber(t.trimmed(), &x) ? 0.0 : x;
    };
    // The other price is worked on the decimals as typed and rounded once, as its box shows it.
    constexpr auto mode = VbMath::RoundMode::HalfAwayFromZero;
    const ExactDecimal cuTVA = ExactDecimal(100) + num(d.COTATVA);
    const double cost = num(d.COST);
    double adaos = num(d.ADAOS);
    double pv = num(d.PRETVFT);
    double pvtti = num(d.PRETVTTI);
    if (box == 10)
        pvtti = ExactDecimal::quotient(ExactDecimal(pv) * cuTVA, 100, 2, mode).toDouble();
    else
        pv = ExactDecimal::quotient(ExactDecimal(pvtti) * 100, cuTVA, 2, mode).toDouble();
    // With cost 80 and PRETVFT 100, ADAOS becomes (100-80)/80*100 = 25. An article without stock,
    // or one with cost 0, keeps the markup as typed.
    if (!d.FARASTOC && cost != 0)
        adaos = (pv - cost) / cost * 100;
    d.ADAOS = VbMath::formatStandard(adaos);
    d.PRETVFT = VbMath::formatStandard(pv);
    d.PRETVTTI = VbMath::formatStandard(pvtti);
}

// When the article has no stock, or its cost is a non-zero number, PRETVTTI is worked again from
// PRETVFT before validation, so the two stored prices agree. Then, in one transaction: compare
// with Afisat, update, read back.
BllResult cBLLArticole::SalveazaArticol(ArticolDetaliu &d)
{
    if (d.CODART.isEmpty())
        return BllResult::refused(QStringLiteral("Va rugam selectati un articol !"), vbInformation);
    double cost = 0;
    if (d.FARASTOC || (numeric(d.COST, &cost) && cost != 0))
        CalculPreturi(d, 10);
    const BllResult checked = ValidareArticol2(d);
    if (!checked)
        return checked;
    Transaction tx;
    const Connection c = tx.connection();
    // Row 0 of Afisat is compared only when it holds exactly one row.
    if (!randCaAfisat(c, kTabel, QStringLiteral("CODART"), Value(d.CODART), d.Afisat, d.Afisat.recordCount() == 1 ? 0 : -1))
        return BllResult::refused(QStringLiteral("Articolul cu codul ") + d.CODART
                                      + QStringLiteral(" a fost modificat sau sters la alta statie de lucru ! Modificarile nu au "
                                                       "fost salvate."),
                                  vbExclamation);
    c.execute(QStringLiteral("UPDATE G_ARTMAG SET CODPRODFUR=?, DENART=?, FAMART=?, CODDEVIZAVANZ=?, UM=?, CODFURNIZO=?,"
                             " COTATVA=?, COST=?, ADAOS=?, PRETVFT=?, PRETVTTI=?, STOC=?, FARASTOC=?, PRETDEVIZAVANZ=?,"
                             " PROVENIENTA=?, DenAltaLimba=?, Tarif1=?, Tarif2=?, Tarif3=? WHERE CODART=?"),
              {textOrNull(d.CODPRODFUR), textOrNull(d.DENART), numberOrNull(d.FAMART), textOrNull(d.CODDEVIZAVANZ),
               textOrNull(d.UM), textOrNull(d.CODFURNIZO), wholeOrNull(d.COTATVA), amountOrNull(d.COST),
               amountOrNull(d.ADAOS), amountOrNull(d.PRETVFT), amountOrNull(d.PRETVTTI), numberOrNull(d.STOC),
               Value(d.FARASTOC), wholeOrNull(d.PRETDEVIZAVANZ), textOrNull(d.PROVENIENTA), textOrNull(d.DenAltaLimba),
               Nz(numberOrNull(d.Tarif1)), Nz(numberOrNull(d.Tarif2)), Nz(numberOrNull(d.Tarif3)), Value(d.CODART)});
    // Read inside the transaction, so Afisat becomes the row as this save left it, and the next
    // save's comparison passes unless another workstation changed it.
    const Recordset stocat = c.query(kDetaliuSql, {Value(d.CODART)});
    tx.commit();
    d.Afisat = stocat;
    return BllResult::done();
}

// Refused when any document line names the article, and then when a tariff line carries a non-zero
// price, quantity or standard price.
BllResult cBLLArticole::VerificaStergere(const QString &cod)
{
    const Connection c = session();
    const char *const documents[] = {
        "SELECT 1 FROM G_LDOCUM WHERE ARTID = ?",
        "SELECT 1 FROM CV_Nota_Calculatie_Articole WHERE ID_Articol = ?",
        "SELECT 1 FROM CV_Factura_Import_Detalii WHERE ID_Articol = ?",
    };
    for (const char *sql : documents)
        if (!c.scalar(QString::fromLatin1(sql) + QStringLiteral(" LIMIT 1"), {Value(cod)}).isNull())
            return BllResult::refused(kInDocumente, vbOKOnly, QStringLiteral("Atentie"));
    // Every tariff holds a zero line for every article: only a line that carries a price uses it.
    if (!c.scalar(QStringLiteral("SELECT 1 FROM CV_Tarife_Articole WHERE ID_Articol = ? AND"
                                 " (ifnull(Tarif, 0) <> 0 OR ifnull(CantMax, 0) <> 0 OR ifnull(PretStandard, 0) <> 0) LIMIT 1"),
                  {Value(cod)})
             .isNull())
        return BllResult::refused(QStringLiteral("Articolul are preturi in tarife.Operatia nu se poate efectua"), vbOKOnly,
                                  QStringLiteral("Atentie"));
    return BllResult::done();
}

// Refused first when the listed row no longer matches the stored one, then as VerificaStergere
// refuses. The delete and the commit run only after both checks pass.
BllResult cBLLArticole::StergeArticol(const QString &cod, const Recordset &lista, int rand)
{
    Transaction tx;
    if (!randCaAfisat(tx.connection(), kTabel, QStringLiteral("CODART"), Value(cod), lista, rand))
        return BllResult::refused(QStringLiteral("Articolul cu codul ") + cod
                                      + QStringLiteral(" a fost modificat sau sters la alta statie de lucru ! Nu a fost sters."),
                                  vbExclamation);
    const BllResult guard = VerificaStergere(cod);
    if (!guard)
        return guard;
    tx.connection().execute(QStringLiteral("DELETE FROM G_ARTMAG WHERE CODART = ?"), {Value(cod)});
    tx.commit();
    return BllResult::done();
}
