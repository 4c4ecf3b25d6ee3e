#include "cBLLFacturaImport.h"
#include "cBLLFacturaImportImpl.h"

#include "CotaTVA.h"
#include "CursValutar.h"
#include "DataError.h"
#include "MessagePresenter.h"
#include "Transaction.h"
#include "TvError.h"

// The invoice's lines: the calculation notes it bills, the fixed and note article lines
// regenerated from them, and the header changes that regenerate them (VAT percent, TAROM rule).

using namespace FacturaImportImpl;

namespace {

// The currencies of the attached notes' amounts that are billed at the invoice's rate: amounts
// flagged in the note's currency, its assistance, the order's intermediary value in a currency and
// the declarations in a currency ("EUR, USD"); "" when every amount is in lei.
QString valuteDeConvertit(const Connection &cn, const Value &key)
{
    const QString note = QStringLiteral(" FROM CV_Nota_Calculatie n JOIN CV_Factura_Note_Calculatie l "
                                        "ON n.ID_NotaCalculatie = l.ID_NotaCalculatie ");
    QStringList coduri;
    eachRow(cn,
            QStringLiteral("SELECT DISTINCT upper(trim(cod)) FROM ("
                           "SELECT n.ID_Deviza AS cod") + note
                + QStringLiteral("WHERE l.ID_Factura = ?1 AND NOT %1 AND ((n.HDDepozitare AND coalesce(n.Depozitare, 0) <> 0) "
                                 "OR (n.HDComision AND coalesce(n.Comision, 0) <> 0) OR (n.HDManipulare AND coalesce(n.Manipulare, 0) <> 0) "
                                 "OR (coalesce(n.HDAsistenta, 1) AND coalesce(n.Asistenta, 0) <> 0) OR EXISTS (SELECT 1 FROM CV_Nota_Calculatie_Articole a "
                                 "WHERE a.ID_NotaCalculatie = n.ID_NotaCalculatie AND a.HDDeviza AND coalesce(a.PretTotal, 0) <> 0)) "
                                 "UNION ALL SELECT o.ID_DevizaIntermediar")
                      .arg(lei("n.ID_Deviza"))
                + note
                + QStringLiteral("JOIN CV_Comanda_Import o ON n.ID_Comanda = o.ID_Comanda WHERE l.ID_Factura = ?1 AND NOT %1 "
                                 "AND coalesce(o.ValoareIntermediar, 0) <> 0 UNION ALL SELECT d.ID_Deviza")
                      .arg(lei("o.ID_DevizaIntermediar"))
                + note
                + QStringLiteral("JOIN CV_Nota_Calculatie_DVI d ON d.ID_NotaCalculatie = n.ID_NotaCalculatie WHERE l.ID_Factura = ?1 "
                                 "AND NOT %1 AND coalesce(d.Valoare, 0) * coalesce(d.NrArticole, 0) <> 0) ORDER BY 1")
                      .arg(lei("d.ID_Deviza")),
            {key}, [&](const Statement &st) { coduri << st.column(0).toString(); });
    return coduri.join(QStringLiteral(", "));
}

// The invoice's currency when an article line is priced in it (a currency price typed or from a
// tariff in a currency); "" for none, or for an invoice in lei.
QString valutaLiniilor(const Connection &cn, const Value &key)
{
    const Value cod = scalarKept(cn, QStringLiteral("SELECT f.ID_Deviza FROM CV_Factura_Import f WHERE f.ID_FacturaImport = ?1 "
                                                    "AND NOT %1 AND EXISTS (SELECT 1 FROM CV_Factura_Import_Detalii d "
                                                    "WHERE d.ID_FacturaImport = ?1 AND %2)")
                                         .arg(lei("f.ID_Deviza"), cBLLFacturaImport::sqlInValuta(QStringLiteral("d"))),
                                 {key});
    return cod.isNull() ? QString() : cod.toString().trimmed().toUpper();
}

// The attached notes' currencies: each note's own and those of its amounts billed at the rate.
QStringList valuteleNotelor(const Connection &cn, const Value &key)
{
    QStringList coduri;
    eachRow(cn,
            QStringLiteral("SELECT DISTINCT upper(trim(n.ID_Deviza)) FROM CV_Nota_Calculatie n JOIN CV_Factura_Note_Calculatie l "
                           "ON n.ID_NotaCalculatie = l.ID_NotaCalculatie WHERE l.ID_Factura = ? AND NOT %1 ORDER BY 1")
                .arg(lei("n.ID_Deviza")),
            {key}, [&](const Statement &st) { coduri << st.column(0).toString(); });
    for (const QString &cod : valuteDeConvertit(cn, key).split(QStringLiteral(", "), Qt::SkipEmptyParts))
        if (!coduri.contains(cod))
            coduri << cod;
    return coduri;
}

bool aceeasiDeviza(const Value &a, const Value &b)
{
    if (Lei::esteLei(a) || Lei::esteLei(b))
        return Lei::esteLei(a) && Lei::esteLei(b);
    return a.toString().trimmed().compare(b.toString().trimmed(), Qt::CaseInsensitive) == 0;
}

// A currency changed on a stored invoice (veche before, the stored one now) would bill its notes
// and lines in a currency at another currency's rate: refused while a note in another currency, an
// amount of a note in one, or a line priced in the old currency is on the invoice.
BllResult devizaSchimbata(const Connection &cn, const Value &key, const Value &veche)
{
    const Value noua = scalarKept(cn, QStringLiteral("SELECT ID_Deviza FROM CV_Factura_Import WHERE ID_FacturaImport = ?"), {key});
    if (aceeasiDeviza(veche, noua))
        return BllResult::done();
    for (const QString &cod : valuteleNotelor(cn, key))
        if (!aceeasiDeviza(Value(cod), noua))
            return refuz(QStringLiteral("Deviza de pe factura nu este aceeasi cu cea de pe nota de calculatie: ") + cod);
    // Read before the change: the lines are priced in the currency the invoice had.
    if (!Lei::esteLei(veche)
        && scalarKept(cn, QStringLiteral("SELECT EXISTS (SELECT 1 FROM CV_Factura_Import_Detalii d WHERE d.ID_FacturaImport = ? "
                                         "AND %1)")
                                  .arg(cBLLFacturaImport::sqlInValuta(QStringLiteral("d"))),
                      {key})
               .toBool())
        return refuz(QStringLiteral("Deviza de pe factura nu este aceeasi cu cea de pe liniile cu pret in valuta: ")
                     + veche.toString().trimmed().toUpper());
    return BllResult::done();
}

// The fixed invoice articles that the regeneration writes, in the order it writes them.
enum ArticolFix { Depozitare = 1, Comision = 2, Manipulare = 3, Intermediar = 5, DVI = 6, Asistenta = 7, Vama = 8 };

}

namespace FacturaImportImpl {

// Amounts to convert and no rate to convert them at: refused.
BllResult faraCurs(const Connection &c, double curs, const Value &key, const QString &urmare, const QString &urmareLinii)
{
    if (CursValutar::esteCurs(curs))
        return BllResult::done();
    const QString coduri = valuteDeConvertit(c, key);
    if (!coduri.isEmpty())
        return refuz(QStringLiteral("Lipseste cursul valutar pentru %1: %2").arg(coduri, urmare));
    // A line priced in the currency keeps its lei price from a rate the invoice no longer has.
    const QString valuta = urmareLinii.isEmpty() ? QString() : valutaLiniilor(c, key);
    if (!valuta.isEmpty())
        return refuz(QStringLiteral("Lipseste cursul valutar pentru %1: %2").arg(valuta, urmareLinii));
    return BllResult::done();
}

}

bool cBLLFacturaImport::AddNotaCalculatie(qint32 lIDNotaCalculatie, std::optional<bool> tarom)
{
    int line = 10;
    try {
        if (m_v.Pk == 0)
            return false;
        Transaction t;
        const Connection cn = t.connection();
        // The lines are computed from the invoice and the note as stored: the invoice must still be
        // the one this window shows (not posted, saved or redenominated elsewhere since).
        if (refuzat(&t, caIncarcata(cn)))
            return false;
        line = 20;
        const Recordset nota = cn.query(QStringLiteral("SELECT ID_Deviza FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie = ?"),
                                        {Value(lIDNotaCalculatie)});
        if (nota.recordCount() == 0)
            throw TvError(3021, QStringLiteral("Nota de calculatie %1 nu exista.").arg(lIDNotaCalculatie));
        // A note in lei is billed on any invoice; one in a currency only on an invoice in it.
        const Value codNota = nota.valueAt(0, 0);
        const Value codFactura = scalarKept(cn, QStringLiteral("SELECT ID_Deviza FROM CV_Factura_Import WHERE ID_FacturaImport = ?"),
                                            {Value(m_v.Pk)});
        if (!Lei::esteLei(codNota)
            && (Lei::esteLei(codFactura)
                || codNota.toString().trimmed().compare(codFactura.toString().trimmed(), Qt::CaseInsensitive) != 0))
            return !refuzat(&t, QStringLiteral("Deviza de pe factura nu este aceeasi cu cea de pe nota de calculatie: ")
                                   + codNota.toString());
        line = 30;
        t.connection().execute(QStringLiteral("INSERT INTO CV_Factura_Note_Calculatie (ID_Factura, ID_NotaCalculatie) VALUES (?, ?)"),
                               {Value(m_v.Pk), Value(lIDNotaCalculatie)});
        line = 40;
        if (!InsertDetFIXE(t))
            return false;
        line = 50;
        const Valori inainte = m_v;
        const Value cheie = rememberedKey();
        const QList<Value> incarcat = rememberedRow();
        try {
            if (tarom)
                tineBifa(t, *tarom);
            t.commit();
        } catch (...) {
            m_v = inainte;
            rememberRow(cheie, incarcat);
            throw;
        }
        return true;
    } catch (const std::exception &e) {
        if (ErrorReport::isUniqueViolation(e)) {
            MsgBoxEx(QStringLiteral("Nota de calculatie este deja pe o factura"), vbExclamation);
            return false;
        }
        ErrorReport::report(e, QStringLiteral("AddNotaCalculatie"), kWhere, line);
        return false;
    }
}

bool cBLLFacturaImport::RemoveNotaCalculatie(qint32 lIDNotaCalculatie, std::optional<bool> tarom)
{
    if (m_v.Pk == 0)
        return false;
    return scrie(QStringLiteral("RemoveNotaCalculatie"), [&](Transaction &t, int &line) {
        // As AddNotaCalculatie: only on the invoice as shown, its lines from the stored header.
        if (BllResult r = caIncarcata(t.connection()); !r)
            return r;
        line = 20;
        t.connection().execute(QStringLiteral("DELETE FROM CV_Factura_Note_Calculatie WHERE ID_NotaCalculatie = ? AND ID_Factura = ?"),
                               {Value(lIDNotaCalculatie), Value(m_v.Pk)});
        line = 30;
        // Its failure is told under its own name, the whole transaction rolled back first.
        if (!InsertDetFIXE(t))
            return BllResult::refused(QString());
        line = 40;
        if (tarom)
            tineBifa(t, *tarom);
        return BllResult::done();
    });
}

bool cBLLFacturaImport::Invechita() const
{
    return m_v.Pk != 0 && !caIncarcata(sessionConnection());
}

bool cBLLFacturaImport::InsertDetFIXE(Transaction &t)
{
    int line = 10;
    try {
        return !refuzat(&t, regenereaza(t, line));
    } catch (const std::exception &e) {
        t.rollback();
        ErrorReport::report(e, QStringLiteral("InsertDetFIXE"), kWhere, line);
        return false;
    }
}

BllResult cBLLFacturaImport::regenereaza(Transaction &t, int &line)
{
    line = 10;
    const Connection cn = t.connection();
    const Value key(m_v.Pk);
    // The rate, the VAT percent and the kind as the header stands stored in this transaction, never
    // as this object holds them.
    const AntetStocat antet = antetStocat(cn);
    if (!antet.exista)
        return refuz(kStearsa);
    const double rata = antet.curs;
    const int cota = antet.cota;
    if (BllResult r = faraCurs(cn, rata, key, QStringLiteral("sumele in valuta ale notelor de calculatie nu pot fi facturate")); !r)
        return r;
    line = 20;
    kept(cn, QStringLiteral("DELETE FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ?"), {key});
    kept(cn, QStringLiteral("DELETE FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? AND NOT Modificabil"), {key});

    line = 30;
    const auto fix = [&](int articol, const QString &denumire, Currency valoare, Currency tva) {
        if (valoare == Currency())
            return;
        kept(cn, QStringLiteral("INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, Denumire, Cant, PretFT, PretTFT, "
                                "TVA, ID_Articol) VALUES (?, ?, 1, ?, ?, ?, ?)"),
             {key, Value(denumire), Value(valoare), Value(valoare), Value(tva), Value(articol)});
    };
    // Each amount of the attached notes read as written, those in a currency multiplied by the
    // rate once, summed exactly and rounded once to the ban; ?1 is the invoice. A row gives the
    // amount, whether it is in the currency and a factor (a count, a percent).
    const ExactDecimal rataExacta(rata);
    const QString note = QStringLiteral(" FROM CV_Nota_Calculatie n JOIN CV_Factura_Note_Calculatie l "
                                        "ON n.ID_NotaCalculatie = l.ID_NotaCalculatie ");
    const auto exacta = [&](const Value &v) { return v.isNull() || isEmptyText(v) ? ExactDecimal() : ExactDecimal(v.toDouble()); };
    const auto inLei = [&](const Statement &st, const ExactDecimal &scala) {
        ExactDecimal v = exacta(st.column(0)) * exacta(st.column(2)) * scala;
        return st.column(1).toBool() ? v * rataExacta : v;
    };
    const auto suma = [&](const QString &columns, const QString &more = QString(), const ExactDecimal &scala = ExactDecimal(1)) {
        ExactDecimal total;
        eachRow(cn, QStringLiteral("SELECT ") + columns + note + more + QStringLiteral(" WHERE l.ID_Factura = ?1"), {key},
                [&](const Statement &st) { total = total + inLei(st, scala); });
        return laBan(total);
    };
    // An amount flagged as in the note's currency is converted, unless the note is in lei.
    const auto inValuta = [&](const char *amount, const char *flag) {
        return QStringLiteral("n.%1, n.%2 AND NOT %3, 1").arg(QLatin1String(amount), QLatin1String(flag), lei("n.ID_Deviza"));
    };
    const Currency depozit = suma(inValuta("Depozitare", "HDDepozitare"));
    fix(Depozitare, gDenDepozitare, depozit, TVALinie(depozit, cota));
    line = 40;
    const Currency vama = suma(inValuta("Comision", "HDComision"));
    fix(Vama, QStringLiteral("Valori platite in vama"), vama, Currency());
    line = 50;
    const Currency comision = suma(QStringLiteral("n.Comision, n.HDComision AND NOT %1, f.CantMax").arg(lei("n.ID_Deviza")),
                                   QStringLiteral(" JOIN CV_Tarife_Articole_Fixe f ON f.ID_TARIF = n.ID_Tarif AND f.ID_ArticolFix = 2"),
                                   ExactDecimal(0.01));
    fix(Comision, gDenComision, comision, TVALinie(comision, cota));
    line = 60;
    const Currency manipulare = suma(inValuta("Manipulare", "HDManipulare"));
    fix(Manipulare, gDenManipulare, manipulare, TVALinie(manipulare, cota));
    line = 70;
    // The assistance keeps the currency mark its tariff gave it, as the other fees do.
    const Currency asistenta = suma(QStringLiteral("n.Asistenta, coalesce(n.HDAsistenta, 1) AND NOT %1, 1").arg(lei("n.ID_Deviza")));
    fix(Asistenta, gDenAsistenta, asistenta, TVALinie(asistenta, cota));
    line = 80;
    {
        // One line per note: what the order's intermediary paid, with VAT when it pays VAT.
        Statement st(cn, QStringLiteral("SELECT o.ValoareIntermediar, NOT %1, 1, coalesce(t.PlatesteTVA, 0)")
                                 .arg(lei("o.ID_DevizaIntermediar"))
                             + note
                             + QStringLiteral("JOIN CV_Comanda_Import o ON n.ID_Comanda = o.ID_Comanda "
                                              "LEFT JOIN CV_Cerere_Transfer_Detalii d ON o.ID_CerereTransfer = d.ID_CerereTransfer "
                                              "LEFT JOIN CV_Cerere_Transfer c ON d.ID_CTAntet = c.ID_CerereTransferAntet "
                                              "LEFT JOIN KO_TER t ON c.ID_Intermediar = t.COD "
                                              "WHERE l.ID_Factura = ?1 ORDER BY n.ID_NotaCalculatie"),
                     Statement::Reuse::Kept);
        st.bind({key});
        QList<std::pair<Currency, bool>> randuri;
        while (st.step())
            randuri.append({laBan(inLei(st, ExactDecimal(1))), st.column(3).toBool()});
        st.reset();
        for (const auto &[valoare, platesteTVA] : randuri)
            fix(Intermediar, gDenManipAnterioare, valoare, platesteTVA ? TVALinie(valoare, cota) : Currency());
    }
    line = 90;
    const Currency dvi = suma(QStringLiteral("d.Valoare, NOT %1, d.NrArticole").arg(lei("d.ID_Deviza")),
                              QStringLiteral(" JOIN CV_Nota_Calculatie_DVI d ON d.ID_NotaCalculatie = n.ID_NotaCalculatie"));
    fix(DVI, gDenIntocmireDVI, dvi, TVALinie(dvi, cota));

    line = 100;
    {
        // One article line per name and code over the notes' articles.
        Statement st(cn, QStringLiteral("SELECT a.PretTotal, a.HDDeviza AND NOT %1, 1, a.ID_Articol, a.Articol, "
                                        "dense_rank() OVER (ORDER BY a.Articol, a.ID_Articol) "
                                        "FROM CV_Nota_Calculatie_Articole a "
                                        "JOIN CV_Nota_Calculatie n ON n.ID_NotaCalculatie = a.ID_NotaCalculatie "
                                        "JOIN CV_Factura_Note_Calculatie l ON l.ID_NotaCalculatie = n.ID_NotaCalculatie "
                                        "WHERE l.ID_Factura = ?1 ORDER BY a.Articol, a.ID_Articol")
                                 .arg(lei("n.ID_Deviza")),
                     Statement::Reuse::Kept);
        st.bind({key});
        struct Articol {
            Value cod, denumire;
            ExactDecimal total;
            qint64 grup = 0;
        };
        QList<Articol> articole;
        while (st.step()) {
            const qint64 grup = st.column(5).toLongLong();
            if (articole.isEmpty() || articole.last().grup != grup)
                articole.append({st.column(3), st.column(4), ExactDecimal(), grup});
            articole.last().total = articole.last().total + inLei(st, ExactDecimal(1));
        }
        st.reset();
        for (const Articol &a : articole) {
            const Currency total = laBan(a.total);
            if (total == Currency())
                continue;
            const Currency tva = TVALinie(total, cota);
            kept(cn, QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                    "PretTFT, TVA, Modificabil, Total, RegulaPret) VALUES (?, ?, ?, 1, ?, ?, ?, 0, ?, ?)"),
                 {key, a.cod, a.denumire, Value(total), Value(total), Value(tva), Value(total + tva), Value(codRegula(Regula::Nota))});
        }
    }
    line = 110;
    // Articles that carry no VAT, typed lines included.
    kept(cn, QStringLiteral("UPDATE CV_Factura_Import_Detalii SET TVA = 0, Total = PretTFT WHERE ID_FacturaImport = ? "
                            "AND ID_Articol IN (SELECT CODART FROM G_ARTMAG WHERE COTATVA = 0)"),
         {key});
    return BllResult::done();
}

namespace {

BllResult cotaAdmisa(double cota)
{
    const QString motiv = CotaTVA::Refuz(cota);
    return motiv.isEmpty() ? BllResult::done() : refuz(motiv);
}

}

BllResult cBLLFacturaImport::CotaTVADinText(const QString &text, int &cota)
{
    bool ok = false;
    const int citita = text.trimmed().toInt(&ok);
    if (!ok)
        return refuz(CotaTVA::Mesaj());
    if (BllResult r = cotaAdmisa(citita); !r)
        return r;
    cota = citita;
    return BllResult::done();
}

bool cBLLFacturaImport::SchimbaCotaTVA(int cota, std::optional<bool> tarom)
{
    return scrie(QStringLiteral("SchimbaCotaTVA"), [&](Transaction &t, int &line) {
        const BllResult r = schimbaCota(t, cota, line);
        if (r && tarom)
            tineBifa(t, *tarom);
        return r;
    });
}

BllResult cBLLFacturaImport::schimbaCota(Transaction &t, int cota, int &line)
{
    line = 10;
    if (BllResult r = cotaAdmisa(cota); !r)
        return r;
    if (m_v.Pk == 0)
        return BllResult::refused(QString());
    const Connection cn = t.connection();
    if (BllResult r = caIncarcata(cn); !r)
        return r;
    line = 20;
    m_v.CotaTVA = quint8(cota);
    Recordset linii = cn.query(QStringLiteral("SELECT d.rowid, d.PretTFT, d.ID_Articol, EXISTS (SELECT 1 FROM G_ARTMAG a "
                                              "WHERE a.CODART = d.ID_Articol), d.TVA FROM CV_Factura_Import_Detalii d "
                                              "WHERE d.ID_FacturaImport = ?"),
                               {Value(m_v.Pk)});
    for (int i = 0; i < linii.recordCount(); ++i) {
        const Currency valoare = money(linii.valueAt(i, 1));
        const bool cuTVA = cuTVAStocat(linii.valueAt(i, 2), linii.valueAt(i, 3).toBool(), linii.valueAt(i, 4), linii.valueAt(i, 1));
        const Currency tva = TVALinie(valoare, m_v.IsImport && cuTVA ? cota : 0);
        cn.execute(QStringLiteral("UPDATE CV_Factura_Import_Detalii SET TVA = ?, Total = ? WHERE rowid = ?"),
                   {Value(tva), Value(valoare + tva), linii.valueAt(i, 0)});
    }
    line = 30;
    // The new percent and kind are the header's own change; the rate stays as stored (none as 0).
    if (!m_v.IsImport)
        m_v.CotaTVA = 0;
    cn.execute(QStringLiteral("UPDATE CV_Factura_Import SET CotaTVA = ?, Curs = CASE WHEN Curs IS NULL OR Curs = '' THEN 0 "
                              "ELSE Curs END, IsImport = ? WHERE ID_FacturaImport = ?"),
               {Value(int(m_v.CotaTVA)), Value(m_v.IsImport), Value(m_v.Pk)});
    m_v.Curs = scalarKept(cn, QStringLiteral("SELECT Curs FROM CV_Factura_Import WHERE ID_FacturaImport = ?"), {Value(m_v.Pk)});
    if (BllResult r = regenereaza(t, line); !r)
        return r;
    rememberRow(Value(m_v.Pk), storedRow(cn, kTable, Value(m_v.Pk)));
    return BllResult::done();
}

BllResult cBLLFacturaImport::SalveazaAntet(const QObject *form, int cota, bool tarom, UpdatableRecordset *linii)
{
    const Valori inainte = m_v;
    const Value cheie = rememberedKey();
    const QList<Value> incarcat = rememberedRow();
    const auto inapoi = [&] {
        m_v = inainte;
        rememberRow(cheie, incarcat);
    };
    try {
        Transaction t;
        int line = 10;
        BllResult r;
        // The line being typed first, priced at the header as loaded: the header's changes below
        // then take it with the others.
        if (linii)
            r = scrieRanduri(*linii);
        if (r && cota != m_v.CotaTVA)
            r = schimbaCota(t, cota, line);
        // The rate and tariff the lines are priced at now, before the header takes those typed.
        const AntetStocat vechi = antetStocat(t.connection());
        const Value devizaVeche = scalarKept(t.connection(), QStringLiteral("SELECT ID_Deviza FROM CV_Factura_Import "
                                                                           "WHERE ID_FacturaImport = ?"),
                                             {Value(m_v.Pk)});
        if (r) {
            Controls2Prop(form);
            m_v.IsTAROM = tarom;
            r = update(t, line);
        }
        if (r)
            r = devizaSchimbata(t.connection(), Value(m_v.Pk), devizaVeche);
        if (r)
            r = repretuieste(t, vechi, line);
        if (r)
            r = faraCurs(t.connection(), cursStocat(t.connection()), Value(m_v.Pk),
                         QStringLiteral("sumele in valuta ale notelor de calculatie nu pot fi facturate"),
                         QStringLiteral("liniile cu pret in valuta nu pot fi facturate"));
        // Last: a regeneration above gives the intermediary's line the VAT of its flag.
        if (r)
            r = regulaTAROM(t, tarom);
        if (r) {
            t.commit();
            return r;
        }
        t.rollback();
        inapoi();
        return r;
    } catch (...) {
        inapoi();
        throw;
    }
}

BllResult cBLLFacturaImport::scrieRanduri(UpdatableRecordset &linii)
{
    try {
        linii.updatePending();
        return BllResult::done();
    } catch (const TvError &e) {
        // The rows' own refusals (posted, changed or deleted elsewhere) are the save's.
        if (e.number() == DataError::WriteRefused || e.number() == DataError::UpdateConflict)
            return refuz(e.description());
        throw;
    }
}

bool cBLLFacturaImport::RegulaTAROM(bool bifat)
{
    return scrie(QStringLiteral("RegulaTAROM"), [&](Transaction &t, int &) { return regulaTAROM(t, bifat); });
}

BllResult cBLLFacturaImport::regulaTAROM(Transaction &t, bool bifat)
{
    if (m_v.Pk == 0)
        return BllResult::refused(QString());
    const Connection cn = t.connection();
    if (BllResult r = caIncarcata(cn); !r)
        return r;
    aplicaTAROM(cn, bifat);
    return BllResult::done();
}

void cBLLFacturaImport::aplicaTAROM(const Connection &cn, bool bifat) const
{
    // The VAT at the percent as stored (a new one is stored first, by schimbaCota); an
    // Export/Transport invoice carries none.
    const int cota = cotaStocata(cn);
    const Recordset linii = cn.query(QStringLiteral("SELECT rowid, PretTFT FROM CV_Factura_Import_Detalii_FIX "
                                                    "WHERE ID_FacturaImport = ? AND UCASE(Denumire) = UCASE(?)"),
                                     {Value(m_v.Pk), Value(gDenManipAnterioare)});
    for (int i = 0; i < linii.recordCount(); ++i)
        cn.execute(QStringLiteral("UPDATE CV_Factura_Import_Detalii_FIX SET TVA = ? WHERE rowid = ?"),
                   {Value(bifat ? Currency() : TVALinie(money(linii.valueAt(i, 1)), cota)), linii.valueAt(i, 0)});
}

void cBLLFacturaImport::tineBifa(Transaction &t, bool bifat)
{
    const Connection cn = t.connection();
    cn.execute(QStringLiteral("UPDATE CV_Factura_Import SET IsTAROM = ? WHERE ID_FacturaImport = ?"), {Value(bifat), Value(m_v.Pk)});
    aplicaTAROM(cn, bifat);
    m_v.IsTAROM = bifat;
    rememberRow(Value(m_v.Pk), storedRow(cn, kTable, Value(m_v.Pk)));
}

cBLLFacturaImport::AntetStocat cBLLFacturaImport::antetStocat(const Connection &c) const
{
    AntetStocat antet;
    eachRow(c, QStringLiteral("SELECT Curs, CotaTVA, IsImport, ID_Tarif, ID_Deviza FROM CV_Factura_Import WHERE ID_FacturaImport = ?"),
            {Value(m_v.Pk)}, [&](const Statement &st) {
                const Value curs = st.column(0);
                antet.exista = true;
                antet.tarif = st.column(3).isNull() ? 0 : st.column(3).toInt();
                antet.deviza = Lei::esteLei(st.column(4)) ? QString() : st.column(4).toString().trimmed().toUpper();
                antet.curs = curs.isNull() || isEmptyText(curs) ? 0.0 : curs.toDouble();
                // An Export/Transport invoice carries no VAT.
                antet.cota = st.column(2).toBool() ? st.column(1).toInt() : 0;
            });
    return antet;
}

int cBLLFacturaImport::cotaStocata(const Connection &c) const
{
    return antetStocat(c).cota;
}

double cBLLFacturaImport::cursStocat(const Connection &c) const
{
    return antetStocat(c).curs;
}

BllResult cBLLFacturaImport::repretuieste(Transaction &t, const AntetStocat &vechi, int &line)
{
    line = 70;
    const Connection cn = t.connection();
    const AntetStocat antet = antetStocat(cn);
    const bool cursNou = antet.curs != vechi.curs && CursValutar::esteCurs(antet.curs);
    const bool tarifNou = antet.tarif != vechi.tarif;
    if (antet.curs == vechi.curs && !tarifNou)
        return BllResult::done();
    if (cursNou || tarifNou) {
        AntetPret a;
        a.ID_Tarif = antet.tarif;
        a.Curs = antet.curs;
        a.Cota = antet.cota;
        a.Deviza = antet.deviza;
        a.TarifPublic = EsteTarifPublic();
        // Each typed line by the rule that priced it: a new tariff prices its tariff lines again,
        // a corrected rate every line priced in the currency; a price or value typed in lei stays.
        const Recordset linii = cn.query(
            QStringLiteral("SELECT d.rowid, d.Cant, d.PretValutaFT, d.ValoareValuta, d.ID_Articol, "
                           "EXISTS (SELECT 1 FROM G_ARTMAG a WHERE a.CODART = d.ID_Articol), d.TVA, d.PretTFT, d.PretFT, "
                           "d.RegulaPret, d.Modificabil, d.Denumire FROM CV_Factura_Import_Detalii d WHERE d.ID_FacturaImport = ? "
                           "AND (d.Modificabil IS NULL OR d.Modificabil)"),
            {Value(m_v.Pk)});
        for (int i = 0; i < linii.recordCount(); ++i) {
            const Value valoareValuta = linii.valueAt(i, 3);
            const Regula r = regulaLiniei(linii.valueAt(i, 9), linii.valueAt(i, 10), linii.valueAt(i, 2), valoareValuta);
            const bool dinTarif = tarifNou && r == Regula::Tarif;
            if (!dinTarif && !(cursNou && inValuta(r, valoareValuta)))
                continue;
            Linie l;
            l.ID_Articol = linii.valueAt(i, 4);
            l.Denumire = linii.valueAt(i, 11);
            const Value cant = linii.valueAt(i, 1);
            l.Cant = cant.isNull() || isEmptyText(cant) ? 0.0 : cant.toDouble();
            l.PretValutaFT = money(linii.valueAt(i, 2));
            l.PretFT = money(linii.valueAt(i, 8));
            l.PretTFT = money(linii.valueAt(i, 7));
            l.ValoareValuta = valoareValuta;
            l.CuTVA = cuTVAStocat(l.ID_Articol, linii.valueAt(i, 5).toBool(), linii.valueAt(i, 6), linii.valueAt(i, 7));
            const PretLinie p = PretuiesteLinie(r, l, a, dinTarif);
            if (!p.Refuz.isEmpty())
                return refuz(p.Refuz);
            cn.execute(QStringLiteral("UPDATE CV_Factura_Import_Detalii SET PretValutaFT = ?, PretFT = ?, PretTFT = ?, TVA = ?, "
                                      "Total = ?, ValoareValuta = ?, RegulaPret = ? WHERE rowid = ?"),
                       {p.InValuta ? Value(p.PretValutaFT) : Value::null(), Value(p.PretFT), Value(p.PretTFT), Value(p.TVA),
                        Value(p.Total), p.ValoareValuta, Value(codRegula(p.RegulaPret)), linii.valueAt(i, 0)});
        }
    }
    line = 80;
    // The notes' amounts in a currency, at the new rate (refused when it is none).
    return regenereaza(t, line);
}
