/*
 * Keeps one process-wide host pointer that the static open and help forward to. The destructor
 * uninstalls the host, so a destroyed host is not left installed. open throws TvError 91 with the
 * window's name when no host is there, while help does nothing.
 */
#include "WindowHost.h"

#include "TvError.h"

namespace {

WindowHost *g_host = nullptr;

}

WindowHost::~WindowHost()
{
    uninstall(this);
}

void WindowHost::openHelp(int)
{
}

WindowHost *WindowHost::current()
{
    return g_host;
}

void WindowHost::install(WindowHost *host)
{
    g_host = host;
}

void WindowHost::uninstall(WindowHost *host)
{
    if (g_host == host)
        g_host = nullptr;
}

QWidget *WindowHost::open(const QString &name, const QVariantMap &args, OpenMode mode)
{
    if (!g_host)
        throw TvError(91, QStringLiteral("Fereastra %1 nu poate fi deschisa: fereastra principala lipseste").arg(name));
    return g_host->openWindow(name, args, mode);
}

void WindowHost::help(int context)
{
    if (g_host)
        g_host->openHelp(context);
}
