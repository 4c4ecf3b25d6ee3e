/*
 * Turns failures from the file system, Qt's file classes and SQLite into Romanian sentences for
 * the user, and offers a few file helpers: a case-blind file lookup, a rename that refuses to
 * replace, and a checked QSaveFile commit. A system or Qt text passes through errorText, which
 * tries the fixed table, then the patterns of Qt's messages, then a scan of error numbers, and
 * keeps the text unchanged when none fits. The QFileDevice overload relies on that unchanged text
 * to fall back to the kind of the failure. databaseErrorText checks, in order, a journal left by
 * another user, an unfinished write seen read-only, a file kept by its owner, and then the primary
 * SQLite code.
 */
#include "FileUtil.h"

#include "SharedFolder.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <string.h>
#include <vector>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <cstdio>
#endif
#include <sqlite3.h>

namespace FileUtil {

QString findFile(const QString &folder, const QString &name)
{
    // An empty name matches nothing, even though a file called "" cannot exist.
    if (name.isEmpty())
        return QString();
    // An empty folder means the current directory.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // The exact spelling is tried first, so a folder holding both "A.db" and "a.db" yields the one
    // asked for; the listing is read only when it is missing.
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    // Hidden entries and folders are listed too, so dot-files such as mark files and folder names
    // can also be found case-blind.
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
    // An existing path comes back as given, not normalised.
    if (QFileInfo::exists(path))
        return path;
    // Only the last component is matched case-blind: the folder part must exist as spelled, or the
    // listing in findFile is empty and the result is "".
    const QString normal = QDir::fromNativeSeparators(path);
    const QFileInfo info(normal);
    return findFile(info.path(), info.fileName());
}

namespace {

struct FileErrorText {
    // Entries with code 0 can be matched only by their English text, and errnoText skips them.
    int code;            // errno, or 0 for a text of Qt's own
    const char *english; // the C library's (or Qt's) text
    const char *romanian;
};

// The first entry that matches wins in both errorText and errnoText, so the order of entries
// decides which Romanian text a duplicated text or code gets.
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
    {ENOTEMPTY, "Directory not empty", "Dosarul nu este gol"},
    {EFBIG, "File too large", "Fisierul este prea mare"},
    {ESTALE, "Stale file handle", "Fisierul de pe retea nu mai este valabil; deschideti-l din nou"},
    {ETIMEDOUT, "Connection timed out", "Legatura de retea nu a raspuns la timp"},
    {EAGAIN, "Resource temporarily unavailable", "Fisierul este ocupat acum; incercati din nou"},
    {ENOLCK, "No locks available", "Fisierul nu poate fi blocat"},
    {EINVAL, "Invalid argument", "Operatie nepermisa pentru acest fisier"},
    {ENOSYS, "Function not implemented", "Operatia nu este suportata de disc"},
    {EOPNOTSUPP, "Operation not supported", "Operatia nu este suportata de disc"},
    {0, "Destination file exists", "Fisierul destinatie exista deja"},
    {0, "Filename refers to a directory", "Numele este al unui dosar, nu al unui fisier"},
    {0, "Unknown error", "Eroare necunoscuta"},
    {0, "Partial write. Partition full?", "Nu mai este spatiu pe disc"},
};

}

namespace {

// Qt's own texts of a failed copy, rename or write, with what they name (%1, %2: the captures in
// order; a capture told in the system's words is given in Romanian too).
struct QtFileText {
    const char *english;
    const char *romanian;
    // Only this capture is translated again through errorText; every other capture is a path and
    // is shown with native separators.
    int reason;   // the capture that is a system text, 0 none
};

// Each pattern is anchored at both ends, so a longer message that merely contains one of these
// texts is not taken for it.
const QtFileText kQtFileTexts[] = {
    {"^Existing file (.+) is not writable$", "Fisierul exista si poate fi doar citit", 0},
    {"^Cannot create (.+) for output: (.*)$", "Fisierul %1 nu poate fi creat: %2", 2},
    {"^Cannot open (.+) for input$", "Fisierul %1 nu poate fi deschis pentru citire", 0},
    {"^Cannot open destination file: (.*)$", "Fisierul destinatie nu poate fi deschis: %1", 1},
    {"^Cannot open for output: (.*)$", "Fisierul nu poate fi deschis pentru scriere: %1", 1},
    {"^Cannot remove source file$", "Fisierul sursa nu poate fi sters", 0},
    {"^Destination file is the same file\\.$", "Fisierul destinatie este chiar fisierul sursa", 0},
    {"^Error while renaming: (.*)$", "Fisierul nu a putut fi redenumit: %1", 1},
    {"^Failure to write block: (.*)$", "Fisierul nu a putut fi scris: %1", 1},
    {"^Unable to restore from (.+): (.*)$", "Fisierul nu a putut fi refacut din %1: %2", 2},
    {"^Will not rename sequential file using block copy$", "Fisierul nu poate fi redenumit", 0},
    {"^No file engine available.*$", "Fisierul nu poate fi folosit", 0},
};

// The error number whose text this is, in the C library's words or the system's language; 0 none.
int errnoOf(const QString &systemText)
{
    // The C locale is made once so that the English text is recognised even when the program's
    // locale translates strerror; if it cannot be made, c is null and only the current locale's
    // texts are compared.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // Only numbers 1 to 199 are scanned, and the first whose C or current-locale text is equal
    // wins; a text of a larger number gives 0.
    for (int e = 1; e < 200; ++e) {
        if (c && systemText == QString::fromLocal8Bit(strerror_l(e, c)))
            return e;
        if (systemText == QString::fromLocal8Bit(std::strerror(e)))
            return e;
    }
    return 0;
}

}

QString errnoText(int error)
{
    // Skipping code 0 keeps error 0 from matching Qt's own texts; a number missing from the table
    // gives the generic "Eroare de sistem nr. N".
    for (const FileErrorText &e : kFileErrors)
        if (e.code != 0 && e.code == error)
            return QString::fromLatin1(e.romanian);
    return QStringLiteral("Eroare de sistem nr. %1").arg(error);
}

QString errorText(const QString &systemText)
{
    for (const FileErrorText &e : kFileErrors) {
        // Each entry is tried by its English text and by the current locale's text of its code, so
        // a system that reports errors in its own language is still matched here.
        if (systemText == QLatin1String(e.english)
            || (e.code != 0 && systemText == QString::fromLocal8Bit(std::strerror(e.code))))
            return QString::fromLatin1(e.romanian);
    }
    // The patterns are compiled once, on the first call; the pointers refer into the static table
    // and stay valid for the program's life.
    static const auto compiled = [] {
        std::vector<std::pair<QRegularExpression, const QtFileText *>> out;
        for (const QtFileText &t : kQtFileTexts)
            out.emplace_back(QRegularExpression(QString::fromLatin1(t.english)), &t);
        return out;
    }();
    for (const auto &[english, text] : compiled) {
        const QRegularExpressionMatch m = english.match(systemText);
        if (!m.hasMatch())
            continue;
        QString out = QString::fromLatin1(text->romanian);
        // Example: "Cannot create /tmp/a.db for output: Permission denied" matches with capture 1
        // = "/tmp/a.db" and capture 2 = "Permission denied"; 2 is the reason, so it becomes "Acces
        // interzis", giving "Fisierul /tmp/a.db nu poate fi creat: Acces interzis".
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            out.replace(QStringLiteral("%") + QString::number(i),
                        i == text->reason ? errorText(m.captured(i)) : QDir::toNativeSeparators(m.captured(i)));
        return out;
    }
    // This is the last resort, for a system text that is not in the table but whose error number
    // can be found by scanning.
    if (const int error = errnoOf(systemText))
        return errnoText(error);
    // Returning the text unchanged is how the QFileDevice overload tells that no translation was
    // found.
    return systemText;
}

QString errorText(const QFileDevice &file)
{
    // A file's text is the system's or Qt's, never the program's: one neither knows is told by
    // the kind of the failure.
    const QString text = errorText(file.errorString());
    // A text that differs from errorString was translated; only an unknown text falls through to
    // the kind of failure.
    if (text != file.errorString())
        return text;
    switch (file.error()) {
    case QFileDevice::ReadError: return QStringLiteral("Fisierul nu a putut fi citit");
    case QFileDevice::WriteError: return QStringLiteral("Fisierul nu a putut fi scris");
    case QFileDevice::ResourceError: return QStringLiteral("Nu mai este spatiu pe disc sau in memorie");
    case QFileDevice::OpenError: return QStringLiteral("Fisierul nu poate fi deschis");
    case QFileDevice::AbortError: return QStringLiteral("Operatia cu fisierul a fost abandonata");
    case QFileDevice::RemoveError: return QStringLiteral("Fisierul nu poate fi sters");
    case QFileDevice::RenameError: return QStringLiteral("Fisierul nu poate fi redenumit");
    case QFileDevice::ResizeError: return QStringLiteral("Marimea fisierului nu poate fi schimbata");
    case QFileDevice::PermissionsError: return QStringLiteral("Drepturile fisierului nu pot fi schimbate");
    case QFileDevice::CopyError: return QStringLiteral("Fisierul nu poate fi copiat");
    // With no error, the text is passed on untranslated, as errorText left it.
    case QFileDevice::NoError: return text;
    default: return QStringLiteral("Operatia cu fisierul nu a reusit");
    }
}

QString sqliteErrorText(int resultCode)
{
    // Masking with 0xff turns an extended result code into its primary one:
    // SQLITE_READONLY_ROLLBACK (8 | 3<<8 = 776) becomes SQLITE_READONLY (8).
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
    // The empty text tells the caller to use a message of its own.
    default: return QString();
    }
}

namespace {

// The company named when known, else its file.
QString whoseDatabase(const QString &path, const QString &company)
{
    const QString file = QDir::toNativeSeparators(path);
    // Example: company "X" with path "/d/a.db" gives "Societatea X (fisierul /d/a.db)"; no company
    // gives "Baza de date /d/a.db"; neither gives "Baza de date".
    return !company.isEmpty() ? QStringLiteral("Societatea %1 (fisierul %2)").arg(company, file)
           : file.isEmpty()   ? QStringLiteral("Baza de date")
                              : QStringLiteral("Baza de date %1").arg(file);
}

}

bool fileRefused(int resultCode)
{
    switch (resultCode & 0xff) {
    // Extended codes count by their primary code, so SQLITE_READONLY_ROLLBACK is a refusal too.
    case SQLITE_READONLY: case SQLITE_CANTOPEN: case SQLITE_PERM: case SQLITE_AUTH: case SQLITE_IOERR: return true;
    default: return false;
    }
}

QString leftJournalText(const QString &path, const QString &company)
{
    // An empty path skips the query; an empty user means no left journal, and then the text is "".
    const QString user = path.isEmpty() ? QString() : SharedFolder::leftJournalUser(path);
    if (user.isEmpty())
        return QString();
    // The journal's name is the database's path with "-journal" appended, which is how SQLite
    // names its rollback journal; the remedy is asked about the database's folder.
    const QString journal = QDir::toNativeSeparators(path) + QStringLiteral("-journal");
    return QStringLiteral("%1 nu poate fi folosita acum:\r\nprogramul utilizatorului %2 s-a oprit in mijlocul unei "
                          "salvari si a lasat jurnalul %3,\r\ncu care salvarea lui oprita se desface, iar dosarul bazelor "
                          "de date nu va lasa sa-l preluati.\r\nNu s-a citit si nu s-a salvat nimic.\r\nCereti "
                          "utilizatorului %2 sa porneasca programul, care desface singur salvarea oprita.\r\nNu stergeti "
                          "jurnalul %3: fara el societatea ramane cu salvarea facuta pe jumatate.\r\nCa oricare "
                          "utilizator sa o poata desface, %4")
        .arg(whoseDatabase(path, company), user, journal, SharedFolder::remedy(QFileInfo(path).absolutePath()));
}

QString databaseErrorText(int resultCode, const QString &path, const QString &company)
{
    const QString who = whoseDatabase(path, company);
    // The left journal comes first because it explains a refusal that would otherwise read as
    // missing rights or a missing file.
    if (fileRefused(resultCode)) {
        if (const QString left = leftJournalText(path, company); !left.isEmpty())
            return left;
    }
    // Only a connection that may not write meets the journal of a write left unfinished: it cannot
    // undo that write, and nothing can be read before it is undone.
    if (resultCode == SQLITE_READONLY_ROLLBACK)
        return QStringLiteral("%1 are o scriere neterminata: un program s-a oprit in mijlocul unei salvari, iar jurnalul "
                              "ei a ramas langa fisier. Nu s-a citit si nu s-a salvat nimic. Scrierea neterminata se anuleaza "
                              "la prima deschidere a societatii de catre un utilizator care o poate scrie (de exemplu cel al "
                              "carui program s-a oprit); apoi incercati din nou.").arg(who);
    if (fileRefused(resultCode)) {
        // The owner's message is given only when this user cannot write the file; a writable file
        // falls through to the message for its code.
        if (const QString owner = SharedFolder::keptBy(path); !owner.isEmpty() && !QFileInfo(path).isWritable())
            return QStringLiteral("%1 poate fi scrisa doar de utilizatorul %2, care a facut-o:\r\nin dosarul bazelor de "
                                  "date, care are bitul sticky, fiecare fisier ramane al celui care l-a facut.\r\nNu s-a "
                                  "salvat nimic.\r\nCa oricare utilizator sa o poata scrie, %3")
                .arg(who, owner, SharedFolder::remedy(QFileInfo(path).absolutePath()));
    }
    // Every extended code is reduced to its primary one here, so it gets that code's message.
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
        // With a company the advice is to restore it from its last save; with a bare file it is to
        // choose another file or save.
        return QStringLiteral("%1 este deteriorata sau nu este o baza de date a programului. Nu s-a citit si nu s-a salvat "
                              "nimic. %2").arg(who, company.isEmpty()
                                  ? QStringLiteral("Alegeti alt fisier sau alta salvare.")
                                  : QStringLiteral("Restaurati societatea din ultima salvare sau cereti ajutorul administratorului."));
    case SQLITE_BUSY: case SQLITE_LOCKED:
        // The first words are the ones every workstation has always shown for a busy file.
        return QStringLiteral("Baza de date este folosita de alt utilizator; incercati din nou peste cateva momente. "
                              "%1 este ocupata de alt calculator care nu si-a terminat scrierea; daca mesajul revine, "
                              "cereti celorlalti utilizatori ai societatii sa iasa din program.").arg(who);
    // Any other code gives "", so the caller must supply a message of its own.
    default: return QString();
    }
}

QString keyCounterText(const QString &table, const QString &path, const QString &company)
{
    // The result code is not examined here; the caller decides when a full-disk answer means the
    // key counter.
    return QStringLiteral("%1 nu mai poate primi randuri noi in tabela %2: contorul cheilor ei a ajuns la cea mai mare "
                          "valoare posibila (discul nu este plin). Nu s-a salvat nimic. Cereti ajutorul administratorului.")
        .arg(whoseDatabase(path, company), table);
}

int renameNoReplace(const char *from, const char *to)
{
#if defined(Q_OS_LINUX) && defined(RENAME_NOREPLACE)
    // With RENAME_NOREPLACE the kernel checks and renames in one step, failing with EEXIST when
    // `to` exists; relative paths are taken from the current directory.
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
    Q_UNUSED(from);
    Q_UNUSED(to);
    // ENOSYS is one of the errors unsupportedCall accepts, so a caller can take the same fallback
    // here as on a file system without the call.
    errno = ENOSYS;
    return -1;
#endif
}

bool unsupportedCall(int error)
{
    // Any of these errors is taken to mean the call itself is missing, not that this file was
    // refused, so the caller can fall back to another way of renaming.
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM;
}

QString commit(QSaveFile &file)
{
    // An uncommitted QSaveFile leaves the old file as it was when it goes.
    if (!file.flush())
        return errorText(file);
    // When commit fails, the target keeps its old contents.
    if (file.commit())
        return QString();
    const QString why = errorText(file);
    // Qt's "Unknown error" comes out of errorText as "Eroare necunoscuta"; that text, or an empty
    // one, gives way to a plain sentence that the file could not be written.
    return why == QLatin1String("Eroare necunoscuta") || why.isEmpty() ? QStringLiteral("Fisierul nu a putut fi scris pe disc") : why;
}

}
