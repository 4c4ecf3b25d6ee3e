/*
 * Starts the program in a fixed order: process setup before and after the application object, then
 * the message presenter, bound controls and shell.
 */
#include "BoundControlReader.h"
#include "MessagePresenter.h"
#include "Module1Startup.h"
#include "ProcessSetup.h"
#include "SafeApplication.h"
#include "Shell.h"
#include "WidgetMessagePresenter.h"

int main(int argc, char *argv[])
{
    ProcessSetup::beforeApplication();
    SafeApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvanix"));
    ProcessSetup::withApplication(QCoreApplication::applicationDirPath());
    WidgetMessagePresenter presenter;
    Messages::setPresenter(&presenter);
    BoundControlReader::install();

    Shell::install();
    // A false start skips the event loop and exits with 0.
    const int rc = Module1::Main() ? app.exec() : 0;
    Messages::setPresenter(nullptr);
    return rc;
}
