#pragma once

#include <QString>

class QFileDevice;

// File names are matched without regard to letter case (files copied from another system keep
// whatever case they had); new files are created with the canonical spelling.
namespace FileUtil {

// The full path of the file named `name` in `folder`, whatever its letter case: the exact spelling
// when it exists, else the first entry that matches case-blind; "" when there is none.
QString findFile(const QString &folder, const QString &name);

// A full path whose last component may differ in case: the existing file's path, or "" when none.
QString resolvePath(const QString &path);

// The Romanian text of a file operation's failure (the system's text for the common errors,
// or Qt's own); any other text is kept as it is.
QString errorText(const QString &systemText);
QString errorText(const QFileDevice &file);

}
