/*
 * Races two workstations to validate one invoice. The test builds a company database with invoice
 * F9 and a note, then starts two child processes with "--statie", the database file, a shared
 * folder and the names A and B. WORKSTATION_TEST_MAIN_WITH registers that switch with statieMain.
 * The test and the stations signal each other through empty files in the folder. Each station
 * writes ready-<name> once its window shows F9, and the test writes go after both are ready. Each
 * station then writes out-<name> with its prompts, the number left in bNr and, if an invoice is
 * shown, whether grdDetalii is enabled. The test expects one success, one "already validated"
 * answer, one CV_Factura_NDI row and balanced ledger lines.
 */
#include "CompanyFixture.h"
#include "FacturaFixture.h"
#include "RecordingPresenter.h"
#include "TestSupport.h"
#include "Workstation.h"

#include "DbGrid.h"
#include "cBLLFacturaImport.h"
#include "frmFacturaImport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kSucces = QStringLiteral("Validare cu succes!");
const QString kValidata = QStringLiteral("Factura a fost validata, nu mai puteti valida inca o data");

// Returns an empty string when the file cannot be opened, so a station that wrote nothing is
// counted among the losers.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Opening for writing creates the file or empties it; only its existence is read as the signal.
void touch(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

}

// Two workstations, each a process with the invoice window open on the same invoice, press
// "Validare" at the same moment: the invoice is posted once; one is told it succeeded, the other
// is told the invoice was posted and is shown it as posted.
class tst_ValidareStatii : public QObject {
    Q_OBJECT

    CompanyFixture m_fixture;

private slots:
    void initTestCase() { m_fixture.prepare(); }

    void simultaneousValidationPostsOnceAndTellsTheOther()
    {
        Connection db = m_fixture.fresh();
        FacturaFixture::societate(db);
        cBLLFacturaImport f;
        QVERIFY(FacturaFixture::factura(f, QStringLiteral("F9")));
        // Storage 100 and the article 50 give 150; 19 % VAT adds 28,50, which makes the 178,50 of
        // debit checked at the end.
        QVERIFY(f.AddNotaCalculatie(FacturaFixture::nota(db, {.depozitare = 100, .dvi = {}, .articole = {{"A1", "Expertiza", 50}}})));
        const QString file = db.path();
        const QString folder = TestSupport::tempDir() + QStringLiteral("/statii/");
        QDir().mkpath(folder);

        const QStringList names = {QStringLiteral("A"), QStringLiteral("B")};
        const std::vector<QProcess *> stations = startWorkstations(this, 2, [&](int w) {
            return QStringList{QStringLiteral("--statie"), file, folder, names.at(w)};
        });
        // One 120 s deadline covers the wait for both stations, polled every 20 ms.
        QDeadlineTimer ready(120000);
        for (const QString &name : names)
            while (!QFile::exists(folder + QStringLiteral("ready-") + name) && !ready.hasExpired())
                QTest::qWait(20);
        QVERIFY(!ready.hasExpired());
        // Written only once both are ready, so neither station clicks before the other has F9
        // loaded.
        touch(folder + QStringLiteral("go"));
        const WorkstationEnds ends = waitForWorkstations(stations);
        QVERIFY2(ends.ok(), qPrintable(ends.failure));
        QCOMPARE(ends.codes, (QList<int>{0, 0}));

        QStringList winners;
        QStringList losers;
        for (const QString &name : names) {
            const QString told = readAll(folder + QStringLiteral("out-") + name);
            (told.contains(kSucces) ? winners : losers).append(told);
        }
        QCOMPARE(winners.size(), 1);
        QCOMPARE(losers.size(), 1);
        // The winner is left on a new invoice; the other is told once, and sees the posted one.
        QCOMPARE(winners.first(), kSucces + QStringLiteral("\n#nr=\n"));
        QCOMPARE(losers.first(), kValidata + QStringLiteral("\n#nr=F9\n#grids=0\n"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM CV_Factura_NDI")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT round(sum(Debit) - sum(Credit), 2) FROM KO_LINII")).toDouble(), 0.0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT sum(Debit) FROM KO_LINII WHERE DOC = 'F9'")).toDouble(), 178.5);
    }
};

// A workstation: opens the invoice window on the one invoice, waits for the signal, presses
// "Validare" and writes what it was told and what the window then shows.
static int statieMain(char **argv)
{
    // Reads argv[2], argv[3] and argv[4] as the database file, the folder and the name, in the
    // order the test passes them after the switch.
    openWorkstationCompany(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const QString name = QString::fromLocal8Bit(argv[4]);
    FacturaFixture::sesiune(Connection::openConnectionString(gConnectionString));
    RecordingPresenter messages;
    frmFacturaImport win;
    win.show();
    // Exit codes 2, 3 and 4 mark where a station gave up; the test requires 0 from both.
    if (!QTest::qWaitForWindowExposed(&win))
        return 2;
    auto *list = win.findChild<DbGrid *>(QStringLiteral("grdAntet"));
    list->setRow(0);
    list->clearSelBookmarks();
    list->selectBookmark(list->bookmark());
    emit list->selChange();
    // The station exits with 3 unless selecting the first list row loaded F9.
    if (win.findChild<QLineEdit *>(QStringLiteral("bNr"))->text() != QLatin1String("F9"))
        return 3;
    touch(folder + QStringLiteral("ready-") + name);
    QDeadlineTimer timeout(120000);
    // Polls every 2 ms so the two clicks land as close together as the processes allow.
    while (!QFile::exists(folder + QStringLiteral("go")) && !timeout.hasExpired())
        QTest::qWait(2);
    QTest::mouseClick(win.findChild<QPushButton *>(QStringLiteral("cmdValidare")), Qt::LeftButton);
    QString told;
    for (const MessageRequest &m : messages.shown)
        told += m.prompt + u'\n';
    const QString nr = win.findChild<QLineEdit *>(QStringLiteral("bNr"))->text();
    told += QStringLiteral("#nr=") + nr + u'\n';
    if (!nr.isEmpty())
        told += QStringLiteral("#grids=%1\n").arg(win.findChild<DbGrid *>(QStringLiteral("grdDetalii"))->isEnabled() ? 1 : 0);
    QFile out(folder + QStringLiteral("out-") + name);
    if (!out.open(QIODevice::WriteOnly))
        return 4;
    out.write(told.toUtf8());
    return 0;
}

WORKSTATION_TEST_MAIN_WITH(QApplication, tst_ValidareStatii, {"--statie", 5, statieMain})

#include "tst_ValidareStatii.moc"
