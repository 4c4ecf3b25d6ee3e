#pragma once

#include "WindowHost.h"
#include "WindowRegistry.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

// The main window's part for the windows of one area: a window the test's window opens by name is
// built for real and shown, and the last one is remembered with its arguments. A window that
// deletes itself when it closes (a print dialog after its command) is only watched; those still
// open go with the host.
class AreaHost final : public WindowHost {
public:
    explicit AreaHost(void (*registerWindows)(WindowRegistry &))
    {
        registerWindows(registry);
        WindowHost::install(this);
    }
    ~AreaHost() override
    {
        WindowHost::uninstall(this);
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
    }
    QWidget *openWindow(const QString &name, const QVariantMap &args, OpenMode) override
    {
        opened << name;
        lastArgs = args;
        last = registry.create(name, args).release();
        windows << last;
        last->show();
        return last;
    }

    WindowRegistry registry;
    QStringList opened;
    QVariantMap lastArgs;
    QPointer<QWidget> last;
    QList<QPointer<QWidget>> windows;
};
