/*
 * Implements the shared writer of the setup tables and the record of each table. lista reads every
 * column of the table into m_citite, keyed by case-folded key, then opens the window's updatable
 * list. modifica and sterge call verifica inside their transaction before writing. adauga checks
 * uniqueness, assigns the key by Cheie, inserts the row and records it in m_citite. Each table's
 * constructor fixes its table, key column, key kind and list SQL, and adds its rules through
 * setUnic and setFolosit. Without a prior lista, m_citite is empty, so modifica and sterge always
 * refuse.
 */
#include "TabelSetup.h"

#include "DataError.h"
#include "MessagePresenter.h"
#include "Session.h"
#include "TableDefinition.h"
#include "Transaction.h"
#include "TvError.h"
#include "Module1Denominare.h"
#include "PasswordHash.h"
#include "cBLLBase.h"

namespace {

// Opens a new connection on each call; lista uses it to read outside any transaction.
Connection session()
{
    return Connection::openConnectionString(gConnectionString);
}

// Table and column names enter the SQL only through SqlIdent::quote; values are always bound as
// parameters.
QString q(const QString &identifier)
{
    return SqlIdent::quote(identifier);
}

}

// Only stores the table's description; nothing is read until lista.
TabelSetup::TabelSetup(QString tabel, QString coloanaCheie, Cheie cheie, QString listaSql)
    : m_tabel(std::move(tabel)), m_coloanaCheie(std::move(coloanaCheie)), m_cheie(cheie), m_listaSql(std::move(listaSql))
{
}

// Each record has one unique column: a second call replaces the first.
void TabelSetup::setUnic(const QString &coloana, std::function<QString(const QString &)> refuz)
{
    m_coloanaUnica = coloana;
    m_refuzUnic = std::move(refuz);
}

void TabelSetup::setFolosit(std::function<QString(const Connection &, const Value &)> folosit)
{
    m_folosit = std::move(folosit);
}

QString TabelSetup::refuzModificat()
{
    return QStringLiteral("Randul a fost modificat sau sters la alta statie de lucru dupa ce l-ati citit; nu s-a scris "
                          "nimic. Fereastra arata acum ce este memorat.");
}

// A Null key maps to the empty string, and "EUR" and "eur" map to the same entry of m_citite.
QString TabelSetup::cheieText(const Value &cheie)
{
    // Text keys (a currency, a user) compare without regard to case, as their columns do.
    return cheie.isNull() ? QString() : cheie.toString().toCaseFolded();
}

UpdatableRecordset TabelSetup::lista()
{
    const Connection cn = session();
    // Read before the list: a row changed between the two reads is refused, never let through.
    const Recordset toate = cn.query(QStringLiteral("SELECT * FROM %1").arg(q(m_tabel)));
    // Emptied before refilling, so a row deleted since the last list leaves m_citite and can no
    // longer be written.
    m_coloane.clear();
    m_citite.clear();
    // If the key column is missing from the table, no row is stored, and every later modifica or
    // sterge is refused.
    int coloanaCheie = -1;
    for (int c = 0; c < toate.fieldCount(); ++c) {
        m_coloane.append(toate.field(c).name);
        if (toate.field(c).name.compare(m_coloanaCheie, Qt::CaseInsensitive) == 0)
            coloanaCheie = c;
    }
    for (int r = 0; coloanaCheie >= 0 && r < toate.recordCount(); ++r) {
        QList<Value> rand;
        for (int c = 0; c < toate.fieldCount(); ++c)
            rand.append(toate.valueAt(r, c));
        // When two keys fold alike, only the later row is kept, since insert replaces.
        m_citite.insert(cheieText(toate.valueAt(r, coloanaCheie)), rand);
    }
    UpdatableRecordset rs = cn.queryUpdatable(m_listaSql);
    // A row the grid writes itself is refused in the same words.
    rs.setConflictMessage(refuzModificat());
    // A row the grid deletes itself: the delete's rule asked again inside its transaction (a
    // document may have taken the row since).
    if (m_folosit)
        rs.setDeleteCheck(verificareStergere());
    return rs;
}

// Compares in three steps and returns the refusal at the first mismatch. First it checks the shown
// columns through cBLLBase::randCaAfisat, then that the row still exists, then each hidden column
// against its value in m_citite. cheie receives the list row's key as soon as it is found.
QString TabelSetup::verifica(const Connection &connection, const Recordset &lista, int rand, Value &cheie) const
{
    int coloanaCheie = -1;
    QStringList aratate;
    // Only fields whose source table is this table count as shown; columns a join brings in are
    // neither shown nor compared here.
    for (int c = 0; c < lista.fieldCount(); ++c) {
        const Field &f = lista.field(c);
        if (f.table.compare(m_tabel, Qt::CaseInsensitive) != 0)
            continue;
        aratate.append(f.column);
        if (f.column.compare(m_coloanaCheie, Qt::CaseInsensitive) == 0)
            coloanaCheie = c;
    }
    // A list without this table's key column, or a row index outside the list, names no stored
    // row.
    if (coloanaCheie < 0 || rand < 0 || rand >= lista.recordCount())
        return refuzModificat();
    cheie = lista.valueAt(rand, coloanaCheie);
    if (!cBLLBase::randCaAfisat(connection, m_tabel, m_coloanaCheie, cheie, lista, rand))
        return refuzModificat();
    // The columns the list does not show, as this record read them beside it; a row it never read
    // (listed after that read) cannot be compared, and the window reads the table again.
    const auto citit = m_citite.constFind(cheieText(cheie));
    if (citit == m_citite.constEnd())
        return refuzModificat();
    const Recordset stocat = connection.query(QStringLiteral("SELECT * FROM %1 WHERE %2=?").arg(q(m_tabel), q(m_coloanaCheie)), {cheie});
    if (stocat.recordCount() == 0)
        return refuzModificat();
    // For example, the user list shows NUME and TIP, so PAROLA is compared here. If another
    // workstation changed a password since lista, the row differs and nothing is written.
    for (int c = 0; c < m_coloane.size(); ++c) {
        if (aratate.contains(m_coloane.at(c), Qt::CaseInsensitive))
            continue;
        // A column dropped from the table since lista also refuses.
        const int i = stocat.fieldIndex(m_coloane.at(c));
        if (i < 0 || stocat.valueAt(0, i) != citit->value(c))
            return refuzModificat();
    }
    return QString();
}

// Zero rows, or more than one, give an empty list. Columns gone from the table become Null, so
// each position still matches m_coloane and verifica's index c.
QList<Value> TabelSetup::randStocat(const Connection &connection, const Value &cheie) const
{
    const Recordset scris = connection.query(QStringLiteral("SELECT * FROM %1 WHERE %2=?").arg(q(m_tabel), q(m_coloanaCheie)), {cheie});
    QList<Value> rand;
    if (scris.recordCount() != 1)
        return rand;
    for (const QString &coloana : m_coloane) {
        const int i = scris.fieldIndex(coloana);
        rand.append(i < 0 ? Value() : scris.valueAt(0, i));
    }
    return rand;
}

// With except Null, as adauga passes it, every stored row counts; otherwise the row under except
// is skipped. A Null value never equals anything in SQL, so it never collides.
QString TabelSetup::unic(const Connection &connection, const Valori &valori, const Value &except) const
{
    if (m_coloanaUnica.isEmpty())
        return QString();
    for (const auto &[coloana, valoare] : valori) {
        if (coloana.compare(m_coloanaUnica, Qt::CaseInsensitive) != 0)
            continue;
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2=? AND (? IS NULL OR NOT (%3=?)) LIMIT 1")
                                .arg(q(m_tabel), q(m_coloanaUnica), q(m_coloanaCheie));
        if (!connection.scalar(sql, {valoare, except, except}).isNull())
            return m_refuzUnic(valoare.isNull() ? QString() : valoare.toString());
    }
    return QString();
}

// Runs the uniqueness check, key assignment, insert and read-back in one transaction, and returns
// a refusal before commit when a rule fails.
BllResult TabelSetup::adauga(const Valori &valori, Value *cheie) const
{
    Transaction tx;
    const Connection cn = tx.connection();
    if (const QString refuz = unic(cn, valori, Value::null()); !refuz.isEmpty())
        return BllResult::refused(refuz, vbCritical);
    QStringList coloane;
    QStringList semne;
    QList<Value> legate;
    if (m_cheie == Cheie::Maxim) {
        // Taken inside the insert's transaction: two workstations adding at once get two codes.
        const Value maxim = cn.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(q(m_coloanaCheie), q(m_tabel)));
        coloane.append(q(m_coloanaCheie));
        semne.append(QStringLiteral("?"));
        // An empty table gives MAX as Null, so the first code is 1; a largest code of 7 binds 8.
        legate.append(Value(cBLLBase::fitKey((maxim.isNull() ? 0 : maxim.toLongLong()) + 1)));
    }
    for (const auto &[coloana, valoare] : valori) {
        coloane.append(q(coloana));
        semne.append(QStringLiteral("?"));
        legate.append(valoare);
    }
    try {
        cn.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(q(m_tabel), coloane.join(QLatin1Char(',')), semne.join(QLatin1Char(','))),
                   legate);
    } catch (const TvError &e) {
        // A unique index that refuses the row: said as the check above says it, never in SQLite's words.
        if (!ErrorReport::isUniqueViolation(e) || !m_refuzUnic)
            throw;
        // The violation is reported with the unique column's refusal only when the inserted values
        // include that column. Otherwise it is rethrown, as is any other error.
        for (const auto &[coloana, valoare] : valori)
            if (coloana.compare(m_coloanaUnica, Qt::CaseInsensitive) == 0)
                return BllResult::refused(m_refuzUnic(valoare.isNull() ? QString() : valoare.toString()), vbCritical);
        throw;
    }
    Value nou;
    // The new key is the typed value for Data, the bound code for Maxim, and the database's last
    // inserted rowid for Baza.
    if (m_cheie == Cheie::Data) {
        for (const auto &[coloana, valoare] : valori)
            if (coloana.compare(m_coloanaCheie, Qt::CaseInsensitive) == 0)
                nou = valoare;
    } else {
        nou = Value(cBLLBase::fitKey(m_cheie == Cheie::Maxim ? legate.first().toLongLong() : cn.lastInsertRowId()));
    }
    // Read back before commit, inside the same transaction, so m_citite gets exactly what was
    // written.
    const QList<Value> scris = randStocat(cn, nou);
    tx.commit();
    // The row this window added is one it has read: its later writes compare with it.
    if (!m_coloane.isEmpty() && !scris.isEmpty())
        m_citite.insert(cheieText(nou), scris);
    if (cheie)
        *cheie = nou;
    return BllResult::done();
}

// Verifies the shown row first; an empty valori then writes nothing but still counts as done.
BllResult TabelSetup::modifica(const Recordset &lista, int rand, const Valori &valori) const
{
    Transaction tx;
    const Connection cn = tx.connection();
    Value cheie;
    if (const QString refuz = verifica(cn, lista, rand, cheie); !refuz.isEmpty())
        return BllResult::refused(refuz, vbExclamation);
    QStringList seturi;
    QList<Value> legate;
    for (const auto &[coloana, valoare] : valori) {
        seturi.append(q(coloana) + QStringLiteral("=?"));
        legate.append(valoare);
    }
    if (seturi.isEmpty())
        return BllResult::done();
    // The key binds last, after the SET values, to match the WHERE placeholder.
    legate.append(cheie);
    cn.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(q(m_tabel), seturi.join(QLatin1Char(',')), q(m_coloanaCheie)), legate);
    // What this window wrote is what it now shows: its next write compares with that.
    const QList<Value> scris = randStocat(cn, cheie);
    tx.commit();
    // Updated only for a key already read, so m_citite holds only rows that lista or adauga saw.
    if (m_citite.contains(cheieText(cheie)) && !scris.isEmpty())
        m_citite.insert(cheieText(cheie), scris);
    return BllResult::done();
}

// The in-use rule runs after the row check and inside the same transaction as the DELETE, so a use
// added meanwhile is seen before the delete.
BllResult TabelSetup::sterge(const Recordset &lista, int rand) const
{
    Transaction tx;
    const Connection cn = tx.connection();
    Value cheie;
    if (const QString refuz = verifica(cn, lista, rand, cheie); !refuz.isEmpty())
        return BllResult::refused(refuz, vbExclamation);
    if (m_folosit)
        if (const QString refuz = m_folosit(cn, cheie); !refuz.isEmpty())
            return BllResult::refused(refuz, vbExclamation);
    cn.execute(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(q(m_tabel), q(m_coloanaCheie)), {cheie});
    tx.commit();
    return BllResult::done();
}

std::function<void(const Connection &, const QList<Value> &)> TabelSetup::verificareStergere() const
{
    // Captures a copy of m_folosit. The grid passes the key as the first value, and an empty list
    // gives a default Value. A refusal is thrown as WriteRefused, which stops the grid's delete.
    return [folosit = m_folosit](const Connection &cn, const QList<Value> &cheie) {
        if (!folosit)
            return;
        if (const QString refuz = folosit(cn, cheie.value(0)); !refuz.isEmpty())
            throw TvError(DataError::WriteRefused, refuz);
    };
}

// The refusal texts build their message around the name they receive.
QString TabelSetup::refuzVamaExista(const QString &denumire)
{
    return QStringLiteral("Vama ") + denumire + QStringLiteral(" mai exista");
}

QString TabelSetup::refuzMagazieExista(const QString &denumire)
{
    return QStringLiteral("Magazia cu denumirea ") + denumire + QStringLiteral(" exista deja ! Magazia nu se poate adauga !");
}

QString TabelSetup::refuzMagazieFolosita()
{
    return QStringLiteral("Exista documente pentru aceasta magazie si nu poate fi eliminata !");
}

QString TabelSetup::refuzTipMarfaFolosit(const QString &denumire)
{
    return QStringLiteral("Felul de marfa ") + denumire + QStringLiteral(" este folosit in comenzi de import si nu poate fi sters !");
}

// VAT rates take the largest code plus one and have no unique column and no in-use rule, so any
// verified row can be deleted.
TabelSetup::CoteTVA::CoteTVA()
    : TabelSetup(QStringLiteral("KO_COTE"), QStringLiteral("COD"), Cheie::Maxim,
                 QStringLiteral("SELECT COD, CONT, PROCENT FROM KO_COTE ORDER BY COD"))
{
}

UpdatableRecordset TabelSetup::CoteTVA::lista()
{
    return TabelSetup::lista();
}

BllResult TabelSetup::CoteTVA::adauga(const QString &cont, double procent, Value *cod)
{
    return TabelSetup::adauga({{QStringLiteral("CONT"), Value(cont)}, {QStringLiteral("PROCENT"), Value(procent)}}, cod);
}

BllResult TabelSetup::CoteTVA::sterge(const Recordset &lista, int rand) const
{
    return TabelSetup::sterge(lista, rand);
}

// For countries the database gives the key; there is no unique or in-use rule.
TabelSetup::Tari::Tari()
    : TabelSetup(QStringLiteral("TM_TARI"), QStringLiteral("COD_TARA"), Cheie::Baza,
                 QStringLiteral("SELECT COD_TARA, DEN_TARA, DATA FROM TM_TARI ORDER BY COD_TARA"))
{
}

UpdatableRecordset TabelSetup::Tari::lista()
{
    return TabelSetup::lista();
}

BllResult TabelSetup::Tari::adauga(const QString &denumire, const QDate &data, Value *cod)
{
    return TabelSetup::adauga({{QStringLiteral("DEN_TARA"), Value(denumire)}, {QStringLiteral("DATA"), Value(data)}}, cod);
}

BllResult TabelSetup::Tari::sterge(const Recordset &lista, int rand) const
{
    return TabelSetup::sterge(lista, rand);
}

// Customs office names must be unique, compared as den_loc's collation compares.
TabelSetup::Vame::Vame()
    : TabelSetup(QStringLiteral("TM_STATIUNI"), QStringLiteral("cod_loc"), Cheie::Baza,
                 QStringLiteral("SELECT cod_loc, den_loc FROM TM_STATIUNI"))
{
    setUnic(QStringLiteral("den_loc"), &TabelSetup::refuzVamaExista);
}

UpdatableRecordset TabelSetup::Vame::lista()
{
    return TabelSetup::lista();
}

BllResult TabelSetup::Vame::adauga(const QString &denumire, Value *cod)
{
    return TabelSetup::adauga({{QStringLiteral("den_loc"), Value(denumire)}}, cod);
}

BllResult TabelSetup::Vame::sterge(const Recordset &lista, int rand) const
{
    return TabelSetup::sterge(lista, rand);
}

TabelSetup::Magazii::Magazii()
    : TabelSetup(QStringLiteral("G_MULTIMAGAZIE"), QStringLiteral("COD"), Cheie::Maxim,
                 QStringLiteral("SELECT COD, DENUMIRE FROM G_MULTIMAGAZIE ORDER BY DENUMIRE"))
{
    setUnic(QStringLiteral("DENUMIRE"), &TabelSetup::refuzMagazieExista);
    // A document line added meanwhile by another workstation still keeps the warehouse.
    setFolosit([](const Connection &cn, const Value &cod) {
        // Any document line naming the code keeps the warehouse; the query stops at the first one.
        return cn.scalar(QStringLiteral("SELECT 1 FROM G_LDOCUM WHERE CODMAG=? LIMIT 1"), {cod}).isNull() ? QString()
                                                                                                        : refuzMagazieFolosita();
    });
}

UpdatableRecordset TabelSetup::Magazii::lista()
{
    return TabelSetup::lista();
}

BllResult TabelSetup::Magazii::adauga(const QString &denumire)
{
    return TabelSetup::adauga({{QStringLiteral("DENUMIRE"), Value(denumire)}});
}

// Renames through modifica, so a row changed elsewhere since the list is refused.
BllResult TabelSetup::Magazii::redenumeste(const Recordset &lista, int rand, const QString &denumire) const
{
    return TabelSetup::modifica(lista, rand, {{QStringLiteral("DENUMIRE"), Value(denumire)}});
}

BllResult TabelSetup::Magazii::sterge(const Recordset &lista, int rand) const
{
    return TabelSetup::sterge(lista, rand);
}

// The class declares no writers of its own, so lista installs the in-use rule as the grid's delete
// check.
TabelSetup::TipuriMarfa::TipuriMarfa()
    : TabelSetup(QStringLiteral("CV_TipMarfa"), QStringLiteral("ID_TipMarfa"), Cheie::Baza,
                 QStringLiteral("SELECT ID_TipMarfa, Denumire FROM CV_TipMarfa"))
{
    // A kind that an import order uses stays: deleting it would hide the order from every list.
    setFolosit([](const Connection &cn, const Value &id) {
        if (cn.scalar(QStringLiteral("SELECT 1 FROM CV_Comanda_Import WHERE ID_TipMarfa=? LIMIT 1"), {id}).isNull())
            return QString();
        // The refusal names the kind by its stored Denumire, read on the same connection.
        return refuzTipMarfaFolosit(cn.scalar(QStringLiteral("SELECT Denumire FROM CV_TipMarfa WHERE ID_TipMarfa=?"), {id}).toDisplayString());
    });
}

UpdatableRecordset TabelSetup::TipuriMarfa::lista()
{
    return TabelSetup::lista();
}

// The currency code is typed by the user; a duplicate gets a fixed text whatever the value.
TabelSetup::Valute::Valute()
    : TabelSetup(QStringLiteral("KO_VAL"), QStringLiteral("COD"), Cheie::Data, QStringLiteral("SELECT COD, TITLU FROM KO_VAL ORDER BY COD"))
{
    setUnic(QStringLiteral("COD"), [](const QString &) {
        return QStringLiteral("Acest cod de valuta exista deja ! Adaugarea nu se poate efectua !");
    });
    // The in-use rule is left to Module1::RefuzStergereValuta, which receives the code as text.
    setFolosit([](const Connection &, const Value &cod) { return Module1::RefuzStergereValuta(cod.toString()); });
}

UpdatableRecordset TabelSetup::Valute::lista()
{
    return TabelSetup::lista();
}

BllResult TabelSetup::Valute::adauga(const QString &cod, const QString &titlu)
{
    return TabelSetup::adauga({{QStringLiteral("COD"), Value(cod)}, {QStringLiteral("TITLU"), Value(titlu)}});
}

TabelSetup::Utilizatori::Utilizatori()
    : TabelSetup(QStringLiteral("UTILIZATORI"), QStringLiteral("NUME"), Cheie::Data,
                 QStringLiteral("SELECT NUME, TIP FROM UTILIZATORI ORDER BY NUME"))
{
    setUnic(QStringLiteral("NUME"), [](const QString &) {
        return QStringLiteral("Acest nume de utilizator exista deja ! Adaugarea nu se poate efectua !");
    });
    setFolosit([](const Connection &, const Value &nume) {
        // The comparison is case-sensitive, so only a name stored exactly as admin is kept by this
        // rule.
        return nume.toString() == QLatin1String("admin") ? QStringLiteral("Utilizatorul admin nu se poate sterge !") : QString();
    });
}

UpdatableRecordset TabelSetup::Utilizatori::lista()
{
    return TabelSetup::lista();
}

// The password is stored only as its hash, and tip is narrowed to 16 bits.
BllResult TabelSetup::Utilizatori::adauga(const QString &nume, const QString &parola, int tip)
{
    return TabelSetup::adauga({{QStringLiteral("NUME"), Value(nume)},
                               {QStringLiteral("PAROLA"), Value(PasswordHash::hash(parola))},
                               {QStringLiteral("TIP"), Value::int16(qint16(tip))}});
}

// PAROLA is a hidden column, so verifica compares it with m_citite before the new hash is written.
BllResult TabelSetup::Utilizatori::schimbaParola(const Recordset &lista, int rand, const QString &parola) const
{
    return TabelSetup::modifica(lista, rand, {{QStringLiteral("PAROLA"), Value(PasswordHash::hash(parola))}});
}

BllResult TabelSetup::Utilizatori::sterge(const Recordset &lista, int rand) const
{
    return TabelSetup::sterge(lista, rand);
}
