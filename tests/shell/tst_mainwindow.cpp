/*
 * Drives the main MDI window frmMain through its menu actions, tray icon, keyboard access letters
 * and stored placement. The tests check which menu entries each user type may use or see, how
 * shared and new child windows open, size and arrange, and how closing the main window takes every
 * child and report window with it. Each test builds frmMain from a MainWindowServices bundle in
 * which the fixture replaces the outward hooks with recorders. Renumbered years, opened files and
 * started programs are held in members that init() clears before every test, together with the
 * session globals and the stored placement. RecordingPresenter instances capture message prompts,
 * and onNextModal queues checks for modal windows that block inside the action that opens them.
 */
#include "Clock.h"
#include "Connection.h"
#include "DatePicker.h"
#include "MainWindowServices.h"
#include "OpenMaximized.h"
#include "Module1.h"
#include "RecordingPresenter.h"
#include "Session.h"
#include "Shell.h"
#include "StartupHooks.h"
#include "StubWindows.h"
#include "TemplateDb.h"
#include "TestSupport.h"
#include "TvError.h"
#include "WidgetMessagePresenter.h"
#include "WindowBorder.h"
#include "WindowRegistry.h"
#include "frmAbout.h"
#include "frmMain.h"
#include "frmMsgBox.h"
#include "frmSysTray.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Builds a one-column recordset with rows numbered 1..count. A count of 0 still defines the column
// but holds no row, which the warning-icon test treats as "no expiring line".
Recordset expiringLines(int count)
{
    Recordset lines(QList<Field>{Field{QStringLiteral("ID_CerereTransfer"), 3}});
    for (int i = 1; i <= count; ++i)
        lines.appendRow({Value(i)});
    return lines;
}

// Titles in the area's default creation order, so tests can compare the whole sequence of opened
// children. An untitled child contributes an empty string.
QStringList subWindowTitles(const frmMain &w)
{
    QStringList titles;
    for (QMdiSubWindow *sub : w.mdiArea()->subWindowList())
        titles << sub->widget()->windowTitle();
    return titles;
}

// Reads the four placement keys back as strings. A key that is absent reads as an empty string, so
// after clearPlacement every value compares as empty.
QMap<QString, QString> storedPlacement()
{
    // The same name serves as organization and application. Reads and writes here must use the
    // pair and section frmMain exposes, or the comparisons would look at a different store.
    QSettings settings(frmMain::settingsApplication(), frmMain::settingsApplication());
    settings.beginGroup(frmMain::settingsSection());
    QMap<QString, QString> values;
    for (const char *key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
        values.insert(QLatin1String(key), settings.value(QLatin1String(key)).toString());
    return values;
}

// Writes plain numbers as strings, the same form storedPlacement returns, so a map read before and
// after a run can be compared directly.
void storePlacement(int left, int top, int width, int height)
{
    QSettings settings(frmMain::settingsApplication(), frmMain::settingsApplication());
    settings.beginGroup(frmMain::settingsSection());
    settings.setValue(QStringLiteral("MainLeft"), QString::number(left));
    settings.setValue(QStringLiteral("MainTop"), QString::number(top));
    settings.setValue(QStringLiteral("MainWidth"), QString::number(width));
    settings.setValue(QStringLiteral("MainHeight"), QString::number(height));
}

// Removes the whole section, so each test starts from the default geometry that placementDefaults
// expects.
void clearPlacement()
{
    QSettings settings(frmMain::settingsApplication(), frmMain::settingsApplication());
    settings.remove(frmMain::settingsSection());
}

// The entries of a menu as it opens, separators left out.
QStringList entriesShown(QMenu *menu)
{
    // Menus that rebuild themselves on opening, such as the window list, fill in only on this
    // signal. It must be emitted before their actions are read.
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    return texts;
}

// A double-click as the mouse gives it: press, release, press (the double-click), release.
void doubleClick(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    QTest::mouseDClick(widget, Qt::LeftButton);
    // The trailing release leaves the button up, so a later single click on the same label starts
    // from a clean press.
    QTest::mouseRelease(widget, Qt::LeftButton);
}

// Runs `check` on the modal window that the next step opens, then closes it.
void onNextModal(std::function<void(QWidget *)> check)
{
    // A zero-delay timer runs only once an event loop spins, and that happens inside the modal's
    // exec(). The triggering call returns only after this lambda closes the window. A failing
    // QVERIFY here returns only from the lambda, so callers set a `seen` flag to prove the check
    // ran.
    QTimer::singleShot(0, [check = std::move(check)] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        check(modal);
        modal->close();
    });
}

}

// Each private slot is one test; init() runs before each of them. The members below record what
// the replaced service hooks were asked to do.
class tst_MainWindow : public QObject {
    Q_OBJECT

private:
    // Starts from the standard services and swaps every hook that would reach the database, the
    // notification area, the desktop or other processes. `expiring` sets how many rows the
    // expired-requests query returns, and `tray` whether a notification area is reported. The
    // lambdas capture `this`, so the fixture must outlive every window built from the result.
    MainWindowServices services(int expiring = 0, bool tray = true)
    {
        MainWindowServices s = MainWindowServices::standard();
        s.cereriExpirate = [expiring] { return expiringLines(expiring); };
        // Records the year asked for and answers with whatever m_renumberResult holds, which
        // renumbering sets per data row.
        s.numerotareCereriTransfer = [this](qint16 year) {
            m_renumberYears << year;
            return m_renumberResult;
        };
        s.trayAvailable = [tray] { return tray; };
        s.openUrl = [this](const QUrl &url) {
            m_opened << url.toLocalFile();
            return m_openUrlResult;
        };
        // Only the name held in m_viewer is found, under /usr/bin/. Any other name resolves to an
        // empty string, meaning "not on the path".
        s.findExecutable = [this](const QString &name) {
            return name == m_viewer ? QStringLiteral("/usr/bin/") + name : QString();
        };
        // Records the program followed by its arguments and always reports a successful start, so
        // the help tests can compare the exact command.
        s.startDetached = [this](const QString &program, const QStringList &arguments) {
            m_started << (QStringList{program} + arguments);
            return true;
        };
        // The help file is looked up in the program folder, so the help tests create or remove it
        // in the temp directory.
        s.programFolder = [] { return TestSupport::tempDir(); };
        s.windows = &m_stubs;
        return s;
    }

    // A main window on these windows, shown at this size.
    std::unique_ptr<frmMain> shownOn(const WindowRegistry &registry, QSize size)
    {
        MainWindowServices s = services();
        s.windows = &registry;
        auto w = std::make_unique<frmMain>(s);
        // The geometry is set before showing, so the first layout of the MDI area uses this size.
        w->setGeometry(0, 0, size.width(), size.height());
        w->show();
        return w;
    }

    // Finds the entry by object name among all descendants. A missing name stops the whole run,
    // because a null here would crash at the next call anyway.
    QAction *action(const frmMain &w, const char *name)
    {
        QAction *a = w.findChild<QAction *>(QLatin1String(name));
        if (!a)
            qFatal("no menu entry %s", name);
        return a;
    }

    // The default registry that services() points every window at, unless a test substitutes its
    // own.
    const WindowRegistry m_stubs = StubWindows::registry();
    // Years passed to the renumbering hook, in call order; empty means it was never called.
    QList<qint16> m_renumberYears;
    bool m_renumberResult = true;
    // Local file paths handed to the open-URL hook; m_openUrlResult is what that hook reports
    // back.
    QStringList m_opened;
    bool m_openUrlResult = true;
    // The only executable name the lookup hook will find; empty finds nothing in practice.
    QString m_viewer;
    QList<QStringList> m_started;

private slots:
    // Closing a test's main window may leave no window open. Turning off quit-on-last-window keeps
    // that from ending the application under the tests that follow.
    void initTestCase()
    {
        TestSupport::isolate();
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // gUserName and gDenumireSocietate feed the caption and status bar checked in
    // captionAndStatus. The recorders and results go back to "nothing seen, hooks succeed", and
    // the stored placement is wiped.
    void init()
    {
        Session::reset();
        gUserName = QStringLiteral("ADMIN");
        gDenumireSocietate = QStringLiteral("SOCIETATE");
        m_renumberYears.clear();
        m_renumberResult = true;
        m_opened.clear();
        m_openUrlResult = true;
        m_viewer.clear();
        m_started.clear();
        clearPlacement();
    }

    // Each row gives a user type and the gated entries expected to be enabled. Type 0 enables all
    // five; the unknown types 7 and -1 enable none.
    void gating_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("enabled");
        const QStringList all{"mnuCT", "mnuComandaImport", "mnuNotaCalculatie", "mnuFacturaImport", "mnuUtilizatori"};
        QTest::newRow("0 administrator") << 0 << all;
        QTest::newRow("1 transfer requests") << 1 << QStringList{"mnuCT"};
        QTest::newRow("2 declarant") << 2 << QStringList{"mnuComandaImport", "mnuNotaCalculatie"};
        QTest::newRow("3 financial") << 3 << QStringList{"mnuFacturaImport"};
        QTest::newRow("unknown 7") << 7 << QStringList{};
        QTest::newRow("unknown -1") << -1 << QStringList{};
    }

    void gating()
    {
        QFETCH(int, type);
        QFETCH(QStringList, enabled);
        // Set before the window is built, because the test triggers nothing else that could apply
        // the gating.
        gTipUtilizator = type;
        frmMain w(services());
        for (const char *gated : {"mnuCT", "mnuComandaImport", "mnuNotaCalculatie", "mnuFacturaImport", "mnuUtilizatori"})
            QCOMPARE(action(w, gated)->isEnabled(), enabled.contains(QLatin1String(gated)));
        // These entries stay enabled for every row, including the unknown types.
        for (const char *open : {"mnuTarife", "mnuCreare", "mnuFilemnuSocConf", "mnuTabeleClienti", "mnuIntCompactare",
                                 "mnuIntSalvare", "mnuIntRestaurare", "mnuDenominare", "mnuRenumerotare",
                                 "mnuCerereTransferExpirate", "mnuCereriTR", "mnuHelpAbout"})
            QVERIFY2(action(w, open)->isEnabled(), open);
    }

    // Hidden entries still exist as named actions; only their visibility is off. The two caption
    // checks pin the exact text, including the "&" that marks the access letter.
    void hiddenEntries()
    {
        frmMain w(services());
        for (const char *hidden : {"mnuMagazii", "mnuFilePageSetup", "mnuFileBar1", "mnuDiscounturiArt",
                                   "mnumnuTabeleBar1", "mnuMiscastoc", "mnuView", "mnuCumparari", "mnuVanzarile"})
            QVERIFY2(!action(w, hidden)->isVisible(), hidden);
        for (const char *shown : {"mnuFile", "mnumnuTabele", "mnuOpImport", "mnuRap", "mnuIE", "mnuIntretinere",
                                  "mnuWindow", "mnuHelp", "mnuCreare", "mnuTarife", "mnuFileExit"})
            QVERIFY2(action(w, shown)->isVisible(), shown);
        QCOMPARE(action(w, "mnuCT")->text(), QStringLiteral("Cerere de &Transfer"));
        QCOMPARE(action(w, "mnuFactFamArt")->text(), QStringLiteral("Factura - Familii Articole"));
    }

    // The caption is a fixed prefix, " - ", then the company name exactly as stored. Panel2 and
    // Panel3 are only checked to be filled.
    void captionAndStatus()
    {
        frmMain w(services());
        QCOMPARE(w.windowTitle(), QStringLiteral("Zelmar Tolvanix - SOCIETATE"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Panel1"))->text(), QStringLiteral("Utilizator:ADMIN"));
        QVERIFY(!w.findChild<QLabel *>(QStringLiteral("Panel2"))->text().isEmpty());
        QVERIFY(!w.findChild<QLabel *>(QStringLiteral("Panel3"))->text().isEmpty());

        gDenumireSocietate = QStringLiteral("  Alta S.R.L.");
        // Opening the reports menu rereads the company name. The leading spaces of "  Alta S.R.L."
        // survive into the caption, giving three spaces after the dash.
        emit w.findChild<QMenu *>(QStringLiteral("mnuRap"))->aboutToShow();
        QCOMPARE(w.windowTitle(), QStringLiteral("Zelmar Tolvanix -   Alta S.R.L."));
    }

    // Terti is a shared child: choosing it again activates the open one. Tarife and the expired
    // list open a new window at every choice.
    void sharedAndNewChildren()
    {
        frmMain w(services());
        w.show();
        action(w, "mnuTabeleClienti")->trigger();
        action(w, "mnuTarife")->trigger();
        QCOMPARE(w.mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("frmTarife"));
        // With Terti and Tarife open, a second Terti choice only activates the first, so the count
        // stays at 2.
        action(w, "mnuTabeleClienti")->trigger();
        QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
        QCOMPARE(w.mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("frmTerti"));

        action(w, "mnuTarife")->trigger();
        action(w, "mnuCerereTransferExpirate")->trigger();
        action(w, "mnuCerereTransferExpirate")->trigger();
        // Trace of the opening order: Terti (untitled stub), Tarife, Tarife, expired list, expired
        // list, which gives five windows.
        QCOMPARE(subWindowTitles(w), (QStringList{"", "Tarife", "Tarife", "Cereri de transfer expirate",
                                                  "Cereri de transfer expirate"}));

        // A shared window closed by its own button is made again by the next choice.
        QWidget *terti = w.mdiArea()->subWindowList().first()->widget();
        QPointer<QWidget> old(terti);
        // The window's own close button destroys it only once events are processed, hence the QTRY
        // waits, and the count drops from 5 to 4.
        terti->findChild<QPushButton *>(QStringLiteral("cmdInchide"))->click();
        QTRY_VERIFY(!old);
        QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 4);
        action(w, "mnuTabeleClienti")->trigger();
        // A fresh Terti is created, taking the count from 4 to 5.
        QCOMPARE(w.mdiArea()->subWindowList().size(), 5);
        QCOMPARE(w.mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("frmTerti"));

        // A shared window made elsewhere is dropped while one of its name is open.
        action(w, "mnuTarife")->trigger();
        auto made = std::make_unique<QLabel>();
        made->setObjectName(QStringLiteral("frmTerti"));
        QPointer<QWidget> dropped(made.get());
        // Tarife has just taken the count to 6. Showing a second frmTerti as SharedChild destroys
        // the new widget and returns the open one, activated, so the count stays at 6.
        QWidget *shown = w.showWindow(std::move(made), OpenMode::SharedChild);
        QVERIFY(!dropped);
        QCOMPARE(shown, w.mdiArea()->activeSubWindow()->widget());
        QCOMPARE(shown->objectName(), QStringLiteral("frmTerti"));
        QCOMPARE(w.mdiArea()->subWindowList().size(), 6);
    }

    // With two children open, the Window menu lists its three arrange entries, then one numbered
    // entry per child in opening order.
    void windowListAndTiling()
    {
        frmMain w(services());
        w.setGeometry(0, 0, 800, 600);
        w.show();
        action(w, "mnuTabeleClienti")->trigger();
        action(w, "mnuTari")->trigger();
        QMenu *menu = w.findChild<QMenu *>(QStringLiteral("mnuWindow"));
        QCOMPARE(entriesShown(menu), (QStringList{"&Cascada", "&Orizontal", "&Vertical", "&1 Terti", "&2 Tari"}));
        // Indexing from the end works because the window entries come last and sit next to each
        // other: the last is Tari, the one before it Terti.
        menu->actions().last()->trigger();
        QCOMPARE(w.mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("frmTari"));
        menu->actions().at(menu->actions().size() - 2)->trigger();
        QCOMPARE(w.mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("frmTerti"));

        const QList<QMdiSubWindow *> subs = w.mdiArea()->subWindowList();
        // With two windows, vertical tiling puts them side by side at full viewport height.
        // Horizontal tiling stacks them at full width; the sizes must add up to the viewport
        // exactly.
        action(w, "mnuWindowTileVertical")->trigger();
        QCOMPARE(subs[0]->height(), w.mdiArea()->viewport()->height());
        QCOMPARE(subs[0]->width() + subs[1]->width(), w.mdiArea()->viewport()->width());
        action(w, "mnuWindowTileHorizontal")->trigger();
        QCOMPARE(subs[0]->width(), w.mdiArea()->viewport()->width());
        QCOMPARE(subs[0]->height() + subs[1]->height(), w.mdiArea()->viewport()->height());
    }

    // The list holds every window the program has open, the report windows standing beside the
    // main window too (the sales report's, hidden behind it, among them), each by its caption as
    // it reads; choosing one brings it in front.
    void windowListHoldsEveryOpenWindow()
    {
        // Four entries open two MDI children (Factura, Terti), one report window owned by the main
        // window (cereri) and one free top-level report (sales).
        frmMain w(services());
        w.setGeometry(0, 0, 800, 600);
        w.show();
        action(w, "mnuFacturaImport")->trigger();
        action(w, "mnuTabeleClienti")->trigger();
        action(w, "mnuVanzari")->trigger();
        action(w, "mnuCereriTR")->trigger();
        QPointer<QWidget> sales;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmRapVanzari"))
                sales = top;
        QPointer<QWidget> owned = w.findChild<QWidget *>(QStringLiteral("frmRapcereriTR"));
        QVERIFY(sales && owned);
        // Closes both report windows on every exit from the test, passing or failing, so none
        // stays open into later tests.
        const auto closeReports = qScopeGuard([&] {
            for (QWidget *report : {sales.data(), owned.data()})
                if (report)
                    report->close();
        });
        // The main window must be active first, so that bringing the sales window forward is an
        // observable change of the active window.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        QMenu *menu = w.findChild<QMenu *>(QStringLiteral("mnuWindow"));
        // The MDI children come first, then the report windows. The owned report precedes the free
        // sales report even though the sales report opened earlier.
        QCOMPARE(entriesShown(menu), (QStringList{"&Cascada", "&Orizontal", "&Vertical", "&1 Factura Client", "&2 Terti",
                                                  "&3 Listare Cereri de transfer", "&4 Vanzari"}));
        menu->actions().last()->trigger();
        QTRY_COMPARE(QApplication::activeWindow(), sales.data());
        QVERIFY(sales->isVisible() && !sales->isMinimized());

        // Minimised, the sales window is no longer the checked entry. Choosing Factura (fourth
        // from the end) must reactivate the main window and that child, which then shows the check
        // mark.
        sales->showMinimized();
        emit menu->aboutToShow();
        QVERIFY(!menu->actions().at(menu->actions().size() - 4)->isChecked());
        menu->actions().at(menu->actions().size() - 4)->trigger();
        QTRY_COMPARE(QApplication::activeWindow(), &w);
        QCOMPARE(w.mdiArea()->activeSubWindow()->widget()->windowTitle(), QStringLiteral("Factura Client "));
        emit menu->aboutToShow();
        QVERIFY(menu->actions().at(menu->actions().size() - 4)->isChecked());
        // Choosing the sales entry again must also restore it from the minimised state, not only
        // activate it.
        menu->actions().last()->trigger();
        QTRY_COMPARE(QApplication::activeWindow(), sales.data());
        QVERIFY(!sales->isMinimized());
    }

    // Vama opens modal with no parent, and Export opens modal owned by the main window. Neither
    // adds an MDI child.
    void modalOwnedAndFree()
    {
        frmMain w(services());
        w.show();
        frmMain *main = &w;
        bool seen = false;
        onNextModal([&](QWidget *modal) {
            seen = true;
            QCOMPARE(modal->windowTitle(), QStringLiteral("Vama"));
            QCOMPARE(modal->parentWidget(), nullptr);
        });
        action(w, "mnuVami")->trigger();
        QVERIFY(seen);
        seen = false;
        onNextModal([&](QWidget *modal) {
            seen = true;
            QCOMPARE(modal->windowTitle(), QStringLiteral("Export"));
            QCOMPARE(modal->parentWidget(), main);
        });
        action(w, "mnuExport")->trigger();
        QVERIFY(seen);
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());

        // The three reports open as separate windows: cereri as a child window of frmMain, Comenzi
        // and Vanzari as parentless top-level windows.
        action(w, "mnuCereriTR")->trigger();
        action(w, "mnuComenzi")->trigger();
        action(w, "mnuVanzari")->trigger();
        QPointer<QWidget> owned = w.findChild<QWidget *>(QStringLiteral("frmRapcereriTR"));
        QVERIFY(owned && owned->isWindow() && owned->isVisible());
        QPointer<QWidget> free;
        QPointer<QWidget> sales;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("frmRapComNelivCl"))
                free = top;
            if (top->objectName() == QLatin1String("frmRapVanzari"))
                sales = top;
        }
        QVERIFY(free && !free->parentWidget() && free->isVisible());
        QCOMPARE(free->windowTitle(), QStringLiteral("Listare Comenzi"));
        QVERIFY(sales && !sales->parentWidget());

        QCOMPARE(owned->windowTitle(), QStringLiteral("Listare Cereri de transfer"));

        // Closing the main window closes the report windows with it: no window is left, so the
        // program ends and lets go of the company's file.
        action(w, "mnuStaClienti")->trigger();
        QVERIFY(w.close());
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        // Report windows are destroyed only after events are processed, so the QTRY waits for all
        // three guarded pointers to clear.
        QTRY_VERIFY(!owned && !free && !sales);
        QStringList left;
        // Every top-level window still visible is listed by object name and title in the failure
        // message.
        for (QWindow *top : QGuiApplication::topLevelWindows())
            if (top->isVisible())
                left << top->objectName() + u' ' + top->title();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'|')));
    }

    // File > Exit must hide the main window, empty the MDI area and, once events run, destroy the
    // children.
    void closingClosesChildren()
    {
        frmMain w(services());
        w.show();
        action(w, "mnuTabeleClienti")->trigger();
        action(w, "mnuTarife")->trigger();
        QPointer<QWidget> terti = w.findChild<QWidget *>(QStringLiteral("frmTerti"));
        QVERIFY(terti);
        action(w, "mnuFileExit")->trigger();
        QVERIFY(!w.isVisible());
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        QTRY_VERIFY(!terti);
    }

    void placementDefaults()
    {
        frmMain w(services());
        // With no stored placement, integer division gives 1000/15 = 66 and 6500/15 = 433, the
        // rectangle spelled out on the next check.
        QCOMPARE(w.geometry(), QRect(1000 / 15, 1000 / 15, 6500 / 15, 6500 / 15));
        w.showMaximized();
        QCOMPARE(w.normalGeometry(), QRect(66, 66, 433, 433));
    }

    // Closing stores each coordinate times 15: 100→1500, 120→1800, 500→7500, 400→6000. A new
    // window divides them back to the exact rectangle. The inner block destroys the first window
    // before the values are read.
    void placementSavedAndRestored()
    {
        {
            frmMain w(services());
            w.show();
            w.setGeometry(100, 120, 500, 400);
            QVERIFY(w.close());
        }
        QCOMPARE(storedPlacement(), (QMap<QString, QString>{{"MainLeft", "1500"}, {"MainTop", "1800"},
                                                             {"MainWidth", "7500"}, {"MainHeight", "6000"}}));
        frmMain again(services());
        QCOMPARE(again.geometry(), QRect(100, 120, 500, 400));
    }

    void placementMaximisedStoresMaximisedBounds()
    {
        QRect maximised;
        {
            frmMain w(services());
            w.showMaximized();
            // The window manager applies maximising later, so both waits are needed before reading
            // the maximised geometry.
            QTRY_VERIFY(w.isMaximized());
            QTRY_VERIFY(w.geometry() != QRect(66, 66, 433, 433));
            maximised = w.geometry();
            QCOMPARE(w.normalGeometry(), QRect(66, 66, 433, 433));
            QVERIFY(maximised != w.normalGeometry());
            QVERIFY(w.close());
        }
        const auto stored = storedPlacement();
        // The stored values are the maximised geometry times 15, not the normal geometry kept for
        // restoring.
        QCOMPARE(stored.value("MainLeft").toInt(), maximised.x() * 15);
        QCOMPARE(stored.value("MainTop").toInt(), maximised.y() * 15);
        QCOMPARE(stored.value("MainWidth").toInt(), maximised.width() * 15);
        QCOMPARE(stored.value("MainHeight").toInt(), maximised.height() * 15);
    }

    // A window closed while minimised leaves the stored placement exactly as it was before the
    // test.
    void placementUnchangedWhenClosedMinimised()
    {
        storePlacement(3000, 1500, 9000, 7500);
        const auto before = storedPlacement();
        frmMain w(services());
        w.show();
        w.setGeometry(10, 10, 300, 300);
        w.showMinimized();
        QVERIFY(w.isMinimized());
        QVERIFY(w.close());
        QCOMPARE(storedPlacement(), before);
    }

    // Rows: number of expiring lines (−1 marks a failed query), whether a notification area
    // exists, and whether the warning icon is expected.
    void warningIcon_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("icon");
        QTest::newRow("one expiring line") << 1 << true << true;
        QTest::newRow("no expiring line") << 0 << true << false;
        QTest::newRow("failed query") << -1 << true << false;
        QTest::newRow("no notification area") << 1 << false << false;
    }

    void warningIcon()
    {
        QFETCH(int, lines);
        QFETCH(bool, tray);
        QFETCH(bool, icon);
        MainWindowServices s = services(lines, tray);
        // For the failed-query row the hook returns a recordset built with no columns, and the
        // window must then show no icon.
        if (lines < 0)
            s.cereriExpirate = [] { return Recordset(); };
        frmMain w(s);
        w.show();
        // frm() is non-null exactly when the warning icon exists.
        QCOMPARE(w.frm() != nullptr, icon);
        if (!icon) {
            QVERIFY(w.close());
            return;
        }
        QCOMPARE(w.frm()->ToolTip(), QStringLiteral("Cereri de transfer care expira!"));
        QVERIFY(!w.frm()->IconHandle().isNull());

        // Each double-click opens one more list; a single click does nothing.
        QSystemTrayIcon *trayIcon = w.frm()->trayIcon();
        // A single click opens nothing. Each double-click opens another expired list, two in all
        // here, and the icon stays.
        emit trayIcon->activated(QSystemTrayIcon::Trigger);
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        emit trayIcon->activated(QSystemTrayIcon::DoubleClick);
        emit trayIcon->activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(subWindowTitles(w), (QStringList{"Cereri de transfer expirate", "Cereri de transfer expirate"}));
        QVERIFY(w.frm());

        // The guarded pointer proves that closing the main window destroys the tray icon itself,
        // not just the reference frm() returns.
        QPointer<QSystemTrayIcon> guard(trayIcon);
        QVERIFY(w.close());
        QVERIFY(!w.frm());
        QVERIFY(!guard);
    }

    // Uses a real company database built from the template, with the clock fixed at 10 March 2008.
    // A request header with no detail line gives no icon; a detail expiring the next day gives
    // one.
    void warningIconFromCompanyDatabase()
    {
        const QString path = QDir(TestSupport::tempDir()).filePath(QStringLiteral("Zelmar07.mdb"));
        // Removes any file left from an earlier run so the template is created afresh.
        QFile::remove(path);
        TemplateDb::create(path);
        gConnectionString = Connection::makeConnectionString(path);
        Clock::setFixed(QDateTime(QDate(2008, 3, 10), QTime(9, 0)));
        QVERIFY(Module1::ExecutaSQL(QStringLiteral("INSERT INTO KO_TER (COD, NUME, TIP) VALUES (?, ?, ?)"),
                                    {Value(1), Value("INTERMEDIAR"), Value("C")}));
        QVERIFY(Module1::ExecutaSQL(
            QStringLiteral("INSERT INTO CV_Cerere_Transfer (ID_CerereTransferAntet, Nr, Data, ID_Intermediar) VALUES (?, ?, ?, ?)"),
            {Value(1), Value("1"), Value(QDate(2008, 3, 1)), Value(1)}));

        // The standard services let the expired-requests query run against this database; only the
        // tray check is forced to succeed.
        MainWindowServices s = MainWindowServices::standard();
        s.trayAvailable = [] { return true; };
        {
            frmMain none(s);
            QVERIFY(!none.frm());
        }
        QVERIFY(Module1::ExecutaSQL(
            QStringLiteral("INSERT INTO CV_Cerere_Transfer_Detalii (ID_CTAntet, DataExpirare) VALUES (?, ?)"),
            {Value(1), Value(QDate(2008, 3, 11))}));
        {
            frmMain one(s);
            QVERIFY(one.frm());
        }
        Clock::reset();
        Connection::closeAll();
    }

    // Rows: the answer to the confirmation, whether renumbering reports success, whether the hook
    // must be called, and the prompts expected in order.
    void renumbering_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<bool>("called");
        QTest::addColumn<QStringList>("prompts");
        const QString question = QStringLiteral("Sigur doriti sa renumerotati cererile de transfer neinchise?");
        QTest::newRow("yes, done") << int(vbYes) << true << true << QStringList{question, "Numerotare cu succes!"};
        QTest::newRow("yes, failed") << int(vbYes) << false << true << QStringList{question};
        QTest::newRow("no") << int(vbNo) << true << false << QStringList{question};
    }

    // Trace for "yes, failed": the question is shown and answered yes, the hook is called with
    // this year and returns false, so no success message follows. For "no" the hook is never
    // called.
    void renumbering()
    {
        QFETCH(int, answer);
        QFETCH(bool, succeeds);
        QFETCH(bool, called);
        QFETCH(QStringList, prompts);
        RecordingPresenter presenter;
        // The presenter answers prompts from this queue in order.
        presenter.answers << answer;
        m_renumberResult = succeeds;
        frmMain w(services());
        action(w, "mnuRenumerotare")->trigger();
        QStringList shown;
        for (const MessageRequest &r : presenter.shown)
            shown << r.prompt;
        QCOMPARE(shown, prompts);
        QCOMPARE(presenter.shown.first().buttons, int(vbYesNo));
        QCOMPARE(presenter.shown.first().title, Messages::productName());
        if (prompts.size() > 1)
            QCOMPARE(presenter.shown.last().buttons, int(vbInformation));
        // The year comes from today's system date, not the fixed test clock.
        QCOMPARE(m_renumberYears, called ? QList<qint16>{qint16(QDate::currentDate().year())} : QList<qint16>{});
    }

    // A child window opens at the size it chose for itself, not squeezed to its smallest
    // comfortable size, and never larger than the main window's free area.
    void childWindowsOpenAtTheirChosenSize_data()
    {
        QTest::addColumn<QSize>("mainSize");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QSize>("expected");
        // frmTari is replaced below by a window that resizes itself to 500x380. Terti comes from
        // the stub registry and is expected at 420x240.
        QTest::newRow("own size") << QSize(1000, 800) << "mnuTari" << QSize(500, 380);
        QTest::newRow("placeholder") << QSize(1000, 800) << "mnuTabeleClienti" << QSize(420, 240);
        QTest::newRow("small main window") << QSize(400, 300) << "mnuTari" << QSize();
    }

    void childWindowsOpenAtTheirChosenSize()
    {
        QFETCH(QSize, mainSize);
        QFETCH(QString, entry);
        QFETCH(QSize, expected);
        WindowRegistry registry = StubWindows::registry();
        registry.setFactory(QStringLiteral("frmTari"), [](const QVariantMap &) {
            auto *window = new QWidget;
            auto *layout = new QVBoxLayout(window);
            layout->addWidget(new QLabel(QStringLiteral("Tari")));
            window->resize(500, 380);
            return window;
        });
        const std::unique_ptr<frmMain> main = shownOn(registry, QSize(mainSize.width(), mainSize.height()));
        frmMain &w = *main;
        action(w, entry.toLatin1().constData())->trigger();
        QMdiSubWindow *child = w.mdiArea()->activeSubWindow();
        QVERIFY(child);
        // The small-window row expects no exact size, only that the child fits.
        if (expected.isValid())
            QCOMPARE(child->widget()->size(), expected);
        const QRect area = w.mdiArea()->viewport()->rect();
        // The child's frame, not just its content, must lie within the viewport.
        QVERIFY(child->width() <= area.width() && child->height() <= area.height());
    }

    // A window that cannot be made smaller than the work area (its fields and buttons need the
    // room) opens whole: the main window grows for it within the screen, and no part of it lies
    // outside the work area.
    void childLargerThanTheWorkAreaOpensWhole_data()
    {
        QTest::addColumn<bool>("fixedBorder");
        QTest::newRow("fixed border") << true;
        QTest::newRow("sizable") << false;
    }

    // The fields need at least 520x420 and the window asks for 560x470, both larger than the
    // 433x433 main window.
    void childLargerThanTheWorkAreaOpensWhole()
    {
        QFETCH(bool, fixedBorder);
        WindowRegistry registry = StubWindows::registry();
        registry.setFactory(QStringLiteral("frmTari"), [fixedBorder](const QVariantMap &) {
            auto *window = new QWidget;
            if (fixedBorder)
                WindowBorder::setFixed(window);
            auto *layout = new QVBoxLayout(window);
            auto *fields = new QLabel(QStringLiteral("Cod / Denumire"));
            fields->setMinimumSize(520, 420);
            layout->addWidget(fields);
            layout->addWidget(new QPushButton(QStringLiteral("Iesire")));
            window->resize(560, 470);
            return window;
        });
        const std::unique_ptr<frmMain> main = shownOn(registry, QSize(433, 433));
        frmMain &w = *main;
        action(w, "mnuTari")->trigger();
        QMdiSubWindow *child = w.mdiArea()->activeSubWindow();
        QVERIFY(child);
        // The content height must reach at least 440 (the fields' 420 plus 20), which a child
        // squeezed down to the work area would not.
        QVERIFY(child->widget()->height() >= 420 + 20);
        // The main window grows asynchronously, so the QTRY waits until the whole child lies
        // inside the viewport.
        QTRY_VERIFY(w.mdiArea()->viewport()->rect().contains(child->geometry()));
        // Growing the main window must keep its frame inside the screen's available area.
        QVERIFY(w.screen()->availableGeometry().contains(w.frameGeometry()));
    }

    // A window that opens maximised fills the main window's work area at every opening, whatever
    // size it was designed at, and a restore gives it back that size.
    void maximisedChildFillsWorkArea()
    {
        WindowRegistry registry = StubWindows::registry();
        registry.setFactory(QStringLiteral("frmTari"), [](const QVariantMap &) {
            auto *window = new QWidget;
            auto *layout = new QVBoxLayout(window);
            layout->addWidget(new QLabel(QStringLiteral("Comenzi")));
            window->resize(860, 580);
            // OpenMaximized is attached as a child object of the window; the test expects it to
            // make the window open maximised.
            new OpenMaximized(window);
            return window;
        });
        const std::unique_ptr<frmMain> main = shownOn(registry, QSize(1400, 950));
        frmMain &w = *main;
        // Two openings of the same entry: each must come up maximised, filling the viewport, with
        // content larger than its designed 860x580.
        for (int opening = 0; opening < 2; ++opening) {
            action(w, "mnuTari")->trigger();
            QMdiSubWindow *child = w.mdiArea()->activeSubWindow();
            QVERIFY(child);
            QVERIFY(child->isMaximized());
            QTRY_COMPARE(child->geometry(), w.mdiArea()->viewport()->rect());
            QVERIFY(child->widget()->width() > 860 && child->widget()->height() > 580);
        }
        QMdiSubWindow *child = w.mdiArea()->activeSubWindow();

        // A fixed window opened beside it keeps its own size, and the maximised one its place.
        registry.setFactory(QStringLiteral("frmTipMarfa"), [](const QVariantMap &) {
            auto *window = new QWidget;
            WindowBorder::setFixed(window);
            window->resize(400, 340);
            return window;
        });
        action(w, "mnuTipMarfa")->trigger();
        QMdiSubWindow *fixed = w.mdiArea()->activeSubWindow();
        QVERIFY(fixed != child);
        QVERIFY(!fixed->isMaximized());
        QCOMPARE(fixed->widget()->size(), QSize(400, 340));
        QVERIFY(child->isMaximized());
        QCOMPARE(child->geometry(), w.mdiArea()->viewport()->rect());

        // Restoring gives back the designed 860x580 content size.
        child->showNormal();
        QTRY_COMPARE(child->widget()->size(), QSize(860, 580));
    }

    // A child window with a fixed border keeps it in the main window: no minimise or maximise
    // button, no sizing, and Cascade and Tile move it without stretching it.
    void fixedChildKeepsItsBorder()
    {
        WindowRegistry registry = StubWindows::registry();
        registry.setFactory(QStringLiteral("frmTari"), [](const QVariantMap &) {
            auto *window = new QWidget;
            window->setWindowTitle(QStringLiteral("Tari"));
            WindowBorder::setFixed(window);
            window->resize(300, 200);
            return window;
        });
        registry.setFactory(QStringLiteral("frmVama"), [](const QVariantMap &) {
            auto *dialog = new QDialog;
            WindowBorder::setFixed(dialog, Qt::Dialog);
            dialog->resize(320, 240);
            return dialog;
        });
        const std::unique_ptr<frmMain> main = shownOn(registry, QSize(1000, 800));
        frmMain &w = *main;
        // A modal window with a fixed border cannot be sized either.
        bool seen = false;
        onNextModal([&](QWidget *modal) {
            seen = true;
            // A fixed modal window has equal minimum and maximum size, so it cannot be resized.
            QCOMPARE(modal->minimumSize(), QSize(320, 240));
            QCOMPARE(modal->maximumSize(), QSize(320, 240));
        });
        action(w, "mnuVami")->trigger();
        QVERIFY(seen);
        action(w, "mnuTari")->trigger();
        QMdiSubWindow *fixed = w.mdiArea()->activeSubWindow();
        action(w, "mnuTabeleClienti")->trigger();
        QMdiSubWindow *sizable = w.mdiArea()->activeSubWindow();
        QVERIFY(fixed && sizable && fixed != sizable);
        QVERIFY(!(fixed->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(fixed->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(sizable->windowFlags() & Qt::WindowMaximizeButtonHint);
        QCOMPARE(fixed->widget()->size(), QSize(300, 200));
        // The fixed child's frame is locked: minimum and maximum equal its current size.
        const QSize frame = fixed->size();
        QCOMPARE(fixed->minimumSize(), frame);
        QCOMPARE(fixed->maximumSize(), frame);
        const QSize before = sizable->size();
        // Each arrange command leaves the fixed child's size alone, while the sizable one does
        // change.
        for (const char *arrange : {"mnuWindowCascade", "mnuWindowTileVertical", "mnuWindowTileHorizontal"}) {
            action(w, arrange)->trigger();
            QCOMPARE(fixed->size(), frame);
        }
        QVERIFY(sizable->size() != before);
    }

    // A letter of a hidden menu goes to no menu: Alt+C opens "Culegere date" at every press.
    void hiddenMenusTakeNoLetter()
    {
        // Three presses in a row prove the letter keeps opening the same menu and is not cycled
        // through hidden menus that share it.
        frmMain w(services());
        w.setGeometry(0, 0, 800, 600);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        for (int press = 0; press < 3; ++press) {
            QTest::keyClick(&w, Qt::Key_C, Qt::AltModifier);
            QTRY_VERIFY(QApplication::activePopupWidget());
            QCOMPARE(QApplication::activePopupWidget()->objectName(), QStringLiteral("mnuOpImport"));
            QApplication::activePopupWidget()->close();
            QTRY_VERIFY(!QApplication::activePopupWidget());
        }
        // The hidden Cumparari menu's caption carries no "&", so it claims no access letter.
        QCOMPARE(action(w, "mnuCumparari")->text(), QStringLiteral("Cumparari"));
    }

    // In a document window its own access letters come first: each press of Alt+S presses its
    // "Salvare" and opens no menu (the same for Creare, Stergere, Iesire). A letter the window
    // does not use, or uses on a disabled button, still opens the menu, as every letter does
    // with no child window.
    void documentLettersComeFirst_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Salvare") << int(Qt::Key_S) << "cmdSalvare" << "mnuFile";
        QTest::newRow("Creare") << int(Qt::Key_C) << "cmdFacturaNoua" << "mnuOpImport";
        QTest::newRow("Stergere") << int(Qt::Key_T) << "cmdSterge" << "mnumnuTabele";
        QTest::newRow("Iesire") << int(Qt::Key_I) << "cmdClose" << "mnuIntretinere";
    }
    void documentLettersComeFirst()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(QString, menu);
        WindowRegistry registry = StubWindows::registry();
        registry.setFactory(QStringLiteral("frmFacturaImport"), [](const QVariantMap &) {
            auto *window = new QWidget;
            window->setWindowTitle(QStringLiteral("Factura"));
            auto *layout = new QVBoxLayout(window);
            auto *typed = new QLineEdit(window);
            typed->setObjectName(QStringLiteral("txtObservatii"));
            layout->addWidget(typed);
            const QList<std::pair<const char *, const char *>> buttons{
                {"cmdFacturaNoua", "&Creare"}, {"cmdSalvare", "&Salvare"}, {"cmdSterge", "S&tergere"}, {"cmdClose", "&Iesire"}};
            for (const auto &[name, caption] : buttons) {
                auto *b = new QPushButton(QString::fromLatin1(caption), window);
                b->setObjectName(QString::fromLatin1(name));
                layout->addWidget(b);
            }
            return window;
        });
        const std::unique_ptr<frmMain> main = shownOn(registry, QSize(1000, 800));
        frmMain &w = *main;
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const auto opensMenu = [&w](int letter, const QString &name) {
            QTest::keyClick(&w, Qt::Key(letter), Qt::AltModifier);
            QTRY_VERIFY(QApplication::activePopupWidget());
            QCOMPARE(QApplication::activePopupWidget()->objectName(), name);
            QApplication::activePopupWidget()->close();
            QTRY_VERIFY(!QApplication::activePopupWidget());
        };

        // openWindow returns the content widget placed in the new MDI child.
        QWidget *child = w.openWindow(QStringLiteral("frmFacturaImport"), OpenMode::NewChild);
        QVERIFY(child);
        QTRY_VERIFY(w.mdiArea()->activeSubWindow() && w.mdiArea()->activeSubWindow()->widget() == child);
        auto *target = child->findChild<QPushButton *>(button);
        QSignalSpy pressed(target, &QPushButton::clicked);
        for (int press = 1; press <= 3; ++press) {
            // Focus goes back to the line edit before each press, so the letter arrives while a
            // typing field holds focus.
            child->findChild<QLineEdit *>()->setFocus();
            QTest::keyClick(&w, Qt::Key(key), Qt::AltModifier);
            QTRY_COMPARE(pressed.count(), press);
            QVERIFY(!QApplication::activePopupWidget());
        }
        // "Rapoarte" is no letter of the window; a disabled button gives its letter back.
        opensMenu(Qt::Key_R, QStringLiteral("mnuRap"));
        // Once the button is disabled its letter reaches the menu, and the click count stays at 3.
        target->setEnabled(false);
        opensMenu(key, menu);
        QCOMPARE(pressed.count(), 3);
        // With no child window every letter is the menu's.
        w.mdiArea()->closeAllSubWindows();
        QTRY_VERIFY(!w.mdiArea()->activeSubWindow());
        opensMenu(key, menu);
    }

    // A child's button pressed by its letter is pressed as a click presses it: the date being
    // typed is read first, and a date that cannot be read stops the press with its message.
    void documentLetterReadsTheTypedDate()
    {
        WindowRegistry registry = StubWindows::registry();
        QList<QDate> saved;
        // The click handler captures `saved` by reference. It outlives the window because `main`
        // is declared later and so destroyed first.
        registry.setFactory(QStringLiteral("frmFacturaImport"), [&saved](const QVariantMap &) {
            auto *window = new QWidget;
            auto *layout = new QVBoxLayout(window);
            auto *date = new DatePicker(QDate(2026, 3, 13), window);
            date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            auto *save = new QPushButton(QStringLiteral("&Salvare"), window);
            layout->addWidget(date);
            layout->addWidget(save);
            connect(save, &QPushButton::clicked, window, [date, &saved] { saved << date->date(); });
            return window;
        });
        RecordingPresenter msgs;
        const std::unique_ptr<frmMain> main = shownOn(registry, QSize(1000, 800));
        frmMain &w = *main;
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QWidget *child = w.openWindow(QStringLiteral("frmFacturaImport"), OpenMode::NewChild);
        QVERIFY(child);
        auto *date = child->findChild<DatePicker *>();
        // Selects the day section and types the characters one by one, as a user would.
        const auto typeDate = [date](const char *typed) {
            date->setFocus();
            date->setSelectedSection(QDateTimeEdit::DaySection);
            for (const char *c = typed; *c; ++c)
                QTest::keyClick(date, *c);
        };
        // "1.12.2026" reads as 1 December 2026, which the press saves.
        typeDate("1.12.2026");
        QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(saved, QList<QDate>{QDate(2026, 12, 1)});
        // "31.02.2026" is no real date: the press shows the message and saves nothing, and the
        // control keeps 1 December.
        typeDate("31.02.2026");
        QTest::keyClick(&w, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!msgs.shown.isEmpty());
        QVERIFY2(msgs.lastPrompt().startsWith(QStringLiteral("Data \"31.02.2026\" nu poate fi citita")), qPrintable(msgs.lastPrompt()));
        // The pause gives a late click time to land before the save count is checked.
        QTest::qWait(200);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(date->date(), QDate(2026, 12, 1));
    }

    // The message box's Help button opens the help as the main window's help command does.
    void messageBoxHelpOpensTheHelp()
    {
        // An empty help file is created in the temp directory the program folder points to, so the
        // help command finds a file to open.
        const QString path = QDir(TestSupport::tempDir()).filePath(QStringLiteral("Brisko.chm"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        WidgetMessagePresenter presenter;
        Messages::setPresenter(&presenter);
        // Puts back the default presenter on every exit, so later tests do not show real message
        // boxes.
        const auto restore = qScopeGuard([] { Messages::setPresenter(nullptr); });
        WidgetMessagePresenter::setPicturesFolder(TestSupport::binDir() + QStringLiteral("/BMP"));
        frmMain w(services());
        w.show();
        bool seen = false;
        // The timer fires inside MsgBoxEx's modal loop. The Help button is the one whose code is
        // −1; the other is OK.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<frmMsgBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen = true;
            int help = -1, ok = -1;
            for (int i = 0; i < box->nButtons(); ++i)
                (box->buttonCode(i) == -1 ? help : ok) = i;
            QVERIFY(help >= 0 && ok >= 0);
            // Help opens the file through the open-URL hook and leaves the box open; OK then
            // closes it, so MsgBoxEx returns vbOK.
            QTest::mouseClick(box->cmdBtn(help), Qt::LeftButton);
            QCOMPARE(m_opened, QStringList{path});
            QVERIFY(box->isVisible());
            QTest::mouseClick(box->cmdBtn(ok), Qt::LeftButton);
        });
        QCOMPARE(MsgBoxEx(QStringLiteral("Ajutor?"), vbOKOnly | vbMsgBoxHelpButton), int(vbOK));
        QVERIFY(seen);
    }

    // Both factories throw TvError(7, ...). Each menu handler reports the error with its procedure
    // name and the form, and opens no window.
    void windowThatCannotBeBuilt()
    {
        WindowRegistry registry = StubWindows::registry();
        for (const QString name : {"frmRestaurare", "frmTari"})
            registry.setFactory(name, [](const QVariantMap &) -> QWidget * { throw TvError(7, QStringLiteral("Memorie insuficienta")); });
        MainWindowServices s = services();
        s.windows = &registry;
        RecordingPresenter presenter;
        frmMain w(s);
        action(w, "mnuIntRestaurare")->trigger();
        // The restore entry reports as mnuRestaurare_Click, not under the action's object name.
        QCOMPARE(presenter.lastPrompt(),
                 QStringLiteral("Eroare 7 - Memorie insuficienta in procedura mnuRestaurare_Click din Form frmMain Linia: 10"));
        action(w, "mnuTari")->trigger();
        QCOMPARE(presenter.lastPrompt(),
                 QStringLiteral("Eroare 7 - Memorie insuficienta in procedura mnuTari_Click din Form frmMain Linia: 10"));
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
    }

    // Shell::install sets the main-window factory that StartupHooks::frmMain uses. The window
    // comes back maximised, with the caption built from the session globals.
    void startupOpensMainWindow()
    {
        RecordingPresenter presenter;
        Shell::install();
        QPointer<QWidget> w = StartupHooks::frmMain();
        QVERIFY(qobject_cast<frmMain *>(w.data()));
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelmar Tolvanix - SOCIETATE"));
        w->show();
        QVERIFY(w->close());
        // Closing destroys the window, so the guarded pointer clears once events run.
        QTRY_VERIFY(!w);
        // Clears the factory so later code does not build a main window from it.
        StartupHooks::setMainWindowFactory({});
    }

    // Rows: whether the help file exists, whether the desktop handler opens it, the viewer name
    // the path lookup finds, a fragment of the expected message, and whether the viewer is
    // started.
    void help_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("started");
        QTest::newRow("desktop handler") << true << true << QString() << QString() << false;
        QTest::newRow("viewer on the path") << true << false << QStringLiteral("xchm") << QString() << true;
        QTest::newRow("nothing to show it") << true << false << QString() << QStringLiteral("nu poate fi deschis") << false;
        QTest::newRow("no help file") << false << true << QString() << QStringLiteral("nu a fost gasit") << false;
    }

    void help()
    {
        QFETCH(bool, file);
        QFETCH(bool, desktop);
        QFETCH(QString, viewer);
        QFETCH(QString, message);
        QFETCH(bool, started);
        const QString path = QDir(TestSupport::tempDir()).filePath(QStringLiteral("Brisko.chm"));
        // The file is removed first, then recreated empty only when the row wants it.
        QFile::remove(path);
        if (file) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        m_openUrlResult = desktop;
        m_viewer = viewer;
        RecordingPresenter presenter;
        frmMain w(services());
        action(w, "mnuHelpContents")->trigger();
        if (message.isEmpty())
            QVERIFY(presenter.shown.isEmpty());
        else
            QVERIFY2(presenter.lastPrompt().contains(message), qPrintable(presenter.lastPrompt()));
        // Opening through the desktop is tried only when the file exists. In the "viewer on the
        // path" row it fails, and the viewer is started with the file's path.
        QCOMPARE(m_opened, file ? QStringList{path} : QStringList{});
        const QList<QStringList> expected = started ? QList<QStringList>{{"/usr/bin/xchm", path}} : QList<QStringList>{};
        QCOMPARE(m_started, expected);
    }

    void aboutBox()
    {
        // The about box opens modal, owned by the main window, at a fixed 348x339 size, with these
        // four texts.
        frmMain w(services());
        w.show();
        frmMain *main = &w;
        bool seen = false;
        onNextModal([&](QWidget *about) {
            seen = true;
            QCOMPARE(about->objectName(), QStringLiteral("frmAbout"));
            QCOMPARE(about->windowTitle(), QStringLiteral("Informatii"));
            QCOMPARE(about->parentWidget(), main);
            QCOMPARE(about->size(), QSize(348, 339));
            QCOMPARE(about->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Tolvanix"));
            QCOMPARE(about->findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Versiune 1.0.127"));
            QCOMPARE(about->findChild<QLabel *>(QStringLiteral("lblDescription"))->text(),
                     QStringLiteral("Program de Gestiune Comerciala pentru Comisionari Vamali"));
            QLabel *notice = about->findChild<QLabel *>(QStringLiteral("Label2"));
            // A click shows the authors line; a double-click switches to the second notice
            // wording.
            QTest::mouseClick(notice, Qt::LeftButton);
            QCOMPARE(notice->text(), frmAbout::authorsLine());
            doubleClick(notice);
            QCOMPARE(notice->text(), frmAbout::makerNoticeAlt());
            // A click after it shows the authors again.
            QTest::mouseClick(notice, Qt::LeftButton);
            QCOMPARE(notice->text(), frmAbout::authorsLine());
        });
        action(w, "mnuHelpAbout")->trigger();
        QVERIFY(seen);
        // After closing, no frmAbout remains among the main window's children, so the box is
        // destroyed and not merely hidden.
        QVERIFY(!w.findChild<QWidget *>(QStringLiteral("frmAbout")));
    }

    // Every text of the about box shows whole, inside the window and clear of the OK button,
    // whichever wording the notice has.
    void aboutBoxTextsAreNotClipped()
    {
        // Shown on its own, without a main window, so that label geometry reflects its real
        // layout.
        frmAbout about;
        about.show();
        const QRect button = about.findChild<QPushButton *>(QStringLiteral("cmdOK"))->geometry();
        const auto check = [&](const QString &wording) {
            for (const char *name : {"Label1", "lblVersion", "lblDescription", "Label2"}) {
                const QLabel *label = about.findChild<QLabel *>(QLatin1String(name));
                const QRect g = label->geometry();
                const QString what = QStringLiteral("%1 (%2)").arg(QLatin1String(name), wording);
                QVERIFY2(about.rect().contains(g), qPrintable(what));
                // A wrapping label must fit its text height at its own width; any other label must
                // fit its size hint in both directions.
                if (label->wordWrap())
                    QVERIFY2(label->heightForWidth(g.width()) <= g.height(), qPrintable(what));
                else
                    QVERIFY2(label->sizeHint().width() <= g.width() && label->sizeHint().height() <= g.height(),
                             qPrintable(what));
                QVERIFY2(!g.intersects(button), qPrintable(what));
            }
        };
        // Checked in all three wordings: as opened, after a click, and after a double-click.
        check(QStringLiteral("notice"));
        QLabel *notice = about.findChild<QLabel *>(QStringLiteral("Label2"));
        QTest::mouseClick(notice, Qt::LeftButton);
        check(QStringLiteral("authors"));
        doubleClick(notice);
        check(QStringLiteral("second wording"));
    }
};

// Creates the application object and runs every private slot. The moc include is needed because
// the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
