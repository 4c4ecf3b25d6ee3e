#pragma once

#include <QList>
#include <QString>

// One report variable or field as the engine received it: name, value text and engine type.
struct ReportItem {
    QString name;
    QString contents;
    int type = 0;
};

// The values of one record (variables of a master record, or the fields of a detail row).
using ReportRecord = QList<ReportItem>;

// What one print() starts: the variables at that moment and the detail rows printed under them.
struct ReportBlock {
    ReportRecord variables;
    QList<ReportRecord> rows;
};
