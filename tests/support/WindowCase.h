#pragma once

#include "CompanyFixture.h"
#include "Connection.h"
#include "FormDriver.h"
#include "RecordingPresenter.h"
#include "Recordset.h"
#include "TestSupport.h"
#include "WindowRegistry.h"
#include "basUtilities.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSize>
#include <QStringList>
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

    // initTestCase() of a window that prints or shows pictures: the company template, and the
    // build's program folder with its lst/ and BMP/.
    void prepareWithProgramFolder()
    {
        fixture.prepare();
        basUtilities::setProgramFolder(TestSupport::binDir());
    }

    // cleanup(): the window closed, then the company let go.
    void closeWindowAndCompany()
    {
        form.reset();
        db = Connection();
        Connection::closeAll();
    }

    template <typename T>
    T *child(const QString &name) const
    {
        return TestSupport::child<T>(form.get(), name);
    }
    template <typename T>
    T *child(const char *name) const
    {
        return child<T>(QString::fromLatin1(name));
    }
    // Shows the window made into `form` and waits until it is on the screen.
    void showForm()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    // Opens the window by its name as the menu does, from the registry the area's windows are
    // registered into, at that size (its own when none), and shows it. For a WindowCase<QWidget>.
    void openRegistered(void (*registerWindows)(WindowRegistry &), const char *name, QSize size = {})
    {
        WindowRegistry registry;
        registerWindows(registry);
        QVERIFY(!registry.isPlaceholder(QString::fromLatin1(name)));
        form = registry.create(QString::fromLatin1(name));
        if (size.isValid())
            form->resize(size);
        showForm();
    }
    // The window's own button of that name: a filter control inside it has buttons of the same names.
    QPushButton *button(const char *name) const
    {
        for (QPushButton *b : form->template findChildren<QPushButton *>(QLatin1String(name))) {
            bool inFilter = false;
            for (QObject *p = b->parent(); p && !inFilter; p = p->parent())
                inFilter = p->inherits("WhereBuilder");
            if (!inFilter)
                return b;
        }
        return nullptr;
    }
    void click(const char *name)
    {
        QPushButton *b = button(name);
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The rows the query reads, each as its columns' texts joined by spaces, the rows by '|'.
    QString storedRows(const char *sql) const
    {
        QStringList out;
        for (Recordset rs = db.query(QString::fromLatin1(sql)); !rs.eof(); rs.moveNext()) {
            QStringList row;
            for (int c = 0; c < rs.fieldCount(); ++c)
                row << rs.value(c).toString();
            out << row.join(QLatin1Char(' '));
        }
        return out.join(QLatin1Char('|'));
    }
    // A column of the row of `table` whose `keyColumn` holds `key`, as the window left it stored.
    Value storedIn(const char *table, const char *keyColumn, const QString &column, const Value &key) const
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, QLatin1String(table), QLatin1String(keyColumn)),
                         {key});
    }
    void type(const char *box, const QString &text) { type(child<QLineEdit>(box), text); }
    // Picks the entry of the combo box from its list, as a click on it does.
    void pick(const char *box, const QString &text)
    {
        auto *c = child<QComboBox>(box);
        const int i = c->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    void type(QLineEdit *box, const QString &text) { FormDriver::retype(box, text); }
};
