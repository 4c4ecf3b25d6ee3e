/*
 * Keeps the databases folder setting in QSettings and works out the program folder and the
 * template folder. Checks user names, passwords and types against the UTILIZATORI table, binding
 * the name as a parameter and releasing each recordset with Module1::ir. Stamps a company
 * database's KO_INFO row with the program revision and any pending company name. The lookups
 * report failures in a message box and return an empty, false or -1 value instead of throwing; the
 * stamp throws TvError instead.
 */
#include "basUtilities.h"

#include "Connection.h"
#include "DataError.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "PasswordHash.h"
#include "RegistryHelper.h"
#include "Session.h"
#include "Transaction.h"
#include "TvError.h"

#include <QCoreApplication>
#include <QDir>

namespace basUtilities {

namespace {

const QString kOrganisation = QStringLiteral("ZELMAR");
const QString kApplication = QStringLiteral("Setari");
const QString kValueName = QStringLiteral("DatabasesPath");
const QString kWhere = QStringLiteral("Module basUtilities");

// Stays empty until setProgramFolder is called, so programFolder falls back to the application's
// directory.
QString gProgramFolder;

void reportPlain(const std::exception &e, const QString &title)
{
    MsgBox(ErrorReport::shortText(e), vbOKOnly, title);
}

void reportStandard(const std::exception &e, const QString &proc, int line)
{
    MsgBox(ErrorReport::text(ErrorReport::numberOf(e), ErrorReport::descriptionOf(e), proc, kWhere, line), vbOKOnly);
}

}

QString programFolder()
{
    if (!gProgramFolder.isEmpty())
        return gProgramFolder;
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString &folder)
{
    gProgramFolder = folder;
    // Removes every trailing slash or backslash but keeps a single character, so "/" stays "/" and
    // "C:\data\\" becomes "C:\data".
    while (gProgramFolder.size() > 1 && (gProgramFolder.endsWith(QLatin1Char('/')) || gProgramFolder.endsWith(QLatin1Char('\\'))))
        gProgramFolder.chop(1);
}

QString templatePath(const QString &fileName)
{
    return programFolder() + QStringLiteral("/lst/") + fileName;
}

QString folderWithSeparator(const QString &folder)
{
    // Whitespace-only input counts as empty. For example, "C:\db\\" becomes "C:/db/", and "/"
    // stays "/".
    if (folder.trimmed().isEmpty())
        return QString();
    QString f = QDir::fromNativeSeparators(folder);
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

QString CaleBazaDateREG()
{
    // line records the step reached, so the error report says where the failure happened: 20 while
    // reading the setting, 30 while normalising it.
    int line = 10;
    QString value;
    try {
        line = 20;
        if (!RegistryHelper::GetValue(kOrganisation, kApplication, kValueName, value))
            return QString();
        line = 30;
        return folderWithSeparator(value);
    } catch (const std::exception &e) {
        reportStandard(e, QStringLiteral("CaleBazaDateREG"), line);
        return QString();
    }
}

void Update_CaleBazaDateREG(const QString &folder)
{
    try {
        RegistryHelper::SetValue(kOrganisation, kApplication, kValueName, folder);
    } catch (const std::exception &e) {
        reportStandard(e, QStringLiteral("Update_CaleBazaDateREG"), 20);
    }
}

bool NumeUtilizatorValid(const QString &Nume)
{
    // Any character in the Unicode control category, such as NUL or a tab, rejects the name. An
    // empty name passes.
    for (const QChar c : Nume)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString MesajNumeUtilizatorInvalid()
{
    return QStringLiteral("Numele utilizatorului contine caractere nepermise !");
}

bool ExistaUtilizator(const QString &Nume)
{
    if (!NumeUtilizatorValid(Nume))
        return false;
    try {
        Recordset rs = Module1::GetSetInregistrari(
            QStringLiteral("SELECT NUME FROM UTILIZATORI WHERE NUME = ?"), {Value(Nume)});
        const bool found = rs.recordCount() > 0;
        Module1::ir(rs);
        return found;
    } catch (const std::exception &e) {
        reportPlain(e, QStringLiteral("ExistaUtilizator"));
        return false;
    }
}

bool ParolaValida(const QString &Nume, const QString &Parola)
{
    if (!NumeUtilizatorValid(Nume))
        return false;
    try {
        Recordset rs = Module1::GetSetInregistrari(
            QStringLiteral("SELECT PAROLA FROM UTILIZATORI WHERE NUME = ?"), {Value(Nume)});
        bool valid = false;
        // Several rows with the same name are tried in turn. The loop ends at the first row whose
        // stored value is a non-null string that verifies against the password.
        for (int row = 0; row < rs.recordCount() && !valid; ++row) {
            const Value stored = rs.valueAt(row, 0);
            valid = !stored.isNull() && stored.isString() && PasswordHash::verify(Parola, stored.toString());
        }
        Module1::ir(rs);
        return valid;
    } catch (const std::exception &e) {
        reportPlain(e, QStringLiteral("ParolaValida"));
        return false;
    }
}

qint16 TipUtilizator(const QString &Nume)
{
    if (!NumeUtilizatorValid(Nume))
        return -1;
    try {
        Recordset rs = Module1::GetSetInregistrari(
            QStringLiteral("SELECT TIP FROM UTILIZATORI WHERE NUME = ?"), {Value(Nume)});
        if (rs.recordCount() == 0) {
            Module1::ir(rs);
            return -1;
        }
        const Value tip = rs.valueAt(0, 0);
        Module1::ir(rs);
        // Only the first row counts, and its value must be a whole number from 0 to 3. So 2.0
        // gives 2, while 2.5, -1 and 4 all give -1.
        if (tip.isNull() || !tip.isNumeric())
            return -1;
        const double d = tip.toDouble();
        if (d != double(qint64(d)) || d < 0 || d > 3)
            return -1;
        return qint16(d);
    } catch (const std::exception &e) {
        reportPlain(e, QStringLiteral("TipUtilizator"));
        return -1;
    }
}

qint16 RevizieProgram()
{
    // Computed once from the part of TOLVANIX_VERSION after its last dot. toInt gives 0 when that
    // part is not a number.
    static const qint16 revision = qint16(QStringLiteral(TOLVANIX_VERSION).section(QLatin1Char('.'), -1).toInt());
    return revision;
}

bool NumeBDValid(const QString &NumeBD)
{
    // For example, "FIRMA.db" passes, while "", ".hidden", "a/b" and any name of 16 characters
    // fail.
    if (NumeBD.isEmpty() || NumeBD.size() > 15 || NumeBD.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : NumeBD) {
        if (c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(';')
            || c == QLatin1Char(':'))
            return false;
    }
    return true;
}

void ActualizareInfoBD(const QString &NumeFisier)
{
    if (!NumeBDValid(NumeFisier))
        throw TvError(52, QStringLiteral("Nume de fisier gresit: %1").arg(NumeFisier));
    // The name is appended straight to gCaleBazaDate, so the folder must already end with a
    // separator, as CaleBazaDateREG returns it.
    ActualizareInfoFisier(gCaleBazaDate + NumeFisier);
}

void ActualizareInfoFisier(const QString &path)
{
    const Connection cn = Connection::open(path);
    // A name is pending when it is non-empty and not "00". "00" marks that nothing is pending and
    // is put back after a rename.
    const bool rename = !gDenumireSocietateNoua.isEmpty() && gDenumireSocietateNoua != QLatin1String("00");
    Transaction transaction(cn);
    const int changed = rename
        ? cn.execute(QStringLiteral("UPDATE KO_INFO SET DENUMIRE = ?, VERSIUNE = ?"),
                     {Value(gDenumireSocietateNoua), Value::int16(RevizieProgram())})
        : cn.execute(QStringLiteral("UPDATE KO_INFO SET VERSIUNE = ?"), {Value::int16(RevizieProgram())});
    // The UPDATE has no WHERE clause, so it touches every KO_INFO row; zero rows changed means the
    // table is empty. The error is thrown before commit.
    if (changed == 0)
        throw TvError(DataError::NoCurrentRecord,
                      QStringLiteral("Nu exista un rand curent: lista este la inceput sau la sfarsit, ori randul a fost sters. "
                                     "Operatia ceruta are nevoie de un rand curent."));
    transaction.commit();
    // The pending name is cleared only after a successful commit, so a failed stamp keeps it for
    // the next attempt.
    if (rename)
        gDenumireSocietateNoua = QStringLiteral("00");
}

}
