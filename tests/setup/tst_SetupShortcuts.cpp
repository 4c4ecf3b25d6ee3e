/*
 * Checks two rules on the setup windows through one shared data table. No two visible buttons or
 * labels may claim the same Alt letter, and each window's border and grid headings must match the
 * row. windows() supplies the rows for both tests: a factory that builds the window
 * (frmSocietati's also prepares a company list folder), whether the border is fixed, and the
 * visible column captions of all its grids in order. Each test starts from a fresh connection, and
 * cleanup closes every connection.
 */
#include "CompanyFixture.h"
#include "DbGrid.h"
#include "ListaSocietati.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "frmCoteTVA.h"
#include "frmMagazii.h"
#include "frmParamSoc.h"
#include "frmSelUser.h"
#include "frmSocietati.h"
#include "frmTari.h"
#include "frmTipMarfa.h"
#include "frmUtilizatori.h"
#include "frmValute.h"
#include "frmVama.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMap>
#include <QtTest>
#include <functional>
#include <memory>

// What the setup windows share: each Alt letter reaches one control only, the border is the one
// the window asks for, and the grids' headings are readable words.
class tst_SetupShortcuts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Both tests share the rows that windows() adds.
    void lettersAreUnique_data() { windows(); }
    void lettersAreUnique();
    void bordersAndHeadings_data() { windows(); }
    void bordersAndHeadings();

private:
    void windows();

    // Prepared once; init takes a fresh database from it.
    CompanyFixture m_fixture;
    Connection m_cn;
};

namespace {

using Factory = std::function<QWidget *()>;

// Returns the lower-cased letter after the first single '&' and skips '&&', which shows a literal
// ampersand. A trailing '&' or no '&' gives a null QChar. For example, "A && B &Salvare" gives
// 's'.
QChar mnemonic(const QString &text)
{
    // Stops one short of the end, so a final '&' has no letter to read.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            // Steps over the escaped second '&' so it is not read as a marker.
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return {};
}

}

void tst_SetupShortcuts::initTestCase()
{
    m_fixture.prepare();
}

void tst_SetupShortcuts::init()
{
    m_cn = m_fixture.fresh();
}

void tst_SetupShortcuts::cleanup()
{
    // The connection is dropped before closeAll so that no handle stays open.
    m_cn = Connection();
    Connection::closeAll();
}

void tst_SetupShortcuts::windows()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QStringList>("headings");
    const QStringList codeName{"Cod", "Denumire"};
    QTest::newRow("frmSocietati") << Factory([] {
        const QString folder = TestSupport::tempDir() + QStringLiteral("/lista/");
        QDir().mkpath(folder);
        ListaSocietati::ensure(folder);
        // Points gCaleBazaDate at a temporary folder that holds a company list before the window
        // is built.
        gCaleBazaDate = folder;
        return new frmSocietati;
    }) << true << QStringList{"Cod", "Denumire", "Baza de date"};
    QTest::newRow("frmUtilizatori") << Factory([] { return new frmUtilizatori; }) << true << QStringList{"Nume", "Tip"};
    // No visible grid columns are expected here.
    QTest::newRow("frmSelUser") << Factory([] { return new frmSelUser; }) << true << QStringList();
    // Two grids: the first grid's three captions, then the second's two.
    QTest::newRow("frmValute") << Factory([] { return new frmValute; }) << false
                               << QStringList{"Cod", "Data", "Curs", "Cod", "Titlu"};
    QTest::newRow("frmCoteTVA") << Factory([] { return new frmCoteTVA; }) << false << QStringList{"Cod", "Cont", "Procent"};
    QTest::newRow("frmTari") << Factory([] { return new frmTari; }) << true << codeName;
    QTest::newRow("frmVama") << Factory([] { return new frmVama; }) << true << codeName;
    QTest::newRow("frmTipMarfa") << Factory([] { return new frmTipMarfa; }) << true << codeName;
    QTest::newRow("frmMagazii") << Factory([] { return new frmMagazii; }) << true << codeName;
    QTest::newRow("frmParamSoc") << Factory([] { return new frmParamSoc; }) << true << QStringList{"Cod", "Denumire", "Cont"};
}

void tst_SetupShortcuts::lettersAreUnique()
{
    QFETCH(Factory, factory);
    RecordingPresenter presenter;
    std::unique_ptr<QWidget> w(factory());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QMap<QChar, QString> owners;
    const auto take = [&](QWidget *c, const QString &text) {
        const QChar letter = mnemonic(text);
        // Texts without a letter and controls hidden inside the window are ignored.
        if (letter.isNull() || !c->isVisibleTo(w.get()))
            return;
        // The second control to claim a letter fails, and the message names both texts.
        QVERIFY2(!owners.contains(letter),
                 qPrintable(QStringLiteral("Alt+%1: \"%2\" and \"%3\"").arg(letter, owners.value(letter), text)));
        owners.insert(letter, text);
    };
    // Buttons are taken before labels, so a clash message names the button first.
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        take(b, b->text());
    for (QLabel *l : w->findChildren<QLabel *>())
        take(l, l->text());
}

void tst_SetupShortcuts::bordersAndHeadings()
{
    QFETCH(Factory, factory);
    QFETCH(bool, fixed);
    QFETCH(QStringList, headings);
    RecordingPresenter presenter;
    // The window is never shown; its flags and columns are checked as built.
    std::unique_ptr<QWidget> w(factory());
    const Qt::WindowFlags flags = w->windowFlags();
    // The fixed-size hint must match the row in both directions.
    QCOMPARE(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint), fixed);
    if (fixed)
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QStringList shown;
    // Collects the captions of visible columns across every grid, in the order findChildren
    // returns the grids.
    for (DbGrid *grid : w->findChildren<DbGrid *>())
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c).visible())
                shown << grid->column(c).caption();
    QCOMPARE(shown, headings);
}

QTEST_MAIN(tst_SetupShortcuts)
#include "tst_SetupShortcuts.moc"
