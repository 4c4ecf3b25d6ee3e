#pragma once

#include <QLineEdit>
#include <QtTest>

// Drives a window's boxes as a user does.
namespace FormDriver {

// Focuses the box, clears it and types the text key by key.
inline void retype(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

}
