#pragma once

#include "ReportData.h"

#include <QDateTime>
#include <QString>

// The formats a template may give a value after a colon, {{Valoare:Standard}}: "Standard"
// (grouping, two decimals), "Fixed" (two decimals), a number pattern ("#,##0.000"), "Short Date",
// or a date pattern ("dd.MM.yyyy HH:mm"). Numbers and dates come as the engine's texts in the
// program locale; a value that does not read as the format's kind is shown as it came.
namespace ReportFormat {

QString apply(const QString &contents, const QString &format);
QString formatNumber(double value, const QString &format);

// The engine's text of a number ("1234,5") or of a date ("01.07.2005", "01.07.2005 13:05:00");
// ISO dates are read as well.
bool readNumber(const QString &contents, double *out);
// The engine's text of an amount of at most four decimals ("-1234,5"), every digit kept, in
// ten-thousandths; false for other texts and beyond the money range.
bool readAmount(const QString &contents, qint64 *tenThousandths);
// Such an amount in a format, as formatNumber, without passing through a double for Standard and Fixed.
QString formatAmount(qint64 tenThousandths, const QString &format);
QDateTime readDate(const QString &contents);

// A number as the engine receives one: the locale's decimal point, no grouping.
QString numberText(double value);

}
