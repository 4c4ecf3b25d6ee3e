/*
 * Holds one import order, a row of CV_Comanda_Import, and loads, checks, adds, updates and deletes
 * it. The constructor binds column names to members through cBLLBase. Rows, form controls and
 * property writes reach the members by name. Recordset2Prop and Controls2Prop fill the members,
 * and Add and Update write them. rememberRow records the stored row, so that later Update and
 * Delete refuse an order deleted or saved elsewhere since. An order is closed once a
 * CV_Nota_Calculatie row names it, which blocks both Update and Delete. When a write is already
 * open on the thread, Add hands its failures to that write's owner.
 */
#include "cBLLComandaImport.h"

#include "Clock.h"
#include "Lei.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Rounding.h"
#include "Session.h"
#include "Transaction.h"
#include "TvError.h"

#include <cmath>
#include <limits>

namespace {

const QString kWhere = QStringLiteral("Class Module cBLLComandaImport");
const QString kTable = QStringLiteral("CV_Comanda_Import");
const QString kClosedUpdate = QStringLiteral("Comanda este inchisa, nu se mai poate modifica");
// The base of application-defined error numbers (&H80040000) plus 100.
constexpr long kErrClosedUpdate = -2147221504L + 100;
const QString kComandaStearsa = QStringLiteral("Comanda nu mai exista.");
const QString kSelectatiComanda = QStringLiteral("Trebuie sa selectati o comanda");
const QString kCrLf = QStringLiteral("\r\n");
const QString kLinieCuComanda = QStringLiteral("Linia cererii de transfer are deja o comanda. Comanda nu a fost salvata.");

// Inside the insert's transaction: whether another order already stands on the request line.
bool linieCuComanda(const Connection &cn, qint32 linie)
{
    return linie != 0
        && !cn.scalar(QStringLiteral("SELECT 1 FROM CV_Comanda_Import WHERE ID_CerereTransfer = ? LIMIT 1"), {Value(linie)})
                .isNull();
}

// An empty text is stored as Null.
Value textOrNull(const QString &text)
{
    return text.isEmpty() ? Value::null() : Value(text);
}

}

// ID_Comanda is the key column. Each bound name then reads and writes its member, and Pk can only
// be read: setting it throws.
cBLLComandaImport::cBLLComandaImport() : cBLLBase(QStringLiteral("ID_Comanda"), QString())
{
    bindNullableText(QStringLiteral("ID_DevizaIntermediar"), m_ID_DevizaIntermediar);
    bindMember(QStringLiteral("ValoareIntermediar"), m_ValoareIntermediar);
    bindMember(QStringLiteral("UserName"), m_UserName);
    bindMember(QStringLiteral("DataValidare"), m_DataValidare);
    bindMember(QStringLiteral("ID_Deviza"), m_ID_Deviza);
    bindMember(QStringLiteral("Valoare"), m_Valoare);
    bindMember(QStringLiteral("ID_TipMarfa"), m_ID_TipMarfa);
    bindMember(QStringLiteral("ID_Beneficiar"), m_ID_Beneficiar);
    defineProperty(QStringLiteral("Pk"), [this] { return Value(m_Pk); },
                   [](const Value &) { throw TvError(383, QStringLiteral("Proprietatea Pk poate fi doar citita")); });
    bindNullableText(QStringLiteral("Nr"), m_Nr);
    bindMember(QStringLiteral("DataIntrare"), m_DataIntrare);
    bindMember(QStringLiteral("Agent"), m_Agent);
    bindMember(QStringLiteral("IntrareDirecta"), m_IntrareDirecta);
    bindMember(QStringLiteral("ID_CerereTransfer"), m_ID_CerereTransfer);
    bindMember(QStringLiteral("Expeditor"), m_Expeditor);
    bindMember(QStringLiteral("NrColete"), m_NrColete);
    bindMember(QStringLiteral("Greutate"), m_Greutate);
    bindMember(QStringLiteral("NrDVI"), m_NrDVI);
    bindMember(QStringLiteral("DataDVI"), m_DataDVI);
    // No intermediary agent (0) is stored as Null, the table's "none".
    defineNumeric(QStringLiteral("ID_Agent"), [this] { return agentStocat(); }, [this](const Value &v) {
        if (v.isNull())
            throw TvError(94, QStringLiteral("Valoare lipsa (Null) unde se cere o valoare"));
        // Null is refused. Empty or "" mean no agent and become 0, which agentStocat turns back
        // into Null.
        m_ID_Agent = v.isEmpty() || (v.isString() && v.toString().isEmpty()) ? 0 : v.toInt();
    });
}

Value cBLLComandaImport::agentStocat() const
{
    return m_ID_Agent == 0 ? Value::null() : Value(m_ID_Agent);
}

// sCriteria follows WHERE as written, with its '?' values taken from params. The mark is read on a
// fresh connection before the query and remembered with the row. With no recordset, the members
// stay as they were. The clone is kept for Controls2Prop, which needs the fields' names and types.
cBLLComandaImport &cBLLComandaImport::getComandaByCriteria(const QString &sCriteria, const QList<Value> &params)
{
    QString sql = QStringLiteral("SELECT * FROM CV_Comanda_Import");
    if (!sCriteria.isEmpty())
        sql += QStringLiteral(" WHERE ") + sCriteria;
    const Value marca = marcaDenominare(Connection::openConnectionString(gConnectionString));
    const Recordset rs = Module1::getDisconectedRecordset(sql, params);
    if (rs.isNone())
        return *this;
    m_Recordset = rs.clone();
    Recordset2Prop(rs);
    rememberRow(rs, marca);
    return *this;
}

// With no current row, the members stay as they were. The first field is taken as the key. Errors
// are reported here, not thrown.
void cBLLComandaImport::Recordset2Prop(const Recordset &recordset)
{
    try {
        if (recordset.isNone() || recordset.bof() || recordset.eof())
            return;
        m_Pk = recordset.value(0).toInt();
        copyFromRecordset(recordset);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Recordset2Prop"), kWhere, 30);
    }
}

// Each failing rule adds one line, and the lines are joined by CRLF. Example: value 0 and no DVI
// number give two lines, the value finding first. An empty text means nothing to report.
QString cBLLComandaImport::Validare() const
{
    // One finding a line, the missing DVI date among them.
    QStringList findings;
    if (m_Valoare == 0)
        findings << QStringLiteral("Valoarea trebuie sa fie mare decat 0 ");
    if (m_NrDVI.isEmpty())
        findings << QStringLiteral("Trebuie specificat Nr DVI ");
    if (m_NrColete == 0)
        findings << QStringLiteral("Nr Colete trebuie sa fie  mai mare decat 0");
    if (m_ID_TipMarfa == 0)
        findings << QStringLiteral("Trebuie specificat Tip Marfa");
    if (m_ID_Beneficiar == 0)
        findings << QStringLiteral("Trebuie specificat Beneficiarul");
    if (m_ID_Agent == 0)
        findings << QStringLiteral("Trebuie specificat Agentul Intermediar");
    if (m_Greutate == 0)
        findings << QStringLiteral("Greutatea trebuie sa fie mai mare ca 0");
    if (!m_DataDVI.isValid())
        findings << QStringLiteral("Trebuie specificata Data DVI");
    const QString nr = m_Nr.isNull() ? QString() : m_Nr.toString();
    if (nr.size() > 10)
        findings << QStringLiteral("Lungimea maxima a nr comanda este de 10 caractere: ") + nr;
    return findings.join(kCrLf);
}

// NaN is refused with the negative message. Anything above the largest float, infinity included,
// is too large to keep as a single; for example, 1e39 is refused.
QString cBLLComandaImport::RefuzGreutate(double kg)
{
    if (std::isnan(kg) || kg < 0)
        return QStringLiteral("Greutatea nu poate fi negativa");
    if (!(kg <= std::numeric_limits<float>::max()))
        return QStringLiteral("Greutatea este prea mare");
    return QString();
}

// The bound is 32767.5. 32767.4 passes, while 32767.5 and NaN are refused.
QString cBLLComandaImport::RefuzNrColete(double colete)
{
    if (std::isnan(colete) || colete < 0)
        return QStringLiteral("Nr Colete nu poate fi negativ");
    if (!(colete < 32767.5))
        return QStringLiteral("Nr Colete nu poate depasi 32767");
    return QString();
}

QString cBLLComandaImport::RefuzValoare(double valoare)
{
    // An amount beyond the money range would be stored as a float no document can bill.
    return Currency::canHold(valoare) ? QString() : QStringLiteral("Valoarea este prea mare");
}

// Returns only the first refusal, checking weight, then packages, then value. The weight is read
// back from its single-precision member.
QString cBLLComandaImport::RefuzValori() const
{
    QString refuz = RefuzGreutate(singleAsDouble(m_Greutate));
    if (refuz.isEmpty())
        refuz = RefuzNrColete(m_NrColete);
    if (refuz.isEmpty())
        refuz = RefuzValoare(m_Valoare);
    return refuz;
}

// Shows the refusal and returns true; returns false when the values pass.
bool cBLLComandaImport::refuzValori() const
{
    const QString refuz = RefuzValori();
    if (refuz.isEmpty())
        return false;
    MsgBoxEx(refuz, vbExclamation);
    return true;
}

// Only warns. Add, when not made from a transfer line, and Update both go on after the box.
void cBLLComandaImport::showValidare() const
{
    const QString text = Validare();
    if (!text.isEmpty())
        MsgBox(text, vbOKOnly | vbExclamation);
}

// The key and number are kept so that a refusal or failure leaves the object as it was. Made from
// a transfer line, the order drops any typed number and is numbered by its key. Otherwise the
// Validare findings are shown as a warning only.
bool cBLLComandaImport::Add(bool bFromCT)
{
    int line = 10;
    const qint32 oldPk = m_Pk;
    const Value oldNr = m_Nr;
    try {
        if (refuzValori())
            return false;
        if (bFromCT)
            m_Nr = Value::null();
        else
            showValidare();
        line = 20;
        Transaction t;
        const Connection cn = t.connection();
        line = 30;
        // One order per request line: said in words, not by the table's unique index.
        if (linieCuComanda(cn, m_ID_CerereTransfer)) {
            t.rollback();
            // Inside another write, its owner rolls back and reports.
            if (Transaction::openOnThisThread())
                throw TvError(3022, kLinieCuComanda);
            // The typed number comes back, as nothing was written.
            m_Nr = oldNr;
            MsgBoxEx(kLinieCuComanda, vbExclamation);
            return false;
        }
        // Example: a new key 57 makes Nr "57" below, written by the same transaction.
        m_Pk = insertRow(cn, kTable);
        line = 40;
        // Numbered by the key in the insert's own transaction: no other save sees it unnumbered.
        if (bFromCT || m_Nr.isNull()) {
            m_Nr = Value(QString::number(m_Pk));
            cn.execute(QStringLiteral("UPDATE CV_Comanda_Import SET Nr = ? WHERE ID_Comanda = ?"), {m_Nr, Value(m_Pk)});
        }
        // The row is read before the commit, so the one remembered is exactly what this
        // transaction stored.
        const QList<Value> saved = storedRow(cn, kTable, Value(m_Pk));
        line = 50;
        t.commit();
        rememberRow(Value(m_Pk), saved);
        return true;
    } catch (const std::exception &e) {
        // Restoring the key and number keeps a failed add from looking saved.
        m_Pk = oldPk;
        m_Nr = oldNr;
        // Added inside another write (an order made from a transfer line): its owner rolls back and reports.
        if (Transaction::openOnThisThread())
            throw;
        MsgBox(ErrorReport::text(ErrorReport::numberOf(e), ErrorReport::descriptionOf(e), QStringLiteral("Add"), kWhere, line));
        return false;
    }
}

// Reads the stored declarant through its own connection, not the Agent member, so a change typed
// here does not pass the check.
QString cBLLComandaImport::refuzDeclarant() const
{
    const Value stored = Connection::openConnectionString(gConnectionString)
                             .scalar(QStringLiteral("SELECT Agent FROM CV_Comanda_Import WHERE ID_Comanda = ?"), {Value(m_Pk)});
    const QString agent = stored.isNull() ? QString() : stored.toString().trimmed();
    // Names compare in upper case; an order without a declarant belongs to nobody in particular.
    if (agent.isEmpty() || agent.toUpper() == gUserName.trimmed().toUpper())
        return QString();
    return QStringLiteral("Nu puteti modifica comanda, este facuta de: ") + agent;
}

// The checks run in a fixed order: value refusals (box), the Validare warning, a key of 0 (silent
// false), the unreadable-row and text-length refusals, then the transactional checks. Any of these
// stops the update.
bool cBLLComandaImport::Update(bool bShowMsg)
{
    int line = 10;
    try {
        if (refuzValori())
            return false;
        showValidare();
        line = 20;
        if (m_Pk == 0)
            return false;
        if (const QString refuz = unreadableRefusal(); !refuz.isEmpty()) {
            MsgBoxEx(refuz, vbExclamation);
            return false;
        }
        if (const QString refuz = textTooLong(Connection::openConnectionString(gConnectionString), kTable);
            !refuz.isEmpty()) {
            MsgBoxEx(refuz, vbExclamation);
            return false;
        }
        // The checks and the write stand in one write transaction: no note can close the order
        // between them.
        Transaction t;
        const Connection cn = t.connection();
        line = 30;
        // EsteInchisa and refuzDeclarant query through their own connections, while rowSince uses
        // the transaction's.
        QString refuz = EsteInchisa() ? kClosedUpdate : QString();
        line = 40;
        if (refuz.isEmpty())
            refuz = refuzDeclarant();
        // Another workstation may have deleted or saved the order since it was loaded here.
        if (refuz.isEmpty()) {
            if (const RowSince since = rowSince(cn, kTable, Value(m_Pk)); since != RowSince::Unchanged)
                refuz = since == RowSince::Gone ? kComandaStearsa : changedRefusal();
        }
        if (!refuz.isEmpty()) {
            t.rollback();   // no lock while the message is up
            // Without messages, every refusal is thrown as kErrClosedUpdate. The catch below
            // reports it and returns false.
            if (!bShowMsg)
                throw TvError(kErrClosedUpdate, refuz);
            MsgBoxEx(refuz, vbExclamation);
            return false;
        }
        line = 50;
        // The values follow the SET list one for one, ending with the key for the WHERE.
        // DataValidare becomes now, and UserName the session's user. A request line of 0 is stored
        // as Null.
        const QList<Value> values = {
            textOrNull(m_Agent),
            Value(m_DataDVI),
            Value(m_DataIntrare),
            Value(m_Expeditor),
            Value(singleAsDouble(m_Greutate)),
            agentStocat(),
            Value(m_ID_Beneficiar),
            m_ID_CerereTransfer == 0 ? Value::null() : Value(m_ID_CerereTransfer),
            Value(m_ID_TipMarfa),
            Value(m_IntrareDirecta),
            Value(m_Nr.isNull() ? QString() : m_Nr.toString()),
            Value::int16(m_NrColete),
            textOrNull(m_NrDVI),
            Value(m_Valoare),
            textOrNull(m_ID_Deviza),
            Value(Clock::now()),
            Value(gUserName),
            Value(m_ValoareIntermediar),
            m_ID_DevizaIntermediar,
            Value(m_Pk),
        };
        const int changed = cn.execute(
            QStringLiteral("UPDATE CV_Comanda_Import SET Agent=?, DataDVI=?, DataIntrare=?, Expeditor=?, Greutate=?, "
                           "ID_Agent=?, ID_Beneficiar=?, ID_CerereTransfer=?, ID_TipMarfa=?, IntrareDirecta=?, Nr=?, "
                           "NrColete=?, NrDVI=?, Valoare=?, ID_Deviza=?, DataValidare=?, UserName=?, "
                           "ValoareIntermediar=?, ID_DevizaIntermediar=? WHERE ID_Comanda=?"),
            values);
        // No row changed means the order was deleted between the check and the write. The thrown
        // error is reported and the transaction is not committed.
        if (changed == 0)
            throw TvError(3021, kComandaStearsa);
        const QList<Value> saved = storedRow(cn, kTable, Value(m_Pk));
        line = 60;
        t.commit();
        rememberRow(Value(m_Pk), saved);
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Update"), kWhere, line);
        return false;
    }
}

bool cBLLComandaImport::Delete(bool *renuntat)
{
    // *renuntat is set true only when the user answers No to the question.
    if (renuntat)
        *renuntat = false;
    int line = 10;
    try {
        // The closed check and the declarant check run before the question, so no question is
        // asked for an order that cannot be deleted.
        if (m_Pk <= 0) {
            MsgBoxEx(kSelectatiComanda, vbExclamation);
            return false;
        }
        const QString closed = QStringLiteral("Aceasta comanda a fost inchisa, nu o puteti sterge!");
        if (EsteInchisa()) {
            MsgBoxEx(closed, vbExclamation);
            return false;
        }
        line = 20;
        if (const QString refuz = refuzDeclarant(); !refuz.isEmpty()) {
            MsgBoxEx(refuz, vbExclamation);
            return false;
        }
        line = 30;
        // The question names the order, so a user who meant another one can say no.
        const QString nr = m_Nr.isNull() || m_Nr.toString().isEmpty() ? QString::number(m_Pk) : m_Nr.toString();
        if (MsgBoxEx(QStringLiteral("Sigur doriti sa stergeti comanda %1?").arg(nr), vbYesNo) != vbYes) {
            if (renuntat)
                *renuntat = true;
            return false;
        }
        line = 40;
        // The user may have taken a while: a note made meanwhile still protects the order.
        Transaction t;
        if (EsteInchisa()) {
            t.rollback();
            MsgBoxEx(closed, vbExclamation);
            return false;
        }
        // Only the order this window loaded: not one saved elsewhere since, nor another order
        // under its key after a restore.
        if (const RowSince since = rowSince(t.connection(), kTable, Value(m_Pk)); since != RowSince::Unchanged) {
            t.rollback();
            MsgBoxEx(since == RowSince::Gone ? kComandaStearsa : changedDeleteRefusal(), vbExclamation);
            return false;
        }
        // No row deleted is refused as already gone.
        const int deleted = t.connection().execute(QStringLiteral("DELETE FROM CV_Comanda_Import WHERE ID_Comanda = ?"),
                                                   {Value(m_Pk)});
        line = 50;
        if (deleted == 0) {
            t.rollback();
            MsgBoxEx(kComandaStearsa, vbExclamation);
            return false;
        }
        t.commit();
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("Delete"), kWhere, line);
        return false;
    }
}

// Only controls whose name is 'b' or 'B' followed by a column of the loaded recordset are read;
// "bGreutate", for example, sets Greutate. The field name must match exactly, and the last match
// wins. With no Tag, the control's default value is read. With a Tag, ParseTag picks the property
// to read, and the value is converted by the field's type category. Nothing is read until a row
// has been loaded.
void cBLLComandaImport::Controls2Prop(const QObject *form)
{
    if (!form || m_Recordset.isNone())
        return;
    const QList<QObject *> controls = form->findChildren<QObject *>();
    for (const QObject *control : controls) {
        const QString name = control->objectName();
        if (!name.startsWith(QLatin1Char('b')) && !name.startsWith(QLatin1Char('B')))
            continue;
        const QString column = name.mid(1);
        int index = -1;
        for (int i = 0; i < m_Recordset.fieldCount(); ++i)
            if (m_Recordset.field(i).name == column)
                index = i;
        if (index < 0)
            continue;
        const QString tag = control->property("Tag").toString();
        Value value;
        if (tag.isEmpty()) {
            value = typedValue(column, readControl(control, QString()));
        } else {
            ParseTag(tag);
            value = Empty2FieldType(Module1::FieldTypeCategory(m_Recordset.field(index).type),
                                    typedValue(column, readControl(control, tagProperty())));
        }
        setProperty(column, value);
    }
}

// The largest key plus one, or 1 on an empty table.
qint32 cBLLComandaImport::getNewPK() const
{
    const Value max = Connection::openConnectionString(gConnectionString)
                          .scalar(QStringLiteral("SELECT max(ID_Comanda) FROM CV_Comanda_Import"));
    return (max.isNull() ? 0 : max.toInt()) + 1;
}

// An order with key 0 is never closed. Otherwise it is closed when any calculation note names it.
bool cBLLComandaImport::EsteInchisa() const
{
    if (m_Pk == 0)
        return false;
    return Connection::openConnectionString(gConnectionString)
               .scalar(QStringLiteral("SELECT count(ID_NotaCalculatie) FROM CV_Nota_Calculatie WHERE ID_Comanda = ?"),
                       {Value(m_Pk)})
               .toInt()
        != 0;
}

// Keys 0 and -1 show the selection message and give an empty Recordset. The three '?' are bound in
// order: position, request number, key. A currency that Lei::sqlEsteLei accepts prints as 'LEI'.
// The inner join on KO_TER gives no row when the beneficiary is not a partner.
Recordset cBLLComandaImport::getPrintInfo(const QString &NrCerere) const
{
    if (m_Pk == 0 || m_Pk == -1) {
        MsgBoxEx(kSelectatiComanda, vbExclamation);
        return Recordset();
    }
    // The intermediary amount is the order's own: the amount its invoice bills.
    const QString sql =
        QStringLiteral(
            "SELECT o.ID_Comanda, o.ID_Beneficiar, o.ID_CerereTransfer, o.ID_TipMarfa, o.ID_Agent, o.ID_Deviza, o.Nr, "
            "o.DataIntrare, o.Agent AS Salariat, o.IntrareDirecta, o.Expeditor, o.NrColete, o.Greutate, o.Valoare, "
            "coalesce(o.NrDVI, '') AS NrDVI, o.DataDVI, o.UserName, o.DataValidare, "
            "t.NUME AS Beneficiar, m.Denumire AS TipMarfa, a.NUME AS Agent, o.ValoareIntermediar, "
            "? AS Pozitie, ? AS NrCerere, "
            "CASE WHEN %1 THEN 'LEI' ELSE o.ID_DevizaIntermediar END AS DevizaIntermediar, "
            "CASE WHEN %2 THEN 'LEI' ELSE o.ID_Deviza END AS Deviza "
            "FROM CV_Comanda_Import o "
            "INNER JOIN KO_TER t ON o.ID_Beneficiar = t.COD "
            "LEFT JOIN CV_TipMarfa m ON m.ID_TipMarfa = o.ID_TipMarfa "
            "LEFT JOIN KO_TER a ON o.ID_Agent = a.COD "
            "WHERE o.ID_Comanda = ?")
            .arg(Lei::sqlEsteLei(QStringLiteral("o.ID_DevizaIntermediar")), Lei::sqlEsteLei(QStringLiteral("o.ID_Deviza")));
    return Module1::getDisconectedRecordset(
        sql, {Value(QString::number(GetPozitieCerereTransfer())), Value(NrCerere), Value(m_Pk)});
}

// The criteria apply to the outer select, so they can name the computed Inchisa and Facturata,
// which compare case-blind. Errors are reported and give an empty Recordset.
Recordset cBLLComandaImport::getComenziByCriteria(const QString &sCriteria, const QList<Value> &params) const
{
    try {
        QString sql = QStringLiteral(
            "SELECT * FROM (SELECT o.*, t.NUME, m.Denumire AS TipMarfa, a.NUME AS Angajat, "
            "CASE WHEN n.ID_Comanda IS NULL THEN 'NU' ELSE 'DA' END COLLATE NOCASE AS Inchisa, "
            "CASE WHEN f.ID_NotaCalculatie IS NULL THEN 'NU' ELSE 'DA' END COLLATE NOCASE AS Facturata "
            "FROM CV_Comanda_Import o "
            "INNER JOIN KO_TER t ON o.ID_Beneficiar = t.COD "
            "INNER JOIN CV_TipMarfa m ON m.ID_TipMarfa = o.ID_TipMarfa "
            "LEFT JOIN KO_TER a ON o.ID_Agent = a.COD "
            "LEFT JOIN CV_Nota_Calculatie n ON o.ID_Comanda = n.ID_Comanda "
            "LEFT JOIN CV_Factura_Note_Calculatie f ON n.ID_NotaCalculatie = f.ID_NotaCalculatie)");
        if (!sCriteria.isEmpty())
            sql += QStringLiteral(" WHERE ") + sCriteria;
        return Connection::openConnectionString(gConnectionString).query(sql, params);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("getComenziByCriteria"), kWhere, 10);
        return Recordset();
    }
}

qint16 cBLLComandaImport::GetPozitieCerereTransfer() const
{
    if (m_ID_CerereTransfer == 0)
        return 0;
    const Connection cn = Connection::openConnectionString(gConnectionString);
    const Value antet = cn.scalar(QStringLiteral("SELECT ID_CTAntet FROM CV_Cerere_Transfer_Detalii WHERE ID_CerereTransfer = ?"),
                                  {Value(m_ID_CerereTransfer)});
    if (antet.isNull())
        return 0;
    Recordset lines = cn.query(QStringLiteral("SELECT ID_CerereTransfer FROM CV_Cerere_Transfer_Detalii WHERE ID_CTAntet = ? "
                                              "ORDER BY ID_CerereTransfer"),
                               {antet});
    for (int i = 0; i < lines.recordCount(); ++i)
        if (lines.valueAt(i, 0).toInt() == m_ID_CerereTransfer)
            return qint16(i + 1);
    return 0;
}
