#pragma once

#include "Recordset.h"
#include "XmlRowset.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The header of an exchange file: who exported it and which interval of ledger lines it carries.
struct AntetIE {
    QString CodCC;
    QDate DataInceput;
    QDate DataSfarsit;
    qint16 TipPlanCont = 0;
    bool EsteCentru = false;
};

// The exchange file between offices ("Export.xml"): the root IE with a HEADER and the Tables
// partners, chart of accounts, ledger lines, cost centres and journals, each one rowset.
namespace FisierIE {

// Called now and then during a long read or write: the part done of the whole, 0 to 1000.
using Progres = std::function<void(int promile)>;

// The table elements in file order and the company tables they carry.
const QStringList &Tabele();
QString TabelaBD(const QString &element);

// The company code of a database from its file name ("Zelmar01.mdb" gives "01").
QString CodSocietate(const QString &databasePath);

// What a reader accepts: bounded for a year of ledger lines, whose rows are only passed over.
XmlRowset::Limits Limite();

// Writes the whole document through QSaveFile; commit() is left to the caller, so that what the
// export marks in the database can wait until the file stands.
class Scriitor {
public:
    explicit Scriitor(const QString &path);
    ~Scriitor();
    void scrieAntet(const AntetIE &antet);
    // The result of the query, read and written row by row.
    void scrieTabela(const QString &element, const Connection &connection, const QString &sql, const QList<Value> &params,
                     const std::function<void(int row)> &progres = {});
    // Ends the document and replaces the file; throws TvError when it cannot be written.
    void commit();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A read file: its header and the rowsets of the tables asked for (the others are only checked
// to be well-formed).
struct Continut {
    AntetIE antet;
    QHash<QString, Recordset> tabele;
};

// Reads the file; throws TvError (a message naming what is wrong) for any file that is not a whole,
// well-formed exchange file within the limits.
Continut Citeste(const QString &path, const QStringList &tabele, const Progres &progres = {});
Continut Citeste(QIODevice *device, const QStringList &tabele, const Progres &progres = {});

}
