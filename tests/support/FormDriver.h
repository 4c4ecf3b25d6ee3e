#pragma once

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

// Drives a window's boxes as a user does.
namespace FormDriver {

// Shows the window and waits until it is on the screen and active, so that keys go to it; false
// when it never got there.
inline bool showActive(QWidget *w)
{
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return false;
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// Clicks the window's button of that name.
inline void clickButton(QWidget *w, const char *button)
{
    auto *b = w->findChild<QPushButton *>(QString::fromLatin1(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Focuses the box, clears it and types the text key by key.
inline void retype(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

// Clicks a date box on the part of its shown date at that share of the text's width (0.05 the
// day, 0.4 the month, 0.85 the year of "dd/MM/yyyy") and types the text key by key.
inline void clickAndType(QAbstractSpinBox *box, double share, const QString &text)
{
    auto *line = box->findChild<QLineEdit *>();
    const int textWidth = line->fontMetrics().horizontalAdvance(line->text());
    const QPoint at(line->contentsRect().left() + 2 + int(textWidth * share), line->height() / 2);
    QTest::mouseClick(line, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    for (const QChar c : text) {
        QTest::keyClick(box, c.toLatin1());
        QApplication::processEvents();
    }
}

// Presses a progress box's "Anulare" as a user does; a box not yet on the screen (it shows a
// moment after its first text) is cancelled as its button would.
inline void pressAnulare(QProgressDialog &box)
{
    auto *b = box.findChild<QPushButton *>();
    if (b && b->isVisible())
        QTest::mouseClick(b, Qt::LeftButton);
    else
        box.cancel();
}

}
