/*
 * Checks that a process whose system locale is C still reads and writes numbers and dates with
 * Romanian separators once ProgramLocale::install has run, and that it also shows Qt's standard
 * button and context-menu texts in Romanian. main sets the C environment before QApplication
 * exists, and initTestCase confirms a dot decimal point before calling install. Each later test
 * then relies on the default QLocale that install left behind. The last test types a comma rate
 * and a dot rate into the currencies window and expects only the first to be stored, with one
 * numeric-error message for the other.
 */
#include "CompanyFixture.h"
#include "Clock.h"
#include "DateUtil.h"
#include "ProgramLocale.h"
#include "RecordingPresenter.h"
#include "Rounding.h"
#include "frmValute.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

// The program started on a machine whose system locale is C.UTF-8 (set before the application
// exists, see main below) still reads and shows numbers and dates the Romanian way, and Qt's own
// dialog texts speak Romanian.
class tst_programLocale : public QObject {
    Q_OBJECT

private:
    CompanyFixture fixture;

    // An invalid QVariant removes the key rather than storing an empty value, so configured() sees
    // no setting at all.
    static void chooseLocale(const QVariant &name)
    {
        QSettings settings(QStringLiteral("ZELMAR"), QStringLiteral("Setari"));
        if (name.isValid())
            settings.setValue(QStringLiteral("Locale"), name);
        else
            settings.remove(QStringLiteral("Locale"));
    }

private slots:
    void initTestCase()
    {
        TestSupport::isolate();
        // This precondition proves the environment from main took effect; without it, the Romanian
        // checks would prove nothing.
        QCOMPARE(QLocale::system().decimalPoint(), QString("."));
        // As the program starts: nothing pinned yet.
        QLocale::setDefault(QLocale::system());
        QCOMPARE(QLocale().decimalPoint(), QString("."));
        // After install succeeds, the default QLocale is the Romanian one that the later tests
        // query through QLocale().
        QVERIFY(ProgramLocale::install(TestSupport::binDir()));
        fixture.makeTemplate();
    }

    void numbersAndDatesAreRomanian()
    {
        QCOMPARE(QLocale().language(), QLocale::Romanian);
        QCOMPARE(DateUtil::formatLocal(QDate(2026, 12, 12)), QString("12.12.2026"));
        // 1234.5 comes out with a dot grouping the thousands, a comma before the decimals, and two
        // decimals: "1.234,50".
        QCOMPARE(VbMath::formatStandard(1234.5), QString("1.234,50"));
        double d = 0;
        QVERIFY(VbMath::parseLocaleNumber("4,9750", &d));
        QCOMPARE(d, 4.975);
    }

    void standardDialogsSpeakRomanian()
    {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString("Anulare"));
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), QString("&Da"));
        QCOMPARE(box.button(QDialogButtonBox::No)->text(), QString("&Nu"));
        QLineEdit edit;
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text().section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(texts.contains("&Copiere") && texts.contains("&Lipire"), qPrintable(texts.join('|')));
    }

    // The setting chooses another locale; a name no locale has keeps the Romanian one.
    void settingChoosesTheLocale()
    {
        chooseLocale(QStringLiteral("en_GB"));
        QCOMPARE(ProgramLocale::configured().name(), QString("en_GB"));
        chooseLocale(QStringLiteral("nonsense"));
        // An unknown name and a missing key both fall back to ro_RO.
        QCOMPARE(ProgramLocale::configured().name(), QString("ro_RO"));
        chooseLocale(QVariant());
        QCOMPARE(ProgramLocale::configured().name(), QString("ro_RO"));
    }

    void currenciesWindowStoresTheTypedRate()
    {
        // The clock is fixed so the window's date-dependent work gives the same result on every
        // run.
        Clock::setFixed(QDateTime(QDate(2025, 3, 10), QTime(9, 30)));
        Connection db = fixture.fresh();
        gUserName = QStringLiteral("ADMIN");
        RecordingPresenter presenter;
        {
            // The inner scope destroys the form before the table is read back.
            frmValute form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            TestSupport::child<QDateEdit>(&form, "dteDataCurs")->setDate(QDate(2025, 3, 3));
            auto *txt = TestSupport::child<QLineEdit>(&form, "txtCurs");
            txt->setFocus();
            QTest::keyClicks(txt, "4,9750");
            QTest::mouseClick(TestSupport::child<QPushButton>(&form, "cmdAdauga"), Qt::LeftButton);
            // The dot form of the same rate is expected to be refused, and it produces the single
            // message checked below.
            QTest::keyClicks(txt, "4.9750");
            QTest::mouseClick(TestSupport::child<QPushButton>(&form, "cmdAdauga"), Qt::LeftButton);
        }
        // group_concat joins every stored rate with commas, and two rows would not convert to
        // 4.975, so this proves exactly one row was stored.
        QCOMPARE(db.scalar("SELECT group_concat(CURS) FROM KO_VAL2").toDouble(), 4.975);
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown[0].prompt, QString("Va rugam introduceti o valoare numerica !"));
        // The test's connection is released before closeAll and the clock reset, leaving no state
        // for the next test.
        db = Connection();
        Connection::closeAll();
        Clock::reset();
    }
};

int main(int argc, char *argv[])
{
    // The C locale has to be in the environment before QApplication is built, because Qt reads the
    // system locale from it.
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    QApplication app(argc, argv);
    tst_programLocale test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programLocale.moc"
