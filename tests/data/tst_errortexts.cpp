#include "FileUtil.h"
#include "TestSupport.h"
#include "TvError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtTest>

// Error texts: a description is shown as it is, whatever it holds, and the common file errors
// speak Romanian.
class tst_ErrorTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::isolate(); }

    void descriptionIsSubstitutedInOnePass_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("plain") << "Fisierul lipseste";
        QTest::newRow("place markers") << "Fisierul C:\\Date%1\\%2%5 lipseste";
        QTest::newRow("percent sign") << "Reducere 50% din %";
    }

    void descriptionIsSubstitutedInOnePass()
    {
        QFETCH(QString, description);
        QCOMPARE(ErrorReport::text(53, description, "Form_Load", "Form frmLogin", 20),
                 "Eroare 53 - " + description + " in procedura Form_Load din Form frmLogin Linia: 20");
        QCOMPARE(ErrorReport::text(-1, "%1", "%2", "%3", 7), QString("Eroare -1 - %1 in procedura %2 din %3 Linia: 7"));
    }

    void commonFileErrorsSpeakRomanian()
    {
        const QString folder = TestSupport::tempDir();
        QFile missing(QDir(folder).filePath("nu-exista/fisier.xml"));
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        QCOMPARE(FileUtil::errorText(missing), QString("Fisierul sau dosarul nu exista"));

        QVERIFY(QDir(folder).mkpath("dosar"));
        QSaveFile onFolder(QDir(folder).filePath("dosar"));
        QVERIFY(!onFolder.open(QIODevice::WriteOnly) || !onFolder.commit());
        QVERIFY2(!FileUtil::errorText(onFolder).contains(QRegularExpression("[Dd]irectory|exists|denied")),
                 qPrintable(FileUtil::errorText(onFolder)));

        QCOMPARE(FileUtil::errorText(QString("Permission denied")), QString("Acces interzis"));
        QCOMPARE(FileUtil::errorText(QString("No space left on device")), QString("Nu mai este spatiu pe disc"));
        // A text it does not know is kept.
        QCOMPARE(FileUtil::errorText(QString("Ceva neobisnuit")), QString("Ceva neobisnuit"));
    }
};

QTEST_MAIN(tst_ErrorTexts)
#include "tst_errortexts.moc"
