#pragma once

#include <QString>
#include <functional>

class QWidget;

// What the start-up and the login call that tests replace (the version check) or that a higher
// layer installs (the main window, until then a plain frame with the program's caption).
class StartupHooks {
public:
    using VersionCheck = std::function<void(bool Forteaza)>;
    using MainWindowFactory = std::function<QWidget *()>;

    static void setVersionCheck(VersionCheck check);
    static void setMainWindowFactory(MainWindowFactory factory);

    // The version check of the company database; Forteaza asks the upgrade question whatever
    // the stored version.
    static void ComparatieVersiune(bool Forteaza);
    // A new main window (frmMain); the caller shows it and it deletes itself when closed.
    static QWidget *frmMain();
    // The main window's caption: "Zelmar Tolvanix " - company name.
    static QString titlu();

private:
    static VersionCheck &versionCheck();
    static MainWindowFactory &mainWindowFactory();
};
