#include "FileUtil.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <cstdio>
#endif
#include <sqlite3.h>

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

namespace {

struct FileErrorText {
    int code;            // errno, or 0 for a text of Qt's own
    const char *english; // the C library's (or Qt's) text
    const char *romanian;
};

const FileErrorText kFileErrors[] = {
    {ENOENT, "No such file or directory", "Fisierul sau dosarul nu exista"},
    {EACCES, "Permission denied", "Acces interzis"},
    {EPERM, "Operation not permitted", "Operatie nepermisa"},
    {EEXIST, "File exists", "Fisierul exista deja"},
    {ENOSPC, "No space left on device", "Nu mai este spatiu pe disc"},
    {EDQUOT, "Disk quota exceeded", "Spatiul permis pe disc a fost depasit"},
    {EROFS, "Read-only file system", "Discul poate fi doar citit"},
    {EISDIR, "Is a directory", "Este un dosar, nu un fisier"},
    {ENOTDIR, "Not a directory", "O parte a caii nu este un dosar"},
    {EBUSY, "Device or resource busy", "Fisierul este folosit"},
    {ETXTBSY, "Text file busy", "Fisierul este folosit"},
    {ENAMETOOLONG, "File name too long", "Numele fisierului este prea lung"},
    {EMFILE, "Too many open files", "Prea multe fisiere deschise"},
    {EIO, "Input/output error", "Eroare de citire sau scriere pe disc"},
    {EXDEV, "Invalid cross-device link", "Fisierul nu poate fi mutat pe alt disc"},
    {0, "Destination file exists", "Fisierul destinatie exista deja"},
    {0, "Filename refers to a directory", "Numele este al unui dosar, nu al unui fisier"},
    {0, "Unknown error", "Eroare necunoscuta"},
    {0, "Partial write. Partition full?", "Nu mai este spatiu pe disc"},
};

}

QString errorText(const QString &systemText)
{
    if (systemText.startsWith(QLatin1String("Existing file ")) && systemText.endsWith(QLatin1String(" is not writable")))
        return QStringLiteral("Fisierul exista si poate fi doar citit");
    for (const FileErrorText &e : kFileErrors) {
        if (systemText == QLatin1String(e.english)
            || (e.code != 0 && systemText == QString::fromLocal8Bit(std::strerror(e.code))))
            return QString::fromLatin1(e.romanian);
    }
    return systemText;
}

QString errorText(const QFileDevice &file)
{
    return errorText(file.errorString());
}

QString sqliteErrorText(int resultCode)
{
    switch (resultCode & 0xff) {
    case SQLITE_CANTOPEN: return QStringLiteral("Fisierul nu poate fi deschis sau creat (dosarul nu exista sau poate fi doar citit)");
    case SQLITE_READONLY: return QStringLiteral("Fisierul sau dosarul poate fi doar citit");
    case SQLITE_PERM: case SQLITE_AUTH: return QStringLiteral("Acces interzis");
    case SQLITE_FULL: return QStringLiteral("Nu mai este spatiu pe disc");
    case SQLITE_IOERR: return QStringLiteral("Eroare de citire sau scriere pe disc");
    case SQLITE_NOTADB: return QStringLiteral("Fisierul nu este o baza de date");
    case SQLITE_CORRUPT: return QStringLiteral("Baza de date este deteriorata");
    case SQLITE_BUSY: case SQLITE_LOCKED:
        return QStringLiteral("Baza de date este folosita de alt utilizator; incercati din nou peste cateva momente");
    default: return QString();
    }
}

namespace {

// The company named when known, else its file.
QString whoseDatabase(const QString &path, const QString &company)
{
    const QString file = QDir::toNativeSeparators(path);
    return !company.isEmpty() ? QStringLiteral("Societatea %1 (fisierul %2)").arg(company, file)
           : file.isEmpty()   ? QStringLiteral("Baza de date")
                              : QStringLiteral("Baza de date %1").arg(file);
}

}

QString databaseErrorText(int resultCode, const QString &path, const QString &company)
{
    const QString who = whoseDatabase(path, company);
    // Only a connection that may not write meets the journal of a write left unfinished: it cannot
    // undo that write, and nothing can be read before it is undone.
    if (resultCode == SQLITE_READONLY_ROLLBACK)
        return QStringLiteral("%1 are o scriere neterminata: un program s-a oprit in mijlocul unei salvari, iar jurnalul "
                              "ei a ramas langa fisier. Nu s-a citit si nu s-a salvat nimic. Scrierea neterminata se anuleaza "
                              "la prima deschidere a societatii de catre un utilizator care o poate scrie (de exemplu cel al "
                              "carui program s-a oprit); apoi incercati din nou.").arg(who);
    switch (resultCode & 0xff) {
    case SQLITE_READONLY:
        return QStringLiteral("%1 poate fi doar citita: fisierul sau dosarul lui nu poate fi scris de utilizatorul cu care "
                              "ati intrat in calculator. Nu s-a salvat nimic. Cereti administratorului dreptul de scriere "
                              "pe fisier si pe dosarul lui, apoi incercati din nou.").arg(who);
    case SQLITE_CANTOPEN:
        return QStringLiteral("%1 nu poate fi deschisa: fisierul lipseste sau dosarul lui nu poate fi citit ori scris. "
                              "Verificati ca dosarul bazelor de date este la locul lui si accesibil (discul, reteaua), "
                              "apoi incercati din nou.").arg(who);
    case SQLITE_PERM: case SQLITE_AUTH:
        return QStringLiteral("%1 nu poate fi folosita: acces interzis. Cereti administratorului dreptul de citire si "
                              "scriere pe fisier si pe dosarul lui.").arg(who);
    case SQLITE_FULL:
        return QStringLiteral("%1 nu poate fi scrisa: nu mai este spatiu pe disc. Nu s-a salvat nimic. Eliberati spatiu "
                              "pe discul bazelor de date, apoi incercati din nou.").arg(who);
    case SQLITE_IOERR:
        return QStringLiteral("%1 nu a putut fi citita sau scrisa: eroare de citire sau scriere pe disc. Nu s-a salvat "
                              "nimic. Verificati discul sau legatura de retea cu calculatorul bazelor de date, apoi "
                              "incercati din nou.").arg(who);
    case SQLITE_NOTADB: case SQLITE_CORRUPT:
        return QStringLiteral("%1 este deteriorata sau nu este o baza de date a programului. Nu s-a citit si nu s-a salvat "
                              "nimic. %2").arg(who, company.isEmpty()
                                  ? QStringLiteral("Alegeti alt fisier sau alta salvare.")
                                  : QStringLiteral("Restaurati societatea din ultima salvare sau cereti ajutorul administratorului."));
    case SQLITE_BUSY: case SQLITE_LOCKED:
        // The first words are the ones every workstation has always shown for a busy file.
        return QStringLiteral("Baza de date este folosita de alt utilizator; incercati din nou peste cateva momente. "
                              "%1 este ocupata de alt calculator care nu si-a terminat scrierea; daca mesajul revine, "
                              "cereti celorlalti utilizatori ai societatii sa iasa din program.").arg(who);
    default: return QString();
    }
}

QString keyCounterText(const QString &table, const QString &path, const QString &company)
{
    return QStringLiteral("%1 nu mai poate primi randuri noi in tabela %2: contorul cheilor ei a ajuns la cea mai mare "
                          "valoare posibila (discul nu este plin). Nu s-a salvat nimic. Cereti ajutorul administratorului.")
        .arg(whoseDatabase(path, company), table);
}

int renameNoReplace(const char *from, const char *to)
{
#if defined(Q_OS_LINUX) && defined(RENAME_NOREPLACE)
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
    errno = ENOSYS;
    return -1;
#endif
}

bool unsupportedCall(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM;
}

QString commit(QSaveFile &file)
{
    // An uncommitted QSaveFile leaves the old file as it was when it goes.
    if (!file.flush())
        return errorText(file);
    if (file.commit())
        return QString();
    const QString why = errorText(file);
    return why == QLatin1String("Eroare necunoscuta") || why.isEmpty() ? QStringLiteral("Fisierul nu a putut fi scris pe disc") : why;
}

}
