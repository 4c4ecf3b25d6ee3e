#include "TestSupport.h"

#include "data/Connection.h"
#include "data/DataError.h"
#include "data/TvError.h"
#include "data/UpdatableRecordset.h"
#include "forms/BusyCursor.h"

#include <QDir>
#include <QtTest>

class tst_ErrorHelpers : public QObject {
    Q_OBJECT

private:
    Connection db;

    // The error a statement throws, as the windows catch it.
    std::exception_ptr failure(const QString &sql)
    {
        try {
            db.execute(sql);
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        const QString path = QDir(TestSupport::tempDir()).filePath(QStringLiteral("erori.db"));
        QFile file(path);   // SQLite takes an empty file for a new database
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        db = Connection::open(path);
        db.execute(QStringLiteral("CREATE TABLE VAMA (cod INTEGER PRIMARY KEY, den TEXT NOT NULL COLLATE NOCASE, nr INTEGER CHECK (nr > 0))"));
        db.execute(QStringLiteral("CREATE UNIQUE INDEX idx_den ON VAMA (den)"));
        db.execute(QStringLiteral("INSERT INTO VAMA VALUES (1, 'Otopeni', 1)"));
    }

    // Only a unique index (or the key) refusing a row gets the window's message; other
    // constraints and other errors keep their short text, in the program's words.
    void uniqueViolationText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("unique");
        QTest::addColumn<QString>("textStart");
        QTest::newRow("unique index") << "INSERT INTO VAMA VALUES (2, 'OTOPENI', 1)" << true << "";
        QTest::newRow("primary key") << "INSERT INTO VAMA VALUES (1, 'Constanta', 1)" << true << "";
        QTest::newRow("not null") << "INSERT INTO VAMA VALUES (3, NULL, 1)" << false << "19 - Camp obligatoriu necompletat: VAMA.den";
        QTest::newRow("check") << "INSERT INTO VAMA VALUES (4, 'Arad', 0)" << false << "19 - Valoare nepermisa: nu respecta regula";
        QTest::newRow("sql error") << "INSERT INTO NIMIC VALUES (1)" << false << "1 - Tabela NIMIC nu exista in baza de date";
    }
    void uniqueViolationText()
    {
        QFETCH(QString, sql);
        QFETCH(bool, unique);
        QFETCH(QString, textStart);
        const std::exception_ptr error = failure(sql);
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            QCOMPARE(ErrorReport::isUniqueViolation(e), unique);
            const QString text = ErrorReport::uniqueViolationText(e, QStringLiteral("Vama mai exista"));
            if (unique)
                QCOMPARE(text, QStringLiteral("Vama mai exista"));
            else
                QVERIFY2(text.startsWith(textStart) && text == ErrorReport::shortText(e), qPrintable(text));
        }
    }

    void shortTextOfAnyException()
    {
        QCOMPARE(ErrorReport::shortText(TvError(DataError::Constraint, QStringLiteral("x"))), QStringLiteral("19 - x"));
        // The C++ library's texts are English: a clerk reads what befell the program.
        QCOMPARE(ErrorReport::shortText(std::runtime_error("dus")), QStringLiteral("-1 - Eroare interna a programului"));
    }

    // After a refused insert the new row is gone and the recordset can be written again; on a
    // recordset with nothing pending, or none at all, abandoning does nothing.
    void abandonEditDropsTheRefusedRow()
    {
        static_assert(noexcept(std::declval<UpdatableRecordset &>().abandonEdit()));
        UpdatableRecordset rs = db.queryUpdatable(QStringLiteral("SELECT cod, den, nr FROM VAMA ORDER BY cod"));
        rs.addNew();
        rs.setValue(QStringLiteral("den"), Value(QStringLiteral("otopeni")));
        rs.setValue(QStringLiteral("nr"), Value(2));
        QVERIFY_THROWS_EXCEPTION(TvError, rs.update());
        rs.abandonEdit();
        QCOMPARE(rs.editMode(), UpdatableRecordset::EditNone);
        QCOMPARE(rs.recordCount(), 1);
        rs.abandonEdit();
        rs.addNew();
        rs.setValue(QStringLiteral("den"), Value(QStringLiteral("Arad")));
        rs.setValue(QStringLiteral("nr"), Value(2));
        rs.update();
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM VAMA")).toInt(), 2);
        UpdatableRecordset none;
        none.abandonEdit();
    }

    // The message gets the ordinary cursor; every busy cursor, nested ones included, comes back.
    void cursorForMessageRestoresTheStack()
    {
        QVERIFY(!QApplication::overrideCursor());
        {
            BusyCursor outer;
            QApplication::setOverrideCursor(Qt::IBeamCursor);
            {
                CursorForMessage normal;
                QVERIFY(!QApplication::overrideCursor());
            }
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::IBeamCursor);
            QApplication::restoreOverrideCursor();
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QApplication::overrideCursor());
        CursorForMessage nothingToRestore;
    }
};

QTEST_MAIN(tst_ErrorHelpers)
#include "tst_errorhelpers.moc"
