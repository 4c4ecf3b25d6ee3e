#include "CompanyFixture.h"
#include "MainWindowServices.h"
#include "RecordingPresenter.h"
#include "ShellWindows.h"
#include "StubWindows.h"
#include "TestSupport.h"
#include "TvError.h"
#include "WindowHost.h"
#include "WindowRegistry.h"
#include "frmMain.h"
#include "frmParamSoc.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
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
