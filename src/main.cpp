#include "BoundControlReader.h"
#include "Clock.h"
#include "MemoryTuning.h"
#include "MessagePresenter.h"
#include "Module1Startup.h"
#include "ProgramLocale.h"
#include "SafeApplication.h"
#include "Shell.h"
#include "WidgetMessagePresenter.h"

int main(int argc, char *argv[])
{
    MemoryTuning::keepFreedMemory();
    Clock::readZoneOnce();
    SafeApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvanix"));
    ProgramLocale::install(QCoreApplication::applicationDirPath());
    WidgetMessagePresenter presenter;
    Messages::setPresenter(&presenter);
    BoundControlReader::install();

    Shell::install();
    const int rc = Module1::Main() ? app.exec() : 0;
    Messages::setPresenter(nullptr);
    return rc;
}
