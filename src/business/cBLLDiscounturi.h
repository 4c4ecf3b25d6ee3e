#pragma once

#include "BllResult.h"
#include "Connection.h"
#include "Recordset.h"

#include <QList>
#include <QString>
#include <optional>

// The quantity-discount tiers of one family or one article: a chain of adjacent quantity ranges.
// The first tier starts where the user says (at least 1), each further one just above the
// previous maximum; only the last tier's maximum may change and only the last tier may go.
class cBLLDiscounturi {
public:
    enum class Tip { Familie, Articol };
    struct Treapta {
        qint32 ID_Discount = 0;
        qint32 CantMin = 0;
        qint32 CantMax = 0;
        double Discount = 0;
    };

    cBLLDiscounturi(Tip tip, const QString &cod);

    // The chain, lowest tier first, with its family or article: kept as the window shows them.
    // Every write below is refused, with nothing written, when the stored chain or its family or
    // article (its name) is no longer as last read or written here: changed or deleted at another
    // workstation, or another family or article under the code.
    QList<Treapta> Trepte();
    // Saves the tier being edited: id none for a new tier at the end of the chain. The texts are
    // the boxes' as typed, read in the program's locale. On success *saved holds the tier as stored.
    BllResult Salveaza(std::optional<qint32> id, const QString &cantMin, const QString &cantMax,
                       const QString &discount, Treapta *saved);
    // Deletes the tier, which must be the last one of the chain.
    BllResult StergeUltima(qint32 id);

    // For a family's chain: replaces the tiers of every article of the family by copies of the
    // family's tiers, both steps in one transaction.
    BllResult AplicaFamiliei();

    // The families by name (COD, Denumire), and the articles by name whose family exists
    // (CODArt, DenArt, FamArt): an article without a family has no place in the tree.
    static Recordset Familii();
    static Recordset ArticoleCuFamilie();

private:
    QList<Treapta> citesteTrepte(const Connection &connection) const;
    Recordset titular(const Connection &connection) const;
    // Inside a write's transaction: the refusal when the chain is no longer as kept; "" otherwise.
    QString refuzSchimbat(const Connection &connection) const;
    // Inside a write's transaction, after it: the chain as now stored becomes the one kept.
    void pastreaza(const Connection &connection);
    QString table() const;
    QString codeColumn() const;
    Value codeValue() const;

    Tip m_tip;
    QString m_cod;
    bool m_citit = false;
    QList<Treapta> m_trepte;
    Recordset m_titular;
};
