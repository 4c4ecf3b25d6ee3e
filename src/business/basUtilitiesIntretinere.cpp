#include "basUtilitiesIntretinere.h"

#include "Clock.h"
#include "DataError.h"
#include "DatabaseCopy.h"
#include "FileUtil.h"
#include "MessagePresenter.h"
#include "NewDatabaseFile.h"
#include "ReadOnlyDatabase.h"
#include "TvError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <filesystem>

namespace basUtilities {

namespace {

const QString kFolder = QStringLiteral("Salv_Zelmar");
const QString kExtension = QStringLiteral(".mdb");
constexpr long kNotAllowed = 3051;   // "the file cannot be used": a restore the rules refuse

QString inFolder(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

// Characters no file name may hold on any of the office's systems.
QString safeForFileName(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
        out += (c.category() == QChar::Other_Control || forbidden.contains(c)) ? QLatin1Char('_') : c;
    }
    if (out.startsWith(QLatin1Char('.')))
        out[0] = QLatin1Char('_');
    return out;
}

void ensureFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw TvError(76, QStringLiteral("Directorul nu poate fi creat: ") + QDir::toNativeSeparators(folder));
}

// The backup's name, then, when a backup of the same minute holds it, "_2", "_3", ...
DatabaseCopy::Names backupNames(const QString &folder, const QString &numeBD, const QString &denumireSocietate)
{
    const QString name = NumeSalvare(denumireSocietate, numeBD, Clock::now());
    return [folder, name](int n) {
        if (n > 1000)
            return QString();
        return inFolder(folder, n == 1 ? name : name.chopped(kExtension.size()) + QStringLiteral("_%1").arg(n) + kExtension);
    };
}

QString liveDatabase(const QString &caleBazaDate, const QString &numeBD)
{
    const QString found = FileUtil::findFile(caleBazaDate, numeBD);
    return found.isEmpty() ? inFolder(caleBazaDate, numeBD) : found;
}

}

QString FolderSalvari(const QString &folder)
{
    return inFolder(folder, kFolder);
}

QString NumeSalvare(const QString &denumireSocietate, const QString &numeBD, const QDateTime &moment)
{
    // Whole characters: a character beyond the 16-bit range is two code units.
    qsizetype cut = qMin(qsizetype(10), denumireSocietate.size());
    if (cut > 0 && cut < denumireSocietate.size() && denumireSocietate.at(cut - 1).isHighSurrogate()
        && denumireSocietate.at(cut).isLowSurrogate())
        --cut;
    return safeForFileName(denumireSocietate.left(cut)) + QLatin1Char('_') + numeBD.chopped(qMin(qsizetype(4), numeBD.size()))
           + QLatin1Char('_') + moment.toString(QStringLiteral("dd.MM.yyyy_HH.mm")) + kExtension;
}

QString SalvareBazaDate(const QString &caleBazaDate, const QString &numeBD, const QString &denumireSocietate)
{
    const QString folder = FolderSalvari(caleBazaDate);
    ensureFolder(folder);
    NewDatabaseFile::removeLeftovers(folder);
    return DatabaseCopy::copyToFirstFree(liveDatabase(caleBazaDate, numeBD), backupNames(folder, numeBD, denumireSocietate));
}

void SalvareSabloane(const QString &programFolder)
{
    const QDir from(inFolder(programFolder, QStringLiteral("lst")));
    const QStringList names = from.entryList({QStringLiteral("*.ls*")}, QDir::Files, QDir::Name);
    const QString to = inFolder(FolderSalvari(programFolder), QStringLiteral("lst"));
    ensureFolder(to);
    if (names.isEmpty())
        throw TvError(53, QStringLiteral("Nu exista sabloane de copiat in ") + QDir::toNativeSeparators(from.path()));
    for (const QString &name : names) {
        QFile in(from.filePath(name));
        if (!in.open(QIODevice::ReadOnly))
            throw TvError(75, FileUtil::errorText(in) + QStringLiteral(": ") + QDir::toNativeSeparators(in.fileName()));
        QSaveFile out(inFolder(to, name));
        QString why;
        if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0)
            why = FileUtil::errorText(out);
        else
            why = FileUtil::commit(out);
        if (!why.isEmpty())
            throw TvError(75, why + QStringLiteral(": ") + QDir::toNativeSeparators(out.fileName()));
    }
}

void CompactareBazaDate(const QString &path)
{
    DatabaseCopy::compact(path);
}

BllResult VerificareRestaurare(const QString &source, const QString &livePath, int revizieProgram)
{
    const QString shown = QDir::toNativeSeparators(source);
    const auto refuz = [&](const QString &why) { return BllResult::refused(QStringLiteral("Fisierul: ") + shown + why, vbExclamation); };
    // The same file under any name (a link, another path): compared by device and inode.
    std::error_code ec;
    if (std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(source).toStdString()),
                                    std::filesystem::path(QFile::encodeName(livePath).toStdString()), ec))
        return refuz(QStringLiteral(" este chiar baza de date curenta si nu poate fi restaurat peste ea!"));
    const BllResult notOurs = refuz(QStringLiteral(" nu este o baza de date a programului!"));
    // A pipe or a device would hold the check (and the copy) for as long as nobody writes to it.
    if (!std::filesystem::is_regular_file(std::filesystem::path(QFile::encodeName(source).toStdString()), ec))
        return notOurs;
    // The version as a verdict: -1 not a version, 1 newer than the program, 0 fit.
    int versiune = 0;
    try {
        ReadOnlyDatabase db(source);
        if (db.hotJournal())
            return refuz(QStringLiteral(" are alaturi jurnalul unei scrieri neterminate si nu poate fi restaurat!"));
        const bool whole = db.scalar(QStringLiteral("PRAGMA quick_check")).toString() == QLatin1String("ok");
        const int tables = db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                                    "name COLLATE NOCASE IN ('KO_INFO', 'KO_PAR', 'UTILIZATORI')"))
                               .toInt();
        if (!whole || tables != 3)
            return notOurs;
        versiune = db.scalar(QStringLiteral("SELECT CASE WHEN VERSIUNE IS NULL THEN 0 "
                                            "WHEN typeof(VERSIUNE) NOT IN ('integer', 'real') THEN -1 "
                                            "WHEN VERSIUNE > ? THEN 1 ELSE 0 END FROM KO_INFO"),
                             {Value(revizieProgram)})
                       .toInt();
    } catch (const std::exception &) {
        return notOurs;
    }
    if (versiune < 0)
        return notOurs;
    if (versiune > 0)
        return refuz(QStringLiteral(" are structura unei versiuni mai noi a programului si nu poate fi restaurat!"));
    return BllResult::done();
}

QString RestaurareBazaDate(const QString &source, const QString &caleBazaDate, const QString &numeBD,
                           const QString &denumireSocietate, int revizieProgram)
{
    const QString live = liveDatabase(caleBazaDate, numeBD);
    if (const BllResult check = VerificareRestaurare(source, live, revizieProgram); !check)
        throw TvError(kNotAllowed, check.message);
    const QString folder = FolderSalvari(caleBazaDate);
    ensureFolder(folder);
    NewDatabaseFile::removeLeftovers(folder);
    return DatabaseCopy::restore(live, source, backupNames(folder, numeBD, denumireSocietate));
}

}
