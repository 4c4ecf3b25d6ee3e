#include "BenchBare.h"
#include "BenchOffice.h"
#include "BenchRatio.h"
#include "BenchWindows.h"
#include "Clock.h"
#include "Connection.h"
#include "DbGrid.h"
#include "OfficeGenerator.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "SqlFunctions.h"
#include "WhereBuilder.h"
#include "app/basUtilities.h"
#include "invoicing/frmSearchForFacturi.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLocale>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

// The invoice search window over offices made by mkoffice, filtered on one client and one quarter
// and searched as a clerk does: on 100,000 invoices (TOLVANIX_BENCH_INVOICES sets another count)
// next to a peer doing the same work with Qt alone (the statements the search runs, caught from
// SQLite's trace, run through QSqlQuery: the grand total, the list into a QSqlQueryModel shown in
// a QTableView, the first invoice's lines likewise in a second one, both fitted to their contents,
// and its totals), and next to the same search on an office of 1,000 invoices: a search of a few
// invoices costs about the same whatever the size of the office. The bare statements (prepared
// once, the same values bound and every row stepped in plain SQLite) are printed as the floor of
// the work. Apart, for scale: opening the window, which lists every invoice, and its "Listare" of
// every invoice of a 10,000-invoice office to a PDF, next to the same rows paged by one plain text
// document, with the print's peak memory in a process of its own. Offices: see
// benchOfficeCopy; TOLVANIX_BENCH_OFFICE names a file that keeps the large one between runs.
namespace {

constexpr int kSmall = 1000;

int facturi()
{
    return benchInvoices(100000);
}

struct Office {
    QString path;
    QString client;   // the name the filter offers
    QDate from, to;
};

// The office of that many invoices, the session on it.
Office &office(int invoices)
{
    // The busiest client and the last full quarter of its invoices.
    return benchOffice<Office>(invoices, [](Office &o) {
        const Connection c = Connection::open(o.path);
        const Recordset who = c.query(QStringLiteral(
            "SELECT t.NUME, max(date(f.Data)) FROM CV_Factura_Import f JOIN KO_TER t ON t.COD = f.ID_Client "
            "GROUP BY f.ID_Client ORDER BY count(*) DESC LIMIT 1"));
        o.client = who.valueAt(0, 0).toString();
        o.to = QDate::fromString(who.valueAt(0, 1).toString(), Qt::ISODate);
        o.from = o.to.addMonths(-3);
    }, invoices == facturi() ? qEnvironmentVariable("TOLVANIX_BENCH_OFFICE") : QString());
}

// Sets the filter (client, then the period's two bounds) on an open window.
void setFilter(frmSearchForFacturi &window, const Office &o)
{
    auto *wb = window.findChild<WhereBuilder *>();
    wb->clearCriteria();
    const auto criterion = [&](const char *field, WhereBuilder::Op op) {
        const int i = wb->addCriterion();
        wb->fieldBox(i)->setCurrentIndex(wb->fieldBox(i)->findData(QString::fromLatin1(field)));
        QComboBox *ops = wb->operatorBox(i);
        ops->setCurrentIndex(ops->findData(int(op)));
        return wb->valueEditor(i);
    };
    auto *who = qobject_cast<QComboBox *>(criterion("ID_Client", WhereBuilder::Equal));
    who->setCurrentIndex(who->findText(o.client));
    qobject_cast<QDateEdit *>(criterion("Data", WhereBuilder::GreaterEqual))->setDate(o.from);
    qobject_cast<QDateEdit *>(criterion("Data", WhereBuilder::LessEqual))->setDate(o.to);
}

int search(frmSearchForFacturi &window)
{
    window.findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
    return window.findChild<DbGrid *>(QStringLiteral("grdAntete"))->rowCount();
}

struct Caught {
    std::vector<std::string> sql;
};

int traceSearch(unsigned, void *context, void *p, void *)
{
    const std::string text = sqlite3_sql(static_cast<sqlite3_stmt *>(p));
    if (text.find('?') != std::string::npos)
        static_cast<Caught *>(context)->sql.push_back(text);
    return 0;
}

// The statements a search runs (those with a '?'): the grand total and the list with the filter's
// values, then the first listed invoice's lines and totals with its key.
struct Search {
    std::vector<std::string> sql;
    QList<Value> params;
    qint32 first = 0;
    int rows = 0;
};

const Search &searchSql(int invoices)
{
    static std::map<int, Search> caughtAt;
    const Office &o = office(invoices);
    Search &out = caughtAt[invoices];
    if (!out.sql.empty())
        return out;
    frmSearchForFacturi window;
    setFilter(window, o);
    out.params = window.findChild<WhereBuilder *>()->whereClause().params;
    Caught caught;
    sqlite3 *db = Connection::openConnectionString(gConnectionString).handle();
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceSearch, &caught);
    out.rows = search(window);
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    const Recordset &listed = window.findChild<DbGrid *>(QStringLiteral("grdAntete"))->recordset();
    out.first = listed.valueAt(0, listed.fieldIndex(QStringLiteral("ID_FacturaImport"))).toInt();
    if (caught.sql.size() != 4 || out.params.size() != 3 || out.rows == 0) {
        std::fprintf(stderr, "search not caught: %zu statements, %d rows\n", caught.sql.size(), out.rows);
        std::abort();
    }
    out.sql = caught.sql;
    return out;
}

void windowFilterAndSearch(benchmark::State &state, int invoices)
{
    const Search &s = searchSql(invoices);
    frmSearchForFacturi window;
    setFilter(window, office(invoices));
    int rows = 0;
    for (auto _ : state) {
        rows = search(window);
        benchmark::DoNotOptimize(rows);
    }
    if (rows != s.rows)
        state.SkipWithError("the window listed another count");
    state.counters["rows"] = rows;
    state.counters["invoices"] = invoices;
}

void BM_WindowFilterAndSearch(benchmark::State &state)
{
    windowFilterAndSearch(state, facturi());
}
BENCHMARK(BM_WindowFilterAndSearch)->Unit(benchmark::kMillisecond);

void BM_WindowFilterAndSearchSmall(benchmark::State &state)
{
    windowFilterAndSearch(state, kSmall);
}
BENCHMARK(BM_WindowFilterAndSearchSmall)->Unit(benchmark::kMillisecond);

void BM_BareBoundQuery(benchmark::State &state)
{
    const Search &s = searchSql(facturi());
    sqlite3 *db = nullptr;
    sqlite3_open_v2(Connection::openConnectionString(gConnectionString).path().toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, Connection::settingsSql(), nullptr, nullptr, nullptr);
    // The search's statements call the program's SQL functions (its exact money sum).
    SqlFunctions::registerAll(db);
    std::vector<sqlite3_stmt *> statements;
    for (const std::string &sql : s.sql) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            std::abort();
        if (statements.size() < 2) {
            for (int i = 0; i < s.params.size(); ++i)
                bindValue(st, i + 1, s.params[i]);
        } else {
            for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
                sqlite3_bind_int(st, i, s.first);
        }
        statements.push_back(st);
    }
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (size_t i = 0; i < statements.size(); ++i) {
            const int n = stepAllBare(statements[i]);
            if (i == 1)
                rows = n;
        }
        benchmark::DoNotOptimize(rows);
    }
    for (sqlite3_stmt *st : statements)
        sqlite3_finalize(st);
    sqlite3_close(db);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_BareBoundQuery)->Unit(benchmark::kMillisecond);

// A value bound as the bare statements bind it.
QVariant bound(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Null: case Value::Kind::Empty: return QVariant();
    case Value::Kind::Bool: case Value::Kind::Int: case Value::Kind::Long: return v.toLongLong();
    case Value::Kind::Double: case Value::Kind::Currency: return v.toDouble();
    default: return v.toString();
    }
}

// Every row of the model fetched, as a view scrolled to its end would have them.
int fetchAll(QSqlQueryModel &model)
{
    while (model.canFetchMore())
        model.fetchMore();
    return model.rowCount();
}

// The same work with Qt alone: the search's statements through QSqlQuery on a connection of Qt's
// SQLite driver, the list and the lines into two models shown in two views fitted to contents.
void BM_QtPeerSearch(benchmark::State &state)
{
    const Search &s = searchSql(facturi());
    const QString name = QStringLiteral("peer");
    int rows = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(Connection::openConnectionString(gConnectionString).path());
        if (!db.open()) {
            state.SkipWithError(qPrintable(QStringLiteral("Qt's SQLite driver (libqt6sql6-sqlite): %1").arg(db.lastError().text())));
            return;
        }
        SqlFunctions::registerAll(*static_cast<sqlite3 **>(db.driver()->handle().data()));
        for (const QString &pragma : QString::fromLatin1(Connection::settingsSql()).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!pragma.trimmed().isEmpty())
                QSqlQuery(db).exec(pragma);
        // The filter's values for the total and the list, the first invoice's key for the rest; a
        // model scrolls its query, a single value is read forward.
        const auto prepared = [&](size_t i, bool forward) {
            QSqlQuery q(db);
            q.setForwardOnly(forward);
            q.prepare(QString::fromStdString(s.sql[i]));
            if (i < 2) {
                for (const Value &v : s.params)
                    q.addBindValue(bound(v));
            } else {
                for (auto n = std::count(s.sql[i].begin(), s.sql[i].end(), '?'); n > 0; --n)
                    q.addBindValue(s.first);
            }
            return q;
        };
        QSqlQueryModel list, lines;
        QTableView listView, linesView;
        listView.setModel(&list);
        linesView.setModel(&lines);
        for (auto _ : state) {
            QSqlQuery total = prepared(0, true);
            total.exec();
            total.next();
            benchmark::DoNotOptimize(total.value(0));
            QSqlQuery listed = prepared(1, false);
            listed.exec();
            list.setQuery(std::move(listed));
            rows = fetchAll(list);
            QSqlQuery detail = prepared(2, false);
            detail.exec();
            lines.setQuery(std::move(detail));
            fetchAll(lines);
            QSqlQuery totals = prepared(3, true);
            totals.exec();
            totals.next();
            benchmark::DoNotOptimize(totals.value(0));
            listView.resizeColumnsToContents();
            linesView.resizeColumnsToContents();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (rows != s.rows)
        state.SkipWithError("the peer listed another count");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_QtPeerSearch)->Unit(benchmark::kMillisecond);

// Opening the window: every invoice listed, newest first, with the grand total.
void BM_WindowOpen(benchmark::State &state)
{
    searchSql(facturi());
    int rows = 0;
    for (auto _ : state) {
        frmSearchForFacturi window;
        rows = window.findChild<DbGrid *>(QStringLiteral("grdAntete"))->rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_WindowOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// The office "Listare" prints: every invoice of it, some hundreds of pages.
constexpr int kListed = 10000;

QString listarePdf()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("lista.pdf"));
}

// "Listare" with no invoice selected, written to a PDF: every invoice of the list on its pages.
int listare(frmSearchForFacturi &window)
{
    window.pregatesteListare();
    return window.findChild<DbGrid *>(QStringLiteral("grdAntete"))->printSelectedRowsToPdf(listarePdf()) ? 0 : 1;
}

void BM_WindowListarePdf(benchmark::State &state)
{
    office(kListed);
    frmSearchForFacturi window;
    for (auto _ : state) {
        if (listare(window) != 0)
            state.SkipWithError("the list was not written");
    }
    state.counters["rows"] = window.findChild<DbGrid *>(QStringLiteral("grdAntete"))->rowCount();
}
BENCHMARK(BM_WindowListarePdf)->Unit(benchmark::kMillisecond)->Iterations(2);

// The bare work of the same print: the listed rows' texts in one table whose heading repeats,
// paged and written to a PDF by a plain text document.
void BM_PagedListBaseline(benchmark::State &state)
{
    office(kListed);
    frmSearchForFacturi window;
    window.pregatesteListare();
    DbGrid *grid = window.findChild<DbGrid *>(QStringLiteral("grdAntete"));
    for (auto _ : state) {
        QString html = QStringLiteral("<table width=\"100%\" border=\"0.5\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr>");
        QList<int> cols;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c).visible()) {
                cols.append(c);
                html += QStringLiteral("<th>%1</th>").arg(grid->column(c).caption().toHtmlEscaped());
            }
        html += QStringLiteral("</tr></thead>");
        for (int r = 0; r < grid->rowCount(); ++r) {
            html += QStringLiteral("<tr>");
            for (int c : cols)
                html += QStringLiteral("<td>%1</td>").arg(grid->column(c).format(grid->recordsetModel()->value(r, c)).toHtmlEscaped());
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
        QTextDocument doc;
        doc.setHtml(html);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setOutputFileName(listarePdf());
        doc.print(&printer);
    }
}
BENCHMARK(BM_PagedListBaseline)->Unit(benchmark::kMillisecond)->Iterations(2);

double residentKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field)) + 1).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Run as "bench_invsearch --listare-peak": the window opened and "Listare" written once, in this
// process alone; prints the process's peak and how much of it came after the window listed.
int listarePeak()
{
    office(kListed);
    frmSearchForFacturi window;
    const double before = residentKb("VmRSS:");
    const int code = listare(window);
    const double peak = residentKb("VmHWM:");
    std::printf("%d %.0f %.0f\n", code, peak, peak - before);
    return code;
}

void BM_WindowListarePeak(benchmark::State &state)
{
    QStringList out;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--listare-peak")});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            state.SkipWithError("the print's own process failed");
            return;
        }
        out = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).last().split(' ');
    }
    if (out.size() < 3)
        return;
    state.counters["peak_mb"] = out[1].toDouble() / 1024;
    state.counters["print_mb"] = out[2].toDouble() / 1024;
}
BENCHMARK(BM_WindowListarePeak)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--listare-peak") == 0) {
        const BenchProcess process(argc, argv, BenchProcess::Kind::Widgets);
        basUtilities::setProgramFolder(QStringLiteral(TOLVANIX_BIN_DIR));
        return listarePeak();
    }
    return runWindowBenchmarks(argc, argv,
                               {{"BM_WindowFilterAndSearch", "BM_QtPeerSearch", 0.5},
                                {"BM_WindowFilterAndSearch", "BM_BareBoundQuery", 0},
                                {"BM_WindowFilterAndSearch", "BM_WindowFilterAndSearchSmall", 3},
                                {"BM_WindowListarePdf", "BM_PagedListBaseline", 0}},
                               RatioReporter::Clock::Wall);
}
