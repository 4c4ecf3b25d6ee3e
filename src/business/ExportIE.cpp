/*
 * Writes the exchange file from the session's company database and marks the exported ledger
 * lines. GenerateXML opens its own connection, starts a transaction and walks the FisierIE tables
 * in order. Each table goes through a FisierIE::Scriitor with its columns ordered by selectTabela.
 * Only KO_LINII is filtered to the interval and then marked 'E'. Progress is reported in
 * thousandths, and ExportatDeja uses the same interval condition to look for lines already marked.
 */
#include "ExportIE.h"

#include "Connection.h"
#include "DateUtil.h"
#include "Session.h"
#include "SharedFolder.h"
#include "Transaction.h"
#include "TvError.h"

#include <QDir>

namespace {

// Offices still on the older program copy partners and accounts by position: these columns come
// first, in this order, and any further column of the table after them.
const QHash<QString, QStringList> &ordineFixa()
{
    static const QHash<QString, QStringList> o{
        {QStringLiteral("KO_TER"),
         {"COD", "NUME", "TIP", "FAMILIE", "CODFISCAL", "AD", "ADL", "AD3", "CP", "ORAS", "TARA", "TELEFON", "FAX",
          "EMAIL", "CREDITAC", "TOTALDAT", "UTILIZABIL", "REPREZ", "PROCPEN", "CPL", "ORASL", "TARAL", "BANCA",
          "CONTBANCAR", "NUMEDELEGAT", "ACTIDENT", "SOLD"}},
        {QStringLiteral("KO_PC"), {"CONT", "TITLU", "CREARE", "DEBITN", "CREDITN", "CODBUG", "DEBITN_1", "CREDITN_1", "SOLDN"}},
        {QStringLiteral("KO_LINII"),
         {"NDI", "NRLINIE", "JURNAL", "DATAINR", "CONT", "EXPL", "DEBIT", "CREDIT", "DOC", "MARCA", "LITM", "CODBUG",
          "CODTREZO", "COD", "CURS", "DEVDEBIT", "DEVCREDIT", "CANTIT", "TERT", "TVA_LINREF", "CODOPER", "COTATVA",
          "PROV", "CODCC", "DATASCAD", "UTILIZATOR", "TIMP", "CodIE", "CodSucursala", "ID_Formula", "DocExplicatie",
          "TIPDOC"}},
        {QStringLiteral("KO_CC"), {"COD", "TITLU", "UTILIZABIL"}},
    };
    return o;
}

QString quoted(const QString &name)
{
    // Double quotes inside the name are doubled, so a"b becomes "a""b" and is still read as one
    // identifier.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString selectTabela(const Connection &c, const QString &table)
{
    QStringList columns;
    const Recordset info = c.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {Value(table)});
    for (int r = 0; r < info.recordCount(); ++r)
        columns.append(info.valueAt(r, 0).toString());
    QStringList ordered;
    // A listed column the table lacks is left out, and names match without regard to case, so a
    // column Codie still takes CodIE's place.
    for (const QString &fixed : ordineFixa().value(table))
        for (const QString &col : std::as_const(columns))
            if (col.compare(fixed, Qt::CaseInsensitive) == 0)
                ordered.append(col);
    for (const QString &col : std::as_const(columns))
        if (!ordered.contains(col, Qt::CaseInsensitive))
            ordered.append(col);
    QStringList parts;
    for (const QString &col : std::as_const(ordered))
        parts.append(quoted(col));
    return QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + quoted(table);
}

// Built once; its placeholders are filled by DateUtil::periodValues(deLa, panaLa) wherever it is
// appended.
const QString kInterval = QStringLiteral(" WHERE ") + DateUtil::periodCondition(QStringLiteral("DATAINR"));

}

namespace ExportIE {

QString FisierExport()
{
    QDir baza(gCaleBazaDate);
    // The folder is made before the path is returned, so the writer can open the file inside it.
    if (!SharedFolder::makePath(baza.filePath(QStringLiteral("Export"))))
        throw TvError(75, QStringLiteral("Dosarul %1 nu poate fi creat").arg(baza.filePath(QStringLiteral("Export"))));
    return baza.filePath(QStringLiteral("Export/Export.xml"));
}

bool ExportatDeja(const QDate &deLa, const QDate &panaLa)
{
    const Connection c = Connection::openConnectionString(gConnectionString);
    // LIMIT 2 stops the search early; any row found means the interval was already exported.
    return !c.query(QStringLiteral("SELECT 1 FROM KO_LINII") + kInterval + QStringLiteral(" AND CodIE = 'E' LIMIT 2"),
                    DateUtil::periodValues(deLa, panaLa))
                .recordCount()
                == 0;
}

void GenerateXML(const QString &codCC, const QDate &deLa, const QDate &panaLa, qint16 tipPlanCont, bool esteCentru,
                 const QString &path, const FisierIE::Progres &progres)
{
    const auto spune = [&](int promile) {
        if (progres)
            progres(promile);
    };
    const Connection c = Connection::openConnectionString(gConnectionString);
    // The lines marked are the lines written: no posting can slip in between.
    Transaction tx(c);
    FisierIE::Scriitor fisier(path);
    fisier.scrieAntet({codCC, deLa, panaLa, tipPlanCont, esteCentru});
    const QList<Value> interval = DateUtil::periodValues(deLa, panaLa);
    int promile = 0;
    for (const QString &element : FisierIE::Tabele()) {
        const QString table = FisierIE::TabelaBD(element);
        const bool linii = table == QLatin1String("KO_LINII");
        const QList<Value> params = linii ? interval : QList<Value>{};
        const QString where = linii ? kInterval : QString();
        // KO_LINII takes 800 thousandths of the progress and each of the other four tables 50, so
        // the five tables add up to 1000.
        const int share = linii ? 800 : 50;
        // Counted with the same condition as the rows written; qMax keeps an empty table from
        // dividing by zero by counting 0 rows as 1.
        const int rows = qMax(1, c.scalar(QStringLiteral("SELECT count(*) FROM ") + quoted(table) + where, params).toInt());
        fisier.scrieTabela(element, c, selectTabela(c, table) + where, params,
                           [&](int row) { spune(promile + int(qint64(share) * row / rows)); });
        promile += share;
        spune(promile);
        if (linii)
            c.execute(QStringLiteral("UPDATE KO_LINII SET CodIE = 'E'") + kInterval, interval);
    }
    // The file is committed first: if that throws, the transaction is never committed and the
    // marks are not kept.
    fisier.commit();
    tx.commit();
    spune(1000);
}

}
