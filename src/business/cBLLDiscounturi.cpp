/*
 * Keeps the quantity-discount tier chain of one family or article as last read or written, and
 * writes to it only while the stored chain still matches that copy. Trepte reads the chain and its
 * owning family or article row through pastreaza. Each write opens a transaction and asks
 * refuzSchimbat to compare the stored data with the kept copy. It then writes and calls pastreaza
 * on the same connection before committing, so the kept copy is exactly what the commit stored. A
 * write on an object whose chain was never read is refused, because m_citit is still false then.
 * Family and article chains differ only in table, key column and key type.
 */
#include "cBLLDiscounturi.h"

#include "Connection.h"
#include "cBLLBase.h"
#include "MessagePresenter.h"
#include "Rounding.h"
#include "Session.h"
#include "Transaction.h"

#include <limits>

namespace {

// The shared refusal when any box is blank or does not hold a number.
const QString kIncomplet = QStringLiteral("Trebuie sa completati toate valorile");

// True only when the trimmed text is not empty and parses as a number in the program's locale; a
// box of spaces fails before any parsing.
bool number(const QString &text, double *out)
{
    return !text.trimmed().isEmpty() && VbMath::parseLocaleNumber(text.trimmed(), out);
}

}

cBLLDiscounturi::cBLLDiscounturi(Tip tip, const QString &cod) : m_tip(tip), m_cod(cod)
{
}

// These table names contain spaces and a hyphen, so they are double-quoted for SQL.
QString cBLLDiscounturi::table() const
{
    return m_tip == Tip::Familie ? QStringLiteral("\"Familii Articole - Discounturi\"")
                                 : QStringLiteral("\"Articole - Discounturi\"");
}

QString cBLLDiscounturi::codeColumn() const
{
    return m_tip == Tip::Familie ? QStringLiteral("CODFamilie") : QStringLiteral("CODArticol");
}

// The code is bound as an integer for a family and as text for an article.
Value cBLLDiscounturi::codeValue() const
{
    return m_tip == Tip::Familie ? Value(Value(m_cod).toInt()) : Value(m_cod);
}

// Ordered by CantMin, then ID_Discount, so index 0 is the lowest tier and the last entry is the
// only one that may change its range or be deleted; Salveaza and StergeUltima rely on this order.
QList<cBLLDiscounturi::Treapta> cBLLDiscounturi::citesteTrepte(const Connection &connection) const
{
    Recordset rs = connection.query(QStringLiteral("SELECT ID_Discount, CantMin, CantMax, Discount FROM %1 WHERE %2 = ?"
                                                   " ORDER BY CantMin, ID_Discount").arg(table(), codeColumn()),
                                    {codeValue()});
    QList<Treapta> out;
    for (; !rs.eof(); rs.moveNext())
        out.append({rs.value(0).toInt(), Nz(rs.value(1)).toInt(), Nz(rs.value(2)).toInt(), Nz(rs.value(3)).toDouble()});
    return out;
}

// The owning family or article row; refuzSchimbat compares it to catch a rename, a deletion or
// another owner under the same code.
Recordset cBLLDiscounturi::titular(const Connection &connection) const
{
    return connection.query(m_tip == Tip::Familie ? QStringLiteral("SELECT COD, DENUMIRE FROM G_FAMART WHERE COD = ?")
                                                   : QStringLiteral("SELECT CODART, DENART FROM G_ARTMAG WHERE CODART = ?"),
                            {codeValue()});
}

// m_citit lets refuzSchimbat tell a kept empty chain from one never read.
void cBLLDiscounturi::pastreaza(const Connection &connection)
{
    m_titular = titular(connection);
    m_trepte = citesteTrepte(connection);
    m_citit = true;
}

QList<cBLLDiscounturi::Treapta> cBLLDiscounturi::Trepte()
{
    // Opens its own connection; the chain it returns is also the one every later write is checked
    // against.
    pastreaza(Connection::openConnectionString(gConnectionString));
    return m_trepte;
}

// The chain counts as unchanged only when a copy is kept, the owner row still matches, and every
// tier matches in order on all four fields. For example, a Discount changed from 5 to 7 at another
// workstation makes the whole write refused.
QString cBLLDiscounturi::refuzSchimbat(const Connection &connection) const
{
    const bool titularCaAfisat = m_tip == Tip::Familie
        ? cBLLBase::randCaAfisat(connection, QStringLiteral("G_FAMART"), QStringLiteral("COD"), codeValue(), m_titular, 0)
        : cBLLBase::randCaAfisat(connection, QStringLiteral("G_ARTMAG"), QStringLiteral("CODART"), codeValue(), m_titular, 0);
    const QList<Treapta> acum = citesteTrepte(connection);
    bool aceleasi = m_citit && titularCaAfisat && acum.size() == m_trepte.size();
    for (int i = 0; aceleasi && i < acum.size(); ++i) {
        const Treapta &a = acum.at(i);
        const Treapta &b = m_trepte.at(i);
        aceleasi = a.ID_Discount == b.ID_Discount && a.CantMin == b.CantMin && a.CantMax == b.CantMax && a.Discount == b.Discount;
    }
    if (aceleasi)
        return QString();
    return QStringLiteral("Discounturile %1 %2 au fost modificate sau sterse la alta statie de lucru ! Modificarile nu au fost "
                          "salvate.")
        .arg(m_tip == Tip::Familie ? QStringLiteral("familiei") : QStringLiteral("articolului"), m_cod);
}

BllResult cBLLDiscounturi::Salveaza(std::optional<qint32> id, const QString &cantMin, const QString &cantMax,
                                    const QString &discount, Treapta *saved)
{
    double minD = 0, maxD = 0, disc = 0;
    // A blank or unparsable box refuses the save before anything else is checked.
    if (!number(cantMin, &minD) || !number(cantMax, &maxD) || !number(discount, &disc))
        return BllResult::refused(kIncomplet);
    // A maximum must leave room for the next tier's minimum, one above it, in a long integer.
    const double top = double(std::numeric_limits<qint32>::max()) - 1;
    // The message names top + 1, that is 2147483646 + 1 = 2147483647.
    const QString tooLarge = QStringLiteral("Valoarea trebuie sa fie mai mica decat: %1").arg(qint64(top) + 1);
    // The negated comparison also refuses a NaN, which fails every <=; the last argument names the
    // box to focus.
    if (!(maxD <= top))
        return BllResult::refused(tooLarge, 0, QString(), QStringLiteral("txtCantMax"));
    if (!(minD <= top))
        return BllResult::refused(tooLarge, 0, QString(), QStringLiteral("txtCantMin"));
    Treapta t;
    // Negative quantities become 0 here. They are then refused by the CantMin < 1 check or, for a
    // maximum, by CantMax < CantMin.
    t.CantMin = minD < 0 ? 0 : VbMath::CLng(minD);
    t.CantMax = maxD < 0 ? 0 : VbMath::CLng(maxD);
    t.Discount = disc;
    // The discount range is checked before any transaction opens.
    if (disc < 0 || disc > 100)
        return BllResult::refused(QStringLiteral("Discountul trebuie sa fie intre 0 si 100 !"), 0, QString(),
                                  QStringLiteral("txtDiscount"));

    Transaction tx;
    const Connection c = tx.connection();
    // The check runs inside the transaction, so the comparison and the write see the same stored
    // state.
    if (const QString refuz = refuzSchimbat(c); !refuz.isEmpty())
        return BllResult::refused(refuz, vbExclamation);
    // index is the tier's position in the kept chain; it equals the chain's size for a new tier
    // appended at the end.
    const QList<Treapta> chain = m_trepte;
    int index = int(chain.size());
    // An id not in the kept chain is refused. If several tiers match, the last one is used.
    if (id) {
        index = -1;
        for (int i = 0; i < chain.size(); ++i)
            if (chain.at(i).ID_Discount == *id)
                index = i;
        if (index < 0)
            return BllResult::refused(QStringLiteral("Discountul nu mai exista ! Modificarile nu au fost salvate."));
    }
    // A further tier starts just above the one before it, whatever the box says.
    if (index > 0) {
        // Example: a previous tier of 1..50 gives this tier CantMin 51, whatever was typed. A
        // previous maximum of 2147483646 leaves no room and is refused.
        const qint64 next = qint64(chain.at(index - 1).CantMax) + 1;
        if (next > qint64(top))
            return BllResult::refused(tooLarge, 0, QString(), QStringLiteral("txtCantMax"));
        t.CantMin = qint32(next);
    }
    // Only the first tier keeps its typed minimum, which must be at least 1.
    if (t.CantMin < 1)
        return BllResult::refused(QStringLiteral("Valoarea trebuie sa fie mai mare decat: 1"), 0, QString(),
                                  QStringLiteral("txtCantMin"));
    if (t.CantMax < t.CantMin)
        return BllResult::refused(QStringLiteral("Cantitatea maxima nu poate fi mai mica decat cantitatea minima!"), 0,
                                  QString(), QStringLiteral("txtCantMax"));

    // A tier before the last has its range fixed by its neighbours, so only its discount is
    // written; the result reports the stored minimum and id.
    if (index < chain.size() - 1) {
        const Treapta &stored = chain.at(index);
        if (t.CantMax != stored.CantMax)
            return BllResult::refused(QStringLiteral("Nu puteti modifica cantitatea maxima!"), 0, QString(),
                                      QStringLiteral("txtCantMax"));
        c.execute(QStringLiteral("UPDATE %1 SET Discount = ? WHERE ID_Discount = ?").arg(table()),
                  {Value(t.Discount), Value(stored.ID_Discount)});
        t.CantMin = stored.CantMin;
        t.ID_Discount = stored.ID_Discount;
    } else if (index < chain.size()) {
        t.ID_Discount = chain.at(index).ID_Discount;
        c.execute(QStringLiteral("UPDATE %1 SET CantMin = ?, CantMax = ?, Discount = ? WHERE ID_Discount = ?").arg(table()),
                  {Value(t.CantMin), Value(t.CantMax), Value(t.Discount), Value(t.ID_Discount)});
    } else {
        c.execute(QStringLiteral("INSERT INTO %1 (%2, CantMin, CantMax, Discount) VALUES (?,?,?,?)").arg(table(), codeColumn()),
                  {codeValue(), Value(t.CantMin), Value(t.CantMax), Value(t.Discount)});
        // The key of the row just inserted, never a search for an equal tier.
        t.ID_Discount = cBLLBase::fitKey(c.lastInsertRowId());
    }
    // The chain is re-read on the transaction's connection before the commit, so the next write is
    // checked against the chain including this one.
    pastreaza(c);
    tx.commit();
    // *saved is written only on success; a refusal leaves it as passed.
    if (saved)
        *saved = t;
    return BllResult::done();
}

// Only the last tier may go, so the chain stays contiguous.
BllResult cBLLDiscounturi::StergeUltima(qint32 id)
{
    Transaction tx;
    const Connection c = tx.connection();
    if (const QString refuz = refuzSchimbat(c); !refuz.isEmpty())
        return BllResult::refused(refuz, vbExclamation);
    // An empty chain, or an id other than the last kept tier's, is refused.
    if (m_trepte.isEmpty() || m_trepte.last().ID_Discount != id)
        return BllResult::refused(QStringLiteral("Trebuie sa selecati ultimul din lista!"));
    c.execute(QStringLiteral("DELETE FROM %1 WHERE ID_Discount = ?").arg(table()), {Value(id)});
    pastreaza(c);
    tx.commit();
    return BllResult::done();
}

BllResult cBLLDiscounturi::AplicaFamiliei()
{
    // An article chain cannot be applied; it is refused with an empty message.
    if (m_tip != Tip::Familie)
        return BllResult::refused(QString());
    Transaction tx;
    const Connection c = tx.connection();
    // The family's tiers as the window shows them go onto its articles, never others.
    if (const QString refuz = refuzSchimbat(c); !refuz.isEmpty())
        return BllResult::refused(refuz, vbExclamation);
    const Value familie = codeValue();
    // Every tier of the family's articles is deleted first, so each article ends up with exactly
    // the family's chain; for example, 3 family tiers and 10 articles give 30 rows.
    c.execute(QStringLiteral("DELETE FROM \"Articole - Discounturi\" WHERE CODArticol IN"
                             " (SELECT CODART FROM G_ARTMAG WHERE FAMART = ?)"), {familie});
    // The ORDER BY sets the insertion order: article by article, each chain lowest tier first.
    c.execute(QStringLiteral("INSERT INTO \"Articole - Discounturi\" (CODArticol, CantMin, CantMax, Discount)"
                             " SELECT a.CODART, f.CantMin, f.CantMax, f.Discount"
                             " FROM \"Familii Articole - Discounturi\" f JOIN G_ARTMAG a ON a.FAMART = f.CODFamilie"
                             " WHERE f.CODFamilie = ? ORDER BY a.CODART, f.CantMin, f.ID_Discount"), {familie});
    tx.commit();
    return BllResult::done();
}

// Each of these lists opens its own connection and keeps nothing.
Recordset cBLLDiscounturi::Familii()
{
    return Connection::openConnectionString(gConnectionString)
        .query(QStringLiteral("SELECT COD, Denumire FROM G_FAMART ORDER BY Denumire"));
}

Recordset cBLLDiscounturi::ArticoleCuFamilie()
{
    return Connection::openConnectionString(gConnectionString)
        .query(QStringLiteral("SELECT a.CODArt, a.DenArt, a.FamArt FROM G_ARTMAG a"
                              " WHERE EXISTS (SELECT 1 FROM G_FAMART f WHERE f.COD = a.FAMART) ORDER BY a.DenArt"));
}
