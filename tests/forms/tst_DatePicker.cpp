#include "FormDriver.h"
#include "RecordingPresenter.h"
#include "TestSupport.h"

#include "forms/DatePicker.h"
#include "forms/LeaveValidator.h"
#include "forms/NullableDateEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// A date typed into the picker with its separators, from the day section as a click on the day
// leaves it: a section its digits fill hands on to the next, and the separator after it does not
// skip a section.
class tst_DatePicker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::isolate(); }

    void typedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("whole date") << "01.03.2026" << QDate(2026, 3, 1);
        QTest::newRow("last day") << "31.12.2025" << QDate(2025, 12, 31);
        QTest::newRow("digits only") << "15042026" << QDate(2026, 4, 15);
        QTest::newRow("one-digit day and month") << "5.6.2026" << QDate(2026, 6, 5);
        QTest::newRow("other separator") << "07/08/2026" << QDate(2026, 8, 7);
    }
    void typedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        DatePicker picker(QDate(2026, 1, 1));
        QCOMPARE(typeInto(&picker, typed), date);
    }

    // The date box that may be empty types the same way once it holds a date.
    void nullableBoxTypesWholeDates()
    {
        NullableDateEdit box;
        box.setDate(QDate(2026, 1, 1));
        auto *picker = qobject_cast<DatePicker *>(box.dateEdit());
        QVERIFY(picker);
        QCOMPARE(typeInto(picker, QStringLiteral("01.03.2026")), QDate(2026, 3, 1));
        QCOMPARE(box.value().toDate(), QDate(2026, 3, 1));
    }

    // A click into the box, as a clerk starts, chooses the section under it: the date typed after
    // it replaces the shown one instead of being refused beside a full section.
    void clickThenTypeReplacesTheDate_data()
    {
        QTest::addColumn<double>("where");   // share of the text's width clicked
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("on the day, whole date") << 0.05 << "01.03.2026" << QDate(2026, 3, 1);
        QTest::newRow("on the month") << 0.4 << "07" << QDate(2026, 7, 13);
        QTest::newRow("on the year") << 0.85 << "2031" << QDate(2031, 12, 13);
    }
    void clickThenTypeReplacesTheDate()
    {
        QFETCH(double, where);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        DatePicker picker(QDate(2026, 12, 13));
        picker.setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        picker.resize(200, picker.sizeHint().height());
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QApplication::setActiveWindow(&picker);
        auto *line = picker.findChild<QLineEdit *>();
        const int textWidth = line->fontMetrics().horizontalAdvance(line->text());
        const QPoint at(line->contentsRect().left() + 2 + int(textWidth * where), line->height() / 2);
        QTest::mouseClick(line, Qt::LeftButton, {}, at);
        QApplication::processEvents();
        for (const QChar c : typed) {
            QTest::keyClick(&picker, c.toLatin1());
            QApplication::processEvents();
        }
        QCOMPARE(picker.date(), date);
    }

    // A whole date is read as typed wherever the click landed, with or without separators, and
    // the focus then leaves the box on Tab; nothing is refused.
    void wholeDateWhereverTheClickLanded_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("where");
        QTest::addColumn<QString>("typed");
        const QList<QPair<const char *, double>> parts{{"day", 0.05}, {"month", 0.4}, {"year", 0.85}};
        for (const char *format : {"dd/MM/yyyy", "dd.MM.yyyy"})
            for (const auto &[part, where] : parts)
                for (const char *typed : {"01.12.2026", "1.12.2026", "01122026", "01/12/2026", "1.12.26"})
                    QTest::addRow("%s, %s, %s", format, part, typed) << QString::fromLatin1(format) << where << QString::fromLatin1(typed);
    }
    void wholeDateWhereverTheClickLanded()
    {
        QFETCH(QString, format);
        QFETCH(double, where);
        QFETCH(QString, typed);
        Box box;
        box.picker->setDisplayFormat(format);
        box.clickAt(where);
        box.type(typed);
        QTest::keyClick(box.picker, Qt::Key_Tab);
        QCOMPARE(box.picker->date(), QDate(2026, 12, 1));
        QVERIFY(box.next->hasFocus());
        QVERIFY2(box.msgs.shown.isEmpty(), qPrintable(box.msgs.lastPrompt()));
    }

    // While a date is typed the box shows what was typed, each part the typing has left as it
    // will be read, never a date of its own making (a dot once moved nothing, "1.12.2026" showed
    // 11/02/2026 until the box was left); leaving it shows the date taken.
    void typingShowsWhatIsTyped_data()
    {
        QTest::addColumn<double>("where");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");   // after each key, then after Tab
        const QStringList tail{"01/1/2025", "01/12/2025", "01/12/2025", "01/12/2", "01/12/20", "01/12/202", "01/12/2026", "01/12/2026"};
        QTest::newRow("dotted, on the day") << 0.05 << "1.12.2026" << QStringList{"1/06/2025", "01/06/2025"} + tail;
        QTest::newRow("dotted, on the month") << 0.4 << "1.12.2026" << QStringList{"13/1/2025", "13/01/2025"} + tail;
        QTest::newRow("dotted, on the year") << 0.85 << "1.12.2026" << QStringList{"13/06/1", "01/06/2025"} + tail;
        QTest::newRow("two-digit year") << 0.05 << "1.12.26"
                                        << QStringList{"1/06/2025", "01/06/2025", "01/1/2025", "01/12/2025", "01/12/2025",
                                                       "01/12/2", "01/12/26", "01/12/2026"};
        QTest::newRow("digits only, on the year") << 0.85 << "01122026"
                                                  << QStringList{"13/06/0", "13/06/01", "13/06/011", "13/06/0112", "01/12/2",
                                                                 "01/12/20", "01/12/202", "01/12/2026", "01/12/2026"};
        QTest::newRow("year 07") << 0.85 << "07" << QStringList{"13/06/0", "13/06/07", "13/06/2007"};
        QTest::newRow("month 7") << 0.4 << "7" << QStringList{"13/07/2025", "13/07/2025"};
    }
    void typingShowsWhatIsTyped()
    {
        QFETCH(double, where);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        Box box;
        auto *text = box.picker->findChild<QLineEdit *>();
        box.clickAt(where);
        QStringList seen;
        for (const QChar c : typed) {
            QTest::keyClick(box.picker, c.toLatin1());
            QApplication::processEvents();
            seen << text->text();
        }
        QTest::keyClick(box.picker, Qt::Key_Tab);
        seen << text->text();
        QCOMPARE(seen, shown);
        QVERIFY2(box.msgs.shown.isEmpty(), qPrintable(box.msgs.lastPrompt()));
    }

    // One part retyped after a click on it changes that part alone, read when the typing ends
    // (Enter, or a click elsewhere).
    void onePartAfterAClickOnIt_data()
    {
        QTest::addColumn<double>("where");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("day 05") << 0.05 << "05" << QDate(2025, 6, 5);
        QTest::newRow("day 5") << 0.05 << "5" << QDate(2025, 6, 5);
        QTest::newRow("month 07") << 0.4 << "07" << QDate(2025, 7, 13);
        QTest::newRow("month 7") << 0.4 << "7" << QDate(2025, 7, 13);
        QTest::newRow("month 12") << 0.4 << "12" << QDate(2025, 12, 13);
        QTest::newRow("year 2031") << 0.85 << "2031" << QDate(2031, 6, 13);
        QTest::newRow("year 26") << 0.85 << "26" << QDate(2026, 6, 13);
        QTest::newRow("day and month") << 0.05 << "5.7" << QDate(2025, 7, 5);
    }
    void onePartAfterAClickOnIt()
    {
        QFETCH(double, where);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        for (const bool byEnter : {true, false}) {
            Box box;
            box.clickAt(where);
            box.type(typed);
            if (byEnter)
                QTest::keyClick(box.picker, Qt::Key_Return);
            else
                QTest::mouseClick(box.next, Qt::LeftButton);
            QCOMPARE(box.picker->date(), date);
            QVERIFY2(box.msgs.shown.isEmpty(), qPrintable(box.msgs.lastPrompt()));
        }
    }

    // A date that cannot be read is refused with a message naming what was typed, whether the
    // clerk leaves by Tab or by a click elsewhere: the box keeps the date it held and the focus.
    void unreadableDateIsRefused_data()
    {
        QTest::addColumn<double>("where");
        QTest::addColumn<QString>("typed");
        QTest::newRow("day 32") << 0.05 << "32.01.2026";
        QTest::newRow("31 February") << 0.05 << "31.02.2026";
        QTest::newRow("day 0") << 0.05 << "00.12.2026";
        QTest::newRow("month 13") << 0.4 << "01.13.2026";
        QTest::newRow("a year begun") << 0.85 << "0";
        QTest::newRow("three-digit year") << 0.85 << "202";
        QTest::newRow("a digit too many") << 0.85 << "01.12.20261";
        QTest::newRow("one-digit year") << 0.05 << "1.1.1";
        QTest::newRow("31 June") << 0.05 << "31";
        QTest::newRow("month 0") << 0.4 << "0";
    }
    void unreadableDateIsRefused()
    {
        QFETCH(double, where);
        QFETCH(QString, typed);
        for (const bool byTab : {true, false}) {
            Box box;
            box.clickAt(where);
            box.type(typed);
            if (byTab)
                QTest::keyClick(box.picker, Qt::Key_Tab);
            else
                QTest::mouseClick(box.next, Qt::LeftButton);
            QApplication::processEvents();
            QCOMPARE(box.msgs.shown.size(), 1);
            QVERIFY2(box.msgs.lastPrompt().contains(QStringLiteral("\"%1\" nu poate fi citita").arg(typed)),
                     qPrintable(box.msgs.lastPrompt()));
            QCOMPARE(box.picker->date(), QDate(2025, 6, 13));
            QVERIFY(box.picker->hasFocus());
            // Typed again, the date is taken.
            box.msgs.clear();
            box.type(QStringLiteral("01.12.2026"));
            QTest::keyClick(box.picker, Qt::Key_Tab);
            QCOMPARE(box.picker->date(), QDate(2026, 12, 1));
            QVERIFY(box.msgs.shown.isEmpty());
        }
    }

    // Backspace takes back the last key typed; Escape the whole typing.
    void typingCorrected()
    {
        Box box;
        box.clickAt(0.85);
        box.type(QStringLiteral("01.12.2062"));
        QTest::keyClick(box.picker, Qt::Key_Backspace);
        QTest::keyClick(box.picker, Qt::Key_Backspace);
        box.type(QStringLiteral("26"));
        QTest::keyClick(box.picker, Qt::Key_Return);
        QCOMPARE(box.picker->date(), QDate(2026, 12, 1));
        box.clickAt(0.4);
        box.type(QStringLiteral("03.04"));
        QTest::keyClick(box.picker, Qt::Key_Escape);
        QTest::keyClick(box.picker, Qt::Key_Return);
        QCOMPARE(box.picker->date(), QDate(2026, 12, 1));
        QVERIFY(box.msgs.shown.isEmpty());
    }

    // A window checking its boxes on leaving takes the box's refusal as its own: a button pressed
    // as the focus left does not act on the refused date, and the window's check does not run.
    void refusalStopsTheWindowsButton()
    {
        Box box;
        LeaveValidator checks(&box.window);
        int checked = 0;
        checks.watch(box.picker, [&] {
            ++checked;
            return true;
        });
        box.clickAt(0.85);
        box.type(QStringLiteral("0"));
        QTest::mouseClick(box.button, Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(checks.refused());
        QCOMPARE(checked, 0);
        QCOMPARE(box.msgs.shown.size(), 1);
        QCOMPARE(box.picker->date(), QDate(2025, 6, 13));
        // Pressed again, the button acts on the date the box shows.
        QTest::mouseClick(box.button, Qt::LeftButton);
        QVERIFY(!checks.refused());
        QCOMPARE(checked, 1);
        QCOMPARE(box.msgs.shown.size(), 1);
    }

    // A box that may not be changed takes no typing.
    void readOnlyBoxTakesNoTyping()
    {
        Box box;
        box.picker->setReadOnly(true);
        box.clickAt(0.05);
        box.type(QStringLiteral("01.12.2026"));
        QTest::keyClick(box.picker, Qt::Key_Tab);
        QCOMPARE(box.picker->date(), QDate(2025, 6, 13));
        QVERIFY(box.msgs.shown.isEmpty());
    }

private:
    // A date box in a small window, with a text box and a button after it to leave it for.
    struct Box {
        RecordingPresenter msgs;
        QWidget window;
        DatePicker *picker;
        QLineEdit *next;
        QPushButton *button;
        Box()
        {
            auto *layout = new QVBoxLayout(&window);
            picker = new DatePicker(QDate(2025, 6, 13), &window);
            picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            next = new QLineEdit(&window);
            button = new QPushButton(QStringLiteral("OK"), &window);
            layout->addWidget(picker);
            layout->addWidget(next);
            layout->addWidget(button);
            window.resize(240, 120);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QApplication::setActiveWindow(&window);
        }
        void clickAt(double where) { FormDriver::clickAndType(picker, where, {}); }
        void type(const QString &typed)
        {
            for (const QChar c : typed) {
                QTest::keyClick(picker, c.toLatin1());
                QApplication::processEvents();
            }
        }
    };

    static QDate typeInto(QDateEdit *picker, const QString &typed)
    {
        picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        QWidget *window = picker->window();
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return {};
        QApplication::setActiveWindow(window);
        picker->setFocus();
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        for (const QChar c : typed) {
            QTest::keyClick(picker, c.toLatin1());
            QApplication::processEvents();
        }
        return picker->date();
    }
};

QTEST_MAIN(tst_DatePicker)
#include "tst_DatePicker.moc"
