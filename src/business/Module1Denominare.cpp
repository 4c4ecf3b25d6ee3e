/*
 * Divides by 10000, after rounding to whole units, the lei amounts of documents dated before the
 * kInainte cutoff and the lei prices of tariffs, then records the conversion as the KO_VAL row
 * with COD 'ROL'. ConversieLeiNoi runs every statement of conversii and inserts that mark in one
 * transaction, testing for the mark first inside it. StareROL, ROL and MarcaDenominare read the
 * mark; RefuzStergereValuta and PastreazaMarca keep it from being deleted, which would let the
 * conversion run a second time.
 */
#include "Module1Denominare.h"

#include "Connection.h"
#include "DataError.h"
#include "Lei.h"
#include "Module1.h"
#include "Session.h"
#include "Transaction.h"
#include "TvError.h"
#include "UpdatableRecordset.h"

#include <QStringList>

namespace Module1 {

namespace {

const QString kMark = QStringLiteral("SELECT TITLU FROM KO_VAL WHERE COD = 'ROL'");

// x becomes Round(x, 0) / 10000; ROUND rounds halves to even and keeps Null.
QString nou(const QString &column)
{
    // For example 125000.6 rounds to 125001 and becomes 12.5001; the 10000.0 literal keeps the
    // division in floating point, so 5000 becomes 0.5 rather than 0.
    return QStringLiteral("%1 = ROUND(%1, 0) / 10000.0").arg(column);
}

QString nouDaca(const QString &column, const QString &condition)
{
    // A failed condition writes the column back unchanged, so one UPDATE converts the lei columns
    // of a row and keeps its foreign-currency ones.
    return QStringLiteral("%1 = CASE WHEN %2 THEN ROUND(%1, 0) / 10000.0 ELSE %1 END").arg(column, condition);
}

// Documents dated before 1 July 2005 (dates are ISO text; a date-time of the day before counts).
const QString kInainte = QStringLiteral("< '2005-07-01'");

QStringList conversii()
{
    // Detail rows carry no date of their own; they are chosen through the date of their invoice or
    // note.
    const QString facturi = QStringLiteral("SELECT ID_FacturaImport FROM CV_Factura_Import WHERE Data ") + kInainte;
    const QString note = QStringLiteral("SELECT ID_NotaCalculatie FROM CV_Nota_Calculatie WHERE Data ") + kInainte;
    const QString tarife = QStringLiteral("SELECT ID_Tarif FROM CV_TARIF");
    return {
        QStringLiteral("UPDATE CV_Comanda_Import SET %1, %2 WHERE DataIntrare %3")
            .arg(nouDaca(QStringLiteral("Valoare"), Lei::sqlEsteLei(QStringLiteral("ID_Deviza"))),
                 nouDaca(QStringLiteral("ValoareIntermediar"), Lei::sqlEsteLei(QStringLiteral("ID_DevizaIntermediar"))), kInainte),
        QStringLiteral("UPDATE CV_Factura_Import SET %1 WHERE Data %2").arg(nou(QStringLiteral("Curs")), kInainte),
        QStringLiteral("UPDATE CV_Factura_Import_Detalii SET %1, %2, %3, %4 WHERE ID_FacturaImport IN (%5)")
            .arg(nou(QStringLiteral("PretFT")), nou(QStringLiteral("PretTFT")), nou(QStringLiteral("TVA")),
                 nou(QStringLiteral("Total")), facturi),
        QStringLiteral("UPDATE CV_Factura_Import_Detalii_FIX SET %1, %2, %3 WHERE ID_FacturaImport IN (%4)")
            .arg(nou(QStringLiteral("PretFT")), nou(QStringLiteral("PretTFT")), nou(QStringLiteral("TVA")), facturi),
        QStringLiteral("UPDATE CV_Nota_Calculatie_Articole SET %1, %2 WHERE EXISTS (SELECT 1 FROM CV_Nota_Calculatie n "
                       "WHERE n.ID_NotaCalculatie = CV_Nota_Calculatie_Articole.ID_NotaCalculatie AND n.Data %3 "
                       "AND (%4 OR IFNULL(CV_Nota_Calculatie_Articole.HDDeviza, 0) = 0))")
            .arg(nou(QStringLiteral("Pret")), nou(QStringLiteral("PretTotal")), kInainte, Lei::sqlEsteLei(QStringLiteral("n.ID_Deviza"))),
        QStringLiteral("UPDATE CV_Nota_Calculatie SET %1, %2, %3, %4 WHERE Data %5")
            .arg(nouDaca(QStringLiteral("Depozitare"), QStringLiteral("IFNULL(HDDepozitare, 0) = 0")),
                 nouDaca(QStringLiteral("Comision"), QStringLiteral("IFNULL(HDComision, 0) = 0")),
                 nouDaca(QStringLiteral("ValoriPlatite"), QStringLiteral("IFNULL(HDValoriPlatite, 0) = 0")),
                 nouDaca(QStringLiteral("Manipulare"), QStringLiteral("IFNULL(HDManipulare, 0) = 0")), kInainte),
        // Each declaration row by its own currency: a note in a foreign currency may hold rows in lei.
        QStringLiteral("UPDATE CV_Nota_Calculatie_DVI SET %1, %2 WHERE %3 AND ID_NotaCalculatie IN (%4)")
            .arg(nou(QStringLiteral("Valoare")), nou(QStringLiteral("Total")), Lei::sqlEsteLei(QStringLiteral("ID_Deviza")), note),
        QStringLiteral("UPDATE CV_Tarife_Articole SET %1, %2 WHERE IFNULL(InValuta, 0) = 0 AND ID_Tarif IN (%3)")
            .arg(nou(QStringLiteral("PretStandard")), nou(QStringLiteral("Tarif")), tarife),
        QStringLiteral("UPDATE CV_Tarife_Articole_Fixe SET %1, %2 WHERE IFNULL(InValuta, 0) = 0 AND ID_Tarif IN (%3)")
            .arg(nou(QStringLiteral("PretStandard")), nou(QStringLiteral("Tarif")), tarife),
    };
}

}

std::optional<bool> StareROL()
{
    // Records how far the read got, 10 before and 20 after opening the rows, for the error report.
    int line = 10;
    try {
        UpdatableRecordset rs = getUpdatableRecordset(kMark);
        line = 20;
        const bool found = rs.recordCount() > 0;
        ir(rs);
        return found;
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("ROL"), QStringLiteral("Module Module1"), line);
        return std::nullopt;
    }
}

bool ROL()
{
    // A failed read counts as not converted.
    return StareROL().value_or(false);
}

QString ValuteDocument()
{
    // The mark is left out, so no document can be made out in it.
    return QStringLiteral("SELECT COD FROM KO_VAL WHERE COD <> 'ROL' ORDER BY COD");
}

bool MarcaDenominare(const Connection &connection)
{
    // EXISTS yields 0 or 1, tested against 0.
    return connection.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM KO_VAL WHERE COD = 'ROL')")).toInt() != 0;
}

bool ConversieLeiNoi()
{
    const Connection cn = Connection::openConnectionString(gConnectionString);
    Transaction transaction(cn);
    // Tested inside the transaction, so a second run returns false instead of dividing the amounts
    // again.
    if (cn.query(kMark).recordCount() > 0)
        return false;
    for (const QString &sql : conversii())
        cn.execute(sql);
    // The mark commits together with the converted amounts, or neither does.
    cn.execute(QStringLiteral("INSERT INTO KO_VAL (COD, TITLU) VALUES ('ROL', 'LEI VECHI')"));
    transaction.commit();
    return true;
}

QString RefuzStergereValuta(const QString &cod)
{
    // Trimmed and compared without case, so " rol " is refused as well.
    if (cod.trimmed().compare(QLatin1String("ROL"), Qt::CaseInsensitive) != 0)
        return QString();
    return QStringLiteral("Valuta ROL nu poate fi stearsa: ea marcheaza denominarea efectuata !");
}

void PastreazaMarca(UpdatableRecordset &valute)
{
    // Takes the first key value as the currency code; throwing the refusal stops the delete.
    valute.setDeleteCheck([](const Connection &, const QList<Value> &key) {
        if (const QString refuz = RefuzStergereValuta(key.value(0).toString()); !refuz.isEmpty())
            throw TvError(DataError::WriteRefused, refuz);
    });
}

}
