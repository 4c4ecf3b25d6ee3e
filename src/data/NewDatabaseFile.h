#pragma once

#include <QString>
#include <functional>

// Writes a new database file whole or not at all: fill builds it under a scratch name beside the
// target, which is then renamed without replacing anything. A target that exists already, or
// appears meanwhile, is kept and the call throws TvError 58; a failure leaves no scratch file.
namespace NewDatabaseFile {

void write(const QString &target, const std::function<void(const QString &scratchPath)> &fill);

}
