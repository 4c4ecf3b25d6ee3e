#pragma once

#include <QLocale>
#include <QString>

// The program's one locale for numbers and dates: Romanian whatever the system's, unless the
// "Locale" setting (ZELMAR/Setari, a name such as "ro_RO" or "en_GB") chooses another.
namespace ProgramLocale {

// The locale the setting chooses; ro_RO when it is missing or names no known locale.
QLocale configured();

// Makes the configured locale the default and loads Qt's own translations of its language, from
// Qt's translations folder or, failing that, from "translations" under programDir.
// Returns whether a translation of Qt's texts was loaded.
bool install(const QString &programDir);

}
