#pragma once

#include <QString>

// The process as the program sets it up, in one place for the program, its benchmarks and the
// tools that build offices for them, so that what they measure is what the program does.
namespace ProcessSetup {

// Before the application object and any thread: freed memory kept, the time zone read once.
void beforeApplication();
// Once the application object exists: the program's locale and Qt's translations of it.
void withApplication(const QString &programDir);

}
