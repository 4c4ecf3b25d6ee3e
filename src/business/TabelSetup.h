#pragma once

#include "BllResult.h"
#include "Connection.h"
#include "Recordset.h"
#include "UpdatableRecordset.h"
#include "Value.h"
#include "WriteEntry.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

// A setup table of the company (VAT rates, countries, customs offices, warehouses, kinds of goods,
// currencies, users): the rows its window lists and the writes its buttons make. Each write is one
// transaction that first compares the row the window shows with the stored row, so a window that no
// longer shows what is stored (the row changed, deleted, or another one under a code handed out
// again) writes nothing and is told so; the window then reads the table again.
// A window holds the record of its table (TabelSetup::CoteTVA, ...), which fixes the table, its list
// and the columns each button writes; the writers that take a table's and columns' names are marked
// as write entries, so no window reaches them.
class TabelSetup {
public:
    class CoteTVA;
    class Tari;
    class Vame;
    class Magazii;
    class TipuriMarfa;
    class Valute;
    class Utilizatori;

    // The refusals the tables' rules give, shown by the windows before they ask too.
    static QString refuzVamaExista(const QString &denumire);
    static QString refuzMagazieExista(const QString &denumire);
    static QString refuzMagazieFolosita();
    static QString refuzTipMarfaFolosit(const QString &denumire);
    // The refusal of a write whose row the window no longer shows as stored.
    static QString refuzModificat();

protected:
    // How a new row gets its key: typed in the window (a currency's code, a user's name), given by
    // the database, or the largest code plus one. Codes handed out as the largest plus one (VAT
    // rates, warehouses) may come back after the largest is deleted; the row check makes that
    // harmless: a window showing the old row writes nothing unless the stored row is the same in
    // every column.
    enum class Cheie { Data, Baza, Maxim };
    using Valori = QList<std::pair<QString, Value>>;

    // listaSql selects the rows the window shows from this table, its key among the columns.
    TV_WRITE_ENTRY TabelSetup(QString tabel, QString coloanaCheie, Cheie cheie, QString listaSql);

    // A column no two added rows share (compared as its collation compares), refused with the text
    // made from the value; checked inside the insert's transaction.
    void setUnic(const QString &coloana, std::function<QString(const QString &)> refuz);
    // A rule of the delete, inside its transaction: the refusal while the row is still used, or "".
    void setFolosit(std::function<QString(const Connection &, const Value &cheie)> folosit);

    // The rows the window shows. The columns the list leaves out (a user's password) are kept here
    // as they were read, and every write compares them too.
    TV_WRITE_ENTRY UpdatableRecordset lista();
    // Adds a row; *cheie gets its key.
    TV_WRITE_ENTRY BllResult adauga(const Valori &valori, Value *cheie = nullptr) const;
    // Changes columns of the row the list shows at rand (a view row).
    TV_WRITE_ENTRY BllResult modifica(const Recordset &lista, int rand, const Valori &valori) const;
    // Deletes the row the list shows at rand (a view row).
    TV_WRITE_ENTRY BllResult sterge(const Recordset &lista, int rand) const;

private:
    // The rule of the delete for a grid that deletes its rows itself, as setDeleteCheck takes it.
    std::function<void(const Connection &, const QList<Value> &cheie)> verificareStergere() const;
    // Empty when the stored row under the list row's key is still what the list and this record read.
    QString verifica(const Connection &connection, const Recordset &lista, int rand, Value &cheie) const;
    QString unic(const Connection &connection, const Valori &valori, const Value &except) const;
    // The stored row under the key, in the columns of the last list's read; empty when none.
    QList<Value> randStocat(const Connection &connection, const Value &cheie) const;
    static QString cheieText(const Value &cheie);

    QString m_tabel;
    QString m_coloanaCheie;
    Cheie m_cheie;
    QString m_listaSql;
    QString m_coloanaUnica;
    std::function<QString(const QString &)> m_refuzUnic;
    std::function<QString(const Connection &, const Value &)> m_folosit;
    // The stored rows as read beside the last list, every column, by key.
    QStringList m_coloane;
    mutable QHash<QString, QList<Value>> m_citite;
};

// The VAT rates (KO_COTE): a rate is its account and percent, under the largest code plus one.
class TabelSetup::CoteTVA : private TabelSetup {
public:
    CoteTVA();
    UpdatableRecordset lista();
    BllResult adauga(const QString &cont, double procent, Value *cod);
    BllResult sterge(const Recordset &lista, int rand) const;
};

// The countries (TM_TARI): a name and the day it was added.
class TabelSetup::Tari : private TabelSetup {
public:
    Tari();
    UpdatableRecordset lista();
    BllResult adauga(const QString &denumire, const QDate &data, Value *cod);
    BllResult sterge(const Recordset &lista, int rand) const;
};

// The customs offices (TM_STATIUNI): a name no two share.
class TabelSetup::Vame : private TabelSetup {
public:
    Vame();
    UpdatableRecordset lista();
    BllResult adauga(const QString &denumire, Value *cod);
    BllResult sterge(const Recordset &lista, int rand) const;
};

// The warehouses (G_MULTIMAGAZIE): a name no two share; one a document line names stays.
class TabelSetup::Magazii : private TabelSetup {
public:
    Magazii();
    UpdatableRecordset lista();
    BllResult adauga(const QString &denumire);
    BllResult redenumeste(const Recordset &lista, int rand, const QString &denumire) const;
    BllResult sterge(const Recordset &lista, int rand) const;
};

// The kinds of goods (CV_TipMarfa), written by their grid; one an import order uses stays.
class TabelSetup::TipuriMarfa : private TabelSetup {
public:
    TipuriMarfa();
    UpdatableRecordset lista();
};

// The currencies (KO_VAL): a code typed by the user, no two alike, and a name.
class TabelSetup::Valute : private TabelSetup {
public:
    Valute();
    UpdatableRecordset lista();
    BllResult adauga(const QString &cod, const QString &titlu);
};

// The users (UTILIZATORI): a name no two share, a type, and a password kept only as its hash.
class TabelSetup::Utilizatori : private TabelSetup {
public:
    Utilizatori();
    UpdatableRecordset lista();
    BllResult adauga(const QString &nume, const QString &parola, int tip);
    BllResult schimbaParola(const Recordset &lista, int rand, const QString &parola) const;
    BllResult sterge(const Recordset &lista, int rand) const;
};
