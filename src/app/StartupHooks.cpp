/*
 * Keeps two replaceable callbacks in function-local statics: the version check, which defaults to
 * basParamSoc::ComparatieVersiune, and the main-window factory, which is empty by default. The
 * public calls run whichever callback is installed. When no factory is installed, frmMain builds a
 * plain 800 by 600 frame whose title carries the company name.
 */
#include "StartupHooks.h"

#include "ComparatieVersiune.h"
#include "Session.h"

#include <QMainWindow>

StartupHooks::VersionCheck &StartupHooks::versionCheck()
{
    static VersionCheck check = [](bool Forteaza) { basParamSoc::ComparatieVersiune(Forteaza); };
    return check;
}

StartupHooks::MainWindowFactory &StartupHooks::mainWindowFactory()
{
    static MainWindowFactory factory;
    return factory;
}

void StartupHooks::setVersionCheck(VersionCheck check)
{
    versionCheck() = std::move(check);
}

void StartupHooks::setMainWindowFactory(MainWindowFactory factory)
{
    mainWindowFactory() = std::move(factory);
}

void StartupHooks::ComparatieVersiune(bool Forteaza)
{
    // An empty callback, for example after setVersionCheck({}), makes the check do nothing.
    if (versionCheck())
        versionCheck()(Forteaza);
}

QString StartupHooks::titlu()
{
    return QStringLiteral("Zelmar Tolvanix - ") + gDenumireSocietate;
}

QWidget *StartupHooks::frmMain()
{
    QWidget *w = nullptr;
    if (mainWindowFactory()) {
        w = mainWindowFactory()();
    } else {
        auto *frame = new QMainWindow;
        frame->setObjectName(QStringLiteral("frmMain"));
        frame->setWindowTitle(titlu());
        frame->resize(800, 600);
        w = frame;
    }
    // A factory may return null. Only a real widget is marked to delete itself when closed.
    if (w)
        w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}
