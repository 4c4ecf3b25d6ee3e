#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// Runs a window's action each time the window becomes the active one: as a top-level window, or
// as a child window of the main window whose frame is activated.
class ActivationWatcher : public QObject {
    Q_OBJECT
public:
    ActivationWatcher(QWidget *window, std::function<void()> onActivate);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void attachFrame();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_frame;
    std::function<void()> m_onActivate;
};
