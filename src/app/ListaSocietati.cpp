#include "ListaSocietati.h"

#include "Connection.h"
#include "DataError.h"
#include "DatabaseCopy.h"
#include "DeclType.h"
#include "FileUtil.h"
#include "InUseMark.h"
#include "MessagePresenter.h"
#include "NewDatabaseFile.h"
#include "OwnerLock.h"
#include "ReadOnlyDatabase.h"
#include "SessionDatabase.h"
#include "SharedFolder.h"
#include "Session.h"
#include "TemplateDb.h"
#include "TvError.h"
#include "XmlRowset.h"
#include "basUtilities.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>
#include <shapefil.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

const char16_t kCp1250High[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

struct DbfCloser {
    void operator()(DBFInfo *h) const { DBFClose(h); }
};

// A company list holds three short columns and at most one row per company code; a file beyond
// these bounds is damaged or is not a company list.
XmlRowset::Limits listLimits()
{
    XmlRowset::Limits limits;
    limits.columns = 64;
    limits.rows = 5000;
    limits.valueLength = 1024;
    limits.bytes = 8 * 1024 * 1024;
    limits.elementBytes = 256 * 1024;
    return limits;
}

// Held while a workstation reads, changes and writes the list, so changes are never lost between
// two writers. A lock whose program has ended is taken over; one that names another computer only
// once it has not changed for a long while (a share may keep each computer's kernel locks to it).
class ListLock {
public:
    explicit ListLock(const QString &folder)
    {
        const QString path = QDir(folder).filePath(QStringLiteral(".Societat.xml.lock"));
        const QDeadlineTimer wait(15000);
        bool held = false;
        QString leftBy;
        while (!(m_lock = OwnerLock::tryTake(path, 120000, &held, &leftBy)) && held && leftBy.isEmpty() && !wait.hasExpired())
            QThread::msleep(50);
        if (m_lock)
            return;
        // Its program ended, but only its maker or the administrator may remove it: waiting
        // changes nothing.
        if (!leftBy.isEmpty())
            throw TvError(DataError::CantOpen,
                          QStringLiteral("Lista societatilor nu poate fi modificata: fisierul %1 a ramas de la un program oprit "
                                         "al utilizatorului %2,\r\niar dosarul bazelor de date ii permite doar lui sa-l stearga.\r\n"
                                         "Cereti administratorului sa stearga fisierul %1\r\n"
                                         "sau utilizatorului %2 sa porneasca programul, care il sterge singur.")
                              .arg(QDir::toNativeSeparators(path), leftBy));
        if (held)
            throw TvError(DataError::CantOpen,
                          QStringLiteral("Lista societatilor este modificata de alt calculator ! Incercati din nou."));
        throw TvError(DataError::CantOpen, QStringLiteral("Lista societatilor nu poate fi modificata: nu se poate scrie in dosarul %1")
                                               .arg(QDir::toNativeSeparators(folder)));
    }

private:
    std::unique_ptr<OwnerLock> m_lock;
};

TvError damaged(const QString &path)
{
    return TvError(DataError::CantOpen, QStringLiteral("Fisierul %1 este deteriorat: nu se preia nicio societate din el")
                                            .arg(QDir::toNativeSeparators(path)));
}

bool sameCode(const Value &v, const QString &cod)
{
    return !v.isNull() && v.toDisplayString().compare(cod, Qt::CaseInsensitive) == 0;
}

Field textField(const QString &name, int size)
{
    Field f;
    f.name = name;
    f.type = AdoType::VarChar;
    f.size = size;
    f.table = ListaSocietati::tableName();
    f.column = name;
    return f;
}

}

QList<Field> ListaSocietati::fields()
{
    return {textField(QStringLiteral("COD"), 2), textField(QStringLiteral("DENUMIRE"), 50),
            textField(QStringLiteral("NUMEBD"), 15)};
}

Recordset ListaSocietati::builtIn()
{
    Recordset rs(fields());
    rs.appendRow({Value(QStringLiteral("01")), Value(QStringLiteral("SOCIETATE")), Value(QStringLiteral("Zelmar01.mdb"))});
    rs.moveFirst();
    return rs;
}

QString ListaSocietati::fromCp1250(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += b < 0x80 ? QChar(b) : QChar(kCp1250High[b - 0x80]);
    }
    return out;
}

Recordset ListaSocietati::readDbf(const QString &path)
{
    // The dBase library looks for the ".dbf" or ".DBF" spelling only: another spelling is read
    // through a copy.
    QString openPath = path;
    std::unique_ptr<QTemporaryDir> scratch;
    const QString suffix = QFileInfo(path).suffix();
    if (suffix != QLatin1String("dbf") && suffix != QLatin1String("DBF")) {
        scratch = std::make_unique<QTemporaryDir>();
        openPath = scratch->filePath(QStringLiteral("Societat.dbf"));
        if (!scratch->isValid() || !QFile::copy(path, openPath))
            throw TvError(DataError::CantOpen, QStringLiteral("Fisierul %1 nu poate fi citit").arg(QDir::toNativeSeparators(path)));
    }

    std::unique_ptr<DBFInfo, DbfCloser> dbf(DBFOpen(QFile::encodeName(openPath).constData(), "rb"));
    if (!dbf)
        throw TvError(DataError::CantOpen, QStringLiteral("Fisierul %1 nu poate fi citit").arg(QDir::toNativeSeparators(path)));

    // The header's record count is trusted only as far as the file holds whole records.
    const qint64 fileSize = QFileInfo(openPath).size();
    const DBFInfo *info = dbf.get();
    if (info->nRecords < 0 || info->nRecordLength <= 0 || info->nHeaderLength <= 0
        || qint64(info->nHeaderLength) + qint64(info->nRecords) * info->nRecordLength > fileSize)
        throw damaged(path);

    const QList<Field> listFields = fields();
    QList<int> source;
    const int fieldCount = DBFGetFieldCount(dbf.get());
    for (const Field &f : listFields) {
        int found = -1;
        for (int i = 0; i < fieldCount && found < 0; ++i) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            int width = 0;
            int decimals = 0;
            DBFGetFieldInfo(dbf.get(), i, name, &width, &decimals);
            if (QString::fromLatin1(name).trimmed().compare(f.name, Qt::CaseInsensitive) == 0)
                found = i;
        }
        source.append(found);
    }

    Recordset rs(listFields);
    const int records = DBFGetRecordCount(dbf.get());
    for (int r = 0; r < records; ++r) {
        if (DBFIsRecordDeleted(dbf.get(), r))
            continue;
        QList<Value> row;
        for (int c = 0; c < listFields.size(); ++c) {
            const int i = source.at(c);
            if (i < 0 || DBFIsAttributeNULL(dbf.get(), r, i)) {
                row.append(Value::null());
                continue;
            }
            const char *raw = DBFReadStringAttribute(dbf.get(), r, i);
            QString text = fromCp1250(QByteArray(raw ? raw : ""));
            while (!text.isEmpty() && text.back().isSpace())
                text.chop(1);
            row.append(Value(text));
        }
        rs.appendRow(row);
    }
    rs.moveFirst();
    return rs;
}

bool ListaSocietati::ensure(const QString &folder)
{
    if (!FileUtil::findFile(folder, fileName()).isEmpty())
        return false;
    const ListLock lock(folder);
    // Another workstation may have written it meanwhile.
    if (!FileUtil::findFile(folder, fileName()).isEmpty())
        return false;
    const QString dbf = FileUtil::findFile(folder, dbfFileName());
    save(dbf.isEmpty() ? builtIn() : readDbf(dbf), folder);
    return true;
}

Recordset ListaSocietati::update(const QString &folder, const std::function<Recordset(const Recordset &current)> &change,
                                 const std::function<void()> &written, const std::function<void()> &failed)
{
    const ListLock lock(folder);
    try {
        Recordset current = load(folder);
        current.setSort(QString());
        current.moveFirst();
        Recordset next = change(current);
        save(next, folder);
        if (written)
            written();
        next.setSort(QStringLiteral("COD"));
        return next;
    } catch (...) {
        if (failed) {
            try {
                failed();
            } catch (...) {
            }
        }
        throw;
    }
}

namespace {

const QString kJurnal = QStringLiteral("-journal");

// The file a row lists, when it is the file of its code (below).
QString fisierListat(const Value &cod, const Value &numeBD);

// A database whose header holds no creation stamp. Read through SQLite, whose close of the file
// keeps the locks this program holds on it through other connections.
bool headerUnstamped(const QString &path)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK || QFileInfo(path).size() < 100)
        return false;
    try {
        return SessionDatabase::unstamped(raw);
    } catch (const std::exception &) {
        return false;
    }
}

// A new company's database that is nobody's, with the journal of its unfinished stamp.
void removeNew(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + kJurnal);
    NewDatabaseFile::forgetReservation(path);
}

}

void ListaSocietati::finishInterrupted(const QString &folder)
{
    static const QRegularExpression aside(QStringLiteral("^Zelmar([A-Za-z0-9]{1,2})\\.mdb(~sters|~nou)(-journal)?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression listCopy(QStringLiteral("^Societat\\.xml\\.[A-Za-z0-9]{6}$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder);
    QStringList left;
    bool stoppedWriter = false;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (InUseMark::isMarkFile(name))
            InUseMark::removeUnused(dir.filePath(name));
        else if (aside.match(name).hasMatch() || listCopy.match(name).hasMatch())
            left.append(name);
        else if (name == QLatin1String(".Societat.xml.lock"))
            stoppedWriter = true;
    }
    if (left.isEmpty() && !stoppedWriter)
        return;
    try {
        // A write at work on another workstation holds the lock: what it made is left to it.
        const ListLock lock(folder);
        const Recordset list = load(folder);
        for (const QString &name : std::as_const(left)) {
            const QString path = dir.filePath(name);
            // Only a writer holding the lock has a copy of the list on the way.
            if (listCopy.match(name).hasMatch()) {
                QFile::remove(path);
                continue;
            }
            const QRegularExpressionMatch m = aside.match(name);
            const bool sters = m.captured(2).compare(QLatin1String("~sters"), Qt::CaseInsensitive) == 0;
            const bool listed = hasCode(list, m.captured(1));
            const QString baza = name.left(m.capturedStart(2));
            const QString gasita = FileUtil::findFile(folder, baza);
            const bool exists = !gasita.isEmpty();
            if (!m.captured(3).isEmpty()) {
                // A stamp's journal goes with its file; one whose file is gone is nobody's.
                if (!sters && !QFileInfo::exists(path.chopped(kJurnal.size())))
                    QFile::remove(path);
                continue;
            }
            if (sters) {
                if (!listed)
                    QFile::remove(path);
                else if (!exists)
                    QFile::rename(path, dir.filePath(baza));
            } else if (listed && exists && !QFileInfo::exists(path + kJurnal)
                       && NewDatabaseFile::finishReservedPublish(path, gasita)) {
                // Its publish stopped between reserving the name and renaming the database over
                // that reservation (a share without the calls that never replace): finished here.
            } else if (!listed || exists) {
                removeNew(path);
            } else if (!QFileInfo::exists(path + kJurnal)) {
                NewDatabaseFile::publishNoReplace(path, dir.filePath(baza));
            }
        }
    } catch (const std::exception &) {
    }
}

void ListaSocietati::rollBackOwnJournal(const QString &path)
{
    // Where the folder keeps a journal its maker's (sticky, or without setgid), no other user can
    // roll its stopped save back: its maker's next start does, without waiting for a login there.
    const QByteArray journal = QFile::encodeName(path + QStringLiteral("-journal"));
    struct stat info {};
    if (::lstat(journal.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // A first read plays a journal whose writer has stopped back and removes it; a writer at
        // work holds its lock and is left to finish.
        sqlite3_busy_timeout(db, 0);
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
}

bool ListaSocietati::stampIfUnstamped(const QString &path)
{
    try {
        // Only the header is read first: a stamped company (the rule) is not opened at all.
        if (!headerUnstamped(path))
            return false;
        // Nobody's session is bound to it meanwhile, and nobody waits for it: a company in use is
        // stamped at a later start.
        const std::unique_ptr<InUseMark> alone = InUseMark::takeAlone(path, false, 0);
        if (!alone)
            return false;
        const bool stamped = SessionDatabase::stampCreation(path, true);
        Connection::closeFile(path);
        return stamped;
    } catch (const std::exception &) {
        Connection::closeFile(path);
        return false;
    }
}

void ListaSocietati::startUp(const QString &folder)
{
    // Scratch databases that a program stopped in the middle left behind, up to a database's
    // size each.
    NewDatabaseFile::removeLeftovers(folder);
    ensure(folder);
    finishInterrupted(folder);
    try {
        const Recordset list = load(folder);
        const int c = list.fieldIndex(QStringLiteral("COD"));
        const int b = list.fieldIndex(QStringLiteral("NUMEBD"));
        for (int r = 0; r < list.recordCount(); ++r) {
            const QString fisier = fisierListat(list.valueAt(r, c), list.valueAt(r, b));
            const QString cale = fisier.isEmpty() ? QString() : FileUtil::findFile(folder, fisier);
            if (!cale.isEmpty()) {
                rollBackOwnJournal(cale);
                stampIfUnstamped(cale);
            }
        }
    } catch (const std::exception &) {
    }
}

bool ListaSocietati::inLucru(const QString &folder)
{
    return QFileInfo::exists(QDir(folder).filePath(QStringLiteral(".Societat.xml.lock")));
}

bool ListaSocietati::hasCode(const Recordset &list, const QString &cod)
{
    const int c = list.fieldIndex(QStringLiteral("COD"));
    for (int r = 0; r < list.recordCount(); ++r)
        if (sameCode(list.valueAt(r, c), cod))
            return true;
    return false;
}

Recordset ListaSocietati::withRow(const Recordset &list, const Value &cod, const Value &denumire, const Value &numeBD)
{
    Recordset out = without(list, QString());
    QList<Value> row;
    for (int f = 0; f < list.fieldCount(); ++f)
        row.append(Value::null());
    row[list.fieldIndex(QStringLiteral("COD"))] = cod;
    row[list.fieldIndex(QStringLiteral("DENUMIRE"))] = denumire;
    row[list.fieldIndex(QStringLiteral("NUMEBD"))] = numeBD;
    out.appendRow(row);
    out.moveFirst();
    return out;
}

Recordset ListaSocietati::without(const Recordset &list, const QString &cod)
{
    Recordset out(list.fields());
    const int c = list.fieldIndex(QStringLiteral("COD"));
    for (int r = 0; r < list.recordCount(); ++r) {
        if (!cod.isEmpty() && sameCode(list.valueAt(r, c), cod))
            continue;
        QList<Value> row;
        for (int f = 0; f < list.fieldCount(); ++f)
            row.append(list.valueAt(r, f));
        out.appendRow(row);
    }
    out.moveFirst();
    return out;
}

Recordset ListaSocietati::load(const QString &folder)
{
    const QString path = FileUtil::findFile(folder, fileName());
    if (path.isEmpty())
        throw TvError(DataError::CantOpen, QStringLiteral("Fisierul %1 nu exista").arg(QDir::toNativeSeparators(QDir(folder).filePath(fileName()))));
    Recordset rs = XmlRowset::read(path, listLimits());
    if (rs.fieldIndex(QStringLiteral("COD")) < 0 || rs.fieldIndex(QStringLiteral("DENUMIRE")) < 0
        || rs.fieldIndex(QStringLiteral("NUMEBD")) < 0)
        throw TvError(DataError::ItemNotFound,
                      QStringLiteral("Lista societatilor nu are coloanele COD, DENUMIRE si NUMEBD"));
    rs.setSort(QStringLiteral("COD"));
    return rs;
}

void ListaSocietati::save(const Recordset &list, const QString &folder)
{
    const QString existing = FileUtil::findFile(folder, fileName());
    XmlRowset::write(list, existing.isEmpty() ? QDir(folder).filePath(fileName()) : existing, tableName());
}

namespace {

// A write of the list window refused, with the list left as it was.
struct Refuz {
    BllResult result;
};

const QString kCodExistent = QStringLiteral("Acest cod de societate exista deja ! Adaugarea nu se poate efectua !");

// A code already in a list may be an older one-character code; anything else names no file.
bool codListaValid(const QString &cod)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{1,2}$"));
    return pattern.match(cod).hasMatch();
}

bool aceeasiValoare(const Value &a, const Value &b)
{
    return a.isNull() == b.isNull() && a.toDisplayString() == b.toDisplayString();
}

// The row of that code; -1 when none.
int randul(const Recordset &list, const QString &cod)
{
    const int c = list.fieldIndex(QStringLiteral("COD"));
    for (int r = 0; r < list.recordCount(); ++r)
        if (sameCode(list.valueAt(r, c), cod))
            return r;
    return -1;
}

// Whether the list still holds the row as the window showed it.
bool acelasiRand(const Recordset &list, const ListaSocietati::Rand &aratat)
{
    const int r = randul(list, aratat.cod.toDisplayString());
    return r >= 0 && aceeasiValoare(list.valueAt(r, list.fieldIndex(QStringLiteral("DENUMIRE"))), aratat.denumire)
           && aceeasiValoare(list.valueAt(r, list.fieldIndex(QStringLiteral("NUMEBD"))), aratat.numeBD);
}

// The file a row lists, when it is the file of its code (the only file a delete removes); empty
// when the row names another or none.
QString fisierListat(const Value &cod, const Value &numeBD)
{
    const QString c = cod.isNull() ? QString() : cod.toDisplayString();
    if (!codListaValid(c))
        return QString();
    const QString fisier = ListaSocietati::numeFisier(c);
    return !numeBD.isNull() && numeBD.toDisplayString().compare(fisier, Qt::CaseInsensitive) == 0 ? fisier : QString();
}

BllResult modificata(const QString &cod, const QString &urmare)
{
    return BllResult::refused(QStringLiteral("Societatea %1 a fost modificata sau stearsa la alta statie de lucru ! %2 "
                                             "Lista societatilor a fost citita din nou.")
                                  .arg(cod, urmare),
                              vbCritical);
}

BllResult folositaAltundeva(const ListaSocietati::Rand &aratat, const QString &urmare)
{
    return BllResult::refused(QStringLiteral("Societatea %1 - %2 este folosita la alta statie de lucru ! %3")
                                  .arg(aratat.cod.toDisplayString(), aratat.denumire.toDisplayString(), urmare),
                              vbCritical);
}

// The company's mark to this step alone (InUseMark::takeAlone); refused, naming the company, while
// another workstation uses it or when this user may not lock its mark.
std::unique_ptr<InUseMark> doarPasul(const QString &cale, bool sesiunea, const ListaSocietati::Rand &aratat, const QString &urmare)
{
    std::unique_ptr<InUseMark> marcaj;
    try {
        marcaj = InUseMark::takeAlone(cale, sesiunea);
    } catch (const TvError &e) {
        if (e.number() != InUseMark::kErrorNumber)
            throw;
        throw Refuz{BllResult::refused(QStringLiteral("Societatea %1 - %2:\r\n%3\r\n%4")
                                           .arg(aratat.cod.toDisplayString(), aratat.denumire.toDisplayString(), e.description(), urmare),
                                       vbCritical)};
    }
    if (!marcaj)
        throw Refuz{folositaAltundeva(aratat, urmare)};
    return marcaj;
}

// The database file a row names in the folder (as found, whatever the letter case); empty when the
// row names no file of its code.
QString caleListata(const QString &folder, const QString &fisier)
{
    if (fisier.isEmpty())
        return QString();
    const QString found = FileUtil::findFile(folder, fisier);
    return found.isEmpty() ? QDir(folder).filePath(fisier) : found;
}

BllResult altaBazaDeDate(const QString &fisier, const QString &cod)
{
    return BllResult::refused(QStringLiteral("Baza de date %1 a societatii %2 a fost creata, inlocuita sau stearsa la alta statie "
                                             "de lucru ! Stergerea nu se poate efectua ! Lista societatilor a fost citita din nou.")
                                  .arg(fisier, cod),
                              vbCritical);
}

// A value a failed read leaves: never what a readable file gives.
const QString kNecitit = QStringLiteral("\x01");

// The identity of the file at path; db, when given, is a connection to it that holds its lock.
ListaSocietati::IdentitateBD identitateLa(const QString &path, sqlite3 *db)
{
    ListaSocietati::IdentitateBD id;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return id;
    id.exista = true;
    id.fisier = QStringLiteral("%1:%2:%3")
                    .arg(qulonglong(st.st_dev))
                    .arg(qulonglong(st.st_ino))
                    .arg(QFileInfo(path).birthTime().toMSecsSinceEpoch());
    id.stamp = -1;
    id.denumire = kNecitit;
    try {
        if (db) {
            sqlite3_stmt *st1 = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT (SELECT application_id FROM pragma_application_id), (SELECT DENUMIRE FROM KO_INFO)",
                                   -1, &st1, nullptr)
                    == SQLITE_OK
                && sqlite3_step(st1) == SQLITE_ROW) {
                id.stamp = sqlite3_column_int64(st1, 0);
                id.denumire = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st1, 1)));
            }
            sqlite3_finalize(st1);
        } else {
            // Read as the delete's connection reads it: a journal left by a stopped write is undone.
            ReadOnlyDatabase rd(path, ReadOnlyDatabase::Journal::RollBack);
            id.stamp = rd.scalar(QStringLiteral("SELECT application_id FROM pragma_application_id")).toLongLong();
            id.denumire = rd.scalar(QStringLiteral("SELECT DENUMIRE FROM KO_INFO")).toDisplayString();
        }
    } catch (const std::exception &) {
        id.stamp = -1;
        id.denumire = kNecitit;
    }
    return id;
}

struct DbCloser {
    void operator()(sqlite3 *db) const
    {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }
};

// The file to this connection alone, so no other connection is at work on it while it goes.
// Null when another connection holds it; a connection without the lock when the file is no
// database SQLite can lock (it is then removed as any file).
std::unique_ptr<sqlite3, DbCloser> doarAici(const QString &path, bool *folosita)
{
    *folosita = QFileInfo::exists(path + QStringLiteral("-journal"));
    if (*folosita)
        return nullptr;
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK)
        return nullptr;
    // As long as for the mark: a window reading the company for a moment does not refuse the step.
    sqlite3_busy_timeout(raw, InUseMark::kWaitMs);
    const int lock = sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (lock != SQLITE_OK && ((lock & 0xff) == SQLITE_BUSY || (lock & 0xff) == SQLITE_LOCKED)) {
        *folosita = true;
        return nullptr;
    }
    return db;
}

}

QString ListaSocietati::numeFisier(const QString &cod)
{
    return QStringLiteral("Zelmar") + cod.toUpper() + QStringLiteral(".mdb");
}

QList<ListaSocietati::Rand> ListaSocietati::randuri(const Recordset &list, const QString &folder)
{
    QList<Rand> out;
    const int c = list.fieldIndex(QStringLiteral("COD"));
    const int d = list.fieldIndex(QStringLiteral("DENUMIRE"));
    const int b = list.fieldIndex(QStringLiteral("NUMEBD"));
    for (int r = 0; r < list.recordCount(); ++r) {
        Rand rand{list.valueAt(r, c), list.valueAt(r, d), list.valueAt(r, b), {}};
        const QString fisier = fisierListat(rand.cod, rand.numeBD);
        if (!fisier.isEmpty())
            rand.bd = identitateLa(FileUtil::findFile(folder, fisier), nullptr);
        out.append(rand);
    }
    return out;
}

BllResult ListaSocietati::adauga(const QString &folder, const QString &cod, const QString &denumire, Recordset *lista)
{
    const QString fisier = numeFisier(cod);
    const QString tinta = QDir(folder).filePath(fisier);
    const QString nou = newPath(tinta);
    bool facuta = false;
    bool listata = false;
    try {
        // Under the list's lock: the code and its file are free now, whatever the window showed.
        *lista = update(
            folder,
            [&](const Recordset &current) {
                if (hasCode(current, cod))
                    throw Refuz{BllResult::refused(kCodExistent, vbCritical)};
                // A database of that name may hold another company's documents: it is never replaced.
                if (!FileUtil::findFile(folder, fisier).isEmpty())
                    throw Refuz{BllResult::refused(
                        QStringLiteral("Baza de date %1 exista deja in directorul bazelor de date ! Adaugarea nu se poate efectua !").arg(fisier),
                        vbCritical, QString(), QStringLiteral("txtCod"))};
                const QString sablon = FileUtil::findFile(folder, TemplateDb::fileName());
                if (sablon.isEmpty())
                    throw TvError(53, QStringLiteral("Fisierul %1 nu exista").arg(QDir::toNativeSeparators(QDir(folder).filePath(TemplateDb::fileName()))));
                // The code is not listed: what a stopped delete or create of it left holds no company.
                for (const QString &ramas : {FileUtil::findFile(folder, fisier + QStringLiteral("~sters")),
                                             FileUtil::findFile(folder, fisier + QStringLiteral("~nou"))})
                    if (!ramas.isEmpty())
                        removeNew(ramas);
                facuta = true;
                DatabaseCopy::copy(sablon, nou);
                gDenumireSocietateNoua = denumire.trimmed();
                basUtilities::ActualizareInfoFisier(nou);
                // The copy's own stamp: a company created again under the same code is another file.
                SessionDatabase::stampCreation(nou);
                Connection::closeFile(nou);
                return withRow(current, Value(cod.toUpper()), Value(denumire), Value(fisier));
            },
            [&] {
                // Listed: the database takes its name. A stop before this leaves it to the next
                // start, which finishes it the same way.
                listata = true;
                if (!NewDatabaseFile::publishNoReplace(nou, tinta))
                    throw TvError(58, QStringLiteral("Fisierul exista deja: ") + QDir::toNativeSeparators(tinta));
            },
            [&] {
                // A database whose row could not be written is nobody's (no list names it): it goes
                // while the lock is held, before another workstation can make one of that code.
                Connection::closeFile(nou);
                if (facuta && !listata)
                    removeNew(nou);
            });
        return BllResult::done();
    } catch (const Refuz &r) {
        gDenumireSocietateNoua = QStringLiteral("00");
        *lista = load(folder);
        return r.result;
    } catch (...) {
        // A name left pending would be stamped into the next one.
        gDenumireSocietateNoua = QStringLiteral("00");
        throw;
    }
}

BllResult ListaSocietati::sterge(const QString &folder, const Rand &aratat, Recordset *lista)
{
    const QString cod = aratat.cod.isNull() ? QString() : aratat.cod.toDisplayString();
    if (cod == QLatin1String("01"))
        return BllResult::refused(QStringLiteral("Societatea cu codul 01 nu se poate sterge !"), vbCritical);
    const QString fisier = fisierListat(aratat.cod, aratat.numeBD);
    // Held until the file is gone: nobody logs into the company meanwhile.
    std::unique_ptr<InUseMark> marcaj;
    std::unique_ptr<sqlite3, DbCloser> singura;
    QString cale;
    QString deoparte;
    try {
        *lista = update(folder, [&](const Recordset &current) {
            if (!acelasiRand(current, aratat))
                throw Refuz{modificata(cod, QStringLiteral("Stergerea nu se poate efectua !"))};
            if (!fisier.isEmpty())
                marcaj = doarPasul(caleListata(folder, fisier), false, aratat, QStringLiteral("Stergerea nu se poate efectua !"));
            cale = fisier.isEmpty() ? QString() : FileUtil::findFile(folder, fisier);
            if (!cale.isEmpty()) {
                Connection::closeFile(cale);
                bool folosita = false;
                singura = doarAici(cale, &folosita);
                // A save another user's program left stopped, which this user may not roll back.
                if (const QString lasat = FileUtil::leftJournalText(cale, aratat.denumire.toDisplayString());
                    folosita && !lasat.isEmpty())
                    throw Refuz{BllResult::refused(lasat + QStringLiteral("\r\nStergerea nu se poate efectua !"), vbCritical)};
                if (folosita)
                    throw Refuz{BllResult::refused(
                        QStringLiteral("Baza de date %1 este folosita de alta conexiune ! Stergerea nu se poate efectua !")
                            .arg(QFileInfo(cale).fileName()),
                        vbCritical)};
            }
            // The file the window showed, read while no other connection is at work on it. A file
            // gone since is nobody's: the row goes alone.
            if (!cale.isEmpty() && identitateLa(cale, singura.get()) != aratat.bd)
                throw Refuz{altaBazaDeDate(fisier.isEmpty() ? aratat.numeBD.toDisplayString() : fisier, cod)};
            // The database is set aside, not deleted, until its row has left the list file: the
            // row and the file go together or neither goes.
            if (!cale.isEmpty()) {
                deoparte = setAsidePath(cale);
                QFile::remove(deoparte);
                QFile file(cale);
                if (!file.rename(deoparte)) {
                    deoparte.clear();
                    if (const QString kept = SharedFolder::othersFile(cale); !kept.isEmpty())
                        throw TvError(75, QStringLiteral("Baza de date %1 nu poate fi stearsa: %2")
                                              .arg(QDir::toNativeSeparators(cale), kept));
                    throw TvError(75, FileUtil::errorText(file) + QStringLiteral(": ") + QDir::toNativeSeparators(cale));
                }
            }
            return without(current, cod);
        });
    } catch (const Refuz &r) {
        singura.reset();
        *lista = load(folder);
        return r.result;
    } catch (...) {
        if (!deoparte.isEmpty() && QFileInfo::exists(deoparte))
            QFile::rename(deoparte, cale);
        throw;
    }
    if (!deoparte.isEmpty())
        QFile::remove(deoparte);
    return BllResult::done();
}

BllResult ListaSocietati::redenumeste(const QString &folder, const QList<QPair<Rand, Value>> &nume, Recordset *lista)
{
    // Held until the list is written; this session's own company may be renamed from it.
    std::vector<std::unique_ptr<InUseMark>> marcaje;
    try {
        *lista = update(folder, [&](const Recordset &current) {
            Recordset next = without(current, QString());
            const int den = next.fieldIndex(QStringLiteral("DENUMIRE"));
            for (const auto &[aratat, noua] : nume) {
                const QString cod = aratat.cod.toDisplayString();
                const QString fisier = fisierListat(aratat.cod, aratat.numeBD);
                if (!acelasiRand(current, aratat)
                    || identitateLa(fisier.isEmpty() ? QString() : FileUtil::findFile(folder, fisier), nullptr) != aratat.bd)
                    throw Refuz{modificata(cod, QStringLiteral("Denumirea nu a fost salvata !"))};
                if (!fisier.isEmpty())
                    marcaje.push_back(doarPasul(caleListata(folder, fisier), true, aratat, QStringLiteral("Denumirea nu a fost salvata !")));
                next.setValueAt(randul(next, cod), den, noua);
            }
            return next;
        });
        return BllResult::done();
    } catch (const Refuz &r) {
        *lista = load(folder);
        return r.result;
    }
}
