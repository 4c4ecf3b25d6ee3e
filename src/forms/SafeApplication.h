#pragma once

#include <QApplication>

// The program's application object with the last-resort net: an error that escapes an event
// handler is reported with the common error text and the program goes on, so no window's unsaved
// work is lost to it.
class SafeApplication : public QApplication {
    Q_OBJECT
public:
    SafeApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The report of an escaped error: the event's kind and the receiver name the step.
    static QString errorText(long number, const QString &description, const QObject *receiver, const QEvent *event);
};
