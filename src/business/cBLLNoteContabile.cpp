/*
 * Implements the ledger row record: the constructor ties each column name to a member of m_v so
 * that cBLLBase can read and write it by name, with Credit, cod and CotaTVA given their own
 * conversions. AddNota writes the row into KO_LINII. It needs the caller's connection already
 * inside a transaction. It takes the note number (unless the caller keeps its own), then the next
 * line number of that note, and binds all 32 columns to one insert. There is no handler here: its
 * own refusals and the statements' errors reach the caller.
 */
#include "cBLLNoteContabile.h"

#include "DataError.h"
#include "Module1Lookups.h"
#include "Rounding.h"
#include "Statement.h"
#include "TvError.h"

namespace {

// Blank is Null, an empty value or an empty string; a string of spaces is not trimmed, so it
// counts as text.
bool isEmptyText(const Value &v)
{
    return v.isNull() || v.isEmpty() || (v.isString() && v.toString().isEmpty());
}

// One placeholder per column, in the order AddNota binds its values. A new column needs its name,
// a ? and a bound value, each at the same position.
const QString kInsert = QStringLiteral(
    "INSERT INTO KO_LINII (NDI, NRLINIE, JURNAL, DATAINR, CONT, EXPL, DEBIT, CREDIT, DOC, MARCA, LITM, CODBUG, "
    "CODTREZO, COD, CURS, DEVDEBIT, DEVCREDIT, CANTIT, TERT, TVA_LINREF, CODOPER, COTATVA, PROV, CODCC, DATASCAD, "
    "UTILIZATOR, TIMP, CodIE, CodSucursala, ID_Formula, DocExplicatie, TIPDOC) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

}

cBLLNoteContabile::cBLLNoteContabile() : cBLLBase(QString(), QString())
{
    bindMember(QStringLiteral("NDI"), m_v.NDI);
    bindMember(QStringLiteral("NrLinie"), m_v.NrLinie);
    bindMember(QStringLiteral("Jurnal"), m_v.Jurnal);
    bindMember(QStringLiteral("DataInr"), m_v.DataInr);
    bindMember(QStringLiteral("Cont"), m_v.Cont);
    bindMember(QStringLiteral("Expl"), m_v.Expl);
    bindMember(QStringLiteral("Debit"), m_v.Debit);
    // Credit reads back as text with up to 15 significant digits, so 1234.5 gives "1234.5". A
    // blank value writes 0.
    defineProperty(QStringLiteral("Credit"), [this] { return Value(QString::number(m_v.Credit, 'g', 15)); },
                   [this](const Value &v) { m_v.Credit = isEmptyText(v) ? 0.0 : v.toDouble(); });
    bindMember(QStringLiteral("Doc"), m_v.Doc);
    bindMember(QStringLiteral("Marca"), m_v.Marca);
    bindMember(QStringLiteral("LitM"), m_v.LitM);
    bindMember(QStringLiteral("CodBUG"), m_v.CodBUG);
    bindMember(QStringLiteral("CodTREZO"), m_v.CodTREZO);
    // A blank code becomes "LEI" at once, so a code set by name is never empty.
    defineProperty(QStringLiteral("cod"), [this] { return Value(m_v.cod); }, [this](const Value &v) {
        m_v.cod = isEmptyText(v) ? QStringLiteral("LEI") : v.toString();
    });
    bindMember(QStringLiteral("Curs"), m_v.Curs);
    bindMember(QStringLiteral("DevDebit"), m_v.DevDebit);
    bindMember(QStringLiteral("DevCredit"), m_v.DevCredit);
    bindMember(QStringLiteral("Cantit"), m_v.Cantit);
    bindMember(QStringLiteral("Tert"), m_v.Tert);
    bindMember(QStringLiteral("TVA_LinRef"), m_v.TVA_LinRef);
    bindMember(QStringLiteral("CodOper"), m_v.CodOper);
    // A blank rate is 0; any other value goes through VbMath::CByte. It reads back as an int, so
    // the Value holds a number.
    defineProperty(QStringLiteral("CotaTVA"), [this] { return Value(int(m_v.CotaTVA)); },
                   [this](const Value &v) { m_v.CotaTVA = isEmptyText(v) ? quint8(0) : VbMath::CByte(v.toDouble()); });
    bindMember(QStringLiteral("Prov"), m_v.Prov);
    bindMember(QStringLiteral("CodCC"), m_v.CodCC);
    bindMember(QStringLiteral("DataScad"), m_v.DataScad);
    bindMember(QStringLiteral("Utilizator"), m_v.Utilizator);
    bindMember(QStringLiteral("Timp"), m_v.Timp);
    bindMember(QStringLiteral("CodIE"), m_v.CodIE);
    bindMember(QStringLiteral("CodSucursala"), m_v.CodSucursala);
    bindMember(QStringLiteral("ID_Formula"), m_v.ID_Formula);
    bindMember(QStringLiteral("DocExplicatie"), m_v.DocExplicatie);
    bindMember(QStringLiteral("TIPDOC"), m_v.TIPDOC);
}

void cBLLNoteContabile::AddNota(const Connection &oConn, bool bUseNDI)
{
    // The note number read below and the insert must commit or roll back together, so a write
    // outside a transaction is refused.
    if (!oConn.inTransaction())
        throw TvError(DataError::NotSupported, QStringLiteral("Liniile notei contabile se scriu numai intr-o tranzactie"));
    if (!bUseNDI) {
        // Read under the open write transaction: the number and the rows that take it commit together.
        const std::optional<qint32> next = Module1::MaximCod(QStringLiteral("ko_linii"));
        // Without a number from MaximCod the row is refused rather than written under a guessed
        // note.
        if (!next)
            throw TvError(DataError::NotSupported, QStringLiteral("Numarul notei contabile nu a putut fi stabilit"));
        m_v.NDI = *next;
    }
    {
        Statement linie(oConn, QStringLiteral("SELECT MAX(NRLINIE) FROM KO_LINII WHERE NDI = ?"), Statement::Reuse::Kept);
        linie.bind({Value(m_v.NDI)});
        m_v.NrLinie = linie.step() ? Nz(linie.column(0), Value(0)).toInt() + 1 : 1;
    }
    // Null strings are written as empty text, so only Tert and DataScad can reach the table as
    // Null.
    const auto text = [](const QString &s) { return Value(s.isNull() ? QStringLiteral("") : s); };
    Statement insert(oConn, kInsert, Statement::Reuse::Kept);
    // Values follow kInsert's column order; an empty Tert or DataScad is written as Null.
    insert.bind({Value(m_v.NDI), Value(m_v.NrLinie), text(m_v.Jurnal), Value(m_v.DataInr), text(m_v.Cont), text(m_v.Expl),
                 Value(m_v.Debit), Value(m_v.Credit), text(m_v.Doc), text(m_v.Marca), text(m_v.LitM), text(m_v.CodBUG),
                 text(m_v.CodTREZO), Value(m_v.cod.isEmpty() ? QStringLiteral("LEI") : m_v.cod), Value(m_v.Curs),
                 Value(m_v.DevDebit), Value(m_v.DevCredit), Value(m_v.Cantit), m_v.Tert.isEmpty() ? Value::null() : m_v.Tert,
                 Value(int(m_v.TVA_LinRef)), Value(int(m_v.CodOper)), Value(int(m_v.CotaTVA)), text(m_v.Prov), text(m_v.CodCC),
                 m_v.DataScad.isEmpty() ? Value::null() : m_v.DataScad, text(m_v.Utilizator), Value(m_v.Timp), text(m_v.CodIE),
                 text(m_v.CodSucursala), Value(m_v.ID_Formula), text(m_v.DocExplicatie), text(m_v.TIPDOC)});
    insert.step();
}
