/*
 * Holds two case-sensitive, name-keyed tables: windows, each with a caption and an optional
 * factory, and commands, each with an optional body. create turns a window name into a new widget,
 * and run runs a command. A missing factory or body is not an error: create falls back to a
 * PlaceholderWindow, and run shows an information message.
 */
#include "WindowRegistry.h"

#include "MessagePresenter.h"
#include "PlaceholderWindow.h"

void WindowRegistry::addWindow(const QString &name, const QString &caption, Factory factory)
{
    m_windows.insert(name, Entry{caption, std::move(factory)});
}

void WindowRegistry::setFactory(const QString &name, Factory factory)
{
    // operator[] creates an entry with an empty caption when the name was never declared.
    // caption() then returns an empty string rather than the name.
    m_windows[name].factory = std::move(factory);
}

void WindowRegistry::addCommand(const QString &name, Command command)
{
    m_commands.insert(name, std::move(command));
}

bool WindowRegistry::hasWindow(const QString &name) const
{
    return m_windows.contains(name);
}

bool WindowRegistry::isPlaceholder(const QString &name) const
{
    const auto it = m_windows.constFind(name);
    return it == m_windows.cend() || !it->factory;
}

QString WindowRegistry::caption(const QString &name) const
{
    const auto it = m_windows.constFind(name);
    return it == m_windows.cend() ? name : it->caption;
}

QStringList WindowRegistry::windowNames() const
{
    // The keys are sorted because QHash order is arbitrary.
    QStringList names = m_windows.keys();
    names.sort();
    return names;
}

std::unique_ptr<QWidget> WindowRegistry::create(const QString &name, const QVariantMap &args) const
{
    std::unique_ptr<QWidget> window;
    const auto it = m_windows.constFind(name);
    if (it != m_windows.cend() && it->factory)
        window.reset(it->factory(args));
    // A factory that returns nullptr also ends up as a placeholder.
    if (!window)
        window = std::make_unique<PlaceholderWindow>(caption(name));
    window->setObjectName(name);
    return window;
}

bool WindowRegistry::hasCommand(const QString &name) const
{
    return m_commands.contains(name);
}

QStringList WindowRegistry::commandNames() const
{
    QStringList names = m_commands.keys();
    names.sort();
    return names;
}

void WindowRegistry::run(const QString &name, QWidget *owner) const
{
    const auto it = m_commands.constFind(name);
    if (it != m_commands.cend() && *it) {
        (*it)(owner);
        return;
    }
    MsgBoxEx(QStringLiteral("Aceasta comanda nu este disponibila in versiunea de fata."), vbInformation);
}
