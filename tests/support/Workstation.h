#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

// Starts this test program again as another workstation with the arguments its main() reads; its
// output (the messages that workstation is shown) is dropped. The owner deletes it.
inline QProcess *startWorkstation(QObject *owner, const QStringList &args)
{
    auto *p = new QProcess(owner);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start(QCoreApplication::applicationFilePath(), args);
    if (!p->waitForStarted())
        qFatal("workstation did not start");
    return p;
}
