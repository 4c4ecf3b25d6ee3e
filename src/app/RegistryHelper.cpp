/*
 * Reads and writes single string values through QSettings, opening a settings object for each
 * call. A write is synced at once, and a failed sync becomes a TvError that names the settings
 * file.
 */
#include "RegistryHelper.h"

#include "TvError.h"

#include <QSettings>

namespace {

// "Path/File access error", as the old runtime numbered a store it could not write.
constexpr long kAccessError = 75;

}

bool RegistryHelper::GetValue(const QString &organisation, const QString &application, const QString &valueName,
                              QString &valueData)
{
    const QSettings settings(organisation, application);
    const QVariant v = settings.value(valueName);
    // A missing key gives an invalid QVariant. Both that and a null value count as not found, and
    // valueData is then left untouched.
    if (!v.isValid() || v.isNull())
        return false;
    valueData = v.toString();
    return true;
}

void RegistryHelper::SetValue(const QString &organisation, const QString &application, const QString &valueName,
                              const QString &valueData)
{
    QSettings settings(organisation, application);
    settings.setValue(valueName, valueData);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw TvError(kAccessError, QStringLiteral("Setarile nu pot fi scrise in %1").arg(settings.fileName()));
}
