#pragma once

#include <QObject>

class QWidget;

// Makes a window open maximised: at its first showing, the main window's child frame that holds
// it, or the window itself when it stands alone.
class OpenMaximized : public QObject {
    Q_OBJECT
public:
    explicit OpenMaximized(QWidget *window);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool m_done = false;
};
