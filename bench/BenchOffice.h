#pragma once

#include "Connection.h"
#include "OfficeGenerator.h"
#include "TemplateDb.h"
#include "app/clsCompareBD.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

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

// A posted office of `invoices` invoices copied into dir (the benchmark may write to it), brought
// up to this build's structure as a login brings an older database up (missing indexes added).
// The office comes from the folder TOLVANIX_BENCH_OFFICES (office-N.mdb, made there when missing,
// so that other benchmarks and runs share it), or from `kept` when that file exists, or is made.
// Leaves the session on the copy.
inline QString benchOfficeCopy(const QString &dir, int invoices, const QString &kept = {})
{
    const QString copy = QDir(dir).filePath(QStringLiteral("Zelmar%1.mdb").arg(invoices));
    if (QFile::exists(copy)) {
        OfficeGenerator::sesiune(copy);
        return copy;
    }
    const QString shared = qEnvironmentVariable("TOLVANIX_BENCH_OFFICES");
    QString source = !shared.isEmpty() ? QDir(shared).filePath(QStringLiteral("office-%1.mdb").arg(invoices)) : kept;
    if (!source.isEmpty() && QFile::exists(source)) {
        QFile::copy(source, copy);
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    } else {
        OfficeGenerator::Options opt;
        opt.invoices = invoices;
        generateBenchOffice(copy, opt);
        if (!source.isEmpty())
            QFile::copy(copy, source);
    }
    const QString reference = QDir(dir).filePath(QStringLiteral("reference.mdb"));
    if (!QFile::exists(reference))
        TemplateDb::create(reference);
    clsCompareBD(copy, reference).ComparaBazeDate();
    Connection::closeAll();
    OfficeGenerator::sesiune(copy);
    return copy;
}

// The office of `invoices` invoices a benchmark keeps for the whole run (Office has a `path`), the
// session on it: copied by benchOfficeCopy on the first call, when `learn` reads from it what the
// benchmark needs.
template <typename Office, typename Learn>
Office &benchOffice(int invoices, Learn learn, const QString &kept = {})
{
    static QTemporaryDir dir;
    static std::map<int, Office> offices;
    Office &o = offices[invoices];
    if (!o.path.isEmpty()) {
        OfficeGenerator::sesiune(o.path);
        return o;
    }
    o.path = benchOfficeCopy(dir.path(), invoices, kept);
    learn(o);
    return o;
}
