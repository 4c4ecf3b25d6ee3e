#include "cBLLFacturaImport.h"

#include "Clock.h"
#include "CursValutar.h"
#include "Lei.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Lookups.h"
#include "Module1Tarife.h"
#include "Rounding.h"
#include "Session.h"
#include "Statement.h"
#include "Transaction.h"
#include "TvError.h"
#include "cBLLNotaCalculatie.h"
#include "cBLLNoteContabile.h"

#include <QObject>
#include <map>

namespace {

const QString kWhere = QStringLiteral("Class Module cBLLFacturaImport");

// One row per invoice of an existing client. A storno keeps its lines as the invoice it reverses
// had them, so its amounts count negative: sales and turnover net the reversal out.
const QString kVanzari = QStringLiteral(
    "SELECT ko_ter.NUME, CV_Factura_Import.ID_Deviza, CV_Factura_Import.Data, CV_Factura_Import.Nr, "
    "CV_Factura_Import.CotaTVA, CV_Factura_Import.Curs, CV_Factura_Import.Observatii, "
    "CASE WHEN CV_Factura_Import.IsStorno THEN -1 ELSE 1 END "
    "* (coalesce(FacturaTotalDetalii.PretTFT, 0) + coalesce(TotalFacturiFIXE.PretTFT, 0)) AS TotalFT, "
    "CASE WHEN CV_Factura_Import.IsStorno THEN -1 ELSE 1 END "
    "* (coalesce(FacturaTotalDetalii.TVA, 0) + coalesce(TotalFacturiFIXE.TVA, 0)) AS TVA "
    "FROM CV_Factura_Import "
    "LEFT JOIN (SELECT ID_FacturaImport, sum(PretTFT) AS PretTFT, sum(TVA) AS TVA FROM CV_Factura_Import_Detalii "
    "GROUP BY ID_FacturaImport) FacturaTotalDetalii ON CV_Factura_Import.ID_FacturaImport = FacturaTotalDetalii.ID_FacturaImport "
    "LEFT JOIN (SELECT ID_FacturaImport, sum(PretTFT) AS PretTFT, sum(TVA) AS TVA FROM CV_Factura_Import_Detalii_FIX "
    "GROUP BY ID_FacturaImport) TotalFacturiFIXE ON CV_Factura_Import.ID_FacturaImport = TotalFacturiFIXE.ID_FacturaImport "
    "INNER JOIN ko_ter ON CV_Factura_Import.ID_Client = ko_ter.COD");
const QString kTable = QStringLiteral("CV_Factura_Import");
const QString kValidataNuModificati = QStringLiteral("Factura a fost validata, nu o mai puteti modifica");
const QString kStornataNuStergeti = QStringLiteral("Factura este stornata, nu o puteti sterge");
const QString kStornataDeja = QStringLiteral("Factura a fost stornata, nu mai poate fi stornata");
const QString kStornoCopie = QStringLiteral("Factura storno ramane o copie a facturii stornate: nu o puteti modifica, o puteti "
                                            "doar valida sau sterge");
const QString kNevalidataStornare = QStringLiteral("Factura nu este validata, nu poate fi stornata");

bool isEmptyText(const Value &v)
{
    return v.isEmpty() || (v.isString() && v.toString().isEmpty());
}

Connection sessionConnection()
{
    return Connection::openConnectionString(gConnectionString);
}

Currency money(const Value &v)
{
    return v.isNull() || isEmptyText(v) ? Currency() : v.toCurrency();
}

// A statement run for every invoice: prepared once on the connection and kept; each row it
// gives is handed to `row`.
template <typename Row>
void eachRow(const Connection &c, const QString &sql, const QList<Value> &params, Row row)
{
    Statement st(c, sql, Statement::Reuse::Kept);
    st.bind(params);
    while (st.step())
        row(st);
}

void kept(const Connection &c, const QString &sql, const QList<Value> &params)
{
    eachRow(c, sql, params, [](const Statement &) {});
}

Value scalarKept(const Connection &c, const QString &sql, const QList<Value> &params)
{
    Statement st(c, sql, Statement::Reuse::Kept);
    st.bind(params);
    return st.step() ? st.column(0) : Value::null();
}

QString lei(const char *column)
{
    return Lei::sqlEsteLei(QLatin1String(column));
}

// Adds the value and VAT of every row of the article lines (the window's grid).
void adunaLinii(const Recordset &linii, Currency &Valoare, Currency &TVA)
{
    const int valoare = linii.fieldIndex(QStringLiteral("PretTFT"));
    const int tva = linii.fieldIndex(QStringLiteral("TVA"));
    if (valoare < 0 || tva < 0)
        throw TvError(3265, QStringLiteral("Liniile facturii nu au coloanele PretTFT si TVA"));
    for (int i = 0; i < linii.recordCount(); ++i) {
        Valoare += money(linii.valueAt(i, valoare));
        TVA += money(linii.valueAt(i, tva));
    }
}

// A lei amount of an invoice line, to the ban, halves away from zero: the lines, their totals, the
// print and the ledger then agree. An amount times a rate comes from the database as a double
// whose exact product has at most eight decimals (45.045 may arrive as 45.044999999999995): it is
// read to eight decimals first, never through the money's four.
Currency laBan(Currency suma)
{
    const qint64 raw = suma.raw();
    const qint64 bani = (raw >= 0 ? raw + 50 : raw - 50) / 100;
    return Currency::fromRaw(bani * 100);
}

Currency laBan(const Value &v)
{
    if (v.isNull() || isEmptyText(v))
        return Currency();
    if (v.kind() == Value::Kind::Currency)
        return laBan(v.toCurrency());
    const double exact = VbMath::roundDecimal(v.toDouble(), 8, VbMath::RoundMode::HalfEven);
    return Currency::fromDouble(VbMath::roundDecimal(exact, 2, VbMath::RoundMode::HalfAwayFromZero));
}

// A header's rate is none (Null, empty, 0 as older rows keep it) or a rate; anything else is
// refused with the rate's message.
bool cursRefuzat(const Value &curs)
{
    if (curs.isNull() || isEmptyText(curs) || curs.toDouble() == 0)
        return false;
    const QString refuz = CursValutar::Refuz(curs.toDouble());
    if (refuz.isEmpty())
        return false;
    MsgBoxEx(refuz, vbExclamation);
    return true;
}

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
                                 "OR coalesce(n.Asistenta, 0) <> 0 OR EXISTS (SELECT 1 FROM CV_Nota_Calculatie_Articole a "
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

// Amounts to convert and no rate to convert them at: refused, with the transaction rolled back.
bool faraCursRefuz(Transaction &t, double curs, const Value &key, const QString &urmare)
{
    if (CursValutar::esteCurs(curs))
        return false;
    const QString coduri = valuteDeConvertit(t.connection(), key);
    if (coduri.isEmpty())
        return false;
    t.rollback();
    MsgBoxEx(QStringLiteral("Lipseste cursul valutar pentru %1: %2").arg(coduri, urmare), vbExclamation);
    return true;
}

// The fixed invoice articles that the regeneration writes, in the order it writes them.
enum ArticolFix { Depozitare = 1, Comision = 2, Manipulare = 3, Intermediar = 5, DVI = 6, Asistenta = 7, Vama = 8 };

}

cBLLFacturaImport::cBLLFacturaImport() : cBLLBase(PkName(), QString())
{
    bindMember(QStringLiteral("DataScadenta"), m_v.DataScadenta);
    bindMember(QStringLiteral("ID_Tarif"), m_v.ID_Tarif);
    bindMember(QStringLiteral("IsImport"), m_v.IsImport);
    bindMember(QStringLiteral("IsTAROM"), m_v.IsTAROM);
    bindMember(QStringLiteral("IsStorno"), m_v.IsStorno);
    bindMember(QStringLiteral("Observatii"), m_v.Observatii);
    bindMember(QStringLiteral("Explicatie"), m_v.Explicatie);
    defineProperty(QStringLiteral("Pk"), [this] { return Value(m_v.Pk); },
                   [](const Value &) { throw TvError(383, QStringLiteral("Property is read-only: Pk")); });
    defineProperty(QStringLiteral("PkName"), [] { return Value(PkName()); },
                   [](const Value &) { throw TvError(383, QStringLiteral("Property is read-only: PkName")); });
    bindMember(QStringLiteral("ID_Client"), m_v.ID_Client);
    bindMember(QStringLiteral("ID_Deviza"), m_v.ID_Deviza);
    bindMember(QStringLiteral("Data"), m_v.Data);
    bindMember(QStringLiteral("Nr"), m_v.Nr);
    defineProperty(QStringLiteral("CotaTVA"), [this] { return Value(int(m_v.CotaTVA)); }, [this](const Value &v) {
        if (v.isNull())
            throw TvError(94, QStringLiteral("Invalid use of Null"));
        double number = 0;
        if (isEmptyText(v))
            number = 0;
        else if (v.isString() && VbMath::parseLocaleNumber(v.toString().trimmed(), &number))
            ;
        else
            number = v.toDouble();
        m_v.CotaTVA = VbMath::CByte(number);
    });
    defineProperty(QStringLiteral("Curs"), [this] { return m_v.Curs; }, [this](const Value &v) {
        if (v.isNull() || isEmptyText(v) || (v.isString() && v.toString().trimmed().isEmpty())) {
            m_v.Curs = Value::null();
            return;
        }
        if (v.isString()) {
            double number = 0;
            if (!VbMath::parseLocaleNumber(v.toString().trimmed(), &number))
                throw TvError(13, QStringLiteral("Type mismatch"));
            m_v.Curs = Value(number);
            return;
        }
        m_v.Curs = Value(v.toDouble());
    });
    bindMember(QStringLiteral("InLei"), m_v.InLei);
}

Currency cBLLFacturaImport::TVALinie(Currency valoare, int cota)
{
    // raw is in ten-thousandths: raw * cota / 100 is the VAT in ten-thousandths, / 100 more in cents.
    const __int128 scaled = __int128(valoare.raw()) * cota;
    const __int128 div = 10000;
    __int128 cents = scaled / div;
    const __int128 rest = scaled % div;
    if (rest * 2 >= div)
        ++cents;
    else if (rest * 2 <= -div)
        --cents;
    return Currency::fromRaw(qint64(cents * 100));
}

double cBLLFacturaImport::curs() const
{
    return m_v.Curs.isNull() || m_v.Curs.isEmpty() ? 0.0 : m_v.Curs.toDouble();
}

void cBLLFacturaImport::GetFactura(qint32 Pk)
{
    m_recordset = sessionConnection().query(QStringLiteral("SELECT * FROM CV_Factura_Import WHERE ID_FacturaImport = ?"),
                                            {Value(Pk)});
    Reset();
    m_incarcat.clear();
    for (int i = 0; m_recordset.recordCount() > 0 && i < m_recordset.fieldCount(); ++i)
        m_incarcat.append(m_recordset.valueAt(0, i));
    Recordset2Prop(m_recordset);
}

void cBLLFacturaImport::Recordset2Prop(const Recordset &recordset)
{
    try {
        if (recordset.isNone() || recordset.bof() || recordset.eof())
            return;
        m_v.Pk = recordset.value(PkName()).toInt();
        copyFromRecordset(recordset);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Recordset2Prop"), kWhere, 10);
    }
}

void cBLLFacturaImport::Reset()
{
    m_v.CotaTVA = 0;
    m_v.Curs = Value::null();
    m_v.Data = Clock::today();
    m_v.ID_Client = 0;
    m_v.ID_Deviza.clear();
    m_v.Explicatie.clear();
    m_v.InLei = true;
    m_v.Nr.clear();
    m_v.IsStorno = false;
    m_v.Pk = 0;
}

void cBLLFacturaImport::Controls2Prop(const QObject *form)
{
    cBLLBase::Controls2Prop(form);
}

bool cBLLFacturaImport::Add()
{
    int line = 10;
    try {
        if (!m_v.IsStorno && cursRefuzat(m_v.Curs))
            return false;
        Transaction t;
        const Connection cn = t.connection();
        const qint32 key = insertRow(cn, kTable);
        line = 20;
        kept(cn, QStringLiteral("UPDATE CV_Factura_Import SET UserName = ? WHERE ID_FacturaImport = ?"),
             {Value(gUserName), Value(key)});
        QList<Value> scris = storedRow(cn, kTable, Value(key));
        t.commit();
        m_v.Pk = key;
        m_incarcat = std::move(scris);
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Add"), kWhere, line);
        return false;
    }
}

bool cBLLFacturaImport::validataRefuz(Transaction &t, const QString &message) const
{
    if (stearsaRefuz(t))
        return true;
    if (!validata(t.connection()))
        return false;
    t.rollback();
    MsgBoxEx(message, vbExclamation);
    return true;
}

bool cBLLFacturaImport::stearsaRefuz(Transaction &t) const
{
    if (scalarKept(t.connection(), QStringLiteral("SELECT EXISTS (SELECT 1 FROM CV_Factura_Import WHERE ID_FacturaImport = ?)"),
                   {Value(m_v.Pk)})
            .toBool())
        return false;
    t.rollback();
    MsgBoxEx(QStringLiteral("Factura nu mai exista."), vbExclamation);
    return true;
}

bool cBLLFacturaImport::stornoRefuz(Transaction &t) const
{
    if (!scalarKept(t.connection(), QStringLiteral("SELECT IsStorno FROM CV_Factura_Import WHERE ID_FacturaImport = ?"),
                    {Value(m_v.Pk)})
             .toBool())
        return false;
    t.rollback();
    MsgBoxEx(kStornoCopie, vbExclamation);
    return true;
}

bool cBLLFacturaImport::schimbataRefuz(Transaction &t) const
{
    if (storedRow(t.connection(), kTable, Value(m_v.Pk)) == m_incarcat)
        return false;
    t.rollback();
    MsgBoxEx(QStringLiteral("Factura a fost modificata la alta statie de lucru dupa ce ati deschis-o: redeschideti factura."),
             vbExclamation);
    return true;
}

bool cBLLFacturaImport::stornataRefuz(Transaction *t, const QString &message) const
{
    if (!Stornata())
        return false;
    if (t)
        t->rollback();
    MsgBoxEx(message, vbExclamation);
    return true;
}

bool cBLLFacturaImport::Update()
{
    int line = 10;
    try {
        if (cursRefuzat(m_v.Curs))
            return false;
        if (Validata()) {
            MsgBoxEx(kValidataNuModificati, vbExclamation);
            return false;
        }
        if (m_v.Pk == 0)
            return false;
        line = 20;
        Transaction t;
        const Connection cn = t.connection();
        if (validataRefuz(t, kValidataNuModificati))   // posted at another workstation meanwhile
            return false;
        if (stornoRefuz(t) || schimbataRefuz(t))
            return false;
        line = 30;
        updateRow(cn, kTable, Value(m_v.Pk));
        cn.execute(QStringLiteral("UPDATE CV_Factura_Import SET UserName = ? WHERE ID_FacturaImport = ?"),
                   {Value(gUserName), Value(m_v.Pk)});
        QList<Value> scris = storedRow(cn, kTable, Value(m_v.Pk));
        line = 40;
        t.commit();
        m_incarcat = std::move(scris);
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Update"), kWhere, line);
        return false;
    }
}

bool cBLLFacturaImport::lunaInchisa(const QString &ce) const
{
    if (!Module1::EsteInchisa(m_v.Data))
        return false;
    MsgBoxEx(QStringLiteral("Luna: %1 %2 este inchisa din contabilitate\n%3")
                 .arg(m_v.Data.isValid() ? m_v.Data.month() : 0)
                 .arg(m_v.Data.isValid() ? m_v.Data.year() : 0)
                 .arg(ce),
             vbExclamation);
    return true;
}

void cBLLFacturaImport::stergeNote(const Connection &c) const
{
    const qint64 inregistrate = scalarKept(c, QStringLiteral("SELECT count(*) FROM CV_Factura_NDI WHERE ID_FacturaImport = ?"),
                                           {Value(m_v.Pk)}).toLongLong();
    if (inregistrate > 0) {
        kept(c, QStringLiteral("DELETE FROM KO_LINII WHERE NDI IN (SELECT NDI FROM CV_Factura_NDI WHERE ID_FacturaImport = ?)"),
             {Value(m_v.Pk)});
        kept(c, QStringLiteral("DELETE FROM CV_Factura_NDI WHERE ID_FacturaImport = ?"), {Value(m_v.Pk)});
        return;
    }
    // Posted before notes were recorded: its number and date, less the notes of other invoices.
    kept(c, QStringLiteral("DELETE FROM KO_LINII WHERE DOC = ? AND DATAINR = ? AND NDI NOT IN (SELECT NDI FROM CV_Factura_NDI)"),
         {Value(m_v.Nr), Value(m_v.Data)});
}

bool cBLLFacturaImport::Delete()
{
    int line = 10;
    try {
        if (m_v.Pk != 0 && !m_v.IsStorno && Validata()) {
            MsgBoxEx(QStringLiteral("Factura este validata"), vbExclamation);
            return false;
        }
        if (m_v.Pk != 0 && stornataRefuz(nullptr, kStornataNuStergeti))
            return false;
        if (m_v.Pk == 0) {
            MsgBoxEx(QStringLiteral("Trebuie sa selectati o factura"), vbInformation);
            return false;
        }
        if (m_v.IsStorno && lunaInchisa(QStringLiteral("Nu puteti sterge o factura storno dintr-o perioada inchisa")))
            return false;
        line = 20;
        Transaction t;
        const Connection cn = t.connection();
        // Checked again under the write lock: another workstation may have deleted, posted or
        // stornoed it.
        if (stearsaRefuz(t))
            return false;
        if (!m_v.IsStorno && validataRefuz(t, QStringLiteral("Factura este validata")))
            return false;
        if (stornataRefuz(&t, kStornataNuStergeti))
            return false;
        line = 30;
        const Value key(m_v.Pk);
        cn.execute(QStringLiteral("DELETE FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ?"), {key});
        cn.execute(QStringLiteral("DELETE FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ?"), {key});
        cn.execute(QStringLiteral("DELETE FROM CV_Factura_Note_Calculatie WHERE ID_Factura = ?"), {key});
        line = 40;
        if (m_v.IsStorno) {
            stergeNote(cn);
            cn.execute(QStringLiteral("DELETE FROM CV_Factura_Storno WHERE ID_FacturaStorno = ?"), {key});
        } else {
            cn.execute(QStringLiteral("DELETE FROM CV_Factura_NDI WHERE ID_FacturaImport = ?"), {key});
        }
        line = 50;
        cn.execute(QStringLiteral("DELETE FROM CV_Factura_Import WHERE ID_FacturaImport = ?"), {key});
        t.commit();
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Delete"), kWhere, line);
        return false;
    }
}

Recordset cBLLFacturaImport::getFacturi() const
{
    return Module1::getDisconectedRecordset(
        QStringLiteral("SELECT * FROM CV_Factura_Import WHERE ID_FacturaImport NOT IN "
                       "(SELECT ID_FacturaImport FROM qryFacturiValidate) ORDER BY Data DESC"));
}

Recordset cBLLFacturaImport::getFacturiVanzari(const QString &sCriteria, const QList<Value> &params)
{
    try {
        QString sql = kVanzari;
        if (!sCriteria.isEmpty())
            sql += QStringLiteral(" WHERE ") + sCriteria;
        return Connection::openConnectionString(gConnectionString).query(sql, params);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("getFacturiVanzari"), kWhere, 10);
        return Recordset();
    }
}

Recordset cBLLFacturaImport::getNoteCalculatie() const
{
    if (m_v.Pk == 0)
        return Recordset();
    return Module1::getDisconectedRecordset(
        QStringLiteral("SELECT n.ID_NotaCalculatie, n.Nr, n.Data, "
                       "CASE WHEN l.ID_NotaCalculatie IS NULL THEN 'NU' ELSE 'DA' END AS Inchisa, n.ID_Beneficiar, "
                       "l.ID_Factura, s.ID_FacturaStorno, CASE WHEN %1 THEN 'LEI' ELSE n.ID_Deviza END AS DEVIZA "
                       "FROM CV_Nota_Calculatie n "
                       "LEFT JOIN CV_Factura_Note_Calculatie l ON n.ID_NotaCalculatie = l.ID_NotaCalculatie "
                       "LEFT JOIN CV_Factura_Storno s ON l.ID_Factura = s.ID_Factura "
                       "WHERE s.ID_FacturaStorno IS NULL AND (l.ID_Factura IS NULL OR l.ID_Factura = ?) "
                       "AND n.ID_Beneficiar = ? ORDER BY n.Data, n.ID_NotaCalculatie")
            .arg(lei("n.ID_Deviza")),
        {Value(m_v.Pk), Value(m_v.ID_Client)});
}

Recordset cBLLFacturaImport::getFacturaEmpty() const
{
    return sessionConnection().query(QStringLiteral("SELECT * FROM CV_Factura_Import WHERE 0"));
}

Recordset cBLLFacturaImport::GetDetaliiFIXE() const
{
    return sessionConnection().query(
        QStringLiteral("SELECT rowid, *, TVA + PretTFT AS Total FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ? "
                       "ORDER BY rowid"),
        {Value(m_v.Pk)});
}

UpdatableRecordset cBLLFacturaImport::GetDetalii() const
{
    // The lines have no key of their own: the grid writes them back by rowid.
    return sessionConnection().queryUpdatable(
        QStringLiteral("SELECT rowid, * FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? ORDER BY rowid"),
        {Value(m_v.Pk)});
}

bool cBLLFacturaImport::AddNotaCalculatie(qint32 lIDNotaCalculatie)
{
    int line = 10;
    try {
        if (m_v.Pk == 0)
            return false;
        cBLLNotaCalculatie nota;
        Recordset rs;
        nota.getNotaCalculatie(lIDNotaCalculatie, rs);
        if (nota.Pk() != lIDNotaCalculatie)
            throw TvError(3021, QStringLiteral("Nota de calculatie %1 nu exista.").arg(lIDNotaCalculatie));
        line = 20;
        // A note in lei is billed on any invoice; one in a currency only on an invoice in it.
        const Value codNota = nota.ID_Deviza();
        if (!Lei::esteLei(codNota)
            && (Lei::esteLei(Value(m_v.ID_Deviza)) || codNota.toString().trimmed().compare(m_v.ID_Deviza.trimmed(), Qt::CaseInsensitive) != 0)) {
            MsgBoxEx(QStringLiteral("Deviza de pe factura nu este aceeasi cu cea de pe nota de calculatie: ") + codNota.toString(),
                     vbExclamation);
            return false;
        }
        line = 30;
        Transaction t;
        if (validataRefuz(t, kValidataNuModificati) || stornoRefuz(t))
            return false;
        t.connection().execute(QStringLiteral("INSERT INTO CV_Factura_Note_Calculatie (ID_Factura, ID_NotaCalculatie) VALUES (?, ?)"),
                               {Value(m_v.Pk), Value(lIDNotaCalculatie)});
        line = 40;
        if (!InsertDetFIXE(t))
            return false;
        t.commit();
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

bool cBLLFacturaImport::RemoveNotaCalculatie(qint32 lIDNotaCalculatie)
{
    return scrieNevalidata(QStringLiteral("RemoveNotaCalculatie"), [&](Transaction &t, int &line) {
        line = 20;
        t.connection().execute(QStringLiteral("DELETE FROM CV_Factura_Note_Calculatie WHERE ID_NotaCalculatie = ? AND ID_Factura = ?"),
                               {Value(lIDNotaCalculatie), Value(m_v.Pk)});
        line = 30;
        return InsertDetFIXE(t);
    });
}

bool cBLLFacturaImport::scrieNevalidata(const QString &procedure, const std::function<bool(Transaction &, int &)> &scrie)
{
    int line = 10;
    try {
        if (m_v.Pk == 0)
            return false;
        Transaction t;
        if (validataRefuz(t, kValidataNuModificati) || stornoRefuz(t))
            return false;
        if (!scrie(t, line))
            return false;
        t.commit();
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, procedure, kWhere, line);
        return false;
    }
}

bool cBLLFacturaImport::InsertDetFIXE(Transaction &t)
{
    int line = 10;
    try {
        const Connection cn = t.connection();
        m_v.Curs = Value(curs());
        if (!m_v.IsImport)
            m_v.CotaTVA = 0;
        const Value key(m_v.Pk);
        const Value rate(curs());
        const int cota = m_v.CotaTVA;
        if (faraCursRefuz(t, curs(), key, QStringLiteral("sumele in valuta ale notelor de calculatie nu pot fi facturate")))
            return false;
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
        // One grouped sum over the attached notes; ?1 is the invoice, ?2 the rate.
        const QString note = QStringLiteral(" FROM CV_Nota_Calculatie n JOIN CV_Factura_Note_Calculatie l "
                                            "ON n.ID_NotaCalculatie = l.ID_NotaCalculatie ");
        const auto suma = [&](const QString &expression, const QString &more = QString()) {
            return laBan(scalarKept(cn, QStringLiteral("SELECT SUM(%1)").arg(expression) + note + more
                                            + QStringLiteral(" WHERE l.ID_Factura = ?1"),
                                    {key, rate}));
        };
        // An amount flagged as in the note's currency is converted, unless the note is in lei.
        const auto inValuta = [&](const char *amount, const char *flag) {
            return QStringLiteral("CASE WHEN n.%2 AND NOT %3 THEN coalesce(n.%1, 0) * ?2 ELSE coalesce(n.%1, 0) END")
                .arg(QLatin1String(amount), QLatin1String(flag), lei("n.ID_Deviza"));
        };
        const Currency depozit = suma(inValuta("Depozitare", "HDDepozitare"));
        fix(Depozitare, gDenDepozitare, depozit, TVALinie(depozit, cota));
        line = 40;
        const Currency vama = suma(inValuta("Comision", "HDComision"));
        fix(Vama, QStringLiteral("Valori platite in vama"), vama, Currency());
        line = 50;
        const Currency comision = suma(QStringLiteral("(%1) * coalesce(f.CantMax, 0) / 100").arg(inValuta("Comision", "HDComision")),
                                       QStringLiteral(" JOIN CV_Tarife_Articole_Fixe f ON f.ID_TARIF = n.ID_Tarif AND f.ID_ArticolFix = 2"));
        fix(Comision, gDenComision, comision, TVALinie(comision, cota));
        line = 60;
        const Currency manipulare = suma(inValuta("Manipulare", "HDManipulare"));
        fix(Manipulare, gDenManipulare, manipulare, TVALinie(manipulare, cota));
        line = 70;
        const Currency asistenta = suma(QStringLiteral("CASE WHEN NOT %1 THEN coalesce(n.Asistenta, 0) * ?2 ELSE coalesce(n.Asistenta, 0) END")
                                            .arg(lei("n.ID_Deviza")));
        fix(Asistenta, gDenAsistenta, asistenta, TVALinie(asistenta, cota));
        line = 80;
        {
            // One line per note: what the order's intermediary paid, with VAT when it pays VAT.
            Statement st(cn, QStringLiteral("SELECT (CASE WHEN %1 THEN 1 ELSE ?2 END) * coalesce(o.ValoareIntermediar, 0), "
                                            "coalesce(t.PlatesteTVA, 0)")
                                     .arg(lei("o.ID_DevizaIntermediar"))
                                 + note
                                 + QStringLiteral("JOIN CV_Comanda_Import o ON n.ID_Comanda = o.ID_Comanda "
                                                  "LEFT JOIN CV_Cerere_Transfer_Detalii d ON o.ID_CerereTransfer = d.ID_CerereTransfer "
                                                  "LEFT JOIN CV_Cerere_Transfer c ON d.ID_CTAntet = c.ID_CerereTransferAntet "
                                                  "LEFT JOIN KO_TER t ON c.ID_Intermediar = t.COD "
                                                  "WHERE l.ID_Factura = ?1 ORDER BY n.ID_NotaCalculatie"),
                         Statement::Reuse::Kept);
            st.bind({key, rate});
            QList<std::pair<Currency, bool>> randuri;
            while (st.step())
                randuri.append({laBan(st.column(0)), st.column(1).toBool()});
            st.reset();
            for (const auto &[valoare, platesteTVA] : randuri)
                fix(Intermediar, gDenManipAnterioare, valoare, platesteTVA ? TVALinie(valoare, cota) : Currency());
        }
        line = 90;
        const Currency dvi = suma(QStringLiteral("CASE WHEN %1 THEN 1 ELSE ?2 END * coalesce(d.Valoare, 0) * coalesce(d.NrArticole, 0)")
                                      .arg(lei("d.ID_Deviza")),
                                  QStringLiteral(" JOIN CV_Nota_Calculatie_DVI d ON d.ID_NotaCalculatie = n.ID_NotaCalculatie"));
        fix(DVI, gDenIntocmireDVI, dvi, TVALinie(dvi, cota));

        line = 100;
        {
            // One article line per name and code over the notes' articles.
            Statement st(cn, QStringLiteral("SELECT a.ID_Articol, a.Articol, SUM(CASE WHEN a.HDDeviza AND NOT %1 THEN ?2 ELSE 1 END "
                                            "* coalesce(a.PretTotal, 0)) FROM CV_Nota_Calculatie_Articole a "
                                            "JOIN CV_Nota_Calculatie n ON n.ID_NotaCalculatie = a.ID_NotaCalculatie "
                                            "JOIN CV_Factura_Note_Calculatie l ON l.ID_NotaCalculatie = n.ID_NotaCalculatie "
                                            "WHERE l.ID_Factura = ?1 GROUP BY a.Articol, a.ID_Articol ORDER BY a.Articol, a.ID_Articol")
                                     .arg(lei("n.ID_Deviza")),
                         Statement::Reuse::Kept);
            st.bind({key, rate});
            struct Articol {
                Value cod, denumire;
                Currency total;
            };
            QList<Articol> articole;
            while (st.step())
                articole.append({st.column(0), st.column(1), laBan(st.column(2))});
            st.reset();
            for (const Articol &a : articole) {
                if (a.total == Currency())
                    continue;
                const Currency tva = TVALinie(a.total, cota);
                kept(cn, QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Denumire, Cant, PretFT, "
                                        "PretTFT, TVA, Modificabil, Total) VALUES (?, ?, ?, 1, ?, ?, ?, 0, ?)"),
                     {key, a.cod, a.denumire, Value(a.total), Value(a.total), Value(tva), Value(a.total + tva)});
            }
        }
        line = 110;
        // Articles that carry no VAT, typed lines included.
        kept(cn, QStringLiteral("UPDATE CV_Factura_Import_Detalii SET TVA = 0, Total = PretTFT WHERE ID_FacturaImport = ? "
                                "AND ID_Articol IN (SELECT CODART FROM G_ARTMAG WHERE COTATVA = 0)"),
             {key});
        return true;
    } catch (const std::exception &e) {
        t.rollback();
        ErrorReport::report(e, QStringLiteral("InsertDetFIXE"), kWhere, line);
        return false;
    }
}

bool cBLLFacturaImport::CotaTVAAdmisa(int cota)
{
    if (cota >= 0 && cota <= 255)
        return true;
    MsgBoxEx(QStringLiteral("Cota TVA trebuie sa fie intre 0 si 255"), vbExclamation);
    return false;
}

bool cBLLFacturaImport::SchimbaCotaTVA(int cota)
{
    if (!CotaTVAAdmisa(cota))
        return false;
    return scrieNevalidata(QStringLiteral("SchimbaCotaTVA"), [&](Transaction &t, int &line) {
        const Connection cn = t.connection();
        if (schimbataRefuz(t))
            return false;
        line = 20;
        const quint8 before = m_v.CotaTVA;
        m_v.CotaTVA = quint8(cota);
        Recordset linii = cn.query(QStringLiteral("SELECT rowid, PretTFT FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ?"),
                                   {Value(m_v.Pk)});
        for (int i = 0; i < linii.recordCount(); ++i) {
            const Currency valoare = money(linii.valueAt(i, 1));
            const Currency tva = TVALinie(valoare, m_v.IsImport ? cota : 0);
            cn.execute(QStringLiteral("UPDATE CV_Factura_Import_Detalii SET TVA = ?, Total = ? WHERE rowid = ?"),
                       {Value(tva), Value(valoare + tva), linii.valueAt(i, 0)});
        }
        line = 30;
        if (!InsertDetFIXE(t)) {
            m_v.CotaTVA = before;
            return false;
        }
        cn.execute(QStringLiteral("UPDATE CV_Factura_Import SET CotaTVA = ?, Curs = ?, IsImport = ? WHERE ID_FacturaImport = ?"),
                   {Value(int(m_v.CotaTVA)), m_v.Curs, Value(m_v.IsImport), Value(m_v.Pk)});
        m_incarcat = storedRow(cn, kTable, Value(m_v.Pk));
        return true;
    });
}

bool cBLLFacturaImport::SalveazaAntet(const QObject *form, int cota, bool tarom)
{
    const Valori inainte = m_v;
    const QList<Value> incarcat = m_incarcat;
    const auto refuz = [&] {
        m_v = inainte;
        m_incarcat = incarcat;
        return false;
    };
    try {
        Transaction t;
        if (cota != m_v.CotaTVA && !SchimbaCotaTVA(cota))
            return refuz();
        if (!RegulaTAROM(tarom))
            return refuz();
        Controls2Prop(form);
        if (!Update())
            return refuz();
        t.commit();
        return true;
    } catch (...) {
        refuz();
        throw;
    }
}

bool cBLLFacturaImport::RegulaTAROM(bool bifat)
{
    return scrieNevalidata(QStringLiteral("RegulaTAROM"), [&](Transaction &t, int &) {
        const Connection cn = t.connection();
        const Recordset linii = cn.query(QStringLiteral("SELECT rowid, PretTFT FROM CV_Factura_Import_Detalii_FIX "
                                                        "WHERE ID_FacturaImport = ? AND UCASE(Denumire) = UCASE(?)"),
                                         {Value(m_v.Pk), Value(gDenManipAnterioare)});
        for (int i = 0; i < linii.recordCount(); ++i)
            cn.execute(QStringLiteral("UPDATE CV_Factura_Import_Detalii_FIX SET TVA = ? WHERE rowid = ?"),
                       {Value(bifat ? Currency() : TVALinie(money(linii.valueAt(i, 1)), m_v.CotaTVA)), linii.valueAt(i, 0)});
        return true;
    });
}

bool cBLLFacturaImport::GetTotalFactura(Currency &Valoare, Currency &TVA, const Recordset *rstDetalii) const
{
    int line = 10;
    try {
        const Connection cn = sessionConnection();
        Valoare = Currency();
        TVA = Currency();
        const auto suma = [&](const QString &table) {
            Statement st(cn, QStringLiteral("SELECT PretTFT, TVA FROM %1 WHERE ID_FacturaImport = ?").arg(table), Statement::Reuse::Kept);
            st.bind({Value(m_v.Pk)});
            while (st.step()) {
                Valoare += money(st.column(0));
                TVA += money(st.column(1));
            }
        };
        suma(QStringLiteral("CV_Factura_Import_Detalii_FIX"));
        line = 20;
        if (!rstDetalii || rstDetalii->isNone()) {
            suma(QStringLiteral("CV_Factura_Import_Detalii"));
            return true;
        }
        line = 30;
        adunaLinii(*rstDetalii, Valoare, TVA);
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("GetTotalFactura"), kWhere, line);
        return false;
    }
}

bool cBLLFacturaImport::Valida(Value &Bookmark) const
{
    const Recordset linii = sessionConnection().query(
        QStringLiteral("SELECT rowid, Denumire, Cant, PretFT FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? ORDER BY rowid"),
        {Value(m_v.Pk)});
    for (int i = 0; i < linii.recordCount(); ++i) {
        QString lipsa;
        const Value denumire = linii.valueAt(i, 1);
        if (denumire.isNull() || denumire.toString().isEmpty())
            lipsa += QStringLiteral("Denumire articol , ");
        if (money(linii.valueAt(i, 2)) == Currency())
            lipsa += QStringLiteral("Cantitate , ");
        if (money(linii.valueAt(i, 3)) == Currency())
            lipsa += QStringLiteral("Pret Fara TVA, ");
        if (!lipsa.isEmpty()) {
            MsgBoxEx(QStringLiteral("Trebuiesc completate campurile: ") + lipsa, vbInformation);
            Bookmark = linii.valueAt(i, 0);
            return false;
        }
    }
    return true;
}

QString cBLLFacturaImport::getJurnalFam() const
{
    return jurnal(sessionConnection());
}

QString cBLLFacturaImport::jurnal(const Connection &cn) const
{
    const Value familie = scalarKept(cn,
                                     QStringLiteral("SELECT f.CODJURNAL FROM CV_Factura_Import_Detalii d "
                                                    "JOIN G_ARTMAG a ON a.CODART = d.ID_Articol JOIN G_FAMART f ON f.COD = a.FAMART "
                                                    "WHERE d.ID_FacturaImport = ? ORDER BY d.rowid LIMIT 1"),
                                     {Value(m_v.Pk)});
    if (!familie.isNull() && !familie.toString().trimmed().isEmpty())
        return familie.toString();
    const Value implicit = scalarKept(cn, QStringLiteral("SELECT JURFACCLI FROM KO_PAR"), {});
    return implicit.isNull() ? QString() : implicit.toString().trimmed();
}

bool cBLLFacturaImport::Validata() const
{
    return validata(sessionConnection());
}

bool cBLLFacturaImport::validata(const Connection &c) const
{
    return scalarKept(c,
                      QStringLiteral("SELECT EXISTS (SELECT 1 FROM qryFacturiValidate WHERE ID_FacturaImport = ?)"),
                      {Value(m_v.Pk)})
        .toBool();
}

bool cBLLFacturaImport::Stornata() const
{
    return scalarKept(sessionConnection(), QStringLiteral("SELECT EXISTS (SELECT 1 FROM CV_Factura_Storno WHERE ID_Factura = ?)"),
                      {Value(m_v.Pk)})
        .toBool();
}

bool cBLLFacturaImport::DeleteNoteContabile()
{
    int line = 10;
    try {
        if (lunaInchisa(QStringLiteral("Nu puteti anula validarea unei facturi dintr-o perioada inchisa")))
            return false;
        line = 20;
        Transaction t;
        if (stearsaRefuz(t))
            return false;
        // The storno's reversal would stand alone in the ledger.
        if (stornataRefuz(&t, QStringLiteral("Factura a fost stornata: stergeti intai factura storno, apoi anulati validarea")))
            return false;
        stergeNote(t.connection());
        t.commit();
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("DeleteNoteContabile"), kWhere, line);
        return false;
    }
}

bool cBLLFacturaImport::AddNoteContabile(const Recordset *rstDetalii)
{
    int line = 10;
    try {
        if (m_v.Pk == 0) {
            MsgBoxEx(QStringLiteral("Trebuie sa selectati o factura"), vbInformation);
            return false;
        }
        if (lunaInchisa(QStringLiteral("Nu puteti genera facturi intr-o perioada inchisa")))
            return false;
        if (!m_v.IsStorno && !Module1::InPerioadaCulegere(m_v.Data)) {
            MsgBoxEx(QStringLiteral("Data factura trebuie sa fie intre: %1-%2")
                         .arg(gDataIC.toString(QStringLiteral("dd/MM/yyyy")), gDataSC.toString(QStringLiteral("dd/MM/yyyy"))));
            return false;
        }
        line = 20;
        Transaction t;
        if (validataRefuz(t, QStringLiteral("Factura a fost validata, nu mai puteti valida inca o data")))
            return false;
        if (faraCursRefuz(t, curs(), Value(m_v.Pk), QStringLiteral("factura nu poate fi validata")))
            return false;
        line = 30;
        if (!posteaza(t, rstDetalii))
            return false;
        t.commit();
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("AddNoteContabile"), kWhere, line);
        return false;
    }
}

bool cBLLFacturaImport::posteaza(Transaction &t, const Recordset *rstDetalii)
{
    const Connection cn = t.connection();
    const auto refuz = [&t](const QString &message) {
        t.rollback();
        MsgBoxEx(message, vbExclamation);
        return false;
    };
    const QString contClient = gContClient.trimmed();
    if (contClient.isEmpty())
        return refuz(QStringLiteral("Contul clientilor nu este stabilit in parametrii societatii: factura nu poate fi validata"));

    // The lines once, with their revenue accounts: V, T, P and R come from the same numbers,
    // but for the article lines of the window's grid when it gives them.
    const bool grila = rstDetalii && !rstDetalii->isNone();
    Currency V, T;
    if (grila)
        adunaLinii(*rstDetalii, V, T);
    Currency P;
    std::map<QString, Currency> venituri;
    bool faraCont = false;
    const auto laVenit = [&](const Value &cont, Currency valoare) {
        if (cont.isNull() || cont.toString().trimmed().isEmpty())
            faraCont = true;
        else
            venituri[cont.toString().trimmed()] += valoare;
    };
    eachRow(cn,
            QStringLiteral("SELECT x.ID_Articol, x.PretTFT, c.Cont, c.ID_ArticolFix IS NOT NULL, x.TVA "
                           "FROM CV_Factura_Import_Detalii_FIX x LEFT JOIN CV_ArticoleFixeConturi c "
                           "ON c.ID_ArticolFix = x.ID_Articol WHERE x.ID_FacturaImport = ?"),
            {Value(m_v.Pk)}, [&](const Statement &st) {
                const int articol = st.column(0).toInt();
                const Currency valoare = money(st.column(1));
                V += valoare;
                T += money(st.column(4));
                if (articol == 8 || articol == 4)
                    P += valoare;
                if (articol != 8 && st.column(3).toBool())
                    laVenit(st.column(2), valoare);
            });
    eachRow(cn,
            QStringLiteral("SELECT d.PretTFT, f.CONTVEN, f.COD IS NOT NULL, d.TVA FROM CV_Factura_Import_Detalii d "
                           "LEFT JOIN G_ARTMAG a ON a.CODART = d.ID_Articol LEFT JOIN G_FAMART f ON f.COD = a.FAMART "
                           "WHERE d.ID_FacturaImport = ?"),
            {Value(m_v.Pk)}, [&](const Statement &st) {
                if (!grila) {
                    V += money(st.column(0));
                    T += money(st.column(3));
                }
                // No article or family: nothing credits it, and the balance refuses.
                if (st.column(2).toBool())
                    laVenit(st.column(1), money(st.column(0)));
            });
    if (faraCont)
        return refuz(QStringLiteral("Un articol al facturii nu are cont de venit (familia articolului sau articolul fix): "
                                    "factura nu poate fi validata"));
    if (T != Currency() && gTVAVanzare.trimmed().isEmpty())
        return refuz(QStringLiteral("Contul de TVA colectata nu este stabilit in parametrii societatii: factura nu poate fi validata"));
    if (P != Currency() && gContPlataBeneficiar.trimmed().isEmpty())
        return refuz(QStringLiteral("Contul platilor in numele clientului nu este stabilit in parametrii societatii: "
                                    "factura nu poate fi validata"));
    Currency credit = T + P;
    for (const auto &[cont, r] : venituri)
        credit += r;
    if (credit != V + T)
        return refuz(QStringLiteral("Nota contabila a facturii nu este echilibrata (debit %1, credit %2): verificati conturile de "
                                    "venit ale articolelor")
                         .arg(VbMath::formatStandard((V + T).toDouble()), VbMath::formatStandard(credit.toDouble())));
    const QString codJurnal = jurnal(cn);
    if (codJurnal.isEmpty())
        return refuz(QStringLiteral("Jurnalul facturilor de client nu este stabilit: factura nu poate fi validata"));

    // Storno: in red, every amount negated; otherwise the sides change places.
    const bool negru = m_v.IsStorno && gStornareNegru;
    const bool inversat = m_v.IsStorno && !gStornareNegru;
    const bool valuta = !Lei::esteLei(Value(m_v.ID_Deviza)) && !m_v.IsImport;
    const double rata = curs();

    cBLLNoteContabile nota;
    cBLLNoteContabile::Valori &n = nota.valori();
    n.Jurnal = codJurnal;
    n.DataInr = m_v.Data;
    n.Doc = m_v.Nr;
    n.Expl = m_v.Observatii;
    n.DocExplicatie = m_v.IsImport ? m_v.Observatii : m_v.Observatii.left(10);
    n.CotaTVA = m_v.CotaTVA;
    n.DataScad = m_v.DataScadenta.isValid() ? Value(m_v.DataScadenta) : Value::null();
    n.Utilizator = gUserName;
    n.CodSucursala = gNumeBD.mid(6, 2);
    const auto scrie = [&](const QString &cont, Currency suma, bool laDebit, bool rotunjit, bool prima) {
        if (negru)
            suma = -suma;
        if (inversat)
            laDebit = !laDebit;
        n.Cont = cont;
        n.Debit = laDebit ? suma.toDouble() : 0.0;
        n.Credit = laDebit ? 0.0 : suma.toDouble();
        n.cod = QStringLiteral("LEI");
        n.Curs = 0;
        n.DevDebit = n.DevCredit = 0;
        if (valuta && rata > 0) {
            const Currency dev = rotunjit ? (suma / rata).rounded(2) : suma / rata;
            n.cod = m_v.ID_Deviza;
            n.Curs = rata;
            (laDebit ? n.DevDebit : n.DevCredit) = dev.toDouble();
        }
        n.Timp = Clock::now();
        nota.AddNota(cn, !prima);
    };
    n.Marca = m_v.Nr;
    n.Tert = Value(m_v.ID_Client);
    n.Cantit = 0;
    scrie(contClient, V + T, true, true, true);
    kept(cn, QStringLiteral("INSERT INTO CV_Factura_NDI (ID_FacturaImport, NDI) VALUES (?, ?)"), {Value(m_v.Pk), Value(n.NDI)});
    n.Marca = QString();
    n.Tert = Value::null();
    if (T != Currency())
        scrie(gTVAVanzare.trimmed(), T, false, true, false);
    if (P != Currency())
        scrie(gContPlataBeneficiar.trimmed(), P, false, true, false);
    n.Cantit = 1;
    for (const auto &[cont, r] : venituri)
        scrie(cont, r, false, false, false);
    kept(cn, QStringLiteral("UPDATE CV_Factura_Import SET DataValidare = ? WHERE ID_FacturaImport = ?"),
         {Value(Clock::now()), Value(m_v.Pk)});
    return true;
}

bool cBLLFacturaImport::Stornare()
{
    int line = 10;
    try {
        if (m_v.IsStorno) {
            MsgBoxEx(QStringLiteral("Factura este o factura storno, nu poate fi stornata"), vbExclamation);
            return false;
        }
        if (!Validata()) {
            MsgBoxEx(kNevalidataStornare, vbExclamation);
            return false;
        }
        if (stornataRefuz(nullptr, kStornataDeja))
            return false;
        if (lunaInchisa(QStringLiteral("Nu puteti storna o factura dintr-o perioada inchisa")))
            return false;
        line = 20;
        Transaction t;
        const Connection cn = t.connection();
        // Again under the write lock: another workstation may have deleted, un-posted or stornoed it.
        if (stearsaRefuz(t))
            return false;
        if (!validata(cn)) {
            t.rollback();
            MsgBoxEx(kNevalidataStornare, vbExclamation);
            return false;
        }
        if (stornataRefuz(&t, kStornataDeja))
            return false;
        line = 30;
        const qint32 original = m_v.Pk;
        const QList<Value> incarcat = m_incarcat;
        m_v.IsStorno = true;
        const bool added = Add();
        const qint32 storno = m_v.Pk;
        m_v.Pk = original;
        m_v.IsStorno = false;
        m_incarcat = incarcat;
        if (!added) {
            t.rollback();
            return false;
        }
        line = 40;
        cn.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, ID_Articol, Cant, PretValutaFT, PretFT, "
                                  "PretTFT, TVA, Modificabil, Denumire, Total) SELECT ?, ID_Articol, Cant, PretValutaFT, PretFT, "
                                  "PretTFT, TVA, Modificabil, Denumire, coalesce(PretTFT, 0) + coalesce(TVA, 0) "
                                  "FROM CV_Factura_Import_Detalii WHERE ID_FacturaImport = ? ORDER BY rowid"),
                   {Value(storno), Value(original)});
        line = 50;
        cn.execute(QStringLiteral("INSERT INTO CV_Factura_Import_Detalii_FIX (ID_FacturaImport, ID_Articol, Cant, PretValutaFT, PretFT, "
                                  "PretTFT, TVA, Denumire) SELECT ?, ID_Articol, Cant, PretValutaFT, PretFT, PretTFT, TVA, Denumire "
                                  "FROM CV_Factura_Import_Detalii_FIX WHERE ID_FacturaImport = ? ORDER BY rowid"),
                   {Value(storno), Value(original)});
        line = 60;
        cn.execute(QStringLiteral("INSERT INTO CV_Factura_Storno (ID_Factura, ID_FacturaStorno) VALUES (?, ?)"),
                   {Value(original), Value(storno)});
        line = 70;
        cBLLFacturaImport inversa;
        inversa.GetFactura(storno);
        if (!inversa.posteaza(t, nullptr))
            return false;
        line = 80;
        t.commit();
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Stornare"), kWhere, line);
        return false;
    }
}

bool cBLLFacturaImport::ArticolAreTVA(const Value &ID_Articol)
{
    if (ID_Articol.isNull() || isEmptyText(ID_Articol))
        return true;
    const Recordset r = sessionConnection().query(QStringLiteral("SELECT CotaTVA FROM G_ARTMAG WHERE CODART = ?"),
                                                  {Value(ID_Articol.toString())});
    if (r.recordCount() == 0)
        throw TvError(3021, QStringLiteral("Articolul ") + ID_Articol.toString() + QStringLiteral(" nu exista"));
    const Value cota = r.valueAt(0, 0);
    return !cota.isNull() && cota.toDouble() != 0;
}

cBLLFacturaImport::PretLinie cBLLFacturaImport::PreteazaLinie(qint32 ID_Tarif, const QString &ID_Articol, double cant,
                                                               Currency curs, int cota)
{
    PretLinie p;
    const Value found = sessionConnection().scalar(
        QStringLiteral("SELECT count(*) FROM CV_Tarife_Articole WHERE ID_Tarif = ? AND ID_Articol = ?"),
        {Value(ID_Tarif), Value(ID_Articol)});
    if (found.isNull() || found.toInt() == 0)
        return p;
    p.Found = true;
    const Currency unitar = Module1::GetTarifArticol(ID_Tarif, ID_Articol, p.InValuta);
    const Currency valoare = Module1::GetTarifCantitate(ID_Tarif, ID_Articol, float(cant));
    if (p.InValuta) {
        p.PretValutaFT = unitar;
        p.PretTFT = laBan(Value(valoare.toDouble() * curs.toDouble()));
        p.PretFT = curs * unitar;
    } else {
        p.PretTFT = laBan(valoare);
        p.PretFT = unitar;
    }
    p.TVA = TVALinie(p.PretTFT, ArticolAreTVA(Value(ID_Articol)) ? cota : 0);
    p.Total = p.PretTFT + p.TVA;
    return p;
}

cBLLFacturaImport::PretLinie cBLLFacturaImport::PretManual(const Value &ID_Articol, double cant, Currency pretFT, int cota)
{
    PretLinie p;
    p.Found = true;
    p.PretFT = pretFT;
    p.PretTFT = laBan(Value(pretFT.toDouble() * cant));
    p.TVA = TVALinie(p.PretTFT, ArticolAreTVA(ID_Articol) ? cota : 0);
    p.Total = p.PretTFT + p.TVA;
    return p;
}

cBLLFacturaImport::PretLinie cBLLFacturaImport::PretDinValuta(const Value &ID_Articol, double cant, double curs,
                                                               double pretValuta, int cota)
{
    PretLinie p;
    p.Found = true;
    p.InValuta = true;
    p.PretValutaFT = Currency::fromDouble(pretValuta);
    p.PretFT = Currency::fromDouble(VbMath::roundDecimal(curs * pretValuta, 2, VbMath::RoundMode::HalfAwayFromZero));
    p.PretTFT = laBan(Value(p.PretFT.toDouble() * cant));
    p.TVA = TVALinie(p.PretTFT, ArticolAreTVA(ID_Articol) ? cota : 0);
    p.Total = Currency::fromDouble(VbMath::roundDecimal((p.PretTFT + p.TVA).toDouble(), 2, VbMath::RoundMode::HalfAwayFromZero));
    return p;
}

bool cBLLFacturaImport::EsteTarifPublic() const
{
    const Recordset r = sessionConnection().query(QStringLiteral("SELECT IsPublic FROM CV_TARIF WHERE ID_Tarif = ?"),
                                                  {Value(m_v.ID_Tarif)});
    if (r.recordCount() == 0)
        return true;
    const Value v = r.valueAt(0, 0);
    return v.isNull() || v.toBool();
}

QString cBLLFacturaImport::getNrDVI() const
{
    const Recordset r = sessionConnection().query(
        QStringLiteral("SELECT o.NrDVI FROM CV_Factura_Note_Calculatie l "
                       "INNER JOIN CV_Nota_Calculatie n ON l.ID_NotaCalculatie = n.ID_NotaCalculatie "
                       "INNER JOIN CV_Comanda_Import o ON n.ID_Comanda = o.ID_Comanda WHERE l.ID_Factura = ? ORDER BY l.rowid"),
        {Value(m_v.Pk)});
    QStringList nr;
    for (int i = 0; i < r.recordCount(); ++i)
        nr << (r.valueAt(i, 0).isNull() ? QString() : r.valueAt(i, 0).toString());
    return nr.join(QStringLiteral(", "));
}

void cBLLFacturaImport::RepairDueDates()
{
    Transaction t;
    t.connection().execute(
        QStringLiteral("UPDATE CV_Factura_Import SET DataScadenta = ADDMONTHS(Data, 1) WHERE DataScadenta IS NULL"));
    t.commit();
}

Value cBLLFacturaImport::TarifClient(qint32 ID_Client)
{
    const Recordset r = sessionConnection().query(QStringLiteral("SELECT ID_TARIF FROM KO_TER WHERE COD = ?"), {Value(ID_Client)});
    return r.recordCount() == 0 ? Value::null() : r.valueAt(0, 0);
}
