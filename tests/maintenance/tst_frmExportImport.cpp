/*
 * Drives the export and import windows with simulated keys and clicks, then checks the export
 * file, the messages recorded by the presenter and the company databases. Before a window opens,
 * each test sets the session globals for office 01's year 2026 through office01, and the windows
 * read those globals. The presenter's queued answers stand in for the clerk's replies to yes/no
 * prompts. Import tests replace frmImport's file dialog with a lambda that returns a chosen path.
 * cleanup clears that lambda with an empty function, so no lambda that captured a finished test's
 * locals stays installed.
 */
#include "Connection.h"
#include "ExchangeFixture.h"
#include "FormDriver.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "TestSupport.h"
#include "WindowRegistry.h"
#include "maintenance/MaintenanceWindows.h"
#include "maintenance/frmExport.h"
#include "maintenance/frmImport.h"

#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

// The export and import windows as a clerk uses them: dates typed, buttons clicked, the file and
// the company database read afterwards.
class tst_frmExportImport : public QObject {
    Q_OBJECT

    RecordingPresenter m_presenter;

    // Office 01 with the financial year 2026 loaded, as at login.
    static Connection office01()
    {
        // These globals become the window's defaults: the year bounds are the initial export
        // interval, which the test checks as 01.01.2026 to 31.12.2026, and gPlanC reaches the file
        // as TipPlanCont 2.
        const Connection a = ExchangeFixture::office01();
        gDataIN = QDate(2026, 1, 1);
        gDataSN = QDate(2026, 12, 31);
        gPlanC = 2;
        return a;
    }

    // Typing into the selected day section makes the date edit move through day, month and year as
    // the digits fill each section, so "01022026" gives 1 February 2026.
    static void typeDate(QDateEdit *d, const QString &digits)
    {
        d->setFocus();
        d->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(d, digits);
    }

    static QByteArray bytesOf(const QString &path)
    {
        // If the file cannot be opened, readAll yields an empty array, so a missing file compares
        // as empty.
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // Office 01's file for 2026, made through its window.
    QString exportThroughWindow()
    {
        // The connection returned here is discarded; only the session globals it sets are needed
        // before the window is built.
        office01();
        frmExport w;
        w.show();
        m_presenter.answers = {vbYes};   // a line of 2026 is marked already
        QTest::mouseClick(TestSupport::child<QPushButton>(&w, "cmdExport"), Qt::LeftButton);
        // The path is built here rather than read from the window; it is the same place the export
        // test reads the file from.
        return QDir(gCaleBazaDate).filePath("Export/Export.xml");
    }

private slots:
    void initTestCase() { TestSupport::isolate(); }
    void init() { m_presenter.clear(); }
    void cleanup() { frmImport::setFileDialog({}); }

    void bothWindowsAreRegistered()
    {
        WindowRegistry r;
        MaintenanceWindows::registerWindows(r);
        // Both names must give real windows, not placeholders, and the titles show that the
        // created widgets are the export and import forms.
        QVERIFY(!r.isPlaceholder("frmExport"));
        QVERIFY(!r.isPlaceholder("frmImport"));
        QCOMPARE(r.create("frmExport")->windowTitle(), QString("Export"));
        QCOMPARE(r.create("frmImport")->windowTitle(), QString("Import"));
    }

    void exportWritesTheFileAndAsksBeforeRepeating()
    {
        const Connection a = office01();
        frmExport w;
        w.show();
        auto *deLa = TestSupport::child<QDateEdit>(&w, "dtDataDeLa");
        auto *panaLa = TestSupport::child<QDateEdit>(&w, "dtPanaLa");
        QCOMPARE(deLa->date(), QDate(2026, 1, 1));
        QCOMPARE(panaLa->date(), QDate(2026, 12, 31));
        // Only the start date is typed and the end stays at the year end, so the interval becomes
        // 01.02.2026 - 31.12.2026, as the repeat prompt later quotes it.
        typeDate(deLa, "01022026");
        QCOMPARE(deLa->date(), QDate(2026, 2, 1));
        QTest::mouseClick(TestSupport::child<QPushButton>(&w, "cmdExport"), Qt::LeftButton);
        QCOMPARE(m_presenter.lastPrompt(), QString("Export cu succes"));
        QCOMPARE(m_presenter.shown.last().buttons, int(vbInformation));
        QVERIFY(!TestSupport::child<QProgressBar>(&w, "prgExport")->isVisible());
        const QString path = QDir(gCaleBazaDate).filePath("Export/Export.xml");
        const QByteArray first = bytesOf(path);
        QVERIFY(first.contains("<TipPlanCont>2</TipPlanCont>"));
        QVERIFY(first.contains("<DataInceput>2026-02-01</DataInceput>"));
        // OMEGA is missing because that partner is added only after this export; finding it later
        // proves that the second export rewrote the file.
        QVERIFY(!first.contains("OMEGA"));
        // The export marks the lines it took: of the five lines in NDI, NRLINIE order, the second
        // and third get CodIE E, and the other three stay null, shown as '-'.
        QCOMPARE(a.scalar("SELECT group_concat(coalesce(CodIE, '-')) FROM (SELECT CodIE FROM KO_LINII ORDER BY NDI, NRLINIE)").toString(),
                 QString("-,E,E,-,-"));

        // The same interval again: "No" stops, "Yes" writes the file anew.
        ExchangeFixture::partner(a, 30, "OMEGA");
        m_presenter.clear();
        // A single No answer: the prompt is the only message shown, and the file bytes stay
        // exactly as before.
        m_presenter.answers = {vbNo};
        QTest::mouseClick(TestSupport::child<QPushButton>(&w, "cmdExport"), Qt::LeftButton);
        QCOMPARE(m_presenter.shown.size(), 1);
        QCOMPARE(m_presenter.lastPrompt(), QString("Ati mai facut export in intervalul: 01.02.2026 - 31.12.2026"));
        QCOMPARE(m_presenter.shown.last().buttons, int(vbYesNo));
        QCOMPARE(bytesOf(path), first);
        m_presenter.answers = {vbYes};
        // Yes rewrites the file, now including OMEGA, and the window stays open for another
        // export.
        QTest::mouseClick(TestSupport::child<QPushButton>(&w, "cmdExport"), Qt::LeftButton);
        QCOMPARE(m_presenter.lastPrompt(), QString("Export cu succes"));
        QVERIFY(bytesOf(path).contains("OMEGA"));
        QVERIFY(w.isVisible());
    }

    void exportFailureIsReportedAndTheWindowStays()
    {
        office01();
        QFile blocker(QDir(gCaleBazaDate).filePath("Export"));   // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        frmExport w;
        w.show();
        // Yes is queued so that, if the prompt for already marked lines appears, the export still
        // goes on to the failing write.
        m_presenter.answers = {vbYes};
        QTest::mouseClick(TestSupport::child<QPushButton>(&w, "cmdExport"), Qt::LeftButton);
        // The message names the handler and the form, then a line number whose value is not
        // checked.
        QVERIFY2(m_presenter.lastPrompt().contains(" in procedura cmdExport_Click din Form frmExport Linia: "),
                 qPrintable(m_presenter.lastPrompt()));
        QVERIFY(w.isVisible());
        // The button is enabled again after the failure, so the clerk can try again.
        QVERIFY(TestSupport::child<QPushButton>(&w, "cmdExport")->isEnabled());
    }

    void importShowsTheHeaderAndMerges()
    {
        const QString path = exportThroughWindow();
        // The file comes from office 01; the import runs against company B, code 02.
        const Connection b = ExchangeFixture::company("B", "02");
        // B already has partner 5 under a lowercase name, and after the merge it keeps that name
        // while the four other partners take codes 6 to 9.
        ExchangeFixture::partner(b, 5, "alfa srl");
        QString filter;
        // The stub records the filter the window asks for and returns the export file as if the
        // clerk had picked it.
        frmImport::setFileDialog([&](QWidget *, const QString &, const QString &f) {
            filter = f;
            return path;
        });
        frmImport w;
        w.show();
        m_presenter.clear();
        QTest::mouseClick(TestSupport::child<QPushButton>(&w, "cmdSelFile"), Qt::LeftButton);
        // A valid file shows no message; the header shows only the file name, office 01 and the
        // interval in dd.MM.yyyy form.
        QVERIFY(m_presenter.shown.isEmpty());
        QCOMPARE(filter, QString("XML (Export*.[Xx][Mm][Ll])"));
        QCOMPARE(TestSupport::child<QLineEdit>(&w, "txtFileName")->text(), QString("Export.xml"));
        QCOMPARE(TestSupport::child<QLineEdit>(&w, "txtCodSocietate")->text(), QString("01"));
        QCOMPARE(TestSupport::child<QLineEdit>(&w, "txtDeLa")->text(), QString("01.01.2026"));
        QCOMPARE(TestSupport::child<QLineEdit>(&w, "txtPanaLa")->text(), QString("31.12.2026"));
        QVERIFY(TestSupport::child<QLineEdit>(&w, "txtFileName")->isReadOnly());

        QTest::mouseClick(TestSupport::child<QPushButton>(&w, "cmdImport"), Qt::LeftButton);
        QCOMPARE(m_presenter.lastPrompt(), QString("Import cu succes"));
        // A successful import accepts the dialog and hides it.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
        QCOMPARE(b.scalar("SELECT group_concat(COD || ':' || NUME, ';') FROM (SELECT COD, NUME FROM KO_TER ORDER BY COD)").toString(),
                 QString("5:alfa srl;6:BETA SA;7:GAMMA;8:DELTA;9:Epsilon"));
        // The association rows end up pointing at 5 to 9, the same codes the merged partners
        // received.
        QCOMPARE(b.scalar("SELECT group_concat(ID_TertSucursala || '>' || ID_TertCentru, ';') FROM \"Terti - Asocieri CS\"").toString(),
                 QString("1>5;2>6;3>7;4>8;5>9"));
    }

    void importRefusalsKeepTheWindowOpen()
    {
        const QString path = exportThroughWindow();
        // This connection goes to the company that is current after exportThroughWindow, office
        // 01; its digest taken now shows at the end that no refused step changed it.
        const Connection a = Connection::openConnectionString(gConnectionString);
        const QByteArray before = ExchangeFixture::digest(a);
        QString chosen;
        // chosen starts empty, and the window treats that as a cancelled dialog; the lambda reads
        // chosen at each click, so later assignments change what is picked.
        frmImport::setFileDialog([&](QWidget *, const QString &, const QString &) { return chosen; });
        frmImport w;
        w.show();
        m_presenter.clear();

        // Import with no file chosen warns with an exclamation icon and no extended detail.
        QTest::mouseClick(TestSupport::child<QPushButton>(&w, "cmdImport"), Qt::LeftButton);
        QCOMPARE(m_presenter.lastPrompt(), QString("Selectati fisierul pentru import"));
        QCOMPARE(m_presenter.shown.last().buttons, int(vbExclamation));
        QVERIFY(!m_presenter.shown.last().extended);

        // Cancelled dialog: nothing happens.
        m_presenter.clear();
        QTest::mouseClick(TestSupport::child<QPushButton>(&w, "cmdSelFile"), Qt::LeftButton);
        QVERIFY(m_presenter.shown.isEmpty());

        // A cut file: the reason is given and nothing stays chosen.
        QByteArray cut = bytesOf(path);
        // Cutting the file in half leaves the XML unclosed, so loading it fails.
        cut.truncate(cut.size() / 2);
        chosen = QDir(TestSupport::tempDir()).filePath("ExportTaiat.xml");
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(cut);
        f.close();
        QTest::mouseClick(TestSupport::child<QPushButton>(&w, "cmdSelFile"), Qt::LeftButton);
        QVERIFY2(m_presenter.lastPrompt().startsWith("Nu am putut incarca XML\n"), qPrintable(m_presenter.lastPrompt()));
        // A failed load empties the header fields instead of keeping an earlier choice.
        QVERIFY(TestSupport::child<QLineEdit>(&w, "txtFileName")->text().isEmpty());
        QVERIFY(TestSupport::child<QLineEdit>(&w, "txtCodSocietate")->text().isEmpty());

        // The company's own file is refused by the merge; the window stays for another file.
        chosen = path;
        // The header of office 01's own file loads without complaint; only the merge, started by
        // cmdImport, refuses it.
        QTest::mouseClick(TestSupport::child<QPushButton>(&w, "cmdSelFile"), Qt::LeftButton);
        m_presenter.clear();
        QTest::mouseClick(TestSupport::child<QPushButton>(&w, "cmdImport"), Qt::LeftButton);
        QVERIFY2(m_presenter.lastPrompt().contains("chiar de aceasta societate"), qPrintable(m_presenter.lastPrompt()));
        QVERIFY(w.isVisible());
        // The digest is unchanged, so none of the refusals wrote to the company database.
        QCOMPARE(ExchangeFixture::digest(a), before);
    }
};

QTEST_MAIN(tst_frmExportImport)
#include "tst_frmExportImport.moc"
