/*
 * Runs the program's start: it sets the new-company name to "00", installs the icon, shows the
 * splash for gSplashDuration milliseconds, reads the databases path, then runs the login window
 * modally. It returns true only when the login is confirmed and the main window is shown. On a
 * std::exception it shows the error report with the step reached and returns false.
 */
#include "Module1Startup.h"

#include "AppIcon.h"
#include "MessagePresenter.h"
#include "Session.h"
#include "StartupHooks.h"
#include "TvError.h"
#include "basUtilities.h"
#include "frmLogin.h"
#include "frmSplash.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace Module1 {

namespace {

// Milliseconds; setSplashDuration clamps a negative value to 0.
int gSplashDuration = 2000;

}

void setSplashDuration(int milliseconds)
{
    gSplashDuration = milliseconds < 0 ? 0 : milliseconds;
}

bool Main()
{
    int line = 10;
    try {
        gDenumireSocietateNoua = QStringLiteral("00");
        AppIcon::install();
        line = 20;
        {
            frmSplash splash;
            splash.show();
            splash.repaint();
            line = 30;
            // The splash stays painted; nothing the user does reaches the program meanwhile.
            QEventLoop wait;
            QTimer::singleShot(gSplashDuration, &wait, &QEventLoop::quit);
            wait.exec(QEventLoop::ExcludeUserInputEvents);
            splash.close();
        }
        line = 40;
        // The path is set before the login window is created.
        gCaleBazaDate = basUtilities::CaleBazaDateREG();
        line = 50;
        bool ok = false;
        {
            frmLogin login;
            login.exec();
            line = 60;
            // Read while the dialog still exists; it is destroyed at the end of this block.
            ok = login.OK();
        }
        if (!ok)
            return false;
        line = 70;
        QWidget *mainWindow = StartupHooks::frmMain();
        // No main window ends the start with false and no message.
        if (!mainWindow)
            return false;
        mainWindow->show();
        return true;
    } catch (const std::exception &e) {
        MsgBoxEx(ErrorReport::text(ErrorReport::numberOf(e), ErrorReport::descriptionOf(e), QStringLiteral("Main"),
                                   QStringLiteral("Module Module1"), line),
                 vbOKOnly);
        return false;
    }
}

}
