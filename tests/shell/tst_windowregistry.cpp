/*
 * Tests how the window registry builds windows and runs commands, and how the tray icon handles
 * its tooltip and clicks. A name registered with only a caption yields a placeholder window with
 * that caption as its title. A factory set for a name replaces the placeholder and receives the
 * arguments given to create, and an exception it throws passes out of create. A command run with
 * nothing added under its name shows one information box; once a command is added, run calls it
 * with the owner widget instead.
 */
#include "PlaceholderWindow.h"
#include "RecordingPresenter.h"
#include "StubWindows.h"
#include "TestSupport.h"
#include "TvError.h"
#include "WindowRegistry.h"
#include "frmSysTray.h"

#include <QLabel>
#include <QSystemTrayIcon>
#include <QtTest>

class tst_WindowRegistry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::isolate(); }

    void placeholderCarriesCaption()
    {
        WindowRegistry r;
        r.addWindow(QStringLiteral("frmFacturaImport"), QStringLiteral("Factura Client "));
        r.addWindow(QStringLiteral("frmRestaurare"), QStringLiteral("Restaurare baza de date ..."));
        // A name given only a caption counts as a placeholder, and its window is titled with the
        // caption as stored, trailing space included.
        QVERIFY(r.isPlaceholder(QStringLiteral("frmFacturaImport")));
        auto window = r.create(QStringLiteral("frmFacturaImport"));
        QVERIFY(qobject_cast<PlaceholderWindow *>(window.get()));
        QCOMPARE(window->objectName(), QStringLiteral("frmFacturaImport"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Factura Client "));
        QCOMPARE(r.create(QStringLiteral("frmRestaurare"))->windowTitle(), QStringLiteral("Restaurare baza de date ..."));
        // A name never added still yields a window, titled with the name itself.
        QCOMPARE(r.create(QStringLiteral("frmNecunoscut"))->windowTitle(), QStringLiteral("frmNecunoscut"));
    }

    void factoryReplacesPlaceholder()
    {
        WindowRegistry r = StubWindows::registry();
        r.addWindow(QStringLiteral("frmTari"), QStringLiteral("Tari"));
        int made = 0;
        QVariantMap seen;
        r.setFactory(QStringLiteral("frmTari"), [&made, &seen](const QVariantMap &args) {
            seen = args;
            ++made;
            auto *w = new QLabel(QStringLiteral("tari"));
            w->setWindowTitle(QStringLiteral("Tari"));
            return w;
        });
        // Setting a factory clears the placeholder state, while the caption from addWindow stays.
        QVERIFY(!r.isPlaceholder(QStringLiteral("frmTari")));
        QCOMPARE(r.caption(QStringLiteral("frmTari")), QStringLiteral("Tari"));
        auto window = r.create(QStringLiteral("frmTari"), {{QStringLiteral("COD"), 40}});
        QCOMPARE(made, 1);
        QCOMPARE(seen.value(QStringLiteral("COD")).toInt(), 40);
        QVERIFY(qobject_cast<QLabel *>(window.get()));
        // The registry gives the window the registered name as its objectName, although the
        // factory never set one.
        QCOMPARE(window->objectName(), QStringLiteral("frmTari"));

        // frmVama gets a factory without a caption; the TvError it throws is not caught by create.
        r.setFactory(QStringLiteral("frmVama"), [](const QVariantMap &) -> QWidget * { throw TvError(3024, QStringLiteral("lipsa")); });
        QVERIFY_THROWS_EXCEPTION(TvError, r.create(QStringLiteral("frmVama")));
    }

    void commands()
    {
        WindowRegistry r = StubWindows::registry();
        RecordingPresenter presenter;
        // Run before any command is added here, so the RecordingPresenter records the single box
        // this produces.
        r.run(QStringLiteral("basUtilities.Salvare"), nullptr);
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().buttons, int(vbInformation));

        QWidget owner;
        QWidget *seen = nullptr;
        r.addCommand(QStringLiteral("basUtilities.Salvare"), [&seen](QWidget *o) { seen = o; });
        r.run(QStringLiteral("basUtilities.Salvare"), &owner);
        QCOMPARE(seen, &owner);
        // The count stays at 1, so running an added command shows no box.
        QCOMPARE(presenter.shown.size(), 1);
    }

    void trayTooltipCapacity()
    {
        frmSysTray tray;
        QCOMPARE(tray.ToolTip(), QStringLiteral("Program de gestiune comerciala pentru comisionari vamali"));
        tray.setToolTip(QString(200, QLatin1Char('x')));
        // A 200-character tooltip is cut to its first 127 characters, and one of exactly 127 is
        // kept whole.
        QCOMPARE(tray.ToolTip(), QString(127, QLatin1Char('x')));
        tray.setToolTip(QString(127, QLatin1Char('y')));
        QCOMPARE(tray.ToolTip().size(), 127);
        QSignalSpy clicks(&tray, &frmSysTray::SysTrayDoubleClick);
        // A context activation emits nothing; only the double click counts, and it carries the
        // argument 1.
        emit tray.trayIcon()->activated(QSystemTrayIcon::Context);
        emit tray.trayIcon()->activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.first().first().toInt(), 1);
    }
};

QTEST_MAIN(tst_WindowRegistry)
#include "tst_windowregistry.moc"
