/*
 * Wraps every event delivery in notify with try/catch, so an exception thrown by a handler becomes
 * an error box and does not end the program. errorText names the step by the receiver's object
 * name, or its class name, followed by the event type's name. It names the place by the receiver's
 * window and hands everything to ErrorReport::text. report shows the box through MsgBoxEx.
 */
#include "SafeApplication.h"

#include "MessagePresenter.h"
#include "TvError.h"

#include <QEvent>
#include <QMetaEnum>
#include <QWidget>

namespace {

// Reports once at a time: a report whose box itself fails must not recurse.
bool g_reporting = false;

void report(long number, const QString &description, const QObject *receiver, const QEvent *event)
{
    // While a report is in progress, any further error is dropped rather than opening a second
    // box.
    if (g_reporting)
        return;
    g_reporting = true;
    // An exception thrown by the box itself is swallowed, so the flag is reset whatever happens.
    try {
        MsgBoxEx(SafeApplication::errorText(number, description, receiver, event), vbOKOnly | vbCritical);
    } catch (...) {
    }
    g_reporting = false;
}

}

SafeApplication::SafeApplication(int &argc, char **argv) : QApplication(argc, argv) {}

QString SafeApplication::errorText(long number, const QString &description, const QObject *receiver, const QEvent *event)
{
    // valueToKey gives null for a type number that has no name, and then no suffix is added; a
    // null event is looked up as type 0.
    const char *kind = QMetaEnum::fromType<QEvent::Type>().valueToKey(event ? int(event->type()) : 0);
    QString proc = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("?");
    if (receiver && !receiver->objectName().isEmpty())
        proc = receiver->objectName();
    if (kind)
        proc += QLatin1Char('_') + QString::fromLatin1(kind);
    QString where = QStringLiteral("Module SafeApplication");
    // Only a widget receiver names a form; any other receiver leaves the place as this module.
    if (const auto *w = qobject_cast<const QWidget *>(receiver); w && w->window())
        where = QStringLiteral("Form ") + (w->window()->objectName().isEmpty()
                                               ? QString::fromLatin1(w->window()->metaObject()->className())
                                               : w->window()->objectName());
    return ErrorReport::text(number, description, proc, where, 0);
}

bool SafeApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        report(ErrorReport::numberOf(e), ErrorReport::descriptionOf(e), receiver, event);
    } catch (...) {
        report(-1, QStringLiteral("Eroare necunoscuta"), receiver, event);
    }
    // After a caught error the event is reported as not handled.
    return false;
}
