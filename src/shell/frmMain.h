#pragma once

#include "MainWindowServices.h"
#include "OpenMode.h"
#include "WindowHost.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class frmSysTray;

// The program's main window after login: the whole menu, the child windows, the user in the
// status bar, the company in the caption, its remembered placement and the warning icon. It is
// the window host while it stands.
class frmMain : public QMainWindow, public WindowHost {
    Q_OBJECT

public:
    // Reads the placement, fills the status bar and the caption, enables the menu by the user's
    // type and puts up the warning icon when transfer-request lines expire. Show it maximised.
    explicit frmMain(MainWindowServices services = MainWindowServices::standard(), QWidget *parent = nullptr);
    ~frmMain() override;

    // "Zelmar Tolvanix - " followed by the company's name.
    void titlu();

    // Opens the named window the given way. Returns the window, or nullptr for a modal window
    // (closed again by the time this returns) and when it could not be built.
    QWidget *openWindow(const QString &name, OpenMode mode);
    // The same with the opener's arguments; an open shared child is brought forward as it is.
    QWidget *openWindow(const QString &name, const QVariantMap &args, OpenMode mode) override;
    // The help command of the menu (the help file has no topics of its own).
    void openHelp(int context) override;
    // Shows a window made elsewhere (with arguments of its own, say) the given way; a shared
    // child is known by its object name, and when one of that name is open already it is
    // brought forward and the new window dropped. Same result as openWindow.
    QWidget *showWindow(std::unique_ptr<QWidget> window, OpenMode mode);

    QMdiArea *mdiArea() const { return m_mdi; }
    // The warning icon while it is shown, else nullptr.
    frmSysTray *frm() const { return m_frm.get(); }

    // The settings of the placement: application "Tolvanix", section "Settings".
    static QString settingsApplication();
    static QString settingsSection();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QMenu *addTopMenu(const QString &control, const QString &caption, bool visible, bool callsTitlu);
    QAction *addEntry(QMenu *menu, const QString &control, const QString &caption, bool visible,
                      std::function<void()> action = {});
    QAction *addWindowEntry(QMenu *menu, const QString &control, const QString &caption,
                            const QString &window, OpenMode mode, bool visible = true);
    QAction *addCommandEntry(QMenu *menu, const QString &control, const QString &caption, const QString &command);
    void addSeparator(QMenu *menu, const QString &control, bool visible = true);
    void buildMenus();
    void buildStatusBar();
    void applyUserType(int tipUtilizator);
    void readPlacement();
    void savePlacement();
    void showWarning();
    void updateClock();
    void fillWindowList();
    void tile(Qt::Orientation orientation);
    QWidget *bringForward(const QString &name);
    void fitChildFrame(QMdiSubWindow *child, QSize chosen);
    void bringIntoView(QMdiSubWindow *child);
    static void keepFixedBorder(QWidget *window);
    void execModal(QWidget *window);
    bool closeOtherWindows();

    void frm_SysTrayDoubleClick(int eButton);
    void mnuRenumerotare_Click();
    void mnuRestaurare_Click();
    void mnuHelpContents_Click();
    void mnuHelpAbout_Click();
    void mnuFilePageSetup_Click();

    MainWindowServices m_services;
    QMdiArea *m_mdi = nullptr;
    QMenu *m_mnuWindow = nullptr;
    QList<QAction *> m_windowList;
    QLabel *m_panels[3] = {};
    QTimer *m_clock = nullptr;
    std::unique_ptr<frmSysTray> m_frm;
    QHash<QString, QPointer<QMdiSubWindow>> m_shared;
    // The child last in front, kept while a modal window (a preview) has the front.
    QPointer<QMdiSubWindow> m_front;
};
