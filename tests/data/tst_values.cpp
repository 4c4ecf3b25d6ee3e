/*
 * Checks the value layer against fixed expectations: the Nz rules for Null and Empty, conversions
 * between Value, Currency and dates, VbMath rounding and formatting, reading typed and stored
 * number text, the range and arithmetic of Currency and ExactDecimal, date helpers, and a few
 * Module1 and GridScaling helpers. Each private slot is one test case. A slot whose name ends in
 * "_data" fills the row table that the slot of the same name without the suffix reads through
 * QFETCH. The slots share no state except the default locale, which one slot changes and puts back
 * before it returns.
 */
#include "Currency.h"
#include "DataError.h"
#include "DateUtil.h"
#include "ExactDecimal.h"
#include "GridScaling.h"
#include "Module1.h"
#include "Rounding.h"
#include "TestSupport.h"
#include "TvError.h"
#include "Value.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

class tst_Values : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::isolate(); }

    void nzTable()
    {
        // Nz replaces only Null. With no default it gives a 16-bit integer zero, and a given
        // default comes back as it is. Empty stays Empty even when a default is given.
        QVERIFY(Nz(Value::null()).isInt16());
        QCOMPARE(Nz(Value::null()), Value(0));
        QCOMPARE(Nz(Value::null(), Value("")), Value(""));
        QVERIFY(Nz(Value::empty(), Value(5)).isEmpty());
        QCOMPARE(Nz(Value(7)), Value(7));

        // NzEmpty works the other way. An empty string and Empty become zero, while Null stays
        // Null even with a default, and the string "0" and the number 0 come back unchanged with
        // their type kept.
        QCOMPARE(NzEmpty(Value("")), Value(0));
        QCOMPARE(NzEmpty(Value::empty()), Value(0));
        QVERIFY(NzEmpty(Value::null(), Value(0)).isNull());
        QCOMPARE(NzEmpty(Value("0")), Value("0"));
        QVERIFY(NzEmpty(Value("0")).isString());
        QCOMPARE(NzEmpty(Value(0), Value(5)), Value(0));
    }

    void nullAndEmptyConversions()
    {
        // Null cannot become text and throws, while Empty reads as an empty string and as 0.0.
        // Both turn into an invalid QVariant, yet they stay unequal to each other.
        QVERIFY_THROWS_EXCEPTION(TvError, Value::null().toString());
        QCOMPARE(Value::empty().toString(), QString());
        QCOMPARE(Value::empty().toDouble(), 0.0);
        QVERIFY(!Value::null().toVariant().isValid());
        QVERIFY(!Value::empty().toVariant().isValid());
        QVERIFY(Value::null() != Value::empty());
        // Equality compares across types: an integer 2 equals the double 2.0, and a Currency of
        // 1.5 equals the double 1.5. Text converts to a date from either ISO or day.month.year
        // form.
        QCOMPARE(Value(2), Value(2.0));
        QCOMPARE(Value(Currency::fromDouble(1.5)), Value(1.5));
        QCOMPARE(Value("2007-01-31").toDate(), QDate(2007, 1, 31));
        QCOMPARE(Value("31.01.2007").toDate(), QDate(2007, 1, 31));
    }

    void rounding_data()
    {
        QTest::addColumn<double>("got");
        QTest::addColumn<double>("expected");
        // 0.125 is exact in binary and lies on the half, so it goes to the even 0.12. The double
        // for 0.135 lies slightly above the half, so it goes up either way.
        QTest::newRow("Round(0.125,2)") << VbMath::Round(0.125, 2) << 0.12;
        QTest::newRow("Round(0.135,2)") << VbMath::Round(0.135, 2) << 0.14;
        // Whole rounding sends halves to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2.
        QTest::newRow("Round(2.5)") << VbMath::Round(2.5) << 2.0;
        QTest::newRow("Round(3.5)") << VbMath::Round(3.5) << 4.0;
        QTest::newRow("Round(-2.5)") << VbMath::Round(-2.5) << -2.0;
        QTest::newRow("Round(1.005,2)") << VbMath::Round(1.005, 2) << 1.0;
        QTest::newRow("Round(2.675,2)") << VbMath::Round(2.675, 2) << 2.68;
        // CLng, CInt and CByte round halves to even before converting (-3.5 to -4, 0.5 to 0, 254.5
        // to 254). Int floors (-2.5 to -3), and Fix truncates toward zero (-2.5 to -2).
        QTest::newRow("CLng(-2.5)") << double(VbMath::CLng(-2.5)) << -2.0;
        QTest::newRow("CLng(-3.5)") << double(VbMath::CLng(-3.5)) << -4.0;
        QTest::newRow("CInt(0.5)") << double(VbMath::CInt(0.5)) << 0.0;
        QTest::newRow("CByte(254.5)") << double(VbMath::CByte(254.5)) << 254.0;
        QTest::newRow("Int(-2.5)") << VbMath::Int(-2.5) << -3.0;
        QTest::newRow("Fix(-2.5)") << VbMath::Fix(-2.5) << -2.0;
        // Currency keeps four decimals and sends a half in the fifth to even: 0.00005 falls to 0,
        // -0.00025 to -0.0002, and 0.00015 rises to 0.0002. 1.23456 is above the half and becomes
        // 1.2346.
        QTest::newRow("Currency 0.00005") << Currency::fromDouble(0.00005).toDouble() << 0.0;
        QTest::newRow("Currency 0.00015") << Currency::fromDouble(0.00015).toDouble() << 0.0002;
        QTest::newRow("Currency -0.00025") << Currency::fromDouble(-0.00025).toDouble() << -0.0002;
        QTest::newRow("Currency 1.23456") << Currency::fromDouble(1.23456).toDouble() << 1.2346;
    }
    // Results are computed while the row table is built; this slot only compares each stored
    // double exactly with its expected value.
    void rounding()
    {
        QFETCH(double, got);
        QFETCH(double, expected);
        QCOMPARE(got, expected);
    }

    void overflow()
    {
        // 32767.5 rounds to the even 32768, one past the qint16 maximum, so it throws. 32766.5
        // rounds down to the even 32766 and fits. A negative byte throws as well.
        QVERIFY_THROWS_EXCEPTION(TvError, VbMath::CInt(32767.5));
        QVERIFY_THROWS_EXCEPTION(TvError, VbMath::CByte(-1));
        QCOMPARE(VbMath::CInt(32766.5), qint16(32766));
    }

    void formats()
    {
        const QLocale ro;
        // formatFixed rounds halves away from zero, unlike Round: 0.125 gives 0.13 and -2.5 gives
        // -3. With no arguments it uses two decimals and the default QLocale's decimal point.
        QCOMPARE(VbMath::formatFixed(0.125), QStringLiteral("0") + ro.decimalPoint() + QStringLiteral("13"));
        QCOMPARE(VbMath::formatFixed(0.125, 2, QLocale::c()), QStringLiteral("0.13"));
        QCOMPARE(VbMath::formatFixed(-2.5, 0, QLocale::c()), QStringLiteral("-3"));
        // formatStandard groups thousands. With no locale, the expected text uses a point for
        // groups and a comma for decimals, so this row needs the default locale set that way.
        QCOMPARE(VbMath::formatStandard(1234567.005, 2, QLocale::c()), QStringLiteral("1,234,567.01"));
        QCOMPARE(VbMath::formatStandard(1234.5), QStringLiteral("1.234,50"));
        // In a pattern a # digit is optional and a 0 digit is forced. So "#,###.00" drops the
        // leading zero of 0.5, and "0.##" drops the unused second decimal of 2.5.
        QCOMPARE(VbMath::formatPattern(1234.5, QStringLiteral("#,###0.000"), QLocale::c()), QStringLiteral("1,234.500"));
        QCOMPARE(VbMath::formatPattern(0.5, QStringLiteral("#,###.00"), QLocale::c()), QStringLiteral(".50"));
        QCOMPARE(VbMath::formatPattern(2.5, QStringLiteral("0.##"), QLocale::c()), QStringLiteral("2.5"));
    }

    // Typed numbers are read in the given locale only; separators that do not fall where the
    // locale groups make the text no number, never another number.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("ro decimal comma") << "ro_RO" << "4,9750" << true << 4.975;
        QTest::newRow("ro grouped") << "ro_RO" << "1.234,5" << true << 1234.5;
        QTest::newRow("ro two groups") << "ro_RO" << "-1.234.567" << true << -1234567.0;
        QTest::newRow("ro one group is thousands") << "ro_RO" << "1.500" << true << 1500.0;
        QTest::newRow("ro comma is decimal") << "ro_RO" << "1,500" << true << 1.5;
        // A point counts only as a group separator followed by exactly three digits. So "4.9750",
        // "1234.5" and "1.2.3" are refused rather than read as decimals.
        QTest::newRow("ro point off the grouping") << "ro_RO" << "4.9750" << false << 0.0;
        QTest::newRow("ro point as decimal") << "ro_RO" << "1234.5" << false << 0.0;
        QTest::newRow("ro 1.2.3") << "ro_RO" << "1.2.3" << false << 0.0;
        QTest::newRow("ro group after comma") << "ro_RO" << "1,234.5" << false << 0.0;
        QTest::newRow("ro two commas") << "ro_RO" << "1,2,3" << false << 0.0;
        // An exponent and blanks around the number are accepted. Inner spaces, "inf" and a lone
        // sign are not.
        QTest::newRow("ro exponent") << "ro_RO" << "1,5e3" << true << 1500.0;
        QTest::newRow("ro blanks around") << "ro_RO" << "  ,5 " << true << 0.5;
        QTest::newRow("ro space inside") << "ro_RO" << "1 234" << false << 0.0;
        QTest::newRow("ro infinity") << "ro_RO" << "inf" << false << 0.0;
        QTest::newRow("ro sign alone") << "ro_RO" << "-" << false << 0.0;
        // In the C locale the roles swap: the comma must come before three digits, and the point
        // is the decimal separator.
        QTest::newRow("C comma off the grouping") << "C" << "4,9750" << false << 0.0;
        QTest::newRow("C grouped") << "C" << "4,975.5" << true << 4975.5;
        QTest::newRow("C 1.2.3") << "C" << "1.2.3" << false << 0.0;
        QTest::newRow("C plain") << "C" << "4.975" << true << 4.975;
    }
    void typedNumbers()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // got starts at -1 and is compared only when parsing succeeded, so a failed parse is
        // judged by its return value alone.
        double got = -1;
        QCOMPARE(VbMath::parseLocaleNumber(typed, &got, QLocale(locale)), ok);
        if (ok)
            QCOMPARE(got, value);
    }

    // Typed text is read in the program's locale only, stored text in the fixed format only; the
    // two never stand in for each other ("1.234" typed is a thousand and more, stored it is 1.234).
    void typedAndStoredNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("typed");    // NaN: refused
        QTest::addColumn<double>("stored");
        // NaN marks a column whose reading must throw. The slot tests it with std::isnan, because
        // NaN never compares equal.
        const double no = std::nan("");
        // "1.234" is a thousand and more when typed but 1.234 when stored, since stored text takes
        // the point as its decimal separator.
        QTest::newRow("grouped") << "1.234" << 1234.0 << 1.234;
        QTest::newRow("grouped with decimals") << "1.234,5" << 1234.5 << no;
        QTest::newRow("plain") << "1234" << 1234.0 << 1234.0;
        QTest::newRow("decimal comma") << "120,5" << 120.5 << no;
        QTest::newRow("decimal point") << "1.5" << no << 1.5;
        // Typed "1,500" is one and a half in the program locale. Stored, it is refused, like every
        // stored row here that has a comma.
        QTest::newRow("comma thousand") << "1,500" << 1.5 << no;
        QTest::newRow("two points") << "1.2.3" << no << no;
        QTest::newRow("exponent") << "1e3" << 1000.0 << 1000.0;
    }
    void typedAndStoredNumbers()
    {
        QFETCH(QString, text);
        QFETCH(double, typed);
        QFETCH(double, stored);
        if (std::isnan(typed))
            QVERIFY_THROWS_EXCEPTION(TvError, Value::fromTypedNumber(text));
        else
            QCOMPARE(Value::fromTypedNumber(text).toDouble(), typed);
        if (std::isnan(stored))
            QVERIFY_THROWS_EXCEPTION(TvError, Value(text).toDouble());
        else
            QCOMPARE(Value(text).toDouble(), stored);
        // These three checks do not depend on the row and run for each one. Blank typed text gives
        // Empty, fromString refuses a comma, and fromLocaleString refuses a point off the
        // grouping.
        QVERIFY(Value::fromTypedNumber(QStringLiteral("  ")).isEmpty());
        QVERIFY_THROWS_EXCEPTION(TvError, Currency::fromString(QStringLiteral("1,500")));
        QVERIFY_THROWS_EXCEPTION(TvError, Currency::fromLocaleString(QStringLiteral("4.9750")));
    }

    // Under another program locale typed text follows it; stored text does not move.
    void typedNumbersFollowTheProgramLocale()
    {
        const QLocale before;
        // The default locale applies to the whole process. The scope guard puts the earlier one
        // back even when a failed check returns from the slot early.
        QLocale::setDefault(QLocale::c());
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        QCOMPARE(Value::fromTypedNumber(QStringLiteral("1.5")).toDouble(), 1.5);
        // Under the C locale, typed "1,500" is fifteen hundred, while stored "1.5" still reads as
        // before.
        QCOMPARE(Value::fromTypedNumber(QStringLiteral("1,500")).toDouble(), 1500.0);
        QCOMPARE(Value(QStringLiteral("1.5")).toDouble(), 1.5);
    }

    // Money beyond its range is refused from every source, never wrapped.
    void moneyRange()
    {
        // With four decimals, 922337203685477 whole units has the raw value 9223372036854770000,
        // which fits in a qint64. One more unit, or 1e15, does not fit, and NaN never does.
        QVERIFY(Currency::canHold(922337203685477.0));
        QVERIFY(!Currency::canHold(1e15));
        QVERIFY(!Currency::canHold(std::nan("")));
        QCOMPARE(Currency::fromInt(922337203685477).raw(), qint64(9223372036854770000));
        QVERIFY_THROWS_EXCEPTION(TvError, Currency::fromInt(922337203685478));
        // The qint64 minimum, and 2^60 held in a Value, lie far outside the range and throw rather
        // than wrap.
        QVERIFY_THROWS_EXCEPTION(TvError, Currency::fromInt(std::numeric_limits<qint64>::min()));
        QVERIFY_THROWS_EXCEPTION(TvError, Value(qint64(1) << 60).toCurrency());
    }

    void currencyArithmetic()
    {
        // fromString reads the fixed point form and fromLocaleString reads the program locale. So
        // "1.234,5" is 1234.5, and the sum is 1244.5001.
        const Currency a = Currency::fromString(QStringLiteral("10.0001"));
        const Currency b = Currency::fromLocaleString(QStringLiteral("1.234,5"));
        QCOMPARE((a + b).toString(), QStringLiteral("1244.5001"));
        QCOMPARE((a * Currency::fromDouble(0.5)).raw(), 50000);   // 5.00005 -> even
        // Rounding money to whole units also sends halves to even: 2.5 goes to 2 and 3.5 to 4.
        QCOMPARE(Currency::fromDouble(2.5).rounded(0), Currency::fromInt(2));
        QCOMPARE(Currency::fromDouble(3.5).rounded(0), Currency::fromInt(4));
        QVERIFY(a < b);
        QVERIFY_THROWS_EXCEPTION(TvError, Currency::fromString(QStringLiteral("abc")));
        QVERIFY_THROWS_EXCEPTION(TvError, a / 0.0);
    }

    // Products and quotients of money are worked on the decimals of their operands and rounded
    // once: a true half rounds by the mode asked, wherever the double product lands below it
    // (4.5 x 2.01 is 9.044999999999998 as a double).
    void exactProductsAndQuotients_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        const auto even = VbMath::RoundMode::HalfEven;
        const auto away = VbMath::RoundMode::HalfAwayFromZero;
        const auto money = [](const char *text) { return Currency::fromString(QLatin1String(text)); };
        // product multiplies exactly and rounds once, when it turns the result into money with the
        // decimals and mode asked. Doubles and Currency values are accepted as operands.
        const auto product = [](ExactDecimal a, ExactDecimal b, int decimals, VbMath::RoundMode mode) {
            return (a * b).toCurrency(decimals, mode).toString();
        };
        // The exact product is 9.045, a true half. Away from zero gives 9.05 (or -9.05), and to
        // even gives 9.04.
        QTest::newRow("4.5 x 2.01, to the ban away") << product(4.5, 2.01, 2, away) << "9.05";
        QTest::newRow("4.5 x 3.01, to the ban away") << product(4.5, money("3.01"), 2, away) << "13.55";
        QTest::newRow("-4.5 x 2.01, away") << product(-4.5, 2.01, 2, away) << "-9.05";
        QTest::newRow("4.5 x 2.01, to the ban even") << product(4.5, 2.01, 2, even) << "9.04";
        // 4.97654321 x 100 is 497.654321, which gives 497.65 at two decimals. Times 2 it is
        // 9.95308642, which gives 9.9531 at four.
        QTest::newRow("rate of 8 decimals") << product(4.97654321, money("100"), 2, away) << "497.65";
        QTest::newRow("rate of 8 decimals, to four") << product(4.97654321, 2, 4, even) << "9.9531";
        // 1.2345 x 0.3 is exactly 0.37035, below the half of the second decimal, so it stays 0.37
        // even when rounding away.
        QTest::newRow("below a half stays below") << product(money("1.2345"), 0.3, 2, away) << "0.37";
        // 0.1 and 0.2 are taken as the decimals they print as, so their sum is exactly 0.3.
        QTest::newRow("a sum, then rounded") << (ExactDecimal(0.1) + 0.2).toCurrency(4, even).toString() << "0.3";
        // Money times a double rounds to four decimals with halves to even: 0.70035 gives 0.7004,
        // 7.46475 gives 7.4648, and 0.37035 gives 0.3704. 21.00105 gives 21.0010, printed without
        // its trailing zero.
        QTest::newRow("money x 0.7") << (money("1.0005") * 0.7).toString() << "0.7004";
        QTest::newRow("money x 1.5") << (money("4.9765") * 1.5).toString() << "7.4648";
        QTest::newRow("money x 0.3") << (money("1.2345") * 0.3).toString() << "0.3704";
        QTest::newRow("money x 10.5, down to even") << (money("2.0001") * 10.5).toString() << "21.001";
        // 10.0001 x 0.5 is 5.00005, which goes to the even 5.0000, printed "5". 0.0003 / 0.4 is
        // 0.00075, which goes to the even 0.0008.
        QTest::newRow("money x money") << (money("10.0001") * money("0.5")).toString() << "5";
        QTest::newRow("money / 0.4") << (money("0.0003") / 0.4).toString() << "0.0008";
        // quotient divides exactly and rounds once. 900.16 / 4.9712 is just under 181.075, so it
        // gives 181.07. -1/8 is the true half -0.125: away gives -0.13 and even gives -0.12.
        QTest::newRow("money / rate, to the ban") << ExactDecimal::quotient(money("900.16"), 4.9712, 2, even).toString() << "181.07";
        QTest::newRow("a third, away") << ExactDecimal::quotient(1, 3, 4, away).toString() << "0.3333";
        QTest::newRow("-0.125, away") << ExactDecimal::quotient(-1, 8, 2, away).toString() << "-0.13";
        QTest::newRow("-0.125, even") << ExactDecimal::quotient(-1, 8, 2, even).toString() << "-0.12";
        QTest::newRow("rounded halves to even") << money("0.125").rounded(2).toString() << "0.12";
        // 0.5 x (0.0001 + 1e-40) is 0.00005 plus 5e-41. The tiny part keeps it above the half, so
        // even rounding still gives 0.0001 rather than 0.
        QTest::newRow("far decimals keep a half apart")
            << product(0.5, ExactDecimal(1e-40) + ExactDecimal(money("0.0001")), 4, even) << "0.0001";
    }
    void exactProductsAndQuotients()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    // A double read by the shortcut for four decimals is the decimal its shortest text says: the
    // same as the general reading for every kind of value, both sides of the shortcut's edges.
    void shortcutReadsTheShortestText()
    {
        // A fixed seed draws the same values on every run, so a failure can be reproduced.
        QRandomGenerator rng(20261214);
        // The hand-picked values cover signed zero, a sum with binary error, eight decimals, both
        // sides of 1e11, the literal 2^53 + 1, and tiny and subnormal doubles.
        std::vector<double> values{0.0, -0.0, 0.1, 0.2, 0.3, 519.34, 4.9753, 4.97654321, 1.00005, 0.00005, 1e-5,
                                   99999999999.9999, 100000000000.0, 1e11 - 0.5, 1e11 + 0.5, 123456789.1235, -2.5,
                                   9007199254740993.0, 1e-300, 5e-324, 0.1 + 0.2};
        for (int i = 0; i < 200000; ++i) {
            // Each round adds three values. The first has zero to six decimals, built from a whole
            // number below two billion times 1, 10, 100 or 1000. The second is the same value
            // nudged by up to 1e-6. The third is a random bit pattern read as a double.
            const int decimals = rng.bounded(7);
            const double scale = std::pow(10.0, decimals);
            const double whole = double(rng.bounded(2000000000)) * (rng.bounded(2) ? 1 : -1) * std::pow(10.0, rng.bounded(4));
            values.push_back(whole / scale);
            values.push_back(whole / scale + double(rng.generateDouble()) * 1e-6);
            quint64 bits = rng.generate64();
            double any = 0;
            std::memcpy(&any, &bits, sizeof any);
            // Bit patterns that give NaN, infinity or a magnitude of 1e30 or more are skipped.
            if (std::isfinite(any) && std::fabs(any) < 1e30)
                values.push_back(any);
        }
        for (const double v : values) {
            // The general reading and the shortest-text reading must give the same decimal. Any
            // difference fails and prints the value to 17 significant digits, which is enough to
            // name the double exactly.
            const ExactDecimal difference = ExactDecimal(v) - ExactDecimal::fromShortestText(v);
            if (!difference.isZero())
                QFAIL(qPrintable(QStringLiteral("%1 is read as another decimal").arg(v, 0, 'g', 17)));
        }
    }

    void exactArithmeticOverflows()
    {
        // Each operation must throw TvError with the Overflow number; the QFAIL after the call is
        // reached only if it returned. 1e16 and 1e40 lie far beyond money's range of about 9.2e14.
        for (const auto &op : std::initializer_list<std::function<Currency()>>{
                 [] { return (ExactDecimal(1e30) * 1e10).toCurrency(2, VbMath::RoundMode::HalfEven); },
                 [] { return ExactDecimal(1e300).toCurrency(2, VbMath::RoundMode::HalfEven); },
                 [] { return ExactDecimal(1e16).toCurrency(2, VbMath::RoundMode::HalfEven); },
                 [] { return ExactDecimal::quotient(1e20, 1e-20, 2, VbMath::RoundMode::HalfEven); }}) {
            try {
                op();
                QFAIL("no overflow");
            } catch (const TvError &e) {
                QCOMPARE(e.number(), long(DataError::Overflow));
            }
        }
        // A NaN cannot become an ExactDecimal. Dividing by zero throws too, but its error number
        // is not checked here.
        QVERIFY_THROWS_EXCEPTION(TvError, ExactDecimal(std::nan("")));
        QVERIFY_THROWS_EXCEPTION(TvError, ExactDecimal::quotient(1, 0, 2, VbMath::RoundMode::HalfEven));
    }

    // Sums past the range of money are an Overflow error, never a wrapped-around amount.
    void currencyOverflow()
    {
        // Both extremes come from raw qint64 bounds, so they sit at the very edge of the
        // four-decimal range.
        const Currency max = Currency::fromRaw(std::numeric_limits<qint64>::max());
        const Currency min = Currency::fromRaw(std::numeric_limits<qint64>::min());
        const Currency cent = Currency::fromString(QStringLiteral("0.01"));
        // Each step leaves the qint64 range. -min has no positive counterpart in two's complement,
        // and the fraction .5807 of max rounds up past it.
        for (const auto &op : std::initializer_list<std::function<Currency()>>{
                 [&] { return max + cent; }, [&] { return min - cent; }, [&] { return -min; },
                 [&] { Currency c = max; c += cent; return c; }, [&] { Currency c = min; c -= cent; return c; },
                 [&] { return max.rounded(0); }}) {
            try {
                op();
                QFAIL("no overflow");
            } catch (const TvError &e) {
                QCOMPARE(e.number(), long(DataError::Overflow));
            }
        }
        // Going out of range and back does not overflow when each step's result fits. -max + max
        // equals a default Currency, so the default is zero.
        QCOMPARE((max - cent + cent), max);
        QCOMPARE(-max + max, Currency());
    }

    void dates()
    {
        // addMonths keeps the day when it can and otherwise takes the last day of the target
        // month, the 29th in a leap year.
        QCOMPARE(DateUtil::addMonths(QDate(2007, 1, 31), 1), QDate(2007, 2, 28));
        QCOMPARE(DateUtil::addMonths(QDate(2008, 1, 31), 1), QDate(2008, 2, 29));
        // Day 0 is 30 December 1899, so 1 January 1900 is day 2 and 31 January 2007 is day 39113.
        QCOMPARE(DateUtil::dayNumber(QDate(1899, 12, 30)), 0);
        QCOMPARE(DateUtil::dayNumber(QDate(1900, 1, 1)), 2);
        QCOMPARE(DateUtil::fromDayNumber(39113), QDate(2007, 1, 31));
        QCOMPARE(DateUtil::toIso(QDateTime(QDate(2007, 1, 31), QTime(13, 5))), QStringLiteral("2007-01-31 13:05:00"));
        QCOMPARE(DateUtil::dateTimeFromIso(u"2007-01-31 13:05:07"), QDateTime(QDate(2007, 1, 31), QTime(13, 5, 7)));
        // dateFromIso gives an invalid QDate for an impossible date and for text that is not ISO.
        QVERIFY(!DateUtil::dateFromIso(u"2007-02-30").isValid());
        QVERIFY(!DateUtil::dateFromIso(u"31.01.2007").isValid());
        QCOMPARE(DateUtil::formatLocal(QDate(2007, 1, 31)), QStringLiteral("31.01.2007"));
        QCOMPARE(DateUtil::parseLocal(QStringLiteral("31.01.2007")), QDate(2007, 1, 31));
        // parseLocal accepts a one-digit day and month and a two-digit year, with 07 read as 2007,
        // but refuses 31 February.
        QCOMPARE(DateUtil::parseLocal(QStringLiteral("1.2.07")), QDate(2007, 2, 1));
        QVERIFY(!DateUtil::parseLocal(QStringLiteral("31.02.2007")).isValid());
    }

    void isNumeric_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("plain") << "12" << true;
        QTest::newRow("blanks") << "  12  " << true;
        QTest::newRow("locale decimal") << "12,5" << true;
        QTest::newRow("grouped") << "1.234,5" << true;
        // A trailing sign, parentheses, an exponent, the &H hexadecimal prefix and blanks around
        // the number all count as numeric.
        QTest::newRow("trailing sign") << "12-" << true;
        QTest::newRow("parentheses") << "(12)" << true;
        QTest::newRow("exponent") << "1e3" << true;
        QTest::newRow("hex") << "&H1F" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letters") << "12a" << false;
        QTest::newRow("two decimals") << "1,2,3" << false;
        QTest::newRow("sign only") << "-" << false;
    }
    void isNumeric()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QCOMPARE(VbMath::isNumericText(text), numeric);
    }

    void fieldTypeCategory_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("category");
        // Each field type code is paired with the category FieldTypeCategory must return, and each
        // row is named by its code.
        for (auto [t, c] : {std::pair{2, 0}, {11, 0}, {6, 0}, {139, 0}, {129, 1}, {202, 1}, {135, 2}, {7, 2}, {203, -1}, {205, -1}, {72, -1}})
            QTest::addRow("%d", t) << t << c;
    }
    void fieldTypeCategory()
    {
        QFETCH(int, type);
        QFETCH(int, category);
        QCOMPARE(Module1::FieldTypeCategory(type), category);
    }

    void getDataSource_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("source");
        QTest::newRow("middle") << R"(Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\Date\Firma01.mdb;Mode=Share Deny None)"
                                << R"(C:\Date\Firma01.mdb)";
        QTest::newRow("last") << "Provider=X;Data Source=/srv/Date/Zelmar01.mdb" << "/srv/Date/Zelmar01.mdb";
        // The key matches without regard to case. The value runs to the next semicolon or to the
        // end of the text.
        QTest::newRow("lower case") << "provider=x;data source=C:\\Date\\Firma01.mdb;mode=1" << "C:\\Date\\Firma01.mdb";
        // Blanks in the value are kept, and a missing key gives an empty string.
        QTest::newRow("blank kept") << "Data Source= a b ;x" << " a b ";
        QTest::newRow("missing") << "Provider=x;Mode=1" << "";
    }
    void getDataSource()
    {
        QFETCH(QString, connection);
        QFETCH(QString, source);
        QCOMPARE(Module1::getDataSource(connection), source);
    }

    void sqlNumber()
    {
        // Numbers are written with a point and no trailing zeros. In text, every comma becomes a
        // point whether or not the rest is a number, and Null throws.
        QCOMPARE(Module1::SqlNumber(Value(1234.5)), QStringLiteral("1234.5"));
        QCOMPARE(Module1::SqlNumber(Value(Currency::fromDouble(0.1))), QStringLiteral("0.1"));
        QCOMPARE(Module1::SqlNumber(Value("1,5 a,b")), QStringLiteral("1.5 a.b"));
        QVERIFY_THROWS_EXCEPTION(TvError, Module1::SqlNumber(Value::null()));
    }

    void scaleGridWidths()
    {
        // The visible widths 1500, 3000 and 4470 add up to 8970, which is 9300 less 330. The first
        // two grow by 1.5, the hidden column grows by the same factor to 1200, and the last
        // visible column takes what remains.
        const QList<double> out = GridScaling::scaleWidths(9300, {1000, 800, 2000, 3000}, {true, false, true, true});
        QCOMPARE(out, (QList<double>{1500, 1200, 3000, 4470}));
        // When no column is visible, the widths come back unchanged.
        const QList<double> hidden = GridScaling::scaleWidths(9300, {1000, 800}, {false, false});
        QCOMPARE(hidden, (QList<double>{1000, 800}));
        // Three equal widths cannot share the room exactly, so only their sum is checked, to
        // within 2 of the total less 330.
        const QList<double> odd = GridScaling::scaleWidths(5000, {333, 333, 333}, {true, true, true});
        QVERIFY(qAbs(odd[0] + odd[1] + odd[2] - (5000.0 - 330)) < 2.0);
    }
};

QTEST_GUILESS_MAIN(tst_Values)
#include "tst_values.moc"
