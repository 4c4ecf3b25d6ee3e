/*
 * Runs the program's process setup in two stages, the first before the application object exists.
 */
#include "ProcessSetup.h"

#include "Clock.h"
#include "MemoryTuning.h"
#include "ProgramLocale.h"

namespace ProcessSetup {

void beforeApplication()
{
    MemoryTuning::keepFreedMemory();
    Clock::readZoneOnce();
}

void withApplication(const QString &programDir)
{
    ProgramLocale::install(programDir);
}

}
