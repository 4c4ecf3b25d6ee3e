/*
 * Checks the company-parameter rules in ParamSoc as plain functions, with no window. Data-driven
 * rows give checkDateLeft a set of dates and the box being left, and compare the message it
 * returns. checkDatesAtSave is given faults stacked one on another to show which message wins.
 * followingYear is checked for how it derives year N+1, and checkPlaja for the verdict kind and
 * message it gives on typed series and limits. The CompanyFixture is prepared once before any slot
 * runs, and every check then calls ParamSoc directly with values.
 */
#include "CompanyFixture.h"
#include "ParamSoc.h"
#include "TestSupport.h"

#include <QtTest>

using ParamSoc::DataExercitiu;

// Both types must be registered as metatypes so that QTest::addColumn and QFETCH can carry them as
// row data; without these lines the _data slots do not build.
Q_DECLARE_METATYPE(ParamSoc::Exercitiu)
Q_DECLARE_METATYPE(DataExercitiu)

// The company parameters' rules, without the window: the years' order, the number ranges and the
// seeding of the fixed articles' accounts.
class tst_ParamSoc : public QObject {
    Q_OBJECT

    CompanyFixture fixture;

    // Year N 2007, N+1 2008 (365 days), the period across both.
    static ParamSoc::Exercitiu valid()
    {
        // N+1 ends on 30 December, so the row below that moves the period's end to 31 December
        // falls exactly one day past it.
        return {QDate(2007, 1, 1), QDate(2007, 12, 31), QDate(2008, 1, 1), QDate(2008, 12, 30), QDate(2007, 1, 1),
                QDate(2008, 6, 30)};
    }

private slots:
    void initTestCase() { fixture.prepare(); }

    void dateLeft_data()
    {
        QTest::addColumn<ParamSoc::Exercitiu>("dates");
        QTest::addColumn<DataExercitiu>("left");
        QTest::addColumn<QString>("message");
        // Each faulty row starts from valid() and changes one field, so its message can only come
        // from that change; for example, in set to 2008-01-05 lands after sn, which is 2007-12-31.
        auto with = [](auto change) {
            ParamSoc::Exercitiu d = valid();
            change(d);
            return d;
        };
        // A fully valid set left through any box gives an empty message; IC stands here for every
        // box.
        QTest::newRow("valid, every box") << valid() << DataExercitiu::IC << "";
        QTest::newRow("N start after its end") << with([](auto &d) { d.in = QDate(2008, 1, 5); }) << DataExercitiu::IN
            << "Data de inceput a exercitiului trebuie sa fie mai mica decat data de sfarsit!";
        QTest::newRow("N end before its start") << with([](auto &d) { d.sn = QDate(2006, 12, 1); }) << DataExercitiu::SN
            << "Data de sfarsit a exercitiului trebuie sa fie mai mare decat data de inceput!";
        // 2007-12-30 is one day before N's end, which is 2007-12-31, so the boxes overlap.
        QTest::newRow("N+1 start before N end") << with([](auto &d) { d.in1 = QDate(2007, 12, 30); }) << DataExercitiu::IN1
            << "Data de inceput a exercitiului N+1 trebuie sa fie mai mare decat data de sfarsit a exercitiului N!";
        QTest::newRow("period start before N") << with([](auto &d) { d.ic = QDate(2006, 1, 1); }) << DataExercitiu::IC
            << "Perioada de culegere trebuie sa fie cuprinsa in exercitiul N,N+1!";
        QTest::newRow("period end after N+1") << with([](auto &d) { d.sc = QDate(2008, 12, 31); }) << DataExercitiu::SC
            << "Perioada de culegere trebuie sa fie cuprinsa in exercitiul N ,N+1!";
        // Only the box left is judged: a fault elsewhere waits for its own box or the save.
        QTest::newRow("other box's fault") << with([](auto &d) { d.sc = QDate(2008, 12, 31); }) << DataExercitiu::IN << "";
        // With sn, in1 and sn1 cleared, the comparisons that need them have nothing to compare, so
        // leaving SC reports nothing even though sc is still set.
        QTest::newRow("empty boxes pass") << with([](auto &d) { d.sn = d.in1 = d.sn1 = QDate(); }) << DataExercitiu::SC << "";
    }
    void dateLeft()
    {
        QFETCH(ParamSoc::Exercitiu, dates);
        QFETCH(DataExercitiu, left);
        QFETCH(QString, message);
        // The returned text is the whole verdict, and an empty string means the box passes.
        QCOMPARE(ParamSoc::checkDateLeft(dates, left), message);
    }

    // The first broken rule wins; a valid set, or one with empty dates, saves.
    void datesAtSave()
    {
        // Every save message is the rule's own text followed by this tail.
        const QString tail = QStringLiteral(" ! Salvarea nu se poate efectua !");
        QCOMPARE(ParamSoc::checkDatesAtSave(valid()), QString());
        // A default Exercitiu, with every date null, saves just as a valid one does.
        QCOMPARE(ParamSoc::checkDatesAtSave({}), QString());
        ParamSoc::Exercitiu d = valid();
        // 2008-01-02 leaves a one-day gap after sn (2007-12-31). Leaving the box refuses only a
        // start before N's end, but the save also demands the very next day.
        d.in1 = QDate(2008, 1, 2);
        QCOMPARE(ParamSoc::checkDatesAtSave(d), QStringLiteral("Data de inceput a exercitiului N+1 trebuie sa fie ziua "
                                                              "urmatoare datei de sfarsit a exercitiului N") + tail);
        d.ic = QDate(2009, 1, 1);   // the period's fault comes before the gap between the years
        // ic is now 2009-01-01, which lies after sc (2008-06-30), so the period's start is no
        // longer before its end.
        QCOMPARE(ParamSoc::checkDatesAtSave(d), QStringLiteral("Data de inceput a perioadei de culegere trebuie sa fie "
                                                              "mai mica decat data de sfarsit") + tail);
        d.in = QDate(2008, 1, 1);   // and N's own order before everything
        // in is now 2008-01-01, after sn (2007-12-31), and N's own order is reported ahead of both
        // faults above.
        QCOMPARE(ParamSoc::checkDatesAtSave(d),
                 QStringLiteral("Data de inceput a exercitiului trebuie sa fie mai mica decat data de sfarsit") + tail);
    }

    void followingYear()
    {
        // Given only N's start and end, N+1 starts the day after N ends and ends on 2008-12-30;
        // N's start is carried over unchanged.
        const ParamSoc::Exercitiu next = ParamSoc::followingYear({QDate(2007, 1, 1), QDate(2007, 12, 31)});
        QCOMPARE(next.in1, QDate(2008, 1, 1));
        QCOMPARE(next.sn1, QDate(2008, 12, 30));
        QCOMPARE(next.in, QDate(2007, 1, 1));
        ParamSoc::Exercitiu kept = valid();
        // Without N's end there is nothing to count N+1 from, so in1 keeps the value it already
        // had.
        kept.sn = QDate();
        QCOMPARE(ParamSoc::followingYear(kept).in1, valid().in1);
    }

    void numberRange_data()
    {
        QTest::addColumn<QStringList>("typed");   // series, start, end
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QStringList{"", "", ""} << int(ParamSoc::VerdictPlaja::Empty) << "";
        QTest::newRow("complete") << QStringList{"FC", "9", "10"} << int(ParamSoc::VerdictPlaja::Complete) << "";
        // A hyphen passes as part of the series, while a digit does not, as the "digit in series"
        // row shows.
        QTest::newRow("series with a sign") << QStringList{"F-C", "1", "2"} << int(ParamSoc::VerdictPlaja::Complete) << "";
        // Filling the series without the limits, or the limits without the series, gives Partial
        // rather than Invalid.
        QTest::newRow("series only") << QStringList{"FC", "", ""} << int(ParamSoc::VerdictPlaja::Partial)
                                     << "Verificati plaja de numere si seria introduse!";
        QTest::newRow("limits only") << QStringList{"", "1", "9"} << int(ParamSoc::VerdictPlaja::Partial)
                                     << "Verificati plaja de numere si seria introduse!";
        QTest::newRow("digit in series") << QStringList{"F1", "1", "9"} << int(ParamSoc::VerdictPlaja::Invalid)
                                         << "Introduceti numai litere pentru Serie !";
        QTest::newRow("letter in end") << QStringList{"F", "1", "9a"} << int(ParamSoc::VerdictPlaja::Invalid)
                                       << "Introduceti numai cifre pentru plaja de numere !";
        // Compared as texts, "10" would sort before "9"; the Complete verdict shows the limits are
        // compared as numbers.
        QTest::newRow("limits as numbers, not texts") << QStringList{"F", "9", "10"}
                                                      << int(ParamSoc::VerdictPlaja::Complete) << "";
        // Ascending means strictly ascending: a start equal to the end is refused.
        QTest::newRow("equal limits") << QStringList{"F", "7", "7"} << int(ParamSoc::VerdictPlaja::Invalid)
                                      << "Introduceti limite in ordine crescatoare pentru plaja de numere !";
    }
    void numberRange()
    {
        QFETCH(QStringList, typed);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // The arguments are the series, the start and the end, in the order the row's list holds
        // them.
        const ParamSoc::VerdictPlaja v = ParamSoc::checkPlaja(typed[0], typed[1], typed[2]);
        QCOMPARE(int(v.kind), kind);
        QCOMPARE(v.message, message);
    }

    void rangesNameTheirColumns()
    {
        const QList<ParamSoc::PlajaNumere> &r = ParamSoc::plajeNumere();
        QCOMPARE(r.size(), 2);
        // Joining the three names checks them in a single compare, so renaming any column of the
        // first range fails here.
        QCOMPARE(r[0].serieColumn + r[0].startColumn + r[0].endColumn, QStringLiteral("SERIEFCFCSTARTFCEND"));
        QCOMPARE(r[1].title, QStringLiteral("Avize de Expeditie--Atentie !"));
    }
};

// A GUI-less main is enough, because no slot opens a window.
QTEST_GUILESS_MAIN(tst_ParamSoc)
#include "tst_ParamSoc.moc"
