#include "Connection.h"
#include "DbGrid.h"
#include "FormDriver.h"
#include "RecordsetModel.h"
#include "TestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>

// A grid printed with more columns than its page holds: a number, amount, date or code is never
// broken inside, nor a caption inside a word. Names wrap between their words first, then the text
// gets smaller down to a readable size, then the columns left over go on further pages across,
// each led by the key column.
class tst_gridprint : public QObject {
    Q_OBJECT

    QString m_path;
    Connection m_cn;
    std::unique_ptr<DbGrid> m_grid;

    static QString amount(int row, int column)
    {
        // -7.682,59 and the like: a minus, grouping and decimals, each one different.
        return QStringLiteral("%1%2.%3,%4")
            .arg(row == 1 ? QStringLiteral("-") : QString())
            .arg(column % 9 + 1)
            .arg(682 + row * 100 + column, 3, 10, QLatin1Char('0'))
            .arg(row * 10 + 9, 2, 10, QLatin1Char('0'));
    }
    static double amountValue(int row, int column)
    {
        return QString(amount(row, column)).remove(u'.').replace(u',', u'.').toDouble();
    }
    static QString name(int row)
    {
        return QStringLiteral("Societatea Comerciala de Transporturi Internationale Rutiere Nr%1 SRL").arg(row + 1);
    }

    // The grid over rows of a number, a date, a long name, a currency and `amounts` amount columns.
    void showGrid(int amounts)
    {
        QStringList columns{QStringLiteral("Nr TEXT"), QStringLiteral("Data DATE"), QStringLiteral("Client TEXT"),
                            QStringLiteral("Deviza TEXT")};
        for (int c = 0; c < amounts; ++c)
            columns << QStringLiteral("Suma%1 DOUBLE").arg(c + 1);
        m_cn.execute(QStringLiteral("DROP TABLE IF EXISTS Lista"));
        m_cn.execute(QStringLiteral("CREATE TABLE Lista (%1)").arg(columns.join(QStringLiteral(", "))));
        for (int r = 0; r < 3; ++r) {
            QList<Value> values{Value(QStringLiteral("F-2026/%1").arg(r + 1, 3, 10, QLatin1Char('0'))),
                                Value(QDate(2026, 12, 14 + r)), Value(name(r)), Value(QStringLiteral("EUR"))};
            QStringList marks(4, QStringLiteral("?"));
            for (int c = 0; c < amounts; ++c) {
                values << Value(amountValue(r, c));
                marks << QStringLiteral("?");
            }
            m_cn.execute(QStringLiteral("INSERT INTO Lista VALUES (%1)").arg(marks.join(u',')), values);
        }
        m_grid = std::make_unique<DbGrid>();
        m_grid->resize(900, 400);
        m_grid->setDataSource(m_cn.query(QStringLiteral("SELECT * FROM Lista")));
        for (int c = 0; c < amounts; ++c)
            m_grid->column(QStringLiteral("Suma%1").arg(c + 1)).setNumberFormat(QStringLiteral("Standard"));
        m_grid->column(QStringLiteral("Data")).setCaption(QStringLiteral("Data Facturii"));
        m_grid->column(QStringLiteral("Client")).setCaption(QStringLiteral("Denumire client"));
        QVERIFY(FormDriver::showActive(m_grid.get()));
    }

    QList<TestSupport::PdfPage> print()
    {
        const QString pdf = TestSupport::tempDir() + QStringLiteral("/lista.pdf");
        QFile::remove(pdf);
        if (!m_grid->printSelectedRowsToPdf(pdf))
            return {};
        return TestSupport::pdfWords(pdf);
    }

    // The height of an amount's box: it follows the size of the text.
    static double amountHeight(const QList<TestSupport::PdfPage> &pages)
    {
        for (const auto &page : pages)
            for (const auto &word : page.words)
                if (word.text == amount(0, 0))
                    return word.box.height();
        return 0;
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        m_path = TestSupport::isolate() + QStringLiteral("/lista.mdb");
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    void init() { m_cn = Connection::open(m_path); }
    void cleanup()
    {
        m_grid.reset();
        m_cn = Connection();
        Connection::closeAll();
    }

    void columnsBeyondThePage_data()
    {
        QTest::addColumn<int>("amounts");
        QTest::addColumn<QString>("fit");
        QTest::newRow("names wrap between words") << 5 << "wrap";
        QTest::newRow("text smaller, still readable") << 7 << "smaller";
        QTest::newRow("further pages across") << 24 << "across";
    }
    void columnsBeyondThePage()
    {
        QFETCH(int, amounts);
        QFETCH(QString, fit);

        // The text as large as the grid prints it when everything fits at once.
        showGrid(1);
        const double full = amountHeight(print());
        QVERIFY(full > 0);

        showGrid(amounts);
        const QList<TestSupport::PdfPage> pages = print();
        QVERIFY(!pages.isEmpty());
        QMultiHash<QString, int> onPage;
        for (int p = 0; p < pages.size(); ++p)
            for (const auto &word : pages[p].words) {
                onPage.insert(word.text, p);
                QVERIFY2(word.box.left() >= 0 && word.box.right() <= pages[p].size.width(), qPrintable(word.text));
            }
        QStringList whole;
        for (int r = 0; r < 3; ++r) {
            whole << QStringLiteral("F-2026/%1").arg(r + 1, 3, 10, QLatin1Char('0'))
                  << QDate(2026, 12, 14 + r).toString(QStringLiteral("dd.MM.yyyy")) << QStringLiteral("EUR");
            for (int c = 0; c < amounts; ++c)
                whole << amount(r, c);
            whole << name(r).split(u' ');
        }
        for (int c = 0; c < amounts; ++c)
            whole << QStringLiteral("Suma%1").arg(c + 1);
        whole << QStringLiteral("Facturii") << QStringLiteral("Denumire") << QStringLiteral("client");
        for (const QString &w : std::as_const(whole))
            QVERIFY2(onPage.contains(w), qPrintable(w + QStringLiteral(" is not whole in the print")));

        const double height = amountHeight(pages);
        // The grid's text is 9 points here; the smallest print is 7.
        const double readable = full * 7.0 / QFontInfo(m_grid->font()).pointSizeF() - 0.01;
        QVERIFY2(height >= readable, qPrintable(QStringLiteral("%1 < %2").arg(height).arg(readable)));
        if (fit == QLatin1String("wrap")) {
            QCOMPARE(pages.size(), 1);
            QCOMPARE(height, full);
            // The name over more than one line, broken between its words.
            QList<double> lines;
            for (const auto &word : pages[0].words)
                if (name(0).split(u' ').contains(word.text) && !lines.contains(word.box.top()))
                    lines << word.box.top();
            QVERIFY2(lines.size() > 1, qPrintable(name(0)));
        } else if (fit == QLatin1String("smaller")) {
            QCOMPARE(pages.size(), 1);
            QVERIFY2(height < full, qPrintable(QString::number(height)));
        } else {
            QVERIFY2(pages.size() > 1, qPrintable(QString::number(pages.size())));
            // The key column leads every page across: each row's number on each page.
            for (int p = 0; p < pages.size(); ++p)
                for (int r = 0; r < 3; ++r)
                    QVERIFY2(onPage.contains(QStringLiteral("F-2026/%1").arg(r + 1, 3, 10, QLatin1Char('0')), p),
                             qPrintable(QString::number(p)));
        }
    }
};

QTEST_MAIN(tst_gridprint)
#include "tst_gridprint.moc"
