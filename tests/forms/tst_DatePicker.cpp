#include "TestSupport.h"

#include "forms/DatePicker.h"
#include "forms/NullableDateEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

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

private:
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
