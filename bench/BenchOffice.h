#pragma once

#include "OfficeGenerator.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// The number of invoices of a benchmark's office: TOLVANIX_BENCH_INVOICES when set, else byDefault.
inline int benchInvoices(int byDefault)
{
    const int n = qEnvironmentVariableIntValue("TOLVANIX_BENCH_INVOICES");
    return n > 0 ? n : byDefault;
}

// Makes the office with mkoffice's generator, its progress on stderr (a large office takes minutes).
inline void generateBenchOffice(const QString &path, const OfficeGenerator::Options &options)
{
    QElapsedTimer t;
    t.start();
    OfficeGenerator::genereaza(path, options, [&](int done, int total) {
        if (done % 500 == 0 || done == total)
            std::fprintf(stderr, "\rmkoffice: facturi %d / %d (%.0f s)", done, total, t.elapsed() / 1000.0);
    });
    std::fprintf(stderr, "\n");
}
