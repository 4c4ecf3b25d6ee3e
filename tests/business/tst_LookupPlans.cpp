/*
 * Seeds one order, one calculation note and one invoice linked to that note, then runs the reads
 * and print masters of each window while a SQLite statement trace records every distinct statement
 * text prepared on the connection. Each recorded SELECT is then prepared again under EXPLAIN QUERY
 * PLAN, and every plan step that scans a listed large table or builds an automatic index is
 * reported together with its statement. `init` must run before each test, because the tests read
 * the ids it stores.
 */
#include "CompanyFixture.h"
#include "FacturaFixture.h"
#include "OrderFixture.h"
#include "Session.h"
#include "Statement.h"
#include "TestSupport.h"
#include "cBLLComandaImport.h"
#include "cBLLFacturaImport.h"
#include "cBLLNotaCalculatie.h"

#include <QHash>
#include <QObject>
#include <QRegularExpression>
#include <QtTest>
#include <functional>
#include <set>
#include <sqlite3.h>

// What the order, note and invoice windows read when a row is chosen, and the masters of their
// prints, must find their rows through an index: a statement that scans a table growing with the
// office (or builds an automatic index over one) costs more with every year of documents. The
// statements are caught as the business objects run them, and SQLite's plan of each is read.
class tst_LookupPlans : public QObject {
    Q_OBJECT

    CompanyFixture m_db;
    // Connection from `freshInPeriod`, kept open for the whole test so the seeded rows stay
    // reachable.
    Connection m_c;
    // Keys of the rows seeded by `init`, read by each test.
    qint32 m_comanda = 0, m_nota = 0, m_factura = 0;

    struct Caught {
        // A set, so a statement run many times is planned and reported once.
        std::set<std::string> sql;
    };

    // Called by SQLite for each statement it starts; `p` is the prepared statement, and
    // `sqlite3_sql` gives the text as written, with its `?` placeholders unbound.
    static int trace(unsigned, void *context, void *p, void *)
    {
        static_cast<Caught *>(context)->sql.insert(sqlite3_sql(static_cast<sqlite3_stmt *>(p)));
        return 0;
    }

    // The steps of the statements `run` makes that read a large table whole.
    QStringList scans(const std::function<void()> &run)
    {
        Caught caught;
        // The trace is set on the handle this returns, so only statements run through that handle
        // are caught.
        sqlite3 *db = Connection::openConnectionString(gConnectionString).handle();
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, trace, &caught);
        run();
        // Removed before the plans are prepared, so EXPLAIN statements are not caught, and no
        // trace is left pointing at the local `caught` after this method returns.
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        static const QStringList large{
            QStringLiteral("CV_Comanda_Import"), QStringLiteral("CV_Nota_Calculatie"), QStringLiteral("CV_Nota_Calculatie_DVI"),
            QStringLiteral("CV_Nota_Calculatie_Articole"), QStringLiteral("CV_Factura_Import"),
            QStringLiteral("CV_Factura_Import_Detalii"), QStringLiteral("CV_Factura_Import_Detalii_FIX"),
            QStringLiteral("CV_Factura_Note_Calculatie"), QStringLiteral("CV_Factura_NDI"), QStringLiteral("CV_Factura_Storno"),
            QStringLiteral("CV_Cerere_Transfer"), QStringLiteral("CV_Cerere_Transfer_Detalii"), QStringLiteral("KO_LINII")};
        QStringList found;
        for (const std::string &sql : caught.sql) {
            const QString text = QString::fromStdString(sql);
            // Only reads are planned; inserts and updates made by the objects are skipped.
            if (!text.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
                continue;
            // The plan names a table by its alias: "FROM CV_Nota_Calculatie n" scans "n".
            QHash<QString, QString> aliases;
            // Maps each alias to its table: "JOIN CV_Factura_Import f" gives f ->
            // CV_Factura_Import.
            static const QRegularExpression alias(
                QStringLiteral(R"((?:FROM|JOIN)\s+(\w+)\s+(?:AS\s+)?(\w+))"), QRegularExpression::CaseInsensitiveOption);
            for (auto m = alias.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch one = m.next();
                aliases.insert(one.captured(2), one.captured(1));
            }
            sqlite3_stmt *plan = nullptr;
            const QByteArray explain = "EXPLAIN QUERY PLAN " + QByteArray::fromStdString(sql);
            // A statement that no longer prepares is skipped and is not reported.
            if (sqlite3_prepare_v2(db, explain.constData(), -1, &plan, nullptr) != SQLITE_OK)
                continue;
            while (sqlite3_step(plan) == SQLITE_ROW) {
                // Column 3 of an EXPLAIN QUERY PLAN row is its detail text, e.g. "SCAN n" or
                // "SEARCH n USING INDEX ...".
                const QString step = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan, 3)));
                const QString named = step.section(QLatin1Char(' '), 1, 1);
                // "SCAN n" gives n, which the alias map turns into CV_Nota_Calculatie; a name with
                // no alias entry stands for itself.
                const QString table = aliases.value(named, named);
                const bool scan = step.startsWith(QLatin1String("SCAN ")) && large.contains(table, Qt::CaseInsensitive);
                // An automatic index is reported on any table, not only on the large ones.
                if (scan || step.contains(QLatin1String("AUTOMATIC")))
                    found << step + QStringLiteral("  <-  ") + text.left(300);
            }
            sqlite3_finalize(plan);
        }
        return found;
    }

private slots:
    void initTestCase() { m_db.prepare(); }

    void init()
    {
        // Seeds a note with commission 100, one DVI entry and one article line; its order id is
        // then read from the note row.
        m_c = m_db.freshInPeriod();
        FacturaFixture::societate(m_c);
        FacturaFixture::Nota n;
        n.comision = 100;
        n.dvi = {{50, 2}};
        n.articole = {{QStringLiteral("A1"), QStringLiteral("Expertiza"), 30}};
        n.intermediarCuTVA = true;
        m_nota = FacturaFixture::nota(m_c, n);
        m_comanda = m_c.scalar(QStringLiteral("SELECT ID_Comanda FROM CV_Nota_Calculatie WHERE ID_NotaCalculatie = ?"),
                               {Value(m_nota)})
                        .toInt();
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F-1")));
        m_factura = f.Pk();
        // Links the invoice to the note, so the invoice's list of notes has one row.
        m_c.execute(QStringLiteral("INSERT INTO CV_Factura_Note_Calculatie (ID_Factura, ID_NotaCalculatie) VALUES (?, ?)"),
                    {Value(m_factura), Value(m_nota)});
    }

    // Clears session state left by the objects, so the next test starts without it.
    void cleanup() { Session::reset(); }

    void comandaAleasaSiTiparita()
    {
        const QStringList found = scans([&] {
            cBLLComandaImport o;
            o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(m_comanda)});
            o.EsteInchisa();
            o.GetPozitieCerereTransfer();
            o.getPrintInfo(QStringLiteral("CT"));
        });
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void notaAleasaSiTiparita()
    {
        const QStringList found = scans([&] {
            cBLLNotaCalculatie n;
            Recordset row;
            n.getNotaCalculatie(m_nota, row);
            cBLLComandaImport o;
            o.getComandaByCriteria(QStringLiteral("ID_Comanda = ?"), {Value(n.ID_Comanda())});
            n.EsteInchisa();
            n.PreturiBlocate();
            n.PoateFiModificata();
            n.GetDVI();
            n.GetArticole();
            Recordset antet, linii;
            n.getPrintInfo(antet, linii);
            // Checked inside the run, so a read that plans well but returns the wrong rows also
            // fails.
            QCOMPARE(antet.recordCount(), 1);
            QCOMPARE(linii.recordCount(), 2);
        });
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void facturaAleasaSiTiparita()
    {
        const QStringList found = scans([&] {
            cBLLFacturaImport f;
            f.GetFactura(m_factura);
            QCOMPARE(f.getNoteCalculatie().recordCount(), 1);
            f.GetDetaliiFIXE();
            const UpdatableRecordset linii = f.GetDetalii();
            Currency v, t;
            // The total is taken from the lines already loaded on the line above.
            f.GetTotalFactura(v, t, &linii);
            f.Validata();
            Recordset antet, detalii;
            f.getPrintInfo(antet, detalii);
        });
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(tst_LookupPlans)
#include "tst_LookupPlans.moc"
