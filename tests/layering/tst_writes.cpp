#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

// Every write of the program is listed in tests/layering/writes.txt with the check that guards it:
// each INSERT, UPDATE, DELETE or REPLACE the code sends, each updatable recordset it opens and each
// file it removes or renames. A write added to src without its row here, or a row whose write is
// gone, fails the build's tests, so the list stays the whole list.

namespace {

const QStringList kWindowAreas{"setup", "masterdata", "orders", "transfer", "invoicing", "reports", "maintenance", "shell"};

struct Source {
    QList<QPair<int, QString>> literals;  // line, text of each string literal
    QString code;                         // the text without comments, literals emptied
    QList<int> codeLines;                 // the line of each character of code
};

// Splits C++ text into its string literals and its code, comments left out.
Source lex(const QString &text)
{
    Source out;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto push = [&](QChar c) {
        out.code.append(c);
        out.codeLines.append(line);
    };
    while (i < n) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('\n')) {
            ++line;
            push(c);
            ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i += 2;
            while (i < n && !(text.at(i) == QLatin1Char('*') && i + 1 < n && text.at(i + 1) == QLatin1Char('/'))) {
                if (text.at(i) == QLatin1Char('\n'))
                    ++line;
                ++i;
            }
            i += 2;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int start = line;
            QString literal;
            ++i;
            while (i < n && text.at(i) != c) {
                if (text.at(i) == QLatin1Char('\\') && i + 1 < n) {
                    literal.append(text.at(i + 1));
                    i += 2;
                    continue;
                }
                if (text.at(i) == QLatin1Char('\n'))
                    ++line;
                literal.append(text.at(i));
                ++i;
            }
            ++i;
            if (c == QLatin1Char('"'))
                out.literals.append({start, literal});
            push(c);
            push(c);
        } else {
            push(c);
            ++i;
        }
    }
    return out;
}

// The writes of one source file, as "area/File.cpp | WHAT", with the line of each.
QList<QPair<QString, int>> writesOf(const QString &where, const QString &text)
{
    static const QRegularExpression sql(
        QStringLiteral("(?<![A-Za-z_])(?<!ON )(?<!FOR )(INSERT(?: OR [A-Z]+)? INTO|REPLACE INTO|DELETE FROM|UPDATE)"
                       "(?:\\s+([A-Za-z_%][A-Za-z_0-9]*))?"));
    static const QRegularExpression recordset(
        QStringLiteral("\\b(getUpdatableRecordset|queryUpdatable|GetSetInregistrari)\\s*\\("));
    static const QRegularExpression file(QStringLiteral(
        "(QFile::(?:remove|rename|moveToTrash)\\s*\\(|\\.rename\\s*\\(|\\.remove\\s*\\(\\s*\\)|\\.removeRecursively\\s*\\(|"
        "(?<![\\w:])::(?:unlink|rename|renameat2?|remove)\\s*\\(|\\bunlink\\s*\\(|std::filesystem::(?:remove|remove_all|rename)\\s*\\()"));
    const Source source = lex(text);
    QList<QPair<QString, int>> writes;
    for (const auto &[line, literal] : source.literals) {
        for (const QRegularExpressionMatch &m : sql.globalMatch(literal)) {
            const QString verb = m.captured(1);
            const QString table = m.captured(2).toUpper();
            // "UPDATE" alone in a literal is a word of a message unless a table follows it.
            if (verb == QLatin1String("UPDATE")
                && (table.isEmpty() || !literal.mid(m.capturedEnd()).trimmed().startsWith(QLatin1String("SET"))))
                continue;
            writes.append({where + QStringLiteral(" | ") + verb + (table.isEmpty() ? QString() : QLatin1Char(' ') + table), line});
        }
    }
    for (const QRegularExpressionMatch &m : recordset.globalMatch(source.code)) {
        // A declaration or definition (the type before the name, qualifiers aside) opens nothing.
        static const QRegularExpression typeBefore(QStringLiteral("\\b(?:UpdatableRecordset|Recordset)\\s+(?:\\w+::)*$"));
        // Rows read into a plain recordset are only read.
        static const QRegularExpression readInto(
            QStringLiteral("(?<!Updatable)\\bRecordset\\s+\\w+\\s*=\\s*(?:\\w+::)*$"));
        const QString before = source.code.left(m.capturedStart());
        if (!typeBefore.match(before).hasMatch() && !readInto.match(before).hasMatch())
            writes.append({where + QStringLiteral(" | updatable recordset"), source.codeLines.at(m.capturedStart())});
    }
    for (const QRegularExpressionMatch &m : file.globalMatch(source.code)) {
        const QString op = m.captured(1).contains(QLatin1String("rename")) ? QStringLiteral("file rename")
                                                                           : QStringLiteral("file remove");
        writes.append({where + QStringLiteral(" | ") + op, source.codeLines.at(m.capturedStart())});
    }
    return writes;
}

// Every write of the tree, counted by its key; lines of each kept for the messages.
QMap<QString, QList<int>> writesIn(const QString &srcRoot)
{
    QMap<QString, QList<int>> writes;
    const QDir root(srcRoot);
    QDirIterator it(srcRoot, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            continue;
        for (const auto &[key, line] : writesOf(root.relativeFilePath(path), QString::fromUtf8(source.readAll())))
            writes[key].append(line);
    }
    return writes;
}

struct Inventory {
    QMap<QString, int> counts;
    QStringList faults;
};

// The list: "area/File.cpp | WHAT | the check that guards it", one row per write, '#' for comments.
Inventory readInventory(const QString &path)
{
    Inventory inventory;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        inventory.faults << QStringLiteral("%1 cannot be read").arg(path);
        return inventory;
    }
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = line.split(QStringLiteral(" | "));
        if (cells.size() < 3 || cells.at(2).trimmed().isEmpty()) {
            inventory.faults << QStringLiteral("writes.txt:%1 names no check: %2").arg(QString::number(number), line);
            continue;
        }
        ++inventory.counts[cells.at(0).trimmed() + QStringLiteral(" | ") + cells.at(1).trimmed()];
    }
    return inventory;
}

QStringList inventoryFaults(const QString &srcRoot, const QString &inventoryPath)
{
    const QMap<QString, QList<int>> found = writesIn(srcRoot);
    Inventory inventory = readInventory(inventoryPath);
    QStringList faults = inventory.faults;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        const int listed = inventory.counts.value(it.key());
        if (it.value().size() > listed) {
            QStringList lines;
            for (int line : it.value())
                lines << QString::number(line);
            // One arg() for all: a key may hold "%1" of its own.
            faults << QStringLiteral("%1 written %2 times (lines %3), listed %4 times")
                          .arg(it.key(), QString::number(it.value().size()), lines.join(QLatin1Char(',')),
                               QString::number(listed));
        }
    }
    for (auto it = inventory.counts.cbegin(); it != inventory.counts.cend(); ++it) {
        const int written = found.value(it.key()).size();
        if (it.value() > written)
            faults << QStringLiteral("%1 listed %2 times, written %3 times")
                          .arg(it.key(), QString::number(it.value()), QString::number(written));
    }
    return faults;
}

// Windows call a record for every write: none sends write SQL or opens an updatable recordset itself.
QStringList windowWrites(const QString &srcRoot)
{
    QStringList faults;
    const QMap<QString, QList<int>> found = writesIn(srcRoot);
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        const QString area = it.key().section(QLatin1Char('/'), 0, 0);
        if (kWindowAreas.contains(area) && !it.key().endsWith(QLatin1String("| file remove"))
            && !it.key().endsWith(QLatin1String("| file rename")))
            faults << it.key();
    }
    return faults;
}

}

class tst_Writes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void everyWriteIsListedWithItsCheck()
    {
        const QStringList faults = inventoryFaults(TestSupport::sourceDir() + QStringLiteral("/src"),
                                                   TestSupport::sourceDir() + QStringLiteral("/tests/layering/writes.txt"));
        // One line each: a long message would be cut.
        for (const QString &fault : faults)
            qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(), "Mend tests/layering/writes.txt: each write with the check that guards it");
    }

    void windowsSendNoWriteOfTheirOwn()
    {
        const QStringList faults = windowWrites(TestSupport::sourceDir() + QStringLiteral("/src"));
        for (const QString &fault : faults)
            qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(), "A window writes: move the write into a record of src/business");
    }

    // A planted source against a planted list: what the scan finds, and what it must not take for a write.
    void plantedWrites_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("inventory");
        QTest::addColumn<QStringList>("faults");
        const QString listed = QStringLiteral("business/P.cpp | UPDATE KO_TER | compares the row shown\n");
        QTest::newRow("listed") << "auto s = QStringLiteral(\"UPDATE KO_TER SET DENUMIRE=? WHERE COD=?\");\n" << listed
                                << QStringList{};
        QTest::newRow("a second one unlisted")
            << "a(\"UPDATE KO_TER SET A=?\");\nb(\"update\" \"UPDATE ko_ter SET B=?\");\n" << listed
            << QStringList{"business/P.cpp | UPDATE KO_TER written 2 times (lines 1,2), listed 1 times"};
        QTest::newRow("gone from the code") << "int x = 0;\n" << listed
                                            << QStringList{"business/P.cpp | UPDATE KO_TER listed 1 times, written 0 times"};
        QTest::newRow("listed without a check")
            << "q(\"DELETE FROM KO_COTE WHERE COD=?\");\n" << "business/P.cpp | DELETE FROM KO_COTE | \n"
            << QStringList{"writes.txt:1 names no check: business/P.cpp | DELETE FROM KO_COTE |",
                           "business/P.cpp | DELETE FROM KO_COTE written 1 times (lines 1), listed 0 times"};
        QTest::newRow("every kind")
            << "q(\"INSERT INTO t (a) VALUES (?)\");\nq(\"INSERT OR REPLACE INTO u DEFAULT VALUES\");\n"
               "q(QStringLiteral(\"DELETE FROM \") + name);\nauto rs = Module1::getUpdatableRecordset(sql);\n"
               "QFile::remove(path);\nfile.rename(other);\n::renameat2(AT_FDCWD, a, AT_FDCWD, b, 0);\n"
            << ""
            << QStringList{"business/P.cpp | DELETE FROM written 1 times (lines 3), listed 0 times",
                           "business/P.cpp | INSERT INTO T written 1 times (lines 1), listed 0 times",
                           "business/P.cpp | INSERT OR REPLACE INTO U written 1 times (lines 2), listed 0 times",
                           "business/P.cpp | file remove written 1 times (lines 5), listed 0 times",
                           "business/P.cpp | file rename written 2 times (lines 6,7), listed 0 times",
                           "business/P.cpp | updatable recordset written 1 times (lines 4), listed 0 times"};
        QTest::newRow("no write")
            << "// UPDATE KO_TER SET A=1 in a comment\n/* DELETE FROM KO_TER */\n"
               "q(\"SELECT 1 FROM a JOIN b ON b.x = a.x ON UPDATE\");\nmsg(\"UPDATE nereusit\");\n"
               "list.remove(3);\nRecordset Module1::getUpdatableRecordset(const QString &sql)\n"
               "Recordset rs = Module1::GetSetInregistrari(sql);\n"
            << "" << QStringList{};
    }

    void plantedWrites()
    {
        QFETCH(QString, source);
        QFETCH(QString, inventory);
        QFETCH(QStringList, faults);
        static int tree = 0;
        const QString base = QDir(TestSupport::tempDir()).filePath(QStringLiteral("tree%1").arg(++tree));
        QVERIFY(TestSupport::writeText(base + QStringLiteral("/src/business/P.cpp"), source));
        QVERIFY(TestSupport::writeText(base + QStringLiteral("/writes.txt"), inventory));
        QStringList got = inventoryFaults(base + QStringLiteral("/src"), base + QStringLiteral("/writes.txt"));
        got.sort();
        faults.sort();
        QCOMPARE(got, faults);
    }

    void plantedWindowWrite()
    {
        const QString base = QDir(TestSupport::tempDir()).filePath(QStringLiteral("window"));
        const QString write = QStringLiteral("q(\"DELETE FROM KO_COTE WHERE COD=?\");\n");
        QVERIFY(TestSupport::writeText(base + QStringLiteral("/src/setup/frmP.cpp"), write));
        QVERIFY(TestSupport::writeText(base + QStringLiteral("/src/business/P.cpp"), write));
        QCOMPARE(windowWrites(base + QStringLiteral("/src")), QStringList{"setup/frmP.cpp | DELETE FROM KO_COTE"});
    }
};

QTEST_MAIN(tst_Writes)
#include "tst_writes.moc"
