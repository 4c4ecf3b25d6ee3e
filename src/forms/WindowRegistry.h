#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class QWidget;

// Makes the program's windows and runs its commands by name ("frmTerti", "basUtilities.Salvare"),
// so neither the menus nor a window that opens another need know which of them are built yet or
// which area holds them: each window area declares its own. A window without a factory comes out
// as a placeholder with the window's own caption, a command without a body tells the user that it
// is not available yet.
class WindowRegistry {
public:
    // Makes a new window without parent from the opener's arguments (empty from a menu); the
    // caller takes it. It may throw (TvError or another std::exception) when the window cannot be
    // built.
    using Factory = std::function<QWidget *(const QVariantMap &args)>;
    // Runs a command; owner is the window that the command's messages and dialogs belong to.
    using Command = std::function<void(QWidget *owner)>;

    // The factory of a window that takes no arguments.
    template <typename W>
    static Factory plain()
    {
        return [](const QVariantMap &) -> QWidget * { return new W; };
    }

    // Declares a window with the caption its placeholder shows; an empty factory keeps the
    // placeholder. Declaring a name again replaces its entry.
    void addWindow(const QString &name, const QString &caption, Factory factory = {});
    // Gives a declared (or new) window its real factory, keeping the declared caption.
    void setFactory(const QString &name, Factory factory);
    void addCommand(const QString &name, Command command = {});

    bool hasWindow(const QString &name) const;
    bool isPlaceholder(const QString &name) const;
    QString caption(const QString &name) const;
    QStringList windowNames() const;

    // A new window whose object name is the window's name; a placeholder when no factory was
    // given. An unknown name also gives a placeholder, captioned with the name.
    std::unique_ptr<QWidget> create(const QString &name, const QVariantMap &args = {}) const;

    bool hasCommand(const QString &name) const;
    QStringList commandNames() const;
    // Runs the command; a command without a body shows that it is not available yet.
    void run(const QString &name, QWidget *owner) const;

private:
    struct Entry {
        QString caption;
        Factory factory;
    };
    QHash<QString, Entry> m_windows;
    QHash<QString, Command> m_commands;
};
