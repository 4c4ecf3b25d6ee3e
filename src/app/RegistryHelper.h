#pragma once

#include <QString>

// The machine's store of one string value per key, over QSettings: the databases folder lives
// under organisation "ZELMAR", application "Setari".
class RegistryHelper {
public:
    // True when the value was read; valueData then holds it.
    static bool GetValue(const QString &organisation, const QString &application, const QString &valueName,
                         QString &valueData);
    // Writes the value and flushes it, so the next start reads it back. Throws TvError when the
    // settings cannot be written.
    static void SetValue(const QString &organisation, const QString &application, const QString &valueName,
                         const QString &valueData);
};
