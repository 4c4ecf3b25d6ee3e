#pragma once

// A workstation that stalls, dies or fails at a known point of its work: the first file call of a
// kind (a write: to a file whose path the trap accepts) whose path (and second path, for a rename
// or a link) a trap accepts stops the process
// (SIGSTOP, as a loaded computer or a share that answers late stalls it), kills it (SIGKILL) or
// fails with an error; a trap that is not `once` fails every such call (a share without the call). The test program defines the calls itself, so the program's own code and Qt's reach them
// before the C library's. Include this header in one file of a test program only.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

enum class TrapCall { Flock, Rename, Link, Unlink, Write };
enum class TrapAction { Stop, Kill, Fail };

struct CallTrap {
    TrapCall call;
    std::function<bool(const QByteArray &path, const QByteArray &to)> when;
    TrapAction action;
    int error = EIO;
    bool once = true;
};

namespace CallTraps {

inline std::vector<CallTrap> &armed()
{
    static std::vector<CallTrap> traps;
    return traps;
}

// Sets the trap.
inline void arm(CallTrap trap)
{
    armed().push_back(std::move(trap));
}

// Whether the call goes on to the C library; false with errno set when a trap fails it.
inline bool pass(TrapCall call, const char *path, const char *to = nullptr)
{
    auto &traps = armed();
    for (auto it = traps.begin(); it != traps.end(); ++it) {
        if (it->call != call || !it->when(QByteArray(path ? path : ""), QByteArray(to ? to : "")))
            continue;
        const CallTrap trap = *it;
        if (trap.once)
            traps.erase(it);
        if (trap.action == TrapAction::Fail) {
            errno = trap.error;
            return false;
        }
        ::raise(trap.action == TrapAction::Stop ? SIGSTOP : SIGKILL);
        return true;
    }
    return true;
}

// Whether a trap of that kind is set: a write looks its file's path up only then.
inline bool armedFor(TrapCall call)
{
    for (const CallTrap &trap : armed())
        if (trap.call == call)
            return true;
    return false;
}

inline QByteArray pathOf(int fd)
{
    char path[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + QByteArray::number(fd)).constData(), path, sizeof path);
    return n > 0 ? QByteArray(path, int(n)) : QByteArray();
}

template<typename F>
F real(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The workstation's state letter as the kernel shows it ('T' once it has stopped); 0 when gone.
inline char stateOf(QProcess *p)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(p->processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const int end = text.lastIndexOf(')');
    return end > 0 && end + 2 < text.size() ? text.at(end + 2) : 0;
}

// Waits until the workstation has stopped at its trap; false when it did not within the time.
inline bool waitUntilStopped(QProcess *p, int msecs = 30000)
{
    return QTest::qWaitFor([p] { return p->state() != QProcess::Running || stateOf(p) == 'T'; }, msecs) && stateOf(p) == 'T';
}

inline void resume(QProcess *p)
{
    ::kill(pid_t(p->processId()), SIGCONT);
}

}

extern "C" {

int flock(int fd, int operation) noexcept
{
    if (!(operation & LOCK_UN) && !CallTraps::armed().empty() && !CallTraps::pass(TrapCall::Flock, CallTraps::pathOf(fd).constData()))
        return -1;
    return CallTraps::real<int (*)(int, int)>("flock")(fd, operation);
}

int rename(const char *from, const char *to) noexcept
{
    if (!CallTraps::armed().empty() && !CallTraps::pass(TrapCall::Rename, from, to))
        return -1;
    return CallTraps::real<int (*)(const char *, const char *)>("rename")(from, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags) noexcept
{
    if (!CallTraps::armed().empty() && !CallTraps::pass(TrapCall::Rename, from, to))
        return -1;
    return CallTraps::real<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2")(fromDir, from, toDir, to, flags);
}

int link(const char *from, const char *to) noexcept
{
    if (!CallTraps::armed().empty() && !CallTraps::pass(TrapCall::Link, from, to))
        return -1;
    return CallTraps::real<int (*)(const char *, const char *)>("link")(from, to);
}

int unlink(const char *path) noexcept
{
    if (!CallTraps::armed().empty() && !CallTraps::pass(TrapCall::Unlink, path))
        return -1;
    return CallTraps::real<int (*)(const char *)>("unlink")(path);
}

ssize_t write(int fd, const void *buf, size_t n)
{
    static const auto next = CallTraps::real<ssize_t (*)(int, const void *, size_t)>("write");
    if (!CallTraps::armed().empty() && CallTraps::armedFor(TrapCall::Write) && !CallTraps::pass(TrapCall::Write, CallTraps::pathOf(fd).constData()))
        return -1;
    return next(fd, buf, n);
}

}
