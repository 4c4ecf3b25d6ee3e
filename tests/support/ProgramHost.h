#pragma once

#include "GridDriver.h"
#include "ShellWindows.h"
#include "WindowHost.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QObject>
#include <QStringList>
#include <QWidget>
#include <QtTest>
#include <memory>
#include <vector>

// The main window's part in a test that walks through several areas: every window of the program
// is built for real when another window opens it; the modal user picker answers with `user`
// ("" cancels it). The windows stay open until the host goes.
class ProgramHost final : public WindowHost {
public:
    ProgramHost()
    {
        ShellWindows::registerAll(registry);
        WindowHost::install(this);
    }
    ~ProgramHost() override
    {
        WindowHost::uninstall(this);
        windows.clear();
    }

    QWidget *openWindow(const QString &name, const QVariantMap &args, OpenMode) override
    {
        opened << name;
        if (name == QLatin1String("frmSelUser")) {
            answerUserPicker(args, user);
            return nullptr;
        }
        if (registry.isPlaceholder(name))
            return nullptr;
        windows.push_back(registry.create(name, args));
        QWidget *w = windows.back().get();
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            qFatal("%s did not show", qPrintable(name));
        return w;
    }

    // Answers the user picker opened with these arguments as a clerk choosing user does ("" cancels).
    static void answerUserPicker(const QVariantMap &args, const QString &user)
    {
        QObject *r = args.value(QStringLiteral("Rezultat")).value<QObject *>();
        r->setProperty("OkPressed", !user.isEmpty());
        r->setProperty("UserName", user);
    }

    // The last window opened by that name, or nullptr.
    QWidget *window(const QString &name) const
    {
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            if ((*it)->objectName() == name)
                return it->get();
        }
        return nullptr;
    }

    WindowRegistry registry;
    QStringList opened;
    QString user;
    std::vector<std::unique_ptr<QWidget>> windows;
};

namespace GridPicker {

// Opens the in-grid drop-down of the cell with F2 and picks the row shown as text, as a click on
// that row of the list does. False when the cell opens no list or the list has no such row.
inline bool pick(DbGrid *grid, int row, const QString &field, const QString &text)
{
    GridDriver::clickCell(grid, row, field);
    QTest::keyClick(grid->view(), Qt::Key_F2);
    QWidget *editor = grid->view()->indexWidget(grid->view()->currentIndex());
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo) {
        qWarning("%s: no list in the cell (%s)", qPrintable(field), editor ? editor->metaObject()->className() : "none");
        return false;
    }
    const int i = combo->findText(text, Qt::MatchFixedString);
    if (i < 0) {
        QStringList items;
        for (int k = 0; k < combo->count(); ++k)
            items << combo->itemText(k);
        qWarning("%s: no %s in [%s]", qPrintable(field), qPrintable(text), qPrintable(items.join(QLatin1Char('|'))));
        return false;
    }
    combo->setCurrentIndex(i);
    emit combo->activated(i);
    return true;
}

}

namespace DateDriver {

// Types a date into a picker as a clerk does: the day selected as a click on it leaves it, then
// day, month and year with the keyboard in the picker's own format.
inline void type(QDateEdit *e, const QDate &d)
{
    e->setFocus();
    e->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(e, d.toString(e->displayFormat()));
}

}
