#include "basUtilitiesIntretinere.h"

#include "Clock.h"
#include "DataError.h"
#include "DatabaseCopy.h"
#include "DeclType.h"
#include "FileUtil.h"
#include "InUseMark.h"
#include "MessagePresenter.h"
#include "NewDatabaseFile.h"
#include "ReadOnlyDatabase.h"
#include "SharedFolder.h"
#include "StructureRevisions.h"
#include "TemplateCopy.h"
#include "TemplateDb.h"
#include "TvError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

namespace basUtilities {

namespace {

const QString kFolder = QStringLiteral("Salv_Zelmar");
const QString kExtension = QStringLiteral(".mdb");
constexpr long kNotAllowed = kRestaurareRefuzata;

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
    if (!SharedFolder::makePath(folder))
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

std::function<void(const QString &step)> &restoreHook()
{
    static std::function<void(const QString &step)> hook;
    return hook;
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

bool SalvareInainte(const QString &a, const QString &b)
{
    // The moment and the number of the minute's backup ("_2" is 2, none is 1).
    static const QRegularExpression re(QStringLiteral(R"(_(\d{2})\.(\d{2})\.(\d{4})_(\d{2})\.(\d{2})(?:_(\d+))?\.mdb$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto key = [](const QString &name) -> std::optional<std::pair<QDateTime, qint64>> {
        const QRegularExpressionMatch m = re.match(QFileInfo(name).fileName());
        if (!m.hasMatch())
            return std::nullopt;
        const QDateTime moment(QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()),
                               QTime(m.captured(4).toInt(), m.captured(5).toInt()));
        if (!moment.isValid())
            return std::nullopt;
        return std::pair{moment, m.captured(6).isEmpty() ? qint64(1) : m.captured(6).toLongLong()};
    };
    const auto ka = key(a);
    const auto kb = key(b);
    if (ka && kb && *ka != *kb)
        return *ka > *kb;
    if (ka.has_value() != kb.has_value())
        return ka.has_value();
    return QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive) < 0;
}

QString SalvareBazaDate(const QString &caleBazaDate, const QString &numeBD, const QString &denumireSocietate)
{
    const QString folder = FolderSalvari(caleBazaDate);
    ensureFolder(folder);
    NewDatabaseFile::removeLeftovers(folder);
    return DatabaseCopy::copyToFirstFree(liveDatabase(caleBazaDate, numeBD), backupNames(folder, numeBD, denumireSocietate));
}

QString SalvareSabloane(const QString &programFolder, const QString &caleBazaDate)
{
    const QDir from(inFolder(programFolder, QStringLiteral("lst")));
    const QStringList names = from.entryList({QStringLiteral("*.ls*")}, QDir::Files, QDir::Name);
    // The program's folder is the administrator's: a user who may not write it keeps the copy
    // beside the backups of the databases folder instead.
    QString to = inFolder(FolderSalvari(programFolder), QStringLiteral("lst"));
    if (!SharedFolder::makePath(to) || !QFileInfo(to).isWritable())
        to = inFolder(FolderSalvari(caleBazaDate), QStringLiteral("lst"));
    ensureFolder(to);
    if (names.isEmpty())
        throw TvError(53, QStringLiteral("Nu exista sabloane de copiat in ") + QDir::toNativeSeparators(from.path()));
    for (const QString &name : names) {
        QFile in(from.filePath(name));
        if (!in.open(QIODevice::ReadOnly))
            throw TvError(75, FileUtil::errorText(in) + QStringLiteral(": ") + QDir::toNativeSeparators(in.fileName()));
        QSaveFile out(inFolder(to, name));
        QString why;
        if (!out.open(QIODevice::WriteOnly))
            why = SharedFolder::openFailure(out);
        else if (out.write(in.readAll()) < 0)
            why = FileUtil::errorText(out);
        else
            why = SharedFolder::commit(out);
        if (!why.isEmpty())
            throw TvError(75, why + QStringLiteral(": ") + QDir::toNativeSeparators(out.fileName()));
    }
    return to;
}

void CompactareBazaDate(const QString &path)
{
    DatabaseCopy::compact(path);
}

namespace {

BllResult refuzRestaurare(const QString &source, const QString &why)
{
    return BllResult::refused(QStringLiteral("Fisierul: ") + QDir::toNativeSeparators(source) + why, vbExclamation);
}

BllResult nuEsteAProgramului(const QString &source)
{
    return refuzRestaurare(source, QStringLiteral(" nu este o baza de date a programului!"));
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// What is checked of the chosen file itself: another file than the live one, and a regular file.
BllResult verificaFisier(const QString &source, const QString &livePath)
{
    // The same file under any name (a link, another path): compared by device and inode.
    std::error_code ec;
    if (std::filesystem::equivalent(fsPath(source), fsPath(livePath), ec))
        return refuzRestaurare(source, QStringLiteral(" este chiar baza de date curenta si nu poate fi restaurat peste ea!"));
    // A pipe or a device would hold the check (and the copy) for as long as nobody writes to it.
    if (!std::filesystem::is_regular_file(fsPath(source), ec))
        return nuEsteAProgramului(source);
    return BllResult::done();
}

QStringList upper(const QStringList &names)
{
    QStringList out;
    for (const QString &name : names)
        out.append(name.toUpper());
    return out;
}

// Whether the company's table has the template's columns, each of the same kind (SQLite's
// affinity of its declared type, whatever spelling an older program gave it), and, when `complet`,
// the template's key, indexes and triggers, each defined as the template defines it. Of an older
// structure only the columns every file of `versiune` held are asked: the upgrade adds the others.
bool tabelaIntreaga(const TableInfo &sablon, const TableInfo &tabela, bool complet, std::optional<int> versiune)
{
    for (const ColumnInfo &coloana : sablon.columns) {
        if (!complet && !StructureRevisions::alwaysHad(versiune, sablon.name, coloana.name))
            continue;
        const ColumnInfo *are = tabela.column(coloana.name);
        if (!are || DeclType::affinity(are->declaredType) != DeclType::affinity(coloana.declaredType))
            return false;
    }
    if (!complet)
        return true;
    if (upper(tabela.primaryKey()) != upper(sablon.primaryKey()))
        return false;
    for (const IndexInfo &index : sablon.indexes) {
        if (index.isAutomatic())
            continue;
        const IndexInfo *are = tabela.index(index.name);
        if (!are || !TableMetadata::sameDefinition(are->sql, index.sql))
            return false;
    }
    for (const TriggerInfo &trigger : sablon.triggers) {
        const auto are = std::find_if(tabela.triggers.cbegin(), tabela.triggers.cend(), [&](const TriggerInfo &t) {
            return t.name.compare(trigger.name, Qt::CaseInsensitive) == 0;
        });
        if (are == tabela.triggers.cend() || !TableMetadata::sameDefinition(are->sql, trigger.sql))
            return false;
    }
    return true;
}

// Whether the file holds a whole company: at the program's structure (`complet`) every table and
// view of the template, each table as the template has it (tabelaIntreaga); at an older one, stamped
// `versiune` or none, every table and column that each file of that structure held (the template
// less what later revisions added), so that the upgrade never makes empty what the backup lost.
// Either way each view can be read (a view may name a table the file lacks) and KO_INFO and KO_PAR
// hold their one row.
bool structuraIntreaga(ReadOnlyDatabase &db, bool complet, std::optional<int> versiune)
{
    const QStringList are = db.scalar(QStringLiteral("SELECT group_concat(type || ' ' || upper(name), char(10)) FROM sqlite_master "
                                                     "WHERE type IN ('table', 'view')"))
                                .toString()
                                .split(QLatin1Char('\n'));
    for (const QString &obiect : TemplateDb::objectNames()) {
        const bool ceruta = complet || (obiect.startsWith(QLatin1String("table ")) && StructureRevisions::alwaysHad(versiune, obiect.mid(6)));
        if (ceruta && !are.contains(obiect))
            return false;
    }
    for (const QString &obiect : are) {
        if (!obiect.startsWith(QLatin1String("view ")))
            continue;
        QString nume = obiect.mid(5);
        nume.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT * FROM \"%1\" LIMIT 0)").arg(nume));
    }
    for (const char *unRand : {"KO_INFO", "KO_PAR"})
        if (db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(unRand))).toInt() != 1)
            return false;
    const DatabaseSchema schema = db.schema();
    for (const TableInfo &sablon : TemplateDb::schema().tables) {
        if (!complet && !StructureRevisions::alwaysHad(versiune, sablon.name))
            continue;
        const TableInfo *tabela = schema.table(sablon.name);
        if (!tabela || !tabelaIntreaga(sablon, *tabela, complet, versiune))
            return false;
    }
    return true;
}

// What is checked of the content of `file` (the chosen file, or the restore's own copy of it, named
// as `source`): a database that passes SQLite's integrity check (its indexes agree with their
// tables), with the company tables, a header that lets it be written and a structure version no
// newer than the program's, a whole number some program stamped, holding a whole company
// (structuraIntreaga): at the program's version as the template has it, at an older one what every
// file of its version held, checked before the upgrade makes what is missing empty; once upgraded
// (`adusa`) every table and column of the program's structure.
BllResult verificaContinut(const QString &file, const QString &source, int revizieProgram, bool adusa = false)
{
    // The version as a verdict: -1 not a version, 1 newer than the program, 0 fit, 2 older, 3 a
    // number no program ever stamped (not whole, or below the first).
    int versiune = 0;
    QString stampila;
    try {
        ReadOnlyDatabase db(file);
        if (db.hotJournal())
            return refuzRestaurare(source, QStringLiteral(" are alaturi jurnalul unei scrieri neterminate si nu poate fi restaurat!"));
        const bool whole = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok");
        const int tables = db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                                    "name COLLATE NOCASE IN ('KO_INFO', 'KO_PAR', 'UTILIZATORI')"))
                               .toInt();
        if (!whole || tables != 3)
            return nuEsteAProgramului(source);
        // The restore's upgrade and key counters write into its copy: such a file would fail only
        // once the company had been backed up and locked.
        if (DatabaseCopy::readOnlyHeader(file))
            return refuzRestaurare(source, QStringLiteral(" este marcat ca baza de date care poate fi doar citita si nu poate fi restaurat!"));
        versiune = db.scalar(QStringLiteral("SELECT CASE WHEN VERSIUNE IS NULL THEN 2 "
                                            "WHEN typeof(VERSIUNE) NOT IN ('integer', 'real') THEN -1 "
                                            "WHEN VERSIUNE > ? THEN 1 WHEN VERSIUNE < 1 OR VERSIUNE <> CAST(VERSIUNE AS INTEGER) THEN 3 "
                                            "WHEN VERSIUNE < ? THEN 2 ELSE 0 END FROM KO_INFO"),
                             {Value(revizieProgram), Value(revizieProgram)})
                       .toInt();
        const Value scris = db.scalar(QStringLiteral("SELECT CAST(VERSIUNE AS TEXT) FROM KO_INFO"));
        stampila = scris.isNull() ? QString() : scris.toString();
        if (versiune == 0 || versiune == 2) {
            // Once upgraded the copy is asked every table and column of the program's structure;
            // the template gives the rest.
            const std::optional<int> older = stampila.isEmpty() ? std::nullopt : std::optional<int>(stampila.toInt());
            if (!structuraIntreaga(db, versiune == 0 && !adusa, adusa ? std::optional<int>(revizieProgram) : older))
                return nuEsteAProgramului(source);
        }
    } catch (const std::exception &) {
        return nuEsteAProgramului(source);
    }
    if (versiune < 0)
        return nuEsteAProgramului(source);
    if (versiune == 1)
        return refuzRestaurare(source, QStringLiteral(" are structura unei versiuni mai noi a programului si nu poate fi restaurat!"));
    if (versiune == 3)
        return refuzRestaurare(source, QStringLiteral(" are versiunea de structura %1, pe care programul nu o cunoaste, si nu poate fi restaurat!")
                                           .arg(stampila));
    return BllResult::done();
}

// The company a database's KO_INFO names, trimmed; empty when it names none. Of the live company,
// the journal a stopped restore or compaction left is rolled back first, as every connection does.
QString societateDin(const QString &file, ReadOnlyDatabase::Journal journal = ReadOnlyDatabase::Journal::Leave)
{
    ReadOnlyDatabase db(file, journal);
    return db.scalar(QStringLiteral("SELECT DENUMIRE FROM KO_INFO")).toString().trimmed();
}

QString societateCurenta(const QString &live)
{
    return societateDin(live, ReadOnlyDatabase::Journal::RollBack);
}

bool aceeasiSocietate(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A refusal of one of the backup's values, whose text names it (table, column, value).
bool valoareRefuzata(const TvError &e)
{
    return e.number() == DataError::TypeMismatch || e.number() == DataError::InvalidUseOfNull || e.number() == DataError::Constraint
           || e.number() == DataError::Overflow;
}

}

BllResult VerificareRestaurare(const QString &source, const QString &livePath, int revizieProgram)
{
    if (const BllResult file = verificaFisier(source, livePath); !file)
        return file;
    return verificaContinut(source, source, revizieProgram);
}

QString IntrebareAltaSocietate(const QString &source, const QString &livePath, QString *altaSocietate)
{
    const QString salvare = societateDin(source);
    const QString curenta = societateCurenta(livePath);
    if (salvare.isEmpty() || aceeasiSocietate(salvare, curenta))
        return QString();
    if (altaSocietate)
        *altaSocietate = salvare;
    return QStringLiteral("Fisierul: %1 este o salvare a societatii \"%2\", iar baza de date curenta este a societatii \"%3\".\r\n"
                          "Doriti sa inlocuiti datele societatii \"%3\" cu cele ale societatii \"%2\" ?")
        .arg(QDir::toNativeSeparators(source), salvare, curenta);
}

QString RestaurareBazaDate(const QString &source, const QString &caleBazaDate, const QString &numeBD,
                           const QString &denumireSocietate, int revizieProgram, const OptiuniRestaurare &optiuni)
{
    const QString live = liveDatabase(caleBazaDate, numeBD);
    // Held through the restore: a workstation logged into the company would go on from what it read.
    std::unique_ptr<InUseMark> alone;
    try {
        alone = InUseMark::takeAlone(live, true);
    } catch (const TvError &e) {
        if (e.number() != InUseMark::kErrorNumber)
            throw;
        throw TvError(kNotAllowed, QStringLiteral("Societatea %1:\r\n%2\r\nRestaurarea nu se poate efectua !").arg(denumireSocietate, e.description()));
    }
    if (!alone)
        throw TvError(kNotAllowed, QStringLiteral("Societatea %1 este folosita la alta statie de lucru ! Restaurarea nu se poate efectua !")
                                       .arg(denumireSocietate));
    if (const BllResult check = verificaFisier(source, live); !check)
        throw TvError(kNotAllowed, check.message);
    if (restoreHook())
        restoreHook()(QStringLiteral("checked"));
    const QString folder = FolderSalvari(caleBazaDate);
    ensureFolder(folder);
    // Also the work copies of a restore that was stopped.
    NewDatabaseFile::removeLeftovers(folder);
    // The content is checked in the restore's own copy, which is what gets written: the chosen
    // file may change meanwhile.
    const auto prepare = [&](const QString &copy, const QString &written) {
        if (const BllResult check = verificaContinut(copy, source, revizieProgram); !check)
            throw TvError(kNotAllowed, check.message);
        const QString salvare = societateDin(copy);
        if (!salvare.isEmpty() && !aceeasiSocietate(salvare, societateCurenta(live))
            && !aceeasiSocietate(salvare, optiuni.altaSocietate))
            throw TvError(kNotAllowed, QStringLiteral("Fisierul: %1 este o salvare a societatii \"%2\" si nu poate fi restaurat!")
                                           .arg(QDir::toNativeSeparators(source), salvare));
        bool adusa = false;
        if (optiuni.actualizare) {
            const Value versiune = ReadOnlyDatabase(copy).scalar(QStringLiteral("SELECT VERSIUNE FROM KO_INFO"));
            if (versiune.isNull() || versiune.toInt() != revizieProgram) {
                adusa = true;
                try {
                    // Nothing of the backup's own runs while the upgrade writes into its copy.
                    TemplateCopy::keepOnlyTables(copy);
                    optiuni.actualizare(copy);
                } catch (const TvError &e) {
                    // A file that cannot be written (a full disk) says so; a structure the upgrade
                    // cannot read is the backup's fault, told in the program's words, and so is a
                    // value it cannot convert, named as the upgrade names it.
                    if (e.number() == 61 || e.number() == 75)
                        throw;
                    throw TvError(kNotAllowed, QStringLiteral("Fisierul: %1 nu poate fi adus la structura programului si nu poate fi restaurat!")
                                                       .arg(QDir::toNativeSeparators(source))
                                                   + (valoareRefuzata(e) ? QStringLiteral("\r\n") + e.description() : QString()));
                }
            }
        }
        // Once upgraded the copy holds every table and column of the program's structure.
        if (adusa) {
            if (const BllResult check = verificaContinut(copy, source, revizieProgram, true); !check)
                throw TvError(kNotAllowed, check.message);
        }
        // What is written is the template with the backup's rows: none of the backup's triggers,
        // views, indexes or declarations reaches the company, and each value fits its column.
        try {
            TemplateCopy::build(copy, written);
        } catch (const TvError &e) {
            if (e.number() == 61 || e.number() == 75)
                throw;
            if (!valoareRefuzata(e))
                throw TvError(kNotAllowed, nuEsteAProgramului(source).message);
            throw TvError(kNotAllowed, QStringLiteral("Fisierul: %1 are date pe care programul nu le primeste si nu poate fi restaurat!\r\n%2")
                                           .arg(QDir::toNativeSeparators(source), e.description()));
        }
    };
    return DatabaseCopy::restore(live, source, backupNames(folder, numeBD, denumireSocietate), prepare, folder);
}

void setRestoreHook(std::function<void(const QString &step)> hook)
{
    restoreHook() = std::move(hook);
}

}
