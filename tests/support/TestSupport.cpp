/*
 * Builds a test's private environment and the helpers it uses to check results. isolate() creates
 * one temporary folder per process and keeps it in `gDir`. tempDir() and makeDatabase() build on
 * that folder, and tempDir() returns an empty string until isolate() has run. databaseRows() dumps
 * a whole database as comparable text. The PDF helpers run the pdftotext tool as a separate
 * process and parse either its layout text or its word boxes.
 */
#include "TestSupport.h"

#include "Connection.h"
#include "Recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <sqlite3.h>

namespace TestSupport {

namespace {
// Lives until the process ends; QTemporaryDir then deletes the folder together with everything
// tests wrote into it.
std::unique_ptr<QTemporaryDir> gDir;
}

QString isolate()
{
    // Only the first call sets anything up, so later calls return the same folder and leave the
    // environment as it is.
    if (!gDir) {
        gDir = std::make_unique<QTemporaryDir>();
        const QString root = gDir->path();
        QDir(root).mkpath("config");
        QDir(root).mkpath("data");
        QDir(root).mkpath("cache");
        // Workstations started from here inherit it: what a killed one leaves goes with this folder.
        QDir(root).mkpath("tmp");
        qputenv("TMPDIR", (root + "/tmp").toUtf8());
        // Pointing HOME and the XDG folders into the temporary folder keeps settings and data
        // written by the code under test out of the real user's folders.
        qputenv("HOME", root.toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        // Relative paths used by the code under test now resolve inside the temporary folder.
        QDir::setCurrent(root);
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
        // Runs last, after the folders, environment and locale are in place.
        installLayers();
    }
    return gDir->path();
}

QString makeDatabase(const QString &name, const char *script)
{
    const QString path = QDir(tempDir()).filePath(name);
    // Deleting first makes the script run on an empty file rather than add to one left by an
    // earlier case.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char *err = nullptr;
    if (sqlite3_exec(db, script, nullptr, nullptr, &err) != SQLITE_OK)
        qFatal("fixture: %s", err);
    sqlite3_close(db);
    return path;
}

bool writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The old contents are truncated, and success requires that every byte of the UTF-8 text was
    // written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) == text.toUtf8().size();
}

QString databaseRows(const Connection &c)
{
    QStringList out;
    // Tables are sorted by name and rows by rowid, so two dumps of the same data compare equal
    // text for text.
    const Recordset tables = c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    for (int t = 0; t < tables.recordCount(); ++t) {
        const QString name = tables.valueAt(t, 0).toString();
        const Recordset rows = c.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
        for (int r = 0; r < rows.recordCount(); ++r) {
            QStringList cells{name};
            for (int i = 0; i < rows.fieldCount(); ++i)
                cells << (rows.valueAt(r, i).isNull() ? QStringLiteral("~") : rows.valueAt(r, i).toString());
            // For example, table T with the row (1, Null, "a") gives "T|1|~|a".
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Uses the default wait and does not check the exit code; a missing tool yields an empty
    // string.
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

QStringList pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A missing tool, a failing run or a run longer than 60 seconds all give an empty list.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    // Pages are separated by form feeds; the piece after the last one is dropped when it is blank.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QList<PdfPage> pdfWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re"));
    QList<PdfPage> pages;
    for (auto it = tag.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(1) > 0) {
            pages.append(PdfPage{QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (!pages.isEmpty()) {
            QString text = m.captured(7);
            text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&#39;"), QLatin1String("'"))
                .replace(QLatin1String("&amp;"), QLatin1String("&"));
            // A ligature the font set ("fi") reads as its letters.
            pages.last().words.append(PdfWord{text.normalized(QString::NormalizationForm_KC), QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                                           QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()))});
        }
    }
    return pages;
}

QString tempDir()
{
    // Empty until isolate() has run.
    return gDir ? gDir->path() : QString();
}

QString binDir()
{
    // Both folders are macros fixed at build time.
    return QStringLiteral(TOLVANIX_BIN_DIR);
}

QString sourceDir()
{
    return QStringLiteral(TOLVANIX_SOURCE_DIR);
}

}
