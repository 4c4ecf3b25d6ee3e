#include "CompanyFixture.h"
#include "DbGrid.h"
#include "FacturaFixture.h"
#include "GridDriver.h"
#include "MainWindowServices.h"
#include "RecordingPresenter.h"
#include "ShellWindows.h"
#include "StubWindows.h"
#include "TestSupport.h"
#include "TvError.h"
#include "WindowHost.h"
#include "WindowRegistry.h"
#include "basUtilities.h"
#include "frmMain.h"
#include "frmParamSoc.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with one button that opens another window through the host.
WindowRegistry::Factory opener(const QString &name, const QVariantMap &args, OpenMode mode)
{
    return [name, args, mode](const QVariantMap &) {
        auto *window = new QWidget;
        auto *button = new QPushButton(QStringLiteral("Deschide"), window);
        button->setObjectName(QStringLiteral("cmdDeschide"));
        QObject::connect(button, &QPushButton::clicked, window, [name, args, mode] {
            WindowHost::open(name, args, mode);
        });
        (new QVBoxLayout(window))->addWidget(button);
        return window;
    };
}

MainWindowServices services(const WindowRegistry &registry)
{
    MainWindowServices s = MainWindowServices::standard();
    s.cereriExpirate = [] { return Recordset(); };
    s.trayAvailable = [] { return false; };
    s.windows = &registry;
    return s;
}

QWidget *active(const frmMain &w)
{
    QMdiSubWindow *sub = w.mdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

void click(QWidget *window)
{
    QVERIFY(window);
    QTest::mouseClick(TestSupport::child<QPushButton>(window, QStringLiteral("cmdDeschide")), Qt::LeftButton);
}

}

class tst_WindowHost : public QObject {
    Q_OBJECT

private:
    CompanyFixture m_company;

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        QApplication::setQuitOnLastWindowClosed(false);
        m_company.makeTemplate();
    }

    // A transfer request opens the import order of one of its lines: a window of another area,
    // known to the opener by name only, made from the opener's arguments.
    void opensAnotherAreasWindowWithArguments()
    {
        WindowRegistry registry = StubWindows::registry();
        registry.setFactory(QStringLiteral("frmCerereTransfer"),
                            opener(QStringLiteral("frmComandaImport"), {{QStringLiteral("ID_CerereTransfer"), 12}},
                                   OpenMode::NewChild));
        frmMain w(services(registry));
        w.show();
        QCOMPARE(WindowHost::current(), &w);
        QWidget *request = w.openWindow(QStringLiteral("frmCerereTransfer"), OpenMode::NewChild);
        click(request);
        click(request);
        QCOMPARE(w.mdiArea()->subWindowList().size(), 3);
        QWidget *order = active(w);
        QCOMPARE(order->objectName(), QStringLiteral("frmComandaImport"));
        QCOMPARE(order->windowTitle(), QStringLiteral("Comanda Import"));
        QCOMPARE(order->property(StubWindows::kArgs).toMap(),
                 (QVariantMap{{QStringLiteral("ID_CerereTransfer"), 12}}));
    }

    // The order window opens the real company-parameters window of the setup area; a shared
    // window is brought forward, not made twice.
    void opensARealWindowOfAnotherArea()
    {
        RecordingPresenter presenter;
        m_company.fresh();
        WindowRegistry registry;
        ShellWindows::registerAll(registry);
        registry.setFactory(QStringLiteral("frmComandaImport"),
                            opener(QStringLiteral("frmParamSoc"), {}, OpenMode::SharedChild));
        frmMain w(services(registry));
        w.show();
        QWidget *order = w.openWindow(QStringLiteral("frmComandaImport"), OpenMode::NewChild);
        click(order);
        QVERIFY(qobject_cast<frmParamSoc *>(active(w)));
        QPointer<QWidget> params = active(w);
        w.mdiArea()->setActiveSubWindow(w.mdiArea()->subWindowList().first());
        click(order);
        QCOMPARE(active(w), params.data());
        QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
        QVERIFY(presenter.shown.isEmpty());
        QVERIFY(w.close());
        Connection::closeAll();
    }

    // A child that closes gives the front back to the window it was opened from, not to the
    // child the work area would pick by the order of opening (the first one).
    void closingAChildReturnsToItsOpener()
    {
        WindowRegistry registry = StubWindows::registry();
        registry.setFactory(QStringLiteral("frmSearchForFacturi"), opener(QStringLiteral("frmLstFC"), {}, OpenMode::NewChild));
        frmMain w(services(registry));
        w.show();
        QWidget *invoice = w.openWindow(QStringLiteral("frmFacturaImport"), OpenMode::NewChild);
        QWidget *search = w.openWindow(QStringLiteral("frmSearchForFacturi"), OpenMode::NewChild);
        QCOMPARE(active(w), search);
        click(search);
        QPointer<QWidget> print = active(w);
        QCOMPARE(print->objectName(), QStringLiteral("frmLstFC"));
        print->close();
        QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 2);
        QTRY_COMPARE(active(w), search);
        QVERIFY(invoice->isVisible());

        // Closed by its frame's own button, the same.
        click(search);
        w.mdiArea()->activeSubWindow()->close();
        QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 2);
        QTRY_COMPARE(active(w), search);

        // Closed from behind, it takes the front from nobody.
        click(search);
        print = active(w);
        QPointer<QMdiSubWindow> printFrame = w.mdiArea()->activeSubWindow();
        w.mdiArea()->setActiveSubWindow(w.mdiArea()->subWindowList().first());
        QCOMPARE(active(w), invoice);
        printFrame->close();
        QTRY_VERIFY(!printFrame);
        QCoreApplication::processEvents();
        QCOMPARE(active(w), invoice);
    }

    // The clerk's path: an invoice chosen in the search, printed to the preview from it, the
    // preview closed. The print dialog closes with it and the search comes back in front, on the
    // invoice it stood on, not the invoice window opened before it.
    void previewFromTheSearchReturnsToIt()
    {
        RecordingPresenter presenter;
        basUtilities::setProgramFolder(TestSupport::binDir());
        Connection db = m_company.fresh();
        FacturaFixture::societate(db);
        QList<qint32> keys;
        for (const char *nr : {"F-1", "F-2"}) {
            cBLLFacturaImport f;
            FacturaFixture::Nota n;
            n.depozitare = 100;
            QVERIFY(FacturaFixture::factura(f, QLatin1String(nr)) && f.AddNotaCalculatie(FacturaFixture::nota(db, n)));
            keys << f.Pk();
        }
        WindowRegistry registry;
        ShellWindows::registerAll(registry);
        frmMain w(services(registry));
        w.resize(1200, 900);
        w.show();
        w.openWindow(QStringLiteral("frmFacturaImport"), OpenMode::NewChild);
        QWidget *search = w.openWindow(QStringLiteral("frmSearchForFacturi"), OpenMode::NewChild);
        auto *list = TestSupport::child<DbGrid>(search, QStringLiteral("grdAntete"));
        const int row = GridDriver::rowOf(list, QStringLiteral("ID_FacturaImport"), Value(keys.last()));
        QVERIFY(row >= 0);
        GridDriver::clickCell(list, row, list->column(QStringLiteral("Nr")).index());
        QTest::mouseClick(TestSupport::child<QPushButton>(search, QStringLiteral("cmdTiparire")), Qt::LeftButton);
        QPointer<QWidget> print = active(w);
        QCOMPARE(print->objectName(), QStringLiteral("frmLstFC"));

        bool previewed = false;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&previewed] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == QLatin1String("frmReportPreview")) {
                previewed = true;
                modal->close();
            }
        });
        closer.start(20);
        QTest::mouseClick(TestSupport::child<QPushButton>(print, QStringLiteral("cmdVisualizare")), Qt::LeftButton);
        closer.stop();
        QVERIFY(previewed);
        QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 2);
        QTRY_COMPARE(active(w), search);
        QCOMPARE(list->row(), row);
        QCOMPARE(list->column(QStringLiteral("ID_FacturaImport")).value().toInt(), keys.last());
        QVERIFY(presenter.shown.isEmpty());
        QVERIFY(w.close());
        db = Connection();
        Connection::closeAll();
    }

    // Without a main window there is nobody to open a window: the opener's handler reports it.
    void noHostRefuses()
    {
        {
            WindowRegistry registry = StubWindows::registry();
            frmMain w(services(registry));
            QCOMPARE(WindowHost::current(), &w);
        }
        QCOMPARE(WindowHost::current(), nullptr);
        QVERIFY_THROWS_EXCEPTION(TvError, WindowHost::open(QStringLiteral("frmTerti")));
    }
};

QTEST_MAIN(tst_WindowHost)
#include "tst_windowhost.moc"
