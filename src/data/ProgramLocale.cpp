/*
 * Reads a locale name from the ZELMAR/Setari settings, falls back to Romanian, makes the result
 * Qt's default and installs Qt's own translation for it.
 */
#include "ProgramLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

namespace ProgramLocale {

QLocale configured()
{
    const QString name = QSettings(QStringLiteral("ZELMAR"), QStringLiteral("Setari"))
                             .value(QStringLiteral("Locale"))
                             .toString()
                             .trimmed();
    const QLocale chosen(name);
    // QLocale falls back to C for a name it does not know; C is chosen only by name.
    if (name.isEmpty() || (chosen.language() == QLocale::C && name != QLatin1String("C")))
        return QLocale(QLocale::Romanian, QLocale::Romania);
    return chosen;
}

bool install(const QString &programDir)
{
    const QLocale locale = configured();
    // The default is set even when no application exists yet or no translation loads, so number
    // and date formatting follow it regardless.
    QLocale::setDefault(locale);
    auto *app = QCoreApplication::instance();
    if (!app)
        return false;
    // Parented to the application so it lives as long as the application does; it is deleted here
    // only when neither folder yields a file.
    auto *translator = new QTranslator(app);
    const bool loaded =
        translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), programDir + QStringLiteral("/translations"));
    if (!loaded) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}
