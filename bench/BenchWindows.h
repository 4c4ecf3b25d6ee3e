#pragma once

#include "BenchProcess.h"
#include "BenchRatio.h"
#include "Connection.h"
#include "app/basUtilities.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QString>

#include <benchmark/benchmark.h>
#include <functional>
#include <vector>

// The main of a benchmark that opens windows: the process as the program sets it up (offscreen), its folder
// (its templates), the figures beside their baselines at the end; the file it wrote, if any, removed.
// then runs after the benchmarks, in the same process (e.g. the same work measured in turns).
inline int runWindowBenchmarks(int argc, char **argv, std::vector<RatioReporter::Pair> pairs,
                               RatioReporter::Clock clock = RatioReporter::Clock::Cpu, const QString &written = {},
                               const std::function<void()> &then = {})
{
    const BenchProcess process(argc, argv, BenchProcess::Kind::Widgets);
    basUtilities::setProgramFolder(QStringLiteral(TOLVANIX_BIN_DIR));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(pairs), clock);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (then)
        then();
    Connection::closeAll();
    if (!written.isEmpty())
        QFile::remove(written);
    return 0;
}
