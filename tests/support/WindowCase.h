#pragma once

#include "CompanyFixture.h"
#include "Connection.h"
#include "FormDriver.h"
#include "RecordingPresenter.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

// What a window's test keeps from case to case: the company, the messages the window shows and
// the window itself, whose children it finds by name and whose buttons and boxes it works as a
// clerk does. The test fills and empties them in init() and cleanup().
template <typename Form>
class WindowCase {
protected:
    CompanyFixture fixture;
    Connection db;
    std::unique_ptr<RecordingPresenter> msgs;
    std::unique_ptr<Form> form;

    template <typename T>
    T *child(const char *name) const
    {
        return TestSupport::child<T>(form.get(), QString::fromLatin1(name));
    }
    // Shows the window made into `form` and waits until it is on the screen.
    void showForm()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void click(const char *button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    void type(const char *box, const QString &text) { FormDriver::retype(child<QLineEdit>(box), text); }
};
