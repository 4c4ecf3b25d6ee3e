#pragma once

#include <QObject>

class QMdiArea;
class QWidget;

// While a child window is active, its own access letters come before the main menu's: Alt+S
// presses the child's "Salvare" instead of opening "Societate". A letter the child does not use
// still opens the menu. A button is pressed as a click presses it: the focus goes to it first, so
// what was typed in the box being left is read and checked, and a refusal there stops the press.
class ChildAccessKeys : public QObject {
    Q_OBJECT
public:
    // Watches the shortcuts of this main window and its child windows in `area`.
    ChildAccessKeys(QWidget *mainWindow, QMdiArea *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_main;
    QMdiArea *m_area;
};
