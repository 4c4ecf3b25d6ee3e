/*
 * Checks that each folder of src includes only headers of the folders it may stand on.
 * layeringFaults reads the include lines of every .h and .cpp one folder deep, finds the folder a
 * quoted include comes from (by a leading folder name in its path, else by which folders hold a
 * header of that file name) and checks it against allowedLayers. An angle-bracket include counts
 * only in data and business, against the widget header names listed from the installed Qt.
 * programKeepsItsLayers runs this on the real tree, plantedIncludes on a fresh small tree for each
 * data row.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

const QStringList kWindowAreas{"setup", "masterdata", "orders", "transfer", "invoicing", "reports", "maintenance"};

// The areas each area may include from besides its own: lower layers only, never a window area
// from another one. Only the shell stands on the window areas.
QHash<QString, QStringList> allowedLayers()
{
    // The shared layers include app: a window area may stand on app as it does on data, business,
    // forms and reporting.
    const QStringList shared{"data", "business", "forms", "reporting", "app"};
    QHash<QString, QStringList> allowed{
        {"data", {}},
        {"business", {"data"}},
        {"reporting", {"data"}},
        {"forms", {"data", "business", "reporting"}},
        {"app", {"data", "business", "forms", "reporting"}},
        {"shell", shared + kWindowAreas},
    };
    // Each window area gets the shared layers alone, so a header of another window area, or of the
    // shell, is refused; only the shell's entry names the window areas.
    for (const QString &area : kWindowAreas)
        allowed.insert(area, shared);
    return allowed;
}

// The areas that no widget may reach: their headers must not name a widget module's header.
const QStringList kWidgetFree{"data", "business"};

// The header names of Qt's widget modules, as <QWidget> or <QtWidgets/QWidget> name them.
QSet<QString> widgetHeaders()
{
    QSet<QString> names;
    // If Qt's headers are not where QLibraryInfo says, the folders list nothing and only the two
    // module names go in; initTestCase then fails rather than let every widget include pass.
    const QString root = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    for (const char *module : {"QtWidgets", "QtPrintSupport"}) {
        const QDir dir(QDir(root).filePath(QLatin1String(module)));
        for (const QString &file : dir.entryList(QDir::Files)) {
            names.insert(file);
            // Each file goes in twice, bare and behind its module's folder, so both "<QLineEdit>"
            // and "<QtWidgets/QWidget>" are matched; the module's name alone covers "<QtWidgets>".
            names.insert(QLatin1String(module) + QLatin1Char('/') + file);
        }
        names.insert(QLatin1String(module));
    }
    return names;
}

// Every include of src/<area>/*.{h,cpp} that runs up a layer or across to another window area,
// as "area/File.cpp includes Header.h of otherArea".
QStringList layeringFaults(const QString &srcRoot)
{
    // The multiline option lets ^ match at each line start; spaces before and after the '#' are
    // allowed, while a line starting with "//" never matches, since the first character that is
    // not a space must be '#'.
    static const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"),
                                                QRegularExpression::MultilineOption);
    static const QSet<QString> widgets = widgetHeaders();
    const QHash<QString, QStringList> allowed = allowedLayers();
    const QDir root(srcRoot);
    const QStringList areas = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);

    // A header name held by two folders maps to both, so an include of it passes if either is a
    // folder the including one may reach.
    QHash<QString, QStringList> owners;  // header file name -> the areas that hold one of that name
    for (const QString &area : areas)
        for (const QString &header : QDir(root.filePath(area)).entryList({QStringLiteral("*.h")}, QDir::Files))
            owners[header] << area;

    QStringList faults;
    for (const QString &area : areas) {
        // A folder with no entry is reported once and its files are not read.
        if (!allowed.contains(area)) {
            faults << QStringLiteral("%1 has no place in the layers").arg(area);
            continue;
        }
        const QDir dir(root.filePath(area));
        for (const QString &file : dir.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDir::Name)) {
            QFile source(dir.filePath(file));
            if (!source.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(source.readAll());
            const QString where = area + QLatin1Char('/') + file;
            for (const QRegularExpressionMatch &m : includeLine.globalMatch(text)) {
                const QString name = m.captured(2).trimmed();
                // An angle-bracket include is never looked up among the folders, so a header of
                // src written that way goes unchecked here.
                if (m.captured(1) == QLatin1String("<")) {
                    if (kWidgetFree.contains(area) && widgets.contains(name))
                        faults << QStringLiteral("%1 includes %2 of a widget module").arg(where, name);
                    continue;
                }
                QStringList from;
                // A path whose first part names a folder decides by that folder; otherwise the
                // part after the last slash is looked up by file name. Example: "forms/DbGrid.h"
                // gives forms, "masterdata/frmTerti.h" gives masterdata, and "frmTerti.h" gives
                // every folder holding a file of that name.
                const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
                if (slash > 0 && areas.contains(name.left(name.indexOf(QLatin1Char('/')))))
                    from << name.left(name.indexOf(QLatin1Char('/')));
                else
                    from = owners.value(name.mid(slash + 1));
                // An include found in no folder (Qt, the standard library, a header outside src)
                // is skipped, and so is one of the including folder's own headers.
                if (from.isEmpty() || from.contains(area))
                    continue;
                const bool reachable = std::any_of(from.cbegin(), from.cend(),
                                                   [&](const QString &a) { return allowed.value(area).contains(a); });
                if (!reachable)
                    faults << QStringLiteral("%1 includes %2 of %3").arg(where, name, from.join(QLatin1Char(',')));
            }
        }
    }
    return faults;
}

}

class tst_Layering : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        // Without QWidget among the names, every data or business include of a widget header would
        // pass unseen.
        QVERIFY2(widgetHeaders().contains(QStringLiteral("QWidget")), "Qt's widget headers not found");
    }

    void programKeepsItsLayers()
    {
        const QStringList faults = layeringFaults(TestSupport::sourceDir() + QStringLiteral("/src"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // One header per area, then one planted source per case on top of it.
    void plantedIncludes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("includes");
        // The faults are compared as a list, in the order layeringFaults finds them: folders by
        // name, then files by name, then includes in the order of the text.
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("forms up to a window area")
            << "forms/Planted.cpp" << "#include \"frmParamSoc.h\"\n"
            << QStringList{"forms/Planted.cpp includes frmParamSoc.h of setup"};
        // Value.h is data's own and passes; the indented "  #  include" is still read as an
        // include.
        QTest::newRow("data up to forms")
            << "data/Planted.h" << "#pragma once\n#include \"Value.h\"\n  #  include \"DbGrid.h\"\n"
            << QStringList{"data/Planted.h includes DbGrid.h of forms"};
        QTest::newRow("business up to app")
            << "business/Planted.cpp" << "#include \"Value.h\"\n#include \"Session2.h\"\n"
            << QStringList{"business/Planted.cpp includes Session2.h of app"};
        QTest::newRow("reporting up to forms")
            << "reporting/Planted.cpp" << "#include \"forms/DbGrid.h\"\n"
            << QStringList{"reporting/Planted.cpp includes forms/DbGrid.h of forms"};
        QTest::newRow("window area up to the shell")
            << "setup/Planted.cpp" << "#include \"frmMain.h\"\n"
            << QStringList{"setup/Planted.cpp includes frmMain.h of shell"};
        QTest::newRow("across window areas")
            << "orders/Planted.cpp" << "#include \"cBLLTarif.h\"\n#include \"frmTerti.h\"\n"
            << QStringList{"orders/Planted.cpp includes frmTerti.h of masterdata"};
        QTest::newRow("across window areas by path")
            << "orders/Planted.h" << "#include \"masterdata/frmTerti.h\"\n"
            << QStringList{"orders/Planted.h includes masterdata/frmTerti.h of masterdata"};
        QTest::newRow("business reaches a widget")
            << "business/Planted.cpp" << "#include <QString>\n#include <QLineEdit>\n#include <QtWidgets/QWidget>\n"
            << QStringList{"business/Planted.cpp includes QLineEdit of a widget module",
                           "business/Planted.cpp includes QtWidgets/QWidget of a widget module"};
        QTest::newRow("data reaches the printer")
            << "data/Planted.cpp" << "#include <QPrinter>\n"
            << QStringList{"data/Planted.cpp includes QPrinter of a widget module"};
        QTest::newRow("an area without rules")
            << "extra/Planted.cpp" << "#include \"Value.h\"\n" << QStringList{"extra has no place in the layers"};
        // SchemaSql.h has no owner in the planted tree and is skipped; <QWidget> is allowed in
        // orders, since only data and business are kept from the widget modules.
        QTest::newRow("window area down to every shared layer")
            << "orders/Planted.cpp"
            << "#include \"Value.h\"\n#include \"cBLLTarif.h\"\n#include \"DbGrid.h\"\n#include \"clsListLabel.h\"\n"
               "#include \"Session2.h\"\n#include \"frmComandaImport.h\"\n#include <QWidget>\n#include \"SchemaSql.h\"\n"
            << QStringList{};
        QTest::newRow("shell over the window areas")
            << "shell/Planted.cpp" << "#include \"frmParamSoc.h\"\n#include \"frmTerti.h\"\n#include \"orders/frmComandaImport.h\"\n"
            << QStringList{};
        // The commented include is not read, so only DbGrid.h, which forms may include, counts.
        QTest::newRow("a comment is no include")
            << "forms/Planted.cpp" << "// #include \"frmParamSoc.h\" came out\n#include \"DbGrid.h\"\n" << QStringList{};
    }

    void plantedIncludes()
    {
        QFETCH(QString, file);
        QFETCH(QString, includes);
        QFETCH(QStringList, faults);
        // The counter gives each row a tree of its own, so a file planted by one row never stands
        // beside the next row's.
        static int tree = 0;
        const QString src = QDir(TestSupport::tempDir()).filePath(QStringLiteral("tree%1/src").arg(++tree));
        const QStringList headers{"data/Value.h", "business/cBLLTarif.h", "reporting/clsListLabel.h", "forms/DbGrid.h",
                                  "app/Session2.h", "setup/frmParamSoc.h", "masterdata/frmTerti.h",
                                  "orders/frmComandaImport.h", "shell/frmMain.h"};
        for (const QString &header : headers)
            QVERIFY(TestSupport::writeText(QDir(src).filePath(header), QStringLiteral("#pragma once\n")));
        // The headers alone must give no fault, so any fault afterwards comes from the planted
        // file.
        QVERIFY(layeringFaults(src).isEmpty());
        QVERIFY(TestSupport::writeText(QDir(src).filePath(file), includes));
        QCOMPARE(layeringFaults(src), faults);
    }
};

QTEST_MAIN(tst_Layering)
#include "tst_layering.moc"
