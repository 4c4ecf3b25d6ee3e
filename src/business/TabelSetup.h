#pragma once

#include "BllResult.h"
#include "Connection.h"
#include "Recordset.h"
#include "UpdatableRecordset.h"
#include "Value.h"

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
class TabelSetup {
public:
    // How a new row gets its key: typed in the window (a currency's code, a user's name), given by
    // the database, or the largest code plus one.
    enum class Cheie { Data, Baza, Maxim };
    using Valori = QList<std::pair<QString, Value>>;

    TabelSetup(QString tabel, QString coloanaCheie, Cheie cheie);

    // The setup tables with their rules. Codes handed out as the largest plus one (VAT rates,
    // warehouses) may come back after the largest is deleted; the row check makes that harmless:
    // a window showing the old row writes nothing unless the stored row is the same in every column.
    static TabelSetup coteTVA();
    static TabelSetup tari();
    static TabelSetup vame();
    static TabelSetup magazii();
    static TabelSetup tipuriMarfa();
    static TabelSetup valute();
    static TabelSetup utilizatori();
    // The refusals these rules give, shown by the windows before they ask too.
    static QString refuzVamaExista(const QString &denumire);
    static QString refuzMagazieExista(const QString &denumire);
    static QString refuzMagazieFolosita();
    static QString refuzTipMarfaFolosit(const QString &denumire);

    // A column no two added rows share (compared as its collation compares), refused with the text
    // made from the value; checked inside the insert's transaction.
    void setUnic(const QString &coloana, std::function<QString(const QString &)> refuz);
    // A rule of the delete, inside its transaction: the refusal while the row is still used, or "".
    void setFolosit(std::function<QString(const Connection &, const Value &cheie)> folosit);

    // The rows the window shows: sql selects from this table with its key among the columns. The
    // columns the list leaves out (a user's password) are kept here as they were read, and every
    // write compares them too.
    UpdatableRecordset lista(const QString &sql, const QList<Value> &params = {});

    // Adds a row; *cheie gets its key.
    BllResult adauga(const Valori &valori, Value *cheie = nullptr) const;
    // Changes columns of the row the list shows at rand (a view row).
    BllResult modifica(const Recordset &lista, int rand, const Valori &valori) const;
    // Deletes the row the list shows at rand (a view row).
    BllResult sterge(const Recordset &lista, int rand) const;

    // The refusal of a write whose row the window no longer shows as stored.
    static QString refuzModificat();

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
    QString m_coloanaUnica;
    std::function<QString(const QString &)> m_refuzUnic;
    std::function<QString(const Connection &, const Value &)> m_folosit;
    // The stored rows as read beside the last list, every column, by key.
    QStringList m_coloane;
    mutable QHash<QString, QList<Value>> m_citite;
};
