#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

// Starts this test program again as another workstation with the arguments its main() reads; its
// messages (standard error) are dropped, and its standard output too unless the test reads what it
// answers there. The owner deletes it.
inline QProcess *startWorkstation(QObject *owner, const QStringList &args, bool readsOutput = false)
{
    auto *p = new QProcess(owner);
    if (!readsOutput)
        p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start(QCoreApplication::applicationFilePath(), args);
    if (!p->waitForStarted())
        qFatal("workstation did not start");
    return p;
}
