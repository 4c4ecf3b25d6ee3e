#include "FileUtil.h"

#include <QDir>
#include <QFileInfo>

namespace FileUtil {

QString findFile(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return QString();
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

QString resolvePath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    if (QFileInfo::exists(path))
        return path;
    const QString normal = QDir::fromNativeSeparators(path);
    const QFileInfo info(normal);
    return findFile(info.path(), info.fileName());
}

}
