#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

// Workstations of other system users of a shared office: this test program started again through
// setpriv under another user and group, with the umask users have.
namespace SystemUsers {

// The groups a user is given beside its own: none, or the office's.
inline QStringList groupsArgs(int officeGroup)
{
    return officeGroup < 0 ? QStringList{"--clear-groups"} : QStringList{QString("--groups=%1").arg(officeGroup)};
}

// Whether this program can start workstations as other system users: as root, with setpriv, and
// from a folder such a user may reach (a checkout in root's home may not be).
inline bool canChangeUser(int officeGroup = -1)
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
        return false;
    return QProcess::execute("setpriv", QStringList{"--reuid=65534", "--regid=65534"} + groupsArgs(officeGroup)
                                            + QStringList{"test", "-x", QCoreApplication::applicationFilePath()})
           == 0;
}

// The user's workstation, of its own group (the user's number) and the office's when given; it
// answers on its output. The owner deletes it.
inline QProcess *startAs(QObject *owner, uid_t user, const QStringList &args, int officeGroup = -1)
{
    auto *p = new QProcess(owner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", "/tmp");
    p->setProcessEnvironment(env);
    p->setStandardErrorFile(QProcess::nullDevice());
    p->setChildProcessModifier([] { ::umask(022); });
    p->start("setpriv", QStringList{QString("--reuid=%1").arg(user), QString("--regid=%1").arg(user)} + groupsArgs(officeGroup)
                            + QStringList{QCoreApplication::applicationFilePath()} + args);
    if (!p->waitForStarted())
        qFatal("workstation did not start");
    return p;
}

// The first line a workstation answers.
inline QByteArray firstLine(QProcess *p, int msecs = 60000)
{
    QDeadlineTimer wait(msecs);
    QByteArray out;
    while (!out.contains('\n') && !wait.hasExpired() && p->state() == QProcess::Running) {
        p->waitForReadyRead(1000);
        out += p->readAllStandardOutput();
    }
    out += p->readAllStandardOutput();
    return out.trimmed();
}

}
