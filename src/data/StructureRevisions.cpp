#include "StructureRevisions.h"

namespace StructureRevisions {

const QList<Revision> &all()
{
    static const QList<Revision> revisions{
        // The column rules, the fixed articles' catalogues, the exchange's partner links and
        // staging tables, the neighbouring products' look-ups.
        {100, {QStringLiteral("SYS_ColumnRules"), QStringLiteral("CV_Articole_Fixe"), QStringLiteral("CV_Factura_Articole_Fixe"),
               QStringLiteral("CV_ArticoleFixeConturi"), QStringLiteral("Terti - Asocieri CS"), QStringLiteral("tmp_Ter"),
               QStringLiteral("tmp_PC"), QStringLiteral("tmp_CC"), QStringLiteral("tmp_Linii"), QStringLiteral("G_LDOCUM"),
               QStringLiteral("G_FACFUR"), QStringLiteral("G_FACIMP"), QStringLiteral("G_FACCLI"), QStringLiteral("G_NRFURN"),
               QStringLiteral("G_BONINT"), QStringLiteral("G_PROFOR"), QStringLiteral("G_AECLI"), QStringLiteral("G_BONCON"),
               QStringLiteral("G_COMCLI"), QStringLiteral("G_COMFUR"), QStringLiteral("KO_OPER")}},
        // The invoices' recorded ledger notes.
        {123, {QStringLiteral("CV_Factura_NDI")}},
        // The calculation notes' rows with keys of their own.
        {124, {QStringLiteral("CV_Nota_Calculatie_DVI.ID_Rand"), QStringLiteral("CV_Nota_Calculatie_Articole.ID_Rand")}},
        // 125 filled what older programs left empty; its structure is 124's.
        // A typed invoice line keeps the tariff's value in currency that priced it.
        {126, {QStringLiteral("CV_Factura_Import_Detalii.ValoareValuta")}},
        // A typed invoice line keeps the rule that priced it; a note keeps its assistance's currency mark.
        {127, {QStringLiteral("CV_Factura_Import_Detalii.RegulaPret"), QStringLiteral("CV_Nota_Calculatie.HDAsistenta")}},
    };
    return revisions;
}

bool alwaysHad(std::optional<int> version, const QString &table, const QString &column)
{
    for (const Revision &revision : all()) {
        if (version && revision.number <= *version)
            continue;
        for (const QString &added : revision.added) {
            const qsizetype dot = added.indexOf(QLatin1Char('.'));
            const QString addedTable = dot < 0 ? added : added.left(dot);
            if (addedTable.compare(table, Qt::CaseInsensitive) != 0)
                continue;
            if (dot < 0 || (!column.isEmpty() && added.mid(dot + 1).compare(column, Qt::CaseInsensitive) == 0))
                return false;
        }
    }
    return true;
}

}
