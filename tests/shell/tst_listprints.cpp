#include "CompanyFixture.h"
#include "DbGrid.h"
#include "OrderFixture.h"
#include "ProgramHost.h"
#include "RecordingPresenter.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "TestSupport.h"
#include "basUtilities.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// "Listare" of every list window that prints its grid, clicked as a clerk does and sent to a PDF
// file from the print dialog, with every column the list shows and long values in them: no amount,
// date, number or code is broken inside, no caption inside a word, nothing runs off the page, the
// text stays readable, and a list wider than its page repeats its key on every page across.
class tst_listprints : public QObject {
    Q_OBJECT

    CompanyFixture m_fixture;
    Connection m_db;
    std::unique_ptr<RecordingPresenter> m_msgs;
    std::unique_ptr<ProgramHost> m_host;

    static QString longName() { return QStringLiteral("TRANSPORTURI INTERNATIONALE ALFATRANS SA"); }
    static QString longAgent() { return QStringLiteral("CASA DE EXPEDITII SI VAMUIRE BETAVAM SRL"); }

    void fill()
    {
        const auto run = [this](const char *sql, const QList<Value> &values = {}) {
            m_db.execute(QString::fromUtf8(sql), values);
        };
        // Partners with every column of the list filled, one owing and one owed.
        for (const auto &[cod, sold] : {std::pair{10, 3028.17}, std::pair{20, -7682.59}})
            run("UPDATE KO_TER SET TIP = 'C', CodTert = ?, CodVechi = 1234567, CT = 'RO', CODFISCAL = 'RO12345678', "
                "Judet = 'Constanta', RegCom = 'J13/1234/2019', AD = 'Str. Portului nr. 12, bl. A3', CP = '900900', "
                "ORAS = 'Constanta', TARA = 'Romania', REPREZ = 'Ion Popescu-Ionescu', TELEFON = '0241555123', "
                "FAX = '0241555124', EMAIL = 'contabilitate@alfatrans.ro', ADL = 'Incinta Port Constanta Sud, dana 80', "
                "CPL = '905100', ORASL = 'Agigea', TARAL = 'Romania', BANCA = 'Banca Transilvania Sucursala Constanta', "
                "CONTBANCAR = 'RO49BTRL01301202925689XX', SOLD = ? WHERE COD = ?",
                {Value(QStringLiteral("CT-2026/%1").arg(cod)), Value(sold), Value(cod)});

        // Orders with a transfer request, a customs declaration and amounts on both sides.
        OrderFixture::valute(m_db);
        for (int i = 0; i < 2; ++i) {
            OrderFixture::Comanda o;
            o.nr = QStringLiteral("C-2026/%1").arg(i + 1, 3, 10, QLatin1Char('0'));
            o.dataIntrare = QDate(2026, 12, 14 - i);
            o.greutate = 12345.5f;
            o.nrDVI = Value(QStringLiteral("26ROCT1400I00%1").arg(12345 + i));
            o.dataDVI = Value(QDate(2026, 12, 15));
            o.cerere = Value(OrderFixture::cerere(m_db, QStringLiteral("CT-2026/0012%1").arg(i), 1));
            const qint32 id = OrderFixture::comanda(m_db, o);
            run("UPDATE CV_Comanda_Import SET Valoare = ?, ID_Deviza = 'EUR', NrColete = 1250, "
                "Expeditor = 'EXPEDITII MARITIME INTERNATIONALE CONSTANTA SRL', ValoareIntermediar = ?, "
                "ID_DevizaIntermediar = 'EUR', UserName = 'ADMINISTRATOR' WHERE ID_Comanda = ?",
                {Value(i ? 3028.17 : -7682.59), Value(i ? -7682.59 : 3028.17), Value(id)});
        }

        // Invoices: one of 3.028,17 and a storno of -7.682,59, with a long remark.
        for (const auto &[nr, storno, total] :
             {std::tuple{"F-2026/001", 0, 3028.17}, std::tuple{"F-2026/002", 1, 7682.59}}) {
            run("INSERT INTO CV_Factura_Import (Nr, Data, DataScadenta, ID_Client, ID_Deviza, Curs, CotaTVA, IsStorno, "
                "Observatii, InLei, UserName, DataValidare) VALUES (?, '2026-12-14', '2027-01-14', 10, 'EUR', 4.975, 19, ?, "
                "'Servicii de vamuire si reprezentare la biroul vamal Constanta Sud', 1, 'ADMINISTRATOR', "
                "'2026-12-14 10:30:00')",
                {Value(QString::fromLatin1(nr)), Value(storno)});
            run("INSERT INTO CV_Factura_Import_Detalii (ID_FacturaImport, Denumire, Cant, Total) VALUES (?, 'Vamuire', 1, ?)",
                {Value(m_db.lastInsertRowId()), Value(total)});
        }

        // Articles.
        run("INSERT OR IGNORE INTO G_FAMART (COD, DENUMIRE) VALUES (1, 'Servicii')");
        run("INSERT INTO G_ARTMAG (CODART, DENART, UM, FAMART, CotaTVA) VALUES "
            "('ART-2026-0001', 'Servicii de vamuire si reprezentare in vama', 'BUC', 1, 19), "
            "('ART-2026-0002', 'Depozitare marfa in regim vamal', 'KG', 1, 19)");
    }

    // The words of a cell as a print may set them on lines: split at blanks, and a name after a
    // hyphen that a letter follows ("Popescu-" "Ionescu"); never inside a number, a date or a code.
    static QStringList wordsOf(const QString &text)
    {
        static const QRegularExpression breaks(QStringLiteral("\\s+|(?<=-)(?=\\p{L})"));
        return text.split(breaks, Qt::SkipEmptyParts);
    }

    // Clicks the button and answers the print dialog with the PDF file at path, as a clerk prints to
    // a file where no printer stands.
    static QString printToFile(QPushButton *button, const QString &path)
    {
        QString unexpected;
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, button, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || !qobject_cast<QDialog *>(w) || qobject_cast<QProgressDialog *>(w))
                    continue;
                auto *print = qobject_cast<QPrintDialog *>(w);
                auto *printers = print ? print->findChild<QComboBox *>(QStringLiteral("printers")) : nullptr;
                auto *file = print ? print->findChild<QLineEdit *>(QStringLiteral("filename")) : nullptr;
                if (printers && file) {
                    printers->setCurrentIndex(printers->count() - 1);
                    file->setText(path);
                    QMetaObject::invokeMethod(print, "accept");
                } else {
                    unexpected = w->windowTitle();
                    static_cast<QDialog *>(w)->reject();
                }
            }
        });
        answer.start();
        QTest::mouseClick(button, Qt::LeftButton);
        answer.stop();
        return unexpected;
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        m_fixture.prepare();
        basUtilities::setProgramFolder(TestSupport::binDir());
    }
    void init()
    {
        Session::reset();
        m_db = OrderFixture::company(m_fixture, longName(), longAgent());
        m_msgs = std::make_unique<RecordingPresenter>();
        m_host = std::make_unique<ProgramHost>();
        fill();
    }
    void cleanup()
    {
        m_host.reset();
        m_msgs.reset();
        m_db = Connection();
        Connection::closeAll();
    }

    void listareKeepsEveryValueWhole_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("key");   // a word of the first row's key columns
        QTest::addColumn<QStringList>("values");
        QTest::newRow("invoices") << "frmSearchForFacturi" << "grdAntete" << "cmdListare" << "F-2026/001"
                                  << QStringList{"3.028,17", "-7.682,59", "F-2026/002", "14.12.2026", "EUR", "4,975"};
        QTest::newRow("partners") << "frmTerti" << "TDBGrid1" << "cmdListare" << "ALFATRANS"
                                  << QStringList{"3.028,17", "-7.682,59", "RO49BTRL01301202925689XX", "J13/1234/2019",
                                                 "contabilitate@alfatrans.ro", "CT-2026/10"};
        QTest::newRow("orders") << "frmComandaImport" << "grdListaComenzi" << "cmdTiparire" << "C-2026/001"
                                << QStringList{"3.028,17", "-7.682,59", "26ROCT1400I0012345", "CT-2026/00120", "14.12.2026",
                                               "15.12.2026", "EUR", "C-2026/002"};
        QTest::newRow("articles") << "frmArticole" << "TDBGrid1" << "cmdListare" << "ART-2026-0001"
                                  << QStringList{"ART-2026-0002", "BUC"};
    }
    void listareKeepsEveryValueWhole()
    {
        QFETCH(QString, window);
        QFETCH(QString, grid);
        QFETCH(QString, button);
        QFETCH(QString, key);
        QFETCH(QStringList, values);

        std::unique_ptr<QWidget> form = m_host->registry.create(window);
        QVERIFY(form);
        form->resize(1200, 800);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto *list = TestSupport::child<DbGrid>(form.get(), grid);
        QVERIFY(list->rowCount() >= 2);
        // Every row printed: the whole list selected.
        list->view()->setFocus();
        QTest::keyClick(list->view(), Qt::Key_A, Qt::ControlModifier);
        QPushButton *listare = nullptr;
        for (QPushButton *b : form->findChildren<QPushButton *>(button))
            if (b->isVisible())
                listare = b;
        QVERIFY2(listare, qPrintable(button));

        const QString pdf = TestSupport::tempDir() + QStringLiteral("/%1.pdf").arg(window);
        QFile::remove(pdf);
        QCOMPARE(printToFile(listare, pdf), QString());
        QVERIFY2(m_msgs->shown.isEmpty(), qPrintable(m_msgs->lastPrompt()));
        const QList<TestSupport::PdfPage> pages = TestSupport::pdfWords(pdf);
        QVERIFY2(!pages.isEmpty(), qPrintable(pdf));

        QSet<QString> words;
        for (const TestSupport::PdfPage &page : pages) {
            bool keyShown = false;
            for (const TestSupport::PdfWord &word : page.words) {
                words.insert(word.text);
                keyShown = keyShown || word.text == key;
                QVERIFY2(word.box.left() >= 0 && word.box.right() <= page.size.width(), qPrintable(word.text));
                // Seven points at the least: a smaller text is no longer read at a glance.
                QVERIFY2(word.box.height() >= 7.0, qPrintable(word.text + u' ' + QString::number(word.box.height())));
            }
            QVERIFY2(keyShown, qPrintable(key));
        }
        // Each word of every cell and caption printed is one word of the print.
        QStringList expected = values;
        for (int c = 0; c < list->columnCount(); ++c) {
            const DbGridColumn &column = list->column(c);
            if (!column.visible())
                continue;
            expected << column.caption().split(u' ', Qt::SkipEmptyParts);
            for (int r = 0; r < list->rowCount(); ++r)
                expected << wordsOf(column.format(list->recordsetModel()->value(r, c)));
        }
        for (const QString &w : std::as_const(expected))
            QVERIFY2(words.contains(w), qPrintable(w + QStringLiteral(" is not whole in the print of ") + window));
    }
};

QTEST_MAIN(tst_listprints)
#include "tst_listprints.moc"
