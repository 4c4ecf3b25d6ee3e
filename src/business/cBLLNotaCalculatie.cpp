/*
 * Loads, creates, updates and deletes a calculation note in CV_Nota_Calculatie, together with its
 * declaration (DVI) rows and article rows, and prices it from the fixed items of its tariff. The
 * constructor binds each named property to a field of m_v, so the form layer reads and writes
 * fields by name. getNotaCalculatie or AddFromComanda fill m_v, set Pk and remember the stored
 * row. Each later write opens a Transaction, refuses when the note is invoiced or its stored row
 * has changed since it was remembered, writes, commits, and remembers the new row.
 * m_nrArticoleDVIStocat keeps the last stored declaration count, so refused changes can restore
 * it.
 */
#include "cBLLNotaCalculatie.h"

#include "DateUtil.h"
#include "Lei.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Rounding.h"
#include "Session.h"
#include "Transaction.h"
#include "TvError.h"
#include "cBLLComandaImport.h"

#include <QMap>
#include <QObject>

namespace {

const QString kWhere = QStringLiteral("Class Module cBLLNotaCalculatie");
const QString kTable = QStringLiteral("CV_Nota_Calculatie");
const QString kNotaInchisa = QStringLiteral("Nota de calculatie este inchisa");
const QString kComandaInchisa = QStringLiteral("Comanda este inchisa");
const QString kAlegetiTarif = QStringLiteral("Trebuie sa alegeti un tarif");
const QString kNotaStearsa = QStringLiteral("Nota de calculatie nu mai exista.");
const QString kSelectatiNota = QStringLiteral("Trebuie sa selectati o nota de calculatie");
// The base of application-defined error numbers (&H80040000) plus 101.
constexpr long kErrComandaInchisa = -2147221504L + 101;
constexpr long kConstraint = 19;

// Counts both an empty Value and an empty string as empty; the property setters turn either one
// into zero.
bool isEmptyText(const Value &v)
{
    return v.isEmpty() || (v.isString() && v.toString().isEmpty());
}

// Opens a new connection on each call, outside any Transaction the caller holds.
Connection sessionConnection()
{
    return Connection::openConnectionString(gConnectionString);
}

// An invoice gathers the note: it is closed.
bool facturata(const Connection &cn, qint32 pk)
{
    // Any link row from CV_Factura_Note_Calculatie counts, whatever the invoice it belongs to.
    return cn.scalar(QStringLiteral("SELECT count(*) FROM CV_Factura_Note_Calculatie WHERE ID_NotaCalculatie = ?"), {Value(pk)})
               .toInt()
        != 0;
}

// The unique index on the note's order: another workstation made the order's note meanwhile.
bool isSecondNote(const std::exception &e)
{
    // The error must carry both the number kConstraint and a description that names the note's
    // order column; any other constraint error is reported as an ordinary failure.
    return ErrorReport::numberOf(e) == kConstraint
        && ErrorReport::descriptionOf(e).contains(QLatin1String("CV_Nota_Calculatie.ID_Comanda"), Qt::CaseInsensitive);
}

}

// The order of the bindings only decides the order in which the properties are defined. Pk and
// PkName are read-only: setting either one throws. NrArticoleDVI turns Null or empty text into 0
// and anything else into the CInt of its numeric value.
cBLLNotaCalculatie::cBLLNotaCalculatie() : cBLLBase(PkName(), QString())
{
    bindAmount(QStringLiteral("Asistenta"), m_v.Asistenta);
    bindMember(QStringLiteral("ID_Tarif"), m_v.ID_Tarif);
    bindNullableText(QStringLiteral("ID_Deviza"), m_v.ID_Deviza);
    bindAmount(QStringLiteral("Manipulare"), m_v.Manipulare);
    defineProperty(QStringLiteral("Pk"), [this] { return Value(m_v.Pk); },
                   [](const Value &) { throw TvError(383, QStringLiteral("Property is read-only: Pk")); });
    bindMember(QStringLiteral("ID_Beneficiar"), m_v.ID_Beneficiar);
    bindMember(QStringLiteral("ID_Comanda"), m_v.ID_Comanda);
    bindMember(QStringLiteral("Nr"), m_v.Nr);
    bindMember(QStringLiteral("Data"), m_v.Data);
    defineNumeric(QStringLiteral("NrArticoleDVI"), [this] { return Value::int16(m_v.NrArticoleDVI); },
                   [this](const Value &v) { m_v.NrArticoleDVI = v.isNull() || isEmptyText(v) ? 0 : VbMath::CInt(v.toDouble()); });
    bindAmount(QStringLiteral("Depozitare"), m_v.Depozitare);
    bindAmount(QStringLiteral("Comision"), m_v.Comision);
    bindAmount(QStringLiteral("ValoriPlatite"), m_v.ValoriPlatite);
    defineProperty(QStringLiteral("PkName"), [] { return Value(PkName()); },
                   [](const Value &) { throw TvError(383, QStringLiteral("Property is read-only: PkName")); });
    bindMember(QStringLiteral("HDDepozitare"), m_v.HDDepozitare);
    bindMember(QStringLiteral("HDComision"), m_v.HDComision);
    bindMember(QStringLiteral("HDManipulare"), m_v.HDManipulare);
    bindMember(QStringLiteral("HDValoriPlatite"), m_v.HDValoriPlatite);
    bindMember(QStringLiteral("HDAsistenta"), m_v.HDAsistenta);
}

void cBLLNotaCalculatie::bindAmount(const QString &name, Currency &member)
{
    defineNumeric(name, [&member] { return Value(member); }, [&member](const Value &v) {
        // Null or empty text stores a zero Currency, so a cleared amount box saves 0 rather than
        // Null.
        member = v.isNull() || isEmptyText(v) ? Currency() : v.toCurrency();
    });
}

qint16 cBLLNotaCalculatie::ZileDepozitare(const QDateTime &intrare, const QDate &nota, double zileGratuite)
{
    // A missing entry date or note date throws instead of pricing zero days.
    if (!intrare.isValid() || !nota.isValid())
        throw TvError(94, QStringLiteral("Invalid use of Null"));
    const double zileStocate = DateUtil::toOleDate(QDateTime(nota, QTime(0, 0))) - DateUtil::toOleDate(intrare);
    // OLE dates count days, with the time of day as a fraction. An entry at 18:00 on day D and a
    // note on day D+10 give 9.25 stored days; 9.25 + 1 − 3 free days = 7.25, and CInt gives 7. The
    // same entry at midnight gives 10 + 1 − 3 = 8.
    const qint16 zile = VbMath::CInt(zileStocate + 1.0 - zileGratuite);
    // A stay shorter than the free days is clamped to 0 days, never to a negative count.
    return zile < 0 ? qint16(0) : zile;
}

void cBLLNotaCalculatie::AsistentaVeche(const Connection &c)
{
    // The first row of item 6 counts, as for a new note; a Null mark is lei, as there.
    const QString item = QStringLiteral("FROM CV_Tarife_Articole_Fixe t WHERE t.ID_Tarif = CV_Nota_Calculatie.ID_Tarif "
                                        "AND t.ID_ArticolFix = 6");
    // %1 appears twice: once to pick the mark and once in EXISTS, so notes whose tariff has no
    // item 6 keep their HDAsistenta unchanged.
    c.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET HDAsistenta = (SELECT coalesce(t.InValuta, 0) <> 0 %1 "
                             "ORDER BY t.ID_Asociere LIMIT 1) WHERE EXISTS (SELECT 1 %1)")
                  .arg(item));
}

const cBLLNotaCalculatie::ArticolFix &cBLLNotaCalculatie::ArticoleFixe::item(int id) const
{
    // Only ids 0 to 6 exist. Asking for an item the tariff has no row for throws error 3021 with
    // the tariff and the item in its text; callers either report it or let the whole operation
    // fail.
    if (id < 0 || id > 6 || !items[id].exista)
        throw TvError(3021, QStringLiteral("Tariful %1 nu are articolul fix %2.").arg(tarif).arg(id));
    return items[id];
}

// Uses the tariff currently in m_v, which may differ from the tariff stored for the note.
cBLLNotaCalculatie::ArticoleFixe cBLLNotaCalculatie::articoleFixe() const
{
    return articoleFixe(m_v.ID_Tarif);
}

cBLLNotaCalculatie::ArticoleFixe cBLLNotaCalculatie::articoleFixe(qint32 tarif)
{
    ArticoleFixe fixe;
    fixe.tarif = tarif;
    const Recordset rs = sessionConnection().query(
        QStringLiteral("SELECT ID_ArticolFix, Tarif, InValuta, CantMax, PretStandard FROM CV_Tarife_Articole_Fixe "
                       "WHERE ID_Tarif = ? ORDER BY ID_ArticolFix, ID_Asociere"),
        {Value(tarif)});
    for (int i = 0; i < rs.recordCount(); ++i) {
        const int id = rs.valueAt(i, 0).toInt();
        // Rows come sorted by item and then by ID_Asociere, so the first row kept for each item is
        // the one with the lowest association; ids outside 0 to 6 are ignored.
        if (id < 0 || id > 6 || fixe.items[id].exista)
            continue;   // the first row of an item counts
        fixe.items[id] = {true, rs.valueAt(i, 1), rs.valueAt(i, 2), rs.valueAt(i, 3), rs.valueAt(i, 4)};
    }
    return fixe;
}

Currency cBLLNotaCalculatie::rataGreutate(const ArticolFix &a, const ExactDecimal &greutate, bool &InValuta)
{
    // CantMax has no default: a Null stops the pricing. The excess is rounded on its exact
    // decimals: 11.6 kg over 0.1 is 11.5, a true half (11.499999999999998 as doubles).
    Currency excedent = (greutate - ExactDecimal(a.CantMax.toDouble())).toCurrency(0, VbMath::RoundMode::HalfEven);
    // A weight below CantMax would give a negative excess; clamping it to 0 leaves only
    // PretStandard. Example: weight 11.6, CantMax 0.1 gives an excess of 11.5, rounded half-even
    // to 12; with PretStandard 10 and Tarif 2 the rate is 10 + 2 × 12 = 34.
    if (excedent < Currency())
        excedent = Currency();
    // Sets the caller's currency flag as a side result; a Null mark counts as lei.
    InValuta = Nz(a.InValuta, Value(false)).toBool();
    return Nz(a.PretStandard, Value(0)).toCurrency() + Nz(a.Tarif, Value(0)).toCurrency() * excedent;
}

Currency cBLLNotaCalculatie::valAsistenta(const ArticolFix &a, bool &InValuta)
{
    // The assistance fee is the item's Tarif alone, with a Null Tarif giving zero.
    const Currency valoare = Nz(a.Tarif, Value(0)).toCurrency();
    InValuta = Nz(a.InValuta, Value(false)).toBool();
    return valoare;
}

Currency cBLLNotaCalculatie::valDVI(const ArticolFix &a, bool &InValuta)
{
    InValuta = a.InValuta.toBool();   // a Null mark is an error
    return Nz(a.Tarif, Value(0)).toCurrency();
}

QList<cBLLNotaCalculatie::TotalDeviza> cBLLNotaCalculatie::getTotaluriTiparire(const Recordset &rstAntet,
                                                                                const Recordset &rstArticole)
{
    // A QMap keeps its keys sorted, so after lei the other currencies come out alphabetically.
    QMap<QString, Currency> sume;
    const auto adauga = [&sume](const Value &suma, const Value &deviza) {
        // The key is the currency's display code in upper case, so the same currency written in
        // different cases adds up under one key.
        const QString cod = Lei::afisare(deviza).toUpper();
        // A Null or empty amount adds zero but still creates that currency's entry, so it can
        // appear with a total of 0.
        sume[cod] += suma.isNull() || suma.isEmpty() ? Currency() : Currency::fromDouble(suma.toDouble());
    };
    if (!rstAntet.isNone() && rstAntet.recordCount() > 0) {
        // Each header amount is paired with the column named Deviza plus its own name, which
        // getPrintInfo builds; the header's first row alone counts.
        for (const char *suma : {"Depozitare", "Manipulare", "Asistenta", "Comision", "ManipulariAnterioare"}) {
            const QString nume = QLatin1String(suma);
            adauga(rstAntet.valueAt(0, rstAntet.fieldIndex(nume)),
                   rstAntet.valueAt(0, rstAntet.fieldIndex(QStringLiteral("Deviza") + nume)));
        }
    }
    if (!rstArticole.isNone()) {
        const int valoare = rstArticole.fieldIndex(QStringLiteral("PretTotal"));
        const int deviza = rstArticole.fieldIndex(QStringLiteral("Deviza"));
        for (int i = 0; i < rstArticole.recordCount(); ++i)
            adauga(rstArticole.valueAt(i, valoare), rstArticole.valueAt(i, deviza));
    }
    QList<TotalDeviza> totaluri;
    const QString lei = QStringLiteral("LEI");
    // Lei goes first. Example: Depozitare 100 in lei, Asistenta 20 in EUR and an article of 5 in
    // lei give LEI 105, then EUR 20.
    if (sume.contains(lei))
        totaluri.append({lei, sume.take(lei)});
    for (auto it = sume.cbegin(); it != sume.cend(); ++it)
        totaluri.append({it.key(), it.value()});
    return totaluri;
}

QString cBLLNotaCalculatie::textTotaluri(const QList<TotalDeviza> &totaluri)
{
    QStringList randuri;
    for (const TotalDeviza &t : totaluri)
        randuri.append(VbMath::formatStandard(t.Suma.toDouble()) + QLatin1Char(' ') + t.Deviza);
    return randuri.join(QLatin1Char('\n'));
}

double cBLLNotaCalculatie::ProcentComision() const
{
    try {
        // The commission percentage is stored as item 2's CantMax. A tariff without item 2 throws
        // inside item(), the error is reported, and 0 is returned.
        return Nz(articoleFixe().item(2).CantMax, Value(0)).toDouble();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("ProcentComision"), kWhere, 10);
        return 0;
    }
}

Currency cBLLNotaCalculatie::ValAsistenta(bool &InValuta) const
{
    try {
        // On failure the fee is 0, and the InValuta flag is left as valAsistenta last set it, or
        // unchanged if the item was missing.
        return valAsistenta(articoleFixe().item(6), InValuta);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("ValAsistenta"), kWhere, 10);
        return Currency();
    }
}

void cBLLNotaCalculatie::getNotaCalculatie(qint32 Pk, Recordset &rs)
{
    // Marks the object as not loaded first, so a missing row or a failure leaves Pk at -1, which
    // getPrintInfo refuses.
    m_v.Pk = -1;
    try {
        // The mark is read before the row and remembered together with it.
        const Value marca = marcaDenominare(sessionConnection());
        const Recordset row = Module1::getDisconectedRecordset(
            QStringLiteral("SELECT * FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie = ?"), {Value(Pk)});
        if (row.isNone() || row.eof())
            return;
        m_v.Pk = Pk;
        copyFromRecordset(row);
        rememberRow(row, marca);
        m_nrArticoleDVIStocat = m_v.NrArticoleDVI;
        // The caller's recordset is assigned only when the note was found.
        rs = row;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("getNotaCalculatie"), kWhere, 20);
    }
}

bool cBLLNotaCalculatie::AddFromComanda(qint32 PkComanda, const QDate &dtData, bool bShowMsg)
{
    // The snapshot is restored on any exception, so a failed insert leaves the object as it was.
    const Valori before = m_v;
    // `line` records the step reached, for the error report.
    int line = 10;
    // With bShowMsg the refusal is a message box; otherwise it is reported as error
    // kErrComandaInchisa with the current step.
    const auto refuzInchisa = [&] {
        if (bShowMsg)
            MsgBoxEx(kComandaInchisa, vbExclamation);
        else
            ErrorReport::report(TvError(kErrComandaInchisa, kComandaInchisa), QStringLiteral("AddFromComanda"), kWhere, line);
        return false;
    };
    try {
        // Checked before the transaction is opened, so nothing has to be rolled back.
        if (m_v.ID_Tarif == 0) {
            MsgBoxEx(kAlegetiTarif, vbInformation);
            return false;
        }
        line = 20;
        // The test that the order has no note and the insert stand in one write transaction; the
        // unique index on the note's order backs it up.
        Transaction t;
        const Connection cn = t.connection();
        cBLLComandaImport comanda;
        comanda.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(PkComanda)});
        // An order that cannot be found is thrown as error 3021 and reported by the catch below,
        // not shown as a message.
        if (comanda.Pk() != PkComanda || PkComanda == 0)
            throw TvError(3021, QStringLiteral("Comanda %1 nu exista.").arg(PkComanda));
        line = 30;
        if (comanda.EsteInchisa()) {
            t.rollback();
            return refuzInchisa();
        }
        line = 40;
        if (comanda.NrDVI().isEmpty() || !comanda.DataDVI().isValid()) {
            t.rollback();
            MsgBoxEx(QStringLiteral("Trebuie sa precizati data si nr DVI"), vbInformation);
            return false;
        }
        line = 50;
        // Every item the pricing uses (0, 1, 3 and 6) must exist in the tariff; a missing one
        // throws and aborts the insert.
        const ArticoleFixe fixe = articoleFixe();
        // The order keeps a date; the stored entry may carry a time of day, which counts.
        const Value intrare = cn.scalar(QStringLiteral("SELECT DataIntrare FROM CV_Comanda_Import WHERE ID_Comanda = ?"),
                                        {Value(PkComanda)});
        // Item 3's CantMax is the number of free days; a Null entry date becomes an invalid date,
        // which ZileDepozitare rejects.
        const qint16 zile = ZileDepozitare(intrare.isNull() ? QDateTime() : intrare.toDateTime(), dtData,
                                           Nz(fixe.item(3).CantMax, Value(0)).toDouble());
        // The order's weight is a single: read by its shortest text, as it was typed.
        const ExactDecimal greutate(singleAsDouble(comanda.Greutate()));
        bool inValuta = false;
        const Currency rataDepozitare = rataGreutate(fixe.item(0), greutate, inValuta);
        // Storage is the daily rate times the chargeable days, rounded to 2 decimals: a rate of 34
        // over 8 days gives 272.00.
        m_v.Depozitare = (rataDepozitare * double(zile)).rounded(2);
        m_v.HDDepozitare = inValuta;
        line = 60;
        // The same rate formula prices handling from item 1, once rather than per day.
        m_v.Manipulare = rataGreutate(fixe.item(1), greutate, inValuta).rounded(2);
        m_v.HDManipulare = inValuta;
        line = 70;
        m_v.Comision = Currency();
        m_v.ID_Beneficiar = comanda.ID_Beneficiar();
        m_v.ID_Comanda = comanda.Pk();
        m_v.Data = dtData;
        m_v.Nr = comanda.Nr().isNull() ? QString() : comanda.Nr().toString();
        m_v.HDComision = gHDProcentComision;
        // A note in lei stores Null as its currency; any other company currency is stored.
        m_v.ID_Deviza = Lei::esteLei(Value(gDeviza)) ? Value::null() : Value(gDeviza);
        m_v.ValoriPlatite = comanda.ValoareIntermediar();
        // The intermediary amount is flagged as foreign whenever the order's intermediary currency
        // is not lei.
        m_v.HDValoriPlatite = !Lei::esteLei(comanda.ID_DevizaIntermediar());
        line = 80;
        m_v.Asistenta = valAsistenta(fixe.item(6), inValuta);
        m_v.HDAsistenta = inValuta;
        line = 90;
        const qint32 key = insertRow(cn, kTable);
        cn.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET UserName = ? WHERE ID_NotaCalculatie = ?"),
                   {Value(gUserName), Value(key)});
        // The stored row, including the UserName stamp, is read before the commit, so the
        // remembered row matches what was committed.
        const QList<Value> saved = storedRow(cn, kTable, Value(key));
        line = 100;
        t.commit();
        rememberRow(Value(key), saved);
        m_v.Pk = key;
        m_nrArticoleDVIStocat = m_v.NrArticoleDVI;
        return true;
    } catch (const std::exception &e) {
        m_v = before;
        // The unique index on the note's order rejected a second note for this order; it is
        // refused like a closed order.
        if (isSecondNote(e))
            return refuzInchisa();
        ErrorReport::report(e, QStringLiteral("AddFromComanda"), kWhere, line);
        return false;
    }
}

bool cBLLNotaCalculatie::Articole2DVI()
{
    int line = 10;
    try {
        if (m_v.ID_Tarif == 0) {
            MsgBoxEx(kAlegetiTarif, vbInformation);
            return false;
        }
        // A note must be stored before its declarations can be written.
        if (m_v.Pk <= 0) {
            MsgBoxEx(kSelectatiNota, vbExclamation);
            return false;
        }
        line = 20;
        Transaction t;
        // An invoiced note keeps the declarations its invoice billed.
        if (inchisaRefuz(t, kNotaInchisa, vbExclamation))
            return false;
        // A note deleted, saved or redenominated at another workstation since it was loaded here
        // gets no declarations from this one.
        const Connection cn = t.connection();
        if (schimbataRefuz(t))
            return false;
        // scrieDVI advances `line` through its own steps, so a failure is reported with the step
        // reached inside it.
        scrieDVI(cn, line);
        line = 60;
        t.commit();
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Articole2DVI"), kWhere, line);
        return false;
    }
}

void cBLLNotaCalculatie::scrieDVI(const Connection &cn, int &line)
{
    line = 30;
    // The count is what the user asks for; the prices are those of the tariff the note is stored
    // under in this transaction.
    const Value tarif = cn.scalar(QStringLiteral("SELECT ID_Tarif FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie = ?"), {Value(m_v.Pk)});
    const int nrArticole = m_v.NrArticoleDVI;
    // Existing declarations are always replaced: they are deleted first, so a count below 1 leaves
    // the note with none.
    cn.execute(QStringLiteral("DELETE FROM CV_Nota_Calculatie_DVI WHERE ID_NotaCalculatie = ?"), {Value(m_v.Pk)});
    if (nrArticole < 1)
        return;
    const auto insert = [&](bool inValuta, const QString &tip, Currency valoare, int nrArticole) {
        // A declaration priced in foreign currency takes the company currency unless that is lei;
        // otherwise its currency is Null.
        const Value deviza = inValuta && !Lei::esteLei(Value(gDeviza)) ? Value(gDeviza) : Value::null();
        cn.execute(QStringLiteral("INSERT INTO CV_Nota_Calculatie_DVI (ID_NotaCalculatie, ID_Deviza, TipDVI, Valoare, "
                                  "NrArticole, Total) VALUES (?, ?, ?, ?, ?, ?)"),
                   {Value(m_v.Pk), deviza, Value(tip), Value(valoare), Value(nrArticole), Value(valoare * double(nrArticole))});
    };
    line = 40;
    const ArticoleFixe fixe = articoleFixe(tarif.toInt());
    bool inValuta = false;
    const Currency primara = valDVI(fixe.item(4), inValuta);
    // The first article always goes on one primary declaration priced from item 4.
    insert(inValuta, QStringLiteral("Primara"), primara, 1);
    line = 50;
    const Currency complementara = valDVI(fixe.item(5), inValuta);
    // The remaining articles go on complementary declarations of at most 3 each, priced from item
    // 5. With 8 articles: 1 primary, then 3, 3 and 1.
    for (int n = nrArticole - 1; n > 0; n -= 3)
        insert(inValuta, QStringLiteral("Complementara"), complementara, qMin(n, 3));
}

bool cBLLNotaCalculatie::schimbataRefuz(Transaction &t, const QString &schimbata) const
{
    const RowSince since = rowSince(t.connection(), kTable, Value(m_v.Pk));
    // A row that is unchanged lets the caller go on with the transaction still open.
    if (since == RowSince::Unchanged)
        return false;
    // The transaction is rolled back before the message, so nothing stays locked while the message
    // is on screen.
    t.rollback();
    MsgBoxEx(since == RowSince::Gone ? kNotaStearsa : schimbata, vbExclamation);
    return true;
}

QList<Value> cBLLNotaCalculatie::scrieAntet(const Connection &cn)
{
    // updateRow writes m_v; the UserName stamp follows, and the row read back is the one the
    // caller remembers after the commit.
    updateRow(cn, kTable, Value(m_v.Pk));
    cn.execute(QStringLiteral("UPDATE CV_Nota_Calculatie SET UserName = ? WHERE ID_NotaCalculatie = ?"),
               {Value(gUserName), Value(m_v.Pk)});
    return storedRow(cn, kTable, Value(m_v.Pk));
}

bool cBLLNotaCalculatie::Update(const QList<UpdatableRecordset *> &randuri)
{
    int line = 10;
    try {
        // An unsaved note (Pk 0 or -1) is not saved here; it returns false without a message.
        if (m_v.Pk <= 0)
            return false;
        Transaction t;
        if (inchisaRefuz(t, kNotaInchisa, vbExclamation) || schimbataRefuz(t))
            return false;
        line = 15;
        // The rows being typed go with the header, or neither does.
        for (UpdatableRecordset *r : randuri)
            if (r && !r->isNone())
                r->updatePending();
        line = 20;
        const QList<Value> saved = scrieAntet(t.connection());
        line = 30;
        // If the header write throws, the commit is never reached, and the pending rows written
        // above go with it.
        t.commit();
        rememberRow(Value(m_v.Pk), saved);
        m_nrArticoleDVIStocat = m_v.NrArticoleDVI;
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Update"), kWhere, line);
        return false;
    }
}

bool cBLLNotaCalculatie::UpdateArticole2DVI()
{
    int line = 10;
    try {
        if (m_v.Pk <= 0)
            return false;
        if (m_v.ID_Tarif == 0) {
            // Each refusal or failure restores the count to the stored one, so the form shows what
            // the database holds.
            m_v.NrArticoleDVI = m_nrArticoleDVIStocat;
            MsgBoxEx(kAlegetiTarif, vbInformation);
            return false;
        }
        Transaction t;
        if (inchisaRefuz(t, kNotaInchisa, vbExclamation) || schimbataRefuz(t)) {
            m_v.NrArticoleDVI = m_nrArticoleDVIStocat;
            return false;
        }
        line = 20;
        // Header and declarations are written in one transaction; the new count is remembered only
        // after the commit.
        const QList<Value> saved = scrieAntet(t.connection());
        scrieDVI(t.connection(), line);
        line = 60;
        t.commit();
        rememberRow(Value(m_v.Pk), saved);
        m_nrArticoleDVIStocat = m_v.NrArticoleDVI;
        return true;
    } catch (const std::exception &e) {
        m_v.NrArticoleDVI = m_nrArticoleDVIStocat;
        ErrorReport::report(e, QStringLiteral("UpdateArticole2DVI"), kWhere, line);
        return false;
    }
}

bool cBLLNotaCalculatie::Delete()
{
    int line = 10;
    try {
        if (m_v.Pk <= 0)
            return false;
        const Connection cn = sessionConnection();
        // The confirmation counts the child rows outside any transaction, only to word the
        // question.
        const bool dvi = cn.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_DVI WHERE ID_NotaCalculatie = ?"),
                                   {Value(m_v.Pk)}).toInt() > 0;
        const bool articole = cn.scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_Articole WHERE ID_NotaCalculatie = ?"),
                                        {Value(m_v.Pk)}).toInt() > 0;
        if (dvi || articole) {
            const QString ce = dvi && articole ? QStringLiteral("Exista : DVI-uri si Articole ")
                : dvi ? QStringLiteral("Exista : DVI-uri ") : QStringLiteral("Exista : Articole ");
            if (MsgBoxEx(ce + QStringLiteral(" SIGUR DORITI SA STERGETI"), vbYesNo) != vbYes)
                return false;
        }
        line = 20;
        const QString facturata = QStringLiteral("Nota de calculatie este facturata. Nu o puteti sterge");
        // The first invoice check avoids opening a transaction for a note that is already
        // invoiced; the one inside the transaction covers an invoice made while the question was
        // on screen.
        if (EsteInchisa()) {
            MsgBoxEx(facturata, vbInformation);
            return false;
        }
        line = 30;
        Transaction t;
        if (inchisaRefuz(t, facturata, vbInformation))   // invoiced while the question was up
            return false;
        // Only the note this window loaded: not one saved elsewhere since, nor another note under
        // its key after a restore.
        if (schimbataRefuz(t, changedDeleteRefusal()))
            return false;
        int deleted = 0;
        // Deletes the header and both child tables, adding up the affected rows.
        for (const char *table : {"CV_Nota_Calculatie", "CV_Nota_Calculatie_DVI", "CV_Nota_Calculatie_Articole"})
            deleted += t.connection().execute(QStringLiteral("DELETE FROM %1 WHERE ID_NotaCalculatie = ?").arg(QLatin1String(table)),
                                              {Value(m_v.Pk)});
        line = 40;
        // Zero rows in all three tables means the note is already gone.
        if (deleted == 0) {
            t.rollback();
            MsgBoxEx(kNotaStearsa, vbExclamation);
            return false;
        }
        t.commit();
        // After the commit the object returns to an unsaved note.
        Nou();
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Delete"), kWhere, line);
        return false;
    }
}

void cBLLNotaCalculatie::Nou()
{
    // Only these fields are reset; the tariff, currency, handling, assistance, date and currency
    // flags keep their values for the next note.
    m_v.Pk = 0;
    m_nrArticoleDVIStocat = 0;
    m_v.ID_Beneficiar = 0;
    m_v.ID_Comanda = 0;
    m_v.NrArticoleDVI = 0;
    m_v.Depozitare = Currency();
    m_v.ValoriPlatite = Currency();
    m_v.Comision = Currency();
    m_v.Nr.clear();
}

bool cBLLNotaCalculatie::inchisaRefuz(Transaction &t, const QString &message, int style) const
{
    // Reads the invoice state on its own connection, not on the transaction's.
    if (!EsteInchisa())
        return false;
    t.rollback();
    MsgBoxEx(message, style);
    return true;
}

bool cBLLNotaCalculatie::EsteInchisa() const
{
    return facturata(sessionConnection(), m_v.Pk);
}

bool cBLLNotaCalculatie::PoateFiModificata() const
{
    if (!EsteInchisa())
        return true;
    MsgBoxEx(kNotaInchisa, vbExclamation);
    return false;
}

bool cBLLNotaCalculatie::PreturiBlocate() const
{
    const Value isPublic =
        sessionConnection().scalar(QStringLiteral("SELECT IsPublic FROM CV_TARIF WHERE ID_Tarif = ?"), {Value(m_v.ID_Tarif)});
    // Prices stay blocked unless the tariff's IsPublic is present and true; a Null counts as
    // blocked.
    return isPublic.isNull() || !isPublic.toBool();
}

bool cBLLNotaCalculatie::HasDVI() const
{
    return sessionConnection()
               .scalar(QStringLiteral("SELECT count(*) FROM CV_Nota_Calculatie_DVI WHERE ID_NotaCalculatie = ?"), {Value(m_v.Pk)})
               .toInt()
        > 0;
}

UpdatableRecordset cBLLNotaCalculatie::randuri(const QString &table) const
{
    // Each row by its own key (ID_Rand, which rowid names too: a company not yet upgraded still
    // writes), never handed out twice, and whole as read: a row changed, deleted or replaced since
    // is never written over.
    UpdatableRecordset rs = sessionConnection().queryUpdatable(
        QStringLiteral("SELECT rowid, * FROM %1 WHERE ID_NotaCalculatie = ?").arg(table), {Value(m_v.Pk)});
    // A write that collides with a changed row is refused with the note's changed message.
    rs.setConflictMessage(changedRefusal());
    // An invoice may gather the note while its rows are open: the rows it billed stay as billed.
    // A note deleted, saved elsewhere or redenominated since it was loaded here takes no row.
    const qint32 pk = m_v.Pk;
    const auto caIncarcata = asLoadedCheck(kTable, Value(pk), kNotaStearsa);
    // Before every write the check refuses when the note has been invoiced, and then when its
    // stored row no longer matches the loaded one. It captures the key by value, so it keeps this
    // note's key even after the object moves on to another note.
    rs.setWriteCheck([pk, caIncarcata](const Connection &cn) {
        if (facturata(cn, pk))
            throw TvError(ErrNotaInchisa, kNotaInchisa);
        caIncarcata(cn);
    });
    return rs;
}

UpdatableRecordset cBLLNotaCalculatie::GetDVI() const
{
    UpdatableRecordset rs = randuri(QStringLiteral("CV_Nota_Calculatie_DVI"));
    // Changes to the price columns of a declaration row are priced again by PretuiesteDVI.
    rs.setRowRule(ColoanePretDVI(), [](RowChange &rand) { PretuiesteDVI(rand); });
    return rs;
}

UpdatableRecordset cBLLNotaCalculatie::GetArticole() const
{
    try {
        UpdatableRecordset rs = randuri(QStringLiteral("CV_Nota_Calculatie_Articole"));
        // Priced under the tariff the note is stored under: its rows are written only while it
        // stands as loaded.
        rs.setRowRule(ColoanePretServiciu(), [tarif = m_v.ID_Tarif](RowChange &rand) { PretuiesteServiciu(rand, tarif); });
        return rs;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("GetArticole"), kWhere, 10);
        // A failure returns an empty recordset after reporting the error.
        return UpdatableRecordset();
    }
}

void cBLLNotaCalculatie::Controls2Prop(const QObject *form)
{
    cBLLBase::Controls2Prop(form);
}

void cBLLNotaCalculatie::BoundControl(const QObject *control)
{
    try {
        ParseTag(control->property("Tag").toString());
        // The property name is the control's object name without its first character, so a control
        // named "tNr" binds the property Nr; names with no such property are skipped.
        const QString name = control->objectName().mid(1);
        if (hasProperty(name))
            setProperty(name, typedValue(name, readControl(control, tagProperty())));
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("BoundControl"), kWhere, 10);
    }
}

void cBLLNotaCalculatie::getPrintInfo(Recordset &rstAntet, Recordset &rstArticole)
{
    // Both an unsaved note (0) and a failed load (-1) are refused.
    if (m_v.Pk == 0 || m_v.Pk == -1) {
        MsgBoxEx(kSelectatiNota, vbExclamation);
        return;
    }
    int line = 20;
    try {
        // The intermediary amount is the order's own (the amount its invoice bills). Each amount
        // carries the currency its invoice bills it in: a flagged fee, the assistance and the
        // flagged articles in the note's currency unless that is lei, the intermediary and the
        // declarations in their own.
        const QString lei = Lei::sqlEsteLei(QStringLiteral("n.ID_Deviza"));
        const auto deviza = [&](const QString &flag) {
            // A flagged amount prints in the note's trimmed currency, and anything else prints as
            // LEI.
            return QStringLiteral("CASE WHEN %1 AND NOT %2 THEN trim(n.ID_Deviza) ELSE 'LEI' END").arg(flag, lei);
        };
        rstAntet = Module1::getDisconectedRecordset(
            QStringLiteral(
                "SELECT n.*, t.NUME AS Beneficiar, o.Nr AS Comanda, t.CODFISCAL, t.TELEFON, o.NrColete, o.Greutate, "
                "d.NrDocTransport, c.Nr AS PozitieCT, coalesce(o.ValoareIntermediar, 0) AS ManipulariAnterioare, "
                "f.Nr AS NrFactura, o.Agent AS DeclarantVamal, o.DataIntrare AS DataComanda, "
                "%1 AS DevizaDepozitare, %2 AS DevizaManipulare, %3 AS DevizaComision, %4 AS DevizaValoriPlatite, "
                "%5 AS DevizaAsistenta, CASE WHEN %6 THEN 'LEI' ELSE trim(o.ID_DevizaIntermediar) END AS DevizaManipulariAnterioare "
                "FROM CV_Nota_Calculatie n "
                "INNER JOIN CV_Comanda_Import o ON n.ID_Comanda = o.ID_Comanda "
                "INNER JOIN KO_TER t ON n.ID_Beneficiar = t.COD "
                "LEFT JOIN CV_Cerere_Transfer_Detalii d ON o.ID_CerereTransfer = d.ID_CerereTransfer "
                "LEFT JOIN CV_Cerere_Transfer c ON d.ID_CTAntet = c.ID_CerereTransferAntet "
                "LEFT JOIN CV_Factura_Note_Calculatie fn ON fn.ID_NotaCalculatie = n.ID_NotaCalculatie "
                "LEFT JOIN CV_Factura_Import f ON fn.ID_Factura = f.ID_FacturaImport "
                "WHERE n.ID_NotaCalculatie = ?")
                .arg(deviza(QStringLiteral("n.HDDepozitare")), deviza(QStringLiteral("n.HDManipulare")),
                     deviza(QStringLiteral("n.HDComision")), deviza(QStringLiteral("n.HDValoriPlatite")),
                     deviza(QStringLiteral("coalesce(n.HDAsistenta, 1)")), Lei::sqlEsteLei(QStringLiteral("o.ID_DevizaIntermediar"))),
            {Value(m_v.Pk)});
        // An assistance fee never set prints as none; the print reads the table and writes nothing.
        if (!rstAntet.isNone() && rstAntet.recordCount() > 0) {
            const int asistenta = rstAntet.fieldIndex(QStringLiteral("Asistenta"));
            if (rstAntet.valueAt(0, asistenta).isNull())
                rstAntet.setValueAt(0, asistenta, Value(Currency()));
        }
        line = 30;
        // UNION ALL: two equal lines (two full complementary declarations) are two lines.
        rstArticole = Module1::getDisconectedRecordset(
            QStringLiteral("SELECT x.ID_NotaCalculatie, x.Articol, x.Cant, x.Pret, x.PretTotal, "
                           "CASE WHEN x.Sursa = 0 THEN %1 WHEN %2 THEN 'LEI' ELSE trim(x.Cod) END AS Deviza FROM ("
                           "SELECT 0 AS Sursa, rowid AS Rand, ID_NotaCalculatie, Articol, Cant, Pret, PretTotal, "
                           "HDDeviza, NULL AS Cod FROM CV_Nota_Calculatie_Articole "
                           "UNION ALL SELECT 1, rowid, ID_NotaCalculatie, 'DVI ' || TipDVI, NrArticole, Valoare, "
                           "round(NrArticole * Valoare, 4), 0, ID_Deviza FROM CV_Nota_Calculatie_DVI) x "
                           "LEFT JOIN CV_Nota_Calculatie n ON n.ID_NotaCalculatie = x.ID_NotaCalculatie "
                           "WHERE x.ID_NotaCalculatie = ? ORDER BY x.Sursa, x.Rand")
                .arg(deviza(QStringLiteral("x.HDDeviza")), Lei::sqlEsteLei(QStringLiteral("x.Cod"))),
            {Value(m_v.Pk)});
    } catch (const std::exception &e) {
        // A failure in either query is reported with its step; whatever the recordsets already
        // hold is left as is.
        ErrorReport::report(e, QStringLiteral("getPrintInfo"), kWhere, line);
    }
}
