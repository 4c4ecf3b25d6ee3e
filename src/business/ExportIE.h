#pragma once

#include "FisierIE.h"

#include <QDate>
#include <QString>

// The export of the exchange file: partners, chart of accounts, the ledger lines of an interval,
// cost centres and journals of the session's company, and the mark "E" on the lines it carried.
namespace ExportIE {

// The exchange file's path, "Export.xml" in the folder "Export" of the databases folder; the
// folder is made when missing. Throws TvError when it cannot be made.
QString FisierExport();

// True when a line of the interval is already marked as exported.
bool ExportatDeja(const QDate &deLa, const QDate &panaLa);

// Writes the whole file and marks the interval's lines in one write transaction: the mark is
// committed only once the file stands, and a failure leaves both the old file and the marks as
// they were. Columns go in the fixed order the older program copies by. Throws TvError.
void GenerateXML(const QString &codCC, const QDate &deLa, const QDate &panaLa, qint16 tipPlanCont, bool esteCentru,
                 const QString &path, const FisierIE::Progres &progres = {});

}
