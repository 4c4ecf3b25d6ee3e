/*
 * Gathers the clerk's open windows from the application's top-level widgets. A top-level that
 * holds an MDI area adds the content widgets of its subwindows, and any other visible window or
 * dialog is listed itself, sorted by caption. caption falls back from the window's title to its
 * MDI frame's title and then to the kListCaption property, and captions joins those for display.
 * isActive and bringForward handle a window inside an MDI frame through its frame and area, and a
 * standalone window directly.
 */
#include "OpenWindows.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <QWidget>
#include <algorithm>

namespace OpenWindows {

const char kListCaption[] = "tvListCaption";

namespace {

QMdiSubWindow *frameOf(const QWidget *window)
{
    // The frame is the direct parent because a widget placed in an MDI area is wrapped by a
    // QMdiSubWindow; a null window, or one not in an area, yields null.
    return window ? qobject_cast<QMdiSubWindow *>(window->parentWidget()) : nullptr;
}

// A window of its own a clerk can see: no menu, tooltip or other helper of the toolkit.
bool isClerksWindow(const QWidget *top)
{
    // Only visible widgets whose type is exactly Window or Dialog pass; popups, tooltips and other
    // helper types carry other type values.
    const Qt::WindowType type = top->windowType();
    return top->isVisible() && (type == Qt::Window || type == Qt::Dialog);
}

}

QList<QWidget *> list(const QWidget *except)
{
    QList<QWidget *> children;
    QList<QWidget *> others;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == except || !isClerksWindow(top))
            continue;
        // A top-level that holds an MDI area is not listed itself, only its children.
        const QList<QMdiArea *> areas = top->findChildren<QMdiArea *>();
        if (areas.isEmpty()) {
            others << top;
            continue;
        }
        // A subwindow with no content widget is skipped, and so is the excluded window when it is
        // a child.
        for (const QMdiArea *area : areas)
            for (QMdiSubWindow *sub : area->subWindowList())
                if (sub->widget() && sub->widget() != except)
                    children << sub->widget();
    }
    // The toolkit keeps its windows in no fixed order: the list reads the same each time.
    std::stable_sort(others.begin(), others.end(), [](const QWidget *a, const QWidget *b) {
        // The comparison ignores case, and stable_sort keeps windows with equal captions in the
        // order the toolkit gave them.
        return caption(a).compare(caption(b), Qt::CaseInsensitive) < 0;
    });
    // The children come first, in the order the area reports them, and the standalone windows
    // follow.
    return children + others;
}

QString caption(const QWidget *window)
{
    if (!window)
        return QString();
    QString text = window->windowTitle();
    // A title of blanks only counts as empty, so a child without a title of its own falls back to
    // its frame's title, and then to the property.
    if (text.trimmed().isEmpty())
        if (const QMdiSubWindow *frame = frameOf(window))
            text = frame->windowTitle();
    if (text.trimmed().isEmpty())
        text = window->property(kListCaption).toString();
    return text.trimmed();
}

QString captions(const QWidget *except)
{
    QStringList texts;
    for (const QWidget *w : list(except))
        texts << caption(w);
    // Windows without a caption are dropped, and a caption shared by two windows appears once: two
    // windows titled "Report" give just "Report". The duplicate check is case-sensitive.
    texts.removeAll(QString());
    texts.removeDuplicates();
    return texts.join(QStringLiteral(", "));
}

bool isActive(const QWidget *window)
{
    // A child counts as active when its frame is the area's active subwindow, even while the main
    // window is not the screen's active window.
    if (const QMdiSubWindow *frame = frameOf(window))
        return frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame;
    // A standalone window is compared with the application's active window; a null window gives
    // false.
    return window && window == QApplication::activeWindow();
}

void bringForward(QWidget *window)
{
    if (!window)
        return;
    if (QMdiSubWindow *frame = frameOf(window)) {
        // A minimised frame is first restored to its normal size, then shown.
        if (frame->isMinimized())
            frame->showNormal();
        frame->show();
        if (QMdiArea *area = frame->mdiArea()) {
            // The main window that holds the area is raised and activated before the frame is made
            // the area's active subwindow, so the child comes forward inside a window that is in
            // front itself.
            area->window()->raise();
            area->window()->activateWindow();
            area->setActiveSubWindow(frame);
        }
        frame->raise();
        return;
    }
    // The standalone window is treated the same way: restored when minimised, then shown, raised
    // and activated.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

}
